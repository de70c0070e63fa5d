#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/registry/store_file_io.h"

namespace varnel::registry::fileio {

namespace {

// Links to links are followed this far, as the system does before it gives up.
constexpr int kMaxLinks = 40;

std::string systemText(int error) { return std::generic_category().message(error); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string notAFile(const struct stat& st) { return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a file"; }

// A short temporary name of fixed length: ".vx", 16 hexadecimal digits, ".tmp";
// the first eight are the process id, as the program's file layer writes them
// (it removes such a file beside its own outputs only once its writer has gone).
std::string shortName() {
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    char name[24];
    std::snprintf(name, sizeof name, ".vx%08x%08x.tmp", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(mix ^ (mix >> 32)));
    return name;
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        why = systemText(errno);
        return ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = notAFile(st);
        ::close(fd);
        return ReadStatus::Failed;
    }
    std::uint8_t buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = systemText(errno);
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool writeTarget(const std::string& path, std::string& target, std::string& why) {
    namespace fs = std::filesystem;
    fs::path file(path);
    std::error_code ec;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        // Only the store's own folder is created, never one a link points into.
        if (links == 0 && !fs::create_directories(folder, ec) && ec) {
            why = "cannot create the folder " + folder.string() + ": " + ec.message();
            return false;
        }
        const fs::path realFolder = fs::canonical(folder, ec);
        if (ec) {
            why = "cannot open the folder " + folder.string() + ": " + ec.message();
            return false;
        }
        file = realFolder / file.filename();
        if (!fs::is_symlink(fs::symlink_status(file, ec))) {
            target = file.string();
            return true;
        }
        const fs::path link = fs::read_symlink(file, ec);
        if (ec) {
            why = "cannot follow the link " + file.string() + ": " + ec.message();
            return false;
        }
        file = link.is_absolute() ? link : realFolder / link;
    }
    why = "cannot follow the link " + path + ": " + systemText(ELOOP);
    return false;
}

WriteLock::WriteLock(const std::string& target) {
    const std::string lockPath = target + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        failure_ = "cannot create the lock file " + lockPath + ": " + systemText(errno);
        return;
    }
    // flock locks belong to the open file, so two store objects of one process
    // exclude each other just as two processes do.
    int rc;
    do rc = ::flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
    if (!locked_) failure_ = "cannot lock the file " + lockPath + ": " + systemText(errno);
}

WriteLock::~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

bool replaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& why) {
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = notAFile(st);
            return false;
        }
        // A file nobody may write is read-only for us too, even with the rights
        // to replace it.
        if ((st.st_mode & 0222) == 0) {
            why = "the file is read-only";
            return false;
        }
        if (::access(target.c_str(), W_OK) != 0) {
            why = systemText(errno);
            return false;
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        why = systemText(errno);
        return false;
    }

    // Where the system allows, the new file has no name until it is complete,
    // so that nothing is left behind however the program ends; elsewhere it
    // has a short name of fixed length in the folder, which fits beside any
    // store file name.
    const std::string folder = folderOf(target);
    std::string temp;
    bool unnamed = false;
    int fd = -1;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = fd >= 0;
    }
#endif
    if (!unnamed) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = folder + "/" + shortName();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        why = "cannot write in the folder " + folder + ": " + systemText(errno);
        return false;
    }
    bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (written && unnamed) {
        // Named only now, under a short name at once renamed over the store file.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        written = false;
        for (int attempt = 0; attempt < 100 && !written; ++attempt) {
            temp = folder + "/" + shortName();
            written = ::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!written && errno != EEXIST) break;
        }
        if (!written) {
            error = errno;
            temp.clear();
        }
    }
    const bool closed = ::close(fd) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        why = "cannot write the file: " + systemText(error);
        if (!temp.empty()) ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        why = "cannot replace the file: " + systemText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace varnel::registry::fileio
