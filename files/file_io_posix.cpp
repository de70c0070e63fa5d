// The file layer on POSIX systems (see file_io.h for the rules it keeps).
//
// A file that replaces another, or appears where nothing was, is written
// where the system allows as an unnamed file in the target's folder (Linux's
// O_TMPFILE): it has no name until it is complete, so that a program stopped
// in any way, even by SIGKILL, leaves nothing behind. Only then is it linked
// into the folder: straight under the target's name when that is free, or
// under a short temporary name that is at once renamed over the target.
// Elsewhere (other systems, file systems without unnamed files) the file is
// written under such a temporary name from the start, and SIGINT, SIGTERM and
// SIGHUP remove it before the program ends as they would have ended it.
// Temporary names are short and of one length (".vx" and 16 hexadecimal
// digits, ".tmp"), and every name is used relative to the folder, which is
// opened once: a target whose own name is as long as a name may be, or whose
// path is as long as a path may be, is written like any other.
#include "files/file_io.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_io_system.h"

namespace varnel {

namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

void readFailed(int error) { fileio::setReadFailure(error ? systemText(error) : std::string("Not a regular file")); }

// Why a name that is no regular file is not read; with `kind`, what it is.
void notRegular(mode_t mode, bool kind = false) {
    if (S_ISDIR(mode)) return readFailed(EISDIR);
    const char* what = !kind                            ? nullptr
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : nullptr;
    fileio::setReadFailure(what ? std::string("Not a regular file: ") + what : std::string("Not a regular file"));
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

std::string leafOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
    errno = ELOOP;
    return {};  // a loop of links
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        p += w, n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads what is there, up to n bytes: their number, 0 at the end, -1 (errno
// set) on a failure.
std::ptrdiff_t readSome(int fd, std::uint8_t* p, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

int openReadable(const std::string& path) {
    if (path.empty()) {
        readFailed(ENOENT);
        return -1;
    }
    // Only regular files are opened at all (opening a device may do
    // something), and without blocking, so that a FIFO put in the file's place
    // meanwhile does not wait for a writer; what was opened is checked again.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        notRegular(before.st_mode);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        readFailed(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        notRegular(st.st_mode);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// ---- temporary names and interruptions --------------------------------------------

using fileio::kTemporaryNameSize;

void temporaryName(char (&name)[kTemporaryNameSize]) {
    fileio::temporaryName(static_cast<std::uint32_t>(::getpid()), name);
}

// Removes the temporary files that writers which no longer run left in the
// folder. A writer killed by SIGKILL in the moment between naming its
// complete file and renaming it over the target (or, without unnamed files,
// at any moment) leaves one; the next write into the folder takes it away.
void removeLeftovers(int folder) {
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return;  // a folder that cannot be listed keeps them
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = static_cast<pid_t>(fileio::writerOf(entry->d_name));
        if (writer <= 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // still running (perhaps as another user)
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            ::unlinkat(folder, entry->d_name, 0);
        } else if (S_ISDIR(st.st_mode)) {
            // A folder being filled (makeTemporaryFolder): its files, then itself.
            const int inner = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            if (DIR* d = ::fdopendir(inner)) {
                while (const dirent* e = ::readdir(d)) {
                    struct stat est {};
                    if (::fstatat(inner, e->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(est.st_mode))
                        ::unlinkat(inner, e->d_name, 0);
                }
                ::closedir(d);
            } else {
                ::close(inner);
            }
            ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
        }
    }
    ::closedir(dir);
}

// The temporary names in use, for the signal handler to remove: plain data
// it may read at any moment. A name is removed by its folder's descriptor and
// itself, so the handler needs no path.
struct PendingName {
    std::atomic<int> state{0};  // kFree, kFilling or kInUse
    int folder = -1;
    char name[kTemporaryNameSize] = {};
};
enum { kFree = 0, kFilling = 1, kInUse = 2 };
// More outputs than this at once (none of Varnel's commands writes more than
// one) would go unprotected, not wrong.
PendingName pendingNames[16];

const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removePendingAndEnd(int signal) {
    const int saved = errno;
    for (PendingName& p : pendingNames)
        if (p.state.load() == kInUse) ::unlinkat(p.folder, p.name, 0);
    // Ended as the signal would have ended the program without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

// Handlers only where the program left the signal's default (ending it) in
// place: an ignored signal stays ignored, the program's own handler stays.
void cleanOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : kCleanedSignals) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
            struct sigaction sa {};
            sa.sa_handler = removePendingAndEnd;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

// Registers a temporary name for removal on a signal; the slot, or -1.
int rememberPending(int folder, const char* name) {
    cleanOnSignals();
    for (int i = 0; i < static_cast<int>(std::size(pendingNames)); ++i) {
        PendingName& p = pendingNames[i];
        int expected = kFree;
        if (!p.state.compare_exchange_strong(expected, kFilling)) continue;
        p.folder = folder;
        std::memcpy(p.name, name, kTemporaryNameSize);
        p.state.store(kInUse);
        return i;
    }
    return -1;
}

void forgetPending(int& slot) {
    if (slot >= 0) pendingNames[slot].state.store(kFree);
    slot = -1;
}

// Whether an unnamed file can be given a name through /proc/self/fd.
bool canLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// ---- OutputFile -----------------------------------------------------------------

// The real place of a file: its folder with every link resolved, and its name.
std::string realPlace(const std::string& file) {
    const std::string dir = folderOf(file);
    char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (!real) return {};
    std::string place = real;
    std::free(real);
    return (place == "/" ? place : place + "/") + leafOf(file);
}

// Whether the file (a real place) lies in one of the folders.
bool liesWithin(const std::string& file, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        char* real = ::realpath(folder.c_str(), nullptr);
        std::string f = real ? std::string(real) : folder;
        std::free(real);
        if (f.empty()) continue;
        if (f.back() != '/') f += '/';
        if (file.size() > f.size() && file.compare(0, f.size(), f) == 0) return true;
    }
    return false;
}

}  // namespace

struct OutputFile::State {
    std::string name;
    bool ready = false;
    bool durable = true;
    OutputRules rules;
    std::string reason;  // a failure's reason in the program's words, before the system's
    std::atomic<bool> failed{false};
    std::atomic<int> error{0};  // the first failure's system error, 0 for none known
    OutputStep step = OutputStep::Target, failedStep = OutputStep::Target;
    int fd = -1;

    // Replacing: the target's folder (open) and its name in it, and the
    // temporary file: unnamed, or under `temp` (registered in `pending`).
    bool replacing = false;
    int folder = -1;
    std::string leaf;
    bool unnamed = false;
    char temp[kTemporaryNameSize] = {};
    int pending = -1;

    // Writing directly (a device, a pipe, standard output).
    bool closeFd = false;
    std::mutex mutex;
    fileio::InOrderBuffer ordered;

    void fail(int e = errno) {
        int none = 0;
        error.compare_exchange_strong(none, e);
        if (!failed.exchange(true)) failedStep = step;
    }

    void removeTemporary() {
        if (!unnamed && temp[0]) ::unlinkat(folder, temp, 0);
        forgetPending(pending);
        temp[0] = '\0';
    }

    bool openNamedTemporary(mode_t mode) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporaryName(temp);
            // O_EXCL: never through a file or link already there.
            fd = ::openat(folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                pending = rememberPending(folder, temp);
                return true;
            }
            if (errno != EEXIST) break;
        }
        temp[0] = '\0';
        return false;
    }

    void openTemporaryBeside(const std::string& target, const struct stat* existing) {
        step = OutputStep::Temporary;
        const std::string dir = folderOf(target);
        leaf = leafOf(target);
        folder = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 && errno == EACCES)  // a folder one may write but not list
            folder = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return fail();
        removeLeftovers(folder);
        // A replacement starts private; it takes the old file's permissions below.
        const mode_t newMode = existing ? 0600 : static_cast<mode_t>(rules.newFileMode & 0777);
#ifdef O_TMPFILE
        if (fileio::unnamedTemporaryFilesAllowed() && canLinkUnnamedFiles()) {
            fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, newMode);
            unnamed = fd >= 0;
        }
#endif
        // No unnamed files here: a named one, whose own failure is the one to report.
        if (fd < 0 && !openNamedTemporary(newMode)) return fail();
        step = OutputStep::Writing;
        // A replaced file keeps its owner and group (the administrator
        // writing into a user's file leaves it the user's; a user who may not
        // give the file its owner's name is refused rather than made its
        // owner), then its permissions, which a change of owner may clear.
        struct stat made {};
        bool good = ::fstat(fd, &made) == 0;
        if (good && existing && (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid))
            good = ::fchown(fd, existing->st_uid, existing->st_gid) == 0;
        if (good && existing) good = ::fchmod(fd, existing->st_mode & 07777) == 0;
        if (good && !existing && rules.newFileOwnedLikeFolder) {
            struct stat dirSt {};
            if (::fstat(folder, &dirSt) == 0 && (made.st_uid != dirSt.st_uid || made.st_gid != dirSt.st_gid))
                (void)::fchown(fd, dirSt.st_uid, dirSt.st_gid);  // where the program may; else the file stays its own
        }
        if (!good) {
            fail();
            ::close(fd);
            fd = -1;
            removeTemporary();
            return;
        }
        replacing = true;
        ready = true;
    }

    void openDirect(const std::string& target) {
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return fail();  // a FIFO without a reader among others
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

    // Gives the complete unnamed file the target's name; false with errno set.
    bool linkUnnamed() {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        // Where the name is free, the file takes it directly.
        if (::faccessat(folder, leaf.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            if (::linkat(AT_FDCWD, self, folder, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            if (errno != EEXIST) return false;
        }
        // Otherwise under a temporary name, renamed over the target at once.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporaryName(temp);
            pending = rememberPending(folder, temp);
            if (::linkat(AT_FDCWD, self, folder, temp, AT_SYMLINK_FOLLOW) == 0) {
                unnamed = false;  // named now: removed like any temporary file on a failure
                step = OutputStep::Placing;
                if (::renameat(folder, temp, folder, leaf.c_str()) != 0) return false;
                temp[0] = '\0';
                forgetPending(pending);
                return true;
            }
            const int e = errno;
            forgetPending(pending);
            temp[0] = '\0';
            errno = e;
            if (e != EEXIST) return false;
        }
        return false;
    }
};

OutputFile::OutputFile(const std::string& target, const OutputRules& rules) : s_(std::make_unique<State>()) {
    s_->name = target;
    s_->durable = rules.durable;
    s_->rules = rules;
    // A file that must stay within some folders: where links lead, checked first.
    auto outside = [&](const std::string& place) {
        if (rules.within.empty() || liesWithin(place, rules.within)) return false;
        s_->reason = "it leads outside " + rules.within.front();
        s_->fail(EACCES);
        return true;
    };
    if (target.empty()) {
        s_->fail(ENOENT);
        return;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            s_->fail(EISDIR);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            if (!rules.within.empty()) {  // someone else's folder: only files are replaced there
                s_->reason = "it is not a regular file";
                s_->fail(EINVAL);
                return;
            }
            s_->openDirect(target);
            return;
        }
        // Read-only for everybody, or for this user (or on a read-only file system).
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            s_->fail(EACCES);
            return;
        }
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            s_->fail();
            return;
        }
        // The file itself, wherever links lead: it is replaced, they stay.
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) {
            s_->fail();
            return;
        }
        const std::string final = real;
        std::free(real);
        struct stat again {};
        if (::stat(final.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) {
            // A name that does not lead back to the file (a file opened through
            // /proc that is gone): write it as it is rather than guess.
            s_->openDirect(target);
            return;
        }
        if (outside(final)) return;
        s_->openTemporaryBeside(final, &st);
        return;
    }
    if (errno != ENOENT) {
        s_->fail();
        return;
    }
    const std::string final = endOfLinks(target);
    if (final.empty()) {
        s_->fail();
        return;
    }
    if (!rules.within.empty()) {
        const std::string place = realPlace(final);
        if (place.empty()) {
            s_->fail();
            return;
        }
        if (outside(place)) return;
    }
    s_->openTemporaryBeside(final, nullptr);
}

