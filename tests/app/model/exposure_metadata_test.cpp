// Camera metadata read from files and bitmaps, and the texts made of it.

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "model_test_support.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace exposure_metadata_test {

using namespace qm_test;

// Checks how camera metadata becomes values and display texts. The first test writes a JPEG with
// tags and reads it back through GetExif and LoadExif; the others feed texts, in-memory bitmaps or
// plain fields straight to the code that interprets them. Exposure times, dates and camera names
// run as rows of a table, with the input printed on failure. The third test reuses one metadata
// object for positions, dates and resolutions, so values from an earlier call are still present in
// a later one.
class ExposureMetadata : public FileTest
{
protected:
};

TEST_F(ExposureMetadata, CameraValuesAndTablesComeFromTheFile)
{
    const QString file = path(QStringLiteral("camera.jpg"));
    writeCameraJpeg(file, 32, 24, "NIKON CORPORATION", "NIKON D800E");
    CExposure exposure;
    exposure.m_strFilePath = file;
    QMap<unsigned int, QString> titles, tables;
    // Besides the fields of the exposure, this fills both maps, keyed by FreeImage's metadata
    // model: a title and an HTML table.
    exposure.GetExif(&titles, &tables);
    EXPECT_TRUE(exposure.m_bMetadataLoaded);
    EXPECT_EQ(exposure.m_strMake, QStringLiteral("NIKON CORPORATION"));
    EXPECT_EQ(exposure.m_strModel, QStringLiteral("NIKON D800E"));
    EXPECT_EQ(exposure.m_iISO, 200);
    EXPECT_FLOAT_EQ(exposure.m_fExposureTime, 0.008f);
    EXPECT_EQ(exposure.m_strExposureTime, QStringLiteral("1/125 sec"));
    EXPECT_EQ(exposure.m_strFNumber, QStringLiteral("F2.8"));
    EXPECT_EQ(exposure.m_strDateTime, QStringLiteral("2000:03:01 00:00:00"));
    EXPECT_EQ(exposure.m_strGPSLatitudeRef, QStringLiteral("N"));
    EXPECT_EQ(exposure.GetGPSPositionText(), QStringLiteral("10.16805553"));
    EXPECT_EQ(exposure.GetGPSLongitudeText(), QString());
    EXPECT_EQ(exposure.m_iResolutionX, exposure.m_iResolutionY);
    EXPECT_EQ(titles.value(FIMD_EXIF_MAIN), QStringLiteral("Exif - main info"));
    EXPECT_EQ(titles.value(FIMD_EXIF_GPS), QStringLiteral("Exif GPS"));
    // 1/125 in single precision is 124.99999: shown as taken, not as the step 1/120.
    EXPECT_TRUE(tables.value(FIMD_EXIF_EXIF).contains(QStringLiteral(">1/125 sec<")));
    EXPECT_TRUE(tables.value(FIMD_EXIF_MAIN).startsWith(QStringLiteral("<table border=\"0\"")));

    // The series names the camera from its master.
    CExposureSeries series;
    auto *master = new CExposure;
    master->m_strFilePath = file;
    master->LoadExif();
    // GetCameraName finds its exposure through this flag; m_pMaster is not set here.
    master->m_bMaster = true;
    series.m_Exposures.append(master);
    EXPECT_EQ(series.GetCameraName(false), QStringLiteral("Nikon D800E - ISO 200"));

    // A file without metadata, or no file at all: nothing read, but tried only once.
    CExposure plain;
    plain.m_strFilePath = path(QStringLiteral("none.png"));
    // The temporary Bitmap lives until the end of the full statement, so the pointer from get()
    // stays valid during the write.
    writeBitmap(FIF_PNG, Bitmap(FreeImage_Allocate(8, 8, 24)).get(), plain.m_strFilePath);
    plain.LoadExif();
    EXPECT_TRUE(plain.m_bMetadataLoaded);
    EXPECT_EQ(plain.m_iISO, -1);
    EXPECT_EQ(plain.m_iResolutionX, 72); // FreeImage's default for a PNG without a resolution
}

