#pragma once
// A registry export file held in memory as its statements, in file order, each
// with the lines it was read from. Writing the file back writes those lines, so
// everything this program does not change stays as it was: comments, deletions,
// other keys and values, and lines regedit would skip. Standard C++ only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/reg_grammar.h"

namespace varnel::registry {

// What importing a file leaves in the registry: every key it creates, by its
// case-folded path, with its values by case-folded name ("" for the default value).
using RegContents = std::map<std::string, std::map<std::string, RegValue>>;

class RegDocument {
public:
    // A new file: the header and nothing else.
    RegDocument() = default;

    // Reads a file as regedit does: UTF-16LE with the byte-order mark FF FE, or
    // else ANSI bytes; CR, LF or CRLF line ends. nullopt when it is no registry
    // export file: a missing or unknown header line, or an odd number of UTF-16 bytes.
    static std::optional<RegDocument> parse(const std::vector<std::uint8_t>& bytes);

    // The file as regedit exports it: the byte-order mark, then UTF-16LE text,
    // starting with the header "Windows Registry Editor Version 5.00", every
    // line ending in CRLF. A REGEDIT4 file is written in this form too.
    std::vector<std::uint8_t> write() const;

    // Key paths are full paths starting with the root name, for example
    // "HKEY_CURRENT_USER\Software\Vendor"; comparisons ignore case.
    bool keyExists(const std::string& keyPath) const;
    // nullopt when the key or the value does not exist. "" names the default value.
    std::optional<RegValue> value(const std::string& keyPath, const std::string& name) const;
    RegContents contents() const;
    // Every comment and every line regedit skips, in file order, without the
    // blanks before them: what the file says besides its keys and values.
    std::vector<std::string> notes() const;

    // Adds the key (its parents follow from it). False when the path cannot be
    // written in this format. Nothing changes when the key already exists.
    bool createKey(const std::string& keyPath);
    // Sets a REG_SZ value of an existing key: a quoted string, or hex(1): when the
    // text holds CR, LF or NUL. No other value changes. False, and nothing
    // changes, when the key does not exist or the name cannot be written in
    // this format (it holds CR, LF or NUL).
    bool setString(const std::string& keyPath, const std::string& name, const std::string& text);

private:
    // The statement holding the last "[key]" line of the key when no deletion
    // of it follows.
    std::optional<std::size_t> liveSection(const std::string& foldedPath) const;
    // Starts a section of its own for the key at the end of the file.
    void appendSection(const std::string& keyPath);

    std::vector<grammar::Statement> statements_;
};

}  // namespace varnel::registry
