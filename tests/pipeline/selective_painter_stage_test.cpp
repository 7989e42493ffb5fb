#include "pipeline/kernel_call.h"
#include "pipeline/selective_painter_stage.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include "support/build_paths.h"
#include "support/engine_fixtures.h"
#include "support/memory_limit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace selective_painter_stage_test {

class SelectivePainterStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&painter);
    }
    void TearDown() override { MP_UI_SetLogOutput(0); }

    SPEffectParams painter{};
};

// The stage works on the pipeline's image as source and destination: a block left over
// from the painter's own calculation, pointing at other buffers, copies nothing into them.
TEST_F(SelectivePainterStage, WorksInPlaceOnTheWholeImageWithACopyOfTheBlock)
{
    const int w = 12, h = 8;
    std::vector<uint16_t> image = qm_test::patternImage(w, h);
    const std::vector<uint16_t> before = image;
    const std::vector<uint16_t> series = qm_test::patternImage(w, h);
    std::vector<uint16_t> painterSource(image.size(), 4000), painterResult(image.size(), 9);
    std::vector<uint16_t> mask(size_t(w) * h, 65535);
    painter.brush_x = 3;
    painter.brush_y = 2;
    painter.brush_scale = 0.01f;
    painter.out_width = w;
    painter.out_height = h;
    painter.source = painterSource.data();
    painter.destination = painterResult.data();
    painter.unprocessed = painterSource.data();
    painter.mask_width = w;
    painter.mask_height = h;
    painter.effect_mask[0] = mask.data();
    painter.effect_active[0] = 1;
    painter.effect_opacity[0] = 1.0f;
    SPEffectParams kept;
    std::memcpy(static_cast<void *>(&kept), &painter, sizeof painter);

    MP_UI_SetLogOutput(1);
    testing::internal::CaptureStdout();
    PP_RunSelectivePainter(&painter, image.data(), w, h, series.data(), w, h);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(std::memcmp(&kept, &painter, sizeof painter), 0) << "the painter's block is not changed";
    EXPECT_EQ(painterResult, std::vector<uint16_t>(image.size(), 9));
    EXPECT_EQ(image, before);
    EXPECT_NE(log.find("MP_UI_CalcSPEffects Full (Active: 1)"), std::string::npos) << log;
    EXPECT_NE(log.find(" ms SelectivePainter()\n"), std::string::npos) << log;
}

TEST_F(SelectivePainterStage, NothingChangesWithoutLayersOrMasks)
{
    const int w = 10, h = 6;
    std::vector<uint16_t> image = qm_test::patternImage(w, h);
    const std::vector<uint16_t> before = image;
    const std::vector<uint16_t> smallSeries = qm_test::patternImage(5, 3);
    // A reset block (mask size 0), then masks but no active layer; the series image of
    // another size is scaled for the call.
    PP_RunSelectivePainter(&painter, image.data(), w, h, smallSeries.data(), 5, 3);
    EXPECT_EQ(image, before);
    painter.mask_width = 3;
    painter.mask_height = 2;
    PP_RunSelectivePainter(&painter, image.data(), w, h, smallSeries.data(), 5, 3);
    PP_RunSelectivePainter(&painter, image.data(), w, h, nullptr, 0, 0);
    PP_RunSelectivePainter(nullptr, image.data(), w, h, smallSeries.data(), 5, 3);
    EXPECT_EQ(image, before);
}

// A series of another size is scaled to the image for the layers. Without the memory for that
// copy (a real shortage: the address space cut to half a picture more than the process holds,
// in a process of its own) the layers cannot have their unprocessed picture, and the run the
// stage belongs to learns that its picture is not whole.
TEST_F(SelectivePainterStage, AStageWithoutItsMemoryTellsTheRun)
{
    if (TestBuildUnderSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    const auto toldWhenShort = [this] {
        const int w = 1200, h = 800;
        std::vector<uint16_t> image = qm_test::patternImage(w, h);
        const std::vector<uint16_t> series = qm_test::patternImage(60, 40);
        std::vector<uint16_t> mask(size_t(w) * h, 65535);
        painter.mask_width = w;
        painter.mask_height = h;
        painter.effect_mask[0] = mask.data();
        painter.effect_active[0] = 1;
        painter.effect_opacity[0] = 1.0f;
        for (const bool shortOfMemory : {false, true}) {
            const PP_FailureWatch failures;
            {
                std::optional<qm_test::ScopedAddressSpaceLimit> limit;
                if (shortOfMemory) {
                    MP_ReleaseWorkBuffers();
                    limit.emplace(size_t(w) * h * 3);
                }
                PP_RunSelectivePainter(&painter, image.data(), w, h, series.data(), 60, 40);
            }
            if (failures.failed() != shortOfMemory) {
                std::fprintf(stderr, shortOfMemory ? "the shortage went untold\n" : "a failure without a shortage\n");
                return 1;
            }
        }
        return 0;
    };
    const qm_test::ScopedShortageChildren children;
    EXPECT_EXIT(std::exit(toldWhenShort()), ::testing::ExitedWithCode(0), "");
}

} // namespace selective_painter_stage_test
