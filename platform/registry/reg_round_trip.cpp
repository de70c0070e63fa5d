/*
 * Checks on given bytes that reading, writing and editing a registry export lose nothing, and
 * describes the first fault found. The input is parsed and written, the result is tested for its
 * form and compared with the input, then it is parsed again and must hold the same contents and
 * notes. After that, values are set in copies of the reread document, each compared with a
 * separately built expectation. The helpers return nullopt when they find no fault, and the entry
 * function returns an empty string.
 */
#include "platform/registry/reg_round_trip.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/registry/reg_document.h"
#include "platform/registry/reg_text.h"

namespace varnel::registry {

namespace {

// Existing keys that get a value set, at most; enough to reach every kind of
// section without making a long input slow.
constexpr std::size_t kKeysToChange = 4;

// A quoted string, and a text that only hex(1): can hold, long enough to wrap.
const std::string kTexts[] = {
    "C:\\Pictures\\say \"hi\"; then go.bmp",
    "First line of the text\r\nand the second one, long enough to go past the width of one line",
};

std::optional<std::string> formFault(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE || bytes.size() % 2 != 0)
        return "the written file does not start with the byte-order mark";
    // The two mark bytes are left out, so the header is expected at unit 0.
    const std::u16string units = text::unitsFromLe(bytes.data() + 2, bytes.size() - 2);
    const std::u16string header = u"Windows Registry Editor Version 5.00\r\n";
    if (units.compare(0, header.size(), header) != 0) return "the written file does not start with the header";
    for (std::size_t i = 0; i < units.size(); ++i) {
        // CR and LF are accepted only as a pair in this order; a CR at the very end or an LF at
        // the very start counts as lone.
        const bool loneCr = units[i] == u'\r' && (i + 1 == units.size() || units[i + 1] != u'\n');
        const bool loneLf = units[i] == u'\n' && (i == 0 || units[i - 1] != u'\r');
        if (loneCr || loneLf) return "the written file has a line end other than CRLF";
    }
    if (units.size() < 2 || units.compare(units.size() - 2, 2, u"\r\n") != 0)
        return "the written file's last line has no line end";
    return std::nullopt;
}

// A format 5 file is written back line for line: each line as it was read,
// but for the "\\" that continued hex data past the end of the file.
std::optional<std::string> verbatimFault(const std::vector<std::uint8_t>& read,
                                         const std::vector<std::uint8_t>& written) {
    const std::optional<std::vector<std::string>> before = grammar::textLines(read);
    const std::optional<std::vector<std::string>> after = grammar::textLines(written);
    // A format 4 input is exempt, because its string data in hex is written in other lines than it
    // was read from.
    if (!before || !after || before->empty() || grammar::parseHeader(before->front()) != grammar::Version::Five)
        return std::nullopt;
    if (before->size() != after->size()) return "writing added or dropped lines";
    // Starts after the header, which may have blanks around it in the input but is written without
    // them.
    for (std::size_t i = 1; i < before->size(); ++i) {
        const std::string& in = (*before)[i];
        const std::string& out = (*after)[i];
        if (in == out) continue;
        std::size_t k = 0;
        while (k < out.size() && k < in.size() && in[k] == out[k]) ++k;
        if (in.size() != out.size() + 1 || in[k] != '\\' || in.compare(k + 1, std::string::npos, out, k) != 0)
            return "writing changed the line \"" + in + "\"";
    }
    return std::nullopt;
}

// `doc` holds `contents` and `notes`, and so does the file it writes.
std::optional<std::string> holds(const RegDocument& doc, const RegContents& contents,
                                 const std::vector<std::string>& notes, const std::string& what) {
    // Tests the document in memory before its written form, so the message tells a wrong edit from
    // a wrong write.
    if (doc.contents() != contents) return what + " changed the keys or values";
    if (doc.notes() != notes) return what + " changed the comments";
    const std::optional<RegDocument> again = RegDocument::parse(doc.write());
    if (!again) return "the file written after " + what + " does not parse";
    if (again->contents() != contents) return "writing the file after " + what + " changed the keys or values";
    if (again->notes() != notes) return "writing the file after " + what + " changed the comments";
    return std::nullopt;
}

std::optional<std::string> settingFault(const RegDocument& doc, const std::string& keyPath, const std::string& name,
                                        const std::string& textValue) {
    // Works on a copy, so each setting starts from the same document and earlier ones cannot hide
    // a fault.
    RegDocument changed = doc;
    RegContents expected = doc.contents();
    // Comes first because setString needs an existing key; for a key already there it must change
    // nothing.
    if (!changed.createKey(keyPath)) return "creating the key " + keyPath + " was refused";
    const std::string key = text::fold(keyPath);
    if (key.find('\\') != std::string::npos) {
        // Indexing the map adds a missing key without values and leaves an existing one alone. For
        // hkey_users\a\b it adds hkey_users and hkey_users\a, and the line after the loop adds the
        // full path.
        for (std::size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1))
            expected[key.substr(0, slash)];
        expected[key];
    }
    const std::string what = "setting \"" + name + "\" in " + keyPath;
    if (changed.setString(keyPath, name, textValue)) {
        RegValue value{ValueType::String, {}};
        // The expected data is built here without the grammar's parsers, so a mistake in them is
        // not repeated in the expectation. The NUL is part of the data.
        text::appendLe(value.data, text::utf8ToUtf16(textValue) + u'\0');
        expected[key][text::fold(name)] = value;
    } else if (grammar::quoteName(name)) {
        // A refusal is a fault only when quoteName can write the name. Otherwise the key must
        // exist without the new value, which is what expected then holds.
        return what + " was refused";
    }
    // Uses the notes from before the change, since an edit must keep every comment and skipped
    // line.
    return holds(changed, expected, doc.notes(), what);
}

}  // namespace

std::string roundTripFault(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    const std::optional<RegDocument> read = RegDocument::parse(input);
    // Input that is not a registry export is no fault.
    if (!read) return {};
    const std::vector<std::uint8_t> written = read->write();
    if (const auto fault = formFault(written)) return *fault;
    if (const auto fault = verbatimFault(input, written)) return *fault;
    const std::optional<RegDocument> reread = RegDocument::parse(written);
    if (!reread) return "the written file does not parse";
    if (const auto fault = holds(*reread, read->contents(), read->notes(), "writing")) return *fault;
    // Holds for format 4 input too, as the first write has already brought it into format 5.
    if (reread->write() != written) return "writing the file again changed it";

    // This key is tried whether or not the file has it, so a file without it also tests creating a
    // key with its parents.
    std::vector<std::pair<std::string, std::string>> targets{
        {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar", "BackBitmap"}};
    const RegContents contents = reread->contents();
    std::size_t keys = 0;
    for (const auto& [key, values] : contents) {
        if (keys++ == kKeysToChange) break;
        targets.emplace_back(key, "BackBitmap");
        // Map order puts the empty name first, so the default value is replaced where the key has
        // one. With four keys there are up to 1 + 4 * 2 = 9 targets, and two texts for each.
        if (!values.empty()) targets.emplace_back(key, values.begin()->first);
    }
    for (const auto& [key, name] : targets) {
        for (const std::string& textValue : kTexts) {
            if (const auto fault = settingFault(*reread, key, name, textValue)) return *fault;
        }
    }
    return {};
}

}  // namespace varnel::registry
