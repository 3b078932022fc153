/*
 * Maps stored Delimiter and Textid codes to their characters and builds a delimited-text line from
 * an address.
 */
#include "output/Delimited.h"

namespace sorvane {

QString convertdelimiter(const QString& code)
{
    if (code == u"1")
        return QStringLiteral(";");
    if (code == u"2")
        return QStringLiteral(":");
    if (code == u"3")
        return QStringLiteral(",");
    return {};
}

QString converttextid(const QString& code)
{
    if (code == u"1")
        return QStringLiteral("\"");
    if (code == u"2")
        return QStringLiteral("'");
    return {};
}

QByteArray delimitedLine(QByteArrayView address, QByteArrayView q, QByteArrayView d)
{
    QByteArray line;
    // Reserves the exact final length.
    line.reserve(address.size() + 2 * q.size() + d.size());
    line.append(q).append(address).append(q).append(d);
    return line;
}

} // namespace sorvane
