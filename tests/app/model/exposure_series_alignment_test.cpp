// Alignment of a series with its master: exposures of one known scene moved by a few
// pixels come back into register, the series is cropped to what all of them cover, the
// temporary brightness changes are undone, synthetic exposures follow the master and
// every preview is made again.

#include "series_test_support.h"

#include "foundation/program_state.h"
#include "opencl/opencl_manager.h"

#include "core/params.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace exposure_series_alignment_test {

using namespace qm_test;

// Runs AlignExposures on rendered pictures whose displacement is known, so the correct result can
// be rendered again and compared pixel by pixel. The fixture builds a series from a master, moved
// copies and synthetic exposures, and Align runs the engine while collecting its messages. The
// tests then compare images with cropped renderings, previews with a fresh resampling, and
// synthetic exposures with a re-exposure of the finished master. Comparison is exact except where
// an exposure was brightened and restored, which may cost up to 2 of 65535 levels.
constexpr int W = 520, H = 520, PW = 260, PH = 260;

// Looks the text up in the translation context of CExposureSeries, so the expectations hold in
// whichever language is active. The German source text must match the one in the class to the
// letter.
QString T(const char *text)
{
    return CExposureSeries::tr(text);
}

// The rectangle [left, right) x [top, bottom) of a w-wide image.
std::vector<uint16_t> cropped(const std::vector<uint16_t> &image, int w, int left, int top, int right, int bottom)
{
    std::vector<uint16_t> out;
    // Both ends are half-open and a pixel has three values: left 4 and right 517 copy 513 pixels,
    // or 1539 values, per row.
    for (int y = top; y < bottom; ++y)
        out.insert(out.end(), image.begin() + (size_t(y) * w + left) * 3, image.begin() + (size_t(y) * w + right) * 3);
    return out;
}

