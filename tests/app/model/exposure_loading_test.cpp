// Image files of every accepted kind become an exposure's 16-bit image with the values
// the conversion rules give, the import adjustments run as the RAW window asks, and bad
// input is refused with a message instead of loading something broken.

#include "files/bitmap_conversion.h"
#include "model/exposure.h"
#include "model/exposure_series.h"
#include "model_test_support.h"

#include "files/image_file_reading.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "operators/detail/combined_pre_pass.h"
#include "operators/detail/denoise_median.h"
#include "operators/tone/colour_space_conversion.h"
#include "operators/tone/shadow_light_balance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace exposure_loading_test
{

using namespace qm_test;

class ExposureLoading : public FileTest
{
protected:
    // The file through the loading path of a series: read, Load, Prepare.
    std::unique_ptr<CExposure> prepared(const QString &file)
    {
        float luminance = -1.0f;
        FIBITMAP *bitmap = LoadImageToFiBitmap(file, &luminance);
        auto exposure = std::make_unique<CExposure>();
        if (!exposure->Load(file, bitmap) || !exposure->Prepare(bitmap, luminance))
            return nullptr;
        return exposure;
    }

    NeutralRawSettings m_Settings;
};

using Sample = std::function<double(int x, int y, int c)>;

// The stretch of float pictures: from the smallest to the largest colour value, with the
// exponent 1 / (gamma + ln(ln(range) + 1)) for ranges above 1.
Sample stretched(Sample value, int width, int height)
{
    float minimum = 1e8f, maximum = 0.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const float v = std::max(0.0f, float(value(x, y, c)));
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            }
    const float range = maximum - minimum;
    const float add = range <= 1.0f ? 0.0f : std::log(std::log(range) + 1.0f);
    const float exponent = 1.0f / (MP_UI_GetGamma() + add);
    return [=](int x, int y, int c) {
        return std::floor(std::pow((std::max(0.0f, float(value(x, y, c))) - minimum) / range, exponent) * 65535.0f);
    };
}

