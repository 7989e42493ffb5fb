/*
 * Checks the system queries for memory, disk space, clock, error texts and process start against
 * bounds and relations, since exact values differ between machines and runs.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace system_info_test {

using namespace qm::platform;

TEST(SystemInfo, PhysicalMemoryIsPlausible)
{
    const auto memory = physicalMemory();
    ASSERT_TRUE(memory.has_value());
    // The shift gives 64 * 1048576 = 67108864 bytes, a floor of 64 MiB.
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
    // Equal readings pass, because both calls may fall on the same clock value.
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

// The start of a process in seconds since 1970: not later than now, and a child started
// now starts no earlier than this process.
TEST(SystemInfo, ProcessStartTime)
{
    const std::optional<int64_t> start = processStartTime();
    ASSERT_TRUE(start.has_value());
    const int64_t now = int64_t(std::time(nullptr));
    EXPECT_LE(*start, now);
    // The lower bound of 86400 seconds rejects a small count that does not start in 1970; a test
    // process older than a day would fail it too.
    EXPECT_GT(*start, now - 24 * 3600);

    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed query travels as -1, which the parent's comparison with its own start then
        // rejects.
        const int64_t childStart = processStartTime().value_or(-1);
        // _exit ends the forked copy here, so it neither runs the remaining tests nor flushes
        // stdio buffers inherited from the parent.
        _exit(write(channel[1], &childStart, sizeof childStart) == sizeof childStart ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies before writing gives read an end of
    // file instead of blocking it.
    close(channel[1]);
    int64_t childStart = -1;
    EXPECT_EQ(read(channel[0], &childStart, sizeof childStart), ssize_t(sizeof childStart));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    EXPECT_GE(childStart, *start);
    EXPECT_LE(childStart, int64_t(std::time(nullptr)));
}

} // namespace system_info_test
