#pragma once
// The system queries behind the about box's report: operating system, physical
// memory and free disk space by drive number.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace varnel {

struct OsVersion {
    // 0 Win32s, 1 the Windows 95 family, 2 the NT family; -1 for any other system.
    int platformId = -1;
    // The system's own name for itself, used when platformId names no Windows family.
    QString name;
    int major = 0;
    int minor = 0;
    std::uint32_t build = 0;
};

struct MemoryStatus {
    std::uint64_t totalPhysical = 0;      // bytes
    std::uint64_t availablePhysical = 0;  // bytes
};

class ISystemInfo {
public:
    virtual ~ISystemInfo() = default;
    // Nothing when the system cannot be asked.
    virtual std::optional<OsVersion> osVersion() = 0;
    virtual MemoryStatus memoryStatus() = 0;
    // The free bytes available to the user on drive `drive` (3 = C, 4 = D ...),
    // or -1 when there is no such drive or it is not ready.
    virtual std::int64_t freeBytes(int drive) = 0;
};

// The running system's answers.
//
// Windows: the version API, the memory status and the free space of the
// drive letters. Elsewhere: the name from /etc/os-release (PRETTY_NAME, else
// the kernel's system name), the version from the kernel release
// "major.minor.patch", memory from /proc/meminfo (MemTotal, MemAvailable),
// and drives: C is the root file system, D, E ... the other mounted volumes
// on block devices (one per device, pseudo and image file systems left out),
// ordered by mount point.
std::shared_ptr<ISystemInfo> makeSystemInfo();

}  // namespace varnel
