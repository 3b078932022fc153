#pragma once

// Helpers shared by the main window's GUI tests.
#include "TestSupport.h"
#include "mainwindow/MainWindow.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace sorvane::test {

using Rows = QList<int>;

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* watched);
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A dialog that no test answer was queued for would wait for a user forever: this closes it and
// remembers that it came up, so the test fails instead of hanging.
class UnexpectedDialogGuard {
public:
    UnexpectedDialogGuard();
    QStringList seen;

private:
    QTimer m_timer;
};

// Fills the address list directly, selects the given rows and refreshes the status display.
void setList(TForm1& form, const QStringList& items, const Rows& selected = {});
Rows selectedRows(const TForm1& form);

} // namespace sorvane::test
