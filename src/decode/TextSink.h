#pragma once

#include "harvest/TokenBuilder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace sorvane {

// Receives text as a reader sees it, in pieces. Pieces join: a token may run on from one piece
// into the next (word processors split words across runs), so a decoder calls boundary() wherever
// a reader sees text break apart.
class TextSink {
public:
    virtual ~TextSink() = default;
    // A piece of text in Latin-1. Bytes outside the address character set are separators.
    virtual void text(QByteArrayView latin1) = 0;
    // Ends the current token: a paragraph, a cell, a line break, a part or a member ended.
    virtual void boundary() = 0;
    // The text broke off (a read error, a truncated stream): like boundary(), except that the
    // token still being built is dropped rather than judged, as its end is missing.
    virtual void cutShort() { boundary(); }
};

// Cuts the text into tokens exactly as the file scanner cuts a file, and hands each accepted
// address to the sink. The character set and the sink must outlive it.
class TokenSink final : public TextSink {
public:
    TokenSink(const CharSet& charset, const AddressSink& sink) : m_tokens(charset, sink) {}
    void text(QByteArrayView latin1) override
    {
        if (!latin1.isEmpty()) // an empty view may have no data at all
            m_tokens.feed(latin1.data(), latin1.size());
    }
    void boundary() override { m_tokens.finish(); }
    void cutShort() override { m_tokens.dropCarry(); }

private:
    TokenBuilder m_tokens;
};

// Appends text to out in Latin-1. A character outside Latin-1 becomes a space, a separator.
void appendLatin1(QByteArray& out, QStringView text);

} // namespace sorvane
