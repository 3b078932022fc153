#pragma once

#include <QString>

namespace sorvane {

// The one text-to-number conversion of the program, used wherever a setting held as text is
// taken as a number (list maximum, column count, delimiter and quote codes).
//
// Accepted: an optional "+" or "-" followed by one or more decimal digits 0-9, nothing else
// (no blanks, no digit grouping, no hexadecimal), within the range of a 32-bit signed integer.
// Anything else is refused and leaves *value untouched.
bool toInteger(const QString& text, int* value);

// "'%s' is not a valid integer value" with the refused text in place of %s.
QString notIntegerMessage(const QString& text);

// "Range check error": a number that does not fit where it is put.
QString rangeCheckMessage();

} // namespace sorvane
