#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sorvane {

// The delimiter character for a stored Delimiter code: "0" none, "1" ";", "2" ":", "3" ",".
// The code is compared as exact text, so " 1", "01" or "7" give no character (an empty text).
QString convertdelimiter(const QString& code);

// The text-specifier (quote) character for a stored Textid code: "0" none, "1" the double quote,
// "2" the apostrophe; any other text gives no character.
QString converttextid(const QString& code);

// One line of a delimited text file (without its line end): q + address + q + d.
QByteArray delimitedLine(QByteArrayView address, QByteArrayView q, QByteArrayView d);

} // namespace sorvane
