#include "platform/registry/reg_document.h"

#include "platform/registry/reg_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace varnel::registry {

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// regedit wraps hex data so that no line is longer than this.
constexpr std::size_t kLineWidth = 80;

constexpr std::array<std::string_view, 7> kRoots = {
    "hkey_classes_root", "hkey_current_user", "hkey_local_machine", "hkey_users",
    "hkey_current_config", "hkey_performance_data", "hkey_dyn_data",
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(const std::string& s, std::size_t p)
{
    while (p < s.size() && isBlank(s[p]))
        ++p;
    return p;
}

std::string trimmed(const std::string& s)
{
    std::size_t b = skipBlanks(s, 0);
    std::size_t e = s.size();
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isStringType(std::uint32_t type) { return type == 1 || type == 2 || type == 7; }

// Reads a double-quoted text starting at s[p] == '"'. Returns the position after
// the closing quote, or npos when the text is not closed on this line or holds \0.
std::size_t parseQuoted(const std::string& s, std::size_t p, std::string& out)
{
    out.clear();
    for (++p; p < s.size(); ++p) {
        const char c = s[p];
        if (c == '"')
            return p + 1;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++p == s.size())
            return std::string::npos;
        switch (s[p]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': return std::string::npos;
        default:  // an unknown escape is kept as written
            out += '\\';
            out += s[p];
            break;
        }
    }
    return std::string::npos;
}

// After data: only blanks, then the end or a "; comment" (kept in `comments`).
bool restIsComment(const std::string& s, std::size_t p, std::vector<std::string>& comments)
{
    p = skipBlanks(s, p);
    if (p == s.size())
        return true;
    if (s[p] != ';')
        return false;
    comments.push_back(s.substr(p));
    return true;
}

bool startsWithFolded(const std::string& s, std::size_t p, std::string_view prefix)
{
    if (s.size() - p < prefix.size())
        return false;
    return text::fold(s.substr(p, prefix.size())) == prefix;
}

bool isBlankEntryLine(const std::string& line) { return skipBlanks(line, 0) == line.size(); }

// "HKEY_CURRENT_USER\Software\Vendor": a known root, then non-empty names.
bool validPath(const std::string& path)
{
    if (path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    const std::size_t slash = path.find('\\');
    const std::string root = text::fold(path.substr(0, slash));
    if (std::find(kRoots.begin(), kRoots.end(), root) == kRoots.end())
        return false;
    if (slash == std::string::npos)
        return true;
    std::size_t start = slash + 1;
    for (;;) {
        const std::size_t next = path.find('\\', start);
        if (next == start || start == path.size())
            return false;
        if (next == std::string::npos)
            return true;
        start = next + 1;
    }
}

bool isRootOnly(const std::string& path) { return path.find('\\') == std::string::npos; }

// True when `key` is `ancestor` or lies below it (both folded).
bool within(const std::string& key, const std::string& ancestor)
{
    return key == ancestor
        || (key.size() > ancestor.size() && key.compare(0, ancestor.size(), ancestor) == 0
            && key[ancestor.size()] == '\\');
}

std::string nameToken(const std::string& name)
{
    if (name.empty())
        return "@";
    std::string out = "\"";
    for (char c : name) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string hexType(std::uint32_t type)
{
    if (type == 3)
        return "hex:";
    static const char* digits = "0123456789abcdef";
    std::string n;
    do {
        n.insert(n.begin(), digits[type & 0xF]);
        type >>= 4;
    } while (type != 0);
    return "hex(" + n + "):";
}

}  // namespace

std::optional<RegDocument> RegDocument::parse(const std::vector<std::uint8_t>& bytes)
{
    std::string content;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        content = text::utf16ToUtf8(text::unitsFromLe(bytes.data() + 2, bytes.size() - 2));
    } else {
        content = text::ansiToUtf8(std::string(bytes.begin(), bytes.end()));
    }

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != '\r' && content[i] != '\n')
            continue;
        lines.push_back(content.substr(start, i - start));
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        lines.push_back(content.substr(start));
    if (lines.empty())
        return std::nullopt;

    RegDocument doc;
    const std::string header = trimmed(lines[0]);
    if (header == kHeader5)
        doc.unicode_ = true;
    else if (header == kHeader4)
        doc.unicode_ = false;
    else
        return std::nullopt;

    for (std::size_t index = 1; index < lines.size();)
        doc.entries_.push_back(parseLine(lines, index, doc.unicode_));
    return doc;
}

