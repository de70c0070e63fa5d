/*
 * Turns the lines of a registry export into statements, and values back into lines. A reader first
 * gets lines from textLines and a version from parseHeader, then calls parseStatement repeatedly
 * with one running index. That function looks at the first non-blank character and goes to
 * keyStatement or valueStatement, which split off the name and try the data syntaxes in turn. A
 * line that fits none of them becomes an Other statement holding its own text, so a failed parse
 * loses nothing. The writing functions also serve reading, because string data in hex from a
 * format 4 file is rebuilt through hexLines.
 */
#include "platform/registry/reg_grammar.h"

#include <algorithm>
#include <array>

#include "platform/registry/reg_text.h"

namespace varnel::registry::grammar {

namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";

// regedit ends a hex line with ",\" once the line holds this many characters.
constexpr std::size_t kHexWrapAt = 77;

// Kept in lower case because isValidKeyPath folds the root before looking it up. Only full root
// names are listed, so a short form such as HKCU is refused.
constexpr std::array<std::string_view, 7> kRoots = {
    "hkey_classes_root",   "hkey_current_user",     "hkey_local_machine", "hkey_users",
    "hkey_current_config", "hkey_performance_data", "hkey_dyn_data",
};

// The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would end
// before it and NUL would pass as an ordinary character.
constexpr std::string_view kLineBreaksAndNul{"\r\n\0", 3};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns s.size() when only blanks are left, so callers compare the result with the size before
// they index.
std::size_t skipBlanks(std::string_view s, std::size_t p) {
    while (p < s.size() && isBlank(s[p])) ++p;
    return p;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t b = skipBlanks(s, 0);
    std::size_t e = s.size();
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to eight hex digits from s[p] on, as a number; p moves past them. nullopt
// for none or more than eight.
std::optional<std::uint32_t> hexNumber(std::string_view s, std::size_t& p) {
    std::uint32_t v = 0;
    std::size_t digits = 0;
    for (; p < s.size() && hexDigit(s[p]) >= 0; ++p, ++digits)
        v = (v << 4) | static_cast<std::uint32_t>(hexDigit(s[p]));
    // The loop runs over surplus digits too, shifting the top ones out of v, so the count must be
    // checked before v is used: 123456789 has nine digits and is refused, not cut to 23456789.
    if (digits == 0 || digits > 8) return std::nullopt;
    return v;
}

// Only the part of s is folded, so the prefix must be given in lower case. Testing p against the
// size first keeps the unsigned subtraction from wrapping.
bool startsWithFolded(std::string_view s, std::size_t p, std::string_view prefix) {
    return p <= s.size() && s.size() - p >= prefix.size() &&
           text::fold(std::string(s.substr(p, prefix.size()))) == prefix;
}

// A double-quoted text starting at s[p] == '"', unescaped into `out`. Returns
// the position after the closing quote, or npos when the text is not closed on
// this line or holds \0. An unknown escape is kept as written.
std::size_t parseQuoted(std::string_view s, std::size_t p, std::string& out) {
    out.clear();
    for (++p; p < s.size(); ++p) {
        const char c = s[p];
        if (c == '"') return p + 1;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character escapes nothing and leaves the quote open.
        if (++p == s.size()) return std::string_view::npos;
        switch (s[p]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': return std::string_view::npos;
        // Both characters stay, so \q in the file gives the two characters \q in the text.
        default:
            out += '\\';
            out += s[p];
            break;
        }
    }
    return std::string_view::npos;
}

// After data: blanks, then the end of the line or a "; comment" (kept).
bool restIsComment(std::string_view s, std::size_t p, std::vector<std::string>& comments) {
    // A comment runs to the end of the line and is stored from its semicolon on, with any trailing
    // blanks.
    p = skipBlanks(s, p);
    if (p == s.size()) return true;
    if (s[p] != ';') return false;
    comments.emplace_back(s.substr(p));
    return true;
}

bool isBlankOrComment(std::string_view line) {
    const std::size_t p = skipBlanks(line, 0);
    return p == line.size() || line[p] == ';';
}

// Escapes the backslash and the double quote but not line breaks or NUL, so a text holding those
// has to be ruled out beforehand, as quoteName and canQuote do.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Adds no final NUL; callers append it themselves.
std::vector<std::uint8_t> utf16Text(const std::string& utf8) {
    std::vector<std::uint8_t> bytes;
    text::appendLe(bytes, text::utf8ToUtf16(utf8));
    return bytes;
}

// The data of a string type as the registry holds it: a missing final NUL is added.
void addFinalNul(std::vector<std::uint8_t>& data) {
    const std::size_t n = data.size();
    // Empty data and data with an odd number of bytes stay as they are. 41 00 becomes 41 00 00 00,
    // while data already ending in a zero unit gets nothing more.
    if (n >= 2 && n % 2 == 0 && (data[n - 2] != 0 || data[n - 1] != 0)) data.insert(data.end(), {0, 0});
}

Statement other(const std::string& line) {
    Statement s;
    s.lines = {line};
    return s;
}

Statement keyStatement(const std::string& line) {
    Statement s = other(line);
    // The dereference relies on parseStatement calling this only when the first non-blank
    // character is "[": parseKeyLine then returns a KeyLine even for a malformed path, with the
    // kind Invalid.
    const KeyLine key = *parseKeyLine(line);
    switch (key.kind) {
    case KeyLine::Kind::Key: s.kind = StatementKind::Key; break;
    case KeyLine::Kind::Delete: s.kind = StatementKind::KeyDelete; break;
    case KeyLine::Kind::Invalid: s.kind = StatementKind::BadKey; break;
    }
    s.path = key.path;
    return s;
}

// Hex data from lines[first] on, into `s`: the lines it spans, its comments and
// its value. Returns how many lines of the file it spans, 0 when regedit drops it.
std::size_t takeHexData(Statement& s, const std::vector<std::string>& lines, std::size_t first, std::size_t at,
                        Version version) {
    // On failure s is left untouched, and the caller falls back to keeping the first line alone.
    std::optional<HexData> hex = parseHexData(lines, first, at);
    if (!hex) return 0;
    s.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                   lines.begin() + static_cast<std::ptrdiff_t>(first + hex->lineCount));
    s.comments = std::move(hex->comments);
    s.value = std::move(hex->value);
    if (hex->danglingContinuation) {
        const auto [line, column] = *hex->danglingContinuation;
        s.lines[line].erase(column, 1);
    }
    if (!isStringType(s.value.type)) return hex->lineCount;
    if (version == Version::Four) {
        std::vector<std::uint8_t>& bytes = s.value.data;
        // In format 4 each byte is code page text, so the data is decoded and encoded again: the
        // single byte 41 becomes 41 00, and addFinalNul then makes it 41 00 00 00.
        bytes = utf16Text(text::ansiToUtf8(std::string(bytes.begin(), bytes.end())));
    }
    addFinalNul(s.value.data);
    if (version == Version::Four) {
        // Replaces the lines copied above. This has to come after addFinalNul, so that the new hex
        // lines include the NUL, and it needs s.nameToken to be set by the caller. In format 5 the
        // NUL goes into the value only and the lines stay as read.
        s.lines = s.comments;
        const std::vector<std::string> data = hexLines(s.nameToken, s.value);
        s.lines.insert(s.lines.end(), data.begin(), data.end());
    }
    // Counts lines of the file, not s.lines, whose number may differ after the rewrite; the caller
    // advances its index by it.
    return hex->lineCount;
}

// A value line and, for hex data, the lines that continue it. A line that does
// not parse is kept as an ordinary line, alone: the lines after it are read
// afresh.
Statement valueStatement(const std::vector<std::string>& lines, std::size_t& index, Version version) {
    // The index passes the first line before anything can fail, so each return below leaves it on
    // the next unread line; only accepted hex data moves it further.
    const std::size_t first = index++;
    const std::string& line = lines[first];
    const std::optional<ValueHead> head = parseValueHead(line);
    if (!head) return other(line);

    Statement s = other(line);
    s.kind = StatementKind::Value;
    s.name = head->name;
    s.nameToken = head->token;
    const std::size_t at = head->dataStart;
    std::optional<RegValue> value;
    if (line[at] == '"') {
        value = parseStringData(line, at, s.comments);
    } else if (line[at] == '-') {
        // A fresh statement is returned on failure, which drops the name, kind and comments
        // already gathered in s.
        if (!parseDeletion(line, at, s.comments)) return other(line);
        s.kind = StatementKind::ValueDelete;
        return s;
    } else if (startsWithFolded(line, at, "dword:")) {
        value = parseDwordData(line, at, s.comments);
    } else {
        // Takes whatever the other branches did not claim; data without a hex prefix is refused
        // there and gives 0.
        const std::size_t lineCount = takeHexData(s, lines, first, at, version);
        if (lineCount == 0) return other(line);
        index = first + lineCount;
        return s;
    }
    if (!value) return other(line);
    s.value = std::move(*value);
    return s;
}

}  // namespace

