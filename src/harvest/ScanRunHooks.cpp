#include "harvest/ScanRun.h"

namespace sorvane {

// The hooks do nothing unless a front end supplies them; a run without a dialog declines every
// overflow file it would have asked for.
void ScanRunHooks::updateform(bool, qint64, qint64, const QString&) {}
void ScanRunHooks::scanningFile(const QString&) {}
void ScanRunHooks::progress(qint64) {}
void ScanRunHooks::entryScanned(int, const QString&) {}
void ScanRunHooks::overflowCountChanged(int) {}
QString ScanRunHooks::askOverflowFile()
{
    return {};
}
void ScanRunHooks::overflowDialogClosed(bool) {}
void ScanRunHooks::error(const QString&) {}
void ScanRunHooks::deepProblem(const QString&, const QString&, const QString&) {}

} // namespace sorvane
