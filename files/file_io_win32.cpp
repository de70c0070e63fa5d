// The file layer on Windows (see file_io.h for the rules it keeps).
//
// Names arrive as UTF-8 and go to the wide-character calls, so that every name
// the file system holds can be read and written. Files are handles of the
// system, never C streams in text mode, so no byte is added or taken away. A
// replaced file takes its place with ReplaceFileW, which keeps the old file's
// attributes and access rights (as the POSIX side keeps its permissions);
// a new file is moved into place with MoveFileExW. Both replace in one step.
//
// The temporary file has a short name of fixed length (".vx", 16 hexadecimal
// digits, ".tmp") in the target's folder, so that it fits beside any name the
// folder can hold. It is open for deletion by others meanwhile: a console's
// Ctrl+C, Ctrl+Break or closing deletes every temporary file still being
// written before the program ends (the system removes it as the program's
// handle to it closes).
//
// Failures carry their reason in the same words as on other systems where
// there are such words ("No such file or directory", "Permission denied"),
// the system's own text otherwise.
#include "files/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/win32_text.h"
#include "files/file_io_system.h"

namespace varnel {

namespace {

using win32::wide;

// A failure: a POSIX error number where one says it (negative), or the
// system's error code.
using Failure = long;
constexpr Failure posixFailure(int error) { return -static_cast<Failure>(error); }

std::string reasonFor(Failure failure) {
    int error = failure < 0 ? static_cast<int>(-failure) : 0;
    switch (static_cast<DWORD>(failure < 0 ? 0 : failure)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: error = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: error = EACCES; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: error = ENOSPC; break;
    case ERROR_WRITE_PROTECT: error = EROFS; break;
    case ERROR_FILENAME_EXCED_RANGE: error = ENAMETOOLONG; break;
    default: break;
    }
    if (error) return std::generic_category().message(error);
    if (failure <= 0) return {};
    std::string message = win32::systemMessage(static_cast<unsigned long>(failure));
    if (!message.empty() && message.back() == '.') message.pop_back();
    return message;
}

void readFailed(Failure failure) { fileio::setReadFailure(reasonFor(failure)); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(h, INVALID_HANDLE_VALUE); }
    bool close() {
        const bool ok = !valid() || CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// Whatever the name leads to (links followed), opened without any access to
// its content: enough to learn what it is.
HANDLE openToInspect(const std::wstring& name) {
    // Backup semantics: folders open too, and can be told apart.
    return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isFolder(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file's own full name, every link on the way resolved ("\\?\C:\...").
std::wstring finalName(HANDLE h) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n >= name.size()) {
        name.resize(n);
        n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= name.size()) return {};
    name.resize(n);
    return name;
}

bool writeAll(HANDLE h, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
        p += written, n -= written;
    }
    return true;
}

// A regular file opened for reading, or an invalid handle.
HANDLE openReadable(const std::string& path) {
    if (path.empty()) {
        readFailed(posixFailure(ENOENT));
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring name = wide(path);
    // Others may go on reading, writing, renaming or replacing it meanwhile, as
    // they may on other systems. A folder does not open without backup semantics.
    Handle h(
        CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        readFailed(folder ? posixFailure(EISDIR) : static_cast<Failure>(error));
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(h.h) != FILE_TYPE_DISK || isFolder(h.h)) {
        if (GetFileType(h.h) == FILE_TYPE_DISK)
            readFailed(posixFailure(EISDIR));
        else
            fileio::setReadFailure("Not a regular file");
        return INVALID_HANDLE_VALUE;
    }
    return h.release();
}

// Another program may hold the target open for a moment as it is replaced (a
// virus scanner, the search indexer, a picture viewer reading it): Windows then
// refuses with "access denied" or a sharing violation. Such a hold is brief,
// so the replacement is tried again for up to a second.
bool putInPlace(const std::wstring& temp, const std::wstring& target, bool targetExists, bool durable) {
    for (int attempt = 0;; ++attempt) {
        // ReplaceFileW gives the new file the old one's attributes and access rights.
        if (targetExists
                ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(temp.c_str(), target.c_str(), durable ? MOVEFILE_WRITE_THROUGH : 0))
            return true;
        const DWORD error = GetLastError();
        if (targetExists && error == ERROR_FILE_NOT_FOUND) {
            targetExists = false;  // removed meanwhile: the new file takes the free name
            continue;
        }
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
        if (!held || attempt == 40) return false;
        Sleep(25);
    }
}

// The temporary files being written, for the console handler to delete.
std::mutex pendingMutex;
std::list<std::wstring> pendingNames;

BOOL WINAPI deletePendingOnEnd(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        std::lock_guard<std::mutex> lock(pendingMutex);
        for (const std::wstring& name : pendingNames) DeleteFileW(name.c_str());
        break;
    }
    default: break;
    }
    return FALSE;  // the program then ends as it would have without us
}

std::list<std::wstring>::iterator rememberPending(const std::wstring& name) {
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(deletePendingOnEnd, TRUE); });
    std::lock_guard<std::mutex> lock(pendingMutex);
    return pendingNames.insert(pendingNames.end(), name);
}

