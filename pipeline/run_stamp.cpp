/*
 * Folds a sequence of items into a 128-bit state, one 64-bit word at a time, so the order of the
 * calls counts as much as the content. Small items are mixed straight into the state on the
 * calling thread. Large buffers are cut into blocks whose hashes are worked out on the task queue
 * and then mixed in by the caller, so the workers never touch the state itself.
 */
#include "run_stamp.h"

#include "core/task_queue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr uint64_t kStampPrime1 = 0x9e3779b185ebca87ull;
constexpr uint64_t kStampPrime2 = 0xc2b2ae3d27d4eb4full;
constexpr uint64_t kStampPrime3 = 0x165667b19e3779f9ull;
constexpr uint64_t kStampPrime4 = 0x85ebca77c2b2ae63ull;
// 1 MiB: a 24-MP RGB16 image is 138 blocks, enough to keep every thread busy.
constexpr size_t kStampBlockBytes = size_t(1) << 20;

// r must lie between 1 and 63: with 0 the right shift would be by 64 bits, which C++ leaves
// undefined.
inline uint64_t stampRotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

inline uint64_t stampRead64(const unsigned char *p)
{
    // Copied rather than read through a cast pointer, as p may have any alignment. The word has
    // the machine's own byte order.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t stampRound(uint64_t acc, uint64_t input)
{
    acc += input * kStampPrime2;
    acc = stampRotl(acc, 31);
    return acc * kStampPrime1;
}

inline uint64_t stampAvalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= kStampPrime2;
    h ^= h >> 29;
    h *= kStampPrime3;
    h ^= h >> 32;
    return h;
}

// Four independent lanes over 32-byte steps, so that the loop runs at memory speed.
uint64_t stampHashBlock(const unsigned char *p, size_t bytes)
{
    uint64_t a = kStampPrime1 + kStampPrime2, b = kStampPrime2, c = 0, d = 0 - kStampPrime1;
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        a = stampRound(a, stampRead64(p + i));
        b = stampRound(b, stampRead64(p + i + 8));
        c = stampRound(c, stampRead64(p + i + 16));
        d = stampRound(d, stampRead64(p + i + 24));
    }
    // Each lane is turned by a different amount, so that two lanes trading contents change the
    // sum. Of a 45-byte block, the lanes take 32 bytes, the next loop 8 and the last one 5.
    uint64_t h = stampRotl(a, 1) + stampRotl(b, 7) + stampRotl(c, 12) + stampRotl(d, 18) + uint64_t(bytes);
    for (; i + 8 <= bytes; i += 8)
        h = stampRotl(h ^ stampRound(0, stampRead64(p + i)), 27) * kStampPrime1 + kStampPrime4;
    for (; i < bytes; ++i)
        h = stampRotl(h ^ (uint64_t(p[i]) * kStampPrime3), 11) * kStampPrime1;
    return stampAvalanche(h);
}

struct StampBlockJob : MP_JobBlock {
    const unsigned char *data = nullptr;
    size_t bytes = 0;
    uint64_t *hashes = nullptr;
    unsigned char *done = nullptr;
};

void stampBlockWorker(TaskFuncParams task)
{
    const auto &job = *static_cast<const StampBlockJob *>(task.job);
    for (int block = task.firstRow; block < task.endRow; ++block) {
        const size_t offset = size_t(block) * kStampBlockBytes;
        // Each block writes only its own slots, so the tasks need no lock between them.
        job.hashes[block] = stampHashBlock(job.data + offset, std::min(kStampBlockBytes, job.bytes - offset));
        job.done[block] = 1;
    }
}

} // namespace

void PP_RunStamp::mixWord(uint64_t word)
{
    const uint64_t k = word * kStampPrime1;
    // The running count makes equal words at different places mix differently. m_Hi takes in the
    // new m_Lo, so these two lines cannot trade places without changing every stamp.
    m_Lo = stampRotl(m_Lo ^ k, 29) * kStampPrime2 + m_Count;
    m_Hi = (stampRotl(m_Hi + (k ^ (k >> 31)), 37) * kStampPrime3) ^ m_Lo;
    ++m_Count;
}

void PP_RunStamp::add(const void *data, size_t bytes)
{
    const auto *p = static_cast<const unsigned char *>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
        mixWord(stampRead64(p + i));
    if (i < bytes) {
        // The zero fill makes the bytes 1, 2, 3 the same word as 1, 2, 3 and five zeros; only the
        // closing length (3 or 8) tells them apart.
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, bytes - i);
        mixWord(tail);
    }
    // The length closes the item: two items never read as one other pair.
    mixWord(uint64_t(bytes) ^ kStampPrime4);
}

void PP_RunStamp::text(const QString &s)
{
    add(s.constData(), size_t(s.size()) * sizeof(QChar));
}

void PP_RunStamp::pixels(const void *data, size_t bytes)
{
    if (data == nullptr || bytes == 0) {
        value(uint64_t(0));
        return;
    }
    // Rounded up: 2.5 MiB make 3 blocks, the last of them half full.
    const size_t blocks = (bytes + kStampBlockBytes - 1) / kStampBlockBytes;
    std::vector<uint64_t> hashes(blocks, 0);
    std::vector<unsigned char> done(blocks, 0);
    StampBlockJob job;
    job.data = static_cast<const unsigned char *>(data);
    job.bytes = bytes;
    job.hashes = hashes.data();
    job.done = done.data();
    TaskFuncParams task{};
    task.job = &job;
    constexpr size_t kBlocksPerTask = 4;
    for (size_t first = 0; first < blocks; first += kBlocksPerTask) {
        task.firstRow = int(first);
        task.endRow = int(std::min(blocks, first + kBlocksPerTask));
        MP_MT_AddTask(stampBlockWorker, &task);
    }
    // The tasks write through pointers into this call's local vectors, which must outlive them.
    MP_MT_WaitForTasks();
    // The queue takes nothing while the abort flag is up: those blocks are hashed here.
    for (size_t block = 0; block < blocks; ++block)
        if (!done[block]) {
            const size_t offset = block * kStampBlockBytes;
            hashes[block] = stampHashBlock(job.data + offset, std::min(kStampBlockBytes, bytes - offset));
        }
    // Mixed in block order, whichever task finished first.
    for (uint64_t h : hashes)
        mixWord(h);
    mixWord(uint64_t(bytes) ^ kStampPrime3);
}
