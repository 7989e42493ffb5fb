/*
 * Exercises a processing set without any preset file: its starting values, the names it shows, the
 * marks worked out from an operator's parameter records, and the keys those records get. The
 * second half covers the static result buffers, which take over image data of three 16-bit samples
 * per pixel, at full size or reduced to a thumbnail. The buffers belong to the class and not to
 * one set, so the fixture releases them after each test and sets up the engine once for its suite.
 */
#include "pipeline/post_processing.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <vector>

namespace post_processing_test {

SPPParameter parameter(uint32_t kind)
{
    SPPParameter p;
    p.eType = kind;
    return p;
}

TEST(PostProcessingSet, StartsEmptyWithNeutralValues)
{
    CPostProcessing set;
    EXPECT_TRUE(set.Operators().isEmpty());
    // A null QString also counts as empty, so the two checks together pin down an empty string
    // that is not null.
    EXPECT_FALSE(set.GetTranslatedSearchTag().isNull());
    EXPECT_TRUE(set.GetTranslatedSearchTag().isEmpty());
    EXPECT_FALSE(set.settingsChanged);
    EXPECT_EQ(set.GetFilmType(), 0);
    EXPECT_EQ(set.GetExposureSeries(), nullptr);
}

TEST(PostProcessingSet, DisplayNames)
{
    CPostProcessing set;
    set.SetName(QStringLiteral("Mein Look"));
    EXPECT_EQ(set.GetFullDisplayName(), set.GetDisplayName());
    set.SetCategory(QStringLiteral("user"));
    EXPECT_EQ(set.GetDisplayName(), QStringLiteral("Mein Look"));
    EXPECT_EQ(set.GetFullDisplayName(), QStringLiteral("user Mein Look"));
    set.SetCategory(QStringLiteral("Landschaft"));
    // Without a translator the keys come back as they are.
    EXPECT_EQ(set.GetFullDisplayName(), QStringLiteral("Landschaft Mein Look"));
}

TEST(PostProcessingSet, OperatorMarks)
{
    CPostProcessing set;
    SPPOperator withoutParameters;
    set.Operators().append(withoutParameters);

    // Layer effect (code 38) before a geometry parameter whose third set is in use.
    SPPOperator marked;
    SPPParameter layer = parameter(eCOMBO);
    layer.pfValues[0] = 38.0f;
    SPPParameter geometry = parameter(eGEO);
    // A geometry record holds sets of eight values, so index 16 is the first value of the third
    // set.
    geometry.pfValues[8 * 2] = 1.0f;
    marked.Parameters.append(parameter(eSLIDER));
    marked.Parameters.append(layer);
    marked.Parameters.append(geometry);
    set.Operators().append(marked);

    SPPOperator geometryOnly;
    geometryOnly.Parameters.append(geometry);
    set.Operators().append(geometryOnly);

    // 0xffff is the answer when there is nothing to mark: an index below or past the stack, an
    // operator without records, or a geometry record with no layer effect beside it.
    EXPECT_EQ(set.GetOperatorMarks(-1), 0xffff);
    EXPECT_EQ(set.GetOperatorMarks(3), 0xffff);
    EXPECT_EQ(set.GetOperatorMarks(0), 0xffff);
    // 0x83 is 3 for layer code 38 with 0x80 added for the geometry record in use.
    EXPECT_EQ(set.GetOperatorMarks(1), 0x83);
    EXPECT_EQ(set.GetOperatorMarks(2), 0xffff);

    // The geometry record first, then the layer effect: the mark stays.
    SPPOperator geometryFirst;
    geometryFirst.Parameters.append(geometry);
    geometryFirst.Parameters.append(layer);
    set.Operators().append(geometryFirst);
    EXPECT_EQ(set.GetOperatorMarks(3), 0x83);

    const struct {
        float code;
        uint16_t marks;
    } codes[] = {{39, 4}, {38, 3}, {37, 2}, {5, 1}, {0, 0}};
    for (const auto &c : codes) {
        set.Operators()[1].Parameters[1].pfValues[0] = c.code;
        // With its one non-zero value cleared the geometry record no longer adds 0x80, so the low
        // number of each code shows alone.
        set.Operators()[1].Parameters[2].pfValues[8 * 2] = 0.0f;
        EXPECT_EQ(set.GetOperatorMarks(1), c.marks) << c.code;
    }
}

TEST(PostProcessingSet, ParameterKeys)
{
    EXPECT_EQ(CPostProcessing::GetParameterKey(0), QStringLiteral("Parameter_0"));
    EXPECT_EQ(CPostProcessing::GetParameterKey(9), QStringLiteral("Parameter_9"));
    EXPECT_EQ(CPostProcessing::GetParameterKey(10), QStringLiteral("Parameter_a"));
    EXPECT_EQ(CPostProcessing::GetParameterKey(15), QStringLiteral("Parameter_f"));
    // The key ends in one hex digit, so 15 is the last index that has one.
    EXPECT_TRUE(CPostProcessing::GetParameterKey(16).isEmpty());
    EXPECT_TRUE(CPostProcessing::GetParameterKey(-1).isEmpty());
}

class ResultBuffers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void TearDown() override { CPostProcessing::ReleaseResultBuffers(); }
};

