// What the windows show while a command works without returning to the event loop: the progress
// window's message and gauge are on the screen before the first file's bytes are read and during
// the other long commands, and the file scan list has lost its finished entries before the first
// file is opened.
#include "GuiTestHelpers.h"
#include "MainWindowFixture.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "harvest/FileScanner.h"
#include "mainwindow/ProgressWindow.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Opens the files on disk and runs a check when the first file is opened and another one before
// its first byte is read.
class FirstFileProbe : public FileOpener {
public:
    // Both checks default to doing nothing, so a test sets only the one it needs.
    std::function<void()> onOpen = [] {};
    std::function<void()> onFirstRead = [] {};
    int opened = 0;

    std::unique_ptr<FileSource> open(const QString& path) override
    {
        // opened counts every call, including ones whose file then fails to open; the
        // post-increment makes onOpen run only on the first call, and before the default opener
        // touches the disk, so it sees the windows as they were just before the first file is
        // opened.
        if (opened++ == 0)
            onOpen();
        std::unique_ptr<FileSource> source = defaultFileOpener().open(path);
        // A failed open is returned as it is, and so is every file after the first, so only the
        // first opened file is wrapped; if that first open fails, onFirstRead never runs.
        if (!source || opened > 1)
            return source;
        return std::make_unique<ProbedSource>(std::move(source), onFirstRead);
    }

private:
    // Forwards size and read to the wrapped source and runs the check once, just before the first
    // read is passed on.
    class ProbedSource : public FileSource {
    public:
        ProbedSource(std::unique_ptr<FileSource> source, std::function<void()> check)
            : m_source(std::move(source)), m_check(std::move(check))
        {
        }
        qint64 size() const override { return m_source->size(); }
        qint64 read(char* data, qint64 maxSize) override
        {
            // The check runs before the wrapped read and is then cleared, so later reads go
            // straight through and the check sees the windows before any of the file's bytes are
            // read.
            if (m_check) {
                m_check();
                m_check = nullptr;
            }
            return m_source->read(data, maxSize);
        }

    private:
        std::unique_ptr<FileSource> m_source;
        std::function<void()> m_check;
    };
};

// A value taken each time a widget is painted.
template <typename T> class PaintLog : public QObject {
public:
    PaintLog(QWidget* painted, std::function<T()> value) : m_value(std::move(value))
    {
        painted->installEventFilter(this);
    }
    QList<T> values;

protected:
    // Event filters see the paint event before the widget handles it, so each entry is the value
    // the widget is about to draw; returning the base result, which is false, lets the paint go
    // ahead.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            values.append(m_value());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<T()> m_value;
};

// What the window system holds of a window, against what the window draws now.
bool screenShowsWindow(QWidget* window)
{
    // grabWindow reads what the window system holds for the window, while grab renders the widget
    // now; both are converted to RGB32 so that only a difference in pixels counts, and a null
    // screen grab counts as not shown.
    const QImage onScreen = window->screen()->grabWindow(window->winId()).toImage();
    const QImage drawn = window->grab().toImage();
    return !onScreen.isNull() &&
           onScreen.convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestScanDisplay : public QObject {
    Q_OBJECT
private slots:
    void progressWindowIsOnScreenBeforeTheFirstRead();
    void longCommandsDrawTheirMessage_data();
    void longCommandsDrawTheirMessage();
    void finishedEntriesAreGoneBeforeTheFirstFile();
};

// SelectFiles1 takes a.txt from the queued dialog answer and scan1 scans it; the probe's check
// runs inside the scan, before the file's first byte is read.
void TestScanDisplay::progressWindowIsOnScreenBeforeTheFirstRead()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    FirstFileProbe probe;
    form.setFileOpener(probe);
    TForm2* progress = form.progressWindow();
    QLabel* label = progress->label1();
    PaintLog<QString> painted(label, [label] { return label->text(); });
    bool checked = false;
    probe.onFirstRead = [&] {
        // checked is set before the checks because QVERIFY inside the lambda returns only from the
        // lambda; a failure is still recorded, but the rest of the test goes on.
        checked = true;
        QVERIFY(progress->windowHandle()->isExposed());
        QCOMPARE(progress->label1()->text(), QStringLiteral("Scanning File....Please Wait"));
        QVERIFY(progress->gauge1()->isVisible());
        // The log must hold the earlier message as well as end with the scanning message, so both
        // texts were drawn, not just set.
        QVERIFY(painted.values.contains(QStringLiteral("Preparing to Scan Files....Please Wait")));
        QCOMPARE(painted.values.last(), QStringLiteral("Scanning File....Please Wait"));
        QVERIFY(progress->gauge1()->paintCount() > 0);
        QVERIFY2(screenShowsWindow(progress), "the message and the gauge are on the screen");
    };
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", "one@example.com")});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(checked);
    // After the checks the scan still finishes and finds the file's one address.
    QCOMPARE(fixture.addresses(), QByteArrayList{"one@example.com"});
}

