// The document: the current series, the choice of the master, the list operations, the
// reserve block and the calculation state that decides whether the series' image is
// calculated again; and the size rules of a series.

#include "model/exposure_series.h"
#include "model_test_support.h"

#include "foundation/program_state.h"
#include "pipeline/pipeline_hooks.h"
#include "pipeline/post_processing.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace exposure_series_test {

using namespace qm_test;

// MP_UI_Init runs again before each test of this fixture, whereas SeriesDocument runs it once for
// its whole suite.
class SeriesSizeRules : public ::testing::Test
{
protected:
    void SetUp() override { MP_UI_Init("", 4, 1920, 1080); }
    // The scale reaches the static RescaleImage through these settings rather than as an argument,
    // so a test sets m_fScalePercent before the call.
    NeutralRawSettings m_Settings;
};

TEST_F(SeriesSizeRules, LoadedImagesAreRescaledWithinTheBounds)
{
    // A factor or target size of -1 means "not given". The percentage counts pixels, not sides:
    // 400 gives a side factor of sqrt(4) = 2, so 1000 x 800 becomes 2000 x 1600. The lower bound
    // works on the shorter side: 320 x 240 grows by 500.25 / 240 to 667 x 500, and 3 x 400 by
    // 500.25 / 3 = 166.75 to 500 x 66700.
    struct Case {
        double percent;
        bool plugin;
        float factor;
        int targetWidth, targetHeight;
        unsigned width, height;
        unsigned newWidth, newHeight; // 0: the same handle back
        const char *what;
    } cases[] = {
        {100, false, -1, -1, -1, 4000, 3000, 0, 0, "nothing to do"},
        {400, false, -1, -1, -1, 1000, 800, 2000, 1600, "four times the pixels, twice the sides"},
        {100, false, -1, -1, -1, 320, 240, 667, 500, "small images grow to a side of 500.25"},
        {400, true, -1, -1, -1, 320, 240, 667, 500, "plug-in mode ignores the scale, not the bounds"},
        {100, false, 0.5f, -1, -1, 2000, 1000, 1000, 500, "a factor scales the sides"},
        {100, false, -1, 300, 200, 320, 240, 300, 200, "a fixed size wins over the bounds"},
        {100, false, -1, 320, 240, 320, 240, 0, 0, "a fixed size that is already there"},
        {100, false, -1, -1, -1, 3, 400, 500, 66700, "a narrow strip grows in proportion"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_Settings.m_fScalePercent = c.percent;
        // The plug-in flag lives in the process-wide program state, so every case sets it, and it
        // is put back to false after the loop for the tests that follow.
        CProgramState::Instance()->m_bFilterPluginMode = c.plugin;
        FIBITMAP *bitmap = FreeImage_Allocate(int(c.width), int(c.height), 8);
        // Rescaling yields a different bitmap, so this tag shows whether the metadata was carried
        // over to it.
        setText(bitmap, FIMD_COMMENTS, "Comment", "kept");
        // The printed message is part of the check: it has to appear when the image is rescaled,
        // and nothing may be printed when the same handle comes back.
        testing::internal::CaptureStdout();
        FIBITMAP *result = CExposureSeries::RescaleImage(bitmap, c.factor, c.targetWidth, c.targetHeight);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Taken over before the branch below so that both outcomes are covered. The test does not
        // free the input separately: when nothing was rescaled it is the same handle as the
        // result.
        const Bitmap owned(result);
        if (c.newWidth == 0) {
            EXPECT_EQ(result, bitmap);
            EXPECT_TRUE(printed.empty());
            continue;
        }
        EXPECT_EQ(FreeImage_GetWidth(result), c.newWidth);
        // The height may be off by one pixel through rounding, while the width has to match
        // exactly.
        EXPECT_NEAR(FreeImage_GetHeight(result), c.newHeight, 1.0);
        // The product is formed in double because the product of two unsigned sides could wrap
        // around and pass the check wrongly.
        EXPECT_LE(double(FreeImage_GetWidth(result)) * FreeImage_GetHeight(result), 715827881.0);
        EXPECT_EQ(tagText(result, FIMD_COMMENTS, "Comment"), "kept");
        EXPECT_NE(printed.find("ReScaling Image: "), std::string::npos);
    }
    CProgramState::Instance()->m_bFilterPluginMode = false;
    EXPECT_EQ(CExposureSeries::RescaleImage(nullptr, -1.0f, -1, -1), nullptr);
}

TEST_F(SeriesSizeRules, SmallPreviewKeepsSidesAbove160By120)
{
    // The larger of 160 / width and 120 / height sets the scale, so neither side falls below its
    // minimum: 3000 x 1000 uses 0.12 and gives 360 x 120, 1000 x 1000 uses 0.16 and gives 160 x
    // 160. Where one side already sits at its minimum, as in 160 x 500, the size stays.
    struct Case {
        int width, height, newWidth, newHeight;
    } cases[] = {
        {1600, 1200, 160, 120}, {4000, 3000, 160, 120}, {3000, 1000, 360, 120},
        {1000, 1000, 160, 160}, {160, 500, 160, 500},   {500, 120, 500, 120},
    };
    for (const Case &c : cases) {
        int width = 0, height = 0;
        const float h = CExposureSeries::CalcSmallPreviewSize(c.width, c.height, &width, &height);
        EXPECT_EQ(width, c.newWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.newHeight) << c.width << " x " << c.height;
        // The return value is the new height as a float; cut to an integer it must agree with the
        // height written through the pointer.
        EXPECT_EQ(int(h), height);
    }
    // Both output pointers may be null when just the returned height is wanted: 800 x 600 scales
    // by 0.2 to 120.
    EXPECT_EQ(int(CExposureSeries::CalcSmallPreviewSize(800, 600, nullptr, nullptr)), 120);
}

// A loaded (or synthetic) exposure of 4 x 2 pixels, grey at `luminance`, with
// preview of the same size.
std::unique_ptr<CExposure> greyExposure(float luminance, bool synthetic = false)
{
    auto e = std::make_unique<CExposure>();
    // The sizes have to be set before Allocate, which takes no arguments and must provide buffers
    // large enough for the fills below.
    e->m_iWidth = e->m_iWidthPrev = 4;
    e->m_iHeight = e->m_iHeightPrev = 2;
    EXPECT_TRUE(e->Allocate());
    // 24 values are 4 x 2 pixels with three channels each. The cast cuts off the fraction, so 0.5
    // is stored as 32767.
    std::fill_n(e->m_pImage, 24, uint16_t(luminance * 65535.0f));
    std::fill_n(e->m_pImagePrev, 24, uint16_t(luminance * 65535.0f));
    // Set by hand, independently of the pixels. Tests can therefore change the luminance later and
    // still recognise an exposure by its old pixel values.
    e->m_fAvgLuminance = luminance;
    e->m_bSynthetic = synthetic;
    return e;
}

class SeriesDocument : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Captures and drops whatever the initialisation prints, so that it does not clutter the
        // test output.
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
        MP_UI_SetLogOutput(0);
    }
    // ListOperations switches preview mode off; restoring it here, even after a failed assertion,
    // keeps the next test on the preview buffers.
    void TearDown() override { CProgramState::Instance()->m_bPreviewMode = true; }

    // A series of grey exposures of the given luminances, in that order.
    static std::unique_ptr<CExposureSeries> series(std::initializer_list<float> luminances)
    {
        // Appending straight to the list bypasses AddBatchExposure, with its sorting and its
        // refusal of a fourth exposure. The order given is kept, but the series' sizes have to be
        // filled in by hand.
        auto s = std::make_unique<CExposureSeries>();
        s->m_iWidth = s->m_iWidthPrev = 4;
        s->m_iHeight = s->m_iHeightPrev = 2;
        for (float luminance : luminances)
            s->m_Exposures.append(greyExposure(luminance).release());
        return s;
    }
};

