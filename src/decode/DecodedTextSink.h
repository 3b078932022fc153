#pragma once

#include "decode/EscapeFilter.h"
#include "decode/TextSink.h"

namespace sorvane {

// Text that a decoder found: cut into tokens as it stands, and searched for escapes whose
// de-escaped regions are cut into tokens of their own.
class DecodedTextSink final : public TextSink {
public:
    DecodedTextSink(const CharSet& charset, const AddressSink& sink)
        : m_tokens(charset, sink), m_escapedTokens(charset, sink), m_escapes(m_escapedTokens)
    {
    }
    void text(QByteArrayView latin1) override
    {
        m_tokens.text(latin1);
        m_escapes.text(latin1);
    }
    void boundary() override
    {
        m_tokens.boundary();
        m_escapes.boundary();
    }
    void cutShort() override
    {
        m_tokens.cutShort();
        m_escapes.cutShort();
    }

private:
    TokenSink m_tokens;
    TokenSink m_escapedTokens;
    EscapeFilter m_escapes;
};

} // namespace sorvane
