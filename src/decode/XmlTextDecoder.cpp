/*
 * Detects XML-like documents and turns them into text for the context's sink. sniffXml reduces the
 * head to an ASCII probe (dropping a UTF-8 mark, or taking the low byte of each UTF-16 unit) and
 * checks that it starts like markup. decodeXml runs an XmlReading, which feeds stream chunks to
 * QXmlStreamReader and maps each element, through the vocabulary of its namespace, to a Kind that
 * decides whether it breaks tokens, joins them, is skipped or stands for a hyphen. Link attribute
 * values go to a second sink made by the context. When the XML fails or runs on too long without
 * markup, the bytes the reader has not turned into tokens, followed by the rest of the stream, go
 * to the plain-text decoder.
 */
#include "decode/XmlTextDecoder.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/PlainTextDecoder.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <memory>

namespace sorvane {

namespace {

// Bytes asked of the stream per read; each chunk is given to the reader and also held in m_unread.
constexpr qint64 kChunkSize = 64 * 1024;
// Text that runs on this long without markup is not held for the XML reader any longer.
constexpr qsizetype kMaxUnread = 16 * 1024 * 1024;

// Other covers every namespace not in vocabularyOf's table. Unqualified names count as Html only
// in a document whose root is html (see vocabulary()).
enum class Vocabulary { Other, Word, Drawing, Sheet, OdfText, Html };

// What an element does to the text around it.
enum class Kind {
    Block,  // starts and ends a token (the default)
    Inline, // text runs on through it
    Skip,   // neither it nor what it holds is read
    Hyphen, // stands for a hyphen (Word's non-breaking hyphen)
};

// Exact, case-sensitive match of the whole URI against a fixed table. Word, Drawing and Sheet each
// have two URIs; an empty URI gives Other.
Vocabulary vocabularyOf(QStringView uri)
{
    static const struct {
        QLatin1StringView uri;
        Vocabulary vocabulary;
    } kNamespaces[] = {
        {QLatin1StringView("http://schemas.openxmlformats.org/wordprocessingml/2006/main"), Vocabulary::Word},
        {QLatin1StringView("http://purl.oclc.org/ooxml/wordprocessingml/main"), Vocabulary::Word},
        {QLatin1StringView("http://schemas.openxmlformats.org/drawingml/2006/main"), Vocabulary::Drawing},
        {QLatin1StringView("http://purl.oclc.org/ooxml/drawingml/main"), Vocabulary::Drawing},
        {QLatin1StringView("http://schemas.openxmlformats.org/spreadsheetml/2006/main"), Vocabulary::Sheet},
        {QLatin1StringView("http://purl.oclc.org/ooxml/spreadsheetml/main"), Vocabulary::Sheet},
        {QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:text:1.0"), Vocabulary::OdfText},
        {QLatin1StringView("http://www.w3.org/1999/xhtml"), Vocabulary::Html},
    };
    for (const auto& known : kNamespaces) {
        if (uri == known.uri)
            return known.vocabulary;
    }
    return Vocabulary::Other;
}

// The inline elements of each vocabulary, sorted.
constexpr std::array kWordInline{
    QLatin1StringView("bdo"),
    QLatin1StringView("bookmarkEnd"),
    QLatin1StringView("bookmarkStart"),
    QLatin1StringView("commentRangeEnd"),
    QLatin1StringView("commentRangeStart"),
    QLatin1StringView("customXml"),
    QLatin1StringView("del"),
    QLatin1StringView("delText"),
    QLatin1StringView("dir"),
    QLatin1StringView("fldChar"),
    QLatin1StringView("fldSimple"),
    QLatin1StringView("hyperlink"),
    QLatin1StringView("ins"),
    QLatin1StringView("lastRenderedPageBreak"),
    QLatin1StringView("moveFrom"),
    QLatin1StringView("moveFromRangeEnd"),
    QLatin1StringView("moveFromRangeStart"),
    QLatin1StringView("moveTo"),
    QLatin1StringView("moveToRangeEnd"),
    QLatin1StringView("moveToRangeStart"),
    QLatin1StringView("permEnd"),
    QLatin1StringView("permStart"),
    QLatin1StringView("proofErr"),
    QLatin1StringView("r"),
    QLatin1StringView("sdt"),
    QLatin1StringView("sdtContent"),
    QLatin1StringView("smartTag"),
    QLatin1StringView("softHyphen"),
    QLatin1StringView("t"),
};
constexpr std::array kDrawingInline{QLatin1StringView("fld"), QLatin1StringView("r"), QLatin1StringView("t")};
constexpr std::array kSheetInline{QLatin1StringView("r"), QLatin1StringView("t")};
constexpr std::array kOdfTextInline{
    QLatin1StringView("a"),
    QLatin1StringView("bookmark"),
    QLatin1StringView("bookmark-end"),
    QLatin1StringView("bookmark-start"),
    QLatin1StringView("change"),
    QLatin1StringView("change-end"),
    QLatin1StringView("change-start"),
    QLatin1StringView("meta"),
    QLatin1StringView("reference-mark"),
    QLatin1StringView("reference-mark-end"),
    QLatin1StringView("reference-mark-start"),
    QLatin1StringView("soft-page-break"),
    QLatin1StringView("span"),
};
// Entries are lowercase: kindOf lowercases an HTML name before searching, so SPAN and span both
// match.
constexpr std::array kHtmlInline{
    QLatin1StringView("a"),      QLatin1StringView("abbr"),   QLatin1StringView("acronym"), QLatin1StringView("b"),
    QLatin1StringView("bdi"),    QLatin1StringView("bdo"),    QLatin1StringView("big"),     QLatin1StringView("cite"),
    QLatin1StringView("code"),   QLatin1StringView("data"),   QLatin1StringView("del"),     QLatin1StringView("dfn"),
    QLatin1StringView("em"),     QLatin1StringView("font"),   QLatin1StringView("i"),       QLatin1StringView("ins"),
    QLatin1StringView("kbd"),    QLatin1StringView("mark"),   QLatin1StringView("nobr"),    QLatin1StringView("q"),
    QLatin1StringView("s"),      QLatin1StringView("samp"),   QLatin1StringView("small"),   QLatin1StringView("span"),
    QLatin1StringView("strike"), QLatin1StringView("strong"), QLatin1StringView("sub"),     QLatin1StringView("sup"),
    QLatin1StringView("time"),   QLatin1StringView("tt"),     QLatin1StringView("u"),       QLatin1StringView("var"),
    QLatin1StringView("wbr"),
};

// Binary search with lower_bound, ordered by QStringView::compare, which is case-sensitive on
// UTF-16 values; each array must stay sorted that way, or names past a misplaced entry go unfound.
// E.g. "t" in kSheetInline: lower_bound lands on "t", compare gives 0, so it is inline.
template <std::size_t n> bool among(const std::array<QLatin1StringView, n>& sorted, QStringView name)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [](QLatin1StringView entry, QStringView key) { return key.compare(entry) > 0; });
    return it != sorted.end() && name.compare(*it) == 0;
}

// Only the local name is judged. In the Word, Drawing and Sheet vocabularies a name ending in "Pr"
// is a property element and is skipped, and that test comes before the inline list. Any name not
// listed, and every element of Other, is a Block.
Kind kindOf(Vocabulary vocabulary, QStringView name)
{
    const bool officeProperties = name.endsWith(QLatin1StringView("Pr"));
    switch (vocabulary) {
    case Vocabulary::Word:
        // Checked first, so the hyphen element is never taken for a Block.
        if (name == QLatin1StringView("noBreakHyphen"))
            return Kind::Hyphen;
        return officeProperties ? Kind::Skip : among(kWordInline, name) ? Kind::Inline : Kind::Block;
    case Vocabulary::Drawing:
        if (officeProperties || name == QLatin1StringView("lstStyle"))
            return Kind::Skip;
        return among(kDrawingInline, name) ? Kind::Inline : Kind::Block;
    case Vocabulary::Sheet:
        // rPh: the phonetic reading of a run, not shown with it.
        if (officeProperties || name == QLatin1StringView("rPh"))
            return Kind::Skip;
        return among(kSheetInline, name) ? Kind::Inline : Kind::Block;
    case Vocabulary::OdfText:
        // OpenDocument text has no Skip or Hyphen elements here: only its inline list, or Block.
        return among(kOdfTextInline, name) ? Kind::Inline : Kind::Block;
    case Vocabulary::Html: {
        // HTML names match in any case; skipping style keeps a style sheet's content out of the
        // text.
        const QString lower = name.toString().toLower();
        if (lower == QLatin1StringView("style"))
            return Kind::Skip;
        return among(kHtmlInline, lower) ? Kind::Inline : Kind::Block;
    }
    case Vocabulary::Other:
        break;
    }
    return Kind::Block;
}

// HTML's named entities stand for characters; only three of them for address characters, the
// others for separators.
class HtmlEntities final : public QXmlStreamEntityResolver {
public:
    // Called for an entity the document does not declare, such as nbsp in XHTML. Each name other
    // than these three yields a space, so it separates tokens instead of vanishing and joining the
    // text around it; e.g. "a&commat;b" reads as "a@b".
    QString resolveUndeclaredEntity(const QString& name) override
    {
        if (name == QLatin1StringView("commat"))
            return QStringLiteral("@");
        if (name == QLatin1StringView("period"))
            return QStringLiteral(".");
        if (name == QLatin1StringView("lowbar"))
            return QStringLiteral("_");
        return QStringLiteral(" ");
    }
};

// Attributes that hold links: href and xlink:href, the Target of a package relationship (where
// Office files keep their hyperlinks) and the instructions of a Word field (HYPERLINK "mailto:...").
bool isLinkAttribute(const QXmlStreamAttribute& attribute, bool relationship)
{
    static constexpr QLatin1StringView kXlink("http://www.w3.org/1999/xlink");
    const QStringView name = attribute.name();
    const QStringView uri = attribute.namespaceUri();
    // Unqualified href (HTML, package parts) or XLink's href, as OpenDocument links use.
    if (name == QLatin1StringView("href"))
        return uri.isEmpty() || uri == kXlink;
    // instr counts only in a Word namespace, so a field instruction such as HYPERLINK "mailto:..."
    // reaches the link sink.
    if (name == QLatin1StringView("instr"))
        return vocabularyOf(uri) == Vocabulary::Word;
    // Target counts only unqualified and only on an element of the package relationships
    // namespace.
    return relationship && name == QLatin1StringView("Target") && uri.isEmpty();
}

// One document read through QXmlStreamReader.
class XmlReading {
public:
    // The resolver is set before any data is added. m_entities is declared before m_reader, so it
    // outlives the reader that points to it.
    explicit XmlReading(DecodeContext& context) : m_context(context), m_links(context.makeTextSink())
    {
        m_reader.setEntityResolver(&m_entities);
    }

