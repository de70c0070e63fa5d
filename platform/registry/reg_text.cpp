/*
 * Converts text between UTF-8, UTF-16 and single-byte form on top of two private helpers:
 * appendUtf8 writes one code point and decodeOne reads one. Both UTF-16 directions let lone
 * surrogates through, whereas isValidUtf8 refuses them, and ansiToUtf8 uses that stricter test to
 * choose how it reads its input. No function keeps state between calls.
 */
#include "platform/registry/reg_text.h"

namespace varnel::registry::text {

namespace {

// Does not check `cp`: a surrogate gets three bytes like its neighbours, which utf16ToUtf8 needs
// for lone ones. Example: 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one sequence at text[i]. Returns its length, 0 when the bytes form no
// character. With `strict`, surrogate code points are refused as well.
std::size_t decodeOne(const std::string& text, std::size_t i, std::uint32_t& cp, bool strict) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    std::size_t len;
    std::uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop, so that no continuation byte is read past the end; a sequence cut
    // short is no character.
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const std::uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` refuses overlong forms: C0 80 decodes to 0, below 0x80. Four bytes can hold values up
    // to 0x1FFFFF, hence the upper bound.
    if (cp < min || cp > 0x10FFFF) return 0;
    if (strict && cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return len;
}

// Windows-1252 in 0x80..0x9F; the five unassigned bytes map to the C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string utf16ToUtf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        // Not strict, so that a lone surrogate written by utf16ToUtf8 comes back as the same unit.
        const std::size_t len = decodeOne(text, i, cp, false);
        if (len == 0) {
            out += u'\uFFFD';
            // Skips one byte only, so decoding can resume inside a broken sequence: E2 82 41 gives
            // U+FFFD twice, then "A".
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::u16string unitsFromLe(const std::uint8_t* bytes, std::size_t size) {
    std::u16string out;
    out.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return out;
}

void appendLe(std::vector<std::uint8_t>& out, const std::u16string& units) {
    for (char16_t u : units) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
}

bool isValidUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = decodeOne(bytes, i, cp, true);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string ansiToUtf8(const std::string& bytes) {
    // Decided for the whole text: a single invalid byte makes even its well-formed sequences be
    // read byte by byte.
    if (isValidUtf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // From 0xA0 up, a Windows-1252 byte equals its code point, so only 0x80..0x9F need the
        // table.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

std::string fold(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Bytes of multi-byte UTF-8 characters lie outside A..Z, so they pass unchanged and the
        // length stays the same.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace varnel::registry::text
