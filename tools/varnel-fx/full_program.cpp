// The commands varnel-fx leaves to the full program, and how it is started.
// The process calls of the tool are all here.
#include "tools/varnel-fx/full_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "graphics/pixels/file_io.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"

#ifndef VARNEL_FX_FULL_NAME
#define VARNEL_FX_FULL_NAME "varnel-fx-qt"
#endif
// The full program's folder relative to varnel-fx's in an installation.
#ifndef VARNEL_FX_HELPER_FROM_BIN
#define VARNEL_FX_HELPER_FROM_BIN "../libexec/varnel"
#endif

namespace varnel::fx {

namespace {

// The folder this program was started from, links resolved, with its "/".
std::string ownFolder() {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) return {};
    self.resize(static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1);
}

// Standard input read so far goes to the full program as its standard input.
bool passStandardInput() {
    if (!standardInputWasRead()) return true;
    const std::vector<std::uint8_t>* bytes = standardInputBytes();
    std::FILE* copy = std::tmpfile();
    if (!copy) return false;
    const bool written = !bytes || bytes->empty() || std::fwrite(bytes->data(), 1, bytes->size(), copy) == bytes->size();
    if (!written || std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0 || ::dup2(fileno(copy), STDIN_FILENO) < 0) {
        std::fclose(copy);
        return false;
    }
    std::fclose(copy);  // standard input keeps the file open
    return true;
}

}  // namespace

int runFullProgram(const char* command, int argc, char** argv) {
    const std::string folder = ownFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "varnel-fx %s: cannot find the folder of varnel-fx to start %s\n", command, VARNEL_FX_FULL_NAME);
        return kExitError;
    }
    if (!passStandardInput()) {
        std::fprintf(stderr, "varnel-fx %s: cannot pass standard input on to %s\n", command, VARNEL_FX_FULL_NAME);
        return kExitError;
    }
    const std::string installed = folder + VARNEL_FX_HELPER_FROM_BIN "/" VARNEL_FX_FULL_NAME;
    const std::string beside = folder + VARNEL_FX_FULL_NAME;

    std::vector<char*> args;
    args.push_back(nullptr);  // the program's own name, set below
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    int error = 0;
    for (const std::string* full : {&installed, &beside}) {
        args[0] = const_cast<char*>(full->c_str());
        ::execv(full->c_str(), args.data());
        // Not there: try the next place; anything else is the answer.
        error = errno;
        if (error != ENOENT && error != ENOTDIR) {
            std::fprintf(stderr, "varnel-fx %s: cannot start %s: %s\n", command, full->c_str(), std::strerror(error));
            return kExitError;
        }
    }
    std::fprintf(stderr, "varnel-fx %s: cannot start %s: found neither in %s nor in %s\n", command, VARNEL_FX_FULL_NAME,
                 (folder + VARNEL_FX_HELPER_FROM_BIN).c_str(), folder.c_str());
    return kExitError;
}

}  // namespace varnel::fx
