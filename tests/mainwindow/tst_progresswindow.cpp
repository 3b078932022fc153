/*
 * Tests the progress window and its gauge: TGauge's whole-percent and clamping rules, how often it
 * repaints, and TForm2's updateform, fixup, frame and layout. The percentage tests drive a bare
 * TGauge through setMaximum and setPosition and read back percent and position. The window tests
 * show a TForm2, wait until it is exposed and count gauge repaints through paintCount. updateform
 * sets maximum, position, message and gauge visibility in one call, and setGaugePosition moves the
 * gauge between such calls.
 */
#include "mainwindow/ProgressWindow.h"

#include <QLabel>
#include <QTest>

using namespace sorvane;

namespace {

// One gibibyte, 2^30, so the rows below can use sizes past the 32-bit range.
constexpr qint64 kGiB = qint64(1) << 30;

} // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT
private slots:
    void percentage_data();
    void percentage();
    void loweringMaximumLowersPosition();
    void positionIsClamped();
    void redrawsOnlyWhenPercentChanges();
    void redrawCountOverWholeRun();
    void updateformSetsEverythingAndRepaints();
    void hiddenGaugeIsNotDrawn();
    void windowFrameAndTitle();
    void everyMessageFits_data();
    void everyMessageFits();
};

void TestProgressWindow::percentage_data()
{
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("shownPosition");

    // Each row gives a maximum and a requested position and expects the whole percent rounded
    // down, with the position clamped to 0..maximum. A maximum of 0 gives 0% whatever the
    // position.
    QTest::newRow("0 of 0") << qint64(0) << qint64(0) << 0 << qint64(0);
    QTest::newRow("5 of 0") << qint64(0) << qint64(5) << 0 << qint64(0);
    QTest::newRow("0 of 10") << qint64(10) << qint64(0) << 0 << qint64(0);
    QTest::newRow("1 of 3 rounds down") << qint64(3) << qint64(1) << 33 << qint64(1);
    QTest::newRow("2 of 3 rounds down") << qint64(3) << qint64(2) << 66 << qint64(2);
    QTest::newRow("199 of 200") << qint64(200) << qint64(199) << 99 << qint64(199);
    QTest::newRow("full") << qint64(7) << qint64(7) << 100 << qint64(7);
    QTest::newRow("beyond maximum") << qint64(10) << qint64(11) << 100 << qint64(10);
    QTest::newRow("negative") << qint64(10) << qint64(-3) << 0 << qint64(0);
    // 9999 of a million is 0.9999%, so even a value just under 1% shows 0.
    QTest::newRow("one of a million") << qint64(1000000) << qint64(9999) << 0 << qint64(9999);
    // 21/8 GiB of 5 GiB is 52.5%, which rounds down to 52.
    QTest::newRow("5 GiB at 2.625 GiB") << 5 * kGiB << 21 * kGiB / 8 << 52 << 21 * kGiB / 8;
    QTest::newRow("past 2^31") << (qint64(1) << 32) << (qint64(1) << 31) << 50 << (qint64(1) << 31);
    // Here position * 100 lies far beyond the qint64 range, yet the expected percent is 24, about
    // 24.99% rounded down, so the percentage must be worked out without that overflow.
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max() / 4 << 24
                          << std::numeric_limits<qint64>::max() / 4;
}

void TestProgressWindow::percentage()
{
    QFETCH(qint64, maximum);
    QFETCH(qint64, position);
    QFETCH(int, percent);
    QFETCH(qint64, shownPosition);

    TGauge gauge;
    gauge.setMaximum(maximum);
    gauge.setPosition(position);
    QCOMPARE(gauge.percent(), percent);
    QCOMPARE(gauge.position(), shownPosition);

    // The same result when approached step by step from the other end.
    TGauge stepped;
    stepped.setMaximum(maximum);
    // Going to the maximum first and then back shows that the result depends only on the final
    // position, not on the path taken.
    stepped.setPosition(maximum);
    stepped.setPosition(position);
    QCOMPARE(stepped.percent(), percent);
}

