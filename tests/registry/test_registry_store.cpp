// The file store: opening rules, value types, the files regedit writes and
// reads, keeping what is not ours, refused writes and their reasons, and
// writers at once through different paths to one file.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#include "check.h"
#include "core/error.h"
#include "platform/registry/reg_grammar.h"
#include "platform/registry/reg_round_trip.h"
#include "platform/registry/registry_store.h"
#include "tests/support/ordinary_user.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;
using varnel::registry::Key;
using varnel::registry::makeFileStore;
using varnel::registry::Root;
using Bytes = std::vector<std::uint8_t>;

namespace {

// "A7": the name of a value the writer with tag 'A' writes.
std::string valueName(char tag, int i) { return tag + std::to_string(i); }

// The path without its root, as openKey and createKey take it next to Root::CurrentUser;
// kToolbarKey puts the root's full name in front, the form that key lines in the file and the
// error texts use.
const std::string kToolbar = "Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::string kToolbarKey = "HKEY_CURRENT_USER\\" + kToolbar;
// What readString raises for a value that is not text, and writeString for a refused write. Unlike
// cannotOpen's message, neither carries the file or a reason.
const std::string kInvalidType = "Invalid data type for 'BackBitmap'";
const std::string kFailedToSet = "Failed to set data for 'BackBitmap'";

// The text createKey is expected to raise. `file` must be the path as it was given to
// makeFileStore, not the path with its links resolved; a resolved path appears only inside some of
// the reasons.
std::string cannotOpen(const std::string& file, const std::string& reason) {
    return "Cannot open the registry key '" + kToolbarKey + "' in " + file + ": " + reason;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep test programs that run at the same time out of each
        // other's folders.
        path_ = fs::temp_directory_path() / ("varnel-registry-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    // Tests leave read-only files and folders without write permission behind, and nothing can be
    // deleted from such a folder. The owner's permissions are therefore put back before the
    // removal.
    ~TempDir() {
        std::error_code ec;
        // The iterator hands out a folder before it goes into it, so a locked folder is opened up
        // by the loop body before its contents are listed. Links are passed over because
        // fs::permissions acts on what a link points to, which may not exist.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        // The iteration yields what is inside the folder but not the folder itself, so that one is
        // done separately.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        // remove_all deletes a symbolic link itself and not its target.
        fs::remove_all(path_, ec);
    }
    // The name may hold subfolders, as in "config/store.reg"; nothing is created here.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The file's bytes; empty for a folder or a missing file.
Bytes readBytes(const std::string& path) {
    // Tests compare the bytes before and after a refused write even where the path is a folder or
    // leads nowhere. Giving empty bytes in those cases lets one comparison serve them too.
    if (!fs::is_regular_file(path)) return {};
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the bytes as they are, without skipping white space as
    // formatted reading would.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. Empty `bytes` leave an empty file, which is how the tests make a plain
// obstacle and a lock file. The parent folder must exist already.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text as regedit's format 5 stores it: BOM FF FE, then UTF-16LE. The text is
// UTF-8; a character beyond U+FFFF is not needed here.
Bytes unicodeFile(const std::string& text) {
    // The lead byte tells the length of a character, and the loop steps over whole characters, so
    // the text must be complete UTF-8. Example: C3 A9 gives (3 << 6) | 29h = E9h and goes out as
    // E9 00.
    Bytes out{0xFF, 0xFE};
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        std::uint32_t cp = b;
        std::size_t len = 1;
        if (b >= 0xE0) {
            // Three bytes carry 4 + 6 + 6 bits. E6 97 A5 gives 6000h | 5C0h | 25h = 65E5h, written
            // as E5 65.
            cp = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (b >= 0xC0) {
            cp = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        // Low byte first. One 16-bit unit per character is enough because the code points here
        // stay at or below U+FFFF.
        out.push_back(static_cast<std::uint8_t>(cp & 0xFF));
        out.push_back(static_cast<std::uint8_t>(cp >> 8));
        i += len;
    }
    return out;
}

// Copies the bytes unchanged, so the literal itself decides the encoding: the same helper makes
// Windows-1252 files, UTF-8 files and files that are not valid at all.
Bytes ansiFile(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A format 5 file with the toolbar key and the given lines under it.
Bytes toolbarFile(const std::string& valueLines) {
    // A line end is added after `valueLines`, so the last line given needs none. The lines go in
    // raw: they may open or delete other keys, and a final backslash ends up before a line end,
    // not at the end of the file.
    return unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n[" + kToolbarKey + "]\r\n" + valueLines + "\r\n");
}

// The Toolbar key's value `name` through a fresh store on `file`.
std::string readValue(const std::string& file, const std::string& name) {
    // A new store for each call makes the answer come from the file and not from the object that
    // wrote it. "(no key)" keeps a missing key apart from a missing value, which reads as the
    // empty text.
    auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
    return key ? key->readString(name) : "(no key)";
}

}  // namespace

// Runs one store through its life on a path that does not exist: open fails without a trace,
// createKey makes folder, file and keys, and later opens find them. The order matters, since each
// part starts from the file the part before it left.
TEST_CASE(openingRules) {
    TempDir dir;
    const std::string file = dir.file("config/store.reg");  // the folder does not exist yet
    auto store = makeFileStore(file);

    // Opening never creates anything.
    CHECK(store->openKey(Root::CurrentUser, kToolbar) == nullptr);
    // The folder is checked and not just the file, as a store that prepared its folder on opening
    // would otherwise go unnoticed.
    CHECK(!fs::exists(dir.path() / "config"));

    // Creating makes the key and the keys above it; siblings stay absent.
    auto key = store->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    CHECK_EQ(key->readString("BackBitmap"), std::string());
    CHECK(store->openKey(Root::CurrentUser, kToolbar) != nullptr);
    CHECK(store->openKey(Root::CurrentUser, "Software\\Microsoft") != nullptr);
    // Key names are matched without regard to case, as in the Windows registry.
    CHECK(store->openKey(Root::CurrentUser, "software\\MICROSOFT\\internet explorer\\TOOLBAR") != nullptr);
    CHECK(store->openKey(Root::CurrentUser, "Software\\Microsoft\\Internet Explorer\\Other") == nullptr);

    // An existing key is opened as it is: the file is not rewritten.
    const Bytes before = readBytes(file);
    // A rewrite that happened to give the same bytes would pass the comparison of contents, so the
    // time of the last write is compared as well.
    const auto modified = fs::last_write_time(file);
    REQUIRE(store->createKey(Root::CurrentUser, "Software\\Microsoft") != nullptr);
    CHECK(readBytes(file) == before);
    CHECK(fs::last_write_time(file) == modified);

    // A value is absent until written; "Delete Image" writes the empty text.
    key->writeString("BackBitmap", "");
    // This read gives the empty text whether the value is absent or written as empty. The changed
    // bytes checked next are what shows that a value really went into the file.
    CHECK_EQ(store->openKey(Root::CurrentUser, kToolbar)->readString("BackBitmap"), std::string());
    CHECK(readBytes(file) != before);
}

// Puts raw value lines under the toolbar key and reads BackBitmap back. Only text types give a
// text; other types raise an error, except that a binary value without data reads as empty.
TEST_CASE(readingValueTypes) {
    struct Row {
        const char* label;
        std::string lines;                // under the toolbar key
        std::optional<std::string> text;  // nullopt: raises the invalid-data-type error
    };
    // Rows with two BackBitmap lines show what a bad line does: if the second cannot be parsed,
    // the answer stays "old", so that line alone is dropped and the rest of the file still counts.
    // Format 5 data is UTF-16LE: 61,00,00,00,62,00,00,00 is a, NUL, b, NUL and reads "a".
    const Row rows[] = {
        {"REG_SZ with escapes", "\"BackBitmap\"=\"C:\\\\Pics\\\\say \\\"hi\\\".bmp\"", "C:\\Pics\\say \"hi\".bmp"},
        {"REG_SZ empty", "\"BackBitmap\"=\"\"", ""},
        {"absent value", "\"Other\"=\"x\"", ""},
        {"REG_EXPAND_SZ read literally",
         "\"BackBitmap\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,5c,00,61,00,00,00", "%WINDIR%\\a"},
        {"text ends at its first NUL", "\"BackBitmap\"=hex(1):61,00,00,00,62,00,00,00", "a"},
        {"missing final NUL", "\"BackBitmap\"=hex(1):61,00,62,00", "ab"},
        {"REG_DWORD", "\"BackBitmap\"=dword:00000001", std::nullopt},
        {"REG_BINARY", "\"BackBitmap\"=hex:01,02", std::nullopt},
        {"REG_MULTI_SZ", "\"BackBitmap\"=hex(7):61,00,00,00,00,00", std::nullopt},
        {"REG_QWORD", "\"BackBitmap\"=hex(b):01,00,00,00,00,00,00,00", std::nullopt},
        {"binary type with no data", "\"BackBitmap\"=hex:", ""},
        {"name in another case", "\"backbitmap\"=\"lower\"", "lower"},
        {"later line wins", "\"BackBitmap\"=\"a\"\r\n\"BACKBITMAP\"=\"b\"", "b"},
        {"deleted value", "\"BackBitmap\"=\"a\"\r\n\"BackBitmap\"=-", ""},
        {"comment after data", "\"BackBitmap\"=\"x\" ; set by hand", "x"},
        {"blanks around =", "\"BackBitmap\" = \"x\"", "x"},
        {"# after data drops the line", "\"BackBitmap\"=\"old\"\r\n\"BackBitmap\"=\"new\" # no", "old"},
        {"nine dword digits drop the line", "\"BackBitmap\"=\"old\"\r\n\"BackBitmap\"=dword:000000001", "old"},
        {"\\0 in a string drops the line", "\"BackBitmap\"=\"old\"\r\n\"BackBitmap\"=\"a\\0b\"", "old"},
        {"; inside quotes is data", "\"BackBitmap\"=\"a;b\"", "a;b"},
        {"value of a sub-key", "\r\n[" + kToolbarKey + "\\Sub]\r\n\"BackBitmap\"=\"sub\"", ""},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        const std::string file = dir.file("store.reg");
        writeBytes(file, toolbarFile(row.lines));
        auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
        REQUIRE(key != nullptr);
        // The optional may be read only where it holds a text; nullopt marks the rows where
        // readString must raise, which is not the same as returning "".
        if (row.text)
            CHECK_EQ(key->readString("BackBitmap"), *row.text);
        else
            CHECK_ERROR(key->readString("BackBitmap"), kInvalidType);
    }
}

// Compares whole files, so a change in spacing, line ends, letter case of the hex digits or the
// closing blank line shows up here. The three writes go through the same key, each replacing the
// value before.
TEST_CASE(exactBytesOfANewFile) {
    TempDir dir;
    const std::string file = dir.file("store.reg");
    auto key = makeFileStore(file)->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    // Takes both characters that need an escape inside quotes: a backslash becomes two, and a
    // quote gets one in front.
    key->writeString("BackBitmap", "C:\\Pics\\say \"hi\".bmp");

    const Bytes bytes = readBytes(file);
    // The next check takes eight bytes from the front, so there must be that many.
    REQUIRE(bytes.size() > 8);
    // The byte order mark and the first letters are spelled out by hand here. The full comparison
    // relies on unicodeFile, and a mistake in that helper must not be able to hide the same
    // mistake in the store.
    CHECK_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0xFF, 0xFE, 'W', 0, 'i', 0, 'n', 0}));
    CHECK_EQ(bytes, unicodeFile("Windows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                                "\"BackBitmap\"=\"C:\\\\Pics\\\\say \\\"hi\\\".bmp\"\r\n"
                                "\r\n"));

    // A text with line breaks cannot be quoted: hex(1): UTF-16LE with its NUL,
    // wrapped with ",\" and two spaces.
    key->writeString("BackBitmap", "First line\r\nSecond line");
    // The text has 23 characters and a NUL, so 48 bytes. `"BackBitmap"=hex(1):` takes 20 columns
    // and leaves room for 19 bytes of three columns each, 77 in all. The next line holds two
    // spaces and 25 bytes, again 77, and the last 4 bytes follow.
    CHECK_EQ(readBytes(file),
             unicodeFile("Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                         "\"BackBitmap\"=hex(1):46,00,69,00,72,00,73,00,74,00,20,00,6c,00,69,00,6e,00,65,\\\r\n"
                         "  00,0d,00,0a,00,53,00,65,00,63,00,6f,00,6e,00,64,00,20,00,6c,00,69,00,6e,00,\\\r\n"
                         "  65,00,00,00\r\n"
                         "\r\n"));
    CHECK_EQ(key->readString("BackBitmap"), std::string("First line\r\nSecond line"));

    // Non-ASCII text goes in as UTF-16LE: "é" is E9 00.
    key->writeString("BackBitmap", "\xC3\xA9");
    const Bytes accented = readBytes(file);
    // Opening quote, é, closing quote, then the line end of the value and the blank line: 7 units
    // of two bytes, so 14 bytes counted from the end of the file.
    const Bytes tail{'"', 0, 0xE9, 0, '"', 0, '\r', 0, '\n', 0, '\r', 0, '\n', 0};
    // Guards the step back from the end, which would leave the buffer if the file were shorter
    // than the tail.
    REQUIRE(accented.size() > tail.size());
    CHECK_EQ(Bytes(accented.end() - static_cast<std::ptrdiff_t>(tail.size()), accented.end()), tail);
    CHECK_EQ(key->readString("BackBitmap"), std::string("\xC3\xA9"));
}

// Calls the grammar's line builder directly, without a store or a file, so the byte counts can be
// set exactly at the points where a line fills up. It checks where the lines break and, apart from
// that, that the joined data is complete.
TEST_CASE(hexDataWrapsAsRegeditWrapsIt) {
    // regedit ends a line with ",\" once it holds 77 characters, even when only
    // the last byte is left; the next line starts with two spaces.
    struct Row {
        const char* label;
        std::string name;
        std::size_t bytes;
        std::vector<std::size_t> perLine;  // bytes on each line
    };
    // Name, quotes and `=hex(1):` come to 90 columns, past the limit before any data. One byte
    // still goes on the first line, hence {1, 2} for three bytes.
    const std::string longName(80, 'n');
    // After "BackBitmap" the first line takes 19 bytes: 20 + 19 * 3 = 77. Later lines take 25: 2 +
    // 25 * 3 = 77. So 44 bytes fill exactly two lines, and the 45th needs a third although it
    // would take just two more characters without a comma.
    const Row rows[] = {
        {"no data", "BackBitmap", 0, {0}},
        {"one line", "BackBitmap", 19, {19}},
        {"last byte after a full first line", "BackBitmap", 20, {19, 1}},
        {"25 bytes left fit a line", "BackBitmap", 44, {19, 25}},
        {"26 bytes left: the last on a line of its own", "BackBitmap", 45, {19, 25, 1}},
        {"27 bytes left", "BackBitmap", 46, {19, 25, 2}},
        {"name longer than a line", longName, 3, {1, 2}},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        varnel::registry::RegValue value{varnel::registry::ValueType::String, {}};
        // Steps of 7 taken modulo 256 do not repeat within 256 bytes, so a byte that is lost,
        // doubled or moved changes the joined digits. Byte 37 is 259 and wraps to 3.
        for (std::size_t i = 0; i < row.bytes; ++i) value.data.push_back(static_cast<std::uint8_t>(i * 7));
        // quoteName's result is dereferenced without a test, so the names in the rows must be ones
        // it can quote; these consist of plain letters.
        const std::vector<std::string> lines =
            varnel::registry::grammar::hexLines(*varnel::registry::grammar::quoteName(row.name), value);
        std::vector<std::size_t> perLine;
        std::string digits;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const bool last = i + 1 == lines.size();
            // The first line's data begins after the colon, which holds because no name in the
            // rows contains one. The other lines begin after their two spaces.
            const std::size_t start = i == 0 ? line.find(':') + 1 : 2;
            CHECK(i == 0 || line.compare(0, 2, "  ") == 0);
            CHECK(last || line.compare(line.size() - 2, 2, ",\\") == 0);
            // Cuts the backslash from the lines that continue but keeps the comma before it, so
            // that the pieces join into one unbroken list.
            const std::string data = line.substr(start, line.size() - start - (last ? 0 : 1));
            // A continued line of n bytes has 3n characters, and the last line, without its final
            // comma, 3n - 1. Adding 1 before dividing gives n for both: 57 characters give 58 / 3
            // = 19, 2 give 3 / 3 = 1, and none give 0.
            perLine.push_back((data.size() + 1) / 3);
            digits += data;
        }
        CHECK(perLine == row.perLine);
        std::string expected;
        for (std::uint8_t b : value.data) {
            static const char* hex = "0123456789abcdef";
            expected += std::string{hex[b >> 4], hex[b & 15], ','};
        }
        // The loop leaves a comma after the last byte, which the real lines do not have. Without
        // data there is nothing to take off, and pop_back on an empty string is undefined.
        if (!expected.empty()) expected.pop_back();
        CHECK_EQ(digits, expected);
    }
}

// Varies the whole file and not just the value lines: header, encoding, line ends, continuations
// and key lines. The rows give the bytes themselves, because the header decides how text and hex
// data are decoded.
TEST_CASE(readingRegeditStyles) {
    struct Row {
        const char* label;
        Bytes file;
        // An empty text differs from nullopt: a key deleted and made again exists but has lost its
        // old value, so that row expects "".
        std::optional<std::string> text;  // nullopt: the toolbar key does not exist
    };
    // In a REGEDIT4 file the hex data holds one byte per character: 25,54,45 is "%TE", which
    // format 5 writes as 25,00,54,00,45,00. The byte EB alone is ë in Windows-1252, while C3 AB is
    // read as UTF-8; both give the same character, U+00EB.
    const Row rows[] = {
        {"REGEDIT4, ANSI Windows-1252, LF",
         ansiFile("REGEDIT4\n\n[" + kToolbarKey + "]\n\"BackBitmap\"=\"C:\\\\Zo\xEB.bmp\"\n"), "C:\\Zo\xC3\xAB.bmp"},
        {"REGEDIT4, UTF-8, CR only", ansiFile("REGEDIT4\r\r[" + kToolbarKey + "]\r\"BackBitmap\"=\"Zo\xC3\xAB\"\r"),
         "Zo\xC3\xAB"},
        {"REGEDIT4, hex(2) in ANSI bytes",
         ansiFile("REGEDIT4\r\n\r\n[" + kToolbarKey + "]\r\n\"BackBitmap\"=hex(2):25,54,45,4d,50,25,5c,61,00\r\n"),
         "%TEMP%\\a"},
        {"format 5, LF, header with leading blanks, no blank line",
         unicodeFile(" \tWindows Registry Editor Version 5.00\n[" + kToolbarKey + "]\n\"BackBitmap\"=\"x\""), "x"},
        {"continuations with comments and blank lines between",
         toolbarFile("\"BackBitmap\"=hex(2):25,00,54,00, \\ ; first part\r\n"
                     "; a comment line\r\n"
                     "\r\n"
                     "    45,00,4d,00,\\\r\n"
                     "  50,00,25,00,00,00"),
         "%TEMP%"},
        {"leading comma on the continuation drops the value",
         toolbarFile("\"BackBitmap\"=\"old\"\r\n\"BackBitmap\"=hex(2):25,00,\\\r\n  ,54,00,00,00"), "old"},
        {"backslash inside a byte drops the value",
         toolbarFile("\"BackBitmap\"=\"old\"\r\n\"BackBitmap\"=hex(2):25,00,5\\\r\n  4,00,00,00"), "old"},
        {"root and path in other cases",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n"
                     "[hkey_current_user\\SOFTWARE\\microsoft\\Internet explorer\\toolbar]\r\n"
                     "\"BackBitmap\"=\"x\"\r\n"),
         "x"},
        {"parent deleted after the key",
         toolbarFile("\"BackBitmap\"=\"x\"\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Microsoft]"), std::nullopt},
        {"key deleted, then made again",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n[" + kToolbarKey +
                     "]\r\n\"BackBitmap\"=\"old\"\r\n\r\n[-" + kToolbarKey + "]\r\n\r\n[" + kToolbarKey +
                     "]\r\n\"Other\"=\"y\"\r\n"),
         ""},
        {"blank after [ makes the key line invalid",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n[ " + kToolbarKey + "]\r\n\"BackBitmap\"=\"x\"\r\n"),
         std::nullopt},
        {"abbreviated root is another key",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n[HKCU\\" + kToolbar +
                     "]\r\n\"BackBitmap\"=\"x\"\r\n"),
         std::nullopt},
        {"[- HKEY...] deletes nothing",
         toolbarFile("\"BackBitmap\"=\"x\"\r\n\r\n[- HKEY_CURRENT_USER\\Software\\Microsoft]"), "x"},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        const std::string file = dir.file("store.reg");
        writeBytes(file, row.file);
        auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
        // Here openKey must return null. Checking the text instead would mix this up with a key
        // that exists without the value.
        if (!row.text) {
            CHECK(key == nullptr);
            continue;
        }
        REQUIRE(key != nullptr);
        CHECK_EQ(key->readString("BackBitmap"), *row.text);
    }
}