void forgetPending(std::list<std::wstring>::iterator at) {
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingNames.erase(at);
}

// The folder part of a name, its separator included ("" for a bare name).
std::wstring folderOf(const std::wstring& name) {
    const std::size_t end = name.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : name.substr(0, end + 1);
}

// Another program's leftover or a name taken meanwhile only costs a retry.
std::wstring temporaryName() {
    char name[fileio::kTemporaryNameSize];
    fileio::temporaryName(static_cast<std::uint32_t>(GetCurrentProcessId()), name);
    return wide(name);
}

}  // namespace

// ---- OutputFile -----------------------------------------------------------------

struct OutputFile::State {
    std::string name;
    bool ready = false;
    bool durable = true;
    std::atomic<bool> failed{false};
    std::atomic<Failure> failure{0};  // the first one, 0 for none known
    OutputStep step = OutputStep::Target, failedStep = OutputStep::Target;
    HANDLE handle = INVALID_HANDLE_VALUE;

    // Replacing: the temporary file, the file it becomes, and whether that one exists.
    bool replacing = false, targetExists = false;
    std::wstring temp, final;
    bool pending = false;
    std::list<std::wstring>::iterator pendingAt;

    // Writing directly (a device, a pipe, standard output).
    bool closeHandle = false;
    std::mutex mutex;
    fileio::InOrderBuffer ordered;

    void fail(Failure why) {
        Failure none = 0;
        failure.compare_exchange_strong(none, why);
        if (!failed.exchange(true)) failedStep = step;
    }
    void fail() { fail(static_cast<Failure>(GetLastError())); }

    void removeTemporary() {
        if (!pending) return;
        DeleteFileW(temp.c_str());
        forgetPending(pendingAt);
        pending = false;
    }

    void openTemporaryBeside(const std::wstring& target, bool exists) {
        step = OutputStep::Temporary;
        const std::wstring folder = folderOf(target);
        // What writers ended half-way left beside the target goes first.
        removeLeftovers(folder.empty() ? std::string(".") : win32::utf8(folder));
        for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
            temp = folder + temporaryName();
            // CREATE_NEW: never through a file or link already there. Others
            // may delete it meanwhile: the console handler does on Ctrl+C.
            handle = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (handle == INVALID_HANDLE_VALUE) return fail();
        step = OutputStep::Writing;
        pendingAt = rememberPending(temp);
        pending = true;
        final = target;
        targetExists = exists;
        replacing = true;
        ready = true;
    }

    void openDirect(const std::wstring& target) {
        handle = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return fail();
        closeHandle = true;
        ready = true;
    }

    void writeDirect(std::uint64_t offset, const std::uint8_t* p, std::size_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ordered.put(offset, p, n, [this](const std::uint8_t* q, std::size_t m) { return writeAll(handle, q, m); }))
            fail();
    }
};