    // Feeds the stream chunk by chunk and pulls tokens after each one. It stops on a read error,
    // at the document's end (the rest goes as plain text), on a reader error other than needing
    // more bytes, or when too much is left unread; the last two hand the unread bytes and the rest
    // to plain text.
    void read(ByteStream& stream)
    {
        const std::unique_ptr<char[]> chunk(new char[kChunkSize]);
        for (;;) {
            const qint64 count = stream.read(chunk.get(), kChunkSize);
            if (count < 0)
                return; // whoever gave the stream reports why it failed
            if (count == 0)
                break;
            feed(QByteArray(chunk.get(), count));
            readTokens();
            if (m_reader.atEnd() && !m_reader.hasError()) {
                // Whatever follows the document is not XML; what follows it in this chunk is
                // mostly a line end, and not held apart from the markup before it.
                m_context.text().boundary();
                decodePlainText(stream, m_context);
                return;
            }
            // PrematureEndOfDocumentError only means the reader wants more bytes, so the loop
            // reads on; any other error is a fault in the XML, reported with the reader's line and
            // column.
            if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                giveUp(stream, QStringLiteral("XML error at line %1, column %2: %3")
                                   .arg(m_reader.lineNumber())
                                   .arg(m_reader.columnNumber())
                                   .arg(m_reader.errorString()));
                return;
            }
            // m_unread grows only while chunks yield no token, for example one huge text node or a
            // garbled file without markup; past 16 MiB the held bytes and the rest are read as
            // plain text.
            if (unreadSize() > kMaxUnread) {
                giveUp(stream,
                       QStringLiteral("XML text runs on for more than %1 bytes: read as plain text").arg(kMaxUnread));
                return;
            }
        }
        // The stream ended while the reader still wanted bytes, since every other error returns
        // inside the loop. An empty stream serves as the rest, so only the unread bytes go to
        // plain text.
        if (m_reader.hasError()) {
            MemoryStream nothing({});
            giveUp(nothing, QStringLiteral("the XML ends early, at line %1").arg(m_reader.lineNumber()));
        }
    }

private:
    // The chunks fed since the last one in which the reader gave a token: what it has not yet
    // turned into text.
    void feed(const QByteArray& chunk)
    {
        // Once the last chunk yielded a token, the chunks before it are dropped, as the reader has
        // consumed them. That last one is kept because its tail may still be unread, so its start,
        // already read as XML, may reach plain text again.
        if (m_tokenSeen && !m_unread.isEmpty())
            m_unread.erase(m_unread.begin(), m_unread.end() - 1);
        m_tokenSeen = false;
        m_unread.append(chunk);
        m_reader.addData(chunk);
    }

