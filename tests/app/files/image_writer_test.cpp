/*
 * Saves pictures in the supported formats and reads them back through FreeImage or Qt, comparing
 * pixels, metadata, messages and the folder's contents with what the writer was given. Most tests
 * go through the fixture's save(), which hands a fixed gradient to SaveImage; the others call the
 * writer directly for their own sizes or for 32-bit sources. A fake series supplies the resolution
 * and the exposure that 32-bit files can be fused from. The gamma is engine state set before each
 * test, and the expected float values rely on it. The last tests provoke failing writes and
 * lacking memory and check that existing files survive.
 */
#include "files/image_writer.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "file_test_support.h"
#include "files/image_file_reading.h"
#include "hdr/fusion_float.h"
#include "support/build_paths.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/resource.h>

namespace image_writer_test
{

using namespace qm_test;

constexpr int W = 64; // JPEG 2000 takes no side under 32 pixels
// Differs from the width so that swapped sides are noticed. Both sides divide by four, which lets
// the quarter crops below fall on whole pixels.
constexpr int H = 48;

// The value a float file should hold for a 16-bit one: scaled to 0..1 and raised to the gamma, so
// 0 stays 0, 65535 becomes 1 and 32768 about 0.218. The exponent must match the gamma the fixture
// sets.
double gammaExpanded(uint16_t v)
{
    return std::pow(double(v) / 65535.0, 2.2);
}

// The mean and largest difference, in units of the file's own scale, between the file
// as the reader gives it and what the image should have become.
struct Difference {
    double mean = 0.0;
    double largest = 0.0;
};

// Walks the W x H picture channel by channel, asking the callback for the file's value and
// deriving the wanted one from the 16-bit source. The source must hold W * H * 3 interleaved
// values, and the file must have been checked for that size first.
Difference compare(const std::vector<uint16_t> &image, const std::function<double(int, int, int)> &read,
                   const std::function<double(uint16_t)> &expected, double unit)
{
    Difference d;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                // Dividing by the unit makes limits comparable: with a unit of 257 a 16-bit
                // difference of 257 counts as 1, one 8-bit level.
                const double e = std::abs(read(x, y, c) - expected(image[(size_t(y) * W + x) * 3 + c])) / unit;
                d.mean += e;
                d.largest = std::max(d.largest, e);
            }
    // Until here the field holds the sum over all 9216 channel values.
    d.mean /= W * H * 3;
    return d;
}

// The series as the writer sees it: a master's resolution and one exposure to fuse.
struct FakeSeries : IImageWriterSeries {
    int dpi = 0;
    int width = W, height = H;
    // The fusion record only borrows these vectors, so they must neither be resized nor destroyed
    // while a record filled from them is in use.
    std::vector<uint16_t> image, weight;
    std::vector<int16_t> deGhost;
    int MasterResolutionDpi() const override { return dpi; }
    // Without an image it reports that there is nothing to fuse, which lets a test use the series
    // for its resolution alone.
    bool FillFusionRecord(HDRFusionParams &record) override
    {
        if (image.empty())
            return false;
        record.width = width;
        record.height = height;
        // One exposure made of three planes: three values per pixel for the image, one each for
        // weight and deghosting.
        record.exposures = {{image.data(), weight.data(), deGhost.data()}};
        return true;
    }
};

class ImageWriter : public FileTest
{
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        // The engine keeps this value between tests, so it is set each time rather than once.
        MP_UI_SetGamma(2.2f);
    }
    // Passes no prepared floats and does not ask for the series' HDR image, so float formats too
    // are derived from m_Image. That is why their expected values can be computed from it.
    bool save(const QString &name, const QString &master = QString(), const SCropData *crop = nullptr,
              IImageWriterSeries *series = nullptr, int quality = 100)
    {
        return SaveImage(path(name), m_Image.data(), quality, false, nullptr, W, H, master, crop, series);
    }

    FileOptions m_Options;
    const std::vector<uint16_t> m_Image = gradientImage(W, H);
};

