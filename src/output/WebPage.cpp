/*
 * Builds the lines of an HTML page that lists addresses as mailto links. The head and tail lines
 * are fixed. Each address passes through escapeHtml once, and the same escaped text goes into both
 * the href and the link text.
 */
#include "output/WebPage.h"

namespace sorvane {

namespace {

bool needsEscape(QByteArrayView text)
{
    for (const char c : text) {
        if (c == '&' || c == '<' || c == '>' || c == '"')
            return true;
    }
    return false;
}

QByteArray escapeHtml(QByteArrayView text)
{
    // With nothing to escape the address is copied unchanged.
    if (!needsEscape(text))
        return text.toByteArray();
    QByteArray out;
    // The input size is only a lower bound; each entity adds bytes. Example: a<b becomes a&lt;b, 6
    // bytes from 3.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArrayList webPageHead()
{
    return {
        QByteArrayLiteral("<html>"),
        QByteArrayLiteral("<head>"),
        QByteArrayLiteral("<meta http-equiv=\"Content-Type\""),
        QByteArrayLiteral("content=\"text/html; charset=iso-8859-1\">"),
        QByteArrayLiteral("<meta name=\"GENERATOR\" content=\"Email Address Sorvane\">"),
        QByteArrayLiteral("<title>htttp:</title>"),
        QByteArrayLiteral("</head>"),
        QByteArrayLiteral("<body>"),
    };
}

QByteArrayList webPageTail()
{
    return {QByteArrayLiteral("</body>"), QByteArrayLiteral("</html>")};
}

QByteArray webPageLink(QByteArrayView address)
{
    const QByteArray safe = escapeHtml(address);
    QByteArray line;
    // Twice the escaped address plus the fixed markup: 16 bytes for the opening tag up to
    // "mailto:", 2 for the closing quote and bracket, and 8 for "</a><br>", which is 26 and fits
    // in 32.
    line.reserve(2 * safe.size() + 32);
    line.append("<a href=\"mailto:").append(safe).append("\">").append(safe).append("</a><br>");
    return line;
}

QByteArrayList webPageLines(const QByteArrayList& addresses)
{
    QByteArrayList lines = webPageHead();
    // The two extra slots are for the tail lines.
    lines.reserve(lines.size() + addresses.size() + 2);
    for (const QByteArray& address : addresses)
        lines.append(webPageLink(address));
    lines.append(webPageTail());
    return lines;
}

} // namespace sorvane