OutputFile::OutputFile(StandardOutput) : s_(std::make_unique<State>()) {
    s_->name.assign(1, '-');  // (not = "-": GCC 12 warns wrongly about that assignment)
    s_->fd = STDOUT_FILENO;
    s_->ready = true;
}

OutputFile::~OutputFile() {
    State& s = *s_;
    if (s.fd >= 0 && (s.replacing || s.closeFd)) ::close(s.fd);
    if (s.replacing) s.removeTemporary();
    if (s.folder >= 0) ::close(s.folder);
}

const std::string& OutputFile::name() const { return s_->name; }

OutputStep OutputFile::failedStep() const { return s_->failedStep; }

bool OutputFile::ok() const { return s_->ready && !s_->failed.load(std::memory_order_relaxed); }

std::string OutputFile::failure() const {
    if (!s_->reason.empty()) return s_->reason;
    const int e = s_->error.load();
    return e ? systemText(e) : std::string();
}

void OutputFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok() || size == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!s_->replacing) return s_->writeDirect(offset, p, size);
    while (size > 0) {
        const ssize_t n = ::pwrite(s_->fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return s_->fail(ENOSPC);
        if (n < 0) return s_->fail();
        p += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
    }
}

bool OutputFile::commit() {
    State& s = *s_;
    if (!s.ready || s.fd < 0) return false;
    if (!s.replacing) {
        bool good = ok();
        if (good) {
            good = s.ordered.flush([&s](const std::uint8_t* q, std::size_t m) { return writeAll(s.fd, q, m); });
            if (!good) s.fail();
        }
        if (s.closeFd && ::close(s.fd) != 0 && good) good = false, s.fail();
        s.fd = -1;
        s.ready = false;
        return good;
    }
    // A durable file is on the disk before it takes the target's place, so
    // that a crash of the system leaves either the old file or the complete
    // new one; any file takes its place in one step, so that a crash of the
    // program never leaves half a file.
    bool good = ok();
    if (good && s.durable && ::fsync(s.fd) != 0) good = false, s.fail();
    if (good && s.unnamed && !s.linkUnnamed()) good = false, s.fail();
    if (::close(s.fd) != 0 && good) good = false, s.fail();
    s.fd = -1;
    s.ready = false;
    s.step = OutputStep::Placing;
    if (good && !s.unnamed && s.temp[0] && ::renameat(s.folder, s.temp, s.folder, s.leaf.c_str()) != 0)
        good = false, s.fail();
    if (good) {
        s.temp[0] = '\0';
        forgetPending(s.pending);
        // The new name itself on the disk too.
        if (s.durable) ::fsync(s.folder);
        return true;
    }
    s.removeTemporary();
    return false;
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

ReadResult readAllOfStandardInput(std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    // A file knows its size: refused or read at once.
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (at >= 0 && st.st_size >= at && static_cast<std::uint64_t>(st.st_size - at) > limit)
            return ReadResult::TooLarge;
        if (at >= 0 && st.st_size >= at) bytes.reserve(static_cast<std::size_t>(st.st_size - at) + 1);
    }
    return readBounded([](std::uint8_t* p, std::size_t n) { return readSome(STDIN_FILENO, p, n); }, limit, bytes);
}

}  // namespace fileio