TEST_F(ExposureLoading, EveryAcceptedKindBecomesTheSixteenBitImageTheRulesGive)
{
    constexpr int width = 24, height = 16;
    const auto byteValue = [](int x, int y, int c) { return (x * 37 + y * 11 + c * 80) & 255; };
    const std::vector<uint16_t> words = gradientImage(width, height);
    const auto wordValue = [&](int x, int y, int c) { return int(words[(size_t(y) * width + x) * 3 + c]); };
    const auto floatValue = [](int x, int y, int c) { return 0.25f * x + 0.5f * y + 3.0f * c - 2.0f; };

    // Bitmaps are filled through bitmapChannel's layout: row y counted from the top.
    const auto fill = [&](FREE_IMAGE_TYPE type, int bpp, const std::function<void(BYTE *, int x, int y)> &pixel) {
        FIBITMAP *bitmap =
            type == FIT_BITMAP ? FreeImage_Allocate(width, height, bpp) : FreeImage_AllocateT(type, width, height, bpp);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixel(FreeImage_GetScanLine(bitmap, unsigned(height - 1 - y)), x, y);
        return Bitmap(bitmap);
    };
    const auto rgb8 = [&] {
        return fill(FIT_BITMAP, 24, [&](BYTE *line, int x, int y) {
            line[x * 3 + FI_RGBA_RED] = BYTE(byteValue(x, y, 0));
            line[x * 3 + FI_RGBA_GREEN] = BYTE(byteValue(x, y, 1));
            line[x * 3 + FI_RGBA_BLUE] = BYTE(byteValue(x, y, 2));
        });
    };
    const auto rgb16 = [&](FREE_IMAGE_TYPE type, int channels) {
        return fill(type, 16 * channels, [&](BYTE *line, int x, int y) {
            auto *p = reinterpret_cast<uint16_t *>(line) + x * channels;
            for (int c = 0; c < channels; ++c)
                p[c] = uint16_t(c < 3 ? wordValue(x, y, channels == 1 ? 1 : c) : 4242);
        });
    };
    const auto floats = [&](FREE_IMAGE_TYPE type, int channels) {
        return fill(type, 32 * channels, [&](BYTE *line, int x, int y) {
            auto *p = reinterpret_cast<float *>(line) + x * channels;
            for (int c = 0; c < channels; ++c)
                p[c] = c < 3 ? floatValue(x, y, channels == 1 ? 1 : c) : 0.5f;
        });
    };
    const auto palette = [&] {
        Bitmap bitmap(FreeImage_Allocate(width, height, 8));
        RGBQUAD *colours = FreeImage_GetPalette(bitmap.get());
        for (int i = 0; i < 256; ++i)
            colours[i].rgbRed = colours[i].rgbGreen = colours[i].rgbBlue = BYTE(i);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                FreeImage_GetScanLine(bitmap.get(), unsigned(height - 1 - y))[x] = BYTE(byteValue(x, y, 0));
        return bitmap;
    };

    const Sample bytes = [&](int x, int y, int c) { return byteValue(x, y, c) * 256.0; };
    const Sample wordsRgb = [&](int x, int y, int c) { return double(wordValue(x, y, c)); };
    const Sample wordsGrey = [&](int x, int y, int) { return double(wordValue(x, y, 1)); };
    const Sample floatsRgb = stretched([&](int x, int y, int c) { return floatValue(x, y, c); }, width, height);
    const Sample floatsGrey = stretched([&](int x, int y, int) { return floatValue(x, y, 1); }, width, height);
    const Sample paletteGrey = [&](int x, int y, int) { return byteValue(x, y, 0) * 256.0; };

    struct Case {
        const char *name;
        FREE_IMAGE_FORMAT format;
        int flags;
        std::function<Bitmap()> make;
        Sample expected; // empty: the file's own decoded values through the same rule
        double tolerance;
    };
    const Case cases[] = {
        {"rgb8.png", FIF_PNG, 0, rgb8, bytes, 0},
        {"rgb8.tif", FIF_TIFF, 0, rgb8, bytes, 0},
        {"rgb8.jpg", FIF_JPEG, 95, rgb8, nullptr, 0},
        {"palette.png", FIF_PNG, 0, palette, paletteGrey, 0},
        {"rgb16.png", FIF_PNG, 0, [&] { return rgb16(FIT_RGB16, 3); }, wordsRgb, 0},
        {"rgb16.tif", FIF_TIFF, 0, [&] { return rgb16(FIT_RGB16, 3); }, wordsRgb, 0},
        {"rgba16.png", FIF_PNG, 0, [&] { return rgb16(FIT_RGBA16, 4); }, wordsRgb, 0},
        {"grey16.png", FIF_PNG, 0, [&] { return rgb16(FIT_UINT16, 1); }, wordsGrey, 0},
        {"grey16.tif", FIF_TIFF, 0, [&] { return rgb16(FIT_UINT16, 1); }, wordsGrey, 0},
        {"rgbf.tif", FIF_TIFF, 0, [&] { return floats(FIT_RGBF, 3); }, floatsRgb, 1},
        {"greyf.tif", FIF_TIFF, 0, [&] { return floats(FIT_FLOAT, 1); }, floatsGrey, 1},
        {"rgbf.exr", FIF_EXR, EXR_FLOAT, [&] { return floats(FIT_RGBF, 3); }, floatsRgb, 1},
        {"rgbaf.exr", FIF_EXR, EXR_FLOAT, [&] { return floats(FIT_RGBAF, 4); }, floatsRgb, 1},
        {"rgbf.hdr", FIF_HDR, 0, [&] { return floats(FIT_RGBF, 3); }, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBitmap(c.format, c.make().get(), file, c.flags));
        Sample expected = c.expected;
        Bitmap decoded;
        if (!expected) {
            // Lossy formats: the rule applied to what FreeImage itself decodes.
            decoded = loadByContent(file, c.format == FIF_JPEG ? JPEG_ACCURATE : 0);
            ASSERT_TRUE(decoded);
            FIBITMAP *raw = decoded.get();
            expected =
                FreeImage_GetImageType(raw) == FIT_BITMAP
                    ? Sample([=](int x, int y, int ch) { return bitmapChannel(raw, x, y, ch) * 256.0; })
                    : stretched([=](int x, int y, int ch) { return bitmapChannel(raw, x, y, ch); }, width, height);
        }
        const std::unique_ptr<CExposure> exposure = prepared(file);
        ASSERT_TRUE(exposure);
        ASSERT_EQ(exposure->m_iWidth, uint32_t(width));
        ASSERT_EQ(exposure->m_iHeight, uint32_t(height));
        double worst = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(
                        worst, std::fabs(exposure->m_pImage[(size_t(y) * width + x) * 3 + ch] - expected(x, y, ch)));
        EXPECT_LE(worst, c.tolerance);
        EXPECT_GT(exposure->m_fAvgLuminance, 0.0f);
    }
}

