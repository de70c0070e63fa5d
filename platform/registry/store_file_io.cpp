// The store file's reads and writes (see store_file_io.h): the file layer does
// the work, this file says what went wrong in the store's words.
#include "platform/registry/store_file_io.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "files/file_io.h"

namespace varnel::registry::fileio {

namespace {

namespace fs = std::filesystem;

// Links to links are followed this far, as the system does before it gives up.
constexpr int kMaxLinks = 40;

// Paths are UTF-8 on every system; std::filesystem takes them as such only
// through char8_t.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string textOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// What the status (and its error) says is there instead of a file, when
// something is: "it is a folder" or "it is not a file"; empty for a file, or
// for nothing.
std::string notAFile(const fs::file_status& status, const std::error_code& ec) {
    if (ec || !fs::exists(status) || fs::is_regular_file(status)) return {};
    return fs::is_directory(status) ? "it is a folder" : "it is not a file";
}

// The same for what is at `path`.
std::string notAFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(pathOf(path), ec);
    return notAFile(status, ec);
}

}  // namespace

ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    // A store file has no size limit of its own.
    switch (readWholeFile(path, std::numeric_limits<std::uint64_t>::max() - 1, bytes)) {
    case WholeFile::Read: return ReadStatus::Ok;
    case WholeFile::Missing: return ReadStatus::Missing;
    case WholeFile::Refused:
    case WholeFile::TooLarge: break;
    }
    why = notAFile(path);
    if (why.empty()) why = lastReadFailureReason();
    return ReadStatus::Failed;
}

bool writeTarget(const std::string& path, std::string& target, std::string& why) {
    fs::path file = pathOf(path);
    std::error_code ec;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        // Only the store's own folder is created, never one a link points into.
        if (links == 0) {
            if (!fs::create_directories(folder, ec) && ec) {
                why = "cannot create the folder " + textOf(folder) + ": " + ec.message();
                return false;
            }
            // An existing file: itself, wherever links lead.
            if (std::string existing = resolvedName(path); !existing.empty()) {
                target = std::move(existing);
                return true;
            }
        }
        const std::string realFolder = resolvedName(textOf(folder));
        if (realFolder.empty()) {
            why = "cannot open the folder " + textOf(folder) + ": " + lastReadFailureReason();
            return false;
        }
        file = pathOf(realFolder) / file.filename();
        // A link to nothing leads to the file the store is to create.
        if (!fs::is_symlink(fs::symlink_status(file, ec))) {
            target = textOf(file);
            return true;
        }
        const fs::path link = fs::read_symlink(file, ec);
        if (ec) {
            why = "cannot follow the link " + textOf(file) + ": " + ec.message();
            return false;
        }
        file = link.is_absolute() ? link : pathOf(realFolder) / link;
    }
    why = "cannot follow the link " + path + ": " + std::generic_category().message(ELOOP);
    return false;
}

bool replaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(pathOf(target), ec);
    why = notAFile(status, ec);
    if (!why.empty()) return false;
    // A file nobody may write is read-only for us too, even with the rights to
    // replace it (the file layer refuses it as well, in the system's words).
    const fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (!ec && fs::exists(status) && (status.permissions() & anyWrite) == fs::perms::none) {
        why = "the file is read-only";
        return false;
    }
    OutputRules rules;
    rules.durable = true;
    rules.newFileMode = 0644;
    OutputFile out(target, rules);
    out.write(0, bytes.data(), bytes.size());
    if (out.commit()) return true;
    switch (out.failedStep()) {
    case OutputStep::Target: why = out.failure(); break;
    case OutputStep::Temporary:
        why = "cannot write in the folder " + textOf(pathOf(target).parent_path()) + ": " + out.failure();
        break;
    case OutputStep::Writing: why = "cannot write the file: " + out.failure(); break;
    case OutputStep::Placing: why = "cannot replace the file: " + out.failure(); break;
    }
    return false;
}

}  // namespace varnel::registry::fileio
