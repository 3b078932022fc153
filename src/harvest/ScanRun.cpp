/*
 * Drives a scan run one entry at a time. Each pending entry is scanned into either the new-address
 * set or the removal set, merged into the master set and checked against Listmax, and then has its
 * removals applied. Both per-file sets are cleared before the next entry, and fail() keeps the
 * message that ends a run.
 */
#include "harvest/ScanRun.h"

#include "harvest/DeepScan.h"

namespace sorvane {

namespace {

const QString kScanningMessage = QStringLiteral("Scanning File....Please Wait");

} // namespace

ScanRun::ScanRun(const AddressOrder& order, const ScanSettings& settings, ScanRunHooks& hooks, FileOpener& opener)
    : m_order(order), m_settings(settings), m_hooks(hooks), m_opener(opener), m_master(order), m_newAddresses(order),
      m_removals(order)
{
    m_recognizer.numbers = settings.numbers;
}

ScanRun::~ScanRun() = default;

ScanOutcome ScanRun::run(QStringList& fileList)
{
    // Walking backward lets removeAt drop entries without shifting the indices still to be
    // checked.
    for (qsizetype i = fileList.size() - 1; i >= 0; --i) {
        if (isFinishedEntry(fileList[i]))
            fileList.removeAt(i);
    }
    ScanOutcome outcome;
    const qsizetype count = fileList.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString suffix = scanandstore(fileList[i]);
        outcome.anyAccessDenied = outcome.anyAccessDenied || suffix == kAccessDenied;
        fileList[i] += suffix;
        m_hooks.entryScanned(static_cast<int>(i), fileList[i]);
        // New addresses join the master set before the capacity check, so an overflow block can
        // take them.
        m_master.merge(std::move(m_newAddresses));
        const bool withinMaximum = !m_settings.capacityCheck || checklistsize();
        // This file's entry is already marked done, so its removals are applied even when the
        // capacity check failed and the run stops here.
        processremoves();
        m_newAddresses.clear();
        m_removals.clear();
        if (!withinMaximum) {
            outcome.completed = false;
            outcome.error = m_error;
            break;
        }
    }
    showRebuilding();
    return outcome;
}

QString ScanRun::scanandstore(const QString& entry)
{
    m_recognizer.getnumbers();
    const bool removeFile = getfiletype(entry);
    const QString path = getfilenametoscan(entry);
    const std::unique_ptr<FileSource> source = m_opener.open(path);
    // A file that cannot be opened is marked denied without any progress display or deep scan.
    if (!source) {
        ++m_totals.filesDenied;
        return kAccessDenied;
    }
    m_hooks.updateform(true, source->size(), 0, kScanningMessage);
    m_hooks.scanningFile(path);
    DeepScan* const deep = deepScan();
    if (deep)
        deep->begin(path, source->size(), m_recognizer.numbers);
    FileScanner scanner(m_recognizer.charset());
    const auto store = [this, removeFile](QByteArrayView address) {
        if (removeFile)
            removeitem(address);
        else
            additem(address);
    };
    qint64 bytesRead = 0;
    // bytesRead follows the last reported position, so a scan cut short by a read error still adds
    // what it got through.
    const auto progress = [this, deep, &bytesRead](qint64 position) {
        bytesRead = position;
        m_hooks.progress(position);
        if (deep)
            deep->poll();
    };
    const bool completed = scanner.scan(*source, store, progress);
    if (deep)
        deep->finish(removeFile ? m_removals : m_newAddresses);
    m_totals.bytesRead += bytesRead;
    if (!removeFile)
        m_totals.addressesFound += m_newAddresses.size();
    ++(completed ? m_totals.filesCompleted : m_totals.filesDenied);
    return completed ? QString(kScanCompleted) : QString(kAccessDenied);
}

DeepScan* ScanRun::deepScan()
{
    // The worker is made once, on the first call with deep set; without deep this returns null and
    // every deep step is skipped.
    if (!m_settings.deep || m_deep)
        return m_deep.get();
    if (m_workerOptions.program.isEmpty())
        m_workerOptions.program = findDecodeWorker();
    m_deep = std::make_unique<DeepScan>(m_order, m_workerOptions, m_hooks);
    return m_deep.get();
}

void ScanRun::processremoves()
{
    const qsizetype before = m_master.size();
    m_master.removeExact(m_removals);
    // Taking the size difference counts only entries that were actually in the master set;
    // removals not found there add nothing.
    m_totals.addressesRemoved += before - m_master.size();
}

void ScanRun::showRebuilding()
{
    m_hooks.updateform(false, 0, 0, QStringLiteral("Rebuilding List Indexes....Please Wait"));
}

bool ScanRun::fail(const QString& message)
{
    m_error = message;
    m_hooks.error(message);
    return false;
}

} // namespace sorvane
