/*
 * Tests joinLines and writeLines. joinLines ends every line with CRLF, and writeLines puts that
 * text under a name, returning an empty QString on success or a message on failure. On success the
 * bytes are written exactly as given, replacing the old content. When the target cannot be
 * created, or the write breaks off part way, whatever held the name beforehand stays as it was,
 * and no other entry is left in the folder.
 */
#include "output/LineWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace sorvane;
using sorvane::test::entriesOf;
using sorvane::test::FileSizeLimit;

class TestLineWriter : public QObject {
    Q_OBJECT
private slots:
    void joinEndsEveryLine_data();
    void joinEndsEveryLine();
    void writesAndReplaces();
    void missingFolder();
    void targetIsFolder();
    void failedWriteKeepsEarlierFile();
};

void TestLineWriter::joinEndsEveryLine_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("none") << QByteArrayList{} << QByteArray();
    QTest::newRow("one") << QByteArrayList{"a@bb.cc"} << QByteArray("a@bb.cc\r\n");
    QTest::newRow("two") << QByteArrayList{"a@bb.cc", "d@ee.ff"} << QByteArray("a@bb.cc\r\nd@ee.ff\r\n");
    // An empty line still gets its CRLF, while no lines at all give an empty array, not a lone
    // CRLF.
    QTest::newRow("empty line kept") << QByteArrayList{""} << QByteArray("\r\n");
}

void TestLineWriter::joinEndsEveryLine()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);
    QCOMPARE(joinLines(lines), text);
}

void TestLineWriter::writesAndReplaces()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    // The old file is 5000 bytes, longer than the new text, so any old bytes left trailing after
    // the new ones would show in the comparison below.
    QVERIFY(test::writeAll(name, QByteArray(5000, 'z')));
    QCOMPARE(writeLines(name, {"a@bb.cc", "x\xff@yy.zz"}), QString());
    QCOMPARE(test::readAll(name), QByteArray("a@bb.cc\r\nx\xff@yy.zz\r\n"));
    // Only out.txt remains, so no temporary or side file is left beside it.
    QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
}

void TestLineWriter::missingFolder()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("nowhere/out.txt");
    QCOMPARE(writeLines(name, {"a@bb.cc"}), "Cannot create file " + dir.path() + "/nowhere/out.txt");
    QVERIFY(!QFileInfo::exists(name));
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestLineWriter::targetIsFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    const QString name = dir.filePath("taken");
    QCOMPARE(writeLines(name, {"a@bb.cc"}), "Cannot create file " + name);
    QVERIFY(QFileInfo(name).isDir());
    QCOMPARE(entriesOf(dir.path()), QStringList{"taken"});
}

void TestLineWriter::failedWriteKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    const QByteArray earlier = "keep@me.org\r\n";
    QVERIFY(test::writeAll(name, earlier));

    // Each line is 19 bytes plus CRLF, so 20000 lines come to 420000 bytes, far past the 64 KiB
    // limit set below, and the write must fail part way.
    QByteArrayList many(20000, QByteArray("someone@example.com"));
    QString message;
    {
        // The limit exists only in this block, so readAll below runs without it.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        message = writeLines(name, many);
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    // The earlier content is intact, so the partial text never reached this name.
    QCOMPARE(test::readAll(name), earlier);
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

QTEST_APPLESS_MAIN(TestLineWriter)
#include "tst_linewriter.moc"
