/*
 * Reads the shooting data of an image file through FreeImage and keeps it in two forms: single
 * values such as exposure time and GPS position, and an HTML table with a title for each metadata
 * model found. LoadExifFromFile opens the file and hands the bitmap to ReadExifModels, which calls
 * ReadExifModel for one model after another. There the tags pass through TakeKnownValue, which
 * stores the values it knows and returns the text for the table. ReadCaptureTime stands apart from
 * this path and sets just the capture time from a bitmap its caller holds.
 */
#include "model/exposure_metadata.h"

#include "files/freeimage_files.h"
#include "files/metadata_value_text.h"
#include "files/tiff_exif.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The models read, in this order, with their titles; the maker note's title comes from
// the camera's "Make".
struct SModel {
    FREE_IMAGE_MDMODEL model;
    const char *title;
};
// The order also settles which value wins: a key met again in a later model overwrites what
// TakeKnownValue stored from an earlier one.
constexpr SModel kModels[] = {
    {FIMD_COMMENTS, "Comments"},
    {FIMD_EXIF_MAIN, "Exif - main info"},
    {FIMD_EXIF_EXIF, "Exif - advanced info"},
    {FIMD_EXIF_GPS, "Exif GPS"},
    {FIMD_EXIF_INTEROP, "Exif interoperability"},
    {FIMD_EXIF_MAKERNOTE, nullptr},
    {FIMD_IPTC, "IPTC/NAA"},
    {FIMD_GEOTIFF, "GEOTIFF"},
};

// The tag's value bytes as text, up to its first zero and never beyond its length.
QString rawText(FITAG *tag)
{
    const auto *value = static_cast<const char *>(FreeImage_GetTagValue(tag));
    if (!value)
        return QString();
    return QString::fromUtf8(value, qsizetype(strnlen(value, FreeImage_GetTagLength(tag))));
}

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// "d:m:s.hh" in decimal degrees; fields that are missing or no numbers count 0.
QString degreesText(const QString &position)
{
    if (position.isEmpty())
        return QString();
    const int colon1 = position.indexOf(QLatin1Char(':'));
    // A missing separator gives -1, and the searches after it then stay at -1 as well, so "48"
    // counts as 48 degrees and no more.
    const int colon2 = colon1 < 0 ? -1 : position.indexOf(QLatin1Char(':'), colon1 + 1);
    const int dot = colon2 < 0 ? -1 : position.indexOf(QLatin1Char('.'), colon2 + 1);
    const int degrees = position.left(colon1 < 0 ? position.size() : colon1).toInt();
    const int minutes = colon1 < 0 ? 0 : position.mid(colon1 + 1, colon2 < 0 ? -1 : colon2 - colon1 - 1).toInt();
    const int seconds = colon2 < 0 ? 0 : position.mid(colon2 + 1, dot < 0 ? -1 : dot - colon2 - 1).toInt();
    const int hundredths = dot < 0 ? 0 : position.mid(dot + 1).toInt();
    // "48:8:30.50" gives 48 degrees, 8 minutes, 30 seconds and 50 hundredths, about 48.1418.
    const float value =
        float(degrees) + float(minutes) / 60.0f + float(seconds) / 3600.0f + float(hundredths) / 360000.0f;
    return QString::asprintf("%.8f", double(value));
}

} // namespace

SExposureTime ParseExposureTime(const QString &value)
{
    const int slash = value.indexOf(QLatin1Char('/'));
    const int blank = value.lastIndexOf(QLatin1Char(' '));
    int numerator = 0, denominator = 0;
    QString unit;
    if (slash >= 0) {
        numerator = value.left(slash).toInt();
        denominator = value.mid(slash + 1, blank > slash ? blank - slash - 1 : -1).toInt();
        unit = blank > slash ? value.mid(blank + 1) : QString();
    } else {
        // Whole seconds come without a denominator ("2 sec").
        numerator = value.left(blank < 0 ? value.size() : blank).toInt();
        denominator = 1;
        unit = blank < 0 ? QString() : value.mid(blank + 1);
    }
    const float k = denominator != 0 ? float(numerator) / float(denominator) : 0.0f;
    SExposureTime result;
    result.seconds = numerator != 0 && denominator != 0 ? k : 0.0f;
    result.shown =
        ShutterTimeText(numerator > 0 && denominator > 0 ? k : 0.0f, unit.isEmpty() ? QStringLiteral("sec") : unit);
    return result;
}

