// The helper process calls on Windows.
#include "platform/process_watch.h"

#include <cstdint>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "graphics/pixels/win32_text.h"

namespace varnel::process {

namespace {

// The argument as the started program's C runtime splits its command line.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

}  // namespace

Id start(const std::string& program, const std::string& argument) {
    // Without an application name the system looks the program up as a
    // command would: its folder, the system folders, then PATH.
    std::wstring commandLine = quoted(win32::wide(program)) + L" " + quoted(win32::wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return kNotStarted;
    CloseHandle(started.hThread);
    return static_cast<Id>(reinterpret_cast<std::intptr_t>(started.hProcess));
}

State poll(Id id) {
    const HANDLE process = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(id));
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return State::Running;
    DWORD status = 0;
    const bool known = GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return !known || status == 0 ? State::Succeeded : State::Failed;
}

}  // namespace varnel::process
