#pragma once

#include "decode/DecoderRegistry.h"

namespace sorvane {

// Mail, parsed by GMime: a message (an .eml file, a message inside an archive, a MIME document
// starting with its headers) or an mbox file of messages. Gives what a mail reader shows: every
// header with its RFC 2047 encoded words decoded, and every part's content with its transfer
// encoding (base64, quoted-printable, uuencode) undone, decoded one level down under the part's
// file name or else "part" and its section number. Attachments are thus read in depth, whatever they hold.
//
// A mail file read to its end replaces its raw scan: the raw bytes of an encoded part give
// fragments that are no address (quoted-printable's "=3D" and soft line breaks).
Decoder mailDecoder();

// Whether the first bytes of a stream are a mail message's header block (or an mbox "From " line
// followed by one): header fields only, up to the end of the block or of the bytes given, and at
// least one field that mail has.
bool looksLikeMail(QByteArrayView head);

} // namespace sorvane
