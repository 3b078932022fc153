#include "decode/MailDecoder.h"

#include "decode/DecodeContext.h"
#include "decode/MemberName.h"
#include "decode/MimeStream.h"
#include "decode/PlainTextDecoder.h"
#include "decode/TextPiece.h"

#include <gmime/gmime.h>

#include <QRegularExpression>
#include <QSet>

#include <mutex>

namespace sorvane {

namespace {

// Header fields that only mail (or a MIME document) has near its start.
const QByteArrayView kMailFields[] = {
    "from",       "to",           "cc",          "bcc",         "subject",      "date",
    "message-id", "mime-version", "received",    "return-path", "delivered-to", "reply-to",
    "sender",     "content-type", "in-reply-to", "references",  "x-mailer",     "dkim-signature",
};

bool isMailField(QByteArrayView name)
{
    for (const QByteArrayView field : kMailFields) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The length of the field name of a header line ("Subject: ..."), or -1 if it is not one.
qsizetype fieldNameLength(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && line[at] > ' ' && line[at] < '\x7f' && line[at] != ':')
        ++at;
    return at > 0 && at < line.size() && line[at] == ':' ? at : -1;
}

bool isMbox(QByteArrayView head)
{
    return head.startsWith("From ");
}

void ensureGMimeReady()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_mime_init(); });
}

bool isA(gpointer object, GType type)
{
    return g_type_check_instance_is_a(static_cast<GTypeInstance*>(object), type);
}

// A header's text, unfolded, with GMime's reading of the RFC 2047 encoded words in it.
QString decodeHeaderText(GMimeParserOptions* options, QByteArrayView text)
{
    char* decoded = g_mime_utils_header_decode_text(options, text.toByteArray().constData());
    const QString value = QString::fromUtf8(decoded);
    g_free(decoded);
    return value;
}

// GMime decodes adjacent encoded words of one charset together, which loses the words after a
// base64 word that ends in padding ("=?UTF-8?B?...QGV4YQ==?= =?UTF-8?B?bXBsZS5uZXQ=?="), so each
// word goes to it alone; the white space between two encoded words is dropped, as RFC 2047 says.
QString decodeHeaderValue(GMimeParserOptions* options, const char* raw)
{
    static const QRegularExpression encodedWord(QStringLiteral(R"(=\?[^?\s]+\?[BbQq]\?[^?]*\?=)"));
    char* unfolded = g_mime_utils_header_unfold(raw);
    const QByteArray bytes(unfolded);
    g_free(unfolded);
    QString value;
    qsizetype at = 0;
    bool afterWord = false;
    for (const QRegularExpressionMatch& word : encodedWord.globalMatch(QString::fromLatin1(bytes))) {
        const QByteArrayView between = QByteArrayView(bytes).sliced(at, word.capturedStart() - at);
        if (!afterWord || !between.trimmed().isEmpty())
            value += decodeHeaderText(options, between);
        value += decodeHeaderText(options, QByteArrayView(bytes).sliced(word.capturedStart(), word.capturedLength()));
        at = word.capturedEnd();
        afterWord = true;
    }
    return value + decodeHeaderText(options, QByteArrayView(bytes).sliced(at));
}

// Problems GMime's parser meets that lose text, each reported once per file.
struct ParserProblems {
    DecodeContext& context;
    QSet<int> reported;

    static void warn(gint64, GMimeParserWarning code, const gchar*, gpointer self)
    {
        auto& problems = *static_cast<ParserProblems*>(self);
        QString what;
        if (code == GMIME_WARN_TRUNCATED_MESSAGE)
            what = QStringLiteral("truncated mail message");
        else if (code == GMIME_CRIT_NESTING_OVERFLOW)
            what = QStringLiteral("MIME parts nested too deep: the deeper ones are not read");
        if (!what.isEmpty() && !problems.reported.contains(code)) {
            problems.reported.insert(code);
            problems.context.report(what);
        }
    }
};

// Walks one parsed message as a mail reader shows it.
class MessageReader {
public:
    // prefix names the message within its file ("message 3/" in an mbox), before each part's name.
    MessageReader(DecodeContext& context, GMimeParserOptions* options, QString prefix)
        : m_context(context), m_options(options), m_prefix(std::move(prefix))
    {
    }

    void readMessage(GMimeMessage* message, const QString& number)
    {
        emitHeaders(GMIME_OBJECT(message));
        // The headers of the message's own body part are among the message's.
        if (GMimeObject* body = g_mime_message_get_mime_part(message))
            readObject(body, number, false);
    }

    void emitText(const char* utf8) { emitPiece(m_context, QString::fromUtf8(utf8)); }

private:
    void emitHeaders(GMimeObject* object)
    {
        GMimeHeaderList* headers = g_mime_object_get_header_list(object);
        const int count = g_mime_header_list_get_count(headers);
        for (int i = 0; i < count; ++i) {
            GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
            emitPiece(m_context, QString::fromUtf8(g_mime_header_get_name(header)) + QStringLiteral(": ") +
                                     decodeHeaderValue(m_options, g_mime_header_get_raw_value(header)));
        }
    }