void TestScanDisplay::longCommandsDrawTheirMessage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("Select All") << "SelectAll1"
                                << "Selecting All....Please Wait";
    QTest::newRow("Invert Selection") << "InvertSelection1"
                                      << "Inverting Selection....Please Wait";
    QTest::newRow("Select None") << "ClearSelection1"
                                 << "Clearing Selection....Please Wait";
    QTest::newRow("Copy") << "Copy1"
                          << "Copying Selection...Please Wait";
    QTest::newRow("Find") << "Find1"
                          << "Searching Records...Please Wait";
    QTest::newRow("Delete") << "Delete1"
                            << "Deleting Records....Please Wait";
}

void TestScanDisplay::longCommandsDrawTheirMessage()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // The queued answer and text input let a command that asks Yes or No, or asks for text, go on
    // without waiting for a user.
    setList(form, {"a@example.com", "b@example.com", "c@example.com"}, {1});
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    Dialogs::setNextInput(QStringLiteral("example"));
    TForm2* progress = form.progressWindow();
    QLabel* label = progress->label1();
    PaintLog<QString> painted(label, [label] { return label->text(); });
    // The gauge's paint count is taken before the command, so only paints made while it runs
    // count.
    const int gaugePaints = progress->gauge1()->paintCount();

    QVERIFY(triggerAction(form, command));

    QVERIFY2(painted.values.contains(message), qPrintable(painted.values.join(", ")));
    QVERIFY(progress->gauge1()->paintCount() > gaugePaints);
    // The progress window is hidden again once the command returns.
    QVERIFY(!progress->isVisible());
}

void TestScanDisplay::finishedEntriesAreGoneBeforeTheFirstFile()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    FirstFileProbe probe;
    form.setFileOpener(probe);
    const QString done = fixture.writeFile("done.txt", "old@example.com");
    const QString pending = fixture.writeFile("new.txt", "new@example.com");
    // One entry is already finished, one is marked Access Denied, and only new.txt is still
    // pending.
    form.fileList()->addItems({done + " + Plus  - Scan Completed",
                               fixture.file("gone.txt") + " - Minus - Access Denied", pending + " + Plus "});
    // The form is shown and exposed first so the list viewport really receives paint events to
    // log.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TListBoxHorz* list = form.fileList();
    PaintLog<int> painted(list->viewport(), [list] { return list->count(); });
    QStringList entriesAtOpen;
    QList<int> paintsAtOpen;
    probe.onOpen = [&] {
        entriesAtOpen = form.fileList()->items();
        paintsAtOpen = painted.values;
    };

    QVERIFY(triggerAction(form, "scan1"));

    // A count of 1 shows that neither the finished file nor the denied one was opened again.
    QCOMPARE(probe.opened, 1);
    QCOMPARE(entriesAtOpen, QStringList{pending + " + Plus "});
    // The last paint before the open must already show one entry, so the list was redrawn, not
    // only changed, before the first file was opened.
    QVERIFY2(!paintsAtOpen.isEmpty() && paintsAtOpen.last() == 1, "the list was drawn without them at once");
    // The pending entry ends up marked " - Scan Completed".
    QCOMPARE(fixture.fileEntries(), QStringList{pending + " + Plus  - Scan Completed"});
}

QTEST_MAIN(TestScanDisplay)
#include "tst_scandisplay.moc"
