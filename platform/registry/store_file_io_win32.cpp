/*
 * Reads the store file whole, and replaces it by renaming a finished temporary file over it, so
 * readers take no lock. Before a write, writeTarget creates the folder and resolves links to the
 * real path, and WriteLock keeps writers apart through a lock file beside that path. replaceFile
 * does neither itself, so both have to come first, and the lock has to live until it returns.
 * Failures come back as text in `why` or failure_.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "core/win32_text.h"
#include "platform/registry/store_file_io.h"

namespace varnel::registry::fileio {

namespace {

using win32::systemMessage;
using win32::utf8;
using win32::wide;

std::string lastError() { return systemMessage(GetLastError()); }

// The path the system reaches `path` by, links and junctions followed; false
// when it does not exist or cannot be opened.
bool finalPath(const std::wstring& path, std::wstring& out) {
    // Only the path is wanted, so no access rights are asked for. FILE_FLAG_BACKUP_SEMANTICS lets
    // a folder be opened too, which writeTarget needs.
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    // On success the result is the length without the closing null; when the buffer is too small
    // it is the size needed, null included. A result of 300 for the first 260 characters thus
    // leads to a second call with 300, which returns 299.
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= buffer.size()) return false;
    buffer.resize(n);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the usual forms.
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.rfind(L"\\\\?\\", 0) == 0)
        buffer = buffer.substr(4);
    out = buffer;
    return true;
}

// Another program may hold the store file open for a moment as it is replaced
// (a virus scanner, the search indexer, another copy of Varnel reading it):
// Windows then refuses with "access denied" or a sharing violation. Such a
// hold is brief, so the replacement is tried again for up to a second.
bool moveIntoPlace(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        // Attempts 0 to 40 make 41 tries with 40 pauses of 25 ms, one second in all. Any other
        // error ends the loop at once, and the caller can still read its code with lastError().
        if (attempt == 40 ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION))
            return false;
        Sleep(25);
    }
}

}  // namespace

// A missing file or folder gives Missing and leaves `why` alone. After a read error `bytes` may
// hold the part read so far, so only Ok makes them usable.
ReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    bytes.clear();
    // Shared for deletion too, so that a writer may rename over the file meanwhile.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return ReadStatus::Missing;
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        why = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "it is a folder"
                                                                                               : systemMessage(err);
        return ReadStatus::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is a folder";
        CloseHandle(h);
        return ReadStatus::Failed;
    }
    std::uint8_t buffer[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            why = lastError();
            CloseHandle(h);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    CloseHandle(h);
    return ReadStatus::Ok;
}

bool writeTarget(const std::string& path, std::string& target, std::string& why) {
    const std::filesystem::path file(wide(path));
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(L".") : file.parent_path();
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so only a set error
    // code counts as failure.
    if (!std::filesystem::create_directories(folder, ec) && ec) {
        why = "cannot create the folder " + utf8(folder.wstring()) + ": " + ec.message();
        return false;
    }
    std::wstring resolved;
    // An existing file is resolved itself, so that a link stays in place and the file behind it
    // gets replaced.
    if (finalPath(file.wstring(), resolved)) {
        target = utf8(resolved);
        return true;
    }
    if (!finalPath(folder.wstring(), resolved)) {
        why = "cannot open the folder " + utf8(folder.wstring()) + ": " + lastError();
        return false;
    }
    // A new file has no final path yet, so its folder is resolved instead: "store.dat" in the
    // current folder C:\work gives C:\work\store.dat.
    target = utf8(resolved + L"\\" + file.filename().wstring());
    return true;
}

// The lock is on a separate file because replaceFile puts a new file under the target's name, and
// a lock on the old one would not hold back the next writer.
WriteLock::WriteLock(const std::string& target) {
    const std::string lockPath = target + ".lock";
    HANDLE h = CreateFileW(wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        failure_ = "cannot create the lock file " + lockPath + ": " + lastError();
        return;
    }
    handle_ = h;
    OVERLAPPED at{};
    // Without LOCKFILE_FAIL_IMMEDIATELY this call waits until another holder lets go. The locked
    // byte need not exist, so an empty lock file will do.
    locked_ = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
    if (!locked_) failure_ = "cannot lock the file " + lockPath + ": " + lastError();
}

WriteLock::~WriteLock() {
    if (!handle_) return;
    if (locked_) {
        OVERLAPPED at{};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    }
    CloseHandle(static_cast<HANDLE>(handle_));
}

bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& why) {
    const std::wstring target = wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is a folder";
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        why = "the file is read-only";
        return false;
    }

    // A short name of fixed length in the store's folder, so that it fits
    // beside any store file name.
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep names apart between processes and between calls. The low 48 bits
    // become 12 hex digits: process 0x1234 with counter 0 gives ".vx000123400000.tmp", and its
    // next call ends in 1.
    const unsigned long long mix = (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^ counter++;
    std::wstring digits;
    for (int shift = 44; shift >= 0; shift -= 4) digits += L"0123456789abcdef"[(mix >> shift) & 0xF];
    const std::wstring folder = std::filesystem::path(target).parent_path().wstring();
    const std::wstring temp = (folder.empty() ? std::wstring() : folder + L"\\") + L".vx" + digits + L".tmp";
    // CREATE_NEW fails rather than overwrite a file of that name, and share mode 0 keeps others
    // out while it is written.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = "cannot write in the folder " + utf8(std::filesystem::path(target).parent_path().wstring()) + ": " +
              lastError();
        return false;
    }
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        written = WriteFile(h, bytes.data() + done, chunk, &n, nullptr) && n == chunk;
        done += n;
    }
    // The data has to reach the disk before the rename makes it the store file.
    written = written && FlushFileBuffers(h);
    if (!written) why = "cannot write the file: " + lastError();
    // The handle shares nothing, so the file could not be renamed while it is open. The error text
    // above is built first because closing may change the last error.
    CloseHandle(h);
    if (written && !moveIntoPlace(temp, target)) {
        why = "cannot replace the file: " + lastError();
        written = false;
    }
    if (!written) DeleteFileW(temp.c_str());
    return written;
}

}  // namespace varnel::registry::fileio
