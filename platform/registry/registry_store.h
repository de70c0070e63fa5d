#pragma once
// The registry store: keys under a root, holding typed values. On Windows it is
// the system registry; elsewhere a file in the registry export format stands in
// for it, with the same root, key paths, value names, types and opening rules.
// This interface uses standard C++ only. Texts are UTF-8.

#include <cstdint>
#include <memory>
#include <string>

namespace varnel::registry {

enum class Root { CurrentUser };

enum class ValueType : std::uint32_t {
    None = 0,
    String = 1,          // REG_SZ
    ExpandString = 2,    // REG_EXPAND_SZ
    Binary = 3,          // REG_BINARY
    Dword = 4,           // REG_DWORD
    DwordBigEndian = 5,  // REG_DWORD_BIG_ENDIAN
    Link = 6,            // REG_LINK
    MultiString = 7,     // REG_MULTI_SZ
    ResourceList = 8,    // REG_RESOURCE_LIST
    Qword = 11,          // REG_QWORD
};

// An open key. It is closed when the object is destroyed.
class Key {
public:
    virtual ~Key() = default;
    // A text value: REG_SZ, or REG_EXPAND_SZ taken literally (variables are not
    // expanded); the text ends at its first NUL. An absent value or empty data
    // gives "". Data of another type raises varnel::Error "Invalid data type for '<name>'".
    virtual std::string readString(const std::string& name) = 0;
    // Sets the value to a REG_SZ. A refused write raises varnel::Error
    // "Failed to set data for '<name>'".
    virtual void writeString(const std::string& name, const std::string& value) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // Opens an existing key; never creates one. nullptr when absent or not openable.
    virtual std::unique_ptr<Key> openKey(Root root, const std::string& path) = 0;
    // Opens a key, creating it and any missing keys above it. When it can be
    // neither opened nor created, raises varnel::Error "Cannot open the registry
    // key '<full name>'[ in <store file>]: <reason>" (msg::cannotOpenKey): a
    // write was asked for, and its caller must not go on as if it were done.
    virtual std::unique_ptr<Key> createKey(Root root, const std::string& path) = 0;
};

// The file store: a registry export file ("Windows Registry Editor Version 5.00").
// Writers take turns through "<file>.lock" beside the file; when the path
// leads through symbolic links, beside the file they lead to.
std::unique_ptr<Store> makeFileStore(const std::string& filePath);

#ifdef _WIN32
// The system registry.
std::unique_ptr<Store> makeWindowsStore();
#endif

}  // namespace varnel::registry