    void readObject(GMimeObject* object, const QString& number, bool withHeaders)
    {
        if (m_context.exhausted())
            return;
        if (withHeaders)
            emitHeaders(object);
        if (isA(object, g_mime_message_part_get_type())) {
            if (GMimeMessage* inner = g_mime_message_part_get_message(reinterpret_cast<GMimeMessagePart*>(object)))
                readMessage(inner, number);
        } else if (isA(object, g_mime_multipart_get_type())) {
            auto* multipart = reinterpret_cast<GMimeMultipart*>(object);
            emitText(g_mime_multipart_get_prologue(multipart));
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i) {
                const QString child =
                    number.isEmpty() ? QString::number(i + 1) : number + QLatin1Char('.') + QString::number(i + 1);
                readObject(g_mime_multipart_get_part(multipart, i), child, true);
            }
            emitText(g_mime_multipart_get_epilogue(multipart));
        } else if (isA(object, g_mime_part_get_type())) {
            readPart(reinterpret_cast<GMimePart*>(object), number.isEmpty() ? QStringLiteral("1") : number);
        }
    }

    // The part's content with its transfer encoding undone, decoded one level down.
    void readPart(GMimePart* part, const QString& number)
    {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (!content)
            return;
        GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
        g_mime_stream_reset(raw);
        GMimeStream* decoded = g_mime_stream_filter_new(raw);
        const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
        if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
            encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
            GMimeFilter* filter = g_mime_filter_basic_new(encoding, FALSE);
            g_mime_stream_filter_add(reinterpret_cast<GMimeStreamFilter*>(decoded), filter);
            g_object_unref(filter);
        }
        GMimeByteStream bytes(decoded);
        g_object_unref(decoded);
        const char* fileName = g_mime_part_get_filename(part);
        const QString name =
            fileName && *fileName ? memberName(QByteArrayView(fileName)) : QStringLiteral("part ") + number;
        m_context.decodeStream(bytes, m_prefix + name);
    }

    DecodeContext& m_context;
    GMimeParserOptions* m_options;
    const QString m_prefix;
};

// A source's bytes from its start, for a plain reading of what GMime could not parse.
class SourceFromStart final : public ByteStream {
public:
    explicit SourceFromStart(MimeSource& source) : m_source(source) {}
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 count = m_source.readAt(m_position, data, maxSize);
        if (count > 0)
            m_position += count;
        return count;
    }

private:
    MimeSource& m_source;
    qint64 m_position = 0;
};

class MailParser {
public:
    MailParser(MimeSource& source, DecodeContext& context, bool mbox)
        : m_options(g_mime_parser_options_new()), m_problems{context, {}}
    {
        g_mime_parser_options_set_rfc2047_compliance_mode(m_options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_warning_callback(m_options, ParserProblems::warn, &m_problems);
        GMimeStream* input = source.newStream();
        m_parser = g_mime_parser_new_with_stream(input);
        g_object_unref(input);
        g_mime_parser_set_format(m_parser, mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    }
    ~MailParser()
    {
        g_object_unref(m_parser);
        g_mime_parser_options_free(m_options);
    }
    MailParser(const MailParser&) = delete;
    MailParser& operator=(const MailParser&) = delete;

    // The next message (a reference for the caller), or nullptr.
    GMimeMessage* next() { return g_mime_parser_construct_message(m_parser, m_options); }
    // The mbox "From " line of the message last parsed.
    QByteArray marker()
    {
        char* line = g_mime_parser_get_mbox_marker(m_parser);
        const QByteArray marker(line);
        g_free(line);
        return marker;
    }
    gint64 offset() { return g_mime_parser_tell(m_parser); }
    GMimeParserOptions* options() const { return m_options; }
    bool atEnd() { return g_mime_parser_eos(m_parser); }

private:
    GMimeParserOptions* m_options;
    ParserProblems m_problems;
    GMimeParser* m_parser = nullptr;
};

void decodeMail(ByteStream& stream, DecodeContext& context)
{
    ensureGMimeReady();
    MimeSource source(stream);
    char start[5];
    const bool mbox = isMbox(QByteArrayView(start, std::max<qint64>(0, source.readAt(0, start, sizeof start))));
    MailParser parser(source, context, mbox);
    int messages = 0;
    while (!context.exhausted()) {
        GMimeMessage* message = parser.next();
        if (!message)
            break;
        ++messages;
        MessageReader reader(context, parser.options(), mbox ? QStringLiteral("message %1/").arg(messages) : QString());
        if (mbox)
            reader.emitText(parser.marker().constData());
        reader.readMessage(message, QString());
        g_object_unref(message);
        // What the parser has passed is no longer needed: an mbox is held one message at a time.
        source.discardBefore(parser.offset());
        if (!mbox)
            break;
    }
    if (messages == 0) {
        context.report(QStringLiteral("unreadable mail message"));
        SourceFromStart whole(source);
        decodePlainText(whole, context);
    } else if (!context.exhausted() && (mbox ? parser.atEnd() : true)) {
        context.replaceRawScan();
    }
}

} // namespace

bool looksLikeMail(QByteArrayView head)
{
    QByteArrayView rest = head;
    if (isMbox(rest)) {
        const qsizetype newline = rest.indexOf('\n');
        if (newline < 0)
            return false;
        rest = rest.sliced(newline + 1);
    }
    int fields = 0;
    int mailFields = 0;
    for (qsizetype newline = rest.indexOf('\n'); newline >= 0; newline = rest.indexOf('\n')) {
        QByteArrayView line = rest.first(newline);
        rest = rest.sliced(newline + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (fields == 0)
                return false;
            continue;
        }
        const qsizetype nameLength = fieldNameLength(line);
        if (nameLength < 0)
            return false;
        ++fields;
        if (isMailField(line.first(nameLength)))
            ++mailFields;
    }
    return mailFields > 0;
}

Decoder mailDecoder()
{
    return {QLatin1StringView("mail"), looksLikeMail, decodeMail};
}

} // namespace sorvane