int largestDifference(const std::vector<uint16_t> &a, const std::vector<uint16_t> &b)
{
    // Images of unequal size start at the largest possible difference, so they fail any tolerance
    // used here; the loop still stays within the shorter one.
    int largest = a.size() == b.size() ? 0 : 65535;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// Makes the expected preview from the whole full-size image with the engine's own resampler. Since
// the tests compare exactly, a preview left from before the alignment would show up.
std::vector<uint16_t> resampled(const CExposure &e)
{
    std::vector<uint16_t> preview(size_t(e.m_iWidthPrev) * e.m_iHeightPrev * 3);
    MP_ResampleRGB16(float(e.m_iWidthPrev), float(e.m_iHeightPrev), float(e.m_iWidthPrev), float(e.m_iWidth),
                     float(e.m_iHeight), 0.0f, 0.0f, float(e.m_iWidth), float(e.m_iHeight), e.m_pImage, preview.data());
    return preview;
}

class SeriesAlignment : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        CProgramState::Instance()->m_bPreviewMode = false;
        sizeSeries(m_Series, W, H, PW, PH);
    }
    void TearDown() override
    {
        // The program state and the log level are global to the process, so they are reset here
        // for the tests that follow.
        CProgramState::Instance()->m_bPreviewMode = true;
        MP_UI_SetLogOutput(0);
    }

    // The scene with its content moved by (dx, dy), at a brightness of its own.
    std::vector<uint16_t> Moved(int dx, int dy, float gain) const
    {
        // The function maps an output pixel back to the scene point it shows, hence the minus:
        // with dx = 3, the content of column 10 appears in column 13.
        return m_Scene.render(W, H, gain, [=](float x, float y, float *sx, float *sy) {
            *sx = x - float(dx);
            *sy = y - float(dy);
        });
    }

    CExposure *Add(const std::vector<uint16_t> &image, const char *name)
    {
        m_Series.m_Exposures.append(exposureOf(image, W, H, PW, PH, name));
        return m_Series.m_Exposures.last();
    }

    // Sets both the flag and the series' pointer, which must name the same exposure. Tests that
    // want no master use Add instead.
    CExposure *AddMaster()
    {
        CExposure *master = Add(m_Master, "master.tif");
        master->m_bMaster = true;
        m_Series.m_pMaster = master;
        return master;
    }

    // Starts with the master's unchanged pixels, so a synthetic exposure that is not recalculated
    // for its value fails the comparison.
    CExposure *AddSynthetic(float value)
    {
        CExposure *synthetic = Add(m_Master, "");
        synthetic->m_bSynthetic = true;
        synthetic->m_fExposureValue = value;
        return synthetic;
    }

    void Align(bool shift, bool zoom, bool multiPass)
    {
        // Messages are collected only while this object exists, so their texts are copied into the
        // fixture before it goes out of scope.
        CapturedMessages messages;
        testing::internal::CaptureStdout();
        m_Series.AlignExposures(2, shift, false, zoom, false, false, 0.5f, 0.5f, true, 0, multiPass, nullptr);
        testing::internal::GetCapturedStdout();
        m_Infos = messages.Texts(0);
        m_Warnings = messages.Texts(1);
    }

    // The image re-exposed from the neutral level to `value`, as synthetic pictures are made.
    static std::vector<uint16_t> ReExposed(std::vector<uint16_t> image, int w, int h, float value)
    {
        // The block is zeroed first, so that only the two values set below differ from 0: the
        // neutral level to start from and the level to reach.
        auto params = std::make_unique<MP_Params>();
        std::memset(params.get(), 0, sizeof(MP_Params));
        params->p[0][0] = 0.5f;
        params->p[1][0] = value;
        // Input and output are the same buffer. The image came in by value, so the caller's pixels
        // are untouched.
        OpenCLManager::instance()->runKernel("MP_calcPixelReExposePicture", w, h, image.data(), image.data(), 6, 6,
                                             params.get(), -1, 0.0f, 0.0f, true, true);
        return image;
    }

    hdr_test::Scene m_Scene{W, H, 300};
    // Members are initialised in the order of their declaration, and this one calls m_Scene, so it
    // must stay below it.
    std::vector<uint16_t> m_Master = m_Scene.render(W, H);
    NeutralRawSettings m_Settings;
    CExposureSeries m_Series;
    QStringList m_Infos, m_Warnings;
};