TEST_F(ExposureLoading, RawFilesAreDevelopedThroughTheRawReader)
{
    const QString file = path(QStringLiteral("sensor.dng"));
    writeDng(file, 64, 48, 30000, 20000, 10000);
    EXPECT_EQ(ImageFileFormat(file), FIF_RAW);
    const Bitmap developed(FreeImage_Load(FIF_RAW, QFile::encodeName(file).constData(), RAW_DEFAULT));
    ASSERT_TRUE(developed);
    ASSERT_EQ(FreeImage_GetImageType(developed.get()), FIT_RGB16);

    const std::unique_ptr<CExposure> exposure = prepared(file);
    ASSERT_TRUE(exposure);
    ASSERT_EQ(exposure->m_iWidth, 64u);
    ASSERT_EQ(exposure->m_iHeight, 48u);
    // The developed 16-bit pixels are copied as they are.
    for (int y : {0, 17, 47})
        for (int x : {0, 31, 63})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(exposure->m_pImage[(size_t(y) * 64 + x) * 3 + c], bitmapChannel(developed.get(), x, y, c));
    // A red-heavy sensor stays red-heavy.
    const uint16_t *centre = exposure->m_pImage + (size_t(24) * 64 + 32) * 3;
    EXPECT_GT(centre[0], centre[2]);
}

