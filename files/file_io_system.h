#pragma once
// Inside the file layer: what each system's implementation (file_io_posix.cpp,
// file_io_win32.cpp) provides to the shared part (file_io.cpp), and what they
// share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace varnel::fileio {

// The settings of setOutputsDurable() and setUnnamedTemporaryFiles().
bool outputsDurableByDefault();
bool unnamedTemporaryFilesAllowed();

// The temporary names of the layer's files and folders: ".vx", 16 hexadecimal
// digits, ".tmp". Short and of one length, so that they fit beside any name a
// folder can hold. The first eight digits are the writer's process id, so that
// a name a killed writer left can be told from one in use (removeLeftovers);
// the other eight differ from call to call, and a name taken meanwhile only
// costs a retry. Written into a plain array, which a signal handler may read.
inline constexpr std::size_t kTemporaryNameSize = 24;  // the name and its end
void temporaryName(std::uint32_t processId, char (&name)[kTemporaryNameSize]);
// The process id a temporary name carries, or 0 for another name.
std::uint32_t writerOf(const char* name);

// Records why an input could not be opened, for lastReadFailureReason().
void setReadFailure(std::string reason);

// Why a FolderLock or FileLock holds no lock, in the same words on every
// system; `reason` is the system's.
std::string cannotLockFolder(const std::string& folder, const std::string& reason);
std::string folderKeptLocked(const std::string& folder);
std::string cannotCreateLockFile(const std::string& path, const std::string& reason);
std::string cannotLockFile(const std::string& path, const std::string& reason);

enum class ReadResult { Ok, Failed, TooLarge };
// Reads standard input to its end, but no more than `limit` bytes: TooLarge
// as soon as there is more.
ReadResult readAllOfStandardInput(std::vector<std::uint8_t>& bytes, std::uint64_t limit);

// How much room to make for `have` bytes and more in a buffer that is never to
// hold more than `limit` + 1 bytes: doubling, so that reading stays linear,
// and straight to the most it may hold once doubling would come near that, so
// that the last step copies half of it rather than all of it.
inline std::size_t nextCapacity(std::size_t have, std::uint64_t limit) {
    std::uint64_t wanted = std::max<std::uint64_t>(std::uint64_t(have) * 2, 1 << 20);
    if (wanted > limit / 2) wanted = limit + 1;
    return static_cast<std::size_t>(wanted);
}

// Reads to the end with `read(buffer, size)` (the number of bytes it got, 0 at
// the end, negative on a failure), appending to `bytes`, but never more than
// one byte beyond `limit`, which is enough to know: TooLarge as soon as there
// is more. A source that grows meanwhile, or one that tells no size, is
// bounded all the same.
template <class Read>
ReadResult readBounded(Read&& read, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, limit + 1 - bytes.size()));
        const std::ptrdiff_t n = read(chunk, want);
        if (n < 0) return ReadResult::Failed;
        if (n == 0) return ReadResult::Ok;
        if (bytes.size() + static_cast<std::size_t>(n) > bytes.capacity())
            bytes.reserve(nextCapacity(bytes.size(), limit));
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > limit) return ReadResult::TooLarge;
    }
}

// Blocks written at their offsets, possibly out of order (the rows of one
// picture come from several threads), turned into the forward-only writes a
// pipe or a device takes: a block ahead of what went out waits until the gap
// before it is filled. `sink(p, n)` writes n bytes and says whether it could.
// The caller serialises the calls.
class InOrderBuffer {
public:
    // False when the block lies behind what went out already, or the sink failed.
    template <class Sink>
    bool put(std::uint64_t offset, const std::uint8_t* p, std::size_t n, Sink&& sink) {
        if (offset < sent_) return false;
        if (offset == sent_ && pending_.empty()) {
            if (!sink(p, n)) return false;
            sent_ += n;
            return true;
        }
        const std::uint64_t end = offset - sent_ + n;
        if (end > pending_.size()) {
            pending_.resize(static_cast<std::size_t>(end));
            have_.resize(static_cast<std::size_t>(end), false);
        }
        std::memcpy(pending_.data() + (offset - sent_), p, n);
        std::fill_n(have_.begin() + static_cast<std::ptrdiff_t>(offset - sent_), n, true);
        // Whatever has become contiguous goes out now.
        std::size_t ready = 0;
        while (ready < have_.size() && have_[ready]) ++ready;
        if (ready == 0) return true;
        if (!sink(pending_.data(), ready)) return false;
        sent_ += ready;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(ready));
        have_.erase(have_.begin(), have_.begin() + static_cast<std::ptrdiff_t>(ready));
        return true;
    }

    // Sends what still waits, the gaps nobody wrote as zeros (as in a file).
    template <class Sink>
    bool flush(Sink&& sink) {
        if (pending_.empty()) return true;
        const bool good = sink(pending_.data(), pending_.size());
        sent_ += pending_.size();
        pending_.clear();
        have_.clear();
        return good;
    }

private:
    std::uint64_t sent_ = 0;             // bytes already sent, in order
    std::vector<std::uint8_t> pending_;  // bytes from `sent_` on, held until contiguous
    std::vector<bool> have_;             // which of the pending bytes were written
};

}  // namespace varnel::fileio