TEST_F(ImageWriter, EveryFormatReadsBackWithinItsPrecision)
{
    // The 8-bit files take the upper byte without rounding, so 0x12FF is expected as 0x12 and not
    // 0x13.
    const auto high = [](uint16_t v) { return double(v >> 8); };
    const auto same = [](uint16_t v) { return double(v); };
    struct Case {
        const char *extension;
        const char *stored;   // name of the written file
        // The JPEG 2000 signature begins with zero bytes and therefore needs an explicit length;
        // as a plain string it would end before its first byte and match anything.
        QByteArray signature; // its first bytes
        FREE_IMAGE_TYPE type;
        std::function<double(uint16_t)> expected;
        double unit;
        // A limit of 0 demands exact values. For JPEG 2000 a mean of 0.1 in units of 257 allows
        // about 26 steps of the 16-bit scale.
        double meanLimit, largestLimit;
    } cases[] = {
        {".tif", "out.tif", "II*", FIT_BITMAP, high, 1, 0, 0},
        {".pn8", "out.png", "\x89PNG", FIT_BITMAP, high, 1, 0, 0},
        {".jpg", "out.jpg", "\xFF\xD8\xFF", FIT_BITMAP, high, 1, 1, 3},
        {".tiff", "out.tiff", "II*", FIT_RGB16, same, 1, 0, 0},
        {".png", "out.png", "\x89PNG", FIT_RGB16, same, 1, 0, 0},
        {".jp2", "out.jp2", QByteArray("\0\0\0\x0CjP", 6), FIT_RGB16, same, 257, 0.1, 1},
        {".ppm", "out.ppm", "P6", FIT_RGB16, same, 1, 0, 0},
        {".hdr", "out.hdr", "#?", FIT_RGBF, gammaExpanded, 1, 0.003, 0.008},
        {".exr", "out.exr", "\x76\x2F\x31\x01", FIT_RGBF, gammaExpanded, 1, 0.0002, 0.0005},
        {".tif32", "out.tif", "II*", FIT_RGBF, gammaExpanded, 1, 1e-7, 1e-6},
        {".pfm", "out.pfm", "PF", FIT_RGBF, gammaExpanded, 1, 1e-7, 1e-6},
    };
    for (const Case &c : cases) {
        // Several cases store under the same name, so the folder is emptied first. Otherwise an
        // earlier out.tif could pass for the result of .tif32.
        QDir(m_Folder.path()).removeRecursively();
        QDir().mkpath(m_Folder.path());
        const QString name = QStringLiteral("out") + QLatin1String(c.extension);
        ASSERT_TRUE(save(name)) << c.extension;
        // The exact listing also shows that no temporary file is left beside the result.
        EXPECT_EQ(folderEntries(m_Folder.path()), QStringList{QLatin1String(c.stored)}) << c.extension;
        const QString file = path(QLatin1String(c.stored));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(16).startsWith(c.signature)) << c.extension;
        const Bitmap back = loadByContent(file);
        ASSERT_TRUE(back) << c.extension;
        ASSERT_EQ(FreeImage_GetImageType(back.get()), c.type) << c.extension;
        // Has to hold before the comparison, which reads W x H pixels without asking for the
        // bitmap's size.
        ASSERT_EQ(std::make_pair(FreeImage_GetWidth(back.get()), FreeImage_GetHeight(back.get())),
                  std::make_pair(unsigned(W), unsigned(H)));
        const Difference d = compare(
            m_Image, [&](int x, int y, int ch) { return bitmapChannel(back.get(), x, y, ch); }, c.expected, c.unit);
        EXPECT_LE(d.mean, c.meanLimit) << c.extension;
        EXPECT_LE(d.largest, c.largestLimit) << c.extension;
    }
}

