#include "tools/varnel-fx/system.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include "core/command_line.h"
#include "core/win32_text.h"
#include "files/file_io.h"

namespace varnel::fx::sys {

using win32::utf8;
using win32::wide;

void prepareProgram(int& argc, char**& argv) {
    // The C runtime's argv went through the code page; the wide command line
    // has every character.
    int count = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wideArgs) {
        // Kept for the life of the program, as argv is.
        static std::vector<std::string> texts;
        static std::vector<char*> pointers;
        texts.clear();
        for (int i = 0; i < count; ++i) texts.push_back(utf8(wideArgs[i]));
        LocalFree(wideArgs);
        pointers.clear();
        for (std::string& t : texts) pointers.push_back(t.data());
        pointers.push_back(nullptr);
        argc = count;
        argv = pointers.data();
    }
    // Pictures pass through the standard streams byte for byte, and texts end
    // their lines with "\n" alone, as on other systems.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    setOutputsDurable(false);
}

std::string ownFolder() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return {};
        if (n < self.size()) {
            self.resize(n);
            break;
        }
        self.resize(self.size() * 2);  // cut short: try a larger buffer
    }
    const std::size_t separator = self.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : utf8(self.substr(0, separator + 1));
}

namespace {

struct HandleCloser {
    void operator()(void* h) const {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The bytes in a temporary file that disappears once the last handle to it
// is closed, positioned at its start, for the started program to inherit.
OwnedHandle inputFile(const std::vector<std::uint8_t>& bytes) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"vfx", 0, name)) return nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle h(CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) return nullptr;
        done += n;
    }
    if (SetFilePointer(h.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return nullptr;
    return h;
}

// A standard handle of this process, marked to be inherited.
HANDLE inherited(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

}  // namespace

Handover runInstead(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::uint8_t>* input) {
    Handover h;
    std::wstring path = wide(program);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        h.notFound = true;
        return h;
    }
    OwnedHandle inputCopy;
    if (input) {
        inputCopy = inputFile(*input);
        if (!inputCopy) {
            h.inputFailed = true;
            return h;
        }
    }
    std::wstring commandLine = quotedArgument(path);
    for (const std::string& a : arguments) commandLine += L" " + quotedArgument(wide(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputCopy ? inputCopy.get() : inherited(STD_INPUT_HANDLE);
    startup.hStdOutput = inherited(STD_OUTPUT_HANDLE);
    startup.hStdError = inherited(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    std::fflush(stdout);
    std::fflush(stderr);
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            h.notFound = true;
        else
            h.failure = win32::systemMessage(error);
        return h;
    }
    CloseHandle(started.hThread);
    // Windows cannot replace a running process: this one waits and passes the
    // program's exit status on as its own.
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    h.ran = true;
    h.exitStatus = static_cast<int>(status);
    return h;
}

}  // namespace varnel::fx::sys
