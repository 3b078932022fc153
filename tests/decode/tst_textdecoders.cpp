/*
 * Checks the decoders that addTextDecoders registers: which one the registry chooses from a file's
 * first bytes, and what the UTF-16 decoder finds. The sniffing rows cover XML and HTML markup,
 * RTF, UTF-16 with and without a byte-order mark, and inputs no decoder may claim. The decoding
 * rows run at file level, where the decoded text must supply every address, including ones that
 * fall across the decoder's internal blocks.
 */
#include "DecodeFixtures.h"

#include <QStringEncoder>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark = true)
{
    // WriteBom prepends the byte-order mark; passing mark as false gives bare text whose encoding
    // must be inferred.
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

DecoderRegistry textDecoders()
{
    DecoderRegistry registry;
    addTextDecoders(registry);
    return registry;
}

} // namespace

class TestTextDecoders : public QObject {
    Q_OBJECT

private slots:
    void choosesByContent_data();
    void choosesByContent();
    void utf16WithMark_data();
    void utf16WithMark();
    void utf16AcrossBlocks();
};

void TestTextDecoders::choosesByContent_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("decoder");
    QTest::newRow("XML declaration") << QByteArray("<?xml version=\"1.0\"?><a/>") << "xml";
    // A leading UTF-8 mark, a space and a line end are passed over before markup is looked for.
    QTest::newRow("markup after space and a UTF-8 mark") << QByteArray("\xef\xbb\xbf \r\n<html><body>") << "xml";
    QTest::newRow("document type") << QByteArray("<!doctype html>") << "xml";
    QTest::newRow("XML in UTF-16 with a mark")
        << encoded(QStringLiteral("<?xml version=\"1.0\"?>"), QStringConverter::Utf16BE) << "xml";
    // XML in UTF-16 must be recognised even without a mark.
    QTest::newRow("XML in UTF-16 without a mark")
        << encoded(QStringLiteral("<root/>"), QStringConverter::Utf16LE, false) << "xml";
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi hello}") << "rtf";
    QTest::newRow("UTF-16 text, little-endian")
        << encoded(QStringLiteral("Hello"), QStringConverter::Utf16LE) << "utf-16";
    QTest::newRow("UTF-16 text, big-endian") << encoded(QStringLiteral("Hello"), QStringConverter::Utf16BE) << "utf-16";
    // UTF-32 with a mark must not be taken for UTF-16, and nothing else claims it either.
    QTest::newRow("UTF-32 is not UTF-16") << encoded(QStringLiteral("Hello"), QStringConverter::Utf32LE) << "";
    QTest::newRow("plain text") << QByteArray("Hello <b> jane.doe@example.org") << "";
    // A '<' followed by a space is not markup.
    QTest::newRow("a less-than sign alone") << QByteArray("< 3 apples") << "";
    // RTF is recognised only at the very start.
    QTest::newRow("RTF not at the start") << QByteArray("text {\\rtf1}") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestTextDecoders::choosesByContent()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, decoder);
    const DecoderRegistry registry = textDecoders();
    const Decoder* chosen = registry.find(head);
    // An empty name means no decoder claimed the bytes.
    QCOMPARE(chosen ? QString(chosen->name) : QString(), decoder);
}

void TestTextDecoders::utf16WithMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("expected");
    const QString text =
        QStringLiteral("Write to jane.doe@example.org or joe&#64;example.net, \u2022 ann\u2022doe@example.com");
    const QByteArrayList expected{"doe@example.com", "jane.doe@example.org", "joe@example.net"};
    QTest::newRow("little-endian") << encoded(text, QStringConverter::Utf16LE) << expected;
    QTest::newRow("big-endian") << encoded(text, QStringConverter::Utf16BE) << expected;
    // A trailing unpaired byte must be ignored without raising a problem.
    QTest::newRow("odd last byte") << encoded(text, QStringConverter::Utf16LE) + "x" << expected;
}

// Every character is read, the escapes decoded, characters beyond Latin-1 separators; the file's
// own raw scan sees none of it, so the file level must give it all.
void TestTextDecoders::utf16WithMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodeBytes(bytes, textDecoders(), Level::File);
    QCOMPARE(decoded.addresses, expected);
    QCOMPARE(decoded.problems, QStringList{});
}

void TestTextDecoders::utf16AcrossBlocks()
{
    QString text;
    QByteArrayList expected;
    // Each local part writes i in base 26 with letters as digits, least significant first: i = 0
    // gives "user" and i = 27 gives "userbb". The loop stops at 200000 UTF-16 units, about 400000
    // bytes.
    for (int i = 0; text.size() < 200000; ++i) {
        QByteArray local = "user";
        for (int rest = i; rest > 0; rest /= 26)
            local += char('a' + rest % 26);
        text += QString::fromLatin1(local + "@example.org, ");
        expected.append(local + "@example.org");
    }
    const Decoded decoded = decodeBytes(encoded(text, QStringConverter::Utf16BE), textDecoders(), Level::File);
    // An address cut at a block edge would be missing or shortened, so the full sorted list must
    // match.
    QCOMPARE(decoded.addresses, sortedUnique(expected));
}

QTEST_GUILESS_MAIN(TestTextDecoders)
#include "tst_textdecoders.moc"
