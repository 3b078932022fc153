#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::cli {

// The folder of the overflow files as the run names it: the bytes given (the current folder when
// none) made absolute byte for byte, without closing slashes, and spelled as decodeFileName
// spells names. It is not cleaned, so a message naming an overflow file shows the folder as given.
QString overflowFolder(const QByteArray& given);

} // namespace sorvane::cli
