// Writing a new file under the first free name of a sequence, with each way of claiming the name.
#include "output/NewFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using sorvane::test::entriesOf;
using sorvane::test::FileSizeLimit;
using sorvane::test::readAll;
using sorvane::test::writeAll;

// Registering ClaimMethod as a metatype lets it be a QTest data column.
Q_DECLARE_METATYPE(sorvane::ClaimMethod)

namespace {

const QByteArray kText = "a@bb.cc\r\nd@ee.ff\r\n";

// "a.txt", "a (2).txt", "a (3).txt", ... in folder.
std::function<QString(int)> namesIn(const QString& folder)
{
    return [folder](int index) {
        // Index 0 gives a.txt and index n gives "a (n+1).txt", so index 1 is a (2).txt and index 2
        // is a (3).txt.
        return folder + (index == 0 ? QStringLiteral("/a.txt") : QStringLiteral("/a (%1).txt").arg(index + 1));
    };
}

const QList<std::pair<const char*, ClaimMethod>> kClaimMethods{
    {"rename", ClaimMethod::RenameNoReplace}, {"link", ClaimMethod::Link}, {"exclusive", ClaimMethod::Exclusive}};

} // namespace

class TestNewFile : public QObject {
    Q_OBJECT
private slots:
    void writesUnderFirstFreeName_data();
    void writesUnderFirstFreeName();
    void failures_data();
    void failures();
};

void TestNewFile::writesUnderFirstFreeName_data()
{
    QTest::addColumn<ClaimMethod>("method");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("takenMeanwhile"); // names another program takes just before they are claimed
    QTest::addColumn<QString>("expected");

    const QList<std::pair<const char*, ClaimMethod>> methods{
        {"rename", ClaimMethod::RenameNoReplace}, {"link", ClaimMethod::Link}, {"exclusive", ClaimMethod::Exclusive}};
    for (const auto& [label, method] : methods) {
        QTest::addRow("%s: free folder", label) << method << QStringList{} << 0 << "a.txt";
        QTest::addRow("%s: first names taken", label)
            << method << QStringList{"a.txt", "a (2).txt"} << 0 << "a (3).txt";
        // Only a (2).txt exists, and a.txt comes first in the sequence, so the gap is taken even
        // though a later name is occupied.
        QTest::addRow("%s: a gap is filled", label) << method << QStringList{"a (2).txt"} << 0 << "a.txt";
        // The hook takes a.txt just before it is claimed, so the next candidate, a (2).txt,
        // receives the text.
        QTest::addRow("%s: name taken meanwhile", label) << method << QStringList{} << 1 << "a (2).txt";
        // a.txt exists, and the hook takes a (2).txt and a (3).txt just before each is claimed,
        // leaving a (4).txt.
        QTest::addRow("%s: names taken meanwhile, behind existing ones", label)
            << method << QStringList{"a.txt"} << 2 << "a (4).txt";
    }
}

// Whatever held a name before stays as it was; no temporary file is left.
void TestNewFile::writesUnderFirstFreeName()
{
    QFETCH(ClaimMethod, method);
    QFETCH(QStringList, existing);
    QFETCH(int, takenMeanwhile);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& name : existing)
        QVERIFY(writeAll(dir.filePath(name), name.toUtf8()));
    QStringList intruders;
    // The hook is called with each name just before writeNewFile claims it. While fewer than
    // takenMeanwhile names are taken, it writes "theirs" there as another program would, and
    // records the bare file name.
    setBeforeClaimHook([&](const QString& name) {
        if (intruders.size() < takenMeanwhile && writeAll(name, "theirs"))
            intruders.append(QFileInfo(name).fileName());
    });
    // This resets the hook on every exit from the test, including a failed QCOMPARE that returns
    // early, so later tests run without it.
    const auto resetHook = qScopeGuard([] { setBeforeClaimHook({}); });

    QString written;
    // An empty message means success, and written receives the full path of the name that was
    // claimed.
    QCOMPARE(writeNewFile(kText, namesIn(dir.path()), &written, method), QString());
    QCOMPARE(written, dir.filePath(expected));
    QCOMPARE(readAll(written), kText);
    QCOMPARE(intruders.size(), takenMeanwhile);
    for (const QString& name : existing)
        QCOMPARE(readAll(dir.filePath(name)), name.toUtf8());
    for (const QString& name : intruders)
        QCOMPARE(readAll(dir.filePath(name)), QByteArray("theirs"));
    // The folder must hold exactly the earlier files, the intruders' files and the written one.
    // Sorting the list lets it be compared as a whole.
    QStringList all = existing + intruders + QStringList{expected};
    all.sort();
    QCOMPARE(entriesOf(dir.path()), all);
}

void TestNewFile::failures_data()
{
    QTest::addColumn<ClaimMethod>("method");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("message");

    const QList<std::pair<const char*, ClaimMethod>> methods{
        {"rename", ClaimMethod::RenameNoReplace}, {"link", ClaimMethod::Link}, {"exclusive", ClaimMethod::Exclusive}};
    for (const auto& [label, method] : methods) {
        // %1 is filled with the temporary folder's path in failures(). The folder gone is never
        // made, so the first name cannot be created.
        QTest::addRow("%s: missing folder", label) << method << true << "Cannot create file %1/gone/a.txt";
        QTest::addRow("%s: write fails part way", label) << method << false << "Stream write error";
    }
}

// Nothing is left behind, not even a part of the text.
void TestNewFile::failures()
{
    QFETCH(ClaimMethod, method);
    QFETCH(bool, missingFolder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString folder = missingFolder ? dir.filePath("gone") : dir.path();
    // At 21 bytes per line with its CRLF, 20000 lines make 420000 bytes, beyond the 64 KiB limit,
    // so the write breaks off part way.
    const QByteArray text = sorvane::test::crlfLines(QByteArrayList(20000, "someone@example.com"));
    QString result;
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        // nullptr means no written name is asked for. The limit ends with this block, before the
        // folder is inspected.
        result = writeNewFile(text, namesIn(folder), nullptr, method);
    }
    QCOMPARE(result, message.arg(dir.path()));
    // The folder must be empty: neither the text, a part of it, nor a temporary file remains, and
    // in the missing-folder case gone does not appear.
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

QTEST_APPLESS_MAIN(TestNewFile)
#include "tst_newfile.moc"