// Compares the complete file after each write, so anything lost, moved or reformatted outside the
// written value fails the test. One key object is used for three different files put under it,
// which also shows that a write starts from what the file holds at that moment.
TEST_CASE(rewritingKeepsWhatIsNotOurs) {
    // Holds near matches that must stay untouched: the same key path and value name under another
    // root, a key deletion, and another value in the right section.
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; Exported by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
        "\"BackBitmap\"=\"machine.bmp\"\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
        "\"Locked\"=dword:00000001\r\n";
    // Holds a value wrapped over two lines, a line that is no valid entry, a comment belonging to
    // the next key, and a sub-key with a value of the same name.
    const std::string tail =
        "\"Blob\"=hex:00,01,02,\\\r\n"
        "  03,04\r\n"
        "# not a comment, skipped by regedit\r\n"
        "; about the next key\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar\\Sub]\r\n"
        "\"BackBitmap\"=\"sub.bmp\"\r\n"
        "\r\n";
    TempDir dir;
    const std::string file = dir.file("store.reg");

    // The value's line is replaced in place; its comment stays on a line of its own.
    writeBytes(file, unicodeFile(head + "\"backbitmap\"=\"old.bmp\" ; mine\r\n" + tail));
    auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    // The file spells the name "backbitmap". The line is found without regard to case, and the new
    // line carries the spelling given here.
    key->writeString("BackBitmap", "new.bmp");
    CHECK_EQ(readBytes(file), unicodeFile(head + "; mine\r\n\"BackBitmap\"=\"new.bmp\"\r\n" + tail));

    // An absent value goes after the key's last value.
    writeBytes(file, unicodeFile(head + tail));
    key->writeString("BackBitmap", "new.bmp");
    // The part of `tail` up to the end of the wrapped value. The new line must go right after it:
    // earlier would split the value from its continuation, later would put it after lines that are
    // not values.
    const std::string blob = "\"Blob\"=hex:00,01,02,\\\r\n  03,04\r\n";
    CHECK_EQ(readBytes(file), unicodeFile(head + blob + "\"BackBitmap\"=\"new.bmp\"\r\n" + tail.substr(blob.size())));

    // A REGEDIT4 file is rewritten as format 5: its ANSI hex(2) becomes UTF-16LE
    // and still reads the same; other lines stay.
    writeBytes(file, ansiFile("REGEDIT4\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\n"
                              "\"Path\"=hex(2):25,54,45,\\\n"
                              "; between\n"
                              "  4d,50,25,00\n"
                              "\"Tag\"=hex(1):61,00 ; last\n"
                              "\"BackBitmap\"=\"old\" ; mine\n"
                              "; kept\n"));
    // Read once before the rewrite, so that the same answer at the end shows the conversion kept
    // the value and not merely that both reads agree on something wrong.
    REQUIRE(key->readString("Path") == "%TEMP%");
    // A line break in the text forces the hex(1) form, so the written value and the converted ones
    // can be compared in the same file.
    key->writeString("BackBitmap", "a\r\nb");
    // The comments inside and behind the values move to lines of their own above them, since the
    // values are written anew. "Tag" shows the widening: 61,00 is a and NUL in ANSI, and becomes
    // 61,00,00,00.
    CHECK_EQ(readBytes(file), unicodeFile("Windows Registry Editor Version 5.00\r\n"
                                          "\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                                          "; between\r\n"
                                          "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
                                          "; last\r\n"
                                          "\"Tag\"=hex(1):61,00,00,00\r\n"
                                          "; mine\r\n"
                                          "\"BackBitmap\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
                                          "; kept\r\n"));
    CHECK_EQ(key->readString("Path"), std::string("%TEMP%"));
}

