#include "hdr/buffer_probe.h"

#include "platform/system_info.h"

#include <cstdint>
#include <cstdlib>

int MP_GetMaxBufferCount(int width, int height, int bytesPerPixel)
{
    int64_t buffer = 0;
    if (__builtin_mul_overflow(int64_t(width), int64_t(height), &buffer) ||
        __builtin_mul_overflow(buffer, int64_t(bytesPerPixel), &buffer) || buffer < 0)
        return 1;
    // A system that overcommits grants an allocation of any size until its pages are
    // touched, so a trial says nothing there (and under a memory checker each one costs
    // the writing of its whole shadow, seconds for a photograph). The memory the system
    // reports as available answers what the trials ask; they remain where it cannot tell.
    const std::optional<qm::platform::MemoryStatus> memory = qm::platform::physicalMemory();
    int count = 1;
    for (int n = 2; n <= 64; ++n) {
        int64_t block = 0;
        if (__builtin_mul_overflow(buffer, int64_t(n), &block) || __builtin_add_overflow(block, int64_t(65536), &block))
            break;
        if (memory) {
            if (uint64_t(block) > memory->availableBytes)
                break;
        } else {
            // Held in a volatile so that the compiler cannot drop the unused allocation.
            void *volatile trial = std::malloc(size_t(block));
            if (!trial)
                break;
            std::free(trial);
        }
        count = n;
    }
    return count;
}
