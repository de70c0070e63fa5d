#pragma once
// The files Varnel and varnel-fx read and write. Every picture file, working
// file, command output, the registry store's file and every browser file goes
// through this one small layer, so that all of them follow the same rules; the
// system's calls stay in its implementations (file_io_posix.cpp,
// file_io_win32.cpp; file_io.cpp holds what they share). Standard C++ and the
// system's calls only: the toolkit-free pixel code and the registry store built
// on its own use it as the program does.
//
// Writing a file (OutputFile), by what the target's name stands for:
//   nothing            the file is created;
//   a regular file     it is replaced by a complete new file: the bytes go to a
//                      temporary file created exclusively beside it (never
//                      through anything already there), which is flushed to
//                      the disk (a durable output, see below) and then takes
//                      the target's place in one step, with its permissions.
//                      Until then, and on any failure, the old file stays as
//                      it was and no temporary file is left, also when the
//                      program is ended by SIGINT, SIGTERM or SIGHUP (on Linux
//                      the temporary file has no name until it is complete,
//                      so not even SIGKILL leaves one). The temporary name is
//                      short and of fixed length, so any target name the
//                      system takes works;
//   a symbolic link    followed: the file the link finally names is written as
//                      above and the link stays a link (a link to nothing
//                      creates the file it names);
//   a read-only file   refused: no write permission for this user, or none for
//                      anybody (which the file's owner and the administrator
//                      respect too);
//   a folder           refused;
//   a device, a pipe   written directly, never replaced (a terminal, /dev/null,
//                      a FIFO with a reader); a FIFO without a reader is
//                      refused rather than waited for.
// A refused or failed write is reported as "Cannot create file %s" with the
// name as given, and the system's reason as the error's detail ("Read-only
// file system", "No space left on device").
//
// Durable outputs are flushed to the disk before they take their place, so
// that a crash of the whole system leaves the old file or the complete new
// one; the program's files are (its working files, the pictures it saves).
// Outputs that are not skip that (about 5 ms for a small file): a crash of
// the program still never leaves half a file, only a crash of the system may.
//
// Reading a file: only regular files (links followed) are read. A folder, a
// FIFO or a device is refused as a file that cannot be opened, so that reading
// never waits for a writer; lastReadFailureReason() tells why.
//
// Names are UTF-8: the system's own bytes on Linux, converted to the wide
// characters of the system's calls on Windows. On Windows a replaced file keeps
// its attributes and access rights; a link to nothing is refused rather than
// followed, and a mapped input is read into memory instead (see file_io_win32.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace varnel {

// What a write may do beyond the rules above, for files that belong to
// someone else (a browser's profile).
struct OutputRules {
    bool durable = true;
    // The folders the file finally written must lie in, links followed (each
    // folder by its real place too): a target that is a link leading
    // elsewhere is refused, "it leads outside <folder>". None: anywhere.
    std::vector<std::string> within;
    // A new file takes the owner and group of its folder where the program
    // may give them (run by the administrator in a user's folder, the file
    // stays the user's).
    bool newFileOwnedLikeFolder = false;
    // The permissions of a new file, before the user's umask (POSIX): a
    // private file is never readable by others, not even for a moment.
    unsigned newFileMode = 0666;
};

// The steps of a write, for writers that report each in words of their own
// (the settings store): checking the target, making the temporary file,
// writing it, and putting it in the target's place.
enum class OutputStep { Target, Temporary, Writing, Placing };

class OutputFile {
public:
    struct StandardOutput {};

    // Prepares writing `target` by the rules above; ok() tells whether it can
    // be. Durable unless setOutputsDurable(false) said otherwise.
    explicit OutputFile(const std::string& target);
    OutputFile(const std::string& target, bool durable);
    OutputFile(const std::string& target, const OutputRules& rules);
    // Writes to standard output, directly, under the name "-".
    explicit OutputFile(StandardOutput);
    // Drops an uncommitted file: a temporary file is removed, the target untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The target's name as given ("-" for standard output).
    const std::string& name() const;

    // False once preparing or writing the file has failed.
    bool ok() const;
    // Why it failed, in the system's words; empty when it has not failed or
    // the system did not say.
    std::string failure() const;
    // The step the first failure happened in (Target when none has).
    OutputStep failedStep() const;

    // Writes the bytes at the offset. Several threads may write distinct parts
    // at once. A device or pipe receives bytes in order as they become
    // contiguous; the rest is held until commit(). Failures are remembered.
    void write(std::uint64_t offset, const void* data, std::size_t size);

    // Completes the file (renaming it into place, or sending what was held);
    // false when anything failed.
    bool commit();
    // commit(), raising "Cannot create file <name>" (with failure() as its
    // detail) when it fails.
    void finish();

    struct State;

private:
    std::unique_ptr<State> s_;
};

// Whether outputs opened afterwards without saying are durable (they are
// unless this said otherwise). varnel-fx's outputs are not.
void setOutputsDurable(bool durable);

// Whether temporary files may be unnamed where the system allows (they may
// unless this said otherwise); tests turn them off to try the other way.
void setUnnamedTemporaryFiles(bool allowed);

