/*
 * Sends text to the context's sink in Latin-1 between two boundaries; empty text sends nothing,
 * not even a boundary.
 */
#include "decode/TextPiece.h"

#include "decode/DecodeContext.h"

namespace sorvane {

void emitPiece(DecodeContext& context, QStringView text)
{
    if (text.isEmpty())
        return;
    QByteArray latin1;
    appendLatin1(latin1, text);
    context.text().boundary();
    context.text().text(latin1);
    context.text().boundary();
}

} // namespace sorvane