std::vector<uint16_t> ramp(int width, int height)
{
    std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
    // The product wraps at 65536: sample 1772 gives 65564, stored as 28. The 384 samples of a 16 x
    // 8 image stay below that and all differ.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(i * 37);
    return image;
}

TEST_F(ResultBuffers, InvalidBeforeTheFirstPreparationAndAfterRelease)
{
    CPostProcessing::ReleaseResultBuffers();
    EXPECT_EQ(CPostProcessing::GetResultSize(), QSize(-1, -1));
    EXPECT_EQ(CPostProcessing::GetResultBuffer(), nullptr);
}

TEST_F(ResultBuffers, SameSizeIsReusedAndOverwritten)
{
    std::vector<uint16_t> first = ramp(16, 8);
    CPostProcessing::PrepareResultBuffer(first.data(), QSize(16, 8), QSize(-1, -1), false);
    uint16_t *buffer = CPostProcessing::GetResultBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CPostProcessing::GetResultSize(), QSize(16, 8));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer));

    std::vector<uint16_t> second(first.size(), 4242);
    CPostProcessing::PrepareResultBuffer(second.data(), QSize(16, 8), QSize(16, 8), false);
    // The same pointer shows that no new buffer was made; sample 100 was 3700 in the first image,
    // so 4242 proves the copy.
    EXPECT_EQ(CPostProcessing::GetResultBuffer(), buffer);
    EXPECT_EQ(buffer[100], 4242);
    EXPECT_EQ(CPostProcessing::GetThumbnailResultBuffer(), nullptr);
}

TEST_F(ResultBuffers, ThumbnailFitsTheBox)
{
    // The smaller ratio decides: 1200 x 600 has 120/1200 = 0.1 and 80/600 = 0.133, giving 120 x
    // 60, while 600 x 1200 is bound by its height and gives 40 x 80. A box of -1 keeps the source
    // size.
    const struct {
        QSize source, box, expected;
    } cases[] = {
        {{1200, 600}, {120, 80}, {120, 60}},
        {{100, 600}, {120, 80}, {100, 600}}, // narrower than the box: kept
        {{600, 1200}, {120, 80}, {40, 80}},
        {{300, 200}, {-1, -1}, {300, 200}},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> source = ramp(c.source.width(), c.source.height());
        CPostProcessing::PrepareResultBuffer(source.data(), c.source, c.box, true);
        EXPECT_EQ(CPostProcessing::GetThumbnailResultSize(), c.expected);
        ASSERT_NE(CPostProcessing::GetThumbnailResultBuffer(), nullptr);
    }
    EXPECT_EQ(CPostProcessing::GetResultSize(), QSize(-1, -1)); // the full buffer is untouched
}

} // namespace post_processing_test