TEST_F(ExposureLoading, ConversionRefusesWhatItCannotReadAndLeavesTheBufferAlone)
{
    uint16_t buffer[3 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bitmap doubles(FreeImage_AllocateT(FIT_DOUBLE, 2, 2));
    const QString file = path(QStringLiteral("header.png"));
    ASSERT_TRUE(writeBitmap(FIF_PNG, Bitmap(FreeImage_Allocate(2, 2, 24)).get(), file));
    const Bitmap header = loadByContent(file, FIF_LOAD_NOPIXELS);
    EXPECT_FALSE(ConvertFiBitmapToRGB48(doubles.get(), buffer, true));
    EXPECT_FALSE(ConvertFiBitmapToRGB48(header.get(), buffer, false));
    EXPECT_FALSE(ConvertFiBitmapToRGB48(nullptr, buffer, false));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[11], 12);

    // Negative, infinite and NaN floats count as 0; a flat float picture has no range and
    // becomes black rather than undefined values.
    const Bitmap odd(FreeImage_AllocateT(FIT_FLOAT, 4, 1));
    auto *values = reinterpret_cast<float *>(FreeImage_GetScanLine(odd.get(), 0));
    values[0] = -5.0f, values[1] = NAN, values[2] = INFINITY, values[3] = 2.0f;
    ASSERT_TRUE(ConvertFiBitmapToRGB48(odd.get(), buffer, false));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[6], 0);
    EXPECT_EQ(buffer[9], 65535);
    const Bitmap flat(FreeImage_AllocateT(FIT_RGBAF, 2, 2));
    ASSERT_TRUE(ConvertFiBitmapToRGB48(flat.get(), buffer, false));
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ExposureLoading, BadInputGivesAMessageAndLoadsNothing)
{
    CapturedMessages messages;
    HDRProgressThread::RegisterStep(1);
    const QString good = path(QStringLiteral("good.png"));
    ASSERT_TRUE(writeBitmap(FIF_PNG, Bitmap(FreeImage_Allocate(32, 32, 24)).get(), good));

    // No bitmap, or one without pixels.
    CExposure none;
    EXPECT_FALSE(none.Load(path(QStringLiteral("missing.png")), nullptr));
    const Bitmap header = loadByContent(good, FIF_LOAD_NOPIXELS);
    EXPECT_FALSE(none.Load(good, header.get()));
    EXPECT_EQ(none.m_iWidth, 0xFFFFFFFFu);

    // A bitmap of another size than the one Load saw, and a type that does not convert:
    // refused, the bitmap released, no image kept.
    CExposure other;
    const Bitmap small(FreeImage_Allocate(8, 8, 24));
    ASSERT_TRUE(other.Load(good, small.get()));
    EXPECT_FALSE(other.Prepare(FreeImage_Allocate(16, 8, 24), -1.0f));
    EXPECT_EQ(other.m_pImage, nullptr);
    EXPECT_FALSE(other.Prepare(FreeImage_AllocateT(FIT_COMPLEX, 8, 8), -1.0f));
    EXPECT_EQ(other.m_pImage, nullptr);

    EXPECT_EQ(messages.Texts(2).count(QStringLiteral("missing.png: Datei konnte nicht geladen werden.")), 1);
    EXPECT_EQ(messages.Texts(2).count(QStringLiteral("good.png: Datei konnte nicht geladen werden.")), 3);

    // Small files whose headers claim billions of pixels are not decoded at all: FreeImage
    // would first allocate and clear gigabytes for them.
    QByteArray jpeg;
    {
        const QString small = path(QStringLiteral("small.jpg"));
        ASSERT_TRUE(writeBitmap(FIF_JPEG, Bitmap(FreeImage_Allocate(16, 16, 24)).get(), small, 90));
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        jpeg = file.readAll();
    }
    // The frame header: marker, length, precision, then height and width (big-endian).
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    jpeg.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4)); // 60000 x 60000
    writeBytes(path(QStringLiteral("vast.jpg")), jpeg);
    writeBytes(path(QStringLiteral("vast.tif")), tiffFile({{tiffLong(256, 60000),
                                                            tiffLong(257, 60000),
                                                            tiffShort(258, {8}),
                                                            tiffShort(259, {1}),
                                                            tiffShort(262, {1}),
                                                            {273, 4, 1, QByteArray(), kTrailer},
                                                            tiffShort(277, {1}),
                                                            tiffLong(279, 16)}},
                                                          QByteArray(16, '\0')));
    for (const char *name : {"vast.jpg", "vast.tif"}) {
        const QString file = path(QString::fromLatin1(name));
        ASSERT_NE(ImageFileFormat(file), FIF_UNKNOWN) << name;
        EXPECT_EQ(LoadImageToFiBitmap(file, nullptr), nullptr) << name;
    }
}

