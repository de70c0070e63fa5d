/*
 * Collects output in a temporary file through one descriptor, then swaps it in with a rename. The
 * constructor opens the file, write() fills it by absolute offset and commit() ends the sequence;
 * after that the descriptor is gone, so ok() is false even on success. copyFileBytes runs this
 * sequence from a read loop and turns failures into an Error.
 */
#include "graphics/pixels/output_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/error.h"

namespace varnel {

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
    static std::atomic<unsigned> counter{0};
    if (target_.empty()) return;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = target_ + "." + std::to_string(static_cast<long long>(getpid())) + "-" + std::to_string(counter++) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken earns another try, with the next counter value; other errors
        // leave fd_ negative, which ok() reports.
        if (fd_ < 0 && errno != EEXIST) break;
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void OutputFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok()) return;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite takes its own offset, so threads share no file position. If 4 of 10 bytes at
        // offset 100 are written, the loop goes on with 6 at 104.
        const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            failed_.store(true, std::memory_order_relaxed);
            return;
        }
        p += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
    }
}

bool OutputFile::commit() {
    if (!ok()) return false;
    const int rc = ::close(fd_);
    // Cleared even when close fails, so the destructor neither closes the number again nor unlinks
    // the name.
    fd_ = -1;
    if (rc != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    return true;
}

void copyFileBytes(const std::string& from, const std::string& to) {
    const int in = from.empty() ? -1 : ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A directory can be opened read-only, hence the check of its mode.
    if (in < 0 || fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (in >= 0) ::close(in);
        throw Error(msg::cannotOpenFile(from));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    OutputFile out(to);
    if (!out.ok()) throw Error(msg::cannotCreateFile(to));
    static constexpr std::size_t kChunk = 256 * 1024;
    std::string buffer(kChunk, '\0');
    std::uint64_t at = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(msg::cannotOpenFile(from));
        if (n == 0) break;
        out.write(at, buffer.data(), static_cast<std::size_t>(n));
        // write() returns nothing, so a failure shows only here.
        if (!out.ok()) throw Error(msg::cannotCreateFile(to));
        at += static_cast<std::uint64_t>(n);
    }
    if (!out.commit()) throw Error(msg::cannotCreateFile(to));
}

}  // namespace varnel
