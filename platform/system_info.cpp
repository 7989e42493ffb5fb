#include "platform/system_info.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace qm::platform {

namespace {

// Reads "Key:   12345 kB" lines of /proc/meminfo; 0 for a key that is missing.
struct MemInfo {
    uint64_t totalKiB = 0;
    uint64_t availableKiB = 0;
    bool hasAvailable = false;
};

std::optional<MemInfo> readMemInfo()
{
    std::ifstream in("/proc/meminfo");
    if (!in)
        return std::nullopt;
    MemInfo info;
    bool hasTotal = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t value = 0;
        if (!(fields >> key >> value))
            continue;
        if (key == "MemTotal:") {
            info.totalKiB = value;
            hasTotal = true;
        } else if (key == "MemAvailable:") {
            info.availableKiB = value;
            info.hasAvailable = true;
        }
    }
    if (!hasTotal)
        return std::nullopt;
    return info;
}

// strerror_r comes in two flavours; overloads pick whichever the C library declares.
[[maybe_unused]] const char *errorTextFrom(int result, const char *buffer)
{
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char *errorTextFrom(const char *result, const char *)
{
    return result;
}

} // namespace

std::optional<MemoryStatus> physicalMemory()
{
    // MemAvailable counts reclaimable page cache, which sysinfo's freeram does not; it is
    // the figure that says how much a large image can still get.
    const std::optional<MemInfo> info = readMemInfo();
    struct sysinfo sys {};
    const bool hasSysinfo = sysinfo(&sys) == 0;

    MemoryStatus status;
    if (info) {
        status.totalBytes = info->totalKiB * 1024u;
        if (info->hasAvailable) {
            status.availableBytes = info->availableKiB * 1024u;
            return status;
        }
    }
    if (!hasSysinfo)
        return info ? std::optional<MemoryStatus>(status) : std::nullopt;
    const uint64_t unit = sys.mem_unit ? sys.mem_unit : 1;
    if (!info)
        status.totalBytes = uint64_t(sys.totalram) * unit;
    status.availableBytes = (uint64_t(sys.freeram) + uint64_t(sys.bufferram)) * unit;
    return status;
}

std::optional<DiskSpace> diskSpace(const std::string &path)
{
    if (path.empty())
        return std::nullopt;
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0)
        return std::nullopt;
    const uint64_t blockSize = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    DiskSpace space;
    space.totalBytes = uint64_t(fs.f_blocks) * blockSize;
    space.freeBytes = uint64_t(fs.f_bfree) * blockSize;
    return space;
}

int64_t highResolutionCounter()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t highResolutionFrequency()
{
    return 1000000000; // the counter is in nanoseconds
}

std::string systemErrorText(int errorNumber)
{
    char buffer[512] = {};
    const char *text = errorTextFrom(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
    if (!text || !*text) {
        std::snprintf(buffer, sizeof buffer, "Unknown error %d", errorNumber);
        return buffer;
    }
    return text;
}

std::optional<int64_t> processStartTime()
{
    // The start in clock ticks after the boot is the 22nd field of /proc/self/stat; the
    // second field (the program's name in brackets) may hold spaces, so the count begins
    // after its closing bracket.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int index = 3; index < 22 && fields >> field;)
        ++index;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;

    std::ifstream system("/proc/stat");
    long long bootTime = -1;
    while (std::getline(system, line))
        if (line.rfind("btime ", 0) == 0) {
            bootTime = std::atoll(line.c_str() + 6);
            break;
        }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || ticksPerSecond <= 0)
        return std::nullopt;
    return int64_t(bootTime) + int64_t(startTicks / (unsigned long long)ticksPerSecond);
}

} // namespace qm::platform
