// The parts of the file layer every system shares (see file_io.h); the system
// calls are in file_io_posix.cpp and file_io_win32.cpp.
#include "files/file_io.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/error.h"
#include "files/file_io_system.h"

namespace varnel {

namespace {

// Holds the state and rules that the system-specific halves of the file layer share. Process-wide
// switches and the calling thread's last read failure are set and read through small accessors.
// Temporary names are built with the writer's process id inside, so that a later cleanup can read
// it back and tell whose file it finds. Standard input is consumed once under a mutex into a store
// that later calls reuse, and InputBytes can view that store without owning it. Copies stream
// through an OutputFile and end in finish(), which turns a failed commit into an Error.
struct StandardInputStore {
    std::mutex mutex;
    bool read = false, good = false, tooLarge = false;
    std::uint64_t limit = 0;
    std::vector<std::uint8_t> bytes;
};

StandardInputStore& standardInputStore() {
    static StandardInputStore store;
    return store;
}

std::atomic<bool> durableByDefault{true};
std::atomic<bool> unnamedFilesAllowed{true};
// One per thread, so a failure in one thread never replaces the reason another is about to report.
thread_local std::string lastReadFailure;

}  // namespace

void setOutputsDurable(bool durable) { durableByDefault.store(durable); }
void setUnnamedTemporaryFiles(bool allowed) { unnamedFilesAllowed.store(allowed); }
std::string lastReadFailureReason() { return lastReadFailure; }

namespace fileio {
bool outputsDurableByDefault() { return durableByDefault.load(); }
bool unnamedTemporaryFilesAllowed() { return unnamedFilesAllowed.load(); }
void setReadFailure(std::string reason) { lastReadFailure = std::move(reason); }

std::string cannotLockFolder(const std::string& folder, const std::string& reason) {
    return "cannot lock the folder " + folder + ": " + reason;
}
std::string folderKeptLocked(const std::string& folder) {
    return "the folder " + folder + " is kept locked by another Varnel at work in it; try again once it is done";
}
std::string cannotCreateLockFile(const std::string& path, const std::string& reason) {
    return "cannot create the lock file " + path + ": " + reason;
}
std::string cannotLockFile(const std::string& path, const std::string& reason) {
    return "cannot lock the file " + path + ": " + reason;
}

void temporaryName(std::uint32_t processId, char (&name)[kTemporaryNameSize]) {
    static std::atomic<std::uint64_t> counter{0};
    // The counter makes calls within one clock tick differ. A clash is still possible, so whoever
    // creates the file must do so exclusively and try again with a new name.
    const std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    std::snprintf(name, kTemporaryNameSize, ".vx%08x%08x.tmp", static_cast<unsigned>(processId),
                  static_cast<unsigned>(mix ^ (mix >> 32)));
}

// Returns 0 for a name not of this form, which callers take as no writer.
// ".vx000004d200000001.tmp" gives 0x4d2, process 1234.
std::uint32_t writerOf(const char* name) {
    // The length is checked first, which keeps name + 19 and the digit loop inside the text.
    if (std::strlen(name) != kTemporaryNameSize - 1 || std::strncmp(name, ".vx", 3) != 0 ||
        std::strcmp(name + 19, ".tmp") != 0)
        return 0;
    for (int i = 3; i < 19; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return 0;
    // Copied out because strtoul would otherwise run on into the eight digits that follow.
    const std::string digits(name + 3, 8);
    return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}
}  // namespace fileio

// The constructors that only choose the rules are the same on every system.
OutputFile::OutputFile(const std::string& target) : OutputFile(target, fileio::outputsDurableByDefault()) {}

// The rules are built by a lambda called on the spot, since a delegating constructor has no body
// to fill them in beforehand.
OutputFile::OutputFile(const std::string& target, bool durable)
    : OutputFile(target, [durable] {
          OutputRules rules;
          rules.durable = durable;
          return rules;
      }()) {}

void OutputFile::finish() {
    if (!commit()) throw Error(msg::cannotCreateFile(name()), failure());
}

const std::vector<std::uint8_t>* standardInputBytes(std::uint64_t limit) {
    StandardInputStore& s = standardInputStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.read) {
        // Set before reading, so a failed or refused read is not tried again on a partly consumed
        // stream.
        s.read = true;
        s.limit = limit;
        const fileio::ReadResult r = fileio::readAllOfStandardInput(s.bytes, limit);
        s.good = r == fileio::ReadResult::Ok;
        s.tooLarge = r == fileio::ReadResult::TooLarge;
        if (!s.good) s.bytes = {};
    }
    if (s.tooLarge)
        throw Error("Not enough memory for more than " + std::to_string(s.limit) + " bytes of standard input");
    // The pointer stays good after the lock is released: the store is static and its bytes do not
    // change after the first call.
    return s.good ? &s.bytes : nullptr;
}

bool standardInputWasRead() {
    StandardInputStore& s = standardInputStore();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.read;
}

InputBytes InputBytes::standardInput(std::uint64_t limit) {
    InputBytes in;
    if (const std::vector<std::uint8_t>* bytes = standardInputBytes(limit)) {
        // Empty input is still ok, with size 0. Neither mapping_ nor owned_ is set, so release()
        // leaves the shared bytes alone.
        in.ok_ = true;
        in.data_ = bytes->data();
        in.size_ = bytes->size();
    }
    return in;
}

InputBytes::InputBytes(InputBytes&& other) noexcept { *this = std::move(other); }

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
    if (this == &other) return *this;
    release();
    // Worked out before the move, which empties other.owned_. A pointer to a mapping or to the
    // standard input store is carried over as it is.
    const bool ownsBytes = !other.owned_.empty() && other.data_ == other.owned_.data();
    ok_ = other.ok_;
    size_ = other.size_;
    mapping_ = other.mapping_;
    owned_ = std::move(other.owned_);
    data_ = ownsBytes ? owned_.data() : other.data_;
    other.ok_ = false;
    other.data_ = nullptr;
    other.size_ = 0;
    // Cleared so that the other object's destructor does not unmap what now belongs here.
    other.mapping_ = nullptr;
    return *this;
}

