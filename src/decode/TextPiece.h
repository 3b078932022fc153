#pragma once

#include <QStringView>

namespace sorvane {

class DecodeContext;

// Passes text (a header field, a page, a link) to the context as a piece of its own: it joins
// neither the text before it nor the text after it.
void emitPiece(DecodeContext& context, QStringView text);

} // namespace sorvane
