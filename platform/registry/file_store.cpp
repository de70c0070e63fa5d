// The registry store kept in a file in the registry export format.

#include "platform/core/error.h"
#include "platform/registry/reg_document.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/store_file_io.h"

#include <algorithm>

namespace varnel::registry {

namespace {

// The full path of a key as the file writes it. A leading or trailing "\" of
// the relative path is dropped.
std::string fullPath(Root, std::string path)
{
    if (!path.empty() && path.front() == '\\')
        path.erase(path.begin());
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    std::string full = "HKEY_CURRENT_USER";
    if (!path.empty())
        full += "\\" + path;
    return full;
}

// The store file as it is now. nullopt when it cannot be read or parsed; a
// missing file is an empty store when `missingIsEmpty`.
std::optional<RegDocument> load(const std::string& file, bool missingIsEmpty)
{
    std::vector<std::uint8_t> bytes;
    switch (fileio::readFile(file, bytes)) {
    case fileio::ReadStatus::Ok: return RegDocument::parse(bytes);
    case fileio::ReadStatus::Missing:
        if (missingIsEmpty)
            return RegDocument{};
        return std::nullopt;
    case fileio::ReadStatus::Failed: break;
    }
    return std::nullopt;
}

class FileKey final : public Key {
public:
    FileKey(std::string file, std::string keyPath) : file_(std::move(file)), keyPath_(std::move(keyPath)) {}

    // Each call reads the file afresh: another running copy may have changed it.
    std::string readString(const std::string& name) override
    {
        const std::optional<RegDocument> doc = load(file_, false);
        if (!doc)
            return {};
        const std::optional<RegValue> value = doc->value(keyPath_, name);
        if (!value || value->data.empty())
            return {};
        if (value->type != static_cast<std::uint32_t>(ValueType::String)
            && value->type != static_cast<std::uint32_t>(ValueType::ExpandString))
            throw Error(msg::invalidDataType(name));
        std::u16string units = text::unitsFromLe(value->data.data(), value->data.size());
        units.erase(std::min(units.find(u'\0'), units.size()));
        return text::utf16ToUtf8(units);
    }

    // Under the lock: read the file as it is now, change this one value, write
    // it back. A file that no longer parses, or a key deleted meanwhile, refuses
    // the write, as the registry does for a deleted key.
    void writeString(const std::string& name, const std::string& value) override
    {
        const fileio::WriteLock lock(file_);
        if (!lock.locked())
            throw Error(msg::failedToSetData(name));
        std::optional<RegDocument> doc = load(file_, true);
        if (!doc || !doc->setString(keyPath_, name, value) || !fileio::replaceFile(file_, doc->serialize()))
            throw Error(msg::failedToSetData(name));
    }

private:
    std::string file_;
    std::string keyPath_;
};

class FileStore final : public Store {
public:
    explicit FileStore(std::string file) : file_(std::move(file)) {}

    std::unique_ptr<Key> openKey(Root root, const std::string& path) override
    {
        const std::string keyPath = fullPath(root, path);
        const std::optional<RegDocument> doc = load(file_, false);
        if (!doc || !doc->keyExists(keyPath))
            return nullptr;
        return std::make_unique<FileKey>(file_, keyPath);
    }

    std::unique_ptr<Key> createKey(Root root, const std::string& path) override
    {
        const std::string keyPath = fullPath(root, path);
        const fileio::WriteLock lock(file_);
        if (!lock.locked())
            return nullptr;
        // A file that does not parse is never written over.
        std::optional<RegDocument> doc = load(file_, true);
        if (!doc)
            return nullptr;
        if (!doc->keyExists(keyPath)) {
            if (!doc->createKey(keyPath) || !fileio::replaceFile(file_, doc->serialize()))
                return nullptr;
        }
        return std::make_unique<FileKey>(file_, keyPath);
    }

private:
    std::string file_;
};

}  // namespace

std::unique_ptr<Store> makeFileStore(const std::string& filePath)
{
    return std::make_unique<FileStore>(filePath);
}

}  // namespace varnel::registry
