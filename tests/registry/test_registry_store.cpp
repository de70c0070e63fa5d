// The file store: opening rules, value types, the files regedit writes and
// reads, keeping what is not ours, refused writes, and two writers at once.

#include "check.h"

#include "platform/core/error.h"
#include "platform/registry/registry_store.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using varnel::registry::Key;
using varnel::registry::makeFileStore;
using varnel::registry::Root;
using Bytes = std::vector<std::uint8_t>;

namespace {

// "A7": the name of a value the writer with tag 'A' writes.
std::string valueName(char tag, int i)
{
    std::string name{tag};
    name += std::to_string(i);
    return name;
}

const std::string kToolbar = "Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::string kInvalidType = "Invalid data type for 'BackBitmap'";
const std::string kFailedToSet = "Failed to set data for 'BackBitmap'";

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("varnel-registry-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text as regedit's format 5 stores it: BOM FF FE, then UTF-16LE (ASCII text here).
Bytes unicodeFile(const std::string& text)
{
    Bytes out{0xFF, 0xFE};
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

Bytes ansiFile(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A format 5 file with the toolbar key and the given lines under it.
Bytes toolbarFile(const std::string& valueLines)
{
    return unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                       + valueLines + "\r\n");
}


}  // namespace

TEST_CASE(openingRules)
{
    TempDir dir;
    const std::string file = dir.file("config/store.reg");  // the folder does not exist yet
    auto store = makeFileStore(file);

    // Opening never creates anything.
    CHECK(store->openKey(Root::CurrentUser, kToolbar) == nullptr);
    CHECK(!fs::exists(dir.path() / "config"));

    // Creating makes the key and the keys above it; siblings stay absent.
    auto key = store->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    CHECK_EQ(key->readString("BackBitmap"), std::string());
    CHECK(store->openKey(Root::CurrentUser, kToolbar) != nullptr);
    CHECK(store->openKey(Root::CurrentUser, "Software\\Microsoft") != nullptr);
    CHECK(store->openKey(Root::CurrentUser, "software\\MICROSOFT\\internet explorer\\TOOLBAR") != nullptr);
    CHECK(store->openKey(Root::CurrentUser, "Software\\Microsoft\\Internet Explorer\\Other") == nullptr);

    // An existing key is opened as it is: the file is not rewritten.
    const Bytes before = readBytes(file);
    const auto modified = fs::last_write_time(file);
    REQUIRE(store->createKey(Root::CurrentUser, "Software\\Microsoft") != nullptr);
    CHECK(readBytes(file) == before);
    CHECK(fs::last_write_time(file) == modified);

    // A value is absent until written; "Delete Image" writes the empty text.
    key->writeString("BackBitmap", "");
    CHECK_EQ(store->openKey(Root::CurrentUser, kToolbar)->readString("BackBitmap"), std::string());
    CHECK(readBytes(file) != before);

    // A folder where the file should be: no key can be opened or created.
    fs::create_directories(dir.path() / "folder.reg");
    auto onFolder = makeFileStore(dir.file("folder.reg"));
    CHECK(onFolder->openKey(Root::CurrentUser, kToolbar) == nullptr);
    CHECK(onFolder->createKey(Root::CurrentUser, kToolbar) == nullptr);
    CHECK(fs::is_directory(dir.path() / "folder.reg"));
}

TEST_CASE(readingValueTypes)
{
    struct Row {
        const char* label;
        std::string lines;               // under the toolbar key
        std::optional<std::string> text; // nullopt: raises the invalid-data-type error
    };
    const Row rows[] = {
        {"REG_SZ with escapes", "\"BackBitmap\"=\"C:\\\\Pics\\\\say \\\"hi\\\".bmp\"", "C:\\Pics\\say \"hi\".bmp"},
        {"REG_SZ empty", "\"BackBitmap\"=\"\"", ""},
        {"absent value", "\"Other\"=\"x\"", ""},
        {"REG_EXPAND_SZ read literally",
         "\"BackBitmap\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,5c,00,61,00,00,00",
         "%WINDIR%\\a"},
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
        {"value of a sub-key", "\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar\\Sub]\r\n"
                               "\"BackBitmap\"=\"sub\"", ""},
    };
    for (const Row& row : rows) {
        check::context() = row.label;
        TempDir dir;
        const std::string file = dir.file("store.reg");
        writeBytes(file, toolbarFile(row.lines));
        auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
        REQUIRE(key != nullptr);
        if (row.text)
            CHECK_EQ(key->readString("BackBitmap"), *row.text);
        else
            CHECK_ERROR(key->readString("BackBitmap"), kInvalidType);
    }
}

TEST_CASE(exactBytesOfANewFile)
{
    TempDir dir;
    const std::string file = dir.file("store.reg");
    auto key = makeFileStore(file)->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    key->writeString("BackBitmap", "C:\\Pics\\say \"hi\".bmp");

    const Bytes bytes = readBytes(file);
    REQUIRE(bytes.size() > 8);
    CHECK_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0xFF, 0xFE, 'W', 0, 'i', 0, 'n', 0}));
    CHECK_EQ(bytes, unicodeFile("Windows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                                "\"BackBitmap\"=\"C:\\\\Pics\\\\say \\\"hi\\\".bmp\"\r\n"
                                "\r\n"));

    // A text with line breaks cannot be quoted: hex(1): UTF-16LE with its NUL,
    // wrapped before column 80 with ",\" and two spaces.
    key->writeString("BackBitmap", "First line\r\nSecond line");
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
    const Bytes tail{'"', 0, 0xE9, 0, '"', 0, '\r', 0, '\n', 0, '\r', 0, '\n', 0};
    REQUIRE(accented.size() > tail.size());
    CHECK_EQ(Bytes(accented.end() - static_cast<std::ptrdiff_t>(tail.size()), accented.end()), tail);
    CHECK_EQ(key->readString("BackBitmap"), std::string("\xC3\xA9"));
}

