#include "harvest/ScanRun.h"

#include "harvest/IntegerText.h"

#include "output/LineWriter.h"
#include "output/NewFile.h"

#include <QDir>

namespace sorvane {

namespace {

constexpr qsizetype kDefaultListmax = 30000;

// The names an automatic overflow block N may take, in order: File<N>.txt, File<N> (2).txt, ...
QString overflowCandidate(const QDir& folder, int n, int index)
{
    const QString stem = QStringLiteral("File%1").arg(n);
    if (index == 0)
        return folder.filePath(stem + QStringLiteral(".txt"));
    return folder.filePath(QStringLiteral("%1 (%2).txt").arg(stem).arg(index + 1));
}

} // namespace

bool ScanRun::listmaxValue(const QString& text, qsizetype* value, QString* error)
{
    int number = 0;
    if (!toInteger(text, &number)) {
        if (error)
            *error = notIntegerMessage(text);
        return false;
    }
    *value = number < kLeastListmax ? kDefaultListmax : static_cast<qsizetype>(number);
    return true;
}

QString ScanRun::overflowFileName(const QString& dir, int n)
{
    const QDir folder(dir);
    int index = 0;
    while (nameTaken(overflowCandidate(folder, n, index)))
        ++index;
    return overflowCandidate(folder, n, index);
}

// Each pass moves a whole block of at least one entry out, so the loop ends.
bool ScanRun::checklistsize()
{
    for (;;) {
        qsizetype maximum = 0;
        QString message;
        if (!listmaxValue(m_settings.listmax, &maximum, &message))
            return fail(message);
        if (m_master.size() <= maximum)
            return true;
        if (!Savenewlist())
            return false;
    }
}

// The block is written before it is taken out of the master set, so a failed write loses nothing.
bool ScanRun::Savenewlist()
{
    qsizetype maximum = 0;
    QString message;
    if (!listmaxValue(m_settings.listmax, &maximum, &message))
        return fail(message);
    if (m_settings.autosave) {
        const int number = m_overflowCount + 1;
        m_hooks.updateform(false, 0, 0, QStringLiteral("Saving Excess Entrees to File%1.txt").arg(number));
        // The name is claimed only once the block is written, and never replaces a file that
        // another program or run put there in between: the block takes the next free name then.
        const QDir folder(m_settings.saveto);
        const QString error =
            writeNewLines([&](int index) { return overflowCandidate(folder, number, index); }, m_master.front(maximum));
        if (!error.isEmpty())
            return fail(error);
        m_overflowCount = number;
        m_hooks.overflowCountChanged(m_overflowCount);
    } else {
        const QString fileName = m_hooks.askOverflowFile();
        const bool confirmed = !fileName.isEmpty();
        if (confirmed) {
            const QString error = writeLines(fileName, m_master.front(maximum));
            if (!error.isEmpty()) {
                m_hooks.overflowDialogClosed(confirmed);
                return fail(error);
            }
            ++m_overflowCount;
            m_hooks.overflowCountChanged(m_overflowCount);
        }
        m_hooks.overflowDialogClosed(confirmed);
    }
    showRebuilding();
    m_master.removeFront(maximum);
    return true;
}

} // namespace sorvane