TEST_F(SeriesDocument, TheNewestSeriesIsCurrentUntilItGoes)
{
    auto first = std::make_unique<CExposureSeries>();
    EXPECT_EQ(g_pCurrentExposureSeries, first.get());
    auto second = std::make_unique<CExposureSeries>();
    EXPECT_EQ(g_pCurrentExposureSeries, second.get());
    // A series that is not current leaves the current one alone when it goes.
    first.reset();
    EXPECT_EQ(g_pCurrentExposureSeries, second.get());
    // With the current series gone and no other alive, the global pointer must be null rather than
    // point at a destroyed object.
    second.reset();
    EXPECT_EQ(g_pCurrentExposureSeries, nullptr);
}

TEST_F(SeriesDocument, TheMasterLiesClosestToTheBaseLuminance)
{
    // The base is 0.7 x the darkest plus 0.3 x the brightest luminance within 0.07 .. 0.9. In the
    // first case 0.05 falls outside; 0.4 is 0.12 away from 0.52 and 0.8 is 0.28 away, so position
    // 1 wins. In the fifth case 0.8 and 0.3 give 0.45, and 0.3 is the closer one.
    struct Case {
        std::vector<float> luminances;
        std::vector<bool> synthetic;
        int master; // series position; -1 none
        const char *what;
    } cases[] = {
        {{0.05f, 0.4f, 0.8f}, {false, false, false}, 1, "base 0.7 x 0.4 + 0.3 x 0.8 = 0.52"},
        {{0.95f}, {false}, 0, "a single exposure, whatever its luminance"},
        {{0.5f, 0.5f}, {false, false}, 0, "equally close: the first in series order"},
        {{0.01f, 0.95f}, {false, false}, 0, "none within 0.07 .. 0.9: base 0.25"},
        {{0.8f, 0.3f, 0.6f}, {false, false, true}, 1, "synthetic exposures do not count"},
        {{0.3f, 0.6f}, {true, true}, -1, "only synthetic exposures: nothing changes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CExposureSeries s;
        for (size_t i = 0; i < c.luminances.size(); ++i)
            s.m_Exposures.append(greyExposure(c.luminances[i], c.synthetic[i]).release());
        s.UpdateMaster();
        // The choice is kept twice, as a flag on the exposure and as m_pMaster, and both must
        // agree. With -1 expected, no exposure may carry the flag.
        for (qsizetype i = 0; i < s.m_Exposures.size(); ++i)
            EXPECT_EQ(s.m_Exposures[i]->m_bMaster, i == c.master) << i;
        EXPECT_EQ(s.m_pMaster, c.master < 0 ? nullptr : s.m_Exposures[c.master]);
    }
}

TEST_F(SeriesDocument, SyntheticExposuresFollowANewMasterOnly)
{
    // The base is 0.7 x 0.3 + 0.3 x 0.6 = 0.39, which makes the first exposure the master.
    auto s = series({0.3f, 0.6f});
    // Its own grey of 0.1 differs from both photographs, so a preview equal to the master's must
    // have been computed.
    CExposure *synthetic = greyExposure(0.1f, true).release();
    synthetic->m_fExposureValue = 0.5f;
    s->m_Exposures.append(synthetic);
    s->UpdateMaster();
    ASSERT_EQ(s->m_pMaster, s->m_Exposures[0]);
    // Neutral: a copy of the master's preview.
    EXPECT_EQ(synthetic->m_pImagePrev[0], s->m_pMaster->m_pImagePrev[0]);

    // A marker that none of the grey values produces; it survives as long as the synthetic preview
    // is not computed again.
    synthetic->m_pImagePrev[0] = 1;
    s->UpdateMaster();
    EXPECT_EQ(synthetic->m_pImagePrev[0], 1) << "the same master again computes nothing";
    // The luminances 0.3 and 0.2 now give a base of 0.23, so the second exposure is closer. Its
    // pixels still hold 0.6, which tells the new copy apart from the one made from the first
    // master.
    s->m_Exposures[1]->m_fAvgLuminance = 0.2f;
    s->UpdateMaster();
    ASSERT_EQ(s->m_pMaster, s->m_Exposures[1]);
    EXPECT_EQ(synthetic->m_pImagePrev[0], s->m_pMaster->m_pImagePrev[0]);

    // Without a master there is nothing to compute from: the synthetic exposure stays
    // (and is not turned back into a photograph it has no file for).
    s->m_pMaster->m_bMaster = false;
    s->m_pMaster = nullptr;
    synthetic->m_pImagePrev[0] = 2;
    // Called directly, since UpdateMaster would pick a master again.
    s->UpdateSyntheticExposures();
    EXPECT_EQ(synthetic->m_pImagePrev[0], 2);
    EXPECT_TRUE(synthetic->m_bSynthetic);
}

TEST_F(SeriesDocument, ListOperations)
{
    CExposureSeries s;
    // Remembers the order of adding, while the series keeps its own order: added[1], added[2],
    // added[0] is ascending luminance, 0.2, 0.4, 0.6.
    std::vector<CExposure *> added;
    for (float luminance : {0.6f, 0.2f, 0.4f, 0.9f}) {
        added.push_back(greyExposure(luminance).release());
        s.AddBatchExposure(added.back());
    }
    // The fourth is refused and stays the caller's.
    ASSERT_EQ(s.m_Exposures.size(), 3);
    // The pointer has to be out of the list before the test deletes it, or the series would be
    // left holding a dead exposure.
    EXPECT_FALSE(s.m_Exposures.contains(added[3]));
    delete added[3];
    EXPECT_EQ(s.m_iWidth, 4u);
    EXPECT_EQ(s.m_iHeightPrev, 2u);
    EXPECT_EQ(s.m_Exposures[0], added[1]);
    EXPECT_EQ(s.m_Exposures[1], added[2]);
    EXPECT_EQ(s.m_Exposures[2], added[0]);

    s.m_pMaster = added[2];
    // m_pMaster refers to an exposure and not to a position, so reordering the list must leave it
    // alone.
    s.SwapExposures(0, 2);
    EXPECT_EQ(s.m_Exposures[0], added[0]);
    EXPECT_EQ(s.m_pMaster, added[2]);
    s.SortExposures();
    EXPECT_EQ(s.m_Exposures[0], added[1]);

    added[1]->m_bActive = false;
    EXPECT_EQ(s.GetActiveCount(), 2);

    // Positions are clamped into the series; the mode picks the buffers.
    added[2]->m_strFileName = QStringLiteral("last.tif");
    CProgramState::Instance()->m_bPreviewMode = true;
    // The order is again 0.2, 0.4, 0.6, so -4 becomes position 0, and 9 further down becomes
    // position 2, which is added[0].
    EXPECT_EQ(s.GetExposureImage(-4), added[1]->m_pImagePrev);
    EXPECT_EQ(s.GetExposureWeightPlane(1), added[2]->m_pWeightPrev);
    CProgramState::Instance()->m_bPreviewMode = false;
    EXPECT_EQ(s.GetExposureDeGhostPlane(9), added[0]->m_pDeGhost);
    EXPECT_EQ(s.GetExposureImage(0), added[1]->m_pImage);
    EXPECT_EQ(s.GetExposureFileName(1), QStringLiteral("last.tif"));

    // An empty series has no position to clamp to, so the getters answer with null and an empty
    // name.
    CExposureSeries empty;
    EXPECT_EQ(empty.GetExposureImage(0), nullptr);
    EXPECT_TRUE(empty.GetExposureFileName(0).isEmpty());
}

TEST_F(SeriesDocument, NestedHoldersShareOneReserveBlock)
{
    CExposureSeries s;
    EXPECT_FALSE(s.HasReserve());
    // Acquiring is counted: after two acquisitions the first release keeps the block and the
    // second gives it up.
    ASSERT_TRUE(s.AcquireReserve());
    ASSERT_TRUE(s.AcquireReserve());
    s.ReleaseReserve();
    EXPECT_TRUE(s.HasReserve());
    s.ReleaseReserve();
    EXPECT_FALSE(s.HasReserve());
    s.ReleaseReserve(); // more releases than holders change nothing
    // Acquiring after the surplus release shows that the count stops at zero. Had it dropped to
    // -1, this call would bring it back to 0 with no block held.
    ASSERT_TRUE(s.AcquireReserve());
    EXPECT_TRUE(s.HasReserve());
    s.ReleaseReserve();
}

TEST_F(SeriesDocument, ACalculationRunsOnlyWhenTheSeriesChanged)
{
    // Each edit touches one kind of value that the stored state has to cover. An input missing
    // from the comparison would let CalcHDRImage keep an outdated image.
    struct Edit {
        const char *what;
        std::function<void(CExposureSeries &)> change;
    } edits[] = {
        {"an exposure switched off", [](CExposureSeries &s) { s.m_Exposures[1]->m_bActive = false; }},
        {"a global weight", [](CExposureSeries &s) { s.CalcGlobalHDRWeights(1); }},
        {"an exposure value", [](CExposureSeries &s) { s.m_Exposures[2]->m_fExposureValue = 0.7f; }},
        {"a luminance", [](CExposureSeries &s) { s.m_Exposures[0]->m_fAvgLuminance = 0.25f; }},
        {"another master",
         [](CExposureSeries &s) {
             // With 0.2, 0.4, 0.7 the base is 0.35 and the second exposure is master. Raising the
             // first to 0.5 moves the base to 0.49, only 0.01 away from it, so the master changes
             // to the first.
             s.m_Exposures[0]->m_fAvgLuminance = 0.5f;
             s.UpdateMaster();
         }},
        {"an exposure made synthetic", [](CExposureSeries &s) { s.m_Exposures[2]->m_bSynthetic = true; }},
        {"the order", [](CExposureSeries &s) { s.SwapExposures(0, 1); }},
        {"the HDR method", [](CExposureSeries &s) { s.m_sOperatorName = QStringLiteral("MP_calcPixelHDRlinear"); }},
        {"a parameter of the method", [](CExposureSeries &s) { s.m_fOperatorParams[10][255] = 0.25f; }},
        {"an exposure added", [](CExposureSeries &s) { s.m_Exposures.append(greyExposure(0.5f).release()); }},
        {"the last exposure removed", [](CExposureSeries &s) { delete s.m_Exposures.takeLast(); }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        // A fresh series for every edit, so that changes do not add up and hide one that goes
        // unnoticed.
        auto s = series({0.2f, 0.4f, 0.7f});
        // The const view keeps the range loop from detaching the Qt list; the exposures behind the
        // pointers can still be changed.
        for (CExposure *e : std::as_const(s->m_Exposures))
            e->m_fGlobalWeight = 0.8f;
        s->UpdateMaster();
        // series() sets the sizes but no image, so this first calculation has to succeed before
        // m_pImagePrev can be filled below.
        ASSERT_TRUE(s->CalcHDRImage(true, false));

        // Unchanged: nothing is calculated, and the series' image stays as it is.
        s->StoreCalculationState();
        // The marker 9 in all 24 channel values shows whether a later call wrote to the image.
        std::fill_n(s->m_pImagePrev, 24, uint16_t(9));
        EXPECT_FALSE(s->CalcHDRImage(false, false));
        EXPECT_EQ(s->m_pImagePrev[0], 9);

        // Stored anew, and before the edit, so that the edit is the sole difference the next
        // comparison can find.
        s->StoreCalculationState();
        edit.change(*s);
        // Passing false leaves the stored state in place, so CalcHDRImage can still compare
        // against it.
        EXPECT_TRUE(s->HasCalculationStateChanged(false));
        EXPECT_TRUE(s->CalcHDRImage(false, false));
        EXPECT_NE(s->m_pImagePrev[0], 9);
        // The calculation used up the stored state: the next one runs again.
        EXPECT_TRUE(s->HasCalculationStateChanged(false));
    }
}

TEST_F(SeriesDocument, StoredStateComparisons)
{
    auto s = series({0.2f, 0.4f});
    s->StoreCalculationState();
    EXPECT_FALSE(s->HasCalculationStateChanged(false));
    s->m_Exposures[0]->m_bActive = false;
    EXPECT_TRUE(s->HasCalculationStateChanged(false));
    // The comparison goes by value and does not record that something was touched: setting the old
    // value again counts as unchanged.
    s->m_Exposures[0]->m_bActive = true;
    EXPECT_FALSE(s->HasCalculationStateChanged(false));
    // A value that never equals itself is always a change.
    s->m_Exposures[1]->m_fGlobalWeight = std::nanf("");
    EXPECT_TRUE(s->HasCalculationStateChanged(false));
    // Nothing set this weight before the state was stored, so 0.5 has to be what a new exposure
    // starts with for the next check to hold.
    s->m_Exposures[1]->m_fGlobalWeight = 0.5f;
    // Passing true clears the stored state after comparing. This call still reports no change, and
    // the next one already compares against the empty state.
    EXPECT_FALSE(s->HasCalculationStateChanged(true));
    // Cleared: the empty state differs from any series with an exposure...
    EXPECT_TRUE(s->HasCalculationStateChanged(false));
    // ...but not from an empty series.
    CExposureSeries empty;
    // An empty series stores the same state that clearing leaves behind, so the second call below
    // still finds no difference.
    empty.StoreCalculationState();
    EXPECT_FALSE(empty.HasCalculationStateChanged(true));
    EXPECT_FALSE(empty.HasCalculationStateChanged(false));
}

// Answers the plug-in source application the series asks for while alive.
struct PluginHost : IPostProcessingHost {
    // Registers itself as the host by plain pointer, so it has to outlive any use of the series
    // that asks for the source application.
    explicit PluginHost(const QString &source) : source(source) { PP_SetHost(this); }
    // Resets the host to null rather than to a previous one, so two of these must not be alive at
    // the same time.
    ~PluginHost() override { PP_SetHost(nullptr); }
    QString pluginSourceApplication() const override { return source; }
    QString source;
};

TEST(SeriesResultBaseName, IsBuiltFromTheLoadedFileNames)
{
    // Names are sorted without regard to case (a1 before B2), reversed for Lightroom. The first is
    // kept whole, later ones lose the prefix common to all: IMG_0102 adds "_2", and two equal
    // names leave a bare "_". Ten files give 26 characters. Eleven share just "DSC_10", and their
    // suffixes would make 38, so only the first and last remain, joined by "___". Only the last
    // dot starts an extension.
    struct Case {
        QStringList files;         // a leading "*" marks a synthetic exposure
        const char *sourceApplication;
        const char *expected;
    } cases[] = {
        {{"IMG_0101.tif", "IMG_0102.tif", "IMG_0103.tif"}, "", "IMG_0101_2_3"},
        {{"IMG_0103.tif", "IMG_0101.tif", "IMG_0102.tif"}, "", "IMG_0101_2_3"},
        {{"DSC_1000.jpg", "DSC_1001.jpg", "DSC_1002.jpg", "DSC_1003.jpg", "DSC_1004.jpg", "DSC_1005.jpg",
          "DSC_1006.jpg", "DSC_1007.jpg", "DSC_1008.jpg", "DSC_1009.jpg"},
         "",
         "DSC_1000_1_2_3_4_5_6_7_8_9"},
        {{"DSC_1000.jpg", "DSC_1001.jpg", "DSC_1002.jpg", "DSC_1003.jpg", "DSC_1004.jpg", "DSC_1005.jpg",
          "DSC_1006.jpg", "DSC_1007.jpg", "DSC_1008.jpg", "DSC_1009.jpg", "DSC_1010.jpg"},
         "",
         "DSC_1000_01___10"},
        {{"a_rather_long_name_of_one_picture_file.tiff"}, "", "a_rather_long_name_of_one_picture_file"},
        {{"IMG_0101.tif", "*IMG_0101.tif", "*IMG_0101.tif"}, "", "IMG_0101"},
        {{"shot.tif", "shot.tif"}, "", "shot_"},
        {{"B2.tif", "a1.tif"}, "", "a1_B2"},
        {{"a1.tif", "B2.tif"}, "Lightroom", "B2_a1"},
        {{"a1.tif", "B2.tif"}, "Photoshop", "a1_B2"},
        {{"IMG_0101.tif", "IMG_0102.tif", "IMG_0103.tif"}, "Lightroom", "IMG_0103_2_1"},
        {{"archive.2024.first_long_exposure.tif", "archive.2024.second_long_exposure.tif"},
         "",
         "archive.2024.first_long_exposure_second_long_exposure"},
        {{"noextension", "noextension2"}, "", "noextension_2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // Declared before the series and therefore destroyed after it, so the host is registered
        // for the series' whole life.
        PluginHost host(QString::fromLatin1(c.sourceApplication));
        CExposureSeries series;
        // Taken by value because remove() below strips the mark from the string in place; the star
        // must be tested before that.
        for (QString file : c.files) {
            auto *e = new CExposure;
            e->m_bSynthetic = file.startsWith(QLatin1Char('*'));
            e->m_strFileName = file.remove(QLatin1Char('*'));
            series.m_Exposures.append(e);
        }
        // 30 is not a hard limit on the result: the single long name returns all 38 characters and
        // the two archive names give 53.
        EXPECT_EQ(series.GetResultBaseName(30), QString::fromLatin1(c.expected));
    }
}

} // namespace exposure_series_test