void TestProgressWindow::loweringMaximumLowersPosition()
{
    TGauge gauge;
    gauge.setMaximum(10);
    gauge.setPosition(8);
    QCOMPARE(gauge.percent(), 80);
    // Lowering the maximum below the position pulls the position down to it (8 to 4, 100%).
    // Raising the maximum again does not bring the old 8 back, so 4 of 8 gives 50%.
    gauge.setMaximum(4);
    QCOMPARE(gauge.position(), qint64(4));
    QCOMPARE(gauge.percent(), 100);
    gauge.setMaximum(8);
    QCOMPARE(gauge.position(), qint64(4));
    QCOMPARE(gauge.percent(), 50);
    gauge.setMaximum(0);
    QCOMPARE(gauge.position(), qint64(0));
    QCOMPARE(gauge.percent(), 0);
}

void TestProgressWindow::positionIsClamped()
{
    TGauge gauge;
    gauge.setMaximum(100);
    gauge.setPosition(100);
    gauge.setPosition(250);
    QCOMPARE(gauge.position(), qint64(100));
    // Every step of a walk gives the exact whole percentage, in both directions.
    gauge.setMaximum(7);
    // For a maximum of 7 the walk expects 0, 14, 28, 42, 57, 71, 85 and 100, each p * 100 / 7
    // rounded down.
    for (qint64 p = 0; p <= 7; ++p) {
        gauge.setPosition(p);
        QCOMPARE(gauge.percent(), int(p * 100 / 7));
    }
    for (qint64 p = 7; p >= 0; --p) {
        gauge.setPosition(p);
        QCOMPARE(gauge.percent(), int(p * 100 / 7));
    }
}

void TestProgressWindow::redrawsOnlyWhenPercentChanges()
{
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TGauge* gauge = form.gauge1();
    // Starts at maximum 1000 and position 0 with the gauge shown, so each percent step spans 10
    // positions.
    form.updateform(true, 1000, 0, QStringLiteral("Scanning File....Please Wait"));

    // paintCount is read right after each call with no event processing in between, so only
    // repaints done within the call are counted.
    const int before = gauge->paintCount();
    // Positions 1 to 9 stay at 0%, so no paint is counted for them.
    for (qint64 p = 1; p < 10; ++p)
        gauge->setPosition(p);
    QCOMPARE(gauge->paintCount(), before); // still 0%
    gauge->setPosition(10);
    QCOMPARE(gauge->paintCount(), before + 1); // 1%, drawn at once
    // 19 and then 10 both stay at 1%. 5000 is clamped to 1000, which gives 100%, the only new
    // value.
    gauge->setPosition(19);
    gauge->setPosition(10);
    gauge->setPosition(5000);
    QCOMPARE(gauge->paintCount(), before + 2); // 100%
    // Position 1000 and a maximum set again to 1000 leave 100% as it was, so no paint. Moving back
    // to 0 through the form's setGaugePosition gives one.
    gauge->setPosition(1000);
    gauge->setMaximum(1000);
    QCOMPARE(gauge->paintCount(), before + 2);
    form.setGaugePosition(0);
    QCOMPARE(gauge->paintCount(), before + 3);
    QCOMPARE(gauge->percent(), 0);
}

void TestProgressWindow::redrawCountOverWholeRun()
{
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qint64 steps = 123457;
    // With 123457 positions each percent spans about 1234 steps. The 100 counted paints are one
    // per change, from 0% up to 100%.
    form.updateform(true, steps, 0, QStringLiteral("Selecting All....Please Wait"));
    const int before = form.gauge1()->paintCount();
    for (qint64 p = 1; p <= steps; ++p)
        form.setGaugePosition(p);
    QCOMPARE(form.gauge1()->paintCount() - before, 100);
    QCOMPARE(form.gauge1()->percent(), 100);
}

