#pragma once
// The store file's reads and writes in the store's own words, on the program's
// file layer (files/file_io.h): whole-file reads, finding the file that a store
// path leads to, and the atomic replacement of the store file. Writers take
// turns by a FileLock on "<target>.lock" beside the file. Paths are UTF-8. A
// failure comes with its reason in words for the user: the system's own text
// ("Permission denied") or what was found instead.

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

// Replaces `target` (a writeTarget) by a complete new file holding `bytes`,
// flushed to the disk first, as every durable output of the program is. False,
// with the reason in `why`, when the write is refused, for instance when the
// store file is marked read-only (no write permission for anyone) or the folder
// cannot be written; `target` is then untouched.
bool replaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& why);

}  // namespace varnel::registry::fileio
