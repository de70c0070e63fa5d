/*
 * Answers the questions about system version, memory and free disk space with one of two classes,
 * picked at compile time and handed out by makeSystemInfo(). The Windows class passes each
 * question to the matching system call. The other one reads text files under /etc and /proc, and
 * has to invent drive numbers: 3 is the root, and 4 onward index the list that otherVolumes()
 * builds. Neither class keeps state, so each call asks the system afresh. Failure shows as an
 * empty optional, as -1 or as zero memory sizes.
 */
#include "about/system_info.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#endif

namespace varnel {

namespace {

#ifdef _WIN32

class WindowsSystemInfo : public ISystemInfo {
public:
    std::optional<OsVersion> osVersion() override {
        OSVERSIONINFOA vi{};
        // The call fails unless the size is set first. The 148 bytes are five 32-bit fields and a
        // text of 128 characters.
        vi.dwOSVersionInfoSize = sizeof vi;  // 148
#ifdef _MSC_VER
#pragma warning(suppress : 4996)
#endif
        if (!GetVersionExA(&vi)) return std::nullopt;
        OsVersion v;
        v.platformId = static_cast<int>(vi.dwPlatformId);
        v.major = static_cast<int>(vi.dwMajorVersion);
        v.minor = static_cast<int>(vi.dwMinorVersion);
        v.build = vi.dwBuildNumber;
        return v;
    }
    MemoryStatus memoryStatus() override {
        // The extended status: the plain one cannot count beyond 4 GB.
        MEMORYSTATUSEX ms{};
        // Must be set before the call, which otherwise fails and leaves both sizes at 0.
        ms.dwLength = sizeof ms;
        MemoryStatus s;
        if (GlobalMemoryStatusEx(&ms)) {
            s.totalPhysical = ms.ullTotalPhys;
            s.availablePhysical = ms.ullAvailPhys;
        }
        return s;
    }
    std::int64_t freeBytes(int drive) override {
        if (drive < 1 || drive > 26) return -1;
        const char root[] = {static_cast<char>('A' + drive - 1), ':', '\\', 0};
        // An empty removable drive must not ask the user for a disc.
        const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        ULARGE_INTEGER avail{}, total{}, free{};
        const BOOL ok = GetDiskFreeSpaceExA(root, &avail, &total, &free);
        // The error mode belongs to the whole process, so it is put back whether or not the query
        // succeeded.
        SetErrorMode(oldMode);
        // What this user may still write, which under a disk quota can be less than the volume's
        // free space.
        return ok ? static_cast<std::int64_t>(avail.QuadPart) : -1;
    }
};

#else

QString osReleaseName() {
    QFile f(QStringLiteral("/etc/os-release"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_NAME="))) continue;
        // "PRETTY_NAME=" has 12 characters. Quotes are removed only as a matching pair, and the
        // size check keeps a lone quote from counting as both ends.
        QString v = line.mid(12);
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// "6.1.0-18-amd64" gives 6, 1 and 0.
void kernelNumbers(const char* release, int& major, int& minor, std::uint32_t& patch) {
    const QString text = QString::fromLocal8Bit(release);
    // Numbers that are not there stay 0: "5.15-rc1" gives 5 and 15, then stops at the "-" with the
    // third still 0.
    long long parts[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int k = 0; k < 3 && i < text.size(); ++k) {
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit()) ++j;
        parts[k] = text.mid(i, j - i).toLongLong();
        if (j >= text.size() || text[j] != QLatin1Char('.')) break;
        i = j + 1;
    }
    major = static_cast<int>(parts[0]);
    minor = static_cast<int>(parts[1]);
    patch = static_cast<std::uint32_t>(parts[2]);
}

// The key includes its colon. "MemTotal:   16384 kB" leaves "16384 kB" after the key, hence 16384
// * 1024 = 16777216. A missing key or unreadable number gives nothing, which sends memoryStatus()
// to its fallback.
std::optional<std::uint64_t> meminfoBytes(const QByteArray& info, const char* key) {
    for (const QByteArray& line : info.split('\n')) {
        if (!line.startsWith(key)) continue;
        const QList<QByteArray> f = line.mid(static_cast<qsizetype>(qstrlen(key))).simplified().split(' ');
        bool ok = false;
        const qulonglong v = f.value(0).toULongLong(&ok);
        if (!ok) return std::nullopt;
        return f.value(1) == "kB" ? v * 1024 : v;
    }
    return std::nullopt;
}

// "\040" and the like in /proc/self/mounts.
QByteArray unescapeMountField(const QByteArray& s) {
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Needs three more characters after the backslash. "My\040Disk" becomes "My Disk": octal
        // 040 is 32, a space, and i skips the digits. Anything that is not octal is kept as it
        // stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            bool ok = false;
            const int c = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += static_cast<char>(c);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::int64_t freeOn(const QByteArray& mountPoint) {
    struct statvfs vfs {};
    if (statvfs(mountPoint.constData(), &vfs) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Widening first keeps the product from overflowing where these types have
    // 32 bits.
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

// The mounted volumes other than the root file system, one per device, in
// mount point order.
std::vector<QByteArray> otherVolumes() {
    QFile f(QStringLiteral("/proc/self/mounts"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<QByteArray> points;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        const QByteArray device = fields[0];
        // Unescaped only after the split, or a space in the path would shift the fields behind it.
        const QByteArray point = unescapeMountField(fields[1]);
        const QByteArray type = fields[2];
        if (!device.startsWith("/dev/") || point == "/") continue;
        if (type == "squashfs") continue;  // read-only package images
        points.push_back(point);
    }
    // unique() removes only neighbours, so the sort must come first. It also decides which mount
    // point stands for a device mounted twice: "/data" wins over "/mnt/data".
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    struct stat rootStat {};
    const bool haveRoot = ::stat("/", &rootStat) == 0;
    std::vector<dev_t> seen;
    // Starting with the root's device drops further mounts of it, which drive 3 already covers.
    if (haveRoot) seen.push_back(rootStat.st_dev);
    std::vector<QByteArray> out;
    for (const QByteArray& p : points) {
        struct stat st {};
        // Files bound into place (as in containers) are no volumes.
        if (::stat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (std::find(seen.begin(), seen.end(), st.st_dev) != seen.end()) continue;
        seen.push_back(st.st_dev);
        out.push_back(p);
    }
    return out;
}

class PosixSystemInfo : public ISystemInfo {
public:
    std::optional<OsVersion> osVersion() override {
        struct utsname u {};
        if (uname(&u) != 0) return std::nullopt;
        OsVersion v;
        v.name = osReleaseName();
        if (v.name.isEmpty()) v.name = QString::fromLocal8Bit(u.sysname);
        kernelNumbers(u.release, v.major, v.minor, v.build);
        return v;
    }
    MemoryStatus memoryStatus() override {
        MemoryStatus s;
        QFile f(QStringLiteral("/proc/meminfo"));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray info = f.readAll();
            const auto total = meminfoBytes(info, "MemTotal:");
            const auto avail = meminfoBytes(info, "MemAvailable:");
            // Both values must come from here, as the fallback's free memory leaves out cache the
            // kernel could reclaim and would not match.
            if (total && avail) {
                s.totalPhysical = *total;
                s.availablePhysical = *avail;
                return s;
            }
        }
        struct sysinfo si {};
        if (sysinfo(&si) == 0) {
            s.totalPhysical = std::uint64_t{si.totalram} * si.mem_unit;
            s.availablePhysical = std::uint64_t{si.freeram} * si.mem_unit;
        }
        return s;
    }
    std::int64_t freeBytes(int drive) override {
        if (drive == 3) return freeOn("/");
        // Also keeps the subtraction below from going negative and wrapping to a huge index. Drive
        // 5 gives index 1, the second volume; mounting or unmounting a volume between calls can
        // shift the numbers.
        if (drive < 4) return -1;
        const std::vector<QByteArray> volumes = otherVolumes();
        const auto index = static_cast<std::size_t>(drive - 4);
        return index < volumes.size() ? freeOn(volumes[index]) : -1;
    }
};

#endif

}  // namespace

std::shared_ptr<ISystemInfo> makeSystemInfo() {
#ifdef _WIN32
    return std::make_shared<WindowsSystemInfo>();
#else
    return std::make_shared<PosixSystemInfo>();
#endif
}

}  // namespace varnel
