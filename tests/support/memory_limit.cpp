/*
 * Takes the current address space size from /proc to place the soft limit just above it, and sets
 * up death-test children through a gtest flag and an environment variable.
 */
#include "support/memory_limit.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm_test
{

ScopedAddressSpaceLimit::ScopedAddressSpaceLimit(size_t margin)
{
    getrlimit(RLIMIT_AS, &m_Old);
    QFile status(QStringLiteral("/proc/self/status"));
    // Stays 0 if the size cannot be read, and then no limit is set. A VmSize of 20480 kB gives
    // 20480 * 1024 = 20971520 bytes.
    size_t used = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                used = size_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    // Copying keeps the hard limit, which an unprivileged process could not raise again.
    rlimit limit = m_Old;
    limit.rlim_cur = rlim_t(used + margin);
    m_bSet = used > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

ScopedAddressSpaceLimit::~ScopedAddressSpaceLimit()
{
    setrlimit(RLIMIT_AS, &m_Old);
}

ScopedShortageChildren::ScopedShortageChildren() : m_SavedStyle(GTEST_FLAG_GET(death_test_style))
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Read by the C library of the child as it starts; this process's heap stays as it is.
    setenv("MALLOC_MMAP_THRESHOLD_", "1048576", 1);
}

ScopedShortageChildren::~ScopedShortageChildren()
{
    unsetenv("MALLOC_MMAP_THRESHOLD_");
    GTEST_FLAG_SET(death_test_style, m_SavedStyle);
}

} // namespace qm_test