// A file's owner is kept by ReplaceFileW with its access rights; a new file
// takes its folder's rights by inheritance, so OutputRules::newFileOwnedLikeFolder
// needs nothing here.
OutputFile::OutputFile(const std::string& target, const OutputRules& rules) : s_(std::make_unique<State>()) {
    s_->name = target;
    s_->durable = rules.durable;
    if (target.empty()) {
        s_->fail(posixFailure(ENOENT));
        return;
    }
    const std::wstring name = wide(target);
    Handle existing(openToInspect(name));
    if (existing.valid()) {
        // A console, NUL, a pipe: written directly.
        if (GetFileType(existing.h) != FILE_TYPE_DISK) {
            existing.close();
            s_->openDirect(name);
            return;
        }
        if (isFolder(existing.h)) {
            s_->fail(posixFailure(EISDIR));
            return;
        }
        // The file itself, wherever links lead: it is replaced, they stay.
        const std::wstring final = finalName(existing.h);
        if (final.empty()) {
            s_->fail();
            return;
        }
        if (!rules.within.empty()) {
            bool inside = false;
            for (const std::string& folder : rules.within) {
                Handle f(openToInspect(wide(folder)));
                std::wstring place = f.valid() ? finalName(f.h) : std::wstring();
                if (place.empty()) continue;
                if (place.back() != L'\\') place += L'\\';
                inside = inside ||
                         (final.size() > place.size() && _wcsnicmp(final.c_str(), place.c_str(), place.size()) == 0);
            }
            if (!inside) {
                s_->fail(posixFailure(EACCES));
                return;
            }
        }
        existing.close();
        // Read-only (the attribute, or no right to write it for this user): refused.
        const DWORD attributes = GetFileAttributesW(final.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            s_->fail();
            return;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            s_->fail(posixFailure(EACCES));
            return;
        }
        if (!Handle(CreateFileW(final.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr))
                 .valid()) {
            s_->fail();
            return;
        }
        s_->openTemporaryBeside(final, true);
        return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        s_->fail(static_cast<Failure>(error));
        return;
    }
    // Nothing there. A link to nothing is refused: finding the name it leads
    // to takes the link's own data, and replacing the link by a file would
    // break what its maker meant.
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
        s_->fail(posixFailure(ENOENT));
        return;
    }
    s_->openTemporaryBeside(name, false);
}

OutputFile::OutputFile(StandardOutput) : s_(std::make_unique<State>()) {
    s_->name.assign(1, '-');
    s_->handle = GetStdHandle(STD_OUTPUT_HANDLE);
    s_->ready = s_->handle != INVALID_HANDLE_VALUE && s_->handle != nullptr;
}

OutputFile::~OutputFile() {
    State& s = *s_;
    if (s.handle != INVALID_HANDLE_VALUE && (s.replacing || s.closeHandle)) CloseHandle(s.handle);
    s.removeTemporary();
}

const std::string& OutputFile::name() const { return s_->name; }

OutputStep OutputFile::failedStep() const { return s_->failedStep; }

bool OutputFile::ok() const { return s_->ready && !s_->failed.load(std::memory_order_relaxed); }

std::string OutputFile::failure() const {
    const Failure f = s_->failure.load();
    return f ? reasonFor(f) : std::string();
}

void OutputFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok() || size == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!s_->replacing) return s_->writeDirect(offset, p, size);
    // Writes at an offset given with each call: threads writing distinct parts
    // never move a shared file position.
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(s_->handle, p, chunk, &n, &at)) return s_->fail();
        if (n == 0) return s_->fail(posixFailure(ENOSPC));
        p += n, offset += n, size -= n;
    }
}

bool OutputFile::commit() {
    State& s = *s_;
    if (!s.ready || s.handle == INVALID_HANDLE_VALUE) return false;
    if (!s.replacing) {
        bool good = ok();
        if (good) {
            good = s.ordered.flush([&s](const std::uint8_t* q, std::size_t m) { return writeAll(s.handle, q, m); });
            if (!good) s.fail();
        }
        if (s.closeHandle && !CloseHandle(s.handle) && good) good = false, s.fail();
        s.handle = INVALID_HANDLE_VALUE;
        s.ready = false;
        return good;
    }
    // A durable file is on the disk before it takes the target's place, so
    // that a crash of the system leaves either the old file or the complete
    // new one; any file takes its place in one step, so that a crash of the
    // program never leaves half a file.
    bool good = ok();
    if (good && s.durable && !FlushFileBuffers(s.handle)) good = false, s.fail();
    if (!CloseHandle(s.handle) && good) good = false, s.fail();
    s.handle = INVALID_HANDLE_VALUE;
    s.ready = false;
    s.step = OutputStep::Placing;
    if (good && !putInPlace(s.temp, s.final, s.targetExists, s.durable)) good = false, s.fail();
    if (good) {
        forgetPending(s.pendingAt);
        s.pending = false;
        return true;
    }
    s.removeTemporary();
    return false;
}

