#pragma once

#include <QByteArrayView>

namespace sorvane {

class ByteStream;
class DecodeContext;

// XML and XHTML (also HTML that starts like markup): an XML declaration, a comment, a document
// type or a start tag first, in UTF-8 or UTF-16.
bool sniffXml(QByteArrayView head);

// Reads XML as a reader sees the document, fed to QXmlStreamReader piece by piece:
//   - the text, with character and entity references decoded (HTML's named entities too);
//   - the text runs of one paragraph, cell or heading joined: within the inline elements that word
//     processors and web pages split text with (Word's runs, DrawingML's and SpreadsheetML's runs,
//     OpenDocument spans and links, XHTML's inline elements) text runs on; every other element
//     starts and ends a token, as do line breaks and tabs;
//   - property elements (Word's w:rPr, ...) and style sheets skipped;
//   - link attributes (href, xlink:href, the Target of a package relationship, the instructions
//     of a Word field), each value a text of its own.
// Malformed XML yields what was read before the fault; the fault is reported and the bytes not yet
// read as XML are read as plain text (as is whatever follows the end of the document).
void decodeXml(ByteStream& stream, DecodeContext& context);

} // namespace sorvane