TEST_CASE(rewritingFilesThatEndOrEscapeOddly) {
    // Files found to lose a value when the store rewrote them: data continued
    // past the file's end, and a REGEDIT4 value name holding an escaped line
    // break. Each time the store writes BackBitmap, the other values stay.
    struct Row {
        const char* label;
        Bytes file;
        std::string name;  // another value of the Toolbar key
        std::string text;  // what it reads
    };
    const std::string r4 = "REGEDIT4\r\n\r\n[" + kToolbarKey + "]\r\n";
    // The names in the third column are the decoded ones: the file holds a backslash and an n, the
    // store's name holds a real line feed. The first two rows have text data without its final NUL
    // or with nothing after the continuation, so the data ends where the lines do.
    const Row rows[] = {
        {"last line continues with a backslash", toolbarFile("\"Blob\"=hex(1):61,00,62,00,\\"), "Blob", "ab"},
        {"backslash, a comment, then the end without a line end",
         unicodeFile("Windows Registry Editor Version 5.00\r\n[" + kToolbarKey +
                     "]\r\n\"Blob\"=hex(2):61,00,\\ ; more\r\n\r\n; nothing came"),
         "Blob", "a"},
        {"REGEDIT4 name with an escaped line feed", ansiFile(r4 + "\"two\\nlines\"=hex(2):61,62,00\r\n"), "two\nlines",
         "ab"},
        {"REGEDIT4 name with an escaped CR, quote and backslash", ansiFile(r4 + "\"a\\r\\\"b\\\\\"=hex(1):63,00\r\n"),
         "a\r\"b\\", "c"},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        const std::string file = dir.file("store.reg");
        writeBytes(file, row.file);
        // Makes sure the value reads properly before the store has written anything; otherwise a
        // later mismatch could not be put down to the rewriting.
        REQUIRE(readValue(file, row.name) == row.text);
        // The first pass adds BackBitmap, as no row has it, and the second replaces it in a file
        // the store wrote itself.
        for (const char* picture : {"C:\\a.bmp", "C:\\b.bmp"}) {
            makeFileStore(file)->createKey(Root::CurrentUser, kToolbar)->writeString("BackBitmap", picture);
            CHECK_EQ(readValue(file, row.name), row.text);
            CHECK_EQ(readValue(file, "BackBitmap"), std::string(picture));
        }
        // A key appended after the value does not become part of it.
        makeFileStore(file)->createKey(Root::CurrentUser, "Software\\Varnel");
        // A data line left open by a trailing backslash would swallow whatever is appended after
        // it, here the new key's line.
        CHECK_EQ(readValue(file, row.name), row.text);
    }
}