    qsizetype unreadSize() const
    {
        qsizetype size = 0;
        for (const QByteArray& chunk : m_unread)
            size += chunk.size();
        return size;
    }

    // Reports the reason, ends the current token, then decodes as plain text the unread chunks
    // joined together and followed by the rest of the stream.
    void giveUp(ByteStream& rest, const QString& why)
    {
        m_context.report(why);
        m_context.text().boundary();
        PrefixedStream unread(m_unread.join(), rest);
        decodePlainText(unread, m_context);
    }

    // Pulls tokens until the reader reaches the end or returns Invalid (more bytes needed, or an
    // error that read() inspects). Comments, processing instructions and the document type yield
    // nothing. Start and end tags are handled even inside a skipped element, so the skip depth
    // stays right.
    void readTokens()
    {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                return;
            m_tokenSeen = true;
            if (token == QXmlStreamReader::StartElement)
                startElement();
            else if (token == QXmlStreamReader::EndElement)
                endElement();
            else if (m_skipDepth == 0 &&
                     (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference))
                text(m_reader.text());
        }
    }

    void startElement()
    {
        // The root alone decides whether unqualified names are HTML: a root named html, in any
        // case, with no namespace.
        if (!m_rootSeen) {
            m_rootSeen = true;
            m_html = m_reader.namespaceUri().isEmpty() &&
                     m_reader.name().compare(QLatin1StringView("html"), Qt::CaseInsensitive) == 0;
        }
        // Inside a skipped element only the depth is counted and no kind is pushed.
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return;
        }
        const Kind kind = kindOf(vocabulary(), m_reader.name());
        m_kinds.push_back(kind);
        // The Skip kind is pushed so that endElement pops it once the depth returns to 0.
        if (kind == Kind::Skip) {
            m_skipDepth = 1;
            return;
        }
        // A hyphen is sent with no boundary, so the text on either side joins through it.
        if (kind == Kind::Block)
            m_context.text().boundary();
        else if (kind == Kind::Hyphen)
            m_context.text().text("-");
        // Links are read for Block, Inline and Hyphen elements; a skipped element's attributes are
        // not read.
        readLinks();
    }

    void endElement()
    {
        // E.g. rPr holding b: the start of rPr sets depth 1, b raises it to 2, the end of b lowers
        // it to 1 and returns, and the end of rPr reaches 0 and falls through to pop the Skip
        // kind, which sends no boundary.
        if (m_skipDepth > 0 && --m_skipDepth > 0)
            return;
        if (m_kinds.empty())
            return;
        if (m_kinds.back() == Kind::Block)
            m_context.text().boundary();
        m_kinds.pop_back();
    }

    // E.g. in a document rooted at html, an unqualified p is Html; in one rooted at doc it is
    // Other, and so a Block.
    Vocabulary vocabulary() const
    {
        const Vocabulary vocabulary = vocabularyOf(m_reader.namespaceUri());
        return vocabulary == Vocabulary::Other && m_html && m_reader.namespaceUri().isEmpty() ? Vocabulary::Html
                                                                                              : vocabulary;
    }

    // Each link value goes to the separate link sink, closed by its own boundary, so it never
    // joins the document text around it.
    void readLinks()
    {
        static constexpr QLatin1StringView kRelationships(
            "http://schemas.openxmlformats.org/package/2006/relationships");
        const bool relationship = m_reader.namespaceUri() == kRelationships;
        for (const QXmlStreamAttribute& attribute : m_reader.attributes()) {
            if (!isLinkAttribute(attribute, relationship))
                continue;
            m_scratch.clear();
            appendLatin1(m_scratch, attribute.value());
            m_links->text(m_scratch);
            m_links->boundary();
        }
    }

    void text(QStringView text)
    {
        m_scratch.clear();
        appendLatin1(m_scratch, text);
        m_context.text().text(m_scratch);
    }

    DecodeContext& m_context;
    // Made by the context and owned here; only link values go to it.
    std::unique_ptr<TextSink> m_links;
    HtmlEntities m_entities;
    QXmlStreamReader m_reader;
    // Chunks the reader may not have turned into tokens yet; see feed().
    QByteArrayList m_unread;
    QByteArray m_scratch;
    // One entry per open element outside skipped subtrees, plus each skipped element itself,
    // popped at its end tag.
    std::vector<Kind> m_kinds;
    // Depth inside a skipped element, counting that element; 0 when not skipping.
    int m_skipDepth = 0;
    // Set when readTokens got a token since the last feed.
    bool m_tokenSeen = false;
    bool m_rootSeen = false;
    bool m_html = false;
};