// ---- reading ----------------------------------------------------------------------

std::FILE* openInputFile(const std::string& path) {
    const HANDLE h = openReadable(path);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // The C stream takes the handle over, in binary mode.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd);
    return f;
}

namespace fileio {

ReadResult readAllOfStandardInput(std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr) return ReadResult::Failed;
    // A file knows its size: refused at once.
    LARGE_INTEGER size{}, at{}, zero{};
    if (GetFileType(in) == FILE_TYPE_DISK && GetFileSizeEx(in, &size) &&
        SetFilePointerEx(in, zero, &at, FILE_CURRENT) && size.QuadPart >= at.QuadPart &&
        static_cast<std::uint64_t>(size.QuadPart - at.QuadPart) > limit)
        return ReadResult::TooLarge;
    const auto read = [in](std::uint8_t* p, std::size_t n) -> std::ptrdiff_t {
        DWORD got = 0;
        if (ReadFile(in, p, static_cast<DWORD>(n), &got, nullptr)) return got;
        // A pipe whose writer has gone: its end, as on other systems.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    };
    return readBounded(read, limit, bytes);
}

}  // namespace fileio

WholeFile readWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return WholeFile::Missing;
    }
    Handle h(openReadable(path));
    if (!h.valid()) return WholeFile::Refused;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h.h, &size) && static_cast<unsigned long long>(size.QuadPart) > limit) return WholeFile::TooLarge;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));  // room for what the file says it holds
    DWORD error = 0;
    const auto read = [&h, &error](std::uint8_t* p, std::size_t n) -> std::ptrdiff_t {
        DWORD got = 0;
        if (ReadFile(h.h, p, static_cast<DWORD>(n), &got, nullptr)) return got;
        error = GetLastError();
        return -1;
    };
    const fileio::ReadResult r = fileio::readBounded(read, limit, bytes);
    if (r == fileio::ReadResult::Ok) return WholeFile::Read;
    bytes.clear();
    if (r == fileio::ReadResult::TooLarge) return WholeFile::TooLarge;
    readFailed(static_cast<Failure>(error));
    return WholeFile::Refused;
}

bool makeFolderLikeParent(const std::string& path, std::string& why) {
    if (CreateDirectoryW(wide(path).c_str(), nullptr)) return true;  // the parent's rights are inherited
    why = reasonFor(static_cast<Failure>(GetLastError()));
    return false;
}

namespace {

// Whether the process of that id still runs; one that cannot be asked (it
// belongs to another user) is taken as running.
bool processRuns(DWORD id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no process of that id
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Every file directly in `folder` (no folders, nothing a link leads to).
void removeFilesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE list = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (list == INVALID_HANDLE_VALUE) return;
    do
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    while (FindNextFileW(list, &found));
    FindClose(list);
}

}  // namespace

// The console handler removes this program's temporary files on Ctrl+C and
// when the console closes; a program ended otherwise (by the task manager,
// TerminateProcess, a crash) leaves them, and the next write into the folder
// takes away those of writers that no longer run, as on POSIX systems.
void removeLeftovers(const std::string& folder) {
    std::wstring base = wide(folder);
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/' && base.back() != L':') base += L'\\';
    WIN32_FIND_DATAW found;
    const HANDLE list = FindFirstFileW((base + L"*").c_str(), &found);
    if (list == INVALID_HANDLE_VALUE) return;  // a folder that cannot be listed keeps them
    do {
        const DWORD writer = fileio::writerOf(win32::utf8(found.cFileName).c_str());
        if (writer == 0 || writer == GetCurrentProcessId() || processRuns(writer)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // a link is no writer's
        const std::wstring path = base + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder being filled (makeTemporaryFolder): its files, then itself.
            removeFilesIn(path);
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(list, &found));
    FindClose(list);
}

std::string makeTemporaryFolder(const std::string& parent, std::string& why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = parent + "/" + win32::utf8(temporaryName());
        if (CreateDirectoryW(wide(path).c_str(), nullptr)) return path;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            why = reasonFor(static_cast<Failure>(error));
            break;
        }
    }
    return {};
}

