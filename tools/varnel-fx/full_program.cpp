// The commands varnel-fx leaves to the full program, and how it is started.
#include "tools/varnel-fx/full_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/varnel-fx/commands.h"

#ifndef VARNEL_FX_FULL_NAME
#define VARNEL_FX_FULL_NAME "varnel-fx-qt"
#endif

namespace varnel::fx {

int runFullProgram(const char* command, int argc, char** argv) {
    // The folder this program was started from, links resolved.
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) {
        std::fprintf(stderr, "varnel-fx %s: cannot find the folder of varnel-fx to start %s\n", command, VARNEL_FX_FULL_NAME);
        return 1;
    }
    self.resize(static_cast<std::size_t>(n));
    const std::string full = self.substr(0, self.rfind('/') + 1) + VARNEL_FX_FULL_NAME;

    std::vector<char*> args;
    args.push_back(const_cast<char*>(full.c_str()));
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(full.c_str(), args.data());
    const int error = errno;
    std::fprintf(stderr, "varnel-fx %s: cannot start %s: %s\n", command, full.c_str(), std::strerror(error));
    return 1;
}

}  // namespace varnel::fx
