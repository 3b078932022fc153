/*
 * Tests the rules that turn raw bytes into accepted addresses. checkstring and removedots are
 * tested on their own; acceptance runs whole texts through a FileScanner built with the
 * recognizer's character set, which adds tokenizing, lower-casing and length rules. The numbers
 * flag chooses between the letters-only and the letters-and-digits set. getnumbers is called after
 * the flag changes, and that call picks the set that charset() then returns.
 */
#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"

#include <QTest>

using namespace sorvane;

namespace {

QByteArray repeated(char c, int count)
{
    return QByteArray(count, c);
}

// A candidate of the given length with "@" and "." in its middle.
QByteArray longCandidate(int length)
{
    // For 254 this puts "@" at index 127 and "." at index 129, well inside the rules about the
    // ends.
    QByteArray s = repeated('x', length);
    s[length / 2] = '@';
    s[length / 2 + 2] = '.';
    return s;
}

QByteArrayList scanText(const QByteArray& text, bool numbers)
{
    Recognizer recognizer;
    recognizer.numbers = numbers;
    // getnumbers is called after numbers is set, so charset() reflects the flag that is handed to
    // the scanner.
    recognizer.getnumbers();
    QByteArrayList found;
    FileScanner(recognizer.charset()).scanBuffer(text, [&](QByteArrayView a) { found.append(a.toByteArray()); });
    return found;
}

} // namespace

class TestRecognizer : public QObject {
    Q_OBJECT

private slots:
    void checkstring_data();
    void checkstring();
    void removedots_data();
    void removedots();
    void acceptance_data();
    void acceptance();
    void characterSets();
};

void TestRecognizer::checkstring_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<bool>("accepted");

    // Row names give 1-based positions: "@" must be neither first nor last, and a "." may not be
    // in either of the last two places. Seven characters is the shortest length checkstring
    // accepts.
    QTest::newRow("seven characters, @ at 2 and . at 5") << QByteArray("a@bc.de") << true;
    QTest::newRow("six characters") << QByteArray("a@b.cd") << false;
    QTest::newRow("ordinary address") << QByteArray("jane.doe@mail.example") << true;
    QTest::newRow("two @") << QByteArray("a@jane@mail.org") << true;
    // No dot is required after "@"; any dot outside the forbidden end positions is enough.
    QTest::newRow("dot before @ only") << QByteArray("a.bc@defg") << true;
    QTest::newRow("dot at n-1") << QByteArray("abcd@x.y") << false;
    QTest::newRow("dot at n") << QByteArray("abcd@xyz.") << false;
    QTest::newRow("@ at 1") << QByteArray("@abcd.efg") << false;
    QTest::newRow("@ at n-1") << QByteArray("ab.cdef@g") << false;
    QTest::newRow("no dot") << QByteArray("abcd@efgh") << false;
    QTest::newRow("no @") << QByteArray("abcd.efgh") << false;
    QTest::newRow("@ at n-2 and . at 2") << QByteArray("a.cdef@gh") << true;
    QTest::newRow("letter case kept, not looked at") << QByteArray("Jane@Mail.ORG") << true;
    QTest::newRow("blanks do not matter") << QByteArray("a b@c d.e f") << true;
    // 254 is the longest length checkstring accepts.
    QTest::newRow("254 characters") << longCandidate(254) << true;
    QTest::newRow("255 characters") << longCandidate(255) << false;
    QTest::newRow("255 cut to 254") << longCandidate(255).left(254) << true;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRecognizer::checkstring()
{
    QFETCH(QByteArray, candidate);
    QFETCH(bool, accepted);
    QCOMPARE(Recognizer::checkstring(candidate), accepted);
}

void TestRecognizer::removedots_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("trailing full stops") << QByteArray("jane@mail.org...") << QByteArray("jane@mail.org");
    QTest::newRow("nothing to remove") << QByteArray("jane@mail.org") << QByteArray("jane@mail.org");
    QTest::newRow("only full stops") << QByteArray(".....") << QByteArray();
    QTest::newRow("leading full stops stay") << QByteArray("..jane@mail.org.") << QByteArray("..jane@mail.org");
    QTest::newRow("trailing hyphen stays") << QByteArray("jane@mail.org-") << QByteArray("jane@mail.org-");
    // A 255-byte input becomes the fixed filler whatever its bytes are, so length is judged before
    // full stops are stripped. 254 full stops simply strip to nothing.
    QTest::newRow("255 characters become the filler") << repeated('b', 255) << QByteArray("aaaaaaaaaaaaaaaaaa");
    QTest::newRow("255 full stops become the filler") << repeated('.', 255) << QByteArray("aaaaaaaaaaaaaaaaaa");
    QTest::newRow("254 full stops vanish") << repeated('.', 254) << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestRecognizer::removedots()
{
    QFETCH(QByteArray, candidate);
    QFETCH(QByteArray, result);
    const QByteArray before = candidate;
    QCOMPARE(Recognizer::removedots(candidate), result);
    // removedots returns a new array and leaves its argument unchanged.
    QCOMPARE(candidate, before);
}

