/*
 * Reads an optional sign and then decimal digits into a 64-bit magnitude, checking the int range
 * after every digit, so *value is written only once the whole text has passed.
 */
#include "harvest/IntegerText.h"

#include <limits>

namespace sorvane {

bool toInteger(const QString& text, int* value)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == text.size())
        return false;
    // The magnitude may reach one more than the largest int when the sign is minus.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after each digit keeps the magnitude within qint64: "2147483648" passes the
        // limit on its tenth digit and is refused, while "-2147483648" exactly reaches its limit
        // and passes.
        if (magnitude > limit)
            return false;
    }
    if (value)
        *value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

QString notIntegerMessage(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString rangeCheckMessage()
{
    return QStringLiteral("Range check error");
}

} // namespace sorvane