// Values of a file read before are dropped first, so that a failed read cannot leave them
// standing.
void CExposureMetadata::LoadExifFromFile(const QString &path)
{
    const double stamp = MP_GetTimeStamp();
    *this = CExposureMetadata();
    FREE_IMAGE_FORMAT format = FreeImageGetFileType(path, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImageGetFIFFromFilename(path);
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)) {
        // -1 means that the file is not opened. For the four picture formats the pixels are
        // skipped where the format's loader can do so; a RAW file is opened for its embedded
        // preview, which spares developing it.
        int flags = -1;
        if (format == FIF_JPEG || format == FIF_TIFF || format == FIF_PNG || format == FIF_GIF)
            flags = FreeImage_FIFSupportsNoPixels(format) ? FIF_LOAD_NOPIXELS : 0;
        else if (format == FIF_RAW)
            flags = RAW_PREVIEW;
        if (flags >= 0) {
            if (FIBITMAP *bitmap = FreeImageLoad(format, path, flags)) {
                // FreeImage's RAW loader brings no shooting data, and its TIFF loader
                // misreads their fractions, or brings none when the system's TIFF library
                // gives up on a damaged EXIF directory; a TIFF and a RAW file built as one
                // (a DNG) hold them in their directories, which are read as far as they
                // hold.
                if (format == FIF_RAW || format == FIF_TIFF)
                    ReadTiffExifTags(path, bitmap);
                // The tags belong to the bitmap, so they must be copied out before it is unloaded.
                ReadExifModels(bitmap);
                FreeImage_Unload(bitmap);
            }
        }
    }
    // Set also when the file could not be opened: empty metadata counts as loaded.
    m_bMetadataLoaded = true;
    if (MP_UI_GetLogOutput())
        std::printf("%11.4f ms LoadExif()\n", MP_GetElapsedMs(stamp));
}

void CExposureMetadata::ReadExifModels(FIBITMAP *bitmap)
{
    m_iResolutionX = m_iResolutionY = 300;
    // Dots per metre become dots per inch, rounded: 11811 / 100 * 2.54 + 0.5 is 300.4994 and is
    // cut to 300. The larger of both directions serves for both; without one the 300 above stays,
    // and a resolution tag read later replaces either.
    const int x = int(float(FreeImage_GetDotsPerMeterX(bitmap)) / 100.0f * 2.54f + 0.5f);
    const int y = int(float(FreeImage_GetDotsPerMeterY(bitmap)) / 100.0f * 2.54f + 0.5f);
    if (const int dpi = std::max(x, y); dpi > 0)
        m_iResolutionX = m_iResolutionY = dpi;
    for (const SModel &entry : kModels) {
        if (FreeImage_GetMetadataCount(entry.model, bitmap) == 0)
            continue;
        QString title = QString::fromLatin1(entry.title);
        if (entry.model == FIMD_EXIF_MAKERNOTE) {
            FITAG *make = nullptr;
            if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Make", &make) || !make)
                continue;
            title = rawText(make) + QStringLiteral(" Makernote");
        }
        ReadExifModel(bitmap, title, entry.model);
    }
    // A camera that writes no exposure time names it by the shutter speed alone.
    for (const FREE_IMAGE_MDMODEL model : {FIMD_EXIF_EXIF, FIMD_EXIF_MAIN}) {
        FITAG *tag = nullptr;
        // A time found through ExposureTime wins over the shutter speed, and the main model is
        // asked only if the advanced one gave no time.
        if (m_fExposureTime > 0.0f || !FreeImage_GetMetadata(model, bitmap, "ShutterSpeedValue", &tag))
            continue;
        if (const std::optional<double> seconds = ShutterSpeedSeconds(tag))
            m_fExposureTime = float(*seconds);
    }
}