// Whole texts through the scanner's tokenizing and the acceptance steps.
void TestRecognizer::acceptance_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QByteArrayList>("addresses");

    const QByteArrayList none;
    // checkstring accepts this seven-character string, but the scan drops it, so the scan requires
    // at least eight characters.
    QTest::newRow("seven characters are too short") << QByteArray("a@bc.de") << false << none;
    QTest::newRow("eight characters") << QByteArray("a@bc.def") << false << QByteArrayList{"a@bc.def"};
    QTest::newRow("trailing full stop removed")
        << QByteArray("jane@mail.org.") << false << QByteArrayList{"jane@mail.org"};
    QTest::newRow("full stops then too short") << QByteArray("a@bc.de....") << false << none;
    QTest::newRow("lower-cased") << QByteArray("Jane.DOE@Mail.Org") << false << QByteArrayList{"jane.doe@mail.org"};
    QTest::newRow("mailto link") << QByteArray("mailto:jane@mail.org") << false << QByteArrayList{"jane@mail.org"};
    QTest::newRow("brackets and comma") << QByteArray("(jane@mail.org),") << false << QByteArrayList{"jane@mail.org"};
    // Without numbers a digit splits the token: "ab" has no "@", and "@cd.efgh" starts with "@".
    QTest::newRow("digit splits, rest has @ first") << QByteArray("ab1@cd.efgh") << false << none;
    QTest::newRow("digit splits, rest long enough")
        << QByteArray("x1jane@mail.org") << false << QByteArrayList{"jane@mail.org"};
    QTest::newRow("digits kept with numbers")
        << QByteArray("x1jane@mail.org") << true << QByteArrayList{"x1jane@mail.org"};
    QTest::newRow("digit before @ with numbers") << QByteArray("ab1@cd.efgh") << true << QByteArrayList{"ab1@cd.efgh"};
    QTest::newRow("trailing digit cut") << QByteArray("jane@mail.org9") << false << QByteArrayList{"jane@mail.org"};
    QTest::newRow("trailing digit kept") << QByteArray("jane@mail.org9") << true << QByteArrayList{"jane@mail.org9"};
    QTest::newRow("trailing hyphen kept") << QByteArray("jane@mail.org-") << false << QByteArrayList{"jane@mail.org-"};
    QTest::newRow("leading full stops kept")
        << QByteArray("..jane@mail.org") << false << QByteArrayList{"..jane@mail.org"};
    // Each split leaves "jane" with "@mail.org", and "jane@ma" with "il.org". No piece passes
    // checkstring.
    QTest::newRow("byte 0x80 and up splits") << QByteArray("jane\xe9@mail.org jane@ma\x80il.org") << false << none;
    QTest::newRow("character reference for @") << QByteArray("jane&#64;mail.org") << false << none;
    QTest::newRow("broken over two lines") << QByteArray("jane.doe@\r\nmail.org") << false << none;
    QTest::newRow("two addresses") << QByteArray("jane@mail.org;joe@mail.org") << false
                                   << QByteArrayList{"jane@mail.org", "joe@mail.org"};
    QTest::newRow("254 characters") << longCandidate(254) << false << QByteArrayList{longCandidate(254)};
    QTest::newRow("255 characters") << longCandidate(255) << false << none;
    // This is 255 bytes before stripping, so the filler rule rejects it. A 253-byte candidate with
    // a full stop strips to 253 and is kept.
    QTest::newRow("255 with a trailing full stop") << longCandidate(254) + '.' << false << none;
    QTest::newRow("253 with a trailing full stop")
        << longCandidate(253) + '.' << false << QByteArrayList{longCandidate(253)};
    QTest::newRow("only separators") << QByteArray(" ,;:<>\"'\t\r\n") << false << none;
    QTest::newRow("empty") << QByteArray() << false << none;
}

void TestRecognizer::acceptance()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, numbers);
    QFETCH(QByteArrayList, addresses);
    QCOMPARE(scanText(text, numbers), addresses);
}

void TestRecognizer::characterSets()
{
    const CharSet& letters = Recognizer::lettersOnly();
    const CharSet& digits = Recognizer::lettersAndDigits();
    // 52 letters plus "-", ".", "@" and "_" make 56; the ten digits bring the second set to 66.
    QCOMPARE(std::count(letters.begin(), letters.end(), true), 56);
    QCOMPARE(std::count(digits.begin(), digits.end(), true), 66);
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        const bool mark = c == '-' || c == '.' || c == '@' || c == '_';
        QCOMPARE(letters[c], letter || mark);
        QCOMPARE(digits[c], letter || mark || digit);
    }

    Recognizer recognizer;
    recognizer.numbers = true;
    recognizer.getnumbers();
    QCOMPARE(recognizer.charset(), digits);
    recognizer.numbers = false;
    recognizer.getnumbers();
    QCOMPARE(recognizer.charset(), letters);
}

QTEST_GUILESS_MAIN(TestRecognizer)
#include "tst_recognizer.moc"
