#include "decode/RtfTextDecoder.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace sorvane {

namespace {

constexpr qint64 kBlockSize = 64 * 1024;
constexpr qsizetype kFlushSize = 4096;
// Groups nested deeper than this are counted, not kept: their text is not read.
constexpr std::size_t kMaxGroupDepth = 1000;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 10;
// A \ucN beyond this is taken as this.
constexpr int kMaxFallback = 16;

// Destinations that hold no text a reader sees (tables, pictures, binary data, list numbering,
// bookmarks, time stamps, shape properties): skipped whole.
constexpr std::array kSkippedDestinations{
    QByteArrayView("aftnsep"),      QByteArrayView("aftnsepc"),
    QByteArrayView("background"),   QByteArrayView("bkmkend"),
    QByteArrayView("bkmkstart"),    QByteArrayView("blipuid"),
    QByteArrayView("buptim"),       QByteArrayView("colorschememapping"),
    QByteArrayView("colortbl"),     QByteArrayView("creatim"),
    QByteArrayView("datafield"),    QByteArrayView("datastore"),
    QByteArrayView("defchp"),       QByteArrayView("defpap"),
    QByteArrayView("falt"),         QByteArrayView("filetbl"),
    QByteArrayView("fonttbl"),      QByteArrayView("ftnsep"),
    QByteArrayView("ftnsepc"),      QByteArrayView("generator"),
    QByteArrayView("latentstyles"), QByteArrayView("listoverridetable"),
    QByteArrayView("listpicture"),  QByteArrayView("listtable"),
    QByteArrayView("listtext"),     QByteArrayView("mmathPr"),
    QByteArrayView("nonshppict"),   QByteArrayView("objdata"),
    QByteArrayView("panose"),       QByteArrayView("pgdsctbl"),
    QByteArrayView("pict"),         QByteArrayView("pntext"),
    QByteArrayView("pntxta"),       QByteArrayView("pntxtb"),
    QByteArrayView("printim"),      QByteArrayView("protusertbl"),
    QByteArrayView("revtbl"),       QByteArrayView("revtim"),
    QByteArrayView("rsidtbl"),      QByteArrayView("sp"),
    QByteArrayView("stylesheet"),   QByteArrayView("template"),
    QByteArrayView("themedata"),    QByteArrayView("wgrffmtfilter"),
    QByteArrayView("xmlnstbl"),
};

// Destinations whose text a reader sees apart from the text around them: notes, headers and
// footers, fields, text boxes, the document information. Read as texts of their own, also when
// written as \*-groups.
constexpr std::array kOwnTextDestinations{
    QByteArrayView("annotation"), QByteArrayView("author"),    QByteArrayView("category"), QByteArrayView("comment"),
    QByteArrayView("company"),    QByteArrayView("doccomm"),   QByteArrayView("fldinst"),  QByteArrayView("fldrslt"),
    QByteArrayView("footer"),     QByteArrayView("footerf"),   QByteArrayView("footerl"),  QByteArrayView("footerr"),
    QByteArrayView("footnote"),   QByteArrayView("header"),    QByteArrayView("headerf"),  QByteArrayView("headerl"),
    QByteArrayView("headerr"),    QByteArrayView("hlinkbase"), QByteArrayView("keywords"), QByteArrayView("manager"),
    QByteArrayView("operator"),   QByteArrayView("propname"),  QByteArrayView("shpinst"),  QByteArrayView("shptxt"),
    QByteArrayView("staticval"),  QByteArrayView("subject"),   QByteArrayView("tc"),       QByteArrayView("title"),
    QByteArrayView("txe"),        QByteArrayView("userprops"), QByteArrayView("xe"),
};

// Control words that break the text: paragraphs, lines, cells, rows, tabs, pages, sections.
constexpr std::array kBreaks{
    QByteArrayView("cell"),     QByteArrayView("column"),  QByteArrayView("lbr"),     QByteArrayView("line"),
    QByteArrayView("nestcell"), QByteArrayView("nestrow"), QByteArrayView("page"),    QByteArrayView("par"),
    QByteArrayView("row"),      QByteArrayView("sect"),    QByteArrayView("softcol"), QByteArrayView("softline"),
    QByteArrayView("softpage"), QByteArrayView("tab"),
};

// Control words for characters that are separators (dashes, quotes, bullets, spaces).
constexpr std::array kSeparatorCharacters{
    QByteArrayView("bullet"),    QByteArrayView("emdash"),    QByteArrayView("emspace"), QByteArrayView("endash"),
    QByteArrayView("enspace"),   QByteArrayView("ldblquote"), QByteArrayView("lquote"),  QByteArrayView("qmspace"),
    QByteArrayView("rdblquote"), QByteArrayView("rquote"),
};

template <std::size_t n> bool among(const std::array<QByteArrayView, n>& words, QByteArrayView word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The code pages of two-byte characters: a lead byte is followed by a trail byte that may have
// any value from 0x40 on, "@" included.
bool isDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

int hexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes of the stream one at a time.
class ByteReader {
public:
    explicit ByteReader(ByteStream& stream) : m_stream(stream), m_buffer(new char[kBlockSize]) {}

    // The next byte, or -1 at the end (or when reading failed).
    int get()
    {
        if (m_at == m_end && !refill())
            return -1;
        return static_cast<unsigned char>(*m_at++);
    }
    // Puts back the byte get() gave last.
    void unget() { --m_at; }
    void skip(qint64 count)
    {
        while (count > 0 && (m_at < m_end || refill())) {
            const qint64 step = std::min<qint64>(count, m_end - m_at);
            m_at += step;
            count -= step;
        }
    }
    bool failed() const { return m_failed; }

private:
    bool refill()
    {
        if (m_done)
            return false;
        const qint64 count = m_stream.read(m_buffer.get(), kBlockSize);
        if (count <= 0) {
            m_done = true;
            m_failed = count < 0;
            return false;
        }
        m_at = m_buffer.get();
        m_end = m_at + count;
        return true;
    }

    ByteStream& m_stream;
    std::unique_ptr<char[]> m_buffer;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    bool m_done = false;
    bool m_failed = false;
};

struct Group {
    bool skip = false;    // its text is not read
    bool ownText = false; // its text stands apart from the text around it
    int fallback = 1;     // \ucN: characters after \u that only stand in for it
};

class RtfReading {
public:
    RtfReading(ByteStream& stream, DecodeContext& context) : m_in(stream), m_context(context) {}

    void read()
    {
        for (int c = m_in.get(); c >= 0; c = m_in.get()) {
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                backslash();
            else if (c != '\r' && c != '\n') // line ends in RTF are not text
                character(c);
        }
        flushText();
        // A stream that fails or ends inside open groups was cut off: its last word may be cut.
        const bool truncated = m_groups.size() > 1 || m_overflow > 0;
        if (m_in.failed() || truncated)
            m_context.text().cutShort();
        else
            m_context.text().boundary();
        if (truncated && !m_in.failed())
            m_context.report(QStringLiteral("the RTF ends inside %1 open groups").arg(depth()));
    }

private:
    Group& group() { return m_groups.back(); }
    qsizetype depth() const { return static_cast<qsizetype>(m_groups.size()) - 1 + m_overflow; }

    void openGroup()
    {
        m_fallbackLeft = 0;
        m_trailByteNext = false;
        m_ignorable = false;
        m_groupStart = true;
        if (m_overflow > 0 || m_groups.size() > kMaxGroupDepth) {
            if (m_overflow++ == 0)
                m_context.report(
                    QStringLiteral("groups nested more than %1 deep: their text is not read").arg(kMaxGroupDepth));
            return;
        }
        Group inner = group();
        inner.ownText = false;
        m_groups.push_back(inner);
    }

    void closeGroup()
    {
        m_fallbackLeft = 0;
        m_trailByteNext = false;
        m_ignorable = false;
        m_groupStart = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_groups.size() <= 1)
            return; // a brace too many: nothing to close
        if (group().ownText)
            breakText();
        m_groups.pop_back();
    }

    bool reading() const { return m_overflow == 0 && !m_groups.back().skip; }

    void backslash()
    {
        const int c = m_in.get();
        if (c < 0)
            return;
        if (isLetter(c)) {
            controlWord(c);
            return;
        }
        const bool groupStart = std::exchange(m_groupStart, false);
        switch (c) {
        case '\'':
            escapedByte();
            return;
        case '*':
            m_ignorable = true;
            m_groupStart = groupStart;
            return;
        case '\\':
        case '{':
        case '}':
            character(c);
            return;
        case '~':
            character(' ');
            return;
        case '_':
            character('-');
            return;
        case '\r':
        case '\n':
            if (reading())
                breakText();
            return;
        default: // \- (an optional hyphen), \: and the like: nothing between the letters
            return;
        }
    }

    void controlWord(int first)
    {
        QByteArray word(1, static_cast<char>(first));
        int c = m_in.get();
        for (; isLetter(c); c = m_in.get()) {
            if (word.size() < kMaxWordLength)
                word.append(static_cast<char>(c));
        }
        bool negative = false;
        bool hasParameter = false;
        qint64 parameter = 0;
        if (c == '-') {
            negative = true;
            c = m_in.get();
        }
        for (int digits = 0; c >= '0' && c <= '9'; c = m_in.get(), ++digits) {
            hasParameter = true;
            if (digits < kMaxParameterDigits)
                parameter = parameter * 10 + (c - '0');
        }
        if (c >= 0 && c != ' ')
            m_in.unget(); // the space after a control word belongs to it
        applyWord(word, hasParameter, negative ? -parameter : parameter);
    }

    void applyWord(QByteArrayView word, bool hasParameter, qint64 parameter)
    {
        m_trailByteNext = false;
        if (std::exchange(m_groupStart, false) && startsDestination(word))
            return;
        m_ignorable = false;
        if (word == "bin") {
            m_in.skip(hasParameter ? std::max<qint64>(parameter, 0) : 0);
            return;
        }
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (!reading())
            return;
        if (word == "u") {
            const qint64 code = parameter < 0 ? parameter + 0x10000 : parameter;
            put(code >= 0 && code < 0x100 ? static_cast<char>(code) : ' ');
            m_fallbackLeft = group().fallback;
        } else if (word == "uc") {
            group().fallback = static_cast<int>(std::clamp<qint64>(parameter, 0, kMaxFallback));
        } else if (word == "ansicpg") {
            m_doubleByte = isDoubleByteCodePage(static_cast<int>(parameter));
        } else if (among(kBreaks, word)) {
            breakText();
        } else if (among(kSeparatorCharacters, word)) {
            put(' ');
        }
    }

    // The first control word of a group: true when it names a destination this reader treats
    // apart.
    bool startsDestination(QByteArrayView word)
    {
        const bool ignorable = std::exchange(m_ignorable, false);
        if (among(kOwnTextDestinations, word)) {
            if (reading())
                breakText();
            group().ownText = true;
            return true;
        }
        if (among(kSkippedDestinations, word) || ignorable) {
            group().skip = true;
            return true;
        }
        return false;
    }

    void escapedByte()
    {
        const int high = hexDigit(m_in.get());
        const int low = high < 0 ? -1 : hexDigit(m_in.get());
        if (low < 0)
            return;
        const int byte = high * 16 + low;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (std::exchange(m_trailByteNext, false) || !reading())
            return;
        if (m_doubleByte && byte >= 0x81 && byte <= 0xFE) {
            m_trailByteNext = true; // the two bytes are one character, outside Latin-1
            put(' ');
            return;
        }
        put(static_cast<char>(byte));
    }

    void character(int c)
    {
        m_groupStart = false;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (std::exchange(m_trailByteNext, false) || !reading())
            return;
        if (c == '\t')
            breakText();
        else
            put(static_cast<char>(c));
    }

    void put(char c)
    {
        m_text.append(c);
        if (m_text.size() >= kFlushSize)
            flushText();
    }

    void flushText()
    {
        if (!m_text.isEmpty())
            m_context.text().text(m_text);
        m_text.clear();
    }

    void breakText()
    {
        flushText();
        m_context.text().boundary();
    }

    ByteReader m_in;
    DecodeContext& m_context;
    std::vector<Group> m_groups{Group{}};
    qsizetype m_overflow = 0;
    QByteArray m_text;
    int m_fallbackLeft = 0;
    bool m_groupStart = false;
    bool m_ignorable = false;
    bool m_doubleByte = false;
    bool m_trailByteNext = false;
};

} // namespace

bool sniffRtf(QByteArrayView head)
{
    return head.startsWith("{\\rtf");
}

void decodeRtf(ByteStream& stream, DecodeContext& context)
{
    RtfReading(stream, context).read();
    context.replaceRawScan();
}

} // namespace sorvane