TEST_F(SeriesAlignment, MovedExposuresComeBackIntoRegisterAndTheSeriesIsCropped)
{
    const CExposure *master = AddMaster();
    const CExposure *moved = Add(Moved(3, -2, 0.7f), "moved.tif");
    // So dark that its bitmap would be empty without the temporary re-exposure.
    const CExposure *dark = Add(Moved(-4, 3, 0.03f), "dark.tif");
    const CExposure *synthetic = AddSynthetic(0.7f);
    Align(true, false, false);

    // Each search reports what its moved image still covers: (0, 2)-(517, 520) and
    // (4, 0)-(520, 517); the series keeps what both cover.
    const int left = 4, top = 2, right = 517, bottom = 517;
    // 517 - 4 = 513 wide and 517 - 2 = 515 high. A wrong size ends the test here, because the
    // checks below read w * h pixels from each image.
    ASSERT_EQ(QSize(int(m_Series.m_iWidth), int(m_Series.m_iHeight)), QSize(right - left, bottom - top));
    for (const CExposure *e : std::as_const(m_Series.m_Exposures)) {
        EXPECT_EQ(QSize(int(e->m_iWidth), int(e->m_iHeight)), QSize(right - left, bottom - top));
        EXPECT_EQ(pixels(e->m_pImagePrev, e->m_iWidthPrev, e->m_iHeightPrev), resampled(*e)) << "previews made anew";
    }
    const int w = right - left, h = bottom - top;
    // Exact equality is possible because the shift is a whole number of pixels and this exposure
    // is not re-exposed on the way, as the messages below confirm.
    EXPECT_EQ(pixels(moved->m_pImage, w, h), cropped(m_Scene.render(W, H, 0.7f), W, left, top, right, bottom));
    // The master and the dark exposure are back at their own brightness, up to rounding.
    EXPECT_LE(largestDifference(pixels(master->m_pImage, w, h), cropped(m_Master, W, left, top, right, bottom)), 2);
    EXPECT_LE(largestDifference(pixels(dark->m_pImage, w, h),
                                cropped(m_Scene.render(W, H, 0.03f), W, left, top, right, bottom)),
              2);
    // The expectation starts from the master as it stands at the end, restored and cropped, not
    // from the original rendering.
    EXPECT_EQ(pixels(synthetic->m_pImage, w, h), ReExposed(pixels(master->m_pImage, w, h), w, h, 0.7f));

    EXPECT_TRUE(m_Infos.contains(T("Berechne Verschiebungs-Bildausrichtung")));
    EXPECT_FALSE(m_Infos.contains(T("Berechne Zoom-Bildausrichtung")));
    EXPECT_TRUE(m_Infos.contains(QStringLiteral("dark.tif ") + T("wird temporär umbelichtet")));
    EXPECT_FALSE(m_Infos.contains(QStringLiteral("moved.tif ") + T("wird temporär umbelichtet")));
    EXPECT_TRUE(m_Infos.contains(QStringLiteral("moved.tif ") + T("wurde erfolgreich ausgerichtet")));
    EXPECT_TRUE(m_Infos.contains(QStringLiteral("dark.tif ") + T("wurde erfolgreich ausgerichtet")));
    EXPECT_TRUE(m_Infos.contains(T("Unnötige Bereiche werden entfernt")));
    EXPECT_EQ(MP_UI_GetLogOutput(), 0) << "the diagnostic output is put back";
}

TEST_F(SeriesAlignment, WithoutAnExposureToAlignOnlyTheMasterIsTouchedAndRestored)
{
    const CExposure *master = AddMaster();
    const CExposure *synthetic = AddSynthetic(0.3f);
    // Every search this helper can switch on is on, yet with only a synthetic exposure beside the
    // master there is nothing to search for and nothing to crop.
    Align(true, true, true);

    EXPECT_EQ(QSize(int(m_Series.m_iWidth), int(m_Series.m_iHeight)), QSize(W, H));
    EXPECT_LE(largestDifference(pixels(master->m_pImage, W, H), m_Master), 2);
    EXPECT_EQ(pixels(synthetic->m_pImage, W, H), ReExposed(pixels(master->m_pImage, W, H), W, H, 0.3f));
    EXPECT_EQ(pixels(synthetic->m_pImagePrev, PW, PH), resampled(*synthetic));
    // The message begins with a file name, so only its ending is compared.
    EXPECT_TRUE(std::none_of(m_Infos.cbegin(), m_Infos.cend(),
                             [](const QString &text) { return text.endsWith(T("wurde erfolgreich ausgerichtet")); }));
    EXPECT_TRUE(m_Warnings.isEmpty());
}

TEST_F(SeriesAlignment, WithoutAMasterNothingChanges)
{
    const CExposure *first = Add(m_Master, "first.tif");
    Add(Moved(3, -2, 0.7f), "moved.tif");
    Align(true, false, false);
    EXPECT_EQ(QSize(int(m_Series.m_iWidth), int(m_Series.m_iHeight)), QSize(W, H));
    // No other exposure steps in for the missing master, unlike in AutoDeGhost. Exact equality
    // also rules out a temporary re-exposure, which could leave rounding behind.
    EXPECT_EQ(pixels(first->m_pImage, W, H), m_Master);
    EXPECT_EQ(pixels(m_Series.m_Exposures.last()->m_pImage, W, H), Moved(3, -2, 0.7f));
}

} // namespace exposure_series_alignment_test
