#pragma once
// A registry export file held in memory, line by line, as regedit would import
// it. Lines that this program does not change are written back as they were
// read (comments, deletions, other keys and values, lines regedit would skip),
// so rewriting the file keeps everything that is not ours. Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnel::registry {

struct RegValue {
    std::uint32_t type = 1;           // REG_SZ etc.
    std::vector<std::uint8_t> data;   // as the registry holds it: text types in UTF-16LE
};

class RegDocument {
public:
    // A new file: the header and nothing else.
    RegDocument() = default;

    // Reads a file as regedit does (UTF-16LE with BOM, or ANSI bytes; CR, LF or
    // CRLF line ends). nullopt when it is no registry export file: a missing or
    // unknown header line, or broken UTF-16.
    static std::optional<RegDocument> parse(const std::vector<std::uint8_t>& bytes);

    // The file as regedit exports it: "Windows Registry Editor Version 5.00",
    // UTF-16LE with BOM, CRLF line ends. A REGEDIT4 file is written in this form
    // too; its string-typed hex values are re-encoded from ANSI to UTF-16LE.
    std::vector<std::uint8_t> serialize() const;

    // Key paths are full paths starting with the root name, for example
    // "HKEY_CURRENT_USER\Software\Vendor"; comparisons ignore case.
    bool keyExists(const std::string& keyPath) const;
    // nullopt when the key or the value does not exist. "" names the default value.
    std::optional<RegValue> value(const std::string& keyPath, const std::string& name) const;

    // Adds the key (its parents follow from it). False when the path cannot be
    // written in this format. Nothing changes when the key already exists.
    bool createKey(const std::string& keyPath);
    // Sets a REG_SZ value of an existing key: a quoted string, or hex(1): when the
    // text holds CR, LF or NUL. False when the key does not exist or the name
    // cannot be written in this format.
    bool setString(const std::string& keyPath, const std::string& name, const std::string& text);

private:
    enum class Kind { Other, Key, BadKey, KeyDelete, Value, ValueDelete };
    struct Entry {
        Kind kind = Kind::Other;
        std::vector<std::string> lines;     // the physical lines, UTF-8, without line ends
        std::string path;                   // Key, KeyDelete: folded full path
        std::string name;                   // Value, ValueDelete: the name as read
        RegValue value;                     // Value
        bool stringFromHex = false;         // a hex(1), hex(2) or hex(7) value
        std::vector<std::string> comments;  // comments inside a value's lines
    };

    static Entry parseLine(const std::vector<std::string>& lines, std::size_t& index, bool unicode);
    static bool validKeyPath(const std::string& path);
    // Index of the last "[key]" line of the key when no deletion follows it.
    std::optional<std::size_t> liveSection(const std::string& folded) const;
    static std::vector<std::string> formatValue(const std::string& name, const RegValue& value);

    std::vector<Entry> entries_;
    bool unicode_ = true;  // "Windows Registry Editor Version 5.00" rather than REGEDIT4
};

}  // namespace varnel::registry
