// The exposure-series export's files: names, formats and alpha from the HDR weights.

#include "files/exposure_export.h"

#include "file_test_support.h"

namespace exposure_export_test {

using qm_test::Bitmap;

// The empty body only names the suite. The temporary folder, path() and the started engine come
// from FileTest, and each test gets a folder of its own.
class ExposureExport : public qm_test::FileTest
{
};

TEST_F(ExposureExport, FileNamesAndFormats)
{
    // The index counts from 0 and the name from 1, padded to two digits, so index 11 gives _12.
    // The number goes before the last dot of the file name itself: the dot in my.folder belongs to
    // a folder and the one that starts .hidden begins no extension, so both names get the number
    // at their end.
    const struct {
        const char *chosen;
        int index;
        const char *file;
    } names[] = {
        {"/out/Serie.tiff", 0, "/out/Serie_01.tiff"},
        {"/out/Serie.tif", 11, "/out/Serie_12.tif"},
        {"/out/my.folder/Serie", 1, "/out/my.folder/Serie_02"},
        {"/out/.hidden", 0, "/out/.hidden_01"},
        {"Serie.v2.TIF", 2, "Serie.v2_03.TIF"},
    };
    for (const auto &n : names)
        EXPECT_EQ(ExposureExportFileName(QString::fromLatin1(n.chosen), n.index), QString::fromLatin1(n.file));
    // The extension alone picks the depth: tif, in capitals too, means 8 bits per channel and tiff
    // means 16. In a.tif/b the dot belongs to a folder, so no format is found.
    EXPECT_EQ(ExposureExportFormat(QStringLiteral("a.TIF")), EExposureExportFormat::eTif8);
    EXPECT_EQ(ExposureExportFormat(QStringLiteral("a.tiff")), EExposureExportFormat::eTiff16);
    EXPECT_EQ(ExposureExportFormat(QStringLiteral("a.png")), EExposureExportFormat::eNone);
    EXPECT_EQ(ExposureExportFormat(QStringLiteral("a.tif/b")), EExposureExportFormat::eNone);
}

TEST_F(ExposureExport, AlphaIsOpaqueForTheFirstAndTheClampedWeightForTheOthers)
{
    constexpr int kWidth = 4, kHeight = 2;
    const std::vector<uint16_t> image = qm_test::gradientImage(kWidth, kHeight);
    // Per pixel weight + correction: in range, below 0, above 65535, and in between.
    const std::vector<uint16_t> weight = {1000, 500, 65000, 0x1234, 0, 40000, 65535, 30000};
    const std::vector<int16_t> correction = {200, -900, 1000, 0, -1, 100, 0, -30000};
    // The sums cut to 0..65535: 500 - 900 = -400 gives 0, 65000 + 1000 = 66000 gives 65535, and
    // 40000 + 100 stays 40100. Adding in 16 bits would wrap around instead.
    const std::vector<uint32_t> alpha16 = {1200, 0, 65535, 0x1234, 0, 40100, 65535, 0};
    // Without a master: the metadata is the image writer's, tested there.

    for (const bool sixteen : {true, false}) {
        SCOPED_TRACE(sixteen);
        // Number 0 is handed the same weights as number 1, which shows that they are ignored for
        // the first exposure.
        for (const int number : {0, 1}) {
            const QString file = path(QStringLiteral("X_%1.%2").arg(number + 1).arg(sixteen ? "tiff" : "tif"));
            ASSERT_TRUE(ExportExposureImage(file, image.data(), weight.data(), correction.data(), kWidth, kHeight,
                                            number, QString(), 240));
            const Bitmap written = qm_test::loadByContent(file);
            ASSERT_TRUE(written);
            EXPECT_EQ(FreeImage_GetImageType(written.get()), sixteen ? FIT_RGBA16 : FIT_BITMAP);
            EXPECT_EQ(FreeImage_GetBPP(written.get()), sixteen ? 64u : 32u);
            for (int y = 0; y < kHeight; ++y) {
                const BYTE *line = FreeImage_GetScanLine(written.get(), unsigned(kHeight - 1 - y));
                for (int x = 0; x < kWidth; ++x) {
                    const size_t p = size_t(y) * kWidth + x;
                    const uint32_t expected = number == 0 ? 65535 : alpha16[p];
                    if (sixteen) {
                        const auto *pixel = reinterpret_cast<const FIRGBA16 *>(line) + x;
                        EXPECT_EQ(pixel->red, image[p * 3]);
                        EXPECT_EQ(pixel->blue, image[p * 3 + 2]);
                        EXPECT_EQ(pixel->alpha, expected) << x << "," << y;
                    } else {
                        // The 8-bit file keeps the high byte without rounding: an alpha of 1200
                        // becomes 1200 >> 8 = 4, where scaling by 257 would round to 5.
                        EXPECT_EQ(line[x * 4 + FI_RGBA_RED], image[p * 3] >> 8);
                        EXPECT_EQ(line[x * 4 + FI_RGBA_GREEN], image[p * 3 + 1] >> 8);
                        EXPECT_EQ(line[x * 4 + FI_RGBA_ALPHA], expected >> 8) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ExposureExport, FailuresAreReportedAndWriteNothing)
{
    const std::vector<uint16_t> image = qm_test::gradientImage(4, 4);
    // Declared outside the block because the texts must outlive the capture.
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        // Not a format of the export: nothing to report, nothing written.
        EXPECT_FALSE(ExportExposureImage(path("a.png"), image.data(), nullptr, nullptr, 4, 4, 1, QString(), 0));
        // No picture (the full-size image was released), and a folder that does not exist.
        EXPECT_FALSE(ExportExposureImage(path("b.tif"), nullptr, nullptr, nullptr, 4, 4, 1, QString(), 0));
        EXPECT_FALSE(ExportExposureImage(path("no/c.tiff"), image.data(), nullptr, nullptr, 4, 4, 1, QString(), 0));
        // Without planes the alpha is 0; without a readable master there is no metadata.
        EXPECT_TRUE(ExportExposureImage(path("d.tiff"), image.data(), nullptr, nullptr, 4, 4, 1, path("none.jpg"), 0));
        errors = messages.Texts(2);
    }
    // Exactly two, so the refused PNG stayed silent; stopping here also protects the indexing
    // below.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QCoreApplication::translate("HDRMainWindow", "Dateifehler:") + QStringLiteral(" b.tif ") +
                             QCoreApplication::translate("HDRMainWindow", "konnte nicht erstellt werden"));
    EXPECT_TRUE(errors[1].contains(QStringLiteral(" c.tiff ")));
    // The listing includes hidden entries, so a temporary file left by a failed export would show
    // as well.
    EXPECT_EQ(qm_test::folderEntries(m_Folder.path()), QStringList{"d.tiff"});
    const Bitmap written = qm_test::loadByContent(path("d.tiff"));
    ASSERT_TRUE(written);
    EXPECT_EQ(qm_test::bitmapChannel(written.get(), 0, 0, 0), image[0]);
    EXPECT_EQ(reinterpret_cast<const FIRGBA16 *>(FreeImage_GetScanLine(written.get(), 0))->alpha, 0);
}

} // namespace exposure_export_test