// Reading a whole file that is not the program's own (a browser's settings,
// a key): only a regular file, or a link to one, is opened (a FIFO, a device
// or a socket is refused before it is opened, so that nothing waits and no
// device is touched), and no more than `limit` bytes of it are read.
enum class WholeFile { Read, Missing, Refused, TooLarge };
// Read: `bytes` holds the file. Missing: nothing at the name (or a link to
// nothing). Refused: lastReadFailureReason() says why ("Is a directory",
// "Not a regular file: a FIFO", "Permission denied"). TooLarge: the file holds
// more than `limit` bytes.
WholeFile readWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes);

// Makes the folder `path` (its parent must exist); where the program may, it
// gets the owner and group of its parent, as OutputRules::newFileOwnedLikeFolder
// gives files. False, with the system's reason in `why`.
bool makeFolderLikeParent(const std::string& path, std::string& why);

// Makes a new folder of a temporary name (as the layer's temporary files have)
// in `parent`, owned like makeFolderLikeParent; its path, or an empty text
// with the system's reason in `why`. Whoever fills it renames it into place;
// one left behind by a program that was killed goes with the next
// removeLeftovers() of its parent (or the next write into it).
std::string makeTemporaryFolder(const std::string& parent, std::string& why);

// Removes what writers that no longer run left in the folder: temporary files
// and temporary folders (with the files in them), known by the writer's
// process id that their names carry.
void removeLeftovers(const std::string& folder);

// An exclusive lock on a folder, held for the life of the object, shared by
// every running copy of the program: a second lock of the same folder (in this
// process or another) waits until the first is released, for at most
// `waitMilliseconds`. Nothing is written into the folder.
class FolderLock {
public:
    FolderLock(const std::string& folder, int waitMilliseconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return locked_; }
    // Why the lock was not taken, in words for the user.
    const std::string& failure() const { return failure_; }

private:
    bool locked_ = false;
    std::string failure_;
    void* handle_ = nullptr;          // Windows: the named mutex
    unsigned long long heldKey_ = 0;  // Windows: the folder's key among this process's locks
    int fd_ = -1;             // POSIX: the folder, flock()ed
};

// An exclusive lock on the file `path` (created when missing, never written),
// held for the life of the object: another lock of the same file, in this
// process or another, waits until this one is released. Writers of one file
// that stand for themselves (the settings store's copies in running programs)
// take turns by a lock file beside it.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return locked_; }
    // Why the lock was not taken: "cannot create the lock file <path>: <reason>"
    // or "cannot lock the file <path>: <reason>".
    const std::string& failure() const { return failure_; }

private:
    bool locked_ = false;
    std::string failure_;
    void* handle_ = nullptr;  // Windows: the file
    int fd_ = -1;             // POSIX: the file, flock()ed
};

// The full name the system reaches an existing file or folder by, every link
// on the way resolved; empty, with lastReadFailureReason() saying why, when
// nothing can be reached at `path`.
std::string resolvedName(const std::string& path);

// Opens a regular file for reading in binary mode; nullptr when it is missing,
// unreadable or not a regular file. The caller closes it.
std::FILE* openInputFile(const std::string& path);

// Why the last input this thread could not open (openInputFile(), InputBytes)
// was refused, in the system's words ("No such file or directory", "Is a
// directory").
std::string lastReadFailureReason();

// The whole content of an input, read-only: a regular file (mapped into memory
// where the system allows) or standard input (read to its end once; every later
// call gives the same bytes).
class InputBytes {
public:
    // A regular file; ok() is false when openInputFile() would refuse it.
    explicit InputBytes(const std::string& path);
    // Standard input as standardInputBytes() reads it (and refuses it).
    static InputBytes standardInput(std::uint64_t limit);
    InputBytes(InputBytes&& other) noexcept;
    InputBytes& operator=(InputBytes&& other) noexcept;
    ~InputBytes();

    bool ok() const { return ok_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Says that every byte is about to be read (a mapped file is read ahead).
    void willReadAll() const;

private:
    InputBytes() = default;
    void release();
    bool ok_ = false;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;          // owned mapping of a file, if any
    std::vector<std::uint8_t> owned_;  // the file's bytes where it could not be mapped
};

// The bytes of standard input, read to its end on the first call; nullptr when
// it cannot be read. Standard input longer than `limit` bytes (the picture
// readers give the largest picture file the pixel budget admits) is refused,
// on this call and every later one, with "Not enough memory for more than N
// bytes of standard input", as soon as the byte beyond that size arrives. The
// first call's limit holds for every later one.
const std::vector<std::uint8_t>* standardInputBytes(std::uint64_t limit);
// True once standard input has been read through standardInputBytes().
bool standardInputWasRead();

// Copies the file byte for byte. Raises "Cannot open file <from>" when it cannot
// be read and "Cannot create file <to>" when the copy cannot be written (the
// system's reason as the detail); the target is replaced only by a complete copy.
void copyFileBytes(const std::string& from, OutputFile& to);
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace varnel