TEST_F(ExposureMetadata, ExposureTimesReadAsCamerasNameThem)
{
    // Seconds and text are judged apart: -1/125 keeps its -0.008 seconds but is shown as "---",
    // like zero and unreadable texts. 10/1251 has the denominator 125.1 and is shown as 1/125,
    // while 3/10 gives 3.33, no whole denominator, hence 0.3 sec. For 1/2147483647 the shown
    // denominator is 2^31 - 128, the largest single-precision value that fits an int.
    struct Case {
        const char *value;
        float seconds;
        const char *shown;
    } cases[] = {
        {"1/125 sec", 0.008f, "1/125 sec"},
        {"1/123 sec", 1.0f / 123.0f, "1/123 sec"},
        {"10/1251 sec", 10.0f / 1251.0f, "1/125 sec"},
        // Third steps keep their own denominators.
        {"1/320 sec", 1.0f / 320.0f, "1/320 sec"},
        {"1/1600 sec", 1.0f / 1600.0f, "1/1600 sec"},
        {"1/3 sec", 1.0f / 3.0f, "1/3 sec"},
        // Between a quarter and a whole second a time that is no such fraction.
        {"4/5 sec", 0.8f, "0.8 sec"},
        {"3/10 sec", 0.3f, "0.3 sec"},
        {"5/2 sec", 2.5f, "2.5 sec"},
        {"2 sec", 2.0f, "2 sec"},
        {"0/1 sec", 0.0f, "---"},
        {"1/0 sec", 0.0f, "---"},
        {"-1/125 sec", -0.008f, "---"},
        {"garbage", 0.0f, "---"},
        {"1/2147483647 sec", 1.0f / 2147483647.0f, "1/2147483520 sec"},
        {"", 0.0f, "---"},
    };
    for (const auto &c : cases) {
        const SExposureTime time = ParseExposureTime(QString::fromLatin1(c.value));
        EXPECT_FLOAT_EQ(time.seconds, c.seconds) << c.value;
        EXPECT_EQ(time.shown, QString::fromLatin1(c.shown)) << c.value;
    }
}

TEST_F(ExposureMetadata, PositionsDatesAndResolutionsFromTheirTexts)
{
    CExposureMetadata metadata;
    metadata.SetGPSTexts(QStringLiteral("s"), QStringLiteral("w"), QStringLiteral("1:21:30.50"), QString());
    EXPECT_EQ(metadata.m_strGPSLatitudeRef, QStringLiteral("S"));
    EXPECT_EQ(metadata.m_strGPSLongitudeRef, QStringLiteral("W"));
    // 1 + 21/60 + 30.5/3600 = 1.358472. South adds no minus sign: the hemisphere is held in the
    // reference field alone.
    EXPECT_EQ(metadata.GetGPSPositionText(), QStringLiteral("1.35847223"));
    // The null latitude reference leaves the S of the previous call in place, and a letter that
    // names no hemisphere is kept as written.
    metadata.SetGPSTexts(QString(), QStringLiteral("x"), QString(), QStringLiteral("no:position"));
    EXPECT_EQ(metadata.m_strGPSLatitudeRef, QStringLiteral("S"));
    EXPECT_EQ(metadata.m_strGPSLongitudeRef, QStringLiteral("x"));
    // A text that is no position gives a formatted zero, unlike the empty result expected for the
    // camera file above.
    EXPECT_EQ(metadata.GetGPSLongitudeText(), QStringLiteral("0.00000000"));

    // Seconds count from the start of 1980. For 2000:03:01 that is 20 years with 5 leap days, 7305
    // days, plus 31 + 29 days of 2000: 7365 * 86400 = 636336000. A date that is unreadable,
    // earlier than 1980 or too large gives -1.
    struct Date {
        const char *text;
        int seconds;
    } dates[] = {
        {"2000:03:01 00:00:00", 636336000},
        {"1980:01:01 00:00:01", 1},
        {"1996:02:29 12:00:00", (365 * 16 + 4 + 31 + 28) * 86400 + 12 * 3600},
        {"1979:12:31 23:59:59", -1},
        {"2050:01:01 00:00:00", -1}, // beyond the int
        {"2000:13:01 00:00:00", -1},
        {"2000:00:01 00:00:00", -1},
        {"not a date", -1},
        {"", -1},
    };
    for (const Date &d : dates) {
        Bitmap bitmap(FreeImage_Allocate(4, 4, 24));
        setText(bitmap.get(), FIMD_EXIF_MAIN, "DateTime", d.text);
        // The same object takes every row, so an unusable date must overwrite the time left by the
        // row before it.
        metadata.ReadCaptureTime(bitmap.get());
        EXPECT_EQ(metadata.m_iCaptureTime, d.seconds) << d.text;
    }

    // 11811 and 3937 dots per metre: 300 dpi for both; none: 300; a tag overrides both.
    Bitmap bitmap(FreeImage_Allocate(4, 4, 24));
    FreeImage_SetDotsPerMeterX(bitmap.get(), 11811);
    // 3937 * 0.0254 is about 100 dpi, yet 300 is expected for Y as well: the vertical value is not
    // used on its own.
    FreeImage_SetDotsPerMeterY(bitmap.get(), 3937);
    metadata.ReadExifModels(bitmap.get());
    EXPECT_EQ(metadata.m_iResolutionX, 300);
    EXPECT_EQ(metadata.m_iResolutionY, 300);
    FreeImage_SetDotsPerMeterX(bitmap.get(), 0);
    FreeImage_SetDotsPerMeterY(bitmap.get(), 0);
    setText(bitmap.get(), FIMD_COMMENTS, "Comment", "<b>bold</b> & more");
    metadata.ReadExifModels(bitmap.get());
    EXPECT_EQ(metadata.m_iResolutionX, 300);
    // Texts of the file are shown, not taken for markup.
    EXPECT_TRUE(metadata.m_mapMetadataHtml.value(FIMD_COMMENTS).contains(QStringLiteral("&lt;b&gt;bold")));
}

