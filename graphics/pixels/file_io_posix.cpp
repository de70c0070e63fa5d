// The file layer on POSIX systems (see file_io.h for the rules it keeps).
#include "graphics/pixels/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"
#include "graphics/pixels/file_io_system.h"

namespace varnel {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

// The name a chain of symbolic links ends at, for a name that does not resolve
// to an existing file (nothing there, or a link to nothing).
std::string endOfLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return {};
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : folderOf(path) + link;
    }
    return {};  // a loop of links
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w, n -= static_cast<std::size_t>(w);
    }
    return true;
}

int openReadable(const std::string& path) {
    if (path.empty()) return -1;
    // Non-blocking, so that opening a FIFO does not wait for a writer; only
    // regular files are kept.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// ---- OutputFile -----------------------------------------------------------------

struct OutputFile::State {
    std::string name;
    bool ready = false;
    std::atomic<bool> failed{false};
    int fd = -1;

    // Replacing: the temporary file and the file it becomes.
    bool replacing = false;
    std::string temp, final;

    // Writing directly (a device, a pipe, standard output).
    bool closeFd = false;
    std::mutex mutex;
    fileio::InOrderBuffer ordered;

    void fail() { failed.store(true, std::memory_order_relaxed); }

    void openTemporaryBeside(const std::string& target, const struct stat* existing) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = target + "." + std::to_string(static_cast<long long>(::getpid())) + "-" + std::to_string(counter++) +
                   ".tmp";
            // O_EXCL: never through a file or link already there.
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return;
        if (existing && ::fchmod(fd, existing->st_mode & 07777) != 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            fd = -1;
            return;
        }
        final = target;
        replacing = true;
        ready = true;
    }

    void openDirect(const std::string& target) {
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return;  // a FIFO without a reader among others
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        closeFd = true;
        ready = true;
    }

    void writeDirect(std::uint64_t offset, const std::uint8_t* p, std::size_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ordered.put(offset, p, n, [this](const std::uint8_t* q, std::size_t m) { return writeAll(fd, q, m); }))
            fail();
    }
};

OutputFile::OutputFile(const std::string& target) : s_(std::make_unique<State>()) {
    s_->name = target;
    if (target.empty()) return;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        if (!S_ISREG(st.st_mode)) {
            s_->openDirect(target);
            return;
        }
        const bool writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                              ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
        if (!writable) return;
        // The file itself, wherever links lead: it is replaced, they stay.
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return;
        const std::string final = real;
        std::free(real);
        struct stat again {};
        if (::stat(final.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) {
            // A name that does not lead back to the file (a file opened through
            // /proc that is gone): write it as it is rather than guess.
            s_->openDirect(target);
            return;
        }
        s_->openTemporaryBeside(final, &st);
        return;
    }
    if (errno != ENOENT) return;
    const std::string final = endOfLinks(target);
    if (!final.empty()) s_->openTemporaryBeside(final, nullptr);
}

OutputFile::OutputFile(StandardOutput) : s_(std::make_unique<State>()) {
    s_->name.assign(1, '-');  // (not = "-": GCC 12 warns wrongly about that assignment)
    s_->fd = STDOUT_FILENO;
    s_->ready = true;
}

OutputFile::~OutputFile() {
    if (s_->fd < 0) return;
    if (s_->replacing) {
        ::close(s_->fd);
        ::unlink(s_->temp.c_str());
    } else if (s_->closeFd) {
        ::close(s_->fd);
    }
}

const std::string& OutputFile::name() const { return s_->name; }

bool OutputFile::ok() const { return s_->ready && !s_->failed.load(std::memory_order_relaxed); }

void OutputFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok() || size == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!s_->replacing) return s_->writeDirect(offset, p, size);
    while (size > 0) {
        const ssize_t n = ::pwrite(s_->fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return s_->fail();
        p += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
    }
}

bool OutputFile::commit() {
    State& s = *s_;
    if (!s.ready || s.fd < 0) return false;
    if (!s.replacing) {
        bool good = ok();
        if (good) good = s.ordered.flush([&s](const std::uint8_t* q, std::size_t m) { return writeAll(s.fd, q, m); });
        if (s.closeFd) good = ::close(s.fd) == 0 && good;
        s.fd = -1;
        s.ready = false;
        return good;
    }
    // On the disk before it takes the target's place: a crash leaves either the
    // old file or the complete new one.
    bool good = ok() && ::fsync(s.fd) == 0;
    good = ::close(s.fd) == 0 && good;
    s.fd = -1;
    s.ready = false;
    if (good && ::rename(s.temp.c_str(), s.final.c_str()) == 0) return true;
    ::unlink(s.temp.c_str());
    return false;
}

void OutputFile::finish() {
    if (!commit()) throw Error(msg::cannotCreateFile(s_->name));
}

// ---- reading ----------------------------------------------------------------------

std::FILE* openInputFile(const std::string& path) {
    const int fd = openReadable(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

namespace fileio {

bool readAllOfStandardInput(std::vector<std::uint8_t>& bytes) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace fileio

InputBytes::InputBytes(const std::string& path) {
    const int fd = openReadable(path);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    ok_ = true;
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ == 0) {
        ::close(fd);
        return;
    }
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
        mapping_ = p;
        data_ = static_cast<const std::uint8_t*>(p);
        ::close(fd);
        return;
    }
    // No mapping to be had: read it.
    owned_.resize(size_);
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::read(fd, owned_.data() + done, size_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    owned_.resize(done);
    size_ = done;
    data_ = owned_.data();
}

void InputBytes::willReadAll() const {
    // Read ahead in one go rather than page by page as the bytes are touched.
    if (mapping_) ::posix_madvise(mapping_, size_, POSIX_MADV_WILLNEED);
}

void InputBytes::release() {
    if (mapping_) ::munmap(mapping_, size_);
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    owned_.clear();
    ok_ = false;
}

}  // namespace varnel
