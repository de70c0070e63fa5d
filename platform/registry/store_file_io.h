#pragma once
// File operations of the file store: whole-file reads, the lock that serialises
// writers across running copies of the program, and the atomic replacement of
// the store file. Paths are UTF-8. Standard C++ plus the system's file API.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::registry::fileio {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file. Failed when the path names a folder or cannot be read.
ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// An exclusive lock on "<store>.lock" beside the store file, held for the life
// of the object; other processes and other store objects in this one wait for it.
// The store's folder is created when missing.
class WriteLock {
public:
    explicit WriteLock(const std::string& storePath);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool locked() const { return locked_; }

private:
    bool locked_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Writes `bytes` to a new file in the same folder, flushes it to the disk and
// renames it over `path`. False when the write is refused, for instance when
// the store file is marked read-only (no write permission for anyone) or the
// folder cannot be written; `path` is then untouched.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace varnel::registry::fileio