// A second, independent decoder guards against files that only FreeImage can read back, or that it
// writes and reads with the same mistake.
TEST_F(ImageWriter, QtReadsOurJpegPngAndTiffFiles)
{
    struct Case {
        const char *name;
        bool sixteen;
        double largestLimit; // in 8-bit levels
    } cases[] = {
        {"qt.tif", false, 0}, {"qt.jpg", false, 3}, {"qt.pn8", false, 0}, {"qt.tiff", true, 0}, {"qt.png", true, 0}};
    for (const Case &c : cases) {
        ASSERT_TRUE(save(QLatin1String(c.name))) << c.name;
        // The writer stores .pn8 under .png, so the file is looked up by that name.
        QImageReader reader(path(QString::fromLatin1(c.name).replace(QLatin1String(".pn8"), QLatin1String(".png"))));
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << c.name << ": " << reader.errorString().toStdString();
        ASSERT_EQ(picture.size(), QSize(W, H)) << c.name;
        const Difference d = compare(
            m_Image,
            [&](int x, int y, int ch) {
                // Qt hands out 16 bits per channel even for 8-bit pictures, widening 0x12 to
                // 0x1212. The upper byte is then the stored value again.
                const QRgba64 p = picture.pixelColor(x, y).rgba64();
                const quint16 v = ch == 0 ? p.red() : ch == 1 ? p.green() : p.blue();
                return c.sixteen ? double(v) : double(v >> 8);
            },
            [&](uint16_t v) { return c.sixteen ? double(v) : double(v >> 8); }, 1);
        EXPECT_LE(d.largest, c.largestLimit) << c.name;
    }
}

// A real image extension is kept as typed, while .Tif32 and .PN8, which only select a variant, are
// replaced by a lower-case .tif or .png. An unknown extension must fail, leave the folder alone
// and report two texts, the file and the reason.
TEST_F(ImageWriter, ExtensionChoosesTheFormatWhateverItsCase)
{
    struct Case {
        const char *name;
        const char *stored; // empty: nothing is written
        FREE_IMAGE_TYPE type;
    } cases[] = {
        {"a.TIF", "a.TIF", FIT_BITMAP},       {"b.Tiff", "b.Tiff", FIT_RGB16}, {"c.Tif32", "c.tif", FIT_RGBF},
        {"undo.PN8", "undo.png", FIT_BITMAP}, {"d.bmp", "", FIT_UNKNOWN},      {"e.JPEG", "e.JPEG", FIT_BITMAP},
    };
    for (const Case &c : cases) {
        const QStringList before = folderEntries(m_Folder.path());
        // Created anew for each case, so that the texts checked below belong to this save only.
        CapturedMessages messages;
        const bool written = save(QLatin1String(c.name));
        EXPECT_EQ(written, *c.stored != 0) << c.name;
        if (!*c.stored) {
            EXPECT_EQ(folderEntries(m_Folder.path()), before) << c.name;
            // The argument selects the kind of message: in these tests 0 holds the notes, such as
            // the success text, and 2 the errors.
            EXPECT_TRUE(messages.Texts(0).isEmpty()) << c.name;
            const auto tr = [](const char *text) { return QCoreApplication::translate("HDRMainWindow", text); };
            EXPECT_EQ(messages.Texts(2),
                      (QStringList{tr("Dateifehler:") + QLatin1Char(' ') + path(QLatin1String(c.name)) +
                                       QLatin1Char(' ') + tr("konnte nicht erstellt werden"),
                                   tr("Die Dateiendung nennt kein Bildformat, das gespeichert werden kann.")}))
                << c.name;
            continue;
        }
        const Bitmap back = loadByContent(path(QLatin1String(c.stored)));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(FreeImage_GetImageType(back.get()), c.type) << c.name;
        EXPECT_EQ(messages.Texts(0).last(), QStringLiteral("Speichern erfolgreich")) << c.name;
    }
}

