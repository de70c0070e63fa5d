#pragma once
// The line grammar of the registry export format: what a line of a .reg file
// says as regedit imports it, and the lines this program writes. Pure functions
// over UTF-8 text without line ends; the document model (reg_document.h) keeps
// the lines in order and answers for the registry they describe. Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/registry_store.h"

namespace varnel::registry {

// A value as the registry holds it: its type and its bytes (the text types in
// UTF-16LE with their final NUL).
struct RegValue {
    ValueType type = ValueType::String;
    std::vector<std::uint8_t> data;
    bool operator==(const RegValue&) const = default;
};

namespace grammar {

// The two versions of the format, named by the file's first line.
enum class Version {
    Five,  // "Windows Registry Editor Version 5.00": string types' hex data in UTF-16LE
    Four,  // "REGEDIT4": string types' hex data in the system code page
};

// A file's text, split into lines as regedit reads it: UTF-16LE after the
// byte-order mark FF FE, else ANSI bytes; CR, LF and CRLF all end a line, and
// a last line without an end counts too. nullopt for an odd number of UTF-16 bytes.
std::optional<std::vector<std::string>> textLines(const std::vector<std::uint8_t>& bytes);

// The header line (blanks around it allowed); nullopt for any other line.
std::optional<Version> parseHeader(std::string_view line);
// The header this program writes.
inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// "HKEY_CURRENT_USER\Software\Vendor": a known root (any case), then non-empty
// names separated by "\".
bool isValidKeyPath(std::string_view path);
bool isRootOnly(std::string_view path);
// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: their hex data is text.
bool isStringType(ValueType type);

// ---- reading: one function per syntax -------------------------------------------

// "[path]" or "[-path]".
struct KeyLine {
    enum class Kind { Key, Delete, Invalid };
    Kind kind = Kind::Invalid;
    std::string path;  // Key, Delete: the full path as written, without a final "\"
};
// nullopt when the line is no key line (its first non-blank character is not "[").
std::optional<KeyLine> parseKeyLine(std::string_view line);

// The start of a value line: "Name"= or @=.
struct ValueHead {
    std::string name;           // unescaped; "" for the default value
    std::string token;          // the name as written: @ or the quoted text with its escapes
    std::size_t dataStart = 0;  // the first non-blank character after "="
};
// nullopt when the line does not start like a value line, or its name or "="
// is malformed, or nothing follows the "=".
std::optional<ValueHead> parseValueHead(std::string_view line);

// The data of a value line, from `at` (a ValueHead's dataStart): "text",
// dword:digits, and - for a deletion. Each gives nullopt (false) when the data
// is not of its kind or regedit drops the line. `comments` collects the
// "; ..." texts found after the data.
std::optional<RegValue> parseStringData(std::string_view line, std::size_t at, std::vector<std::string>& comments);
std::optional<RegValue> parseDwordData(std::string_view line, std::size_t at, std::vector<std::string>& comments);
// "-": the value is deleted. False when something other than a comment follows.
bool parseDeletion(std::string_view line, std::size_t at, std::vector<std::string>& comments);

// "hex:" or "hex(N):" data; a line ending in "\" after a comma continues on the
// next line that is neither blank nor a comment.
struct HexData {
    RegValue value;                     // the bytes as written; for string types see parseStatement
    std::vector<std::string> comments;  // after the data, after "\", and comment lines in between
    std::size_t lineCount = 1;          // the physical lines the value spans
    // Where a "\" continues the data past the end of the file: the line (counted
    // from the value's first) and the column. The value ends there.
    std::optional<std::pair<std::size_t, std::size_t>> danglingContinuation;
};
std::optional<HexData> parseHexData(const std::vector<std::string>& lines, std::size_t first, std::size_t at);

// ---- statements ---------------------------------------------------------------------

enum class StatementKind {
    Other,        // a blank line, a comment, or a line regedit skips
    Key,          // [path]
    BadKey,       // a key line regedit refuses: the values after it belong to no key
    KeyDelete,    // [-path]
    Value,        // "Name"=data
    ValueDelete,  // "Name"=-
};

// One statement of a file and the physical lines it spans.
struct Statement {
    StatementKind kind = StatementKind::Other;
    std::vector<std::string> lines;
    std::string path;                   // Key, KeyDelete: the full path as written
    std::string name;                   // Value, ValueDelete: unescaped
    std::string nameToken;              // Value, ValueDelete: as written
    RegValue value;                     // Value
    std::vector<std::string> comments;  // Value, ValueDelete: the "; ..." texts inside its lines
};

// Reads the statement that starts at lines[index] and moves index past it.
// Two kinds of value come back in other lines than they were read from, so
// that writing the lines keeps their meaning:
// - in a REGEDIT4 file, the string types' hex data (text in the system code
//   page) is taken into UTF-16LE and written in the form of format 5, its
//   comments on lines of their own before it;
// - hex data whose last "\" continues past the end of the file loses that "\",
//   so that lines added after it are not read as more of its data.
Statement parseStatement(const std::vector<std::string>& lines, std::size_t& index, Version version);

// ---- writing ---------------------------------------------------------------------------

// A name as a value line writes it: @ for the default value, else in double
// quotes with "\" and '"' escaped. nullopt for a name holding CR, LF or NUL,
// which regedit's value lines cannot carry.
std::optional<std::string> quoteName(const std::string& name);
// False for a text holding CR, LF or NUL: such a REG_SZ is written as hex(1).
bool canQuote(const std::string& text);
// "[path]".
std::string keyLine(const std::string& path);
// token="text", the text with "\" and '"' escaped; the text must pass canQuote.
std::string stringLine(const std::string& token, const std::string& text);
// token=hex:... or token=hex(N):..., wrapped as regedit wraps it: a line ends
// with ",\" once it holds 77 characters or more, and the next one starts with
// two spaces.
std::vector<std::string> hexLines(const std::string& token, const RegValue& value);

}  // namespace grammar
}  // namespace varnel::registry
