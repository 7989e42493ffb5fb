// Keys of a project from elsewhere: read typed and bounded, with every missing required
// key and every unusable value named as a problem; and the files a participant names
// stay inside the project's data folder.

#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cmath>

namespace project_keys_test {

// The values are written through one QSettings object and read back through CProjectKeys. Each
// refused read returns the caller's default and adds one entry to a problem list shared through
// IProject, which the end of the test compares as a whole.
TEST(ProjectKeys, ValuesOfTheWrongTypeOrRangeGiveTheDefaultAndAreNamed)
{
    {
        QSettings settings(QStringLiteral("keys.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Int/good"), 42);
        settings.setValue(QStringLiteral("Int/text"), QStringLiteral("forty"));
        settings.setValue(QStringLiteral("Int/fraction"), QStringLiteral("4.5"));
        settings.setValue(QStringLiteral("Int/list"), QStringList{QStringLiteral("1"), QStringLiteral("2")});
        settings.setValue(QStringLiteral("UInt/negative"), -1);
        settings.setValue(QStringLiteral("UInt/huge"), QStringLiteral("99999999999"));
        settings.setValue(QStringLiteral("Float/good"), 0.25f);
        settings.setValue(QStringLiteral("Float/text"), QStringLiteral("0.75"));
        settings.setValue(QStringLiteral("Float/nan"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("Float/high"), 3.0f);
        settings.setValue(QStringLiteral("Bool/yes"), true);
        settings.setValue(QStringLiteral("Bool/one"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("Bool/maybe"), QStringLiteral("maybe"));
        // The comma matters because an INI value with a bare comma reads as a list. The path has
        // to come back as one string, unlike Int/list above.
        settings.setValue(QStringLiteral("String/good"), QStringLiteral("/p/a, b.tif"));
        // Stored as a float, not as text, so String has to refuse it instead of formatting it as
        // "7.5".
        settings.setValue(QStringLiteral("String/number"), 7.5f);
    }
    // The block above has ended by now, and the writer's destructor has flushed its values to
    // keys.ini.
    const QSettings settings(QStringLiteral("keys.ini"), QSettings::IniFormat);
    const CProjectKeys keys(settings);
    // The problem list is static and outlives single tests, so it is emptied before an exact
    // comparison.
    IProject::ClearProblems();
    using P = CProjectKeys;
    EXPECT_EQ(keys.Int(QStringLiteral("Int/good"), -1), 42);
    // 42 lies one above the upper limit of 41. The default of -1 comes back although it is itself
    // outside 0 to 41, so defaults are not held to the range.
    EXPECT_EQ(keys.Int(QStringLiteral("Int/good"), -1, P::Required, 0, 41), -1);
    EXPECT_EQ(keys.Int(QStringLiteral("Int/text"), -1), -1);
    EXPECT_EQ(keys.Int(QStringLiteral("Int/fraction"), -1), -1);
    EXPECT_EQ(keys.Int(QStringLiteral("Int/list"), -1), -1);
    // A missing key that is not marked Required gives its default silently: Int/missing is absent
    // from the expected problems.
    EXPECT_EQ(keys.Int(QStringLiteral("Int/missing"), 5), 5);
    EXPECT_EQ(keys.UInt(QStringLiteral("UInt/negative"), 3), 3u);
    // 99999999999 exceeds 4294967295, the largest 32-bit unsigned value, and must be refused
    // rather than cut down to its low bits.
    EXPECT_EQ(keys.UInt(QStringLiteral("UInt/huge"), 3), 3u);
    EXPECT_EQ(keys.Float(QStringLiteral("Float/good"), -1.0f), 0.25f);
    EXPECT_EQ(keys.Float(QStringLiteral("Float/text"), -1.0f), 0.75f);
    // Qt converts the text "nan" to a float without reporting an error, so a successful conversion
    // alone is not enough to accept a value.
    EXPECT_EQ(keys.Float(QStringLiteral("Float/nan"), -1.0f), -1.0f);
    EXPECT_EQ(keys.Float(QStringLiteral("Float/high"), -1.0f, P::Optional, 0.0f, 1.0f), -1.0f);
    EXPECT_TRUE(keys.Bool(QStringLiteral("Bool/yes"), false));
    EXPECT_TRUE(keys.Bool(QStringLiteral("Bool/one"), false));
    EXPECT_FALSE(keys.Bool(QStringLiteral("Bool/maybe"), false));
    EXPECT_EQ(keys.String(QStringLiteral("String/good")), QStringLiteral("/p/a, b.tif"));
    EXPECT_EQ(keys.String(QStringLiteral("String/number"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(keys.String(QStringLiteral("String/missing"), QStringLiteral("none"), P::Required),
              QStringLiteral("none"));

    // The order is that of the reads above, and the comparison is exact, so moving or adding a
    // failing read means changing this list too.
    const QStringList expected = {
        P::InvalidText(QStringLiteral("Int/good")),       P::InvalidText(QStringLiteral("Int/text")),
        P::InvalidText(QStringLiteral("Int/fraction")),   P::InvalidText(QStringLiteral("Int/list")),
        P::InvalidText(QStringLiteral("UInt/negative")),  P::InvalidText(QStringLiteral("UInt/huge")),
        P::InvalidText(QStringLiteral("Float/nan")),      P::InvalidText(QStringLiteral("Float/high")),
        P::InvalidText(QStringLiteral("Bool/maybe")),     P::InvalidText(QStringLiteral("String/number")),
        P::MissingText(QStringLiteral("String/missing")),
    };
    EXPECT_EQ(IProject::LoadProblems(), expected);
    EXPECT_TRUE(P::InvalidText(QStringLiteral("Int/good")).contains(QStringLiteral("Int/good")));
}

TEST(ProjectKeys, DataFilesStayInsideTheDataFolder)
{
    QDir().mkpath(QStringLiteral("keys.quillmeredata"));
    QFile secret(QStringLiteral("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("keys.quillmeredata"));
    // The name CMap0000.dat looks harmless, but the link leads out of the data folder, so checking
    // the name's text alone would let it through.
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("secret.txt")),
                            folder + QStringLiteral("/CMap0000.dat")));
    // The target does not exist, so an existence check reports this name as free, just like
    // new.dat, although writing to it would follow the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), folder + QStringLiteral("/broken.dat")));
    QFile own(folder + QStringLiteral("/own.dat"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();

    // new.dat is accepted without existing, as a save needs to create files. Backslashes and drive
    // prefixes are refused on every platform, even where they are legal in a file name.
    const struct {
        const char *name;
        bool inside;
    } cases[] = {
        {"new.dat", true},     {"own.dat", true},  {"../secret.txt", false},
        {"..", false},         {"", false},        {"/etc/passwd", false},
        {"a\\b.dat", false},   {"C:x.dat", false}, {"CMap0000.dat", false},
        {"broken.dat", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = IProject::DataFilePath(folder, QString::fromLatin1(c.name));
        // An empty path is how DataFilePath signals a refusal.
        EXPECT_EQ(!path.isEmpty(), c.inside);
        if (c.inside) {
            EXPECT_EQ(path, folder + QLatin1Char('/') + QLatin1String(c.name));
        }
    }
}

} // namespace project_keys_test
