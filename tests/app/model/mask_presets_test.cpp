// The numbered protection masks: which mask operators each code runs with which values,
// the rows they receive, and the mask, the copy and the shown image they leave.

#include "model/mask_presets.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mask_presets_test {

// Six significant digits hide the float error: 0.3f is 0.3000000119 as a double and is written as
// 0.3, just as in the table.
QString Number(float v) { return QString::number(double(v), 'g', 6); }

// Writes one step as a line of text for comparison with the table. The floor, the curve and the
// line are added only for the kernels that use them, so a value left in one of these fields of
// another kernel goes unnoticed here.
QString Describe(const SPresetMaskStep &step)
{
    // The longer prefix has to go first. If MP_ were removed before it, MP_calcPixel would no
    // longer be found and calcPixel would stay in the name. The match is case-sensitive, so names
    // beginning with CalcPreset keep that part.
    QString text = QString::fromLatin1(step.KernelName()).remove(QStringLiteral("MP_calcPixel")).remove(QStringLiteral("MP_"));
    text += QStringLiteral(" %1 inv %2").arg(Number(step.value), Number(step.invert));
    if (step.kernel == SPresetMaskStep::eDetailWithFloor || step.kernel == SPresetMaskStep::eExpVignetteWithFloor)
        text += QStringLiteral(" floor ") + Number(step.floor);
    QStringList values;
    // The six curve values are joined with slashes, as in "0/0.3/0.7/0.9/1/1" for code 13.
    if (step.kernel == SPresetMaskStep::eGradation)
        for (float y : step.curve)
            values << Number(y);
    if (step.kernel == SPresetMaskStep::eGradient)
        for (float v : step.line)
            values << Number(v);
    if (!values.isEmpty())
        text += (step.kernel == SPresetMaskStep::eGradation ? QStringLiteral(" curve ") : QStringLiteral(" line ")) +
                values.join(QLatin1Char('/'));
    return text;
}