TEST_CASE(readingRegeditStyles)
{
    struct Row {
        const char* label;
        Bytes file;
        std::optional<std::string> text;  // nullopt: the toolbar key does not exist
    };
    const Row rows[] = {
        {"REGEDIT4, ANSI Windows-1252, LF",
         ansiFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\n"
                  "\"BackBitmap\"=\"C:\\\\Zo\xEB.bmp\"\n"),
         "C:\\Zo\xC3\xAB.bmp"},
        {"REGEDIT4, UTF-8, CR only",
         ansiFile("REGEDIT4\r\r[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r"
                  "\"BackBitmap\"=\"Zo\xC3\xAB\"\r"),
         "Zo\xC3\xAB"},
        {"REGEDIT4, hex(2) in ANSI bytes",
         ansiFile("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                  "\"BackBitmap\"=hex(2):25,54,45,4d,50,25,5c,61,00\r\n"),
         "%TEMP%\\a"},
        {"format 5, LF, header with leading blanks, no blank line",
         unicodeFile(" \tWindows Registry Editor Version 5.00\n"
                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\n"
                     "\"BackBitmap\"=\"x\""),
         "x"},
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
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                     "\"BackBitmap\"=\"old\"\r\n\r\n"
                     "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                     "\"Other\"=\"y\"\r\n"),
         ""},
        {"blank after [ makes the key line invalid",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n"
                     "[ HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                     "\"BackBitmap\"=\"x\"\r\n"),
         std::nullopt},
        {"abbreviated root is another key",
         unicodeFile("Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKCU\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n\"BackBitmap\"=\"x\"\r\n"),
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
        if (!row.text) {
            CHECK(key == nullptr);
            continue;
        }
        REQUIRE(key != nullptr);
        CHECK_EQ(key->readString("BackBitmap"), *row.text);
    }
}

TEST_CASE(rewritingKeepsWhatIsNotOurs)
{
    const std::string head = "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "; Exported by hand\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                             "\"BackBitmap\"=\"machine.bmp\"\r\n"
                             "\r\n"
                             "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                             "\"Locked\"=dword:00000001\r\n";
    const std::string tail = "\"Blob\"=hex:00,01,02,\\\r\n"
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
    key->writeString("BackBitmap", "new.bmp");
    CHECK_EQ(readBytes(file), unicodeFile(head + "; mine\r\n\"BackBitmap\"=\"new.bmp\"\r\n" + tail));

    // An absent value goes after the key's last value.
    writeBytes(file, unicodeFile(head + tail));
    key->writeString("BackBitmap", "new.bmp");
    const std::string blob = "\"Blob\"=hex:00,01,02,\\\r\n  03,04\r\n";
    CHECK_EQ(readBytes(file), unicodeFile(head + blob + "\"BackBitmap\"=\"new.bmp\"\r\n" + tail.substr(blob.size())));

    // A REGEDIT4 file is rewritten as format 5: its ANSI hex(2) becomes UTF-16LE
    // and still reads the same; other lines stay.
    writeBytes(file, ansiFile("REGEDIT4\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\n"
                              "\"Path\"=hex(2):25,54,45,4d,50,25,00\n"
                              "\"BackBitmap\"=\"old\" ; mine\n"
                              "; kept\n"));
    REQUIRE(key->readString("Path") == "%TEMP%");
    key->writeString("BackBitmap", "a\r\nb");
    CHECK_EQ(readBytes(file),
             unicodeFile("Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                         "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
                         "; mine\r\n"
                         "\"BackBitmap\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
                         "; kept\r\n"));
    CHECK_EQ(key->readString("Path"), std::string("%TEMP%"));
}