// Hands the raw bytes to roundTripFault and expects the empty text, which stands for no fault; no
// store and no folder take part. A new oddity of the format needs just another row.
TEST_CASE(roundTripKeepsEverything) {
    // parse -> write -> parse keeps every key, value and comment, and setting a
    // value changes nothing else; each row is a file that could trip that.
    const std::string h5 = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string tb = "[" + kToolbarKey + "]\r\n";
    struct Row {
        const char* label;
        Bytes file;
    };
    // The rows mix valid and invalid lines on purpose, as lines that the parser rejects must
    // survive a rewrite too. In the CR-only row the last two characters of `tb` are cut off,
    // because they would bring a CR LF into it.
    const Row rows[] = {
        {"header only", unicodeFile("Windows Registry Editor Version 5.00")},
        {"no final line end", unicodeFile(h5 + tb + "\"BackBitmap\"=\"x\"")},
        {"CR only", unicodeFile("Windows Registry Editor Version 5.00\r\r" + tb.substr(0, tb.size() - 2) +
                                "\r\"A\"=hex:01,\\\r  02\r; c\r")},
        {"mixed line ends", unicodeFile(h5 + tb + "\"A\"=\"1\"\n\"B\"=\"2\"\r\r\n\"C\"=hex:01,\\\n  02\r")},
        {"continuation at the end", unicodeFile(h5 + tb + "\"A\"=hex:01,02,\\")},
        {"continuation, comment lines, end", unicodeFile(h5 + tb + "\"A\"=hex:01,\\ ; x\r\n\r\n  ; y\r\n")},
        {"continuation into a key line",
         unicodeFile(h5 + tb + "\"A\"=hex:01,\\\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n\"C\"=\"d\"\r\n")},
        {"REGEDIT4 escaped names", ansiFile("REGEDIT4\r\n\r\n" + tb +
                                            "\"a\\nb\"=hex(2):41,00\r\n\"c\\rd\\q\\\\\"=hex(7):41,00,42,00,00\r\n"
                                            "\"e\\\"f\"=hex(1):43,\\\r\n ; inside\r\n  44\r\n")},
        {"REGEDIT4, Windows-1252",
         ansiFile("REGEDIT4\n[" + kToolbarKey + "]\n\"Zo\xEB\"=hex(1):5a,6f,eb,00\n\"x\"=\"\x80\"\n")},
        {"escapes in names and strings", unicodeFile(h5 + tb + "\"q\\\"\\\\\\n\\r\\z\"=\"a\\qb\\\\\\\"c\\nd\"\r\n")},
        {"control characters in names", unicodeFile(h5 + tb + "\"tab\there\"=\"x\"\r\n\"\x01\"=\"y\"\r\n")},
        {"blanks everywhere", unicodeFile(h5 + "  \t" + tb +
                                          "\t\"A\" \t=\t \"x\"  ; c  \r\n  @ = dword:1 \r\n"
                                          "\"B\"  =  hex(2) : 01\r\n\"C\"=  hex( 2):01\r\n")},
        {"comments after data, deletions, continuations",
         unicodeFile(h5 + tb + "\"A\"=- ; gone\r\n\"B\"=hex:01, \\ ; one\r\n; two\r\n\r\n  02 ; three\r\n# four\r\n")},
        {"deletions of keys and values",
         unicodeFile(h5 + tb + "\"BackBitmap\"=\"a\"\r\n\r\n[-" + kToolbarKey + "]\r\n\r\n[" + kToolbarKey +
                     "\\Sub]\r\n\"x\"=\"y\"\r\n[-HKEY_CURRENT_USER\\Software\\Old]\r\n\"BackBitmap\"=-\r\n")},
        {"key known only through a sub-key", unicodeFile(h5 + "[" + kToolbarKey + "\\Sub]\r\n\"x\"=\"y\"\r\n")},
        {"key in two sections, value in the first",
         unicodeFile(h5 + tb + "\"BackBitmap\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n\r\n" + tb +
                     "\"Z\"=\"2\"\r\n")},
        {"values after an invalid key line",
         unicodeFile(h5 + tb + "\"A\"=\"1\"\r\n" + "[ HKEY_CURRENT_USER\\X]\r\n" + "\"BackBitmap\"=\"lost\"\r\n" +
                     "[-HKEY_CURRENT_USER]\r\n" + "\"C\"=\"3\"\r\n")},
        {"values before any key", unicodeFile(h5 + "\"BackBitmap\"=\"x\"\r\n" + tb)},
        {"invalid value lines",
         unicodeFile(h5 + tb + "\"A\"=dword:123456789\r\n" + "\"B\"=\"a\\0b\"\r\n" + "\"C=\"open\r\n" + "@ \"x\"\r\n" +
                     "\"D\"=hex:1\r\n" + "\"E\"=\"x\" # no\r\n")},
        {"default values", unicodeFile(h5 + tb + "@=\"one\"\r\n\"\"=\"two\"\r\n")},
        {"odd hex types and data",
         unicodeFile(h5 + tb + "\"A\"=hex(0):\r\n\"B\"=HEX(FFFFFFFF):AB\r\n\"C\"=hex(1):61\r\n\"D\"=hex(b):01,02\r\n")},
        {"key lines with ] and text after",
         unicodeFile(h5 + "[HKEY_CURRENT_USER\\A]B] ; c\r\n\"x\"=\"y\"\r\n[HKEY_CURRENT_USER\\C\\]\r\n")},
        {"non-ASCII, NUL and a lone surrogate",
         [] {
             // Ends inside an open quote so that raw units can follow. The é's are written in
             // UTF-8 here, as unicodeFile expects.
             Bytes b = unicodeFile("Windows Registry Editor Version 5.00\r\n[" + kToolbarKey +
                                   "]\r\n\"\xC3\xA9t\xC3\xA9\"=\"");
             // Low byte first: 00 D8 is D800, half of a surrogate pair without its partner, then a
             // NUL, an x, the closing quote and the line end. They are added as bytes because
             // valid UTF-8 cannot express a lone surrogate.
             b.insert(b.end(), {0x00, 0xD8, 0x00, 0x00, 'x', 0x00, '"', 0x00, '\r', 0x00, '\n', 0x00});
             return b;
         }()},
        {"format 5 header in an ANSI file",
         ansiFile("Windows Registry Editor Version 5.00\n" + tb + "\"A\"=hex(1):61,00,00,00\n")},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        CHECK_EQ(varnel::registry::roundTripFault(row.file.data(), row.file.size()), std::string());
    }
}