namespace {
// The folders this process holds locks of, by their mutex's key: a mutex is
// its owning thread's again at once, so a second lock of a folder in this
// process (which on POSIX systems waits for the first) waits here.
std::mutex heldFoldersGuard;
std::set<std::uint64_t> heldFolders;

bool holdInProcess(std::uint64_t key) {
    const std::lock_guard<std::mutex> guard(heldFoldersGuard);
    return heldFolders.insert(key).second;
}
void releaseInProcess(std::uint64_t key) {
    const std::lock_guard<std::mutex> guard(heldFoldersGuard);
    heldFolders.erase(key);
}
}  // namespace

// A named mutex of the session for each folder (by its full name, letters
// folded): Windows locks no folder as such.
FolderLock::FolderLock(const std::string& folder, int waitMilliseconds) {
    Handle f(openToInspect(wide(folder)));
    std::wstring place = f.valid() ? finalName(f.h) : std::wstring();
    if (place.empty()) {
        failure_ = fileio::cannotLockFolder(folder, reasonFor(static_cast<Failure>(GetLastError())));
        return;
    }
    std::uint64_t hash = 1469598103934665603ull;
    for (wchar_t c : place) hash = (hash ^ static_cast<std::uint64_t>(towlower(c))) * 1099511628211ull;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (!holdInProcess(hash)) {
        if (std::chrono::steady_clock::now() >= until) {
            failure_ = fileio::folderKeptLocked(folder);
            return;
        }
        Sleep(10);
    }
    wchar_t name[64];
    swprintf(name, 64, L"Local\\VarnelFolderLock-%016llx", static_cast<unsigned long long>(hash));
    handle_ = CreateMutexW(nullptr, FALSE, name);
    if (!handle_) {
        failure_ = fileio::cannotLockFolder(folder, reasonFor(static_cast<Failure>(GetLastError())));
        releaseInProcess(hash);
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const DWORD got = WaitForSingleObject(handle_, static_cast<DWORD>(std::max<long long>(0, left.count())));
    locked_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;  // abandoned: its holder ended without releasing it
    if (locked_) {
        heldKey_ = hash;
    } else {
        failure_ = fileio::folderKeptLocked(folder);
        releaseInProcess(hash);
    }
}

FolderLock::~FolderLock() {
    if (!handle_) return;
    if (locked_) {
        ReleaseMutex(handle_);
        releaseInProcess(heldKey_);
    }
    CloseHandle(handle_);
}

// A byte range of the file locked: Windows locks files by ranges, and one byte
// is the whole lock.
FileLock::FileLock(const std::string& path) {
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        failure_ = fileio::cannotCreateLockFile(path, win32::systemMessage(GetLastError()));
        return;
    }
    handle_ = h;
    OVERLAPPED at{};
    locked_ = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
    if (!locked_) failure_ = fileio::cannotLockFile(path, win32::systemMessage(GetLastError()));
}

FileLock::~FileLock() {
    if (!handle_) return;
    if (locked_) {
        OVERLAPPED at{};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    }
    CloseHandle(static_cast<HANDLE>(handle_));
}

std::string resolvedName(const std::string& path) {
    Handle h(openToInspect(wide(path.empty() ? std::string(".") : path)));
    std::wstring name = h.valid() ? finalName(h.h) : std::wstring();
    if (name.empty()) {
        readFailed(static_cast<Failure>(GetLastError()));
        return {};
    }
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the usual forms.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        name = L"\\\\" + name.substr(8);
    else if (name.rfind(L"\\\\?\\", 0) == 0)
        name = name.substr(4);
    return win32::utf8(name);
}

InputBytes::InputBytes(const std::string& path) {
    // Read into memory rather than mapped: Windows refuses to replace a file
    // while a view of it is mapped, and a command may write its result over
    // its own input.
    Handle h(openReadable(path));
    if (!h.valid()) return;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.h, &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > static_cast<std::size_t>(-1))
        return;
    owned_.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < owned_.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(owned_.size() - done, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(h.h, owned_.data() + done, chunk, &n, nullptr) || n == 0) break;
        done += n;
    }
    owned_.resize(done);
    ok_ = true;
    size_ = done;
    data_ = owned_.data();
}

void InputBytes::willReadAll() const {}  // the bytes are in memory already

void InputBytes::release() {
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    owned_.clear();
    ok_ = false;
}

}  // namespace varnel
