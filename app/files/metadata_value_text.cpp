#include "files/metadata_value_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace
{

// Bytes of one component of each metadata type; 0 for a type FreeImage gives no size.
uint32_t metadataComponentBytes(FREE_IMAGE_MDTYPE type)
{
    switch (type) {
    case FIDT_BYTE:
    case FIDT_ASCII:
    case FIDT_SBYTE:
    case FIDT_UNDEFINED:
        return 1;
    case FIDT_SHORT:
    case FIDT_SSHORT:
        return 2;
    case FIDT_LONG:
    case FIDT_SLONG:
    case FIDT_FLOAT:
    case FIDT_IFD:
    case FIDT_PALETTE:
        return 4;
    case FIDT_RATIONAL:
    case FIDT_SRATIONAL:
    case FIDT_DOUBLE:
    case FIDT_LONG8:
    case FIDT_SLONG8:
    case FIDT_IFD8:
        return 8;
    default:
        return 0;
    }
}

// How FreeImage's formatter of the two EXIF models reads the value of a tag it names
// (every other tag it writes component by component, as its type and count say).
enum class EExifRead {
    Short,            // the first component as an unsigned short, whatever the type
    Bytes,            // the first bytes, never more than the count
    Fraction,         // a fraction, reduced to lowest terms
    PositiveFraction, // the same, of a quantity that is never negative
    ShutterApex,      // a fraction whose whole part two is raised to by shifting
    ApertureApex,     // a fraction the square root of two is raised to
    SubjectDistance,  // a fraction whose numerator may mean "infinity" or "unknown"
};

struct SExifRead {
    uint16_t id;
    EExifRead read;
};

constexpr SExifRead kExifReads[] = {
    {0x0103, EExifRead::Short},            // Compression
    {0x0112, EExifRead::Short},            // Orientation
    {0x011A, EExifRead::PositiveFraction}, // XResolution
    {0x011B, EExifRead::PositiveFraction}, // YResolution
    {0x0128, EExifRead::Short},            // ResolutionUnit
    {0x0213, EExifRead::Short},            // YCbCrPositioning
    {0x829A, EExifRead::PositiveFraction}, // ExposureTime
    {0x829D, EExifRead::PositiveFraction}, // FNumber
    {0x8822, EExifRead::Short},            // ExposureProgram
    {0x8827, EExifRead::Short},            // ISOSpeedRatings
    {0x9101, EExifRead::Bytes},            // ComponentsConfiguration
    {0x9102, EExifRead::PositiveFraction}, // CompressedBitsPerPixel
    {0x9201, EExifRead::ShutterApex},      // ShutterSpeedValue
    {0x9202, EExifRead::ApertureApex},     // ApertureValue
    {0x9203, EExifRead::Fraction},         // BrightnessValue
    {0x9204, EExifRead::Fraction},         // ExposureBiasValue
    {0x9205, EExifRead::ApertureApex},     // MaxApertureValue
    {0x9206, EExifRead::SubjectDistance},  // SubjectDistance
    {0x9207, EExifRead::Short},            // MeteringMode
    {0x9208, EExifRead::Short},            // LightSource
    {0x9209, EExifRead::Short},            // Flash
    {0x920A, EExifRead::PositiveFraction}, // FocalLength
    {0xA001, EExifRead::Short},            // ColorSpace
    {0xA20E, EExifRead::PositiveFraction}, // FocalPlaneXResolution
    {0xA20F, EExifRead::PositiveFraction}, // FocalPlaneYResolution
    {0xA217, EExifRead::Short},            // SensingMethod
    {0xA300, EExifRead::Bytes},            // FileSource
    {0xA301, EExifRead::Bytes},            // SceneType
    {0xA401, EExifRead::Short},            // CustomRendered
    {0xA402, EExifRead::Short},            // ExposureMode
    {0xA403, EExifRead::Short},            // WhiteBalance
    {0xA405, EExifRead::Short},            // FocalLengthIn35mmFilm
    {0xA406, EExifRead::Short},            // SceneCaptureType
    {0xA407, EExifRead::Short},            // GainControl
    {0xA408, EExifRead::Short},            // Contrast
    {0xA409, EExifRead::Short},            // Saturation
    {0xA40A, EExifRead::Short},            // Sharpness
    {0xA40C, EExifRead::Short},            // SubjectDistanceRange
};

// GPSLatitude, GPSLongitude and GPSTimeStamp: three fractions of 24 bytes that FreeImage
// adds up to seconds and writes as "d:m:s.hh", whatever the value's type.
constexpr uint16_t kGpsTriples[] = {0x0002, 0x0004, 0x0007};
constexpr uint32_t kGpsTripleBytes = 24;

// The shutter speeds that can be exposures: from about a nanosecond (2^-30 s) to about
// twelve days (2^20 s).
constexpr int64_t kLargestShutterApex = 30;
constexpr int64_t kSmallestShutterApex = -20;
// The square root of two to this power is an f-number far beyond any lens.
constexpr int64_t kLargestApertureApex = 64;

QString tagText(FREE_IMAGE_MDMODEL model, FITAG *tag)
{
    const char *text = FreeImage_TagToString(model, tag);
    return text ? QString::fromUtf8(text) : QString();
}

// The text of a tag like this one holding the given value instead.
std::optional<QString> textOfValue(FREE_IMAGE_MDMODEL model, FITAG *tag, FREE_IMAGE_MDTYPE type, DWORD count,
                                   const void *value, DWORD length)
{
    FITAG *copy = FreeImage_CreateTag();
    if (!copy)
        return std::nullopt;
    std::optional<QString> text;
    FreeImage_SetTagID(copy, FreeImage_GetTagID(tag));
    FreeImage_SetTagType(copy, type);
    FreeImage_SetTagCount(copy, count);
    FreeImage_SetTagLength(copy, length);
    if (FreeImage_SetTagValue(copy, value))
        text = tagText(model, copy);
    FreeImage_DeleteTag(copy);
    return text;
}

struct SFraction {
    int64_t numerator, denominator;
};

// The first fraction of a RATIONAL or SRATIONAL value; nothing for any other type.
std::optional<SFraction> firstFraction(FREE_IMAGE_MDTYPE type, const uint8_t *value)
{
    if (type == FIDT_RATIONAL) {
        uint32_t parts[2];
        std::memcpy(parts, value, sizeof parts);
        return SFraction{parts[0], parts[1]};
    }
    if (type == FIDT_SRATIONAL) {
        int32_t parts[2];
        std::memcpy(parts, value, sizeof parts);
        return SFraction{parts[0], parts[1]};
    }
    return std::nullopt;
}

// In lowest terms with the sign in the numerator, as FreeImage reduces it, but in 64 bits:
// nothing for a denominator 0 or a part that still needs more than 31 bits.
std::optional<SFraction> reducedFraction(SFraction fraction)
{
    if (fraction.denominator == 0)
        return std::nullopt;
    const int64_t common = std::gcd(fraction.numerator, fraction.denominator);
    fraction.numerator /= common;
    fraction.denominator /= common;
    if (fraction.denominator < 0) {
        fraction.numerator = -fraction.numerator;
        fraction.denominator = -fraction.denominator;
    }
    if (std::llabs(fraction.numerator) > INT32_MAX || fraction.denominator > INT32_MAX)
        return std::nullopt;
    return fraction;
}

std::optional<QString> textOfFraction(FREE_IMAGE_MDMODEL model, FITAG *tag, FREE_IMAGE_MDTYPE type,
                                      const SFraction &fraction)
{
    const int32_t parts[2] = {int32_t(fraction.numerator), int32_t(fraction.denominator)};
    return textOfValue(model, tag, type, 1, parts, sizeof parts);
}

// The time of a shutter speed in lowest terms. A camera writes the speed rounded (12.966
// for 1/8000 s): the time is rounded as far as that leaves it certain, to the times a
// camera names.
std::optional<double> shutterApexSeconds(const SFraction &apex)
{
    if (apex.numerator > kLargestShutterApex * apex.denominator ||
        apex.numerator < kSmallestShutterApex * apex.denominator)
        return std::nullopt;
    if (apex.numerator % apex.denominator == 0)
        return std::ldexp(1.0, int(-apex.numerator / apex.denominator));
    const double seconds = std::exp2(-double(apex.numerator) / double(apex.denominator));
    if (seconds >= 10.0)
        return std::round(seconds);
    if (seconds >= 1.0)
        return std::round(seconds * 10.0) / 10.0;
    // Below a second the fraction of a whole denominator, of three figures at most; from a
    // quarter of a second on, where that is no such fraction, tenths (0.4 s, 0.6 s).
    const double perSecond = 1.0 / seconds;
    const double nearest = std::round(perSecond);
    if (perSecond < 4.0 && std::fabs(perSecond - nearest) > 0.02 * nearest)
        return std::round(seconds * 10.0) / 10.0;
    if (perSecond < 100.0)
        return 1.0 / nearest;
    const double scale = std::pow(10.0, std::floor(std::log10(perSecond)) - 2.0);
    return 1.0 / (std::round(perSecond / scale) * scale);
}

std::optional<QString> exifText(FREE_IMAGE_MDMODEL model, FITAG *tag, EExifRead read, const uint8_t *value)
{
    const FREE_IMAGE_MDTYPE type = FreeImage_GetTagType(tag);
    switch (read) {
    case EExifRead::Short: {
        // A small number written as a BYTE or a LONG is read as what it is.
        uint32_t number = 0;
        if (type == FIDT_SHORT)
            return tagText(model, tag);
        if (type == FIDT_BYTE)
            number = value[0];
        else if (type == FIDT_LONG)
            std::memcpy(&number, value, sizeof number);
        else
            return std::nullopt;
        if (number > 0xFFFF)
            return std::nullopt;
        const uint16_t shortNumber = uint16_t(number);
        return textOfValue(model, tag, FIDT_SHORT, 1, &shortNumber, sizeof shortNumber);
    }
    case EExifRead::Bytes:
        return tagText(model, tag);
    case EExifRead::SubjectDistance: {
        const std::optional<SFraction> distance = firstFraction(type, value);
        if (!distance)
            return std::nullopt;
        // A numerator of all ones is "Infinity" and 0 "Distance unknown", whatever the
        // denominator; both are passed on with the denominator 1, which FreeImage
        // reduces by without dividing.
        if ((type == FIDT_RATIONAL && distance->numerator == 0xFFFFFFFF) || distance->numerator == 0) {
            const uint32_t parts[2] = {uint32_t(distance->numerator), 1};
            return textOfValue(model, tag, type, 1, parts, sizeof parts);
        }
        const std::optional<SFraction> reduced = reducedFraction(*distance);
        if (!reduced || reduced->numerator < 0)
            return std::nullopt;
        return textOfFraction(model, tag, type, *reduced);
    }
    case EExifRead::Fraction:
    case EExifRead::PositiveFraction:
    case EExifRead::ShutterApex:
    case EExifRead::ApertureApex: {
        const std::optional<SFraction> fraction = firstFraction(type, value);
        if (!fraction)
            return std::nullopt;
        const std::optional<SFraction> reduced = reducedFraction(*fraction);
        if (!reduced)
            return std::nullopt;
        if (read == EExifRead::PositiveFraction && reduced->numerator < 0)
            return std::nullopt;
        if (read == EExifRead::ShutterApex) {
            const std::optional<double> seconds = shutterApexSeconds(*reduced);
            if (!seconds)
                return std::nullopt;
            return ShutterTimeText(float(*seconds));
        }
        if (read == EExifRead::ApertureApex &&
            std::llabs(reduced->numerator) > kLargestApertureApex * reduced->denominator)
            return std::nullopt;
        return textOfFraction(model, tag, type, *reduced);
    }
    }
    return std::nullopt;
}

std::optional<QString> gpsTripleText(FREE_IMAGE_MDMODEL model, FITAG *tag, const uint8_t *value)
{
    if (FreeImage_GetTagType(tag) != FIDT_RATIONAL)
        return std::nullopt;
    uint32_t parts[6];
    std::memcpy(parts, value, sizeof parts);
    // Degrees (or hours), minutes and seconds in seconds, as FreeImage adds them; its
    // whole degrees and minutes must fit an int.
    double seconds = 0.0;
    const double unit[3] = {3600.0, 60.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        if (parts[2 * i + 1] == 0)
            return std::nullopt;
        seconds += double(parts[2 * i]) / double(parts[2 * i + 1]) * unit[i];
    }
    if (seconds / 60.0 >= double(INT32_MAX))
        return std::nullopt;
    return tagText(model, tag);
}

} // namespace