RegDocument::Entry RegDocument::parseLine(const std::vector<std::string>& lines, std::size_t& index,
                                          bool unicode)
{
    const std::string& line = lines[index];
    Entry entry;
    entry.lines.push_back(line);
    const std::size_t first = skipBlanks(line, 0);
    const std::size_t lineIndex = index++;
    if (first == line.size() || line[first] == ';')
        return entry;

    if (line[first] == '[') {
        entry.kind = Kind::BadKey;
        const bool deletion = first + 1 < line.size() && line[first + 1] == '-';
        const std::size_t start = first + (deletion ? 2 : 1);
        const std::size_t close = line.rfind(']');
        if (start >= line.size() || isBlank(line[start]) || close == std::string::npos || close < start)
            return entry;
        std::string path = line.substr(start, close - start);
        if (!path.empty() && path.back() == '\\')
            path.pop_back();
        if (!validPath(path) || (deletion && isRootOnly(path)))
            return entry;
        entry.kind = deletion ? Kind::KeyDelete : Kind::Key;
        entry.path = text::fold(path);
        return entry;
    }

    if (line[first] != '"' && line[first] != '@')
        return entry;

    // A value line: "Name"=data or @=data. When it does not parse, it is kept as
    // an ordinary line and only its first line is taken.
    const auto invalid = [&] {
        index = lineIndex + 1;
        return Entry{Kind::Other, {line}, {}, {}, {}, false, {}};
    };
    std::size_t p = first;
    if (line[p] == '@') {
        ++p;
    } else {
        p = parseQuoted(line, p, entry.name);
        if (p == std::string::npos)
            return invalid();
    }
    p = skipBlanks(line, p);
    if (p == line.size() || line[p] != '=')
        return invalid();
    p = skipBlanks(line, p + 1);
    if (p == line.size())
        return invalid();

    if (line[p] == '"') {
        std::string textValue;
        p = parseQuoted(line, p, textValue);
        if (p == std::string::npos || !restIsComment(line, p, entry.comments))
            return invalid();
        entry.kind = Kind::Value;
        entry.value.type = 1;
        std::u16string units = text::utf8ToUtf16(textValue);
        units += u'\0';
        text::appendLe(entry.value.data, units);
        return entry;
    }
    if (line[p] == '-') {
        if (!restIsComment(line, p + 1, entry.comments))
            return invalid();
        entry.kind = Kind::ValueDelete;
        return entry;
    }
    if (startsWithFolded(line, p, "dword:")) {
        p += 6;
        std::uint32_t v = 0;
        std::size_t digits = 0;
        for (; p < line.size() && hexDigit(line[p]) >= 0; ++p, ++digits)
            v = (v << 4) | static_cast<std::uint32_t>(hexDigit(line[p]));
        if (digits == 0 || digits > 8 || !restIsComment(line, p, entry.comments))
            return invalid();
        entry.kind = Kind::Value;
        entry.value.type = 4;
        for (int i = 0; i < 4; ++i)
            entry.value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return entry;
    }

    std::uint32_t type = 3;
    if (startsWithFolded(line, p, "hex:")) {
        p += 4;
    } else if (startsWithFolded(line, p, "hex(")) {
        p += 4;
        std::size_t digits = 0;
        type = 0;
        for (; p < line.size() && hexDigit(line[p]) >= 0; ++p, ++digits)
            type = (type << 4) | static_cast<std::uint32_t>(hexDigit(line[p]));
        if (digits == 0 || digits > 8 || p + 1 >= line.size() || line[p] != ')' || line[p + 1] != ':')
            return invalid();
        p += 2;
    } else {
        return invalid();
    }

    // Comma-separated bytes of two hex digits. A line ending in ",\" continues
    // on the next line that is neither blank nor a comment.
    std::vector<std::uint8_t> data;
    bool afterComma = false;
    std::size_t li = lineIndex;
    const std::string* cur = &line;
    for (;;) {
        const std::string& s = *cur;
        p = skipBlanks(s, p);
        if (p == s.size() || s[p] == ';') {
            if (p < s.size())
                entry.comments.push_back(s.substr(p));
            ++li;
            break;
        }
        if (s[p] == '\\') {
            if (!afterComma || !restIsComment(s, p + 1, entry.comments))
                return invalid();
            ++li;
            while (li < lines.size()) {
                const std::size_t b = skipBlanks(lines[li], 0);
                if (b < lines[li].size() && lines[li][b] != ';')
                    break;
                if (b < lines[li].size())
                    entry.comments.push_back(lines[li]);
                ++li;
            }
            if (li == lines.size())
                break;
            cur = &lines[li];
            p = skipBlanks(*cur, 0);
            if ((*cur)[p] == ',')
                return invalid();
            continue;
        }
        if (!data.empty() && !afterComma)
            return invalid();
        if (p + 1 >= s.size() || hexDigit(s[p]) < 0 || hexDigit(s[p + 1]) < 0)
            return invalid();
        if (p + 2 < s.size() && hexDigit(s[p + 2]) >= 0)
            return invalid();
        data.push_back(static_cast<std::uint8_t>(hexDigit(s[p]) * 16 + hexDigit(s[p + 1])));
        p = skipBlanks(s, p + 2);
        afterComma = p < s.size() && s[p] == ',';
        if (afterComma)
            ++p;
        else if (p < s.size() && s[p] != ';')
            return invalid();
    }

    if (isStringType(type)) {
        entry.stringFromHex = true;
        if (!unicode) {
            // REGEDIT4: the bytes are text in the system code page.
            const std::u16string units = text::utf8ToUtf16(text::ansiToUtf8(std::string(data.begin(), data.end())));
            data.clear();
            text::appendLe(data, units);
        }
        const std::size_t n = data.size();
        if (n >= 2 && n % 2 == 0 && (data[n - 2] != 0 || data[n - 1] != 0))
            data.insert(data.end(), {0, 0});
    }
    entry.kind = Kind::Value;
    entry.value.type = type;
    entry.value.data = std::move(data);
    entry.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(lineIndex),
                       lines.begin() + static_cast<std::ptrdiff_t>(li));
    index = li;
    return entry;
}