// Each row puts one obstacle in the way and expects the reason for that one. The reasons follow
// the steps of creating a key, so a row has to let the earlier steps succeed to reach its own.
TEST_CASE(keyThatCannotBeCreatedNamesFileAndReason) {
    // The error names the key, the store file and the reason; nothing is written.
    struct Row {
        const char* label;
        // Makes what is in the way, in the test folder; gives the store file's path.
        std::string (*prepare)(TempDir& dir);
        std::string reason;  // "{folder}": the store file's folder; "{real}": the test folder, links resolved
        // Only a folder nobody may write in needs an ordinary user to refuse;
        // Windows keeps who may write a folder in access lists, not in mode bits.
        bool asOrdinaryUser = false;
    };
    // The preparing functions capture nothing, which lets them be plain function pointers; they
    // get the folder as an argument because a new one is made for each row.
    const Row rows[] = {
        {"file that does not parse",
         [](TempDir& dir) {
             const std::string file = dir.file("store.reg");
             // The header in lower case is not accepted, which makes the whole file invalid
             // although its key line is fine.
             writeBytes(file, ansiFile("regedit4\r\n\r\n[" + kToolbarKey + "]\r\n"));
             return file;
         },
         "the file is not a valid registry file"},
        {"path of a folder",
         [](TempDir& dir) {
             const std::string file = dir.file("store.reg");
             fs::create_directories(file);
             return file;
         },
         "it is a folder"},
        {"read-only file",
         [](TempDir& dir) {
             const std::string file = dir.file("store.reg");
             // A valid file without keys, so that the missing write permission is the one thing in
             // the way. The refusal is expected whoever runs the test, even a user whom mode bits
             // do not stop.
             writeBytes(file, unicodeFile("Windows Registry Editor Version 5.00\r\n"));
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return file;
         },
         "the file is read-only"},
        {"folder in the way of a file",
         [](TempDir& dir) {
             // "plain" is a file where the path needs a folder, so plain/config cannot be made.
             // The error names that folder, which {folder} stands for.
             writeBytes(dir.file("plain"), {});
             return dir.file("plain/config/store.reg");
         },
         "cannot create the folder {folder}: Not a directory"},
        {"folder not writable",
         [](TempDir& dir) {
             // Read and search permission stay, so the folder can be looked into but nothing can
             // be created in it. The lock file comes first and is what the error names.
             fs::create_directories(dir.path() / "locked");
             fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                        fs::perms::group_read | fs::perms::group_exec |
                                                        fs::perms::others_read | fs::perms::others_exec);
             return dir.file("locked/store.reg");
         },
         "cannot create the lock file {real}/locked/store.reg.lock: Permission denied", true},
        {"folder not writable, lock file there",
         [](TempDir& dir) {
             fs::create_directories(dir.path() / "locked");
             // With the lock file already there and writable for everyone, taking the lock needs
             // nothing from the folder. The attempt then gets past the point where the row above
             // stops and fails at writing in the folder. The file must be made before the folder
             // is locked.
             writeBytes(dir.file("locked/store.reg.lock"), {});
             fs::permissions(dir.path() / "locked/store.reg.lock",
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                        fs::perms::group_read | fs::perms::group_exec |
                                                        fs::perms::others_read | fs::perms::others_exec);
             return dir.file("locked/store.reg");
         },
         "cannot write in the folder {real}/locked: Permission denied", true},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
#ifdef _WIN32
        if (row.asOrdinaryUser) continue;
#endif
        TempDir dir;
        const std::string file = row.prepare(dir);
        // Empty for the rows in which no file exists; the comparison after the attempt then shows
        // that none was created.
        const Bytes before = readBytes(file);
        std::string reason = row.reason;
        // The 8 and the 6 below are the lengths of the two placeholders. They are filled in here
        // because the folder's random name is not known when the rows are written.
        if (const std::size_t at = reason.find("{folder}"); at != std::string::npos)
            reason.replace(at, 8, fs::path(file).parent_path().string());
        // The temporary folder may itself be reached through a link. Reasons about the lock and
        // its folder use the resolved path, while the file at the start of the message stays as it
        // was given.
        if (const std::size_t at = reason.find("{real}"); at != std::string::npos)
            reason.replace(at, 6, fs::canonical(dir.path()).string());
        {
            // Lives just for this block, so the comparisons after it and the folder's clean-up
            // fall outside it.
            std::optional<support::AsOrdinaryUser> ordinary;
            if (row.asOrdinaryUser) ordinary.emplace();
            // If the change of user failed, an administrator could still write in the locked
            // folder, and the expected refusal would not come.
            REQUIRE(!ordinary || ordinary->ok());
            CHECK_ERROR(makeFileStore(file)->createKey(Root::CurrentUser, kToolbar), cannotOpen(file, reason));
        }
        CHECK(readBytes(file) == before);
        // Opening reports the same obstacles as a missing key, by returning null, and raises
        // nothing.
        CHECK(makeFileStore(file)->openKey(Root::CurrentUser, kToolbar) == nullptr);
    }
}

