#pragma once
// A real shortage of memory for a test: the process's address space is limited to what it
// uses now and a margin while the object lives, so that an allocation larger than the margin
// fails as it would on a machine without the memory. The address sanitizer reserves more
// than any such limit leaves, so a test skips under it (TestBuildUnderSanitizer).

#include <cstddef>
#include <string>

#include <sys/resource.h>

namespace qm_test
{

class ScopedAddressSpaceLimit
{
public:
    explicit ScopedAddressSpaceLimit(size_t margin);
    ~ScopedAddressSpaceLimit();
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit &) = delete;
    ScopedAddressSpaceLimit &operator=(const ScopedAddressSpaceLimit &) = delete;

    bool IsSet() const { return m_bSet; }

private:
    rlimit m_Old{};
    bool m_bSet = false;
};

// While it lives, death tests (EXPECT_EXIT) run in a process of their own, the test program
// started again for the one test, whose heap maps every block of a megabyte or more and gives
// it back when freed. Without that, a block an earlier step freed (or an earlier test, in the
// same process) may serve the very allocation a limit above is to refuse.
class ScopedShortageChildren
{
public:
    ScopedShortageChildren();
    ~ScopedShortageChildren();
    ScopedShortageChildren(const ScopedShortageChildren &) = delete;
    ScopedShortageChildren &operator=(const ScopedShortageChildren &) = delete;

private:
    std::string m_SavedStyle;
};

} // namespace qm_test
