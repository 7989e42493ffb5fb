// The neighbourhood operators as a user meets them: each added to the stack of a preset
// from the post-processing dock's list of the real main window, and each changes the
// preview of a noisy picture. One window serves them all.

#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "addons/texture_loading.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "pipeline/pp_operator.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include "core/engine_state.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "support/build_paths.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace main_window_added_operators_test
{

// Small: these operators walk wide neighbourhoods of every pixel, and the sanitizer build
// runs them many times slower.
constexpr int W = 24, H = 16;

class MainWindowAddedOperators : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0103.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        // A gradient with grain of about 2 % and colour specks: something for every filter.
        std::vector<uint16_t> image = qm_test::gradientImage(W, H);
        for (size_t i = 0; i < image.size(); ++i) {
            const int grain = int((i * 2654435761u) % 2601u) - 1300;
            image[i] = uint16_t(std::clamp(int(image[i]) / 2 + 16000 + grain, 0, 65535));
        }
        qm_test::writePng16(m_sImagePath, image, W, H);
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        // The smallest preview the engine keeps, as the stack is calculated anew for each.
        MP_UI_SetPreviewSize(0.1f);
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
        // The grain textures, as the program loads them at start-up.
        ASSERT_EQ(CTextureLoading::LoadGrainTextures({}), 18);
        // The theme sheets of the theme mosaic, the flakes of the snow.
        ASSERT_EQ(CTextureLoading::LoadThemeTextures({}), 3);
        ASSERT_TRUE(CTextureLoading::LoadSnowTexture({}));
        ASSERT_TRUE(CTextureLoading::LoadStructureTexture({}));
        // The cube picture of the cubes.
        ASSERT_TRUE(CTextureLoading::LoadCubesTexture({}));
        // The brushes of the brush strokes.
        ASSERT_EQ(CTextureLoading::LoadBrushTextures({}), 48);
        // The papers of the chalk drawing.
        ASSERT_EQ(CTextureLoading::LoadChalkTextures({}), 4);
        // The pictures of the air and soap bubbles.
        ASSERT_EQ(CTextureLoading::LoadBubbleTextures({}), 6);
        // The flags and motifs of the overlays.
        ASSERT_EQ(CTextureLoading::LoadOverlayTextures({}), 60);
        // The patterns and second exposures of the toned structure overlays.
        ASSERT_EQ(CTextureLoading::LoadStructureToneTextures({}), 74);
        // The light shapes of the light overlays.
        ASSERT_EQ(CTextureLoading::LoadLightShapeTextures({}), 80);
        // The film frames and rooms of the film frame and projection overlays.
        ASSERT_EQ(CTextureLoading::LoadStructureFilmTextures({}), 36);
        // The materials of the embossed overlays.
        ASSERT_EQ(CTextureLoading::LoadStructureEmbossTextures({}), 56);
        // The dust atlases.
        ASSERT_EQ(CTextureLoading::LoadStructureDustTextures({}), 7);
        // The spot pictures.
        ASSERT_EQ(CTextureLoading::LoadStructureSpotTextures({}), 24);
        ASSERT_EQ(CTextureLoading::LoadStructureFireworkTextures({}), 18);
        // The metals, waves and puzzles of the lit relief overlays.
        ASSERT_EQ(CTextureLoading::LoadStructureReliefTextures({}), 18);
        // The vignette shapes and the micro-structure sets.
        ASSERT_EQ(CTextureLoading::LoadStructureVignetteTextures({}), 21);
        ASSERT_EQ(CTextureLoading::LoadMicroStructureTextures({}), 56);
        // The moon and the fog structures.
        ASSERT_EQ(CTextureLoading::LoadNatureTextures({}), 9);
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }
    static COptionsModel &Options() { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    std::vector<uint16_t> Result() const
    {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
        return result ? std::vector<uint16_t>(result, result + size_t(width) * height * 3) : std::vector<uint16_t>();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sImagePath;
};

TEST_F(MainWindowAddedOperators, EachIsAddedFromTheListAndChangesThePreview)
{
    // Operators whose catalogue defaults leave so small a picture as it is (the row blurs
    // of an eighth of a fifth of its side, without glow): their first slider goes to its
    // top once they are added.
    // The offset's defaults shift by nothing.
    // Nor do the shape corrections' defaults move any pixel.
    const std::string kRaised[] = {"MP_calcPixelHorBlur",     "MP_calcPixelVerBlur", "MP_calcPixelOffset",
                                   "MP_calcPixelTrapez",      "MP_calcPixelPerspective",
                                   "MP_calcPixelScissor",     "MP_calcPixelStretch"};
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 0);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
    auto *list = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
    auto *stack = dock->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(stack, nullptr);
    const char *const kAddedKernels[] = {// The patch filters, plain and masked.
                               "MP_calcPixelDeNoiseHD", "MP_calcPixelDeNoiseUHD", "MP_calcPixelDeNoiseU2HD",
                               "MP_calcPixelDeNoiseLumHD", "MP_calcPixelDeNoiseLumUHD", "MP_calcPixelDeNoiseLumU2HD",
                               "MP_calcPixelDeNoiseLumIterHD", "MP_calcPixelHDLumSharpen", "MP_calcPixelUHDLumSharpen",
                               "MP_calcPixelU2HDLumSharpen", "MP_calcPixelHDSharpen", "MP_calcPixelMaskDeNoiseLumHD",
                               "MP_calcPixelMaskDeNoiseArtifactsLumHD", "MP_calcPixelMaskHDLumSharpen",
                               // Clarity and the soft-light operators.
                               "MP_calcPixelSoftAstroDetail", "MP_calcPixelSoftContour", "MP_calcPixelSoftRGBContrast",
                               "MP_calcPixelSoftBorderlight",
                               // Glow and lens effects.
                               "MP_calcPixelImageBloom", "MP_calcPixelNeonLight", "MP_calcPixelFocus",
                               // Local contrast through a gradient mask.
                               "MP_calcPixelGradientHDSharpen", "MP_calcPixelGradientSoften",
                               // Filters graduated along a drawn line.
                               "MP_calcPixelTiltShift", "MP_calcPixelTiltColor", "MP_calcPixelTiltGamma",
                               // Lit relief and reflector light.
                               "MP_calcPixelSoftRelief", "MP_calcPixelAddReflector",
                               // Two-tone threshold.
                               "MP_calcPixelQuillmere",
                               // Relief shading: wax picture and foil.
                               "MP_calcPixelWaxPaint", "MP_calcPixelPlastics",
                               // Polygon mosaic.
                               "MP_calcPixelPolygonize",
                               // Comic style and the photo mosaics.
                               "MP_calcPixelComicPaint", "MP_calcPixelFotoMosaik", "MP_calcPixelThemeMosaik",
                               // Oil painting.
                               "MP_calcPixelOilpaint",
                               // Region painting, plain and baroque.
                               "MP_calcPixelPainting", "MP_calcPixelOelbild",
                               // Pencil drawing.
                               "MP_calcPixelPencilPaint",
                               // Brush strokes and watercolour strokes.
                               "MP_calcPixelPaintbrush", "MP_calcPixelAquaPaintbrush",
                               // Artefact reduction.
                               "MP_calcPixelRemoveArtifacts",
                               // Analog grain.
                               "MP_calcPixelAnalogGrain", "MP_calcPixelAnalogHSVGrain",
                               "MP_calcPixelAnalogHSLGrain",
                               // Grey-level morphology, the Doppler filter and the dither.
                               "MP_calcPixelErode", "MP_calcPixelDilate", "MP_calcPixelDoppler",
                               "MP_calcPixelDitherFS",
                               // Film grains.
                               "MP_calcPixelFractalGrain", "MP_calcPixelFractalHSVGrain",
                               "MP_calcPixelFractalHSLGrain",
                               // Blurs along a line.
                               "MP_calcPixelDirBlur", "MP_calcPixelHorBlur", "MP_calcPixelVerBlur",
                               "MP_calcPixelDirSharpen", "MP_calcPixelRadialBlur",
                               // Offset and mirrors.
                               "MP_calcPixelOffset", "MP_calcPixelHorMirror", "MP_calcPixelVerMirror",
                               // Turns and zooms about a centre, and the lens correction.
                               "MP_calcPixelHorizon", "MP_calcPixelRotate", "MP_calcPixelTwirl",
                               "MP_calcPixelAddFrame", "MP_calcPixelLensCorrection",
                               // Keystone, perspective, shear and stretch.
                               "MP_calcPixelTrapez", "MP_calcPixelPerspective", "MP_calcPixelScissor",
                               "MP_calcPixelStretch",
                               // Dissolve.
                               "MP_calcPixelDissolve",
                               // Glass pane and waves.
                               "MP_calcPixelGlasStruct", "MP_calcPixelWaveDistort",
                               // Magnet and airbag.
                               "MP_calcPixelMagnet", "MP_calcPixelAirbag",
                               // Kaleidoscope and abstract painting.
                               "MP_calcPixelKaleidoskop", "MP_calcPixelPointilize",
                               // Radial warp glow.
                               "MP_calcPixelWarp",
                               // Time of day; posterize.
                               "MP_calcPixelDaytime", "MP_calcPixelPosterize",
                               // Underwater and the 16-colour blocks.
                               "MP_calcPixelUnderWater", "MP_calcPixelC64",
                               // Halftone screen.
                               "MP_calcPixelHalftone",
                               // The toned structure overlays.
                               "MP_calcPixelStructureTone", "MP_calcPixelStructureLight",
                               "MP_calcPixelStructureDouble",
                               // The light overlays.
                               "MP_calcPixelStructureGlow", "MP_calcPixelLightBorder",
                               "MP_calcPixelFaultExposure", "MP_calcPixelLightWindow",
                               "MP_calcPixelStructureLaser",
                               // Film frame and projection.
                               "MP_calcPixelStructureFilmframe", "MP_calcPixelStructureProjection",
                               // The embossed materials.
                               "MP_calcPixelStructureCloth", "MP_calcPixelStructureLinen",
                               "MP_calcPixelStructureCrack", "MP_calcPixelStructureStone",
                               "MP_calcPixelStructurePaper",
                               // Dust specks.
                               "MP_calcPixelStructureDust",
                               // The spot light and the firework.
                               "MP_calcPixelStructureSpot", "MP_calcPixelStructureFirework",
                               // The lit relief overlays.
                               "MP_calcPixelStructureMetal", "MP_calcPixelStructureWave",
                               "MP_calcPixelStructurePuzzle",
                               // The structure vignette.
                               "MP_calcPixelStructureVignette",
                               // Frame and solarize.
                               "MP_calcPixelBorder", "MP_calcPixelColorSolarize",
                               // Rain and snow.
                               "MP_calcPixelRain", "MP_calcPixelSnow",
                               // Water reflection.
                               "MP_calcPixelReflection",
                               // Lens flare.
                               "MP_calcPixelLensFlare",
                               // Lens glow and fog band.
                               "MP_calcPixelLensGlow", "MP_calcPixelTiltFog",
                               // Cubes and ornament.
                               "MP_calcPixelCubify", "MP_calcPixelOrnament",
                               // Bubble-tea spheres, air and soap bubbles.
                               "MP_calcPixelBubble", "MP_calcPixelAirBubbles", "MP_calcPixelSoapBubbles",
                               // Smoothing along the glow's flow lines.
                               "MP_calcPixelSoftKirlian", "MP_calcPixelFluidKirlian",
                               // Aging.
                               "MP_calcPixelAging",
                               // Hatching.
                               "MP_calcPixelHatching",
                               // Chalk and light drawing.
                               "MP_calcPixelChalkPaint", "MP_calcPixelLightPaint",
                               // The tints that weigh their colour by a mask curve over the
                               // luminance: the whole picture at first.
                               "MP_calcPixelSepia", "MP_calcPixelBleachBypass", "MP_calcPixelColorTint"};
    // Under the sanitizers every catalogue operator already runs in the dock's own test
    // (PostProcessingDockTest.EveryCatalogueOperatorRunsAndChangesThePicture); here a
    // third of them, taken across the list, check the way from the list to the preview.
    const size_t kAddedStride = TestBuildUnderSanitizer() ? 3 : 1;
    for (size_t k = 0; k < std::size(kAddedKernels); k += kAddedStride) {
        const char *kernel = kAddedKernels[k];
        const uint32_t id = PP_OperatorId(QString::fromLatin1(kernel));
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count() && !item; ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                item = list->item(row);
        ASSERT_NE(item, nullptr) << kernel << " is not offered";
        const std::vector<uint16_t> before = Result();
        ASSERT_FALSE(before.empty());
        const int entries = stack->count();
        qm_test::Quietly([&] { dock->addNewOperator(item); });
        if (std::find(std::begin(kRaised), std::end(kRaised), std::string(kernel)) != std::end(kRaised)) {
            auto *pages = dock->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
            ASSERT_NE(pages, nullptr);
            const QList<HDRSlider *> sliders = pages->currentWidget()->findChildren<HDRSlider *>();
            ASSERT_FALSE(sliders.isEmpty()) << kernel;
            qm_test::Quietly([&] { sliders.first()->SpinBox()->setValue(sliders.first()->SpinBox()->maximum()); });
        }
        const std::vector<uint16_t> after = Result();
        ASSERT_EQ(after.size(), before.size()) << kernel;
        EXPECT_NE(after, before) << kernel << " left the preview as it was";
        // Taken out again, so that each operator is calculated on the preset's stack alone
        // (the patch filters are the dearest operators, above all under the sanitizers).
        ASSERT_EQ(stack->count(), entries + 1) << kernel;
        QListWidgetItem *added = nullptr;
        for (int row = stack->count() - 1; row >= 0 && !added; --row)
            if (stack->item(row)->text() == item->text())
                added = stack->item(row);
        ASSERT_NE(added, nullptr) << kernel;
        qm_test::Quietly([&] { dock->removeOperator(added); });
        ASSERT_EQ(stack->count(), entries) << kernel;
        EXPECT_EQ(Result(), before) << kernel << " left something behind";
    }
}


