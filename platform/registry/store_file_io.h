#pragma once
// File operations of the file store: whole-file reads, finding the file that a
// store path leads to, the lock that serialises writers across running copies
// of the program, and the atomic replacement of the store file. Paths are UTF-8.
// A failure comes with its reason in words for the user: the system's own text
// ("Permission denied") or what was found instead. Standard C++ plus the
// system's file API.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::registry::fileio {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file. Failed, with the reason in `why`, when the path names
// a folder or the file cannot be read.
ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);

// The file that writes to the store at `path` go to: symbolic links to the file
// and to the folders above it resolved, so that every way of reaching one store
// file agrees on one lock and one file to replace. The file's folder is created
// when missing. False, with the reason in `why`, when the folder cannot be
// created or a link cannot be followed.
bool writeTarget(const std::string& path, std::string& target, std::string& why);

// An exclusive lock on "<target>.lock" beside the store file (a writeTarget),
// held for the life of the object; other processes and other store objects in
// this one wait for it.
class WriteLock {
public:
    explicit WriteLock(const std::string& target);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool locked() const { return locked_; }
    // Why the lock was not taken.
    const std::string& failure() const { return failure_; }

private:
    bool locked_ = false;
    std::string failure_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Writes `bytes` to a new file in the folder of `target` (a writeTarget),
// flushes it to the disk and renames it over `target`. False, with the reason
// in `why`, when the write is refused, for instance when the store file is
// marked read-only (no write permission for anyone) or the folder cannot be
// written; `target` is then untouched.
bool replaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& why);

}  // namespace varnel::registry::fileio
