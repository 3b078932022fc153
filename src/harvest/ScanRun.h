#pragma once

#include "harvest/AddressSet.h"
#include "harvest/DecodeWorker.h"
#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"

#include <QString>
#include <QStringList>

#include <limits>

namespace sorvane {

// What a scan run reads of the preferences.
struct ScanSettings {
    bool numbers = false;                      // the numbers switch
    bool autosave = true;                      // overflow blocks go to numbered files without asking
    bool capacityCheck = true;                 // sorvane-scan without --listmax runs without it
    QString listmax = QStringLiteral("30000"); // converted at every use, as stored
    QString saveto;                            // folder of the numbered overflow files
    bool deep = false;                         // decode what raw bytes hide, in a worker process
};

// The display and dialog calls of a scan run. The desktop program supplies the progress window,
// the caption bar, Displaystatus and the event-loop turn; sorvane-scan prints to standard error.
class ScanRunHooks {
public:
    virtual ~ScanRunHooks() = default;
    // The progress window's protocol: gauge shown, gauge maximum, gauge position, message.
    virtual void updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message);
    // A file was opened and its size taken: caption "Scanning File : " + path (the scan run has
    // already called updateform for it).
    virtual void scanningFile(const QString& path);
    // Bytes examined so far in the current file; called once per block, never per byte.
    virtual void progress(qint64 position);
    // The entry at index got its status suffix. Displaystatus and the event-loop turn go here.
    virtual void entryScanned(int index, const QString& entry);
    // The overflow-file count changed.
    virtual void overflowCountChanged(int count);
    // Asking mode: hide the progress window and ask for the overflow file; an empty result
    // means the user cancelled. The run calls overflowDialogClosed() afterwards in both cases.
    virtual QString askOverflowFile();
    virtual void overflowDialogClosed(bool confirmed);
    // An error that ends the run: "Cannot create file %s", "Stream write error" or
    // "'%s' is not a valid integer value".
    virtual void error(const QString& message);
    // Deep scan: something in the file at path could not be decoded, or decoding stopped at a
    // limit or failed; member names the part inside the file (empty for the file itself). The
    // file keeps what was found and is scanned to its end all the same.
    virtual void deepProblem(const QString& path, const QString& member, const QString& what);
};

struct ScanOutcome {
    bool completed = true;        // false when an error ended the run early
    bool anyAccessDenied = false; // some entry got " - Access Denied"
    QString error;                // the message of the error that ended the run
};

class DeepScan;

// What a run has done so far, for a summary.
struct ScanTotals {
    qint64 filesCompleted = 0;   // entries that got " - Scan Completed"
    qint64 filesDenied = 0;      // entries that got " - Access Denied"
    qint64 bytesRead = 0;        // bytes read from the files, those that failed part way included
    qint64 addressesFound = 0;   // addresses of the add-files, each file's distinct ones counted
    qint64 addressesRemoved = 0; // entries that the remove-files took out of the master set
};

// One scan run over the file scan list: the per-file sequence scan, mark, display, merge,
// capacity check, removals. The caller fills master() with the address list first and rebuilds
// its list from master() afterwards; on an error the master set still holds every address
// harvested so far (a block that could not be written is kept).
//
// When the capacity check fails (an overflow file that cannot be written, a Listmax that is not a
// whole number) the run stops after the current file. That file's entry already carries its
// suffix, so its removals are still applied before stopping; later entries stay pending. The
// overflow-file count only counts files actually written.
//
// A deep run (ScanSettings::deep) scans each file's raw bytes as a raw run does and meanwhile has
// the decoding worker read the same file; the worker's addresses join the file's set before the
// file is merged or removed, so the order of merges, capacity checks and removals stays that of a
// raw run. The worker is started at the run's first file that opens.
class ScanRun {
public:
    ScanRun(const AddressOrder& order, const ScanSettings& settings, ScanRunHooks& hooks,
            FileOpener& opener = defaultFileOpener());
    ~ScanRun();
    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;

    // The decoding worker of a deep run and its limits; an empty program is the one
    // findDecodeWorker() finds. Set before run().
    void setDecodeWorker(const DecodeWorkerOptions& options) { m_workerOptions = options; }

    // Drops finished entries of fileList, then runs every pending one, appending its suffix.
    ScanOutcome run(QStringList& fileList);

    // The per-file pieces, public for tests.
    QString scanandstore(const QString& entry);
    void additem(QByteArrayView address) { m_newAddresses.add(address); }
    void removeitem(QByteArrayView address) { m_removals.add(address); }
    // Moves blocks out of the master set until it holds no more than Listmax entries.
    // False when a block could not be written or Listmax is not a whole number.
    bool checklistsize();
    // Moves one block of Listmax entries from the front of the master set.
    bool Savenewlist();
    // Deletes every master-set entry that equals a removal byte for byte.
    void processremoves();

    AddressSet& master() { return m_master; }
    AddressSet& newAddresses() { return m_newAddresses; }
    AddressSet& removals() { return m_removals; }
    int overflowCount() const { return m_overflowCount; }
    const ScanTotals& totals() const { return m_totals; }
    QString lastError() const { return m_error; }

    // The file name an automatic overflow block N goes to: <dir>/File<N>.txt, or the first free
    // "File<N> (2).txt", "File<N> (3).txt", ... when that exists. The block is written under the
    // first of these names that is still free when it is claimed.
    static QString overflowFileName(const QString& dir, int n);
    // Listmax as the capacity check reads it: false (with the message) when not a whole number;
    // a value below 1 counts as 30000.
    static bool listmaxValue(const QString& text, qsizetype* value, QString* error);
    // The list maximums a run holds to as given: from 1 up to the largest number listmaxValue
    // converts (toInteger reads a 32-bit integer).
    static constexpr qsizetype kLeastListmax = 1;
    static constexpr qsizetype kGreatestListmax = std::numeric_limits<int>::max();

private:
    bool fail(const QString& message);
    void showRebuilding();
    DeepScan* deepScan();

    const AddressOrder& m_order;
    ScanSettings m_settings;
    ScanRunHooks& m_hooks;
    FileOpener& m_opener;
    Recognizer m_recognizer;
    AddressSet m_master;
    AddressSet m_newAddresses;
    AddressSet m_removals;
    int m_overflowCount = 0;
    ScanTotals m_totals;
    QString m_error;
    DecodeWorkerOptions m_workerOptions;
    std::unique_ptr<DeepScan> m_deep;
};

} // namespace sorvane
