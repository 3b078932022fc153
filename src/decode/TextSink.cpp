/*
 * Converts UTF-16 to Latin-1 one byte per code unit, so a surrogate pair becomes two spaces.
 */
#include "decode/TextSink.h"

namespace sorvane {

void appendLatin1(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (const QChar c : text)
        *p++ = c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : ' ';
}

} // namespace sorvane
