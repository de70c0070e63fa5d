/*
 * Serves the system calls on POSIX, mostly by handing errno's outcome back as a result or an
 * Error. Running another program overlays this process: standard input is swapped first if bytes
 * are given, then buffered output is flushed, then execv takes over, so code after it runs only on
 * failure.
 */
#include "tools/varnel-fx/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"
#include "files/file_io.h"

namespace varnel::fx::sys {

void prepareProgram(int&, char**&) { setOutputsDurable(false); }

std::string ownFolder() {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink adds no terminator and cuts long targets silently, so a result filling all 4096
    // bytes counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) return {};
    self.resize(static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1);
}

namespace {

// The bytes become standard input through a temporary file (already removed
// from its folder), which the new program reads from its start.
bool replaceStandardInput(const std::vector<std::uint8_t>& bytes) {
    std::FILE* copy = std::tmpfile();
    if (!copy) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), copy) == bytes.size();
    // The duplicate descriptor shares its file offset with `copy`, so the bytes must be flushed
    // and rewound or the new program would start reading at their end.
    if (!written || std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0 ||
        ::dup2(fileno(copy), STDIN_FILENO) < 0) {
        std::fclose(copy);
        return false;
    }
    std::fclose(copy);  // standard input keeps the file open
    return true;
}

}  // namespace

Handover runInstead(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::uint8_t>* input) {
    Handover h;
    if (input && !replaceStandardInput(*input)) {
        h.inputFailed = true;
        return h;
    }
    // These pointers borrow the callers' strings, and execv needs the closing null to find the
    // end.
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Text still in stdio buffers would be lost when execv replaces the process image.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), args.data());
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        h.notFound = true;
    else
        h.failure = std::strerror(error);
    return h;
}

void enterNewFolder(const std::string& name) {
    const auto failed = [&](int error) { throw Error("Cannot create folder " + name, std::strerror(error)); };
    // Each folder on the way, from the top down; those already there are taken as they are.
    for (std::size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) failed(errno);
        if (slash == std::string::npos) break;
    }
    if (::chdir(name.c_str()) != 0) failed(errno);
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    // ERRNO ERANGE means the name did not fit, so the buffer doubles, 4096 to 8192 and on; other
    // errors give ".".
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace varnel::fx::sys
