/*
 * Reads blanks, sign, prefix and digits in one pass from left to right, gathering the magnitude in
 * 64 bits. The sign and the 32-bit limits are applied at the end, differently for hexadecimal and
 * decimal.
 */
#include "platform/str_to_int.h"

#include <cstdint>

namespace varnel {

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<int> parseInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Empty text, a lone sign and a bare "$" or "0x" all end here.
    if (i >= n) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int d =
            hex ? hexDigit(text[i]) : (text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0' : -1);
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        // Checking after each digit keeps the 64-bit value from overflowing, however many digits
        // follow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex) {
        // Hexadecimal covers the full 32 bits; the sign applies to the wrapped value.
        const auto bits = static_cast<std::uint32_t>(value);
        const auto v = static_cast<std::int32_t>(bits);
        // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1. Subtracting unsigned avoids signed
        // overflow for "-$80000000", which stays -2147483648.
        return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(v)) : v;
    }
    if (negative) {
        // The negative range reaches one further: "-2147483648" is valid, "2147483648" is not.
        if (value > 2147483648ull) return std::nullopt;
        return static_cast<int>(-static_cast<std::int64_t>(value));
    }
    if (value > 2147483647ull) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace varnel
