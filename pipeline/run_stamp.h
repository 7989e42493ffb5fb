#pragma once
// A 128-bit fingerprint of everything a post-processing run reads: its source pixels, the
// settings set, the dock's answers, the engine's options and what only the application
// knows (the painters' layers and corrections). Two runs with equal stamps give the same
// pixels, so a result kept with its stamp can stand in for a run whose stamp matches.
// Content is hashed, not counted: a path that forgets to report a change cannot make a
// stale result look current.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

class PP_RunStamp
{
public:
    // Bytes in the order given; for records and small tables.
    void add(const void *data, size_t bytes);
    template <typename T> void value(const T &v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        add(&v, sizeof(T));
    }
    void text(const QString &s);
    // A large buffer (an image, a mask), hashed in fixed blocks on the engine's threads;
    // the blocks do not depend on the thread count, so neither does the stamp.
    void pixels(const void *data, size_t bytes);

    bool operator==(const PP_RunStamp &other) const { return m_Lo == other.m_Lo && m_Hi == other.m_Hi; }
    bool operator!=(const PP_RunStamp &other) const { return !(*this == other); }
    uint64_t low() const { return m_Lo; }
    uint64_t high() const { return m_Hi; }

private:
    void mixWord(uint64_t word);

    uint64_t m_Lo = 0x243f6a8885a308d3ull;
    uint64_t m_Hi = 0x13198a2e03707344ull;
    uint64_t m_Count = 0;
};
