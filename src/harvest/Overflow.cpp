#include "harvest/ScanRun.h"

#include "harvest/IntegerText.h"

#include "output/LineWriter.h"

#include <QDir>
#include <QFileInfo>

namespace sorvane {

namespace {

constexpr qsizetype kDefaultListmax = 30000;

bool nameTaken(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() || info.isSymLink();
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
    const QString stem = QStringLiteral("File%1").arg(n);
    QString name = folder.filePath(stem + QStringLiteral(".txt"));
    for (int copy = 2; nameTaken(name); ++copy)
        name = folder.filePath(QStringLiteral("%1 (%2).txt").arg(stem).arg(copy));
    return name;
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
        const QString error = writeLines(overflowFileName(m_settings.saveto, number), m_master.front(maximum));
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
