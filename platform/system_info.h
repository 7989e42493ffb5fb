#pragma once
// Operating-system queries the engine and the application need: physical memory, the
// size and free space of a file system, a high-resolution monotonic counter and the
// text of a system error number.

#include <cstdint>
#include <optional>
#include <string>

namespace qm::platform {

struct MemoryStatus {
    uint64_t totalBytes = 0;     // installed physical memory
    uint64_t availableBytes = 0; // memory a new allocation can still get without swapping
};

// Physical memory of the machine, or nothing when the system cannot tell.
std::optional<MemoryStatus> physicalMemory();

struct DiskSpace {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0; // every free block, including those reserved for the superuser
};

// Size and free space of the file system that holds path (a file or a folder, UTF-8),
// or nothing when the path does not exist or the query fails.
std::optional<DiskSpace> diskSpace(const std::string &path);

// Ticks of a monotonic clock that never goes backwards; highResolutionFrequency() ticks
// make one second.
int64_t highResolutionCounter();
int64_t highResolutionFrequency();

// The system's text for an error number (errno), e.g. "No such file or directory".
std::string systemErrorText(int errorNumber);

// When this process started, in whole seconds since 1970 (never later than the real start),
// or nothing when the system cannot tell.
std::optional<int64_t> processStartTime();

} // namespace qm::platform
