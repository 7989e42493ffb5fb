/*
 * Checks how a pixel kernel is found by name and called. The first test uses a small table of its
 * own, whose entries log their calls in g_calls, so both the chosen row and the arguments can be
 * compared. The next two go through MP_CalcPixelByName and look at result codes, the stored
 * progress window and the released mask buffers. The last two check the names in the engine's
 * kernel table, on which the lookup depends.
 */
#include "core/dispatcher.h"

#include "core/engine_buffers.h"
#include "core/kernel_tables.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace dispatcher_test {

// A table row holds a plain function pointer, so the entries report through this global. It has to
// be cleared before each dispatch.
std::vector<std::string> g_calls;

// Logs width and height in order, so a swap would show as 2x4, and copies one value to prove that
// source and destination arrive the right way round.
int32_t firstEntry(int32_t w, int32_t h, uint16_t *src, uint16_t *dst, int32_t sb, int32_t db, MP_Params *)
{
    g_calls.push_back("first " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(sb) + "/" +
                      std::to_string(db));
    dst[0] = src[0];
    return MP_SUCCESS;
}

int32_t failingEntry(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *)
{
    g_calls.push_back("failing");
    // Differs from the MP_SUCCESS returned when no row matches, so the test can tell a passed-on
    // result from a default one.
    return MP_OUTOFMEMORY;
}

// The first name is a prefix of the second, so a lookup comparing only the beginning would pick
// the wrong row.
const MP_KernelRow kTestTable[] = {
    {"MP_calcPixelColor", firstEntry},
    {"MP_calcPixelColorIntensity", failingEntry},
};

TEST(Dispatcher, RunsExactlyTheRowNamedAndPassesItsResultThrough)
{
    uint16_t src[3] = {7, 8, 9}, dst[3] = {};
    MP_Params params{};
    struct Case {
        const char *name;
        int32_t result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"MP_calcPixelColor", MP_SUCCESS, {"first 4x2 6/6"}},
        {"MP_calcPixelColorIntensity", MP_OUTOFMEMORY, {"failing"}},
        {"MP_calcPixelColorIntensityX", MP_SUCCESS, {}}, // one letter more selects nothing
        {"MP_calcPixelCol", MP_SUCCESS, {}},             // a prefix runs nothing either
        {"", MP_SUCCESS, {}},
        {nullptr, MP_SUCCESS, {}},
    };
    for (const Case &c : cases) {
        g_calls.clear();
        EXPECT_EQ(MP_DispatchKernel(kTestTable, c.name, 4, 2, src, dst, 6, 6, &params), c.result)
            << (c.name ? c.name : "(null)");
        EXPECT_EQ(g_calls, c.calls) << (c.name ? c.name : "(null)");
    }
    // Only firstEntry writes to dst, copying src[0] = 7.
    EXPECT_EQ(dst[0], 7);
}

TEST(Dispatcher, MissingBufferReturnsMinusTwoAfterStoringTheProgressWindow)
{
    uint16_t image[6] = {};
    MP_Params params{};
    // Start values that differ from the window passed below, so the checks can only pass if the
    // call stored it before returning the error.
    MP_ProgressStepId = 0;
    MP_ProgressOffset = 0.0f;
    MP_ProgressScale = 1.0f;
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelMaskRemove", 1, 1, nullptr, image, 6, 6, &params, 7, 0.25f, 0.5f),
              MP_ZEROPOINTER);
    EXPECT_EQ(MP_ProgressStepId, 7);
    EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.25f);
    EXPECT_FLOAT_EQ(MP_ProgressScale, 0.5f);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelMaskRemove", 1, 1, image, nullptr, 6, 6, &params, -1, 0, 1),
              MP_ZEROPOINTER);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelNoSuchOperator", 1, 1, image, image, 6, 6, &params, -1, 0, 1),
              MP_SUCCESS);
}

TEST(Dispatcher, MaskRemoveReleasesTheMaskBuffersWhateverItIsGiven)
{
    MP_UI_AllocMaskBuffers(8, 8, 1);
    ASSERT_NE(MP_UI_GetMaskBuffer(), nullptr);
    uint16_t image[3] = {};
    // Negative and zero sizes and null parameters must not stop the release.
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelMaskRemove", -5, 0, image, image, 0, 0, nullptr, -1, 0, 1), MP_SUCCESS);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
}

TEST(Dispatcher, TableNamesAreUniqueKernelNames)
{
    // Every row is reached by its full name only when no name repeats.
    std::set<std::string> seen;
    for (const MP_KernelRow &row : MP_KernelTable()) {
        ASSERT_NE(row.entry, nullptr) << row.name;
        // 12 is the length of the prefix.
        EXPECT_EQ(std::strncmp(row.name, "MP_calcPixel", 12), 0) << row.name;
        EXPECT_TRUE(seen.insert(row.name).second) << row.name << " appears twice";
    }
}


// The count is fixed, so adding or removing a mask operator means changing it here too.
TEST(Dispatcher, EveryMaskKernelHasARow)
{
    // The pipeline treats these names as mask operators; each must also run.
    ASSERT_EQ(kernel_tables::mask.size(), 22u);
    for (const char *entry : kernel_tables::mask) {
        // The list holds names without their prefix, while the table rows carry the full name.
        const std::string name = std::string(kernel_tables::kPrefix) + entry;
        bool found = false;
        for (const MP_KernelRow &row : MP_KernelTable())
            found = found || name == row.name;
        EXPECT_TRUE(found) << name;
    }
}

} // namespace dispatcher_test