TEST_F(ImageWriter, JpegQualityAndPngOptionsComeFromTheOptions)
{
    // A file that cannot be opened gives an empty array; the asserted saves keep two such arrays
    // from being compared as equal.
    auto bytes = [&](const QString &name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A quality of 100 or 0 means that the option decides, so both files must match the one saved
    // with 80 byte for byte. Another value such as 20 is used as given.
    m_Options.formats.jpgQuality = 80;
    ASSERT_TRUE(save(QStringLiteral("q100.jpg"), {}, nullptr, nullptr, 100));
    ASSERT_TRUE(save(QStringLiteral("q0.jpg"), {}, nullptr, nullptr, 0));
    ASSERT_TRUE(save(QStringLiteral("q80.jpg"), {}, nullptr, nullptr, 80));
    ASSERT_TRUE(save(QStringLiteral("q20.jpg"), {}, nullptr, nullptr, 20));
    EXPECT_EQ(bytes(QStringLiteral("q100.jpg")), bytes(QStringLiteral("q80.jpg")));
    EXPECT_EQ(bytes(QStringLiteral("q0.jpg")), bytes(QStringLiteral("q80.jpg")));
    EXPECT_LT(bytes(QStringLiteral("q20.jpg")).size(), bytes(QStringLiteral("q80.jpg")).size());

    // Undo points are stored uncompressed while a browse window computes its previews.
    m_Options.formats.pngCompression = 3;
    ASSERT_TRUE(save(QStringLiteral("packed.pn8")));
    // The browse mode is a switch in the engine and not an argument of the save, so it is turned
    // off again right after the one file that needs it.
    MP_UI_SetBrowseMode(1);
    ASSERT_TRUE(save(QStringLiteral("browse.pn8")));
    MP_UI_SetBrowseMode(0);
    EXPECT_GT(bytes(QStringLiteral("browse.png")).size(), bytes(QStringLiteral("packed.png")).size());
}

TEST_F(ImageWriter, MetadataOfTheMasterIsCarriedOver)
{
    const QString master = path(QStringLiteral("master.jpg"));
    // The master carries a foreign program name and a caption. The writer must replace the first
    // with its own and pass the second on unchanged.
    writeJpegMaster(master, W, H, 6, {{"OriginatingProgram", "Another program"}, {"Caption-Abstract", "Hafen"}});

    // A TIFF result keeps the IPTC tags as well.
    ASSERT_TRUE(save(QStringLiteral("result.tif"), master));
    const Bitmap tiff = loadByContent(path(QStringLiteral("result.tif")));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tagText(tiff.get(), FIMD_IPTC, "Caption-Abstract"), "Hafen");
    EXPECT_EQ(tagText(tiff.get(), FIMD_IPTC, "OriginatingProgram"), "VERSION_NAME_NEUTRAL VELQUIN");
    EXPECT_EQ(tagText(tiff.get(), FIMD_IPTC, "ProgramVersion"), "VELQUIN VERSION_NORMAL V7.23.03822");

    ASSERT_TRUE(save(QStringLiteral("result.jpg"), master));
    const Bitmap back = loadByContent(path(QStringLiteral("result.jpg")));
    EXPECT_EQ(tagText(back.get(), FIMD_EXIF_MAIN, "Make"), "Testmaker");
    EXPECT_EQ(tagText(back.get(), FIMD_EXIF_MAIN, "Model"), "Model X1");
    EXPECT_EQ(tagText(back.get(), FIMD_IPTC, "Caption-Abstract"), "Hafen");
    EXPECT_EQ(tagText(back.get(), FIMD_IPTC, "OriginatingProgram"), "VERSION_NAME_NEUTRAL VELQUIN");
    EXPECT_EQ(tagText(back.get(), FIMD_IPTC, "ProgramVersion"), "VELQUIN VERSION_NORMAL V7.23.03822");
    // The master's pixels were turned upright when it was loaded, and so are the
    // result's: no viewer may turn them again.
    EXPECT_EQ(tagText(back.get(), FIMD_EXIF_MAIN, "Orientation"), "top, left side");
    EXPECT_EQ(QImageReader(path(QStringLiteral("result.jpg"))).transformation(), QImageIOHandler::TransformationNone);
    EXPECT_NE(FreeImage_GetThumbnail(back.get()), nullptr);

    // Resolution: 300 dpi without a series, the master exposure's with one.
    FakeSeries series;
    // The series has no image and serves only for its resolution here.
    series.dpi = 72;
    struct Case {
        const char *name;
        QString master;
        IImageWriterSeries *series;
        // At 0.0254 metres to the inch, 300 dpi are 11811 dots per metre. 72 dpi are 2834.6, which
        // the writer cuts to 2834 while FreeImage's default is 2835; that single step tells a
        // resolution taken from the series from one never set. A missing master leaves the default
        // and does not fail the save.
        unsigned dotsPerMetre;
    } cases[] = {
        {"no.png", QString(), nullptr, 2835}, // FreeImage's own default, 72 dpi
        {"noseries.png", master, nullptr, 11811}, {"series.png", master, &series, 2834},
        {"float.tif32", master, nullptr, 11811},  {"gone.png", path(QStringLiteral("missing.jpg")), nullptr, 2835},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(save(QLatin1String(c.name), c.master, nullptr, c.series)) << c.name;
        const Bitmap written =
            loadByContent(path(QString::fromLatin1(c.name).replace(QLatin1String(".tif32"), QLatin1String(".tif"))));
        EXPECT_EQ(FreeImage_GetDotsPerMeterX(written.get()), c.dotsPerMetre) << c.name;
    }
}