TEST_F(MainWindowAddedOperators, MaskOperatorsShowTheirSelectionOnlyWhenAsked)
{
    // A mask operator changes no pixel by itself; at the end of the stack with "Maske
    // anzeigen" at its top, the preview becomes the selection in grey.
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 0);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
    auto *list = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
    auto *stack = dock->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
    auto *pages = dock->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(pages, nullptr);
    for (const char *kernel : {"MP_calcPixelMaskLuminance", "MP_calcPixelMaskVignette"}) {
        const uint32_t id = PP_OperatorId(QString::fromLatin1(kernel));
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count() && !item; ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                item = list->item(row);
        ASSERT_NE(item, nullptr) << kernel << " is not offered";
        const std::vector<uint16_t> before = Result();
        ASSERT_FALSE(before.empty());
        const int entries = stack->count();
        qm_test::Quietly([&] { dock->addNewOperator(item); });
        ASSERT_EQ(stack->count(), entries + 1) << kernel;
        EXPECT_EQ(Result(), before) << kernel << " changed the preview by itself";

        HDRSlider *show = nullptr;
        for (HDRSlider *slider : pages->currentWidget()->findChildren<HDRSlider *>())
            if (slider->getLabelText() == QStringLiteral("Maske anzeigen") ||
                slider->getLabelText() == QStringLiteral("Show mask"))
                show = slider;
        ASSERT_NE(show, nullptr) << kernel;
        qm_test::Quietly([&] { show->SpinBox()->setValue(show->SpinBox()->maximum()); });
        const std::vector<uint16_t> shown = Result();
        ASSERT_EQ(shown.size(), before.size());
        EXPECT_NE(shown, before) << kernel;
        for (size_t i = 0; i < shown.size(); i += 3)
            ASSERT_TRUE(shown[i] == shown[i + 1] && shown[i] == shown[i + 2]) << kernel << " pixel " << i / 3;

        QListWidgetItem *added = nullptr;
        for (int row = stack->count() - 1; row >= 0 && !added; --row)
            if (stack->item(row)->text() == item->text())
                added = stack->item(row);
        ASSERT_NE(added, nullptr) << kernel;
        qm_test::Quietly([&] { dock->removeOperator(added); });
        EXPECT_EQ(Result(), before) << kernel << " left something behind";
    }
}

} // namespace main_window_added_operators_test