InputBytes::~InputBytes() { release(); }

// ---- copies -----------------------------------------------------------------------

void copyFileBytes(const std::string& from, OutputFile& to) {
    struct Closer {
        std::FILE* f;
        // Closes the source on the throwing paths too.
        ~Closer() {
            if (f) std::fclose(f);
        }
    } in{openInputFile(from)};
    if (!in.f) throw Error(msg::cannotOpenFile(from), lastReadFailureReason());
    if (!to.ok()) throw Error(msg::cannotCreateFile(to.name()), to.failure());
    static constexpr std::size_t kChunk = 256 * 1024;
    std::vector<std::uint8_t> buffer(kChunk);
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, kChunk, in.f);
        // A short count is still written; only zero ends the loop, and ferror tells a failure from
        // the end.
        if (n == 0) {
            if (std::ferror(in.f)) throw Error(msg::cannotOpenFile(from), std::generic_category().message(errno));
            break;
        }
        to.write(at, buffer.data(), n);
        if (!to.ok()) throw Error(msg::cannotCreateFile(to.name()), to.failure());
        // A 600 KiB file is written at offsets 0, 262144 and 524288, the last piece being 90112
        // bytes.
        at += n;
    }
    // Reached only after a full read; an earlier throw leaves the output uncommitted.
    to.finish();
}

void copyFileBytes(const std::string& from, const std::string& to) {
    // The source is checked first: a missing source is reported as such even
    // where the target could not be written either.
    if (std::FILE* probe = openInputFile(from))
        std::fclose(probe);
    else
        throw Error(msg::cannotOpenFile(from), lastReadFailureReason());
    OutputFile out(to);
    copyFileBytes(from, out);
}

}  // namespace varnel