std::optional<QString> MetadataValueText(FREE_IMAGE_MDMODEL model, FITAG *tag)
{
    if (!tag)
        return std::nullopt;
    const auto *value = static_cast<const uint8_t *>(FreeImage_GetTagValue(tag));
    const uint64_t count = FreeImage_GetTagCount(tag);
    const uint64_t length = FreeImage_GetTagLength(tag);
    const uint32_t width = metadataComponentBytes(FreeImage_GetTagType(tag));
    if (!value || width == 0 || length < count * width)
        return std::nullopt;
    const WORD id = FreeImage_GetTagID(tag);
    if (model == FIMD_EXIF_MAIN || model == FIMD_EXIF_EXIF) {
        for (const SExifRead &known : kExifReads)
            if (known.id == id)
                return count == 0 ? std::nullopt : exifText(model, tag, known.read, value);
    } else if (model == FIMD_EXIF_GPS && length == kGpsTripleBytes) {
        for (const uint16_t triple : kGpsTriples)
            if (triple == id)
                return count == 3 ? gpsTripleText(model, tag, value) : std::nullopt;
    }
    return tagText(model, tag);
}

QString ShutterTimeText(float seconds, const QString &unit)
{
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return QStringLiteral("---");
    // Rounded, not truncated: 1/125 in single precision is 124.99999. At most about 2^31:
    // no wider than the long it goes into on any system.
    const float perSecond = 1.0f / seconds;
    const long denominator = std::lround(std::fmin(perSecond, 2147483520.0f));
    // Below a second the fraction a camera names, unless the time is none (0.8 s is no
    // 1/1 s): those are shown in seconds, as cameras show them.
    if (seconds < 1.0f && denominator >= 2 &&
        (denominator >= 4 || std::fabs(perSecond - float(denominator)) <= 0.01f * float(denominator)))
        return QStringLiteral("1/%1 ").arg(denominator) + unit;
    // Whole seconds of a long time, never in powers of ten.
    const QString shown = seconds >= 100000.0f ? QString::number(std::llround(double(seconds)))
                                               : QString::number(double(seconds), 'g', 6);
    return shown + QLatin1Char(' ') + unit;
}

std::optional<double> ShutterSpeedSeconds(FITAG *tag)
{
    if (!tag || FreeImage_GetTagCount(tag) < 1 || FreeImage_GetTagLength(tag) < 8 || !FreeImage_GetTagValue(tag))
        return std::nullopt;
    const std::optional<SFraction> fraction =
        firstFraction(FreeImage_GetTagType(tag), static_cast<const uint8_t *>(FreeImage_GetTagValue(tag)));
    const std::optional<SFraction> reduced = fraction ? reducedFraction(*fraction) : std::nullopt;
    return reduced ? shutterApexSeconds(*reduced) : std::nullopt;
}