WholeFile readWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return WholeFile::Missing;
    } else if (!S_ISREG(st.st_mode)) {
        notRegular(st.st_mode, true);
        return WholeFile::Refused;
    }
    const int fd = openReadable(path);
    if (fd < 0) return WholeFile::Refused;
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return WholeFile::TooLarge;
    }
    bytes.reserve(static_cast<std::size_t>(st.st_size));  // room for what the file says it holds
    const fileio::ReadResult r =
        fileio::readBounded([fd](std::uint8_t* p, std::size_t n) { return readSome(fd, p, n); }, limit, bytes);
    if (r == fileio::ReadResult::Failed) readFailed(errno);
    ::close(fd);
    if (r == fileio::ReadResult::Ok) return WholeFile::Read;
    bytes.clear();
    return r == fileio::ReadResult::TooLarge ? WholeFile::TooLarge : WholeFile::Refused;
}

void removeLeftovers(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    removeLeftovers(fd);
    ::close(fd);
}

std::string makeTemporaryFolder(const std::string& parent, std::string& why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[kTemporaryNameSize];
        temporaryName(name);
        const std::string path = parent + "/" + name;
        if (makeFolderLikeParent(path, why)) return path;
        if (errno != EEXIST) break;
    }
    return {};
}

bool makeFolderLikeParent(const std::string& path, std::string& why) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        why = systemText(errno);
        return false;
    }
    struct stat parent {
    }, made{};
    const std::string above = folderOf(path);
    if (::stat(above.empty() ? "." : above.c_str(), &parent) == 0 && ::lstat(path.c_str(), &made) == 0 &&
        (made.st_uid != parent.st_uid || made.st_gid != parent.st_gid))
        (void)::lchown(path.c_str(), parent.st_uid, parent.st_gid);  // where the program may
    return true;
}

FolderLock::FolderLock(const std::string& folder, int waitMilliseconds) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        failure_ = fileio::cannotLockFolder(folder, systemText(errno));
        return;
    }
    // flock locks belong to the open folder, so two locks of one process
    // exclude each other as two processes do. Tried again and again rather
    // than waited for, so that a lock held for ever ends in a message.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failure_ = fileio::cannotLockFolder(folder, systemText(errno));
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            failure_ = fileio::folderKeptLocked(folder);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

FileLock::FileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        failure_ = fileio::cannotCreateLockFile(path, systemText(errno));
        return;
    }
    // flock locks belong to the open file, so two locks of one process
    // exclude each other just as two processes do.
    int rc;
    do rc = ::flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
    if (!locked_) failure_ = fileio::cannotLockFile(path, systemText(errno));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::string resolvedName(const std::string& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (!real) {
        readFailed(errno);
        return {};
    }
    std::string name = real;
    std::free(real);
    return name;
}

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
