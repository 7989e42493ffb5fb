#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace system_info_test {

using namespace qm::platform;

TEST(SystemInfo, PhysicalMemoryIsPlausible)
{
    const auto memory = physicalMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->totalBytes, 64ull << 20);
    EXPECT_GT(memory->availableBytes, 0u);
    EXPECT_LE(memory->availableBytes, memory->totalBytes);
}

TEST(SystemInfo, DiskSpaceOfExistingAndMissingPaths)
{
    const std::string here = std::filesystem::current_path().string();
    const auto space = diskSpace(here);
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->freeBytes, space->totalBytes);

    EXPECT_FALSE(diskSpace(here + "/does/not/exist").has_value());
    EXPECT_FALSE(diskSpace("").has_value());
}

TEST(SystemInfo, CounterIsMonotonicInNanoseconds)
{
    EXPECT_EQ(highResolutionFrequency(), 1000000000);
    const int64_t first = highResolutionCounter();
    const int64_t second = highResolutionCounter();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

TEST(SystemInfo, ErrorTexts)
{
    // The wording follows the process locale; distinct errors must read differently.
    const std::string missing = systemErrorText(ENOENT);
    EXPECT_FALSE(missing.empty());
    EXPECT_NE(missing, systemErrorText(EACCES));
    EXPECT_FALSE(systemErrorText(987654).empty());
}

} // namespace system_info_test
