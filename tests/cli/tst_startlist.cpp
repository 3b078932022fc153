// The starting list's line reader: the same list cut into pieces anywhere reads the same.
#include "cli/StartList.h"
#include "harvest/AddressOrder.h"

#include <QTest>

using sorvane::AddressOrder;
using sorvane::AddressSet;
using sorvane::cli::StartList;

namespace {

// The longest line a reject callback receives whole. The rows below expect a longer line to be
// passed cut to this many bytes, with its full length given separately.
constexpr qsizetype kShown = StartList::kLongestShownLine;

struct Reading {
    QByteArrayList entries;
    QByteArrayList rejects; // "line number:whole length:bytes shown"
};

// Reads text handed over in pieces of pieceSize bytes (the whole text at once for 0).
Reading readInPieces(const QByteArray& text, qsizetype pieceSize)
{
    const AddressOrder order;
    AddressSet set(order);
    Reading reading;
    // Each rejected line becomes one "number:length:bytes" string, so a whole rejection compares
    // at once. The length is the full line length, while `line` holds only the bytes shown.
    StartList list(set, [&](qsizetype lineNumber, QByteArrayView line, qint64 length) {
        reading.rejects.append(QByteArray::number(lineNumber) + ':' + QByteArray::number(length) + ':' +
                               line.toByteArray());
    });
    // For pieceSize 0 the whole text is one piece. qMax keeps the step at least 1, so the loop
    // always advances.
    const qsizetype step = pieceSize == 0 ? qMax<qsizetype>(1, text.size()) : pieceSize;
    // The last piece may be short: 10 bytes in steps of 3 give pieces at 0, 3, 6 and 9, and the
    // last is qMin(3, 10 - 9) = 1 byte.
    for (qsizetype at = 0; at < text.size(); at += step)
        list.add(QByteArrayView(text).sliced(at, qMin(step, text.size() - at)));
    // finish() comes after the last piece, so a final line with no line end is still read, as
    // several rows need.
    list.finish();
    for (qsizetype i = 0; i < set.size(); ++i)
        reading.entries.append(set.at(i).toByteArray());
    // A mismatch between added() and the set's size shows up as an extra entry, which fails the
    // entries comparison.
    if (list.added() != set.size())
        reading.entries.append("(count of added entries differs)");
    return reading;
}

} // namespace

class StartListTest : public QObject {
    Q_OBJECT

private slots:
    void linesCutAnywhere_data();
    void linesCutAnywhere();
};

void StartListTest::linesCutAnywhere_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArrayList>("rejects");

    // A line of exactly kShown bytes, the longest that is shown whole.
    const QByteArray longest(kShown, 'x');
    QTest::newRow("LF lines") << QByteArray("aa@example.com\nbb@example.com\n")
                              << QByteArrayList{"aa@example.com", "bb@example.com"} << QByteArrayList{};
    QTest::newRow("CR LF lines, the last without an end")
        << QByteArray("aa@example.com\r\nbb@example.com") << QByteArrayList{"aa@example.com", "bb@example.com"}
        << QByteArrayList{};
    QTest::newRow("a CR ends the list") << QByteArray("aa@example.com\r") << QByteArrayList{"aa@example.com"}
                                        << QByteArrayList{};
    QTest::newRow("empty lines are skipped silently but counted")
        << QByteArray("\n\r\n\nnot one\r\naa@example.com\n") << QByteArrayList{"aa@example.com"}
        << QByteArrayList{"4:7:not one"};
    QTest::newRow("an entry equal but for letter case is passed over")
        << QByteArray("Aa@Example.com\naa@example.COM\n") << QByteArrayList{"Aa@Example.com"} << QByteArrayList{};
    QTest::newRow("a line of the longest shown length is shown whole")
        << longest + "\r\naa@example.com" << QByteArrayList{"aa@example.com"}
        << QByteArrayList{"1:" + QByteArray::number(kShown) + ':' + longest};
    // The line is kShown + 2 bytes long. It is reported with that full length but only its first
    // kShown bytes.
    QTest::newRow("a longer line is shown cut, with its length")
        << longest + "yz\r\naa@example.com\n"
        << QByteArrayList{"aa@example.com"} << QByteArrayList{"1:" + QByteArray::number(kShown + 2) + ':' + longest};
    // The second line, 2 * kShown bytes, has no end, so only finish() can report it.
    QTest::newRow("a long last line without an end")
        << "aa@example.com\n" + longest + longest << QByteArrayList{"aa@example.com"}
        << QByteArrayList{"2:" + QByteArray::number(2 * kShown) + ':' + longest};
}

void StartListTest::linesCutAnywhere()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArrayList, rejects);
    // Each row is read once for every size, so its result must hold wherever the cuts fall,
    // including between a CR and its LF when pieces are one or two bytes.
    for (qsizetype pieceSize : {0, 1, 2, 3, 5, 16, 255, 4096, 4097}) {
        const Reading reading = readInPieces(text, pieceSize);
        QVERIFY2(reading.entries == entries, qPrintable(QStringLiteral("pieces of %1 bytes").arg(pieceSize)));
        QVERIFY2(reading.rejects == rejects, qPrintable(QStringLiteral("pieces of %1 bytes").arg(pieceSize)));
    }
}

QTEST_GUILESS_MAIN(StartListTest)
#include "tst_startlist.moc"