// Pins the whole mapping from code to steps as text, so a changed value, kernel or order shows up
// as a readable difference for that one code.
TEST(MaskPresets, EveryCodeRunsItsKernelCombination)
{
    // Steps are listed in running order, joined by " + ". Many pairs reuse the values of single
    // codes: 47 is 7 followed by 1, 48 is 8 followed by 2 and 74 is 1 followed by 29. Pairs with a
    // gradation do not always do so: 63 has the curve of 13, but 62 and 64 have curves of their
    // own. Codes 0 and 115, just outside the used range, give no steps.
    const struct {
        int code;
        const char *steps;
    } cases[] = {
        {0, ""},
        {1, "MaskProtectSkin 0.3 inv 0"},
        {2, "MaskProtectSkin 0.68 inv 0"},
        {3, "MaskProtectSkin 0.95 inv 0"},
        {4, "MaskSky 0.5 inv 1"},
        {5, "MaskSky 0.8 inv 1"},
        {6, "MaskSky 1 inv 1"},
        {7, "MaskDetail 0.97 inv 0"},
        {8, "MaskDetail 0.9 inv 0"},
        {9, "MaskDetail 0.75 inv 0"},
        {10, "MaskDetail 0.1 inv 1"},
        {11, "MaskDetail 0.5 inv 1"},
        {12, "MaskDetail 0.8 inv 1"},
        {13, "MaskGradation 0 inv 0 curve 0/0.3/0.7/0.9/1/1"},
        {14, "MaskGradation 0 inv 0 curve 1/0.5/0.1/0.1/0.5/1"},
        {15, "MaskGradation 0 inv 0 curve 1/1/0.9/0.7/0.3/0"},
        {16, "MaskGradation 0 inv 0 curve 0/0.4/0.95/0.95/0.4/0"},
        {17, "MaskGrass 0.7 inv 1"},
        {18, "MaskGrass 0.85 inv 1"},
        {19, "MaskGrass 1 inv 1"},
        {20, "MaskProtectSkin 0.5 inv 1"},
        {21, "MaskSky 0.75 inv 0"},
        {22, "MaskGrass 0.7 inv 0"},
        {23, "MaskSaturation 0.4 inv 1"},
        {24, "MaskSaturation 0.75 inv 1"},
        {25, "MaskSaturation 0.95 inv 1"},
        {26, "MaskSaturation 0.95 inv 0"},
        {27, "MaskSaturation 0.6 inv 0"},
        {28, "MaskSaturation 0.25 inv 0"},
        {29, "MaskVignette 0.43 inv 1"},
        {30, "MaskVignette 0.55 inv 1"},
        {31, "MaskVignette 0.78 inv 1"},
        {32, "MaskVignette 0.7 inv 0"},
        {33, "MaskVignette 0.5 inv 0"},
        {34, "MaskVignette 0.35 inv 0"},
        {35, "MaskGradient 0.3 inv 1 line 0.2/0/0.8/0"},
        {36, "MaskGradient 0.65 inv 1 line 0.2/0/0.8/0"},
        {37, "MaskGradient 1 inv 1 line 0.2/0/0.8/0"},
        {38, "MaskGradient 0.3 inv 1 line 0.2/1/0.8/1"},
        {39, "MaskGradient 0.65 inv 1 line 0.2/1/0.8/1"},
        {40, "MaskGradient 1 inv 1 line 0.2/1/0.8/1"},
        {41, "MaskGradient 0.3 inv 1 line 0/0.2/0/0.8"},
        {42, "MaskGradient 0.65 inv 1 line 0/0.2/0/0.8"},
        {43, "MaskGradient 1 inv 1 line 0/0.2/0/0.8"},
        {44, "MaskGradient 0.3 inv 1 line 1/0.2/1/0.8"},
        {45, "MaskGradient 0.65 inv 1 line 1/0.2/1/0.8"},
        {46, "MaskGradient 1 inv 1 line 1/0.2/1/0.8"},
        {47, "MaskDetail 0.97 inv 0 + MaskProtectSkin 0.3 inv 0"},
        {48, "MaskDetail 0.9 inv 0 + MaskProtectSkin 0.68 inv 0"},
        {49, "MaskDetail 0.75 inv 0 + MaskProtectSkin 0.95 inv 0"},
        {50, "MaskDetail 0.97 inv 0 + MaskGrass 0.7 inv 1"},
        {51, "MaskDetail 0.9 inv 0 + MaskGrass 0.85 inv 1"},
        {52, "MaskDetail 0.75 inv 0 + MaskGrass 1 inv 1"},
        {53, "MaskDetail 0.97 inv 0 + MaskVignette 0.43 inv 1"},
        {54, "MaskDetail 0.9 inv 0 + MaskVignette 0.55 inv 1"},
        {55, "MaskDetail 0.75 inv 0 + MaskVignette 0.78 inv 1"},
        {56, "MaskDetail 0.97 inv 0 + MaskVignette 0.7 inv 0"},
        {57, "MaskDetail 0.9 inv 0 + MaskVignette 0.5 inv 0"},
        {58, "MaskDetail 0.75 inv 0 + MaskVignette 0.35 inv 0"},
        {59, "MaskDetail 0.97 inv 0 + MaskSky 0.5 inv 1"},
        {60, "MaskDetail 0.9 inv 0 + MaskSky 0.8 inv 1"},
        {61, "MaskDetail 0.75 inv 0 + MaskSky 1 inv 1"},
        {62, "MaskDetail 0.97 inv 0 + MaskGradation 0 inv 0 curve 0/0.35/0.75/0.95/1/1"},
        {63, "MaskDetail 0.9 inv 0 + MaskGradation 0 inv 0 curve 0/0.3/0.7/0.9/1/1"},
        {64, "MaskDetail 0.75 inv 0 + MaskGradation 0 inv 0 curve 0/0.25/0.6/0.85/1/1"},
        {65, "MaskDetail 0.97 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.95/0.75/0.35/0"},
        {66, "MaskDetail 0.9 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.9/0.7/0.3/0"},
        {67, "MaskDetail 0.75 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.85/0.6/0.25/0"},
        {68, "MaskProtectSkin 0.3 inv 0 + MaskSky 0.5 inv 1"},
        {69, "MaskProtectSkin 0.68 inv 0 + MaskSky 0.8 inv 1"},
        {70, "MaskProtectSkin 0.95 inv 0 + MaskSky 1 inv 1"},
        {71, "MaskProtectSkin 0.3 inv 0 + MaskGrass 0.7 inv 1"},
        {72, "MaskProtectSkin 0.68 inv 0 + MaskGrass 0.85 inv 1"},
        {73, "MaskProtectSkin 0.95 inv 0 + MaskGrass 1 inv 1"},
        {74, "MaskProtectSkin 0.3 inv 0 + MaskVignette 0.43 inv 1"},
        {75, "MaskProtectSkin 0.68 inv 0 + MaskVignette 0.55 inv 1"},
        {76, "MaskProtectSkin 0.95 inv 0 + MaskVignette 0.78 inv 1"},
        {77, "MaskProtectSkin 0.3 inv 0 + MaskVignette 0.7 inv 0"},
        {78, "MaskProtectSkin 0.68 inv 0 + MaskVignette 0.5 inv 0"},
        {79, "MaskProtectSkin 0.95 inv 0 + MaskVignette 0.35 inv 0"},
        {80, "MaskProtectSkin 0.3 inv 0 + MaskGradation 0 inv 0 curve 0/0.35/0.75/0.95/1/1"},
        {81, "MaskProtectSkin 0.68 inv 0 + MaskGradation 0 inv 0 curve 0/0.3/0.7/0.9/1/1"},
        {82, "MaskProtectSkin 0.95 inv 0 + MaskGradation 0 inv 0 curve 0/0.25/0.6/0.85/1/1"},
        {83, "MaskProtectSkin 0.3 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.95/0.75/0.35/0"},
        {84, "MaskProtectSkin 0.68 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.9/0.7/0.3/0"},
        {85, "MaskProtectSkin 0.95 inv 0 + MaskGradation 0 inv 0 curve 1/1/0.85/0.6/0.25/0"},
        {86, "MaskSky 0.5 inv 1 + MaskGrass 0.7 inv 1"},
        {87, "MaskSky 0.8 inv 1 + MaskGrass 0.85 inv 1"},
        {88, "MaskSky 1 inv 1 + MaskGrass 1 inv 1"},
        {89, "MaskSky 0.5 inv 1 + MaskGradation 0 inv 0 curve 0/0.35/0.75/0.95/1/1"},
        {90, "MaskSky 0.8 inv 1 + MaskGradation 0 inv 0 curve 0/0.3/0.7/0.9/1/1"},
        {91, "MaskSky 1 inv 1 + MaskGradation 0 inv 0 curve 0/0.25/0.6/0.85/1/1"},
        {92, "MaskSky 0.5 inv 1 + MaskGradation 0 inv 0 curve 1/1/0.95/0.75/0.35/0"},
        {93, "MaskSky 0.8 inv 1 + MaskGradation 0 inv 0 curve 1/1/0.9/0.7/0.3/0"},
        {94, "MaskSky 1 inv 1 + MaskGradation 0 inv 0 curve 1/1/0.85/0.6/0.25/0"},
        {95, "MaskSky 0.5 inv 1 + MaskDetail 0.1 inv 1"},
        {96, "MaskSky 0.8 inv 1 + MaskDetail 0.5 inv 1"},
        {97, "MaskSky 1 inv 1 + MaskDetail 0.8 inv 1"},
        {98, "MaskSky 0.5 inv 1 + MaskGradient 0.3 inv 1 line 0.2/0/0.8/0"},
        {99, "MaskSky 0.8 inv 1 + MaskGradient 0.65 inv 1 line 0.2/0/0.8/0"},
        {100, "MaskSky 1 inv 1 + MaskGradient 1 inv 1 line 0.2/0/0.8/0"},
        {101, "MaskDetail 1 inv 0"},
        {102, "MaskDetail 0.4 inv 0"},
        {103, "CalcPresetMaskDetail 1 inv 0 floor 0.25"},
        {104, "CalcPresetMaskDetail 1 inv 0 floor 0.5"},
        {105, "CalcPresetMaskDetail 1 inv 0 floor 0.75"},
        {106, "MaskDetail 1 inv 0 + MaskDetail 0.1 inv 1"},
        {107, "MaskDetail 0.9 inv 0 + MaskDetail 0.5 inv 1"},
        {108, "MaskDetail 0.75 inv 0 + MaskDetail 0.8 inv 1"},
        {109, "CalcPresetMaskExpVignette 0.35 inv 1 floor 0.75"},
        {110, "CalcPresetMaskExpVignette 0.55 inv 1 floor 0.875"},
        {111, "CalcPresetMaskExpVignette 0.75 inv 1 floor 1"},
        {112, "MaskExpVignette 0.7 inv 0"},
        {113, "MaskExpVignette 0.5 inv 0"},
        {114, "MaskExpVignette 0.35 inv 0"},
        {115, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        QStringList steps;
        // The steps are joined in the order in which they are returned, so two swapped kernels
        // fail even where the resulting mask would be the same.
        for (const SPresetMaskStep &step : PresetMaskSteps(c.code))
            steps << Describe(step);
        EXPECT_EQ(steps.join(QStringLiteral(" + ")), QString::fromUtf8(c.steps));
    }
    // Codes far outside the range on either side give an empty list too, so callers can pass an
    // unchecked number.
    EXPECT_TRUE(PresetMaskSteps(-3).isEmpty());
    EXPECT_TRUE(PresetMaskSteps(1000).isEmpty());
}

// Checks where a step's values land in the parameter record. The layout differs from kernel to
// kernel, so each case has its own row numbers.
TEST(MaskPresets, EachKernelGetsItsRows)
{
    // One expected cell of the record, p[row][index]. Cells that are not listed are not checked.
    struct Row {
        int row, index;
        float value;
    };
    // For code 104 the step value 1 is in row 0, the smoothing 0.2 in row 1, the invert flag 0 in
    // row 3, the show flag 1 in row 4 and the floor 0.5 in row 5. Code 38 has no smoothing row, so
    // its line values start in row 3. The 100 at index 1 moves likewise: row 4 for codes 38 and
    // 31, row 5 for 5 and 13, row 6 for 104 and 110. A curve is not stored as six values in a row:
    // the second value of code 13, 0.3, is at index 3.
    const struct {
        int code;
        std::vector<Row> rows; // with show 1 and smoothing 0.2
    } cases[] = {
        {5, {{0, 0, 0.8f}, {1, 0, 0.2f}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0}, {4, 1, 1}, {5, 0, 0}, {5, 1, 100}}},
        {38, {{0, 0, 0.3f}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0.2f}, {3, 1, 1}, {3, 2, 0.8f}, {3, 3, 1}, {4, 1, 100}}},
        {104, {{0, 0, 1}, {1, 0, 0.2f}, {2, 0, 0.5f}, {3, 0, 0}, {4, 0, 1}, {5, 0, 0.5f}, {6, 1, 100}}},
        {13, {{0, 0, 0.2f}, {1, 0, 0.5f}, {2, 0, 0}, {3, 0, 1}, {4, 0, 0}, {4, 3, 0.3f}, {4, 10, 1}, {5, 1, 100}}},
        {110, {{0, 0, 0.55f}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0.5f}, {4, 1, 0.5f}, {5, 0, 0.875f}, {6, 1, 100}}},
        {31, {{0, 0, 0.78f}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0.5f}, {3, 1, 0.5f}, {4, 1, 100}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        auto record = std::make_unique<MP_Params>();
        *record = MP_Params{};
        // A geometry left over from an earlier operator of the same record is cleared.
        std::fill_n(record->p[MP_MAX_PARAMETER - 1], MP_MAX_PARAMETERSETS, 7.0f);
        const QVector<SPresetMaskStep> steps = PresetMaskSteps(c.code);
        // The codes above are all single-kernel ones, so checking step 0 covers the whole preset;
        // the assertion also guards the access to it.
        ASSERT_EQ(steps.size(), 1);
        // Show and smoothing are not part of a step; they come from the caller and are written
        // into the rows along with the step's own values.
        steps[0].FillRows(*record, 1.0f, 0.2f);
        for (const Row &r : c.rows)
            EXPECT_FLOAT_EQ(record->p[r.row][r.index], r.value) << "row " << r.row << " value " << r.index;
    }
}

