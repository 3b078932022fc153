/*
 * Exercises the Clipboard seam. setText must put the exact string, including CR LF endings and
 * non-ASCII letters, onto the system clipboard and report success. setFailNext(true) makes only
 * the following setText return false, and that call leaves the clipboard untouched; the data rows
 * feed setsText through QFETCH.
 */
#include "mainwindow/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace sorvane;

class TestClipboardSeam : public QObject {
    Q_OBJECT
private slots:
    void setsText_data();
    void setsText();
    void failNextLeavesClipboardAlone();
};

void TestClipboardSeam::setsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << QStringLiteral("bob@example.com\r\n");
    QTest::newRow("three lines") << QStringLiteral("a@bb.cc\r\nd@ee.ff\r\ng@hh.ii\r\n");
    // Built with fromLatin1, so each byte above 0x7F becomes one non-ASCII character that must
    // survive the round trip.
    QTest::newRow("8-bit characters") << QString::fromLatin1("j\xf6rg@b\xe4r.de\r\n");
}

void TestClipboardSeam::setsText()
{
    QFETCH(QString, text);
    QVERIFY(Clipboard::setText(text));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestClipboardSeam::failNextLeavesClipboardAlone()
{
    QVERIFY(Clipboard::setText(QStringLiteral("before@example.com\r\n")));
    // Arms a failure for the next call only.
    Clipboard::setFailNext(true);
    QVERIFY(!Clipboard::setText(QStringLiteral("after@example.com\r\n")));
    // The refused call left the earlier text in place.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before@example.com\r\n"));
    // Only the next call fails.
    QVERIFY(Clipboard::setText(QStringLiteral("after@example.com\r\n")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("after@example.com\r\n"));
    // And the failure can be called off again.
    Clipboard::setFailNext(true);
    // Clearing the flag before any setText call cancels the armed failure, so the next call
    // succeeds.
    Clipboard::setFailNext(false);
    QVERIFY(Clipboard::setText(QStringLiteral("again@example.com\r\n")));
}

QTEST_MAIN(TestClipboardSeam)
#include "tst_clipboardseam.moc"