TEST_CASE(unparseableFileIsLeftAlone)
{
    struct Row {
        const char* label;
        Bytes file;
    };
    const std::string body = "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                             "\"BackBitmap\"=\"x\"\r\n";
    Bytes noBom = unicodeFile("Windows Registry Editor Version 5.00" + body);
    noBom.erase(noBom.begin(), noBom.begin() + 2);
    Bytes oddLength = unicodeFile("Windows Registry Editor Version 5.00" + body);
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
        CHECK(store->createKey(Root::CurrentUser, kToolbar) == nullptr);
        CHECK(store->createKey(Root::CurrentUser, "Software\\Varnel") == nullptr);
        CHECK(readBytes(file) == row.file);
    }

    // A key opened before the file went bad: the write is refused, the file kept.
    TempDir dir;
    const std::string file = dir.file("store.reg");
    auto key = makeFileStore(file)->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    writeBytes(file, rows[1].file);
    CHECK_EQ(key->readString("BackBitmap"), std::string());
    CHECK_ERROR(key->writeString("BackBitmap", "x"), kFailedToSet);
    CHECK(readBytes(file) == rows[1].file);
}

TEST_CASE(refusedWritesOnReadOnlyFile)
{
    TempDir dir;
    const std::string file = dir.file("store.reg");
    writeBytes(file, toolbarFile("\"BackBitmap\"=\"old.bmp\""));
    const Bytes before = readBytes(file);

    // A read-only file: the key opens, the write is refused and nothing changes,
    // whoever we are.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto store = makeFileStore(file);
    auto key = store->createKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    CHECK_ERROR(key->writeString("BackBitmap", "new.bmp"), kFailedToSet);
    CHECK_EQ(key->readString("BackBitmap"), std::string("old.bmp"));
    CHECK(store->createKey(Root::CurrentUser, "Software\\Varnel") == nullptr);
    CHECK(readBytes(file) == before);
}

TEST_CASE(refusedWritesInReadOnlyFolder)
{
#ifdef _WIN32
    SKIP("Windows has no read-only folders");
#else
    if (::geteuid() == 0)
        SKIP("a read-only folder does not stop the superuser");
    TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directories(folder);
    const std::string lockedFile = (folder / "store.reg").string();
    writeBytes(lockedFile, toolbarFile("\"BackBitmap\"=\"old.bmp\""));
    const Bytes before = readBytes(lockedFile);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    auto lockedKey = makeFileStore(lockedFile)->openKey(Root::CurrentUser, kToolbar);
    REQUIRE(lockedKey != nullptr);
    CHECK_ERROR(lockedKey->writeString("BackBitmap", "new.bmp"), kFailedToSet);
    CHECK(makeFileStore((folder / "new.reg").string())->createKey(Root::CurrentUser, kToolbar) == nullptr);
    CHECK(readBytes(lockedFile) == before);
#endif
}

TEST_CASE(twoWritersLoseNothing)
{
    TempDir dir;
    const std::string file = dir.file("store.reg");
    constexpr int kWrites = 40;

    // Two stores, as two running copies have: each writes values of its own,
    // every write reading and rewriting the whole file.
    std::atomic<int> failures{0};
    const auto writer = [&](char tag) {
        auto store = makeFileStore(file);
        for (int i = 0; i < kWrites; ++i) {
            auto key = store->createKey(Root::CurrentUser, kToolbar);
            if (!key) {
                ++failures;
                continue;
            }
            try {
                key->writeString(valueName(tag, i), "value " + std::to_string(i));
            } catch (const varnel::Error&) {
                ++failures;
            }
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();
    CHECK_EQ(failures.load(), 0);

    auto key = makeFileStore(file)->openKey(Root::CurrentUser, kToolbar);
    REQUIRE(key != nullptr);
    int missing = 0;
    for (char tag : {'A', 'B'}) {
        for (int i = 0; i < kWrites; ++i)
            missing += key->readString(valueName(tag, i)) != "value " + std::to_string(i);
    }
    CHECK_EQ(missing, 0);
    // Only the store and its lock file remain: no temporary files are left.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++files;
    CHECK_EQ(files, 2);
}

int main(int argc, char** argv)
{
    return check::runAll(argc, argv);
}
