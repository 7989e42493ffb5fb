// The match score with which batch grouping decides whether a loaded image belongs to a
// series: size, file type, capture time and the agreement of threshold bitmaps.

#include "model/exposure_series.h"
#include "series_test_support.h"

#include "hdr/align_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace exposure_series_matching_test {

using namespace qm_test;

// Used for the full size and the preview alike, so a default candidate passes the size checks.
constexpr int kSide = 64;

// Vertical stripes, four pixels wide; `shift` moves them sideways, so that the bitmaps
// agree less.
CExposure *StripedExposure(const char *fileName, int captureTime = -1, int shift = 0, int side = kSide)
{
    // Only the preview receives a pattern. The caller owns the result until it is appended to a
    // series or handed to Score.
    auto *e = new CExposure;
    e->m_iWidth = e->m_iWidthPrev = uint32_t(side);
    e->m_iHeight = e->m_iHeightPrev = uint32_t(side);
    EXPECT_TRUE(e->Allocate());
    // The stripes take four levels, 0 to 48000, and repeat every 16 columns; the rows add up to 63
    // x 40 = 2520. The largest value, 50520, still fits 16 bits. A shift of 2 moves the pattern by
    // half a stripe.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                e->m_pImagePrev[(y * side + x) * 3 + c] = uint16_t(((x + shift) / 4 % 4) * 16000 + y * 40);
    e->m_strFileName = QString::fromLatin1(fileName);
    e->m_iCaptureTime = captureTime;
    return e;
}

class MatchScore : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override
    {
        m_Series.m_iWidth = m_Series.m_iWidthPrev = kSide;
        m_Series.m_iHeight = m_Series.m_iHeightPrev = kSide;
    }
    float Score(CExposure *candidate)
    {
        // Score takes over the candidate and deletes it, so it must not be one that is also in the
        // series.
        const float score = m_Series.CalcMatchScore(*candidate);
        delete candidate;
        return score;
    }
    CExposureSeries m_Series;
};

TEST_F(MatchScore, SizeAndFileTypeMustAgree)
{
    m_Series.m_Exposures.append(StripedExposure("IMG_1.jpg"));
    EXPECT_FLOAT_EQ(Score(StripedExposure("IMG_2.jpg")), 1.0f);
    EXPECT_EQ(Score(StripedExposure("IMG_2.jpg", -1, 0, kSide / 2)), 0.0f);
    EXPECT_EQ(Score(StripedExposure("IMG_2.tif")), 0.0f);
    // The file type is compared with its case: "JPG" does not match "jpg".
    EXPECT_EQ(Score(StripedExposure("IMG_2.JPG")), 0.0f);
    // Half a stripe of shift makes only part of the bitmaps disagree, so the score falls strictly
    // between the two extremes.
    const float shifted = Score(StripedExposure("IMG_2.jpg", -1, 2));
    EXPECT_GT(shifted, 0.0f);
    EXPECT_LT(shifted, 1.0f);
}

TEST_F(MatchScore, CaptureTimeOutsideTheSeriesCostsUpToTwentyMinutes)
{
    for (int t : {1000, 1100, 1200})
        m_Series.m_Exposures.append(StripedExposure("IMG.jpg", t));
    // The expected score is the root of 1 - d / 1200, where d is the distance in seconds from the
    // range 1000 to 1200. Time 1800 lies 600 after it and gives sqrt(0.5); 700 lies 300 before it
    // and gives sqrt(0.75). From 1200 seconds on the score stays at 0, as 5000 shows.
    struct Case {
        int time;
        float expected;
    } cases[] = {
        {1100, 1.0f},
        {1800, std::sqrt(0.5f)}, // ten minutes after the last shot
        {700, std::sqrt(0.75f)}, // five minutes before the first
        {2400, 0.0f},
        {5000, 0.0f},
        {-1, 1.0f}, // no capture time
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(Score(StripedExposure("IMG.jpg", c.time)), c.expected, 1e-6f);
    }
}

TEST_F(MatchScore, TimeCountsOnlyForSeriesOfThreeWithKnownTimes)
{
    // The candidate is 8000 seconds away, which would score 0 if two exposures were enough for the
    // time to count.
    m_Series.m_Exposures.append(StripedExposure("IMG.jpg", 1000));
    m_Series.m_Exposures.append(StripedExposure("IMG.jpg", 1000));
    EXPECT_FLOAT_EQ(Score(StripedExposure("IMG.jpg", 9000)), 1.0f);

    // Here the number of exposures suffices, but their capture time is -1, so there is no range to
    // measure against.
    CExposureSeries unknownTimes;
    unknownTimes.m_iWidth = unknownTimes.m_iWidthPrev = kSide;
    unknownTimes.m_iHeight = unknownTimes.m_iHeightPrev = kSide;
    for (int i = 0; i < 3; ++i)
        unknownTimes.m_Exposures.append(StripedExposure("IMG.jpg"));
    CExposure *candidate = StripedExposure("IMG.jpg", 9000);
    EXPECT_FLOAT_EQ(unknownTimes.CalcMatchScore(*candidate), 1.0f);
    delete candidate;
}

TEST_F(MatchScore, SamplesEverySqrtNthExposureAndRestoresTheBitmapLevels)
{
    // Of four exposures only positions 0 and 2 are compared: the shifted ones at 1 and 3
    // do not lower the score.
    for (int shift : {0, 2, 0, 2})
        m_Series.m_Exposures.append(StripedExposure("IMG.jpg", -1, shift));
    // The level count is engine-wide, so the old value is kept and put back for later tests.
    // Setting 6 gives the check after the call a known value to find again.
    const int levels = MP_UI_GetAlignMTBSize();
    MP_UI_SetAlignMTBSize(6);
    // With four exposures the stride is sqrt(4) = 2. A comparison with position 1 or 3 would pull
    // the score below 1.
    EXPECT_FLOAT_EQ(Score(StripedExposure("IMG.jpg")), 1.0f);
    EXPECT_EQ(MP_UI_GetAlignMTBSize(), 6);
    MP_UI_SetAlignMTBSize(levels);
}

TEST_F(MatchScore, AnImageWithoutAPreviewOfTheSeriesSizeScoresZero)
{
    m_Series.m_Exposures.append(StripedExposure("IMG.jpg"));
    CExposure *candidate = StripedExposure("IMG.jpg");
    // Only the stated preview width changes; the full size and file type still agree, so the zero
    // comes from the preview check alone.
    candidate->m_iWidthPrev = kSide / 2;
    EXPECT_EQ(m_Series.CalcMatchScore(*candidate), 0.0f);
    // The true width is put back so that the exposure is destroyed with the sizes it was allocated
    // for.
    candidate->m_iWidthPrev = kSide;
    delete candidate;
}

} // namespace exposure_series_matching_test
