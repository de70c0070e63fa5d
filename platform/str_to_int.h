#pragma once
// The text-to-integer conversion used wherever the program reads a number
// from text: optional leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$" or "0x". Nothing may follow. Decimal values must
// fit in 32 bits; hexadecimal values up to $FFFFFFFF wrap to negative numbers.

#include <QStringView>

#include <optional>

namespace varnel {

std::optional<int> parseInteger(QStringView text);

}  // namespace varnel