TEST_F(ExposureMetadata, CameraNamesAreShortAndOptionallyFileSafe)
{
    // The maker is cut to its first word unless it is unknown to the code, as with Acme, where 20
    // characters of the maker and 25 of the model remain. A maker's name that already begins the
    // model is not repeated. ISO values of 0 and -1 are left out, and "Unknown" carries no ISO at
    // all. With fileSafe the slash, "ö" and "ß" each become one underscore.
    struct Case {
        const char *make;
        const char *model;
        int iso;
        bool fileSafe;
        const char *name;
    } cases[] = {
        {"NIKON CORPORATION", "NIKON D800E", 100, false, "Nikon D800E - ISO 100"},
        {"SONY", "ILCE-7M3", 400, false, "Sony ILCE-7M3 - ISO 400"},
        {"Sony Ericsson Mobile", "K800i", -1, false, "Sony K800i"},
        {"Konica Minolta", "DiMAGE A2", 0, false, "Konica DiMAGE A2"},
        {"X", "Y", 100, false, "Unknown"},
        {"", "", 100, true, "Unknown"},
        {"  Acme Optical Works Ltd.  ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", -1, false,
         "Acme Optical Works L ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"Canon", "Canon EOS 5D Mark III", 100, false, "Canon EOS 5D Mark III - ISO 100"},
        {"Canon", "Canon EOS 5D Mark III/21", 100, true, "Canon EOS 5D Mark III_21 - ISO 100"},
        {"Fujifilm", "X-T3 Größe", 160, true, "Fujifilm X-T3 Gr__e - ISO 160"},
    };
    for (const Case &c : cases) {
        CExposureSeries series;
        auto *exposure = new CExposure;
        exposure->m_strMake = QString::fromUtf8(c.make);
        exposure->m_strModel = QString::fromUtf8(c.model);
        exposure->m_iISO = c.iso;
        exposure->m_bMaster = true;
        series.m_Exposures.append(new CExposure); // not the master: not named
        series.m_Exposures.append(exposure);
        EXPECT_EQ(series.GetCameraName(c.fileSafe), QString::fromUtf8(c.name)) << c.make << " / " << c.model;
    }
}

} // namespace exposure_metadata_test
