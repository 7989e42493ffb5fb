/*
 * Feeds the OpenCL entry-point resolver a fake lookup function and checks its return value, its
 * printed log and the resulting pointer table. Standard output is captured around each call,
 * because the number of reported names can only be read from the log. A second test checks the
 * error-reporting helper the same way.
 */
#include "opencl/opencl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace opencl_library_test {

// Counts matches at line starts only; a last line without a newline still counts, and empty text
// gives 0.
int countLinesStartingWith(const std::string &text, const std::string &prefix)
{
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (text.compare(start, prefix.size(), prefix) == 0)
            ++count;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return count;
}

// A runtime lacking one entry point: resolution reports each name up to and including
// the missing one and gives up there, so the set-up counts as failed.
TEST(OpenCLEntryPoints, ResolutionStopsAtTheFirstMissingEntryPoint)
{
    struct Case {
        const char *missing;
        int successLines;
        bool loaded;
    };
    // The count is the number of names resolved before the missing one: clGetDeviceIDs comes
    // third, so 2 succeed; clFinish comes last of 22, so 21 do.
    const Case cases[] = {
        {nullptr, 22, true},
        {"clFinish", 21, false},
        {"clGetDeviceIDs", 2, false},
        {"clGetPlatformIDs", 0, false},
    };
    // Only its non-null address matters; nothing here calls through it.
    static int anchor = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing ? c.missing : "none missing");
        OpenCLEntryPoints entries;
        testing::internal::CaptureStdout();
        const bool loaded = OpenCLResolveEntryPoints(entries, [&](const char *name) -> void * {
            return c.missing && std::string(name) == c.missing ? nullptr : &anchor;
        });
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(countLinesStartingWith(log, "SUCCESS checkFuncPtr: "), c.successLines);
        EXPECT_EQ(countLinesStartingWith(log, "ERROR checkFuncPtr: "), c.loaded ? 0 : 1);
        if (c.missing) {
            // The trailing space keeps a longer name with the same beginning from matching.
            EXPECT_NE(log.find(std::string("ERROR checkFuncPtr: ") + c.missing + " "), std::string::npos);
        }
        // Nothing past the missing one is resolved.
        EXPECT_EQ(entries.clFinish != nullptr, c.loaded);
    }
}

TEST(OpenCLEntryPoints, CheckErrReportsOnlyFailures)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(checkErr(CL_SUCCESS, "clFlush"));
    EXPECT_FALSE(checkErr(CL_INVALID_KERNEL_NAME, "clCreateKernel"));
    // Comparing the whole output also proves that the CL_SUCCESS call printed nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR checkErr: clCreateKernel (-46)\n");
}

} // namespace opencl_library_test
