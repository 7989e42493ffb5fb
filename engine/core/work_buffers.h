#pragma once
// Large work images on loan from a pool the whole engine shares. A fresh 24-megapixel
// RGB16 work image costs about as much in first-touch page faults as a blur over it, so
// an operator run again on an image of the same size gets the block the last run gave
// back instead of a new one.
//
// The pool is bounded: it keeps at most MP_WORK_BUFFER_IDLE_LIMIT idle blocks, frees an
// idle block that no request of its size asked for during the last
// MP_WORK_BUFFER_STALE_AFTER loans (the image size has changed), and frees everything in
// MP_ReleaseWorkBuffers (engine start and teardown). Blocks on loan at that moment are
// freed when they come back. Requests below MP_WORK_BUFFER_POOLED_FROM bytes are plain
// allocations. All functions are thread-safe.

#include <cstddef>
#include <cstdint>

constexpr size_t MP_WORK_BUFFER_POOLED_FROM = size_t(1) << 20;
constexpr int MP_WORK_BUFFER_IDLE_LIMIT = 3;
constexpr uint64_t MP_WORK_BUFFER_STALE_AFTER = 16;

// A block of `bytes` bytes with undefined content, given back to the pool when the
// handle goes. Empty (data() null) for 0 bytes or when the memory cannot be had.
class MP_WorkBuffer
{
public:
    MP_WorkBuffer() = default;
    explicit MP_WorkBuffer(size_t bytes);
    ~MP_WorkBuffer();
    MP_WorkBuffer(MP_WorkBuffer &&other) noexcept;
    MP_WorkBuffer &operator=(MP_WorkBuffer &&other) noexcept;
    MP_WorkBuffer(const MP_WorkBuffer &) = delete;
    MP_WorkBuffer &operator=(const MP_WorkBuffer &) = delete;

    void *data() const { return m_data; }
    template <typename T> T *as() const { return static_cast<T *>(m_data); }
    size_t size() const { return m_bytes; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    void giveBack();

    void *m_data = nullptr;
    size_t m_bytes = 0;
    uint64_t m_generation = 0;
};

// A work buffer of `count` values of T; empty when the byte count does not fit size_t.
template <typename T> MP_WorkBuffer MP_GetWorkBuffer(size_t count)
{
    return count <= SIZE_MAX / sizeof(T) ? MP_WorkBuffer(count * sizeof(T)) : MP_WorkBuffer();
}

// Frees every idle block; blocks on loan are freed when they come back.
void MP_ReleaseWorkBuffers();

// What the pool holds idle, for the memory display and the tests.
int MP_GetIdleWorkBufferCount();
uint64_t MP_GetIdleWorkBufferBytes();

// Asks for the block's whole 2 MB pages to be backed by large pages where the system
// offers them: a fresh full-size picture is otherwise first touched in tens of thousands
// of 4 KB page faults, and rows far apart miss the address cache. Only a hint; a block
// whose memory is already in use keeps its pages.
void MP_PreferLargePages(void *data, size_t bytes);
