#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace sorvane {

// File names on Linux are bytes, and QFile::decodeName turns every byte of a name that is not
// valid UTF-8 into U+FFFD, so that the name no longer reaches its file. These two keep every
// name whole: a name that is valid UTF-8 becomes the text it spells, and each byte that does not
// belong to a valid UTF-8 sequence becomes the unpaired surrogate U+DC00 + byte, which no decoded
// text holds. encodeFileName turns such a text back into exactly the bytes it came from.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(QStringView name);

} // namespace sorvane