std::optional<std::vector<std::string>> textLines(const std::vector<std::uint8_t>& bytes) {
    std::string content;
    // Without the mark the bytes are decoded as ANSI, whatever they hold. The mark itself is left
    // out of the text, so the header line starts with its first letter.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (bytes.size() % 2 != 0) return std::nullopt;
        content = text::utf16ToUtf8(text::unitsFromLe(bytes.data() + 2, bytes.size() - 2));
    } else {
        content = text::ansiToUtf8(std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != '\r' && content[i] != '\n') continue;
        lines.push_back(content.substr(start, i - start));
        // CRLF ends one line, not two; without this step an empty line would follow each line.
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Only text after the last line end makes another line: "a", CRLF, "b" gives two lines, and
    // "a", CRLF gives one.
    if (start < content.size()) lines.push_back(content.substr(start));
    return lines;
}

std::optional<Version> parseHeader(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (t == kHeader) return Version::Five;
    if (t == kHeader4) return Version::Four;
    return std::nullopt;
}

bool isValidKeyPath(std::string_view path) {
    if (path.find_first_of(kLineBreaksAndNul) != std::string_view::npos) return false;
    const std::size_t slash = path.find('\\');
    // With no backslash, slash is npos and substr takes the whole path as the root.
    const std::string root = text::fold(std::string(path.substr(0, slash)));
    if (std::find(kRoots.begin(), kRoots.end(), root) == kRoots.end()) return false;
    if (slash == std::string_view::npos) return true;
    for (std::size_t start = slash + 1;;) {
        const std::size_t next = path.find('\\', start);
        // The first test catches an empty name between two backslashes, the second a backslash at
        // the end. For HKEY_USERS\a the search starts at 11, finds no further backslash and
        // accepts the path.
        if (next == start || start == path.size()) return false;
        if (next == std::string_view::npos) return true;
        start = next + 1;
    }
}

