#include "tools/varnel-fx/standard_output.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace varnel::fx {

void holdStandardStreams() {
#ifndef _WIN32
    // /dev/null opened for the other direction: reading standard input or
    // writing standard or error output then fails with EBADF, as it did while
    // the descriptor was closed.
    const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", modes[fd] | O_CLOEXEC);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        } else if (held == fd) {
            // The lowest free number was this one: it must outlive exec.
            ::fcntl(fd, F_SETFD, 0);
        }
    }
#endif
}

bool streamWritten(std::FILE* stream, std::string& reason) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream)) return true;
    reason = error ? std::strerror(error) : std::string();
    return false;
}

bool closeStandardOutput(std::string& reason) {
    if (!streamWritten(stdout, reason)) return false;
    errno = 0;
    if (std::fclose(stdout) == 0) return true;
    // Nothing was waiting to be written: a standard output closed by the
    // caller of a command that printed nothing.
    if (errno == EBADF) return true;
    reason = errno ? std::strerror(errno) : std::string();
    return false;
}

std::string cannotWriteMessage(std::FILE* stream, const std::string& reason) {
    return std::string(stream == stderr ? "cannot write standard error" : "cannot write standard output") +
           (reason.empty() ? "" : ": " + reason);
}

}  // namespace varnel::fx
