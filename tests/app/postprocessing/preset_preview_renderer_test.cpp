// The preset pictures' worker: a picture is computed with the engine settings of the
// moment it was asked for, whatever the user sets while the worker computes.

#include "postprocessing/preset_preview_renderer.h"

#include "app/files/file_test_support.h"
#include "pipeline/pipeline_fakes.h"
#include "support/quietly.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include <map>
#include <vector>

namespace preset_preview_renderer_test {

TEST(PresetPreviewRenderer, APictureKeepsTheLightEffectAndEdgeProtectionItWasAskedWith)
{
    qm_test::Quietly([] { MP_UI_Init("", 4, 1920, 1080); });
    MP_UI_SetLogOutput(0);
    constexpr int W = 48, H = 32;
    const std::vector<uint16_t> image = qm_test::gradientImage(W, H);
    CPresetPreviewRenderer renderer;
    renderer.SetSource(image.data(), QSize(W, H), QSize(W, H), QSize(W, H));
    ASSERT_TRUE(renderer.HasSource());
    // A local tone mapping: the light effect repeats it, the edge protection weighs it.
    CPostProcessing preset;
    preset.Operators().append(
        withFlatMaskLayerAndGeometry(makeOperator("MP_calcPixelTMmeanlin", {0.5f, 0.8f, 0.2f, 0.3f, 0.6f}, false)));

    std::map<int, QImage> pictures;
    QObject::connect(&renderer, &CPresetPreviewRenderer::rendered,
                     [&](int token, const QPixmap &picture) { pictures[token] = picture.toImage(); });
    const auto settings = [](int lightEffect, float edgeProtection) {
        MP_UI_SetTonemappingMultiple(lightEffect);
        MP_UI_SetTMEdgeProtect(edgeProtection);
    };
    const auto waitFor = [&](size_t count) {
        QSignalSpy spy(&renderer, &CPresetPreviewRenderer::rendered);
        while (pictures.size() < count && spy.wait(5000)) {
        }
        ASSERT_EQ(pictures.size(), count);
    };

    // Each alone: daylight without protection, and night with full protection.
    settings(0, 0.0f);
    renderer.Render(1, preset);
    waitFor(1);
    settings(2, 1.0f);
    renderer.Render(2, preset);
    waitFor(2);
    ASSERT_NE(pictures[1], pictures[2]) << "the settings change the picture";

    // Asked for one after the other while the user changes the settings between them:
    // each picture is the one of its own moment.
    settings(0, 0.0f);
    renderer.Render(3, preset);
    settings(2, 1.0f);
    renderer.Render(4, preset);
    settings(1, 0.5f);
    waitFor(4);
    EXPECT_EQ(pictures[3], pictures[1]);
    EXPECT_EQ(pictures[4], pictures[2]);
    settings(0, 0.0f);
}

} // namespace preset_preview_renderer_test