// A small picture: skin tones on the left, a cool blue on the right, a dark band below.
class PresetMaskImage : public ::testing::Test
{
protected:
    static constexpr int kWidth = 32, kHeight = 24;
    static void SetUpTestSuite()
    {
        // The engine has to be started once before its mask buffers are used; what it prints at
        // the start is dropped.
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override
    {
        // The mask buffers belong to the engine and outlive a call, so they are released before
        // and after each test. Without this a mask from an earlier test could be taken for a new
        // result, and the check for a null buffer would depend on the test order.
        MP_UI_ReleaseMaskBuffers(1);
        m_Image.resize(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint16_t *px = &m_Image[(size_t(y) * kWidth + x) * 3];
                // Columns 0 to 15 are skin and 16 to 31 blue; rows 20 to 23 form the dark band, at
                // 0.3 of the brightness.
                const bool skin = x < kWidth / 2;
                const float dim = y >= kHeight - 4 ? 0.3f : 1.0f;
                // For example, red in the bright skin part is 0.85 * 65535 = 55704 after
                // truncation, and 16711 in the dark band.
                px[0] = uint16_t((skin ? 0.85f : 0.35f) * dim * 65535.0f);
                px[1] = uint16_t((skin ? 0.62f : 0.55f) * dim * 65535.0f);
                px[2] = uint16_t((skin ? 0.50f : 0.90f) * dim * 65535.0f);
            }
    }
    void TearDown() override { MP_UI_ReleaseMaskBuffers(1); }
    // Returns a copy, because a later calculation writes to the same engine buffer. A missing
    // buffer gives an empty vector, which fails the size checks of the tests. The length is taken
    // from the test picture, so the buffer must have that size.
    std::vector<uint16_t> Selection() const
    {
        const uint16_t *mask = MP_UI_GetMaskBuffer();
        return mask ? std::vector<uint16_t>(mask, mask + size_t(kWidth) * kHeight) : std::vector<uint16_t>();
    }
    // The unprocessed copy has three samples per pixel where the mask has one, hence the length of
    // the whole image.
    std::vector<uint16_t> Unprocessed() const
    {
        const uint16_t *copy = MP_UI_GetMaskOriginalBuffer();
        return copy ? std::vector<uint16_t>(copy, copy + m_Image.size()) : std::vector<uint16_t>();
    }
    // Runs a preset on a fresh copy of the picture and returns its mask, so that several calls in
    // one test all start from the same pixels.
    std::vector<uint16_t> MaskOf(int code, int show = 0)
    {
        std::vector<uint16_t> image = m_Image;
        CalcPresetMask(nullptr, image.data(), kWidth, kHeight, kWidth, kHeight, show, code, 0.0f);
        return Selection();
    }
    std::vector<uint16_t> m_Image;
};

TEST_F(PresetMaskImage, NoCodeTouchesNothingAndUnknownCodesKeepEverything)
{
    std::vector<uint16_t> image = m_Image;
    // Code 0 ends without making any buffers, even though show is 1; a null mask buffer therefore
    // means that no mask was asked for.
    CalcPresetMask(nullptr, image.data(), kWidth, kHeight, kWidth, kHeight, 1, 0, 0.0f);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
    EXPECT_EQ(image, m_Image);

    // A set left from a larger image is replaced, so that the caller's blend finds its size.
    MP_UI_AllocMaskBuffers(kWidth * 2, kHeight * 2, 0);
    // Code 115 has no steps but is not 0, so buffers are still made. The 64 x 48 set gives way to
    // one of 32 x 24 with every pixel at 65535, fully selected. The image stays as it was,
    // although show is 1.
    CalcPresetMask(nullptr, image.data(), kWidth, kHeight, kWidth, kHeight, 1, 115, 0.0f);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), kWidth);
    EXPECT_EQ(MP_UI_GetMaskBufferHeight(), kHeight);
    EXPECT_EQ(Selection(), std::vector<uint16_t>(size_t(kWidth) * kHeight, 65535));
    EXPECT_EQ(Unprocessed(), m_Image);
    EXPECT_EQ(image, m_Image);
}

