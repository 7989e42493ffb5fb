#include "core/work_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QM_POISON_IDLE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_POISON_IDLE_BLOCKS 1
#endif
#endif
#ifdef QM_POISON_IDLE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace
{

// An idle block stays off limits to the address checker, so that a caller still writing
// into a work image it gave back is caught as if the block had been freed.
void markIdle([[maybe_unused]] void *data, [[maybe_unused]] size_t bytes)
{
#ifdef QM_POISON_IDLE_BLOCKS
    ASAN_POISON_MEMORY_REGION(data, bytes);
#endif
}

void markInUse([[maybe_unused]] void *data, [[maybe_unused]] size_t bytes)
{
#ifdef QM_POISON_IDLE_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(data, bytes);
#endif
}

struct IdleBlock {
    void *data;
    size_t bytes;
    uint64_t lastLoan; // the loan count when the block was given back
};

struct Pool {
    std::mutex mutex;
    std::vector<IdleBlock> idle;
    uint64_t loans = 0;
    uint64_t generation = 0;

    // Moves the blocks that are stale or over the limit into `doomed` (under the lock).
    void trim(std::vector<IdleBlock> &doomed)
    {
        auto stale = [this](const IdleBlock &b) { return loans - b.lastLoan > MP_WORK_BUFFER_STALE_AFTER; };
        for (auto it = idle.begin(); it != idle.end();) {
            if (stale(*it)) {
                doomed.push_back(*it);
                it = idle.erase(it);
            } else {
                ++it;
            }
        }
        while (idle.size() > size_t(MP_WORK_BUFFER_IDLE_LIMIT)) {
            const auto oldest = std::min_element(idle.begin(), idle.end(), [](const IdleBlock &a, const IdleBlock &b) {
                return a.lastLoan < b.lastLoan;
            });
            doomed.push_back(*oldest);
            idle.erase(oldest);
        }
    }
};

// Never destroyed: a worker thread may give a block back while the process ends.
Pool &pool()
{
    static Pool *const instance = new Pool;
    return *instance;
}

// Outside the lock: unmapping a large block takes a while.
void freeBlocks(const std::vector<IdleBlock> &blocks)
{
    for (const IdleBlock &b : blocks) {
        markInUse(b.data, b.bytes);
        std::free(b.data);
    }
}

void freeIdleBlocks()
{
    std::vector<IdleBlock> doomed;
    {
        Pool &p = pool();
        const std::lock_guard lock(p.mutex);
        doomed.swap(p.idle);
    }
    freeBlocks(doomed);
}

} // namespace

MP_WorkBuffer::MP_WorkBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes < MP_WORK_BUFFER_POOLED_FROM) {
        m_data = std::malloc(bytes);
        m_bytes = m_data ? bytes : 0;
        return;
    }

    Pool &p = pool();
    std::vector<IdleBlock> doomed;
    {
        const std::lock_guard lock(p.mutex);
        m_generation = p.generation;
        ++p.loans;
        // The block given back last is the one most likely still in the caches.
        for (size_t i = p.idle.size(); i-- > 0;) {
            if (p.idle[i].bytes == bytes) {
                m_data = p.idle[i].data;
                p.idle.erase(p.idle.begin() + ptrdiff_t(i));
                break;
            }
        }
        if (!m_data)
            p.trim(doomed); // free what has gone stale before the new block adds to the peak
    }
    freeBlocks(doomed);
    if (!m_data) {
        m_data = std::malloc(bytes);
        if (!m_data) {
            // Idle blocks of other sizes may be what stands in the way.
            freeIdleBlocks();
            m_data = std::malloc(bytes);
        }
    }
    if (m_data) {
        markInUse(m_data, bytes);
        m_bytes = bytes;
    }
}

MP_WorkBuffer::~MP_WorkBuffer()
{
    giveBack();
}

MP_WorkBuffer::MP_WorkBuffer(MP_WorkBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)),
      m_generation(other.m_generation)
{
}

MP_WorkBuffer &MP_WorkBuffer::operator=(MP_WorkBuffer &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_generation = other.m_generation;
    }
    return *this;
}

void MP_WorkBuffer::giveBack()
{
    void *const data = std::exchange(m_data, nullptr);
    const size_t bytes = std::exchange(m_bytes, 0);
    if (!data)
        return;
    if (bytes < MP_WORK_BUFFER_POOLED_FROM) {
        std::free(data);
        return;
    }

    Pool &p = pool();
    std::vector<IdleBlock> doomed;
    {
        const std::lock_guard lock(p.mutex);
        if (m_generation != p.generation) {
            doomed.push_back({data, bytes, 0}); // lent out before the pool was released
        } else {
            markIdle(data, bytes);
            p.idle.push_back({data, bytes, p.loans});
            p.trim(doomed);
        }
    }
    freeBlocks(doomed);
}

void MP_ReleaseWorkBuffers()
{
    {
        Pool &p = pool();
        const std::lock_guard lock(p.mutex);
        ++p.generation;
    }
    freeIdleBlocks();
}

int MP_GetIdleWorkBufferCount()
{
    Pool &p = pool();
    const std::lock_guard lock(p.mutex);
    return int(p.idle.size());
}

uint64_t MP_GetIdleWorkBufferBytes()
{
    Pool &p = pool();
    const std::lock_guard lock(p.mutex);
    uint64_t total = 0;
    for (const IdleBlock &b : p.idle)
        total += b.bytes;
    return total;
}

void MP_PreferLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    const uintptr_t first = (uintptr_t(data) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(kLarge - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
