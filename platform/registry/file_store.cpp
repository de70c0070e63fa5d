// The registry store kept in a file in the registry export format.

#include <algorithm>

#include "core/error.h"
#include "files/file_io.h"
#include "platform/registry/reg_document.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/store_file_io.h"

namespace varnel::registry {

namespace {

// The full path of a key as the file writes it. A leading or trailing "\" of
// the relative path is dropped.
std::string fullPath(Root, std::string path) {
    if (!path.empty() && path.front() == '\\') path.erase(path.begin());
    if (!path.empty() && path.back() == '\\') path.pop_back();
    std::string full = "HKEY_CURRENT_USER";
    if (!path.empty()) full += "\\" + path;
    return full;
}

// The store file as it is now. nullopt, with the reason in `why`, when it cannot
// be read or parsed; a missing file is an empty store when `missingIsEmpty`.
std::optional<RegDocument> load(const std::string& file, bool missingIsEmpty, std::string& why) {
    std::vector<std::uint8_t> bytes;
    switch (fileio::readFile(file, bytes, why)) {
    case fileio::ReadStatus::Ok: break;
    case fileio::ReadStatus::Missing:
        if (missingIsEmpty) return RegDocument{};
        why = "the file does not exist";
        return std::nullopt;
    case fileio::ReadStatus::Failed: return std::nullopt;
    }
    std::optional<RegDocument> doc = RegDocument::parse(bytes);
    if (!doc) why = "the file is not a valid registry file";
    return doc;
}

// Runs `change` on the store file under the lock, as it is at that moment, and
// writes the result back when `change` asks for it. False, with the reason in
// `why`, when the file cannot be locked, read, parsed or written; a file that
// does not parse is never written over.
template <class Change>
bool update(const std::string& file, std::string& why, Change change) {
    std::string target;
    if (!fileio::writeTarget(file, target, why)) return false;
    const FileLock lock(target + ".lock");
    if (!lock.locked()) {
        why = lock.failure();
        return false;
    }
    std::optional<RegDocument> doc = load(target, true, why);
    if (!doc) return false;
    bool write = false;
    if (!change(*doc, write)) return false;
    return !write || fileio::replaceFile(target, doc->write(), why);
}

class FileKey final : public Key {
public:
    FileKey(std::string file, std::string keyPath) : file_(std::move(file)), keyPath_(std::move(keyPath)) {}

    // Each call reads the file afresh: another running copy may have changed it.
    std::string readString(const std::string& name) override {
        std::string why;
        const std::optional<RegDocument> doc = load(file_, false, why);
        if (!doc) return {};
        const std::optional<RegValue> value = doc->value(keyPath_, name);
        if (!value || value->data.empty()) return {};
        if (value->type != ValueType::String && value->type != ValueType::ExpandString)
            throw Error(msg::invalidDataType(name));
        std::u16string units = text::unitsFromLe(value->data.data(), value->data.size());
        units.erase(std::min(units.find(u'\0'), units.size()));
        return text::utf16ToUtf8(units);
    }

    // A file that no longer parses, or a key deleted meanwhile, refuses the
    // write, as the registry does for a deleted key.
    void writeString(const std::string& name, const std::string& value) override {
        std::string why;
        const bool written = update(
            file_, why, [&](RegDocument& doc, bool& write) { return write = doc.setString(keyPath_, name, value); });
        if (!written) throw Error(msg::failedToSetData(name));
    }

private:
    std::string file_;
    std::string keyPath_;
};

class FileStore final : public Store {
public:
    explicit FileStore(std::string file) : file_(std::move(file)) {}

    std::unique_ptr<Key> openKey(Root root, const std::string& path) override {
        const std::string keyPath = fullPath(root, path);
        std::string why;
        const std::optional<RegDocument> doc = load(file_, false, why);
        if (!doc || !doc->keyExists(keyPath)) return nullptr;
        return std::make_unique<FileKey>(file_, keyPath);
    }

    // An existing key is opened as it is: the file is written only when the key is new.
    std::unique_ptr<Key> createKey(Root root, const std::string& path) override {
        const std::string keyPath = fullPath(root, path);
        std::string why;
        const bool opened = update(file_, why, [&](RegDocument& doc, bool& write) {
            if (doc.keyExists(keyPath)) return true;
            if (!doc.createKey(keyPath)) {
                why = "the key's name cannot be written in the file";
                return false;
            }
            return write = true;
        });
        if (!opened) throw Error(msg::cannotOpenKey(keyPath, file_, why));
        return std::make_unique<FileKey>(file_, keyPath);
    }

private:
    std::string file_;
};

}  // namespace

std::unique_ptr<Store> makeFileStore(const std::string& filePath) { return std::make_unique<FileStore>(filePath); }

}  // namespace varnel::registry
