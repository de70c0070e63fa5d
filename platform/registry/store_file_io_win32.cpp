#include "platform/registry/store_file_io.h"

#include "platform/registry/reg_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace varnel::registry::fileio {

namespace {

std::wstring wide(const std::string& utf8)
{
    const std::u16string units = text::utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::filesystem::path fsPath(const std::string& utf8) { return std::filesystem::path(wide(utf8)); }

}  // namespace

ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Shared for deletion too, so that a writer may rename over the file meanwhile.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                          : ReadStatus::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return ReadStatus::Failed;
    }
    std::uint8_t buffer[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            CloseHandle(h);
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    CloseHandle(h);
    return ReadStatus::Ok;
}

WriteLock::WriteLock(const std::string& storePath)
{
    std::error_code ec;
    std::filesystem::create_directories(fsPath(storePath).parent_path(), ec);
    HANDLE h = CreateFileW(wide(storePath + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    handle_ = h;
    OVERLAPPED at{};
    locked_ = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

WriteLock::~WriteLock()
{
    if (!handle_)
        return;
    if (locked_) {
        OVERLAPPED at{};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    }
    CloseHandle(static_cast<HANDLE>(handle_));
}

bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::wstring target = wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;

    static std::atomic<unsigned> counter{0};
    const std::wstring temp = target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(counter++);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        written = WriteFile(h, bytes.data() + done, chunk, &n, nullptr) && n == chunk;
        done += n;
    }
    written = written && FlushFileBuffers(h);
    CloseHandle(h);
    if (!written
        || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace varnel::registry::fileio
