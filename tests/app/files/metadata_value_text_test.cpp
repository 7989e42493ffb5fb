// The texts of metadata values from any file: what FreeImage writes for a well-formed
// value, and no text for a value its formatter would read beyond, divide by zero with or
// overflow on (each of those crashed or misread before the check).

#include "files/metadata_value_text.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace metadata_value_text_test
{

struct STagDeleter {
    void operator()(FITAG *tag) const { FreeImage_DeleteTag(tag); }
};
using Tag = std::unique_ptr<FITAG, STagDeleter>;

Tag MakeTag(WORD id, FREE_IMAGE_MDTYPE type, DWORD count, const QByteArray &value)
{
    Tag tag(FreeImage_CreateTag());
    FreeImage_SetTagID(tag.get(), id);
    FreeImage_SetTagKey(tag.get(), "Key");
    FreeImage_SetTagType(tag.get(), type);
    FreeImage_SetTagCount(tag.get(), count);
    FreeImage_SetTagLength(tag.get(), DWORD(value.size()));
    const bool set = FreeImage_SetTagValue(tag.get(), value.constData());
    EXPECT_TRUE(set || value.isEmpty());
    return tag;
}

QByteArray Words(std::initializer_list<uint32_t> words)
{
    QByteArray bytes;
    for (uint32_t word : words)
        bytes.append(reinterpret_cast<const char *>(&word), sizeof word);
    return bytes;
}

QByteArray Short(uint16_t number)
{
    return QByteArray(reinterpret_cast<const char *>(&number), sizeof number);
}

constexpr uint32_t kMinInt = 0x80000000u; // -2^31 as a signed part
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;

TEST(MetadataValueText, HostileValuesHaveNoTextAndTheRestReadAsFreeImageWritesThem)
{
    const struct {
        const char *name;
        FREE_IMAGE_MDMODEL model;
        WORD id;
        FREE_IMAGE_MDTYPE type;
        DWORD count;
        QByteArray value;
        const char *text; // null: no text
    } cases[] = {
        // ExposureBiasValue: -2^31 / -1 stopped FreeImage's reduction with SIGFPE.
        {"bias -2^31/-1", FIMD_EXIF_EXIF, 0x9204, FIDT_SRATIONAL, 1, Words({kMinInt, kMinusOne}), nullptr},
        {"bias -1/3", FIMD_EXIF_EXIF, 0x9204, FIDT_SRATIONAL, 1, Words({kMinusOne, 3}), "-1/3"},
        {"bias 2/-6", FIMD_EXIF_EXIF, 0x9204, FIDT_SRATIONAL, 1, Words({2, uint32_t(-6)}), "-1/3"},
        {"bias -2^31/2", FIMD_EXIF_EXIF, 0x9204, FIDT_SRATIONAL, 1, Words({kMinInt, 2}), "-1073741824"},
        {"bias 1/0", FIMD_EXIF_EXIF, 0x9204, FIDT_SRATIONAL, 1, Words({1, 0}), nullptr},
        {"exposure 1/125", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({1, 125}), "1/125 sec"},
        {"exposure 10/1250", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({10, 1250}), "1/125 sec"},
        // Unsigned parts beyond 31 bits: FreeImage would read them as negative.
        {"exposure 3e9/1e9", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({3000000000u, 1000000000u}), "3 sec"},
        {"exposure 2^32-1", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({kMinusOne, 1}), nullptr},
        {"exposure 2^31/2^32-1", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({kMinInt, kMinusOne}), nullptr},
        {"exposure 1/0", FIMD_EXIF_EXIF, 0x829A, FIDT_RATIONAL, 1, Words({1, 0}), nullptr},
        {"exposure negative", FIMD_EXIF_EXIF, 0x829A, FIDT_SRATIONAL, 1, Words({kMinusOne, 125}), nullptr},
        {"f-number 56/10", FIMD_EXIF_EXIF, 0x829D, FIDT_RATIONAL, 1, Words({56, 10}), "F5.6"},
        {"f-number as a SHORT", FIMD_EXIF_EXIF, 0x829D, FIDT_SHORT, 1, Short(8), nullptr},
        {"x resolution 300", FIMD_EXIF_MAIN, 0x011A, FIDT_RATIONAL, 1, Words({300, 1}), "300"},
        // ShutterSpeedValue, -log2 of the time: every time a camera writes reads as the
        // exposure times do, rounded as far as the written value leaves it certain, where
        // FreeImage shifted 1 by the whole part (1/64 s for 1/120 s, nothing from 1 s on).
        {"shutter 7", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({7, 1}), "1/128 sec"},
        {"shutter 12.966", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({12966, 1000}), "1/8000 sec"},
        {"shutter 6.906", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({6906, 1000}), "1/120 sec"},
        {"shutter 1.585", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({1585, 1000}), "1/3 sec"},
        {"shutter 0.678", FIMD_EXIF_EXIF, 0x9201, FIDT_RATIONAL, 1, Words({678, 1000}), "0.6 sec"},
        {"shutter 0", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({0, 1}), "1 sec"},
        {"shutter -1/3", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({kMinusOne, 3}), "1.3 sec"},
        {"shutter -3", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({uint32_t(-3), 1}), "8 sec"},
        {"shutter -4.907", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({uint32_t(-4907), 1000}), "30 sec"},
        {"shutter -20", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({uint32_t(-20), 1}), "1048576 sec"},
        {"shutter 30", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({30, 1}), "1/1073741824 sec"},
        // No exposure: shorter than a nanosecond, longer than twelve days, no fraction.
        {"shutter 40", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({40, 1}), nullptr},
        {"shutter -21", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({uint32_t(-21), 1}), nullptr},
        {"shutter -3 unsigned", FIMD_EXIF_EXIF, 0x9201, FIDT_RATIONAL, 1, Words({uint32_t(-3), 1}), nullptr},
        {"shutter 1/0", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({1, 0}), nullptr},
        {"shutter -2^31/-1", FIMD_EXIF_EXIF, 0x9201, FIDT_SRATIONAL, 1, Words({kMinInt, kMinusOne}), nullptr},
        {"shutter as a SHORT", FIMD_EXIF_EXIF, 0x9201, FIDT_SHORT, 1, Short(7), nullptr},
        {"aperture 5", FIMD_EXIF_EXIF, 0x9202, FIDT_RATIONAL, 1, Words({5, 1}), "F5.7"},
        {"aperture 5/0", FIMD_EXIF_EXIF, 0x9202, FIDT_RATIONAL, 1, Words({5, 0}), nullptr},
        {"aperture 100000", FIMD_EXIF_EXIF, 0x9202, FIDT_RATIONAL, 1, Words({100000, 1}), nullptr},
        {"distance infinity", FIMD_EXIF_EXIF, 0x9206, FIDT_RATIONAL, 1, Words({kMinusOne, kMinInt}), "Infinity"},
        {"distance unknown", FIMD_EXIF_EXIF, 0x9206, FIDT_RATIONAL, 1, Words({0, 0}), "Distance unknown"},
        {"distance 1.234", FIMD_EXIF_EXIF, 0x9206, FIDT_RATIONAL, 1, Words({1234, 1000}), "1.234 meters"},
        {"distance 1/0", FIMD_EXIF_EXIF, 0x9206, FIDT_RATIONAL, 1, Words({1, 0}), nullptr},
        // Shorts that a file writes as BYTE or LONG: FreeImage reads two bytes from one.
        {"program SHORT", FIMD_EXIF_EXIF, 0x8822, FIDT_SHORT, 1, Short(2), "Program normal"},
        {"program BYTE", FIMD_EXIF_EXIF, 0x8822, FIDT_BYTE, 1, QByteArray("\2", 1), "Program normal"},
        {"program LONG", FIMD_EXIF_EXIF, 0x8822, FIDT_LONG, 1, Words({2}), "Program normal"},
        {"program LONG too large", FIMD_EXIF_EXIF, 0x8822, FIDT_LONG, 1, Words({70000}), nullptr},
        {"program SSHORT", FIMD_EXIF_EXIF, 0x8822, FIDT_SSHORT, 1, Short(2), nullptr},
        {"ISO BYTE", FIMD_EXIF_EXIF, 0x8827, FIDT_BYTE, 1, QByteArray("\xC8", 1), "200"},
        {"flash BYTE", FIMD_EXIF_EXIF, 0x9209, FIDT_BYTE, 1, QByteArray("\x10", 1),
         "Flash did not fire, compulsory flash mode"},
        {"orientation BYTE", FIMD_EXIF_MAIN, 0x0112, FIDT_BYTE, 1, QByteArray("\1", 1), "top, left side"},
        {"metering no count", FIMD_EXIF_EXIF, 0x9207, FIDT_SHORT, 0, QByteArray(), nullptr},
        // GPS positions and times: three fractions added up in seconds.
        {"latitude", FIMD_EXIF_GPS, 0x0002, FIDT_RATIONAL, 3, Words({10, 1, 20, 1, 3000, 100}), "10:20:30.00"},
        {"time stamp", FIMD_EXIF_GPS, 0x0007, FIDT_RATIONAL, 3, Words({18, 1, 42, 1, 5, 1}), "18:42:5.00"},
        {"latitude 0 minutes/0", FIMD_EXIF_GPS, 0x0002, FIDT_RATIONAL, 3, Words({10, 1, 20, 0, 30, 1}), nullptr},
        {"latitude beyond an int", FIMD_EXIF_GPS, 0x0002, FIDT_RATIONAL, 3,
         Words({kMinusOne, 1, kMinusOne, 1, kMinusOne, 1}), nullptr},
        {"latitude as bytes", FIMD_EXIF_GPS, 0x0002, FIDT_BYTE, 24, QByteArray(24, '\1'), nullptr},
        // Any other tag is written component by component, a fraction as it stands.
        {"maker note fraction", FIMD_EXIF_MAKERNOTE, 0x0001, FIDT_RATIONAL, 2, Words({1, 0, 3, 4}), "1/0 3/4"},
        {"text", FIMD_EXIF_MAIN, 0x010F, FIDT_ASCII, 4, QByteArray("Cam", 4), "Cam"},
    };
    for (const auto &c : cases) {
        const Tag tag = MakeTag(c.id, c.type, c.count, c.value);
        const std::optional<QString> text = MetadataValueText(c.model, tag.get());
        if (c.text)
            EXPECT_EQ(text.value_or(QStringLiteral("(none)")), QString::fromLatin1(c.text)) << c.name;
        else
            EXPECT_FALSE(text.has_value()) << c.name << ": " << text->toStdString();
    }
}

TEST(MetadataValueText, AValueShorterThanItsCountSaysHasNoText)
{
    // A count raised after the value was set: the formatter would read eight shorts of one.
    const Tag tag = MakeTag(0xFFFF, FIDT_SHORT, 1, Short(7));
    ASSERT_EQ(MetadataValueText(FIMD_EXIF_MAKERNOTE, tag.get()).value_or(QString()), QStringLiteral("7"));
    FreeImage_SetTagCount(tag.get(), 8);
    EXPECT_FALSE(MetadataValueText(FIMD_EXIF_MAKERNOTE, tag.get()).has_value());

    // A tag without a value (FreeImage refuses one whose length its count does not give).
    Tag empty(FreeImage_CreateTag());
    FreeImage_SetTagID(empty.get(), 0x8827);
    FreeImage_SetTagType(empty.get(), FIDT_SHORT);
    FreeImage_SetTagCount(empty.get(), 1);
    EXPECT_FALSE(MetadataValueText(FIMD_EXIF_EXIF, empty.get()).has_value());
    EXPECT_FALSE(MetadataValueText(FIMD_EXIF_EXIF, nullptr).has_value());
}

} // namespace metadata_value_text_test