TEST_F(PresetMaskImage, ShowPaintsTheMaskAndKeepsTheUnprocessedCopy)
{
    // Two single kernels and two pairs, so painting is checked after one step and after two.
    for (int code : {32, 1, 74, 62}) {
        SCOPED_TRACE(code);
        std::vector<uint16_t> image = m_Image;
        CalcPresetMask(nullptr, image.data(), kWidth, kHeight, kWidth, kHeight, 1, code, 0.0f);
        const std::vector<uint16_t> mask = Selection();
        ASSERT_EQ(mask.size(), size_t(kWidth) * kHeight);
        // The copy must hold the picture from before the mask was painted over it; this would fail
        // if it were taken afterwards.
        EXPECT_EQ(Unprocessed(), m_Image);
        // The shown mask is grey: all three channels of a pixel carry its mask value unchanged.
        for (size_t i = 0; i < mask.size(); ++i)
            ASSERT_TRUE(image[3 * i] == mask[i] && image[3 * i + 1] == mask[i] && image[3 * i + 2] == mask[i])
                << "pixel " << i;
        // A constant mask would pass the loop above without proving much, so the mask has to
        // contain at least two different values.
        EXPECT_NE(*std::min_element(mask.begin(), mask.end()), *std::max_element(mask.begin(), mask.end()));
    }
}

TEST_F(PresetMaskImage, TwoKernelsGiveTheMinimumOfBoth)
{
    // Skin tones (light) and the centre (light): neither kernel stretches the selection.
    const std::vector<uint16_t> skin = MaskOf(1), centre = MaskOf(29), both = MaskOf(74);
    ASSERT_EQ(both.size(), skin.size());
    // The smaller selection wins at each pixel: 20000 from one kernel and 65535 from the other
    // give 20000. The comparison is exact, so a product or an average of the two masks would fail.
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_EQ(both[i], std::min(skin[i], centre[i])) << "pixel " << i;
    // The skin half is mostly protected (light grade), the blue half not at all.
    EXPECT_LT(skin[size_t(kHeight / 2) * kWidth + 2], 32768);
    // Both samples are in row 12, above the dark band: column 2 lies in the skin half and column
    // 29 in the blue half, each well away from the edge between them at column 16.
    EXPECT_EQ(skin[size_t(kHeight / 2) * kWidth + kWidth - 3], 65535);
}

} // namespace mask_presets_test