TEST_F(ImageWriter, IccProfileIsCopiedAndABrokenOneDoesNotCostTheFile)
{
    // The master's pixels do not matter and its 8 x 8 size differs from the saved picture on
    // purpose-neutral grounds: only the profile is taken from it.
    auto tiffMaster = [&](const QString &name, const QByteArray &profile) {
        Bitmap bitmap(FreeImage_AllocateT(FIT_RGB16, 8, 8, 48));
        FreeImage_CreateICCProfile(bitmap.get(), const_cast<char *>(profile.constData()), long(profile.size()));
        ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap.get(), QFile::encodeName(path(name)).constData(), 0));
    };
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    tiffMaster(QStringLiteral("srgb.tif"), srgb);
    // 300 equal bytes have none of the structure of an ICC profile, so this one has to be dropped
    // while the picture is still saved.
    tiffMaster(QStringLiteral("broken.tif"), QByteArray(300, 'x'));

    auto fileBytes = [&](const QString &name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    ASSERT_TRUE(save(QStringLiteral("srgb.tiff"), path(QStringLiteral("srgb.tif"))));
    const Bitmap back = loadByContent(path(QStringLiteral("srgb.tiff")));
    const FIICCPROFILE *profile = FreeImage_GetICCProfile(back.get());
    // Fatal, because the next line reads that many bytes from the profile's data.
    ASSERT_EQ(profile->size, DWORD(srgb.size()));
    EXPECT_EQ(QByteArray(static_cast<const char *>(profile->data), srgb.size()), srgb);
    // FreeImage does not read profiles back from PNG files; Qt does.
    ASSERT_TRUE(save(QStringLiteral("srgb.png"), path(QStringLiteral("srgb.tif"))));
    EXPECT_EQ(QImageReader(path(QStringLiteral("srgb.png"))).read().colorSpace().iccProfile(), srgb);

    // Starts capturing only now, so the single message expected at the end belongs to the broken
    // profile.
    CapturedMessages messages;
    ASSERT_TRUE(save(QStringLiteral("broken.png"), path(QStringLiteral("broken.tif"))));
    EXPECT_TRUE(loadByContent(path(QStringLiteral("broken.png"))));
    // iCCP is the name of the PNG chunk that holds a colour profile. The search in srgb.png is the
    // counter-check that the name is found when a profile was written.
    EXPECT_FALSE(fileBytes(QStringLiteral("broken.png")).contains("iCCP"));
    EXPECT_TRUE(fileBytes(QStringLiteral("srgb.png")).contains("iCCP"));
    EXPECT_EQ(messages.Texts(1).size(), 1);
}