void TestProgressWindow::updateformSetsEverythingAndRepaints()
{
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.updateform(true, 10, 0, QStringLiteral("Deleting Records....Please Wait"));
    // 7 of 10 gives 70%, which the next updateform must replace.
    form.setGaugePosition(7);
    QCOMPARE(form.gauge1()->percent(), 70);

    const int before = form.gauge1()->paintCount();
    form.updateform(true, 20, 0, QStringLiteral("Copying Selection...Please Wait"));
    QCOMPARE(form.label1()->text(), QStringLiteral("Copying Selection...Please Wait"));
    QCOMPARE(form.gauge1()->maximum(), qint64(20));
    QCOMPARE(form.gauge1()->position(), qint64(0));
    QCOMPARE(form.gauge1()->percent(), 0);
    QVERIFY(form.gauge1()->isVisible());
    // Drawn at once, before any event is handled: 35% under the new maximum, then 0% at the new
    // position, then once more by fixup().
    QCOMPARE(form.gauge1()->paintCount(), before + 3);

    // fixup alone repaints the gauge once more even though the percentage has not changed.
    const int afterUpdate = form.gauge1()->paintCount();
    form.fixup();
    QCOMPARE(form.gauge1()->paintCount(), afterUpdate + 1);

    // With false the gauge is hidden and the maximum is taken as given, 0, while the label still
    // gets the new message.
    form.updateform(false, 0, 0, QStringLiteral("Passing to Clipboard...Please Wait"));
    QVERIFY(form.gauge1()->isHidden());
    QCOMPARE(form.gauge1()->maximum(), qint64(0));
    QCOMPARE(form.label1()->text(), QStringLiteral("Passing to Clipboard...Please Wait"));
}

void TestProgressWindow::hiddenGaugeIsNotDrawn()
{
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.updateform(false, 100, 0, QStringLiteral("Rebuilding Indexes...Please Wait"));
    // Paints are counted from here, after updateform hid the gauge.
    const int before = form.gauge1()->paintCount();
    form.setGaugePosition(50);
    form.fixup();
    // Neither the position change nor fixup paints a hidden gauge, yet percent still follows the
    // position: 50 of 100.
    QCOMPARE(form.gauge1()->paintCount(), before);
    QCOMPARE(form.gauge1()->percent(), 50);
}

void TestProgressWindow::windowFrameAndTitle()
{
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Email Sorvane Pro"));
    const Qt::WindowFlags flags = form.windowFlags();
    // The window stays on top and offers only a close button, with no minimize or maximize. Equal
    // minimum and maximum sizes fix its size at no less than 262 by 43.
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.windowType(), Qt::Dialog);
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.width() >= 262);
    QVERIFY(form.height() >= 43);
    // A newly made form starts hidden.
    QVERIFY(form.isHidden());

    // Closing it only hides it; it can be shown again.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.close());
    QVERIFY(form.isHidden());
    form.show();
    QVERIFY(form.isVisible());
}

void TestProgressWindow::everyMessageFits_data()
{
    QTest::addColumn<QString>("message");
    // Each message must fit into the form at its design size.
    const char* messages[] = {"Preparing to Scan Files....Please Wait",    "Scanning File....Please Wait",
                              "Saving Excess Entrees to File12345.txt",    "Rebuilding List Indexes....Please Wait",
                              "Copying Selection...Please Wait",           "Searching Records...Please Wait",
                              "Inverting Selection....Please Wait",        "Building Delimited File...Please Wait",
                              "Building Delimited Text File...Please Wait"};
    for (const char* message : messages)
        QTest::newRow(message) << QString::fromLatin1(message);
}

void TestProgressWindow::everyMessageFits()
{
    QFETCH(QString, message);
    TForm2 form;
    // The size is taken before any message is set, because updateform must not resize the form for
    // a longer message.
    const QSize designSize = form.size();
    form.updateform(true, 10, 0, message);
    QCOMPARE(form.size(), designSize); // made wide enough up front
    QVERIFY(form.label1()->geometry().right() < form.width());
    // The label is at least as wide as the message's pixel advance in the label's own font, so no
    // text is cut off. Label and gauge lie inside the form, with the gauge below the label.
    QVERIFY(form.label1()->width() >= form.label1()->fontMetrics().horizontalAdvance(message));
    QVERIFY(form.gauge1()->geometry().right() < form.width());
    QVERIFY(form.gauge1()->geometry().top() > form.label1()->geometry().bottom());
    QVERIFY(form.gauge1()->geometry().bottom() < form.height());
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