// Builds the table and, in the same loop, feeds the readable tags to TakeKnownValue, so leaving a
// model out of the table would also lose its stored values.
void CExposureMetadata::ReadExifModel(FIBITMAP *bitmap, const QString &title, FREE_IMAGE_MDMODEL model)
{
    QString titleText, table;
    FITAG *tag = nullptr;
    if (FIMETADATA *search = FreeImage_FindFirstMetadata(model, bitmap, &tag)) {
        titleText = title;
        table = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">");
        do {
            // A value FreeImage cannot show safely is shown as "---" and taken for nothing.
            const std::optional<QString> held = MetadataValueText(model, tag);
            const QString value = held.value_or(QStringLiteral("---"));
            const QString key = text(FreeImage_GetTagKey(tag));
            const QString shown = held ? TakeKnownValue(key, value) : value;
            // Texts from the file are shown as text, never read as markup. A time is shown
            // by the one rule for times also where FreeImage has no description of its
            // tag (the tags of a DNG's own directories).
            const char *description = FreeImage_GetTagDescription(tag);
            // The three texts go into one arg call: in chained calls a value that itself holds
            // "%2" would be filled in by the next call.
            if (description)
                table += QStringLiteral("<TR><TD width=\"125\">%1</TD><TD width=\"200\">%2</TD><TD "
                                        "width=\"200\">%3</TD></TR>")
                             .arg(key.toHtmlEscaped(), shown.toHtmlEscaped(), text(description).toHtmlEscaped());
            else
                table += QStringLiteral("<TR><TD width=\"125\">%1</TD><TD width=\"200\">%2</TD><TD "
                                        "width=\"200\">&nbsp;</TD></TR>")
                             .arg(key.toHtmlEscaped(), shown.toHtmlEscaped());
        } while (FreeImage_FindNextMetadata(search, &tag));
        table += QStringLiteral("</table>");
        FreeImage_FindCloseMetadata(search);
    }
    m_mapMetadataTitle.insert(unsigned(model), titleText);
    m_mapMetadataHtml.insert(unsigned(model), table);
}

// Goes by the key alone, whatever the model. Just the exposure time comes back in another form
// than it came, while m_strExposureTime keeps the file's wording.
QString CExposureMetadata::TakeKnownValue(const QString &key, const QString &value)
{
    QString shown = value;
    if (key == QLatin1String("ExposureTime")) {
        const SExposureTime time = ParseExposureTime(value);
        m_strExposureTime = value;
        m_fExposureTime = time.seconds;
        shown = time.shown;
    } else if (key == QLatin1String("XResolution") || key == QLatin1String("YResolution")) {
        m_iResolutionX = m_iResolutionY = value.toInt();
    } else if (key == QLatin1String("ISOSpeedRatings") || key == QLatin1String("Tag 0x8832")) {
        m_iISO = value.toInt();
    } else if (key == QLatin1String("Make")) {
        m_strMake = value;
    } else if (key == QLatin1String("Model")) {
        m_strModel = value;
    } else if (key == QLatin1String("FNumber")) {
        m_strFNumber = value;
    } else if (key == QLatin1String("FocalLength")) {
        m_strFocalLength = value;
    } else if (key == QLatin1String("DateTime")) {
        m_strDateTime = value;
    } else if (key == QLatin1String("DateTimeOriginal")) {
        m_strDateTimeOriginal = value;
    } else if (key == QLatin1String("GPSLatitudeRef")) {
        // The tags arrive one at a time; an empty text tells SetGPSTexts to leave that member
        // alone.
        SetGPSTexts(value, QString(), QString(), QString());
    } else if (key == QLatin1String("GPSLongitudeRef")) {
        SetGPSTexts(QString(), value, QString(), QString());
    } else if (key == QLatin1String("GPSLatitude")) {
        SetGPSTexts(QString(), QString(), value, QString());
    } else if (key == QLatin1String("GPSLongitude")) {
        SetGPSTexts(QString(), QString(), QString(), value);
    }
    return shown;
}

