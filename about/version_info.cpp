#include "about/version_info.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "varnel_version.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnel {

namespace {

constexpr std::size_t kBlockSize = 92;
constexpr std::size_t kKeyOffset = 6;      // after length, value length and type
constexpr std::size_t kKeySize = 32;       // "VS_VERSION_INFO" and its terminator in UTF-16
constexpr std::size_t kRecordOffset = 40;  // the key's end rounded up to 32 bits
constexpr std::size_t kRecordBytes = 44;   // the eleven words of VersionRecord

constexpr char kKeyText[] = "VS_VERSION_INFO";

constexpr std::array<unsigned char, kBlockSize> makeVersionBlock() {
    std::array<unsigned char, kBlockSize> b{};
    auto put16 = [&b](std::size_t at, std::uint32_t v) {
        b[at] = static_cast<unsigned char>(v & 0xFF);
        b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(0, kBlockSize);
    put16(2, 52);  // size of the fixed record
    put16(4, 0);   // binary value
    for (std::size_t i = 0; i < sizeof kKeyText; ++i)
        put16(kKeyOffset + 2 * i, static_cast<unsigned char>(kKeyText[i]));
    const std::uint32_t ms = (std::uint32_t{VARNEL_VERSION_MAJOR} << 16) | VARNEL_VERSION_MINOR;
    const std::uint32_t ls = (std::uint32_t{VARNEL_VERSION_RELEASE} << 16) | VARNEL_VERSION_BUILD;
    const std::uint32_t words[13] = {
        kVersionSignature,   0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x00040004 /* 32-bit Windows on NT */,
        1 /* application */, 0,          0,  0};
    for (std::size_t i = 0; i < 13; ++i) put32(kRecordOffset + 4 * i, words[i]);
    return b;
}

// The program's own version block. It must survive into the program file even
// though no code reads it in memory.
#if defined(__GNUC__) && !defined(_WIN32)
#define VARNEL_KEEP_IN_FILE __attribute__((section(".varnel_version"), used))
#else
#define VARNEL_KEEP_IN_FILE
#endif
alignas(4) const std::array<unsigned char, kBlockSize> kProgramVersionBlock VARNEL_KEEP_IN_FILE = makeVersionBlock();
#undef VARNEL_KEEP_IN_FILE

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{u[0]} | (std::uint32_t{u[1]} << 8) | (std::uint32_t{u[2]} << 16) | (std::uint32_t{u[3]} << 24);
}

void decodeRecord(const char* p, VersionRecord& r) {
    std::uint32_t w[11];
    for (int i = 0; i < 11; ++i) w[i] = le32(p + 4 * i);
    r.signature = w[0];
    r.structVersion = w[1];
    r.fileVersionMS = w[2];
    r.fileVersionLS = w[3];
    r.productVersionMS = w[4];
    r.productVersionLS = w[5];
    r.flagsMask = w[6];
    r.flags = w[7];
    r.fileOS = w[8];
    r.fileType = w[9];
    r.fileSubtype = w[10];
}

#ifndef _WIN32
// Scans the file for the key followed, at the place the layout gives, by the
// record's signature. The scan runs in chunks so that a large file is never
// held in memory whole.
bool scanFile(const QString& fileName, VersionRecord& record) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    char key[kKeySize];
    for (std::size_t i = 0; i < kKeySize / 2; ++i) {
        key[2 * i] = i < sizeof kKeyText ? kKeyText[i] : 0;
        key[2 * i + 1] = 0;
    }
    const std::boyer_moore_horspool_searcher searcher(key, key + kKeySize);
    // From the key to the end of the record.
    constexpr std::size_t span = kRecordOffset - kKeyOffset + kRecordBytes;
    constexpr qint64 chunk = 1 << 20;
    QByteArray buf;
    while (true) {
        const QByteArray more = f.read(chunk);
        if (more.isEmpty() && f.error() != QFileDevice::NoError) return false;
        buf += more;
        const char* begin = buf.constData();
        const char* end = begin + buf.size();
        for (const char* hit = std::search(begin, end, searcher); hit != end;
             hit = std::search(hit + 1, end, searcher)) {
            if (static_cast<std::size_t>(end - hit) < span) break;  // completed by the next chunk
            const char* rec = hit + (kRecordOffset - kKeyOffset);
            if (le32(rec) == kVersionSignature) {
                decodeRecord(rec, record);
                return true;
            }
        }
        if (more.isEmpty()) return false;
        // Keep enough of the end for a block that straddles two chunks.
        if (buf.size() > static_cast<qsizetype>(span)) buf = buf.right(static_cast<qsizetype>(span));
    }
}
#endif

}  // namespace

bool readVersionRecord(const QString& fileName, VersionRecord& record) {
#ifdef _WIN32
    const std::wstring name = fileName.toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0) return false;
    std::vector<char> block(size);
    bool found = false;
    if (GetFileVersionInfoW(name.c_str(), 0, size, block.data())) {
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", &value, &length) && value && length >= kRecordBytes) {
            decodeRecord(static_cast<const char*>(value), record);
            found = true;
        }
    }
    return found;
#else
    return scanFile(fileName, record);
#endif
}

QByteArray embeddedVersionBlock() {
    return QByteArray(reinterpret_cast<const char*>(kProgramVersionBlock.data()), static_cast<qsizetype>(kBlockSize));
}

}  // namespace varnel