// The colour space and the white balance are applied as the RAW window asks: a colour
// space alone through the conversion, anything else in the combined pass.
TEST_F(ExposureLoading, ImportAdjustmentsFollowTheWindow)
{
    constexpr int width = 40, height = 30;
    const QString file = path(QStringLiteral("colours.png"));
    const std::vector<uint16_t> words = gradientImage(width, height);
    ASSERT_TRUE(writeBitmap(FIF_PNG, rgb16Bitmap(words, width, height).get(), file));
    const auto withMatrices = [](int entry) {
        auto params = std::make_unique<MP_Params>();
        std::memset(params.get(), 0, sizeof(MP_Params));
        MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
        std::memcpy(params->p[3], MP_WorkingSpaceMatrices[entry], 9 * sizeof(float));
        std::memcpy(params->p[4], MP_XYZToSRGBMatrix, 9 * sizeof(float));
        return params;
    };
    const auto image = [&] {
        const std::unique_ptr<CExposure> exposure = prepared(file);
        return exposure ? std::vector<uint16_t>(exposure->m_pImage, exposure->m_pImage + words.size())
                        : std::vector<uint16_t>();
    };

    // sRGB (entry 0) converts nothing, even with the group checked.
    m_Settings.SetChecked(ERawCheck::ColorspaceGroup, true);
    m_Settings.m_iColorspaceIndex = 0;
    EXPECT_EQ(image(), words);

    // Entry 5 of the combo box is Wide Gamut RGB, entry 15 of the engine's table.
    m_Settings.m_iColorspaceIndex = 5;
    std::vector<uint16_t> expected = words;
    MP_calcPixelColorSpaceConversion(width, height, expected.data(), expected.data(), 6, 6, withMatrices(15).get());
    EXPECT_EQ(image(), expected);

    // With the white balance the combined pass runs, with the panorama mode on for it only.
    // 1000 K is mirrored to 16500 K, which passes unchanged.
    m_Settings.SetChecked(ERawCheck::WhiteBalanceGroup, true);
    m_Settings.m_fWhiteBalanceTemperature = 1000.0f;
    MP_UI_SetPanoramaMode(0);
    const std::vector<uint16_t> balanced = image();
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 0);
    auto record = withMatrices(15);
    record->p[0][0] = -1.0f;
    expected = words;
    MP_GetWhiteValue(16500.0f, width, height, expected.data(), &record->p[2][0], &record->p[2][1], &record->p[2][2]);
    MP_UI_SetPanoramaMode(1);
    MP_calcPixelCombinedPrePass(width, height, expected.data(), expected.data(), 6, 6, record.get());
    MP_UI_SetPanoramaMode(0);
    // The mirrored temperature may miss 16500 in the last float bit.
    const auto largestDifference = [](const std::vector<uint16_t> &a, const std::vector<uint16_t> &b) {
        int largest = a.size() == b.size() ? 0 : 65536;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        return largest;
    };
    EXPECT_LE(largestDifference(balanced, expected), 1);
    EXPECT_NE(balanced, words);
    m_Settings.m_fWhiteBalanceTemperature = 16500.0f;
    EXPECT_LE(largestDifference(image(), balanced), 1);

    // Normalisation without a measured camera preview: shadows and lights at 0.25.
    m_Settings.SetChecked(ERawCheck::WhiteBalanceGroup, false);
    m_Settings.SetChecked(ERawCheck::ColorspaceGroup, false);
    m_Settings.SetChecked(ERawCheck::RAWNormalize, true);
    auto normalise = std::make_unique<MP_Params>();
    std::memset(normalise.get(), 0, sizeof(MP_Params));
    MP_UI_GetLuminanceWeights(&normalise->lumr, &normalise->lumg, &normalise->lumb);
    normalise->loopstep = MP_UI_GetLoopstep();
    normalise->kernel_exponent = MP_UI_GetKernelExponent();
    normalise->previewscalingfactor = 1.0f;
    normalise->p[0][0] = normalise->p[1][0] = 0.25f;
    normalise->p[2][1] = 100.0f;
    expected = words;
    MP_calcPixelBalanceShadowLight(width, height, expected.data(), expected.data(), 6, 6, normalise.get());
    EXPECT_EQ(image(), expected);
}