void CExposureMetadata::SetGPSTexts(const QString &latitudeRef, const QString &longitudeRef, const QString &latitude,
                                    const QString &longitude)
{
    const auto capital = [](const QString &reference, const char *lower) {
        return reference == QLatin1String(lower) ? reference.toUpper() : reference;
    };
    // One call per letter: "n" becomes "N", and a text that is neither "n" nor "s" passes
    // unchanged.
    if (!latitudeRef.isEmpty())
        m_strGPSLatitudeRef = capital(capital(latitudeRef, "n"), "s");
    if (!longitudeRef.isEmpty())
        m_strGPSLongitudeRef = capital(capital(longitudeRef, "w"), "e");
    if (!latitude.isEmpty())
        m_strGPSLatitude = latitude;
    if (!longitude.isEmpty())
        m_strGPSLongitude = longitude;
}

// Turns the date into seconds since the start of 1980, without regard to a time zone, or -1 when
// it is missing, out of range or too large for an int.
void CExposureMetadata::ReadCaptureTime(FIBITMAP *bitmap)
{
    m_iCaptureTime = -1;
    FITAG *tag = nullptr;
    if (!bitmap || !FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "DateTime", &tag) || !tag)
        return;
    // "year:month:day hour:minute:second", read from the end.
    QString rest = rawText(tag).replace(QLatin1Char(' '), QLatin1Char(':'));
    int fields[6] = {}; // second, minute, hour, day, month, year
    // Each round cuts off the last field. With fewer than six fields the rest runs empty and the
    // year becomes 0, which the range check refuses.
    for (int i = 0; i < 5; ++i) {
        const int colon = rest.lastIndexOf(QLatin1Char(':'));
        fields[i] = rest.mid(colon + 1).toInt();
        rest = colon < 0 ? QString() : rest.left(colon);
    }
    fields[5] = rest.toInt();
    const int second = fields[0], minute = fields[1], hour = fields[2], day = fields[3], month = fields[4],
              year = fields[5];
    if (year < 1980 || year > 2054 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return;
    static constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024:03:15 14:30:05 gives 16060 days for 44 years, 11 leap days before 2024, 1 for 2024
    // itself, 59 for January and February and 14 for March, 16145 in all, hence 1394980205
    // seconds.
    int64_t days = 365 * int64_t(year - 1980);
    for (int y = 1980; y < year; ++y)
        days += y % 4 == 0;
    // The month table gives February 28 days, so the extra day counts from March on. Division by 4
    // is enough from 1980 to 2054, since 2000 was a leap year too; a wider range would need the
    // rule for centuries.
    if (year % 4 == 0 && month >= 3)
        ++days;
    for (int m = 0; m < month - 1; ++m)
        days += kMonthLengths[m];
    const int64_t seconds = (((days + day - 1) * 24 + hour) * 60 + minute) * 60 + second;
    // An int holds these seconds up to January 2048; later dates that passed the year check stay
    // -1.
    if (seconds <= INT32_MAX)
        m_iCaptureTime = int(seconds);
}

// The number carries no hemisphere; that stays in m_strGPSLatitudeRef. Without a position the text
// is empty.
QString CExposureMetadata::GetGPSPositionText() const
{
    return degreesText(m_strGPSLatitude);
}

QString CExposureMetadata::GetGPSLongitudeText() const
{
    return degreesText(m_strGPSLongitude);
}
