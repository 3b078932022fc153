#pragma once

#include "decode/DecoderRegistry.h"

namespace sorvane {

// PDF documents, read with Poppler: the text of every page as a viewer lays it out (fonts'
// encodings, kerned and split text runs joined as they show), then each link's URI (mailto:),
// each annotation's text and the document's information entries, each as a piece of its own.
// Poppler needs the whole document, so the stream is spooled first (in memory, or in a temporary
// file when large). A damaged document gives what Poppler recovers and is reported.
Decoder pdfDecoder();

} // namespace sorvane
