// The registry store on Windows: the system registry through its wide-character API.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/win32_text.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry_store.h"

namespace varnel::registry {

namespace {

using win32::wide;

HKEY rootKey(Root root) {
    switch (root) {
    case Root::CurrentUser: break;
    }
    // A predefined handle: it needs no opening, and nothing here closes it.
    return HKEY_CURRENT_USER;
}

// The key's full name, as the error texts show it.
std::string fullName(Root root, const std::string& path) {
    switch (root) {
    case Root::CurrentUser: break;
    }
    return path.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + path;
}

// Asked for on every open, even by callers that only read, so openKey gives nullptr for a key that
// may be read but not written.
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

// Owns the handle it is given. Copying is deleted because two objects would close the same handle.
class WindowsKey final : public Key {
public:
    explicit WindowsKey(HKEY key) : key_(key) {}
    ~WindowsKey() override { RegCloseKey(key_); }
    WindowsKey(const WindowsKey&) = delete;
    WindowsKey& operator=(const WindowsKey&) = delete;

    std::string readString(const std::string& name) override {
        const std::wstring wname = wide(name);
        std::vector<BYTE> data;
        DWORD type = REG_NONE;
        LSTATUS rc;
        do {
            DWORD size = 0;
            rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, nullptr, &size);
            // Returns before the type is looked at, so a value of any type that holds no data
            // reads as "" instead of raising an error.
            if (rc != ERROR_SUCCESS || size == 0) return {};  // absent value, or no data
            data.resize(size);
            rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, data.data(), &size);
            // `size` now holds the number of bytes delivered; a value that shrank since the first
            // call thus leaves no stale tail. When it grew, the loop asks for the size afresh.
            data.resize(size);
        } while (rc == ERROR_MORE_DATA);  // the value grew between the two calls
        if (rc != ERROR_SUCCESS || data.empty()) return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ) throw Error(msg::invalidDataType(name));
        // Taken literally (no variables expanded), up to the first NUL.
        std::u16string units = text::unitsFromLe(data.data(), data.size());
        // Stored data need not end in a NUL. Then find gives npos, and min turns it into the
        // length, since erase throws for a position past the end.
        units.erase(std::min(units.find(u'\0'), units.size()));
        return text::utf16ToUtf8(units);
    }

    // The text goes in as UTF-16 with its terminating NUL: (length + 1) wide characters.
    void writeString(const std::string& name, const std::string& value) override {
        const std::wstring wvalue = wide(value);
        // The API counts bytes, not characters: "ab" gives (2 + 1) * 2 = 6.
        const auto bytes = static_cast<DWORD>((wvalue.size() + 1) * sizeof(wchar_t));
        if (RegSetValueExW(key_, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wvalue.c_str()), bytes) !=
            ERROR_SUCCESS)
            throw Error(msg::failedToSetData(name));
    }

private:
    HKEY key_;
};

class WindowsStore final : public Store {
public:
    std::unique_ptr<Key> openKey(Root root, const std::string& path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(rootKey(root), wide(path).c_str(), 0, kAccess, &key) != ERROR_SUCCESS) return nullptr;
        return std::make_unique<WindowsKey>(key);
    }

    std::unique_ptr<Key> createKey(Root root, const std::string& path) override {
        HKEY key = nullptr;
        // Opens the key when it exists already and otherwise creates it with its missing parents.
        // Non-volatile keys outlast a restart. The last argument would tell the two cases apart;
        // it is null because callers get the same result either way.
        const LSTATUS rc = RegCreateKeyExW(rootKey(root), wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           kAccess, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS)
            throw Error(msg::cannotOpenKey(fullName(root, path), std::string(), win32::systemMessage(rc)));
        // From here the returned object owns the handle and closes it when destroyed.
        return std::make_unique<WindowsKey>(key);
    }
};

}  // namespace

std::unique_ptr<Store> makeWindowsStore() { return std::make_unique<WindowsStore>(); }

}  // namespace varnel::registry