std::vector<std::uint8_t> RegDocument::serialize() const
{
    std::string out;
    const auto put = [&out](const std::string& line) {
        out += line;
        out += "\r\n";
    };
    put(std::string(kHeader5));
    for (const Entry& e : entries_) {
        if (!unicode_ && e.kind == Kind::Value && e.stringFromHex) {
            // Held as UTF-16LE since it was read; written as format 5 wants it.
            for (const std::string& c : e.comments)
                put(c);
            for (const std::string& l : formatValue(e.name, e.value))
                put(l);
            continue;
        }
        for (const std::string& l : e.lines)
            put(l);
    }
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    text::appendLe(bytes, text::utf8ToUtf16(out));
    return bytes;
}

bool RegDocument::keyExists(const std::string& keyPath) const
{
    if (!validPath(keyPath))
        return false;
    const std::string key = text::fold(keyPath);
    if (isRootOnly(key))
        return true;
    bool exists = false;
    for (const Entry& e : entries_) {
        if (e.kind == Kind::Key && within(e.path, key))
            exists = true;
        else if (e.kind == Kind::KeyDelete && within(key, e.path))
            exists = false;
    }
    return exists;
}

std::optional<RegValue> RegDocument::value(const std::string& keyPath, const std::string& name) const
{
    if (!keyExists(keyPath))
        return std::nullopt;
    const std::string key = text::fold(keyPath);
    const std::string folded = text::fold(name);
    std::optional<RegValue> result;
    const std::string* current = nullptr;
    for (const Entry& e : entries_) {
        switch (e.kind) {
        case Kind::Key: current = &e.path; break;
        case Kind::BadKey: current = nullptr; break;
        case Kind::KeyDelete:
            current = nullptr;
            if (within(key, e.path))
                result.reset();
            break;
        case Kind::Value:
            if (current && *current == key && text::fold(e.name) == folded)
                result = e.value;
            break;
        case Kind::ValueDelete:
            if (current && *current == key && text::fold(e.name) == folded)
                result.reset();
            break;
        case Kind::Other: break;
        }
    }
    return result;
}

