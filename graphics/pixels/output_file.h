#pragma once
// A file written beside its target and put in the target's place only once it
// is complete: on any failure an existing file of that name stays as it was.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

class OutputFile {
public:
    // Creates the temporary file "<target>.<pid>-<n>.tmp" beside the target.
    explicit OutputFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once creating or writing the file has failed.
    bool ok() const { return fd_ >= 0 && !failed_.load(std::memory_order_relaxed); }

    // Writes the bytes at the offset. Several threads may write to distinct
    // parts at once. A failure is remembered and reported by ok() and commit().
    void write(std::uint64_t offset, const void* data, std::size_t size);

    // Closes the temporary file and renames it over the target; false (and no
    // file left behind) when anything failed.
    bool commit();

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::atomic<bool> failed_{false};
};

// Copies the file byte for byte. Raises "Cannot open file <from>" when it cannot
// be read and "Cannot create file <to>" when the copy cannot be written; the
// target is replaced only by a complete copy.
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace varnel
