/*
 * Keeps one set of tables per calculating thread, indexed by slot numbers shared by the whole
 * process. A lookup takes the installed store before the thread's own, then loads the slot's
 * pointer and builds the table only when that is null. Whoever installs a store has to put the
 * returned one back, or the thread goes on using the other calculation's tables.
 */
#include "core/calc_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace mp_calc
{

// More slots than the program has per-run tables; a slot is drawn per table object, once.
constexpr int kSlots = 256;

struct Store {
    // Bands of one calculation may be the first to ask for a table at the same time.
    std::mutex creation;
    std::atomic<void *> tables[kSlots] = {};
    void (*destroyers[kSlots])(void *) = {};

    ~Store()
    {
        for (int slot = 0; slot < kSlots; ++slot) {
            void *table = tables[slot].load(std::memory_order_relaxed);
            if (table && destroyers[slot])
                destroyers[slot](table);
            // Slots never used hold null, which free accepts.
            std::free(table);
        }
    }
};

namespace
{

thread_local std::unique_ptr<Store> t_calcTablesOwn;
thread_local Store *t_calcTablesInstalled = nullptr;
std::atomic<int> g_calcTableSlots{0};

} // namespace

Store *currentStore()
{
    if (t_calcTablesInstalled)
        return t_calcTablesInstalled;
    if (!t_calcTablesOwn)
        t_calcTablesOwn = std::make_unique<Store>();
    return t_calcTablesOwn.get();
}

Store *installStore(Store *store)
{
    Store *before = t_calcTablesInstalled;
    t_calcTablesInstalled = store;
    return before;
}

void *tableData(Store *store, int slot, size_t size, void (*construct)(void *), void (*destroy)(void *))
{
    std::atomic<void *> &table = store->tables[slot];
    if (void *data = table.load(std::memory_order_acquire))
        return data;
    std::lock_guard<std::mutex> lock(store->creation);
    // Another band may have built the table while this one waited for the lock; a second build
    // would replace a table already in use.
    if (void *data = table.load(std::memory_order_acquire))
        return data;
    // aligned_alloc is given a multiple of 64: 100 bytes become 128, 64 stay 64.
    const size_t bytes = (size + 63) / 64 * 64;
    void *data = std::aligned_alloc(64, bytes);
    if (!data) {
        std::fprintf(stderr, "engine: no memory for a calculation table of %zu bytes\n", size);
        std::abort();
    }
    std::memset(data, 0, bytes);
    construct(data);
    store->destroyers[slot] = destroy;
    // Stored last, with release, so that readers skipping the lock see finished contents.
    table.store(data, std::memory_order_release);
    return data;
}

int newSlot()
{
    const int slot = g_calcTableSlots.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kSlots) {
        std::fprintf(stderr, "engine: more than %d calculation tables\n", kSlots);
        std::abort();
    }
    return slot;
}

} // namespace mp_calc