std::optional<std::size_t> RegDocument::liveSection(const std::string& folded) const
{
    std::optional<std::size_t> section;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.kind == Kind::Key && e.path == folded)
            section = i;
        else if (e.kind == Kind::KeyDelete && within(folded, e.path))
            section.reset();
    }
    return section;
}

bool RegDocument::createKey(const std::string& keyPath)
{
    if (!validPath(keyPath))
        return false;
    if (keyExists(keyPath))
        return true;
    if (entries_.empty() || !isBlankEntryLine(entries_.back().lines.back()))
        entries_.push_back(Entry{Kind::Other, {""}, {}, {}, {}, false, {}});
    entries_.push_back(Entry{Kind::Key, {"[" + keyPath + "]"}, text::fold(keyPath), {}, {}, false, {}});
    entries_.push_back(Entry{Kind::Other, {""}, {}, {}, {}, false, {}});
    return true;
}

bool RegDocument::setString(const std::string& keyPath, const std::string& name, const std::string& textValue)
{
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos || !keyExists(keyPath))
        return false;

    Entry entry;
    entry.kind = Kind::Value;
    entry.name = name;
    entry.value.type = 1;
    std::u16string units = text::utf8ToUtf16(textValue);
    units += u'\0';
    text::appendLe(entry.value.data, units);
    if (textValue.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        // A quoted string cannot hold these: written as hex(1): as regedit does.
        entry.stringFromHex = true;
        entry.lines = formatValue(name, entry.value);
    } else {
        std::string quoted = nameToken(name) + "=\"";
        for (char c : textValue) {
            if (c == '\\' || c == '"')
                quoted += '\\';
            quoted += c;
        }
        entry.lines = {quoted + '"'};
    }

    const std::string key = text::fold(keyPath);
    const std::optional<std::size_t> section = liveSection(key);
    if (!section) {
        // The key exists only through a key below it: give it a section of its own.
        if (!entries_.empty() && !isBlankEntryLine(entries_.back().lines.back()))
            entries_.push_back(Entry{Kind::Other, {""}, {}, {}, {}, false, {}});
        entries_.push_back(Entry{Kind::Key, {"[" + keyPath + "]"}, key, {}, {}, false, {}});
        entries_.push_back(std::move(entry));
        entries_.push_back(Entry{Kind::Other, {""}, {}, {}, {}, false, {}});
        return true;
    }

    std::size_t end = *section + 1;
    while (end < entries_.size() && entries_[end].kind != Kind::Key && entries_[end].kind != Kind::BadKey
           && entries_[end].kind != Kind::KeyDelete)
        ++end;
    const std::string folded = text::fold(name);
    std::size_t insertAt = *section + 1;
    for (std::size_t i = *section + 1; i < end; ++i) {
        Entry& e = entries_[i];
        if (e.kind != Kind::Value && e.kind != Kind::ValueDelete)
            continue;
        insertAt = i + 1;
        if (text::fold(e.name) == folded) {
            // The last line naming this value in the key's last section decides it.
            std::size_t last = i;
            for (std::size_t j = i + 1; j < end; ++j) {
                const Entry& f = entries_[j];
                if ((f.kind == Kind::Value || f.kind == Kind::ValueDelete) && text::fold(f.name) == folded)
                    last = j;
            }
            // Comments that were part of the old line stay, on lines of their own.
            entry.comments = entries_[last].comments;
            entry.lines.insert(entry.lines.begin(), entry.comments.begin(), entry.comments.end());
            entries_[last] = std::move(entry);
            return true;
        }
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
    return true;
}

std::vector<std::string> RegDocument::formatValue(const std::string& name, const RegValue& value)
{
    std::vector<std::string> out;
    std::string line = nameToken(name) + "=" + hexType(value.type);
    static const char* digits = "0123456789abcdef";
    const std::size_t n = value.data.size();
    bool byteOnLine = false;
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        // Room for "xx," and the "\" that may have to follow it.
        const std::size_t need = last ? 2 : 4;
        if (byteOnLine && line.size() + need > kLineWidth) {
            out.push_back(line + "\\");
            line = "  ";
        }
        line += digits[value.data[i] >> 4];
        line += digits[value.data[i] & 0xF];
        if (!last)
            line += ',';
        byteOnLine = true;
    }
    out.push_back(line);
    return out;
}

}  // namespace varnel::registry