// Uses files that come close to a valid one, since a file wrongly taken as valid would be
// rewritten and its contents lost. openKey must see no key, createKey must raise, and the bytes
// must stay.
TEST_CASE(unparseableFileIsLeftAlone) {
    struct Row {
        const char* label;
        Bytes file;
    };
    const std::string body = "\r\n\r\n[" + kToolbarKey + "]\r\n\"BackBitmap\"=\"x\"\r\n";
    Bytes noBom = unicodeFile("Windows Registry Editor Version 5.00" + body);
    // Takes off the two bytes of the byte order mark and leaves proper UTF-16LE text behind it.
    noBom.erase(noBom.begin(), noBom.begin() + 2);
    Bytes oddLength = unicodeFile("Windows Registry Editor Version 5.00" + body);
    // One extra byte makes the length odd, so the last unit is only half there.
    oddLength.push_back('x');
    const Row rows[] = {
        {"empty file", {}},
        {"header in lower case", ansiFile("regedit4" + body)},
        {"header in upper case", unicodeFile("WINDOWS REGISTRY EDITOR VERSION 5.00" + body)},
        {"blank line before the header", unicodeFile("\r\nWindows Registry Editor Version 5.00" + body)},
        {"UTF-8 with BOM", ansiFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00" + body)},
        {"UTF-16 without BOM", noBom},
        {"odd number of UTF-16 bytes", oddLength},
        {"REGEDIT5", ansiFile("REGEDIT5" + body)},
        {"Win3.1 format", ansiFile("REGEDIT\r\nHKEY_CLASSES_ROOT\\.txt = txtfile\r\n")},
        {"binary garbage", Bytes{0x00, 0x9F, 0xFF, 0x10, 0x0D}},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        const std::string file = dir.file("store.reg");
        writeBytes(file, row.file);
        auto store = makeFileStore(file);
        CHECK(store->openKey(Root::CurrentUser, kToolbar) == nullptr);
        CHECK_ERROR(store->createKey(Root::CurrentUser, kToolbar),
                    cannotOpen(file, "the file is not a valid registry file"));
        CHECK(readBytes(file) == row.file);
    }

    // A key opened before the file went bad: the write is refused, the file kept.
    TempDir dir;
    const std::string file = dir.file("store.reg");
    auto key = makeFileStore(file)->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    // The key object stays in use while the file under it is replaced by the one with the
    // lower-case header.
    writeBytes(file, rows[1].file);
    // Reading does not raise here: a file that cannot be parsed reads like one without the value.
    // Writing must raise instead, because it would otherwise have to replace contents it could not
    // understand.
    CHECK_EQ(key->readString("BackBitmap"), std::string());
    CHECK_ERROR(key->writeString("BackBitmap", "x"), kFailedToSet);
    CHECK(readBytes(file) == rows[1].file);
}

TEST_CASE(refusedWrites) {
    // The key opens, the write is refused and nothing changes, whoever we are:
    // a read-only file, and a folder nobody may write in.
    for (const bool readOnlyFolder : {false, true}) {
        check::context() = readOnlyFolder ? "read-only folder" : "read-only file";
#ifdef _WIN32
        if (readOnlyFolder) continue;  // Windows keeps who may write a folder in access lists.
#endif
        TempDir dir;
        fs::create_directories(dir.path() / "config");
        const std::string file = dir.file("config/store.reg");
        // The file is written before any permission is taken away; afterwards the test could not
        // place it in the folder either.
        writeBytes(file, toolbarFile("\"BackBitmap\"=\"old.bmp\""));
        const Bytes before = readBytes(file);
        const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        // The folder keeps its search permission. Without it the file could not be reached at all,
        // and the test would fail at opening and not at writing.
        if (readOnlyFolder)
            fs::permissions(dir.path() / "config",
                            readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
        else
            fs::permissions(file, readOnly);
        // Declared after `dir`, so it ends before the folder is cleaned up.
        std::optional<support::AsOrdinaryUser> ordinary;
        if (readOnlyFolder) ordinary.emplace();
        REQUIRE(!ordinary || ordinary->ok());
        // Opening needs read access alone and succeeds in both cases; the refusal belongs to
        // writeString.
        auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
        REQUIRE(key != nullptr);
        CHECK_ERROR(key->writeString("BackBitmap", "new.bmp"), kFailedToSet);
        CHECK_EQ(key->readString("BackBitmap"), std::string("old.bmp"));
        CHECK(readBytes(file) == before);
    }
}

// Runs one thread per path, each with its own store and its own value names, then counts the
// values that were reported as written but are not in the file. Without a lock around reading and
// rewriting, one writer would put back a file that lacks what another had just added.
TEST_CASE(writersLoseNothing) {
    // Store objects, as running copies of the program have, each writing values
    // of its own; every write reads and rewrites the whole file. Reached through
    // different paths to one file, they still take turns.
    struct Row {
        const char* label;
        // The writers in the second row reach the file through a linked folder, a linked file and
        // the plain path. A lock named after the path as given would be a different one for each
        // of them.
        std::vector<std::string> paths;  // one writer each, relative to the test folder
        bool throughLinks;
    };
    const Row rows[] = {
        {"one path", {"real/store.reg", "real/store.reg"}, false},
        {"a linked folder and a linked file", {"linked/store.reg", "alias.reg", "real/store.reg"}, true},
    };
    constexpr int kWrites = 30;
    std::string noLinks;
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        fs::create_directories(dir.path() / "real");
        // Not every system lets an ordinary user make links. The first row can do without them and
        // still runs; the second is left out and its reason kept.
        bool linked = true;
        try {
            fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
            fs::create_symlink(dir.path() / "real" / "store.reg", dir.path() / "alias.reg");  // dangling at first
        } catch (const fs::filesystem_error& e) {
            linked = false;
            if (row.throughLinks) {
                noLinks = std::string("symbolic links cannot be made here: ") + e.what();
                continue;
            }
        }

        // Counted up by several threads at once, so it has to be atomic.
        std::atomic<int> acknowledged{0};
        // One inner vector per writer, made to full size before the threads start. vector<bool>
        // packs its flags into shared words, so two threads writing neighbouring flags of a single
        // vector would be a data race.
        std::vector<std::vector<bool>> done(row.paths.size(), std::vector<bool>(kWrites, false));
        std::vector<std::thread> writers;
        for (std::size_t w = 0; w < row.paths.size(); ++w) {
            // `w` is copied because the loop changes it while the threads run. The rest is taken
            // by reference and stays alive until the threads are joined below.
            writers.emplace_back([&, w] {
                auto store = makeFileStore(dir.file(row.paths[w]));
                for (int i = 0; i < kWrites; ++i) {
                    // An exception that left the thread's function would end the whole program. A
                    // failed write is caught instead, stays unmarked in `done` and makes the total
                    // too small.
                    try {
                        // The writer's number gives the letter: writer 0 writes A0 to A29, writer
                        // 1 B0 to B29. No two writers touch the same value, so a missing one can
                        // only have been lost, not overwritten.
                        store->createKey(Root::CurrentUser, kToolbar)
                            ->writeString(valueName(static_cast<char>('A' + w), i), "value " + std::to_string(i));
                        // Set after writeString has returned, so the flag means that the store
                        // reported this write as done.
                        done[w][static_cast<std::size_t>(i)] = true;
                        ++acknowledged;
                    } catch (const varnel::Error&) {}
                }
            });
        }
        // The flags are plain data; they may be read once the threads that set them have been
        // joined.
        for (std::thread& t : writers) t.join();
        // The turns must also be granted in the end: 2 writers make 60 writes and 3 make 90, and
        // none may give up with an error.
        CHECK_EQ(acknowledged.load(), static_cast<int>(row.paths.size()) * kWrites);

        const std::string file = dir.file("real/store.reg");
        auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
        REQUIRE(key != nullptr);
        int lost = 0;
        for (std::size_t w = 0; w < row.paths.size(); ++w) {
            for (int i = 0; i < kWrites; ++i) {
                const bool present =
                    key->readString(valueName(static_cast<char>('A' + w), i)) == "value " + std::to_string(i);
                // Counts a value just when its write was reported as done and it is absent or
                // wrong now.
                lost += done[w][static_cast<std::size_t>(i)] && !present;
            }
        }
        CHECK_EQ(lost, 0);
        // The links are still links; beside the file only its lock remains.
        CHECK(!linked || fs::is_symlink(dir.path() / "linked"));
        CHECK(!linked || fs::is_symlink(dir.path() / "alias.reg"));
        // A store that replaced the link and not its target would fail the two checks above; a
        // temporary file left over would show up in this list.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path() / "real"))
            names.push_back(entry.path().filename().string());
        // The order in which a folder lists its entries is not specified, so the names are sorted
        // before they are compared.
        std::sort(names.begin(), names.end());
        CHECK((names == std::vector<std::string>{"store.reg", "store.reg.lock"}));
    }
    // Comes after the loop, so that the row without links has been checked before the test is
    // reported as skipped.
    if (!noLinks.empty()) SKIP(noLinks);
}

#ifdef _WIN32
namespace {

// A key of the test's own under HKEY_CURRENT_USER, removed with everything in
// it afterwards; the browser's own key is never touched.
class ScratchKey {
public:
    // The process id keeps test programs running at once apart. Ids are used again, so a key left
    // by an earlier run under the same id is removed before the tests start.
    ScratchKey() : path_("Software\\Keltmoor\\VarnelTest-" + std::to_string(GetCurrentProcessId())) { remove(); }
    ~ScratchKey() { remove(); }
    const std::string& path() const { return path_; }
    // Widens character by character, which is right because the path consists of ASCII characters.
    std::wstring widePath() const { return std::wstring(path_.begin(), path_.end()); }

private:
    // Deletes the key with its sub-keys and values. The result is ignored, since at the first call
    // there is normally no key to delete.
    void remove() { RegDeleteTreeW(HKEY_CURRENT_USER, widePath().c_str()); }
    std::string path_;
};

// The value as the registry holds it, read without the store: its type and bytes.
std::pair<DWORD, Bytes> rawValue(const ScratchKey& scratch, const wchar_t* name) {
    HKEY key = nullptr;
    // A key that cannot be opened gives type 0 and no bytes, which matches none of the expected
    // results.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, scratch.widePath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    Bytes data;
    // The first call asks for type and size without a buffer, the second fetches the data into one
    // of that size.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    return {type, data};
}

// Creates the key if needed and stores the bytes as given, so tests can set up types and
// unterminated texts that the store's writeString does not produce.
void setRawValue(const ScratchKey& scratch, const wchar_t* name, DWORD type, const Bytes& data) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, scratch.widePath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// UTF-16LE bytes of the text with its terminating NUL, as REG_SZ stores it.
Bytes utf16z(const std::u16string& text) {
    Bytes out;
    // The NUL is appended as a character of its own, so the empty text gives the two bytes 00 00.
    // NULs inside the text are kept, because the string carries its length.
    for (const char16_t c : text + u'\0') {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

}  // namespace

TEST_CASE(windowsStoreWritesAndReadsTheSystemRegistry) {
    // Texts are UTF-8 in the program and UTF-16 in the registry: every
    // character arrives, a character beyond U+FFFF as its surrogate pair.
    struct Row {
        const char* label;
        std::string utf8;
        std::u16string utf16;
    };
    // U+1F3A8 lies F3A8h above 10000h: the upper ten bits give D83C, the lower ten DFA8, stored as
    // 3C D8 A8 DF.
    const Row rows[] = {
        {"plain path", "C:\\Pictures\\toolbar.bmp", u"C:\\Pictures\\toolbar.bmp"},
        {"empty text (no picture)", "", u""},
        {"accents, CJK and a character beyond U+FFFF", "Z:\\\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x8E\xA8.bmp",
         u"Z:\\\u00E9 \u65E5\u672C\\\U0001F3A8.bmp"},
    };
    ScratchKey scratch;
    auto store = varnel::registry::makeWindowsStore();
    CHECK(store->openKey(Root::CurrentUser, scratch.path()) == nullptr);  // opening never creates
    for (const Row& row : rows) {
        check::context() = row.label;
        // Makes the key for the first row and opens the existing one for the others, whose value
        // is then replaced.
        auto key = store->createKey(Root::CurrentUser, scratch.path());
        REQUIRE(key != nullptr);
        key->writeString("BackBitmap", row.utf8);
        // Read around the store: if its writing and reading had the same conversion error, reading
        // back through the store alone would not show it.
        const auto [type, bytes] = rawValue(scratch, L"BackBitmap");
        CHECK_EQ(type, static_cast<DWORD>(REG_SZ));
        CHECK_EQ(bytes, utf16z(row.utf16));
        auto again = store->openKey(Root::CurrentUser, scratch.path());
        REQUIRE(again != nullptr);
        CHECK_EQ(again->readString("BackBitmap"), row.utf8);
        CHECK_EQ(again->readString("backbitmap"), row.utf8);  // value names ignore case
    }
}

TEST_CASE(windowsStoreReadsWhatOthersWrote) {
    struct Row {
        const char* label;
        DWORD type;
        Bytes data;
        std::string expected;  // "!" : the data type is refused
    };
    // The text with a NUL inside is given its length, 5 + 1 + 4 = 10, because the string would
    // otherwise stop at the NUL. The binary row holds what would read as "AB" in UTF-16LE, so it
    // is the type that is refused and not the bytes.
    const Row rows[] = {
        {"text", REG_SZ, utf16z(u"a.bmp"), "a.bmp"},
        {"text without its NUL", REG_SZ, Bytes{'a', 0, '.', 0, 'b', 0}, "a.b"},
        {"text cut at its first NUL", REG_SZ, utf16z(std::u16string(u"a.bmp\0rest", 10)), "a.bmp"},
        {"expandable text, taken literally", REG_EXPAND_SZ, utf16z(u"%USERPROFILE%\\a.bmp"), "%USERPROFILE%\\a.bmp"},
        {"no data", REG_SZ, Bytes{}, ""},
        {"a number", REG_DWORD, Bytes{1, 0, 0, 0}, "!"},
        {"binary data", REG_BINARY, Bytes{0x41, 0, 0x42, 0}, "!"},
    };
    ScratchKey scratch;
    for (const Row& row : rows) {
        check::context() = row.label;
        // Also creates the scratch key on the first row, which is why openKey is enough
        // afterwards.
        setRawValue(scratch, L"BackBitmap", row.type, row.data);
        auto key = varnel::registry::makeWindowsStore()->openKey(Root::CurrentUser, scratch.path());
        REQUIRE(key != nullptr);
        if (row.expected == "!")
            CHECK_ERROR(key->readString("BackBitmap"), kInvalidType);
        else
            CHECK_EQ(key->readString("BackBitmap"), row.expected);
    }
    auto key = varnel::registry::makeWindowsStore()->openKey(Root::CurrentUser, scratch.path());
    // The key exists and holds BackBitmap from the last row, but an unknown name still reads as
    // the empty text and raises nothing.
    CHECK_EQ(key->readString("NoSuchValue"), std::string());
}

TEST_CASE(windowsStoreNamesTheKeyItCannotCreate) {
    // A key name longer than the registry allows (255 characters) is refused:
    // the error names the key and gives the system's reason.
    const std::string path = "Software\\" + std::string(300, 'x');
    try {
        varnel::registry::makeWindowsStore()->createKey(Root::CurrentUser, path);
        // Reached if createKey returns without an error, which would otherwise let the test pass
        // unnoticed.
        check::fail(__FILE__, __LINE__, "the key was created");
    } catch (const varnel::Error& e) {
        // The system's reason depends on its language, so the text is compared exactly up to the
        // colon and space, and after that it just has to go on. Unlike the file store's message,
        // this one names no file.
        const std::string text = e.what();
        const std::string start = "Cannot open the registry key 'HKEY_CURRENT_USER\\" + path + "': ";
        CHECK_EQ(text.substr(0, start.size()), start);
        CHECK(text.size() > start.size());
    }
}
#endif

int main(int argc, char** argv) { return check::runAll(argc, argv); }
