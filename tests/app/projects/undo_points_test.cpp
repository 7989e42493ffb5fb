// Undo points on disk: the preview's fit on its canvas, the storage limits' estimate of
// the oldest points to remove, and the removal of one level with the later ones moved
// down.

#include "projects/undo_points.h"

#include "app/files/file_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace undo_points_test {

TEST(UndoPoints, ThePreviewShrinksOnBothSidesUntilItFitsAndIsNeverEnlarged)
{
    const struct {
        int width, height, fitWidth, fitHeight;
    } cases[] = {
        {400, 300, 400, 300},   // fits already
        {6000, 2000, 640, 213}, // bands above and below
        {4000, 6000, 320, 480},
        {641, 480, 640, 479}, // both sides shrink by the same factor
        {0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Starting at -1 makes the 0 x 0 row meaningful: the call has to write both results even
        // for an empty picture.
        int width = -1, height = -1;
        UndoPoints::FitToCanvas(c.width, c.height, 640, 480, &width, &height);
        EXPECT_EQ(width, c.fitWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.fitHeight) << c.width << " x " << c.height;
    }
}

// Levels count from 0, so a highest level of 5 means six points. Each point is taken to be of
// average size: with 3 GB used by six points and 2 GB missing, 2 / 0.5 = 4 points go, which
// outweighs the one point over the level limit. A shortage smaller than one point gives 0, while
// -1 means that nothing is to be done. An unknown free space or the lack of undo files gives -1
// even where the level limit is exceeded.
TEST(UndoPoints, TheLimitsEstimateTheOldestPointsToRemove)
{
    constexpr int kAny = 0x7FFFFFF;
    const struct {
        const char *name;
        int highest, maxLevels;
        double minFree, used, free;
        int expected;
    } cases[] = {
        {"six points, five kept", 5, 5, 1.0, 3.0, 100.0, 1},
        {"ten points, five kept", 9, 5, 1.0, 3.0, 100.0, 5},
        {"within the level limit", 3, 5, 1.0, 3.0, 100.0, -1},
        {"any number never triggers", 200, kAny, 1.0, 3.0, 100.0, -1},
        {"half a GB missing, points of 0.5 GB", 3, 10, 10.0, 2.0, 9.5, 1},
        {"less than one point missing", 3, 10, 10.0, 2.0, 9.9, 0},
        {"missing space beyond the level limit", 5, 5, 10.0, 3.0, 8.0, 4},
        {"one point stays whatever the limits", 0, 1, 1000.0, 3.0, 0.5, -1},
        {"free space unknown", 5, 1, 10.0, 3.0, -1.0, -1},
        {"no undo files", 5, 1, 10.0, -1.0 / 1073741824.0, 5.0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UndoPoints::CountPointsToRemove(c.highest, c.maxLevels, c.minFree, c.used, c.free), c.expected)
            << c.name;
}

TEST(UndoPoints, RemovingALevelMovesTheLaterOnesDownAndMeasuresWhatIsLeft)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    // The trailing slash is needed because level folder names are appended to this string
    // directly.
    const QString folder = user.path() + QLatin1Char('/');
    EXPECT_LT(UndoPoints::UsedSpaceGB(folder, 3), 0.0) << "no undo files";
    for (int level = 0; level < 4; ++level) {
        ASSERT_TRUE(QDir().mkpath(UndoPoints::Folder(folder, level) + QStringLiteral("undo.quillmeredata")));
        QFile mark(UndoPoints::Folder(folder, level) + QStringLiteral("undo.quillmeredata/mark"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        // Level n holds n + 1 copies of its own digit, so both the content and the size tell which
        // level a folder came from after the move.
        mark.write(QByteArray(level + 1, char('0' + level)));
    }
    // The measured sum lies one byte below the real 10 bytes. The same offset makes a folder
    // without undo files come out negative, as in the "no undo files" row of the limits test.
    EXPECT_DOUBLE_EQ(UndoPoints::UsedSpaceGB(folder, 3), (1 + 2 + 3 + 4 - 1) / 1073741824.0);

    EXPECT_TRUE(UndoPoints::RemoveLevel(folder, 1, 3));
    // A missing file reads as empty, which matches none of the expected marks.
    const auto mark = [&](int level) {
        QFile file(UndoPoints::Folder(folder, level) + QStringLiteral("undo.quillmeredata/mark"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(mark(0), QByteArray("0"));
    EXPECT_EQ(mark(1), QByteArray("222"));
    EXPECT_EQ(mark(2), QByteArray("3333"));
    EXPECT_FALSE(QFileInfo::exists(UndoPoints::Folder(folder, 3)));
    EXPECT_EQ(UndoPoints::ProjectPath(folder, 2), folder + QStringLiteral("temp2/undo.quillmereProject"));
}

// Removal is all or nothing: when a later folder fails to move, the moves already made are taken
// back and the deleted level returns to its place.
TEST(UndoPoints, ALevelWhoseRowCannotCloseLeavesEveryFolderWhereItWas)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString folder = user.path() + QLatin1Char('/');
    for (int level = 0; level < 4; ++level) {
        ASSERT_TRUE(QDir().mkpath(UndoPoints::Folder(folder, level)));
        QFile mark(UndoPoints::Folder(folder, level) + QStringLiteral("mark"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write(QByteArray(1, char('0' + level)));
    }
    // One character per level in order, with "-" for a missing mark. A removal that stopped
    // halfway without going back would read "02-3": level 2 moved into place 1, place 2 empty,
    // level 3 unmoved.
    const auto marks = [&] {
        QByteArray all;
        for (int level = 0; level < 4; ++level) {
            QFile mark(UndoPoints::Folder(folder, level) + QStringLiteral("mark"));
            all += mark.open(QIODevice::ReadOnly) ? mark.readAll() : QByteArray("-");
        }
        return all;
    };
    // The last folder cannot move down, after the one above the deleted level already has.
    {
        qm_test::ScopedReadOnlyFolder fixed(UndoPoints::Folder(folder, 3));
        // Without a folder that really refuses to move, the removal would succeed and the failure
        // path would go untested.
        if (!fixed.Holds())
            GTEST_SKIP() << "the folder stays writable here";
        QString cause;
        EXPECT_FALSE(UndoPoints::RemoveLevel(folder, 1, 3, &cause));
        // The folder that would not move, and why.
        EXPECT_EQ(cause, folder + QStringLiteral("temp3: ") + QString::fromLocal8Bit(std::strerror(EPERM)));
    }
    EXPECT_EQ(marks(), QByteArray("0123"));
    // The deleted level is parked under this name during the removal; a folder still there would
    // mean that level 1 was not put back.
    EXPECT_FALSE(QFileInfo::exists(folder + UndoPoints::AsideFolderName(1)));
}

} // namespace undo_points_test
