// The helper process calls on POSIX systems.
#include "platform/process_watch.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace varnel::process {

Id start(const std::string& program, const std::string& argument) {
    std::string prog = program, arg = argument;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp reports a program that cannot be run (not found, not
    // executable) as its result, so a missing opener is known at once.
    if (::posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return kNotStarted;
    return pid;
}

State poll(Id id) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(id), &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return State::Running;
    // r < 0: the child was reaped elsewhere (SIGCHLD ignored); nothing tells
    // how it ended, and no failure is reported on a guess.
    if (r < 0) return State::Succeeded;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? State::Succeeded : State::Failed;
}

}  // namespace varnel::process
