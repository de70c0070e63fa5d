/*
 * Holds a registry export file as a list of statements in file order, so that it can be changed
 * and written back with its comments and layout. parse() builds the list and write() puts out the
 * lines of each statement. Questions about keys and values are answered by replaying the
 * statements from top to bottom, as an import would, so a later statement overrides an earlier
 * one. Edits change the list itself and must place a new line where the replay gives it the last
 * word.
 */
#include "platform/registry/reg_document.h"

#include "platform/registry/reg_text.h"

namespace varnel::registry {

namespace {

using grammar::Statement;
using grammar::StatementKind;

// True when `key` is `ancestor` or lies below it (both folded).
bool within(const std::string& key, const std::string& ancestor) {
    // The "\" after the ancestor's name keeps siblings apart: "a\bc" is not below "a\b", while
    // "a\b\c" is.
    return key == ancestor || (key.size() > ancestor.size() && key.compare(0, ancestor.size(), ancestor) == 0 &&
                               key[ancestor.size()] == '\\');
}

std::string_view withoutLeadingBlanks(std::string_view line) {
    const std::size_t p = line.find_first_not_of(" \t");
    return p == std::string_view::npos ? std::string_view() : line.substr(p);
}

bool isBlank(const Statement& s) {
    return s.kind == StatementKind::Other && withoutLeadingBlanks(s.lines.back()).empty();
}

Statement blankLine() {
    Statement s;
    s.lines = {""};
    return s;
}

RegValue stringValue(const std::string& textValue) {
    RegValue value{ValueType::String, {}};
    std::u16string units = text::utf8ToUtf16(textValue);
    // The stored data includes the closing NUL, so "ab" takes three UTF-16 units, six bytes.
    units += u'\0';
    text::appendLe(value.data, units);
    return value;
}

}  // namespace

// Gives nullopt when the bytes yield no text lines or the first line is not a known header. No
// other line makes it fail here: each goes to parseStatement().
std::optional<RegDocument> RegDocument::parse(const std::vector<std::uint8_t>& bytes) {
    const std::optional<std::vector<std::string>> lines = grammar::textLines(bytes);
    if (!lines || lines->empty()) return std::nullopt;
    const std::optional<grammar::Version> version = grammar::parseHeader((*lines)[0]);
    if (!version) return std::nullopt;
    RegDocument doc;
    // The loop has no step of its own: parseStatement() moves `index` past the lines it takes,
    // which may be several for one statement.
    for (std::size_t index = 1; index < lines->size();)
        doc.statements_.push_back(grammar::parseStatement(*lines, index, *version));
    return doc;
}

// Only `lines` is written, not the path, name or value fields, so code that changes a statement
// must keep its lines in agreement with them. The header is kHeader whichever version was read.
std::vector<std::uint8_t> RegDocument::write() const {
    std::string out(grammar::kHeader);
    out += "\r\n";
    for (const Statement& s : statements_) {
        for (const std::string& line : s.lines) {
            out += line;
            out += "\r\n";
        }
    }
    // FF FE is the byte order mark of little-endian UTF-16, the encoding of the text that follows.
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    text::appendLe(bytes, text::utf8ToUtf16(out));
    return bytes;
}

// Replays the statements into a map of folded key paths to folded value names. Folding makes
// spellings that differ only in case meet in one entry.
RegContents RegDocument::contents() const {
    RegContents keys;
    std::optional<std::string> current;  // the key that value lines go to
    for (const Statement& s : statements_) {
        switch (s.kind) {
        case StatementKind::Key: {
            const std::string path = text::fold(s.path);
            // A key line also brings its parents into being: "a\b\c" adds "a", then "a\b", then
            // the key itself. The [] operator leaves an entry that is already there, with its
            // values, untouched.
            for (std::size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
                keys[path.substr(0, slash)];
            keys[path];
            current = path;
            break;
        }
        case StatementKind::KeyDelete: {
            const std::string path = text::fold(s.path);
            std::erase_if(keys, [&](const auto& key) { return within(key.first, path); });
            // Value lines after a deleted key belong to no key and are skipped until the next key
            // line.
            current.reset();
            break;
        }
        // Without this reset, the values under an unreadable key line would land in the key before
        // it.
        case StatementKind::BadKey: current.reset(); break;
        case StatementKind::Value:
            if (current) keys[*current][text::fold(s.name)] = s.value;
            break;
        case StatementKind::ValueDelete:
            if (current) keys[*current].erase(text::fold(s.name));
            break;
        case StatementKind::Other: break;
        }
    }
    return keys;
}

// Collects the text that is neither key nor value: non-blank lines of other statements, key lines
// that could not be read, and the comments kept with value lines.
std::vector<std::string> RegDocument::notes() const {
    std::vector<std::string> out;
    for (const Statement& s : statements_) {
        switch (s.kind) {
        case StatementKind::Other:
        case StatementKind::BadKey:
            for (const std::string& line : s.lines) {
                const std::string_view note = withoutLeadingBlanks(line);
                if (!note.empty()) out.emplace_back(note);
            }
            break;
        case StatementKind::Value:
        case StatementKind::ValueDelete: out.insert(out.end(), s.comments.begin(), s.comments.end()); break;
        case StatementKind::Key:
        case StatementKind::KeyDelete: break;
        }
    }
    return out;
}

bool RegDocument::keyExists(const std::string& keyPath) const {
    if (!grammar::isValidKeyPath(keyPath)) return false;
    // A root key exists even when the file has no section for it; a lookup in contents() alone
    // would miss it.
    return grammar::isRootOnly(keyPath) || contents().count(text::fold(keyPath)) != 0;
}

std::optional<RegValue> RegDocument::value(const std::string& keyPath, const std::string& name) const {
    if (!grammar::isValidKeyPath(keyPath)) return std::nullopt;
    const RegContents keys = contents();
    const auto key = keys.find(text::fold(keyPath));
    if (key == keys.end()) return std::nullopt;
    const auto value = key->second.find(text::fold(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

// Finds the last section of the key that no later deletion of the key or of a parent has
// cancelled. An edit there comes after the key's earlier sections in the replay and so wins over
// them. The result is an index into statements_ and goes stale when a statement is inserted before
// it.
std::optional<std::size_t> RegDocument::liveSection(const std::string& foldedPath) const {
    std::optional<std::size_t> section;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        const Statement& s = statements_[i];
        if (s.kind == StatementKind::Key && text::fold(s.path) == foldedPath)
            section = i;
        else if (s.kind == StatementKind::KeyDelete && within(foldedPath, text::fold(s.path)))
            section.reset();
    }
    return section;
}

void RegDocument::appendSection(const std::string& keyPath) {
    // Keeps a blank line before the new section, also when only the header precedes it.
    if (statements_.empty() || !isBlank(statements_.back())) statements_.push_back(blankLine());
    Statement key;
    key.kind = StatementKind::Key;
    key.lines = {grammar::keyLine(keyPath)};
    key.path = keyPath;
    statements_.push_back(std::move(key));
}

bool RegDocument::createKey(const std::string& keyPath) {
    if (!grammar::isValidKeyPath(keyPath)) return false;
    if (keyExists(keyPath)) return true;
    appendSection(keyPath);
    statements_.push_back(blankLine());
    return true;
}

// Refuses a name that cannot be quoted or a key that does not exist, before anything is changed;
// it does not create the key.
bool RegDocument::setString(const std::string& keyPath, const std::string& name, const std::string& textValue) {
    const std::optional<std::string> token = grammar::quoteName(name);
    if (!token || !keyExists(keyPath)) return false;

    Statement entry;
    entry.kind = StatementKind::Value;
    entry.name = name;
    entry.nameToken = *token;
    entry.value = stringValue(textValue);
    // A quoted string cannot hold a line break or a NUL: such a text is written
    // as hex(1):, as regedit does.
    if (grammar::canQuote(textValue))
        entry.lines = {grammar::stringLine(*token, textValue)};
    else
        entry.lines = grammar::hexLines(*token, entry.value);

    const std::optional<std::size_t> section = liveSection(text::fold(keyPath));
    if (!section) {
        // The key exists only through a key below it: it gets a section of its own.
        appendSection(keyPath);
        // The new section is the last one in the file, so a value appended now belongs to it.
        statements_.push_back(std::move(entry));
        statements_.push_back(blankLine());
        return true;
    }

    // The section runs to the next key line of any kind. The last line naming
    // the value there decides it, and is replaced; else the value goes after
    // the section's last value.
    std::size_t end = *section + 1;
    while (end < statements_.size() && statements_[end].kind != StatementKind::Key &&
           statements_[end].kind != StatementKind::BadKey && statements_[end].kind != StatementKind::KeyDelete)
        ++end;
    const std::string folded = text::fold(name);
    // Starts right behind the key line, for a section without values. With the key at 4, a value
    // at 5 and a blank line at 6, the new value goes in at 6 and the blank line still closes the
    // section.
    std::size_t insertAt = *section + 1;
    std::optional<std::size_t> last;
    for (std::size_t i = *section + 1; i < end; ++i) {
        const Statement& s = statements_[i];
        if (s.kind != StatementKind::Value && s.kind != StatementKind::ValueDelete) continue;
        insertAt = i + 1;
        // A deletion line counts too: if "x" is set and then deleted, the deletion is the line
        // replaced, as a value put in place of the first would be deleted again in the replay.
        if (text::fold(s.name) == folded) last = i;
    }
    if (!last) {
        statements_.insert(statements_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
        return true;
    }
    // Comments that were part of the old line stay, on lines of their own before it.
    entry.comments = statements_[*last].comments;
    // The comments go into `lines` because write() puts out nothing else, and stay in `comments`
    // so that notes() still finds them.
    entry.lines.insert(entry.lines.begin(), entry.comments.begin(), entry.comments.end());
    statements_[*last] = std::move(entry);
    return true;
}

}  // namespace varnel::registry