bool isRootOnly(std::string_view path) { return path.find('\\') == std::string_view::npos; }

bool isStringType(ValueType type) {
    return type == ValueType::String || type == ValueType::ExpandString || type == ValueType::MultiString;
}

std::optional<KeyLine> parseKeyLine(std::string_view line) {
    const std::size_t first = skipBlanks(line, 0);
    if (first == line.size() || line[first] != '[') return std::nullopt;
    KeyLine key;
    const bool deletion = first + 1 < line.size() && line[first + 1] == '-';
    const std::size_t start = first + (deletion ? 2 : 1);
    // The path ends at the last "]" of the line; a blank right after "[" or "[-"
    // makes the line invalid.
    const std::size_t close = line.rfind(']');
    if (start >= line.size() || isBlank(line[start]) || close == std::string_view::npos || close < start) return key;
    // Since the last "]" closes the path, a key name may contain one: [HKEY_USERS\a]b] gives
    // HKEY_USERS\a]b. What follows that bracket is ignored.
    std::string path(line.substr(start, close - start));
    // Drops a single final backslash; with two, the remaining one makes isValidKeyPath refuse the
    // path.
    if (!path.empty() && path.back() == '\\') path.pop_back();
    // A root can be named as a key but not deleted, so such a deletion line comes back as Invalid.
    if (!isValidKeyPath(path) || (deletion && isRootOnly(path))) return key;
    key.kind = deletion ? KeyLine::Kind::Delete : KeyLine::Kind::Key;
    key.path = std::move(path);
    return key;
}