TEST_F(ImageWriter, CropCaptionAndScaleApplyBeforeEncoding)
{
    SCropData crop;
    // The middle half of each side: columns 16 to 47 and rows 12 to 35, a picture of 32 x 24.
    crop.SetCrop(0.25f, 0.25f, 0.75f, 0.75f);
    ASSERT_TRUE(save(QStringLiteral("cropped.png"), {}, &crop));
    const Bitmap cropped = loadByContent(path(QStringLiteral("cropped.png")));
    ASSERT_EQ(FreeImage_GetWidth(cropped.get()), unsigned(W / 2));
    ASSERT_EQ(FreeImage_GetHeight(cropped.get()), unsigned(H / 2));
    // The crop's first pixel is pixel (16, 12) of the source, so its green value sits at index (12
    // * 64 + 16) * 3 + 1 = 2353.
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x)
            ASSERT_EQ(bitmapChannel(cropped.get(), x, y, 1), m_Image[(size_t(y + H / 4) * W + x + W / 4) * 3 + 1]);
    // A 32-bit file takes the crop's rows packed: the same values as the whole picture's.
    ASSERT_TRUE(save(QStringLiteral("whole.pfm")));
    ASSERT_TRUE(save(QStringLiteral("cropped.pfm"), {}, &crop));
    const Bitmap whole = loadByContent(path(QStringLiteral("whole.pfm")));
    const Bitmap croppedFloat = loadByContent(path(QStringLiteral("cropped.pfm")));
    ASSERT_EQ(FreeImage_GetWidth(croppedFloat.get()), unsigned(W / 2));
    // Compared with the whole picture's file rather than a computed value, so the floats can be
    // required to match exactly.
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bitmapChannel(croppedFloat.get(), x, y, c),
                          bitmapChannel(whole.get(), x + W / 4, y + H / 4, c));

    // Scaling follows the crop, taking 32 x 24 down to 20 x 10. The target has other proportions
    // than the crop, so each side must follow its own number.
    crop.iTargetWidth = 20;
    crop.iTargetHeight = 10;
    ASSERT_TRUE(save(QStringLiteral("scaled.png"), {}, &crop));
    const Bitmap scaled = loadByContent(path(QStringLiteral("scaled.png")));
    EXPECT_EQ(FreeImage_GetWidth(scaled.get()), 20u);
    EXPECT_EQ(FreeImage_GetHeight(scaled.get()), 10u);
}

// Three sources can feed a 32-bit file, and each case makes a different one win: prepared floats
// if given, otherwise a fresh fusion of the series, but the 16-bit image as soon as a crop is
// passed.
TEST_F(ImageWriter, ThirtyTwoBitSourcesOfTheSeriesHdrImage)
{
    // A series whose one exposure differs from the 16-bit image handed to the writer.
    FakeSeries series;
    // Inverted, so that values fused from the series cannot be mistaken for those of m_Image.
    series.image = gradientImage(W, H);
    for (uint16_t &v : series.image)
        v = uint16_t(65535 - v);
    series.weight.assign(size_t(W) * H, 30000);
    series.deGhost.assign(size_t(W) * H, 0);
    // The reference is made by calling the engine's fusion directly on the same record. The bitmap
    // stays owned here, as the record only points to it.
    Bitmap fused(FreeImage_AllocateT(FIT_RGBF, W, H, 96));
    HDRFusionParams record;
    series.FillFusionRecord(record);
    record.outputBitmap = fused.get();
    MP_CalcHDRFusionFloat(&record, 0, H, 4);

    // Prepared values are still gamma encoded, so a constant 0.25 must arrive in the file as 0.25
    // to the power of 2.2, about 0.047.
    std::vector<float> prepared(size_t(W) * H * 3, 0.25f);
    // Left at its defaults it covers the whole picture. Its mere presence, not a smaller area,
    // switches the source.
    SCropData whole;
    struct Case {
        const char *name;
        const float *prepared;
        const SCropData *crop;
        std::function<double(int, int, int)> expected;
    } cases[] = {
        {"fused anew", nullptr, nullptr, [&](int x, int y, int c) { return bitmapChannel(fused.get(), x, y, c); }},
        {"prepared", prepared.data(), nullptr, [](int, int, int) { return std::pow(0.25, 2.2); }},
        {"cropped: the 16-bit image", nullptr, &whole,
         [&](int x, int y, int c) { return gammaExpanded(m_Image[(size_t(y) * W + x) * 3 + c]); }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SaveImage(path(QStringLiteral("hdr.pfm")), m_Image.data(), 100, true, c.prepared, W, H, QString(),
                              c.crop, &series))
            << c.name;
        const Bitmap back = loadByContent(path(QStringLiteral("hdr.pfm")));
        double largest = 0.0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    largest = std::max(largest, std::abs(bitmapChannel(back.get(), x, y, ch) - c.expected(x, y, ch)));
        // Leaves room for single-precision rounding only; the three sources lie much further
        // apart.
        EXPECT_LT(largest, 1e-6) << c.name;
    }

    // The batch's ready bitmap: written as it is, a float TIFF always with LZW.
    EXPECT_TRUE(SaveFloatBitmap(path(QStringLiteral("batch.tif32")), W, H, fused.get()));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("batch.tif"))));
    // The .tiff extension stands for 16 bits and is refused for a float bitmap, without leaving a
    // file.
    EXPECT_FALSE(SaveFloatBitmap(path(QStringLiteral("batch.tiff")), W, H, fused.get()));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("batch.tiff"))));
}

