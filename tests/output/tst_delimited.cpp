/*
 * Checks the tables that turn a code string into a field delimiter and a text qualifier, and the
 * export lines built from them. By the table rows, only the exact strings "1", "2" and "3" give
 * characters: delimiters ";", ":" and ",", and qualifiers "\"" and "'" for "1" and "2". "0" and
 * every other string, including padded, zero-led, signed or worded ones, give empty strings.
 * delimitedLine puts the qualifier on both sides of the address and the delimiter after it, and
 * joinLines ends every line with CR LF.
 */
#include "output/Delimited.h"
#include "output/LineWriter.h"

#include <QTest>

using namespace sorvane;

class TestDelimited : public QObject {
    Q_OBJECT
private slots:
    void codeTables_data();
    void codeTables();
    void line_data();
    void line();
    void fileOfLines();
};

void TestDelimited::codeTables_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("textid");

    // Code "0" gives empty strings, the same as a code the tables do not know.
    QTest::newRow("0") << "0"
                       << ""
                       << "";
    QTest::newRow("1") << "1"
                       << ";"
                       << "\"";
    QTest::newRow("2") << "2"
                       << ":"
                       << "'";
    QTest::newRow("3") << "3"
                       << ","
                       << "";
    QTest::newRow("5") << "5"
                       << ""
                       << "";
    QTest::newRow("7") << "7"
                       << ""
                       << "";
    // Codes are matched as whole strings, so surrounding blanks, a leading zero, a sign or a word
    // give no delimiter and no qualifier.
    QTest::newRow("leading blank") << " 1"
                                   << ""
                                   << "";
    QTest::newRow("trailing blank") << "1 "
                                    << ""
                                    << "";
    QTest::newRow("leading zero") << "01"
                                  << ""
                                  << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("minus") << "-1"
                           << ""
                           << "";
    QTest::newRow("word") << "Yes"
                          << ""
                          << "";
}

void TestDelimited::codeTables()
{
    QFETCH(QString, code);
    QFETCH(QString, delimiter);
    QFETCH(QString, textid);
    QCOMPARE(convertdelimiter(code), delimiter);
    QCOMPARE(converttextid(code), textid);
}

void TestDelimited::line_data()
{
    QTest::addColumn<QString>("delimiterCode");
    QTest::addColumn<QString>("textidCode");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "0"
                           << "0" << QByteArray("bob@example.com");
    QTest::newRow("quote comma") << "3"
                                 << "1" << QByteArray("\"bob@example.com\",");
    QTest::newRow("apostrophe semicolon") << "1"
                                          << "2" << QByteArray("'bob@example.com';");
    QTest::newRow("colon only") << "2"
                                << "0" << QByteArray("bob@example.com:");
    QTest::newRow("unknown codes") << "7"
                                   << "5" << QByteArray("bob@example.com");
}

void TestDelimited::line()
{
    QFETCH(QString, delimiterCode);
    QFETCH(QString, textidCode);
    QFETCH(QByteArray, expected);
    const QByteArray d = convertdelimiter(delimiterCode).toLatin1();
    const QByteArray q = converttextid(textidCode).toLatin1();
    // delimitedLine takes the address, then the qualifier, then the delimiter, which is the
    // reverse of the order of the data columns.
    QCOMPARE(delimitedLine("bob@example.com", q, d), expected);
}

void TestDelimited::fileOfLines()
{
    // Every line ends with the delimiter and CR LF, the last one too; addresses are not escaped.
    const QByteArrayList lines{delimitedLine("a\"b@x.org", "\"", ","), delimitedLine("c\xe9@y.net", "\"", ",")};
    // The byte \xe9 passes through unchanged, and two lines give exactly two CR LF pairs with
    // nothing between or after them.
    QCOMPARE(joinLines(lines), QByteArray("\"a\"b@x.org\",\r\n\"c\xe9@y.net\",\r\n"));
}

// These functions need no GUI, so the test runs without creating an application object.
QTEST_APPLESS_MAIN(TestDelimited)
#include "tst_delimited.moc"
