/*
 * Tests helpers that translate and shorten texts, format memory sizes, handle files and the user
 * folder, and check pixmaps and mouse buttons. In the translation cases the key itself comes back,
 * so the expected texts are the keys. The width test measures with the font it passes to the
 * helper, so it does not depend on which font the machine has. The file test creates and removes
 * its own file in the current directory.
 */
#include "foundation/Helper/text_utilities.h"
#include "foundation/Helper/user_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPixmap>

namespace text_utilities_test {

using namespace Helper;

TEST(HelperText, TranslateKeepsKeysWithoutTranslation)
{
    EXPECT_EQ(Translate(QString(), QStringLiteral("Ja")), QString());
    EXPECT_EQ(Translate(QStringLiteral("ctx"), QString()), QString());
    EXPECT_EQ(Translate(QStringLiteral("ctx"), QStringLiteral("Ja")), QStringLiteral("Ja"));
    // German keys with umlauts come back intact.
    EXPECT_EQ(Translate(QStringLiteral("ctx"), QStringLiteral("Körnung glätten")), QStringLiteral("Körnung glätten"));

    EXPECT_EQ(TranslateList(QStringLiteral("ctx"), QStringLiteral("a;b"), QStringLiteral(";"), QStringLiteral(", ")),
              QStringLiteral("a, b"));
    // An empty part keeps its place, so the joining text still stands in front of b.
    EXPECT_EQ(TranslateList(QStringLiteral("ctx"), QStringLiteral(";b"), QStringLiteral(";"), QStringLiteral(", ")),
              QStringLiteral(", b"));
    EXPECT_EQ(TranslateList(QStringLiteral("ctx"), QStringLiteral("a;b"), QStringLiteral(";"), QString()),
              QStringLiteral("ab"));
    // Without a separator the list cannot be split, and the result is empty rather than the whole
    // text.
    EXPECT_EQ(TranslateList(QStringLiteral("ctx"), QStringLiteral("a;b"), QString(), QStringLiteral(",")), QString());
}

TEST(HelperText, ElideMiddle)
{
    const QString text = QStringLiteral("abcdefgh");
    const QString dots = QStringLiteral("...");
    struct Case {
        int n;
        const char *expected;
    };
    // The number counts the kept characters, with the dots on top: 5 keeps 2 in front and 3 at the
    // end, the odd one going to the end. One character cannot stand on both sides, so 1 gives an
    // empty text, while a text that already fits comes back whole.
    for (const Case &c :
         {Case{5, "ab...fgh"}, Case{2, "a...h"}, Case{1, ""}, Case{0, ""}, Case{8, "abcdefgh"}, Case{20, "abcdefgh"}})
        EXPECT_EQ(ElideMiddle(text, dots, c.n), QString::fromLatin1(c.expected)) << c.n;

    const QFont font;
    const QFontMetrics metrics(font);
    const QString longText = QStringLiteral("a rather long file name that will not fit.tif");
    // Half of the measured width makes shortening necessary whatever the font.
    const int width = metrics.horizontalAdvance(longText) / 2;
    const QString elided = ElideMiddleToWidth(longText, dots, font, width);
    EXPECT_TRUE(elided.contains(dots));
    // The result keeps a reserve of two average characters below the given width.
    EXPECT_LE(metrics.horizontalAdvance(elided), width - 2 * metrics.averageCharWidth());
    EXPECT_TRUE(elided.endsWith(QStringLiteral(".tif")));
    EXPECT_EQ(ElideMiddleToWidth(QStringLiteral("ab"), dots, font, 1000), QStringLiteral("ab"));
    // One pixel has no room even for the dots, so nothing is returned.
    EXPECT_EQ(ElideMiddleToWidth(longText, dots, font, 1), QString());
}

TEST(HelperText, FormatMemorySize)
{
    struct Case {
        quint64 bytes;
        const char *expected;
    };
    // 1 MB is 1048576 bytes. 999 MB stays in MB, but 1000 MB already shows as GB: 1000 / 1024 =
    // 0.98 rounds to 1, and 2348 / 1024 = 2.29 to 2.3.
    for (const Case &c : {Case{1572864, "1.5 MB"}, Case{1048576000, "1 GB"}, Case{0, "0 MB"},
                          Case{1048576ull * 999, "999 MB"}, Case{1048576ull * 2048 + 1048576ull * 300, "2.3 GB"}})
        EXPECT_EQ(FormatMemorySize(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
}

TEST(HelperFiles, ExistenceRemovalAndUserFolder)
{
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(RemoveFile(QStringLiteral("missing.txt")));
    QFile file(QStringLiteral("present.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(FileExists(QStringLiteral("present.txt")));
    EXPECT_TRUE(RemoveFile(QStringLiteral("present.txt")));
    EXPECT_FALSE(FileExists(QStringLiteral("present.txt")));

    const QString folder = UserFolder();
    // The path ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(folder, QDir::homePath() + QStringLiteral("/Quillmere 7/"));
    EXPECT_TRUE(QDir(folder).exists());

    QPixmap empty;
    const QPixmap filled(4, 4);
    EXPECT_FALSE(IsValidPixmap(nullptr));
    EXPECT_FALSE(IsValidPixmap(&empty));
    // No pixel was ever drawn into it: having a size is enough to be valid.
    EXPECT_TRUE(IsValidPixmap(&filled));
    // Other buttons held at the same time do not matter.
    EXPECT_TRUE(IsLeftButtonHeld(Qt::LeftButton | Qt::RightButton));
    EXPECT_FALSE(IsLeftButtonHeld(Qt::RightButton));
}

} // namespace text_utilities_test
