// Checks the deep-scan corpus (tests/decode/corpus) against its manifest EXPECTED.tsv: the
// manifest lists every file, each of its addresses is one whole token the recognizer accepts as
// written, and the raw scan of every file harvests the fragments listed for it and nothing else
// but addresses a person sees there. So the manifest cannot drift from the files, and a change
// of the raw scan that the corpus shows (the raw scan must stay as it is) is caught.
#include "TestSupport.h"

#include "harvest/Recognizer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>

using sorvane::Recognizer;

namespace {

const QString kCorpus = QStringLiteral(SORVANE_SOURCE_DIR "/tests/decode/corpus");
const QByteArrayList kKinds = {"seen", "seen-numbers", "fragment", "fragment-numbers"};

struct Row {
    int line = 0;
    QString file;
    QByteArray kind;
    QByteArray address;
};

// The manifest's rows; a line that is neither a comment nor a row becomes an error.
struct Manifest {
    QList<Row> rows;
    QStringList errors;
};

Manifest readManifest()
{
    Manifest manifest;
    const QByteArray text = sorvane::test::readAll(kCorpus + QStringLiteral("/EXPECTED.tsv"));
    if (text.isEmpty())
        manifest.errors << QStringLiteral("EXPECTED.tsv is missing or empty");
    int number = 0;
    for (const QByteArray& line : text.split('\n')) {
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArrayList fields = line.split('\t');
        if (fields.size() < 4 || fields.size() > 5 || fields[0].isEmpty() || fields[1].isEmpty() ||
            !kKinds.contains(fields[2]) || fields[3].isEmpty()) {
            manifest.errors << QStringLiteral("line %1 is no row: %2").arg(number).arg(QString::fromUtf8(line));
            continue;
        }
        manifest.rows.append({number, QString::fromUtf8(fields[0]), fields[2], fields[3]});
    }
    return manifest;
}

// The addresses the scanner harvests from text with the numbers switch as given.
QSet<QByteArray> harvestText(QByteArrayView text, bool numbers)
{
    const sorvane::CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    QSet<QByteArray> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && charset[static_cast<uchar>(text[i])])
            continue;
        QByteArray address;
        if (Recognizer::accept(text.sliced(start, i - start), &address))
            found.insert(address);
        start = i + 1;
    }
    return found;
}

QSet<QByteArray> lines(const QByteArray& text)
{
    QSet<QByteArray> set;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            set.insert(line);
    return set;
}

QString describe(const QSet<QByteArray>& addresses)
{
    QByteArrayList list(addresses.begin(), addresses.end());
    std::sort(list.begin(), list.end());
    return QString::fromUtf8(list.join(' '));
}

} // namespace

class CorpusManifestTest : public QObject {
    Q_OBJECT

private slots:
    void listsEveryCorpusFile();
    void addressesAreWholeTokens_data();
    void addressesAreWholeTokens();
    void rawScanHarvestsListedFragments_data();
    void rawScanHarvestsListedFragments();
};

void CorpusManifestTest::listsEveryCorpusFile()
{
    const Manifest manifest = readManifest();
    QVERIFY2(manifest.errors.isEmpty(), qPrintable(manifest.errors.join('\n')));
    QSet<QString> listed, withSeen, rows;
    for (const Row& row : manifest.rows) {
        listed.insert(row.file);
        if (row.kind == "seen")
            withSeen.insert(row.file);
        const QString key = row.file + ' ' + QString::fromUtf8(row.kind) + ' ' + QString::fromUtf8(row.address);
        QVERIFY2(!rows.contains(key), qPrintable(QStringLiteral("listed twice: ") + key));
        rows.insert(key);
    }
    QStringList present = QDir(kCorpus).entryList(QDir::Files);
    present.removeAll(QStringLiteral("EXPECTED.tsv"));
    present.removeAll(QStringLiteral("README.md"));
    QCOMPARE(QSet<QString>(present.begin(), present.end()), listed);
    QCOMPARE(withSeen, listed); // every file shows a person at least one address
}

// Each address must be exactly what the scanner would harvest from it standing alone: an address
// of a `seen` row with the default settings, of a `seen-numbers` row only with --numbers (without
// it the digits must leave no address, so the default figures count it nowhere).
void CorpusManifestTest::addressesAreWholeTokens_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("address");
    const Manifest manifest = readManifest();
    for (const Row& row : manifest.rows)
        QTest::addRow("line %d %s", row.line, row.address.constData()) << row.kind << row.address;
}

void CorpusManifestTest::addressesAreWholeTokens()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, address);
    const QSet<QByteArray> whole{address};
    const bool numbers = kind.endsWith("-numbers");
    QCOMPARE(harvestText(address, numbers), whole);
    if (kind == "seen")
        QCOMPARE(harvestText(address, true), whole);
    if (kind == "seen-numbers")
        QCOMPARE(harvestText(address, false), QSet<QByteArray>());
}

void CorpusManifestTest::rawScanHarvestsListedFragments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QSet<QByteArray>>("seen");
    QTest::addColumn<QSet<QByteArray>>("fragments");
    const Manifest manifest = readManifest();
    QStringList files;
    for (const Row& row : manifest.rows)
        if (!files.contains(row.file))
            files << row.file;
    for (const QString& file : files) {
        for (const bool numbers : {false, true}) {
            QSet<QByteArray> seen, fragments;
            for (const Row& row : manifest.rows) {
                if (row.file != file)
                    continue;
                if (row.kind == "seen" || (numbers && row.kind == "seen-numbers"))
                    seen.insert(row.address);
                if (row.kind == (numbers ? "fragment-numbers" : "fragment"))
                    fragments.insert(row.address);
            }
            QTest::addRow("%s%s", qPrintable(file), numbers ? " --numbers" : "")
                << file << numbers << seen << fragments;
        }
    }
}

void CorpusManifestTest::rawScanHarvestsListedFragments()
{
    QFETCH(QString, file);
    QFETCH(bool, numbers);
    QFETCH(QSet<QByteArray>, seen);
    QFETCH(QSet<QByteArray>, fragments);
    const QString path = kCorpus + '/' + file;
    QStringList arguments{path};
    if (numbers)
        arguments.prepend(QStringLiteral("--numbers"));
    QProcess process;
    process.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QFile::encodeName(path) + " + Plus  - Scan Completed\n");
    const QSet<QByteArray> harvested = lines(process.readAllStandardOutput());

    const QSet<QByteArray> missed = fragments - harvested;
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("listed fragments not harvested: ") + describe(missed)));
    const QSet<QByteArray> unlisted = harvested - seen - fragments;
    QVERIFY2(unlisted.isEmpty(),
             qPrintable(QStringLiteral("harvested, neither seen nor listed: ") + describe(unlisted)));
}

QTEST_GUILESS_MAIN(CorpusManifestTest)
#include "tst_corpusmanifest.moc"