TEST_F(ImageWriter, FailedWritesAreReportedAndLoseNothing)
{
    // A folder that is really a file stops root as well as anyone.
    QFile plain(path(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The parent of this path is a plain file, so nothing can be created below it.
    const QString impossible = path(QStringLiteral("plain-file/result.jpg"));
    {
        CapturedMessages messages;
        EXPECT_FALSE(SaveImage(impossible, m_Image.data(), 100, false, nullptr, W, H, QString(), nullptr));
        EXPECT_EQ(messages.Texts(2), QStringList{QStringLiteral("Dateifehler: ") + impossible +
                                                 QStringLiteral(" konnte nicht erstellt werden")});
    }

    // A full disk while an existing file is replaced: the old file survives whole.
    const std::vector<uint16_t> big = gradientImage(400, 300);
    const QString existing = path(QStringLiteral("existing.tiff"));
    ASSERT_TRUE(SaveImage(existing, big.data(), 100, false, nullptr, 400, 300, QString(), nullptr));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept in memory as the reference for what must still be on disk after the failed replacement.
    const QByteArray before = file.readAll();
    file.close();
    const QStringList entries = folderEntries(m_Folder.path());
    {
        CapturedMessages messages;
        // Half the size of the file just written: saving the same picture again needs more than
        // that and has to break off midway. The limit ends with the block, before the file is read
        // again.
        ScopedFileSizeLimit fullDisk(rlim_t(before.size() / 2));
        EXPECT_FALSE(SaveImage(existing, big.data(), 100, false, nullptr, 400, 300, QString(), nullptr));
        EXPECT_EQ(messages.Texts(2).size(), 1);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Same listing as before, so the broken-off attempt left no partial file behind.
    EXPECT_EQ(folderEntries(m_Folder.path()), entries);

    // A JPEG 2000 under 32 pixels a side is refused by its encoder.
    CapturedMessages messages;
    // Uses just the first 8 x 8 pixels' worth of the gradient, enough for a picture that is
    // refused anyway.
    EXPECT_FALSE(
        SaveImage(path(QStringLiteral("tiny.jp2")), m_Image.data(), 100, false, nullptr, 8, 8, QString(), nullptr));
    EXPECT_EQ(messages.Texts(2).size(), 1);
    EXPECT_EQ(folderEntries(m_Folder.path()), entries);
}

TEST_F(ImageWriter, AFusionWithoutMemoryForItsRowsFailsAndWritesNothing)
{
    if (TestBuildUnderSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    // One row, so wide that the fusion's row buffers (seven floats a pixel for each
    // thread) take 512 MB, while the picture itself takes far less.
    const int threads = MP_UI_GetThreadCount();
    FakeSeries series;
    // Turns the 512 MB into a width: with four threads a pixel needs 7 * 4 * 4 = 112 bytes of row
    // buffers, which gives 4793490 pixels. More threads make the row narrower, so the total stays
    // the same.
    series.width = int((size_t(512) << 20) / (size_t(7) * 4 * size_t(threads)));
    series.height = 1;
    series.image.assign(size_t(series.width) * 3, 30000);
    series.weight.assign(size_t(series.width), 30000);
    series.deGhost.assign(size_t(series.width), 0);
    // Twelve bytes per pixel, the three floats of the finished picture.
    const size_t picture = size_t(series.width) * 12;
    const QString target = path(QStringLiteral("wide.pfm"));
    // Starts as true so that only the call itself can turn it into the expected failure.
    bool saved = true;
    QStringList errors;
    {
        CapturedMessages messages;
        // Leaves room for the picture and 96 MB more, but not for the row buffers. Even with one
        // thread, where the picture is largest at about 219 MB, the sum of 315 MB stays below 512
        // MB.
        ScopedAddressSpaceLimit limit(picture + (size_t(96) << 20));
        ASSERT_TRUE(limit.IsSet());
        saved =
            SaveImage(target, series.image.data(), 100, true, nullptr, series.width, 1, QString(), nullptr, &series);
        // Copied out so that the checks can run after the block, when memory is no longer limited.
        errors = messages.Texts(2);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(errors, QStringList{QCoreApplication::translate("HDRMainWindow",
                                                              "Nicht genug Arbeitsspeicher zum Speichern verfügbar.")});
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ImageWriter, ACropCaptionOrScaleWithoutMemoryFailsAndLeavesTheFileAsItWas)
{
    if (TestBuildUnderSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    // Each needs a block of more than 64 MB, beyond what the allocator keeps at hand, while
    // the limit leaves 16 MB: the captioned crop a copy of the 4000 x 3000 picture (72 MB)
    // and its mask, the scale 6000 x 4500 pixels (162 MB) from a corner of 400 x 300. The
    // scale's own crop copy is kept small (0.7 MB), so that it never fails first: a copy of
    // tens of megabytes may or may not fit in what the heap holds free at that moment.
    const int width = 4000, height = 3000;
    // Allocated before the limit is set, so that only the writer's own blocks have to fit below
    // it.
    const std::vector<uint16_t> image(size_t(width) * height * 3, 20000);
    // Only a text is set, so the crop still covers the whole picture and its copy is the large
    // block that cannot be had.
    SCropData captioned;
    captioned.strText = QStringLiteral("Hafen");
    SCropData scaled;
    scaled.rectCrop.SetValues(0.0f, 0.0f, 0.1f, 0.1f);
    scaled.iTargetWidth = 6000;
    scaled.iTargetHeight = 4500;
    // The crops are held by reference, so both objects above must outlive the table.
    const struct {
        const char *name;
        const SCropData &crop;
        const char *error;
    } cases[] = {
        {"caption", captioned, "Nicht genug Arbeitsspeicher für den Bildbeschnitt verfügbar."},
        {"scale", scaled, "Nicht genug Arbeitsspeicher zum Skalieren des Bildes verfügbar."},
    };
    const QString target = path(QStringLiteral("earlier.tif"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh in each round with text that is no picture, so a partial or complete save
        // over it would show in the byte comparison.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier picture");
        earlier.close();
        bool saved = true;
        QStringList errors, notes;
        {
            qm_test::CapturedMessages messages;
            // Declared after the message capture and therefore destroyed first, so memory is
            // available again before the capture is taken down.
            ScopedAddressSpaceLimit limit(size_t(16) << 20);
            ASSERT_TRUE(limit.IsSet());
            saved = SaveImage(target, image.data(), 100, false, nullptr, width, height, QString(), &c.crop);
            errors = messages.Texts(2);
            notes = messages.Texts(0);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(errors, QStringList{QCoreApplication::translate("HDRMainWindow", c.error)});
        // A failed save must not be followed by the success note.
        EXPECT_FALSE(notes.contains(QCoreApplication::translate("HDRMainWindow", "Speichern erfolgreich")));
        EXPECT_EQ(qm_test::FileBytes(target), QByteArray("the earlier picture"));
        // Together with the unchanged bytes this shows that the attempt left no temporary file
        // next to the earlier picture.
        EXPECT_EQ(qm_test::folderEntries(m_Folder.path()), QStringList{QStringLiteral("earlier.tif")});
    }
}

} // namespace image_writer_test