std::optional<ValueHead> parseValueHead(std::string_view line) {
    const std::size_t first = skipBlanks(line, 0);
    if (first == line.size() || (line[first] != '"' && line[first] != '@')) return std::nullopt;
    ValueHead head;
    std::size_t p = first + 1;
    if (line[first] == '"') {
        p = parseQuoted(line, first, head.name);
        if (p == std::string_view::npos) return std::nullopt;
    }
    // Keeps the quotes and escapes as written, so a rewritten line can repeat the name exactly.
    // For @ the name stays empty, the same name that a pair of empty quotes gives.
    head.token = line.substr(first, p - first);
    p = skipBlanks(line, p);
    if (p == line.size() || line[p] != '=') return std::nullopt;
    p = skipBlanks(line, p + 1);
    // Guarantees that dataStart lies inside the line, which valueStatement needs when it looks at
    // the character there.
    if (p == line.size()) return std::nullopt;
    head.dataStart = p;
    return head;
}

std::optional<RegValue> parseStringData(std::string_view line, std::size_t at, std::vector<std::string>& comments) {
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string textValue;
    const std::size_t end = parseQuoted(line, at, textValue);
    if (end == std::string_view::npos || !restIsComment(line, end, comments)) return std::nullopt;
    RegValue value{ValueType::String, utf16Text(textValue)};
    // Added without a test, so an empty text is stored as 00 00; addFinalNul would leave empty
    // data empty.
    value.data.insert(value.data.end(), {0, 0});
    return value;
}

std::optional<RegValue> parseDwordData(std::string_view line, std::size_t at, std::vector<std::string>& comments) {
    if (!startsWithFolded(line, at, "dword:")) return std::nullopt;
    std::size_t p = at + 6;
    const std::optional<std::uint32_t> v = hexNumber(line, p);
    // Digits must follow the colon directly, as hexNumber skips no blanks. Fewer than eight are
    // fine.
    if (!v || !restIsComment(line, p, comments)) return std::nullopt;
    RegValue value{ValueType::Dword, {}};
    // Lowest byte first: dword:102 gives 02 01 00 00.
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(*v >> (8 * i)));
    return value;
}

bool parseDeletion(std::string_view line, std::size_t at, std::vector<std::string>& comments) {
    return at < line.size() && line[at] == '-' && restIsComment(line, at + 1, comments);
}

std::optional<HexData> parseHexData(const std::vector<std::string>& lines, std::size_t first, std::size_t at) {
    HexData hex;
    std::string_view s = lines[first];
    std::size_t p = at;
    if (startsWithFolded(s, p, "hex:")) {
        p += 4;
        hex.value.type = ValueType::Binary;
    } else if (startsWithFolded(s, p, "hex(")) {
        p += 4;
        const std::optional<std::uint32_t> type = hexNumber(s, p);
        // The size test covers both characters looked at after it; no blank is allowed around the
        // number or before the colon.
        if (!type || p + 1 >= s.size() || s[p] != ')' || s[p + 1] != ':') return std::nullopt;
        p += 2;
        // The number is not compared with the known types; hexLines writes it back as a number.
        hex.value.type = static_cast<ValueType>(*type);
    } else {
        return std::nullopt;
    }

    // Comma-separated bytes of two hex digits.
    std::vector<std::uint8_t>& data = hex.value.data;
    bool afterComma = false;
    std::size_t li = first;
    for (;;) {
        p = skipBlanks(s, p);
        // The data may end here after a comma or before any byte: hex: alone is a value with no
        // data.
        if (p == s.size() || s[p] == ';') {
            if (p < s.size()) hex.comments.emplace_back(s.substr(p));
            break;
        }
        if (s[p] == '\\') {
            if (!afterComma || !restIsComment(s, p + 1, hex.comments)) return std::nullopt;
            const std::size_t continuedAt = li;
            const std::size_t column = p;
            // Blank and comment lines between two parts of the data belong to the value and count
            // in lineCount.
            for (++li; li < lines.size() && isBlankOrComment(lines[li]); ++li) {
                const std::size_t b = skipBlanks(lines[li], 0);
                if (b < lines[li].size()) hex.comments.push_back(lines[li].substr(b));
            }
            if (li == lines.size()) {
                hex.danglingContinuation = {continuedAt - first, column};
                // Brings li back to the last line of the file, so lineCount also covers blank and
                // comment lines skipped after the "\".
                --li;  // the value ends with the file
                break;
            }
            // From here s and p refer to the continuing line. It is neither blank nor a comment,
            // so p is inside it. If it holds no valid data, the whole value is refused, and
            // valueStatement lets that line be read as a statement of its own.
            s = lines[li];
            p = skipBlanks(s, 0);
            if (s[p] == ',') return std::nullopt;
            continue;
        }
        // Each byte needs exactly two digits: 1 and 123 are both refused.
        if (p + 1 >= s.size() || hexDigit(s[p]) < 0 || hexDigit(s[p + 1]) < 0) return std::nullopt;
        if (p + 2 < s.size() && hexDigit(s[p + 2]) >= 0) return std::nullopt;
        data.push_back(static_cast<std::uint8_t>(hexDigit(s[p]) * 16 + hexDigit(s[p + 1])));
        p = skipBlanks(s, p + 2);
        // After a byte come a comma, a comment or the end of the line. 01 02 without a comma is
        // refused, and so is a "\" straight after a byte.
        afterComma = p < s.size() && s[p] == ',';
        if (afterComma)
            ++p;
        else if (p < s.size() && s[p] != ';')
            return std::nullopt;
    }
    hex.lineCount = li - first + 1;
    return hex;
}