// The first characters of the head as ASCII: UTF-16 (with or without a byte-order mark) is read
// by its low bytes, a UTF-8 byte-order mark is dropped.
QByteArray probeOf(QByteArrayView head)
{
    // Only the first 512 bytes are looked at. A UTF-8 mark is stripped. A UTF-16 mark sets step 2
    // and the low byte's offset (0 for FF FE, 1 for FE FF). Without a mark, two first bytes of
    // which exactly one is zero are read as UTF-16, with the low byte opposite the zero.
    head = head.first(std::min<qsizetype>(head.size(), 512));
    int step = 1, low = 0;
    if (head.startsWith("\xef\xbb\xbf")) {
        head = head.sliced(3);
    } else if (head.startsWith("\xff\xfe") || head.startsWith("\xfe\xff")) {
        low = head.startsWith("\xff\xfe") ? 0 : 1;
        step = 2;
        head = head.sliced(2);
    } else if (head.size() >= 2 && (head[0] == 0) != (head[1] == 0)) {
        low = head[0] == 0 ? 1 : 0;
        step = 2;
    }
    QByteArray probe;
    for (qsizetype i = low; i < head.size(); i += step)
        probe.append(head[i]);
    // Trimmed, so leading whitespace does not hide the "<".
    return probe.trimmed();
}

// After "<" comes an XML declaration, a comment, a document type in any case, or a letter or
// underscore starting a tag name. E.g. "<html>" passes on "h"; "<?php" and "< 3" fail.
bool startsMarkup(QByteArrayView probe)
{
    if (probe.size() < 2 || probe[0] != '<')
        return false;
    const char next = probe[1];
    if (probe.startsWith("<?xml") || probe.startsWith("<!--"))
        return true;
    if (probe.size() >= 9 && probe.first(9).compare("<!DOCTYPE", Qt::CaseInsensitive) == 0)
        return true;
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_';
}

} // namespace

bool sniffXml(QByteArrayView head)
{
    return startsMarkup(probeOf(head));
}

void decodeXml(ByteStream& stream, DecodeContext& context)
{
    // The closing boundary ends the last token after every way read() returns, the plain-text
    // fallback included.
    XmlReading(context).read(stream);
    context.text().boundary();
}

} // namespace sorvane
