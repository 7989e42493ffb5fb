#pragma once
// Tables that an operator rebuilds for every run and that its band tasks read. Each
// calculation has its own: a calculation is the thread that called the engine entry, its
// tables are created at first use and kept for its later runs (like its scratch buffer),
// and the task queue hands them to every band it queues, so that a band on a pool thread
// reads the tables of the calculation it works for, and two calculations on different
// threads never rebuild each other's tables.
//
//   MP_CalcLocal<float[65536]> g_curve;     // at file level, where float g_curve[65536] was
//   float *curve = g_curve.get();            // in the entry, or once at the top of a band
//
// get() is a look-up through the calling thread: fetch the pointer once per entry or band
// and hand it down, never per pixel. Tables start out value-initialised (zero), and live
// until the calculation's thread ends.

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

namespace mp_calc
{

// The tables of one calculation.
struct Store;

// The calling thread's store: the one of the calculation whose band it runs, else its own
// (created on first use).
Store *currentStore();

// The task queue installs the queuing calculation's store around a band; returns the one
// that was installed before.
Store *installStore(Store *store);

// The data of table `slot` in `store`, created on first use: size bytes, 64-byte aligned,
// zero-filled, then `construct` run on it; `destroy` runs when the store goes.
void *tableData(Store *store, int slot, size_t size, void (*construct)(void *), void (*destroy)(void *));

// A new slot number; every MP_CalcLocal draws one on first use.
int newSlot();

} // namespace mp_calc

// A calculation's table under the name a global array had: every use is a look-up, so it
// serves the steps outside the pixel loops (a table pass, tests).
template <class Elem, Elem *(*Table)()> struct MP_CalcTableName {
    Elem &operator[](std::ptrdiff_t i) const { return Table()[i]; }
    operator Elem *() const { return Table(); }
};

template <class T> class MP_CalcLocal
{
    static_assert(alignof(T) <= 64 && std::is_default_constructible_v<T>);

public:
    constexpr MP_CalcLocal() = default;
    MP_CalcLocal(const MP_CalcLocal &) = delete;
    MP_CalcLocal &operator=(const MP_CalcLocal &) = delete;

    // The running calculation's table (an array type decays to its first element).
    std::decay_t<T> get() const requires std::is_array_v<T> { return ref(); }
    T *get() const requires(!std::is_array_v<T>) { return &ref(); }
    T &ref() const
    {
        return *static_cast<T *>(mp_calc::tableData(mp_calc::currentStore(), slot(), sizeof(T), &construct, &destroy));
    }

private:
    static void construct(void *data)
    {
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            new (data) T();
    }
    static void destroy(void *data)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            static_cast<T *>(data)->~T();
    }

    int slot() const
    {
        int s = m_slot.load(std::memory_order_acquire);
        if (s < 0) {
            int expected = -1;
            const int fresh = mp_calc::newSlot();
            s = m_slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
        }
        return s;
    }
    mutable std::atomic<int> m_slot{-1};
};