// The index must be inside lines on entry. It moves on by at least one line whatever the line
// holds, so a loop over the file comes to an end.
Statement parseStatement(const std::vector<std::string>& lines, std::size_t& index, Version version) {
    const std::string& line = lines[index];
    const std::size_t first = skipBlanks(line, 0);
    if (first < line.size() && line[first] == '[') {
        ++index;
        return keyStatement(line);
    }
    if (first < line.size() && (line[first] == '"' || line[first] == '@')) return valueStatement(lines, index, version);
    ++index;
    return other(line);
}

std::optional<std::string> quoteName(const std::string& name) {
    if (name.find_first_of(kLineBreaksAndNul) != std::string::npos) return std::nullopt;
    // An unnamed value is written as @, not as empty quotes.
    if (name.empty()) return "@";
    return '"' + escaped(name) + '"';
}

bool canQuote(const std::string& textValue) { return textValue.find_first_of(kLineBreaksAndNul) == std::string::npos; }

std::string keyLine(const std::string& path) { return "[" + path + "]"; }

// The token goes in unescaped, so it must already be in written form, from quoteName or a
// statement's nameToken.
std::string stringLine(const std::string& token, const std::string& textValue) {
    return token + "=\"" + escaped(textValue) + '"';
}

std::vector<std::string> hexLines(const std::string& token, const RegValue& value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line = token + '=';
    const auto type = static_cast<std::uint32_t>(value.type);
    if (value.type == ValueType::Binary) {
        line += "hex:";
    } else {
        std::string n;
        // Puts hex digits in front from the lowest up, without leading zeros: 26 gives a, then 1a.
        // The test for an empty n makes type 0 write one digit.
        for (std::uint32_t t = type; n.empty() || t != 0; t >>= 4) n.insert(n.begin(), kDigits[t & 0xF]);
        line += "hex(" + n + "):";
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        line += kDigits[value.data[i] >> 4];
        line += kDigits[value.data[i] & 0xF];
        // Leaving before the comma means that a wrap happens only when another byte follows, so
        // the last line never ends in a comma or "\". With no data the loop is skipped and the
        // prefix stands alone.
        if (i + 1 == value.data.size()) break;
        // A byte with its comma takes three characters, so a continuation line holds 25 bytes: 2 +
        // 25 * 3 = 77, and the "\" makes it 78. A long name is not split; its line wraps after the
        // first byte.
        line += ',';
        // Even when only the last byte is left, as regedit does.
        if (line.size() >= kHexWrapAt) {
            out.push_back(line + '\\');
            line = "  ";
        }
    }
    out.push_back(line);
    return out;
}

}  // namespace varnel::registry::grammar
