// The helper process calls on Windows.
#include "platform/process_watch.h"

#include <cstdint>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/command_line.h"

#include <QString>

namespace varnel::process {

Id start(const std::string& program, const std::string& argument) {
    // Without an application name the system looks the program up as a
    // command would: its folder, the system folders, then PATH.
    // Our texts are UTF-8; the wide-character call reaches every name.
    const auto wide = [](const std::string& utf8) { return QString::fromStdString(utf8).toStdWString(); };
    std::wstring commandLine = quotedArgument(wide(program)) + L" " + quotedArgument(wide(argument));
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