// With the hot-pixel option the loader runs the median over the fresh exposure, with the
// panorama mode on for that run alone: a lone hot pixel takes its neighbours' value, and a
// pixel of the first column sees the last one.
TEST_F(ExposureLoading, HotPixelsAreRemovedWhenTheWindowAsks)
{
    constexpr int width = 40, height = 30;
    const QString file = path(QStringLiteral("hot.png"));
    std::vector<uint16_t> words = gradientImage(width, height);
    const size_t hot = (size_t(12) * width + 17) * 3;
    std::fill_n(words.begin() + std::ptrdiff_t(hot), 3, uint16_t(65535));
    ASSERT_TRUE(writeBitmap(FIF_PNG, rgb16Bitmap(words, width, height).get(), file));
    const auto image = [&] {
        const std::unique_ptr<CExposure> exposure = prepared(file);
        return exposure ? std::vector<uint16_t>(exposure->m_pImage, exposure->m_pImage + words.size())
                        : std::vector<uint16_t>();
    };
    m_Settings.SetChecked(ERawCheck::DenoiseHotPixel, true);
    EXPECT_EQ(image(), words) << "the option counts only inside its group";

    m_Settings.SetChecked(ERawCheck::DenoiseGroup, true);
    // A quality without a smoothing of its own: the median alone runs.
    m_Settings.m_iDenoiseQuality = 3;
    MP_UI_SetPanoramaMode(0);
    const std::vector<uint16_t> cleaned = image();
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 0);
    auto record = std::make_unique<MP_Params>();
    std::memset(record.get(), 0, sizeof(MP_Params));
    MP_UI_GetLuminanceWeights(&record->lumr, &record->lumg, &record->lumb);
    record->p[0][0] = 1.0f;
    for (int i = 0; i < 6; ++i) {
        record->p[1][2 * i] = 0.2f * float(i);
        record->p[1][2 * i + 1] = 1.0f;
    }
    record->p[2][1] = 100.0f;
    std::vector<uint16_t> expected = words;
    MP_UI_SetPanoramaMode(1);
    MP_calcPixelDeNoiseMedian(width, height, expected.data(), expected.data(), 6, 6, record.get());
    MP_UI_SetPanoramaMode(0);
    EXPECT_EQ(cleaned, expected);
    ASSERT_EQ(cleaned.size(), words.size());
    EXPECT_LT(cleaned[hot], 65535);
    std::vector<uint16_t> clamped = words;
    MP_calcPixelDeNoiseMedian(width, height, clamped.data(), clamped.data(), 6, 6, record.get());
    EXPECT_NE(cleaned, clamped) << "the columns wrapped";
}

// The window's noise reduction of qualities 1 and 2 runs the HD luminance noise reduction
// on the loaded picture, at the patch sizes of quality index 1 and 4; quality 0 does not.
TEST_F(ExposureLoading, DenoiseQualitiesRunTheLuminanceNoiseReduction)
{
    constexpr int width = 40, height = 30;
    const QString file = path(QStringLiteral("grainy.png"));
    std::vector<uint16_t> words = gradientImage(width, height);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(std::clamp(int(words[i]) / 2 + 16000 + int((i * 2654435761u) % 2001u) - 1000, 0, 65535));
    ASSERT_TRUE(writeBitmap(FIF_PNG, rgb16Bitmap(words, width, height).get(), file));
    const auto image = [&] {
        const std::unique_ptr<CExposure> exposure = prepared(file);
        return exposure ? std::vector<uint16_t>(exposure->m_pImage, exposure->m_pImage + words.size())
                        : std::vector<uint16_t>();
    };
    m_Settings.SetChecked(ERawCheck::DenoiseGroup, true);
    m_Settings.m_fDenoiseStrength = 1.0f;
    // Quality 0 leaves the other steps of the group (the combined pre-pass) alone.
    m_Settings.m_iDenoiseQuality = 0;
    const std::vector<uint16_t> without = image();
    ASSERT_EQ(without.size(), words.size());
    m_Settings.m_iDenoiseQuality = 1;
    const std::vector<uint16_t> light = image();
    EXPECT_NE(light, without);
    m_Settings.m_iDenoiseQuality = 2;
    const std::vector<uint16_t> strong = image();
    EXPECT_NE(strong, without);
    EXPECT_NE(strong, light);
}

} // namespace exposure_loading_test
