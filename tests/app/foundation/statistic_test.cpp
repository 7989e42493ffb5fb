/*
 * Checks the usage counters of HDRStatistic and the statistic.ini they are kept in. The
 * constructor loads the file from a folder, Add changes a counter by name and writes the file, and
 * Value reads the counter in memory. Most tests therefore change counters through one object, then
 * look at the file directly or through a second object. Ordinary counters sum up what they are
 * given, while a few keep only the largest value seen.
 */
#include "foundation/statistic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>

namespace statistic_test {

// Both paths are built by plain joining, so folder() has to end in a slash. Each test declares
// this before its statistic, so that the folder is still there while the statistic lives.
struct StatisticFolder {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/statXXXXXX")};
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString file() const { return folder() + QStringLiteral("statistic.ini"); }
};

TEST(Statistic, FirstStartWritesHeaderAndEveryCounter)
{
    StatisticFolder tmp;
    {
        HDRStatistic statistic(tmp.folder());
        // What the main window does during its construction.
        statistic.Add(QStringLiteral("m_iProgramStarted"), 1);
        statistic.Add(QStringLiteral("m_iWindowsResetted"), 1);
        // The +1 and -1 cancel out, so m_iProgramStarted is the only counter left above zero when
        // the file is counted below.
        statistic.Add(QStringLiteral("m_iWindowsResetted"), -1);
    }
    QSettings file(tmp.file(), QSettings::IniFormat);
    // The total covers the header keys as well as the counters, so adding or removing either means
    // changing this number.
    EXPECT_EQ(file.allKeys().size(), 110);
    EXPECT_EQ(file.value(QStringLiteral("Title")).toString(),
              QStringLiteral("This values are generated for support and debug purposes."));
    EXPECT_EQ(file.value(QStringLiteral("VERSION_FAMILY")).toString(), QStringLiteral("Velquin Sorvane"));
    EXPECT_EQ(file.value(QStringLiteral("VERSION_BUILD")).toInt(), 3822);
    int nonZero = 0;
    // The m_i prefix separates the counters from header keys such as VERSION_BUILD, which are not
    // zero either.
    for (const QString &key : file.allKeys())
        if (key.startsWith(QStringLiteral("m_i")) && file.value(key).toInt() != 0)
            ++nonZero;
    EXPECT_EQ(nonZero, 1);
    EXPECT_EQ(file.value(QStringLiteral("m_iProgramStarted")).toInt(), 1);
}

TEST(Statistic, CountersSurviveSaveAndLoad)
{
    StatisticFolder tmp;
    {
        HDRStatistic statistic(tmp.folder());
        statistic.Add(QStringLiteral("m_iProgramStarted"), 3);
        statistic.Add(QStringLiteral("m_iSCPQuality7"), 5);
        statistic.Add(QStringLiteral("m_iRawDevMotiv9"), 2);
        statistic.Add(QStringLiteral("m_iHDRstyleSaved"), 7);
        statistic.Add(QStringLiteral("m_iLargestImageLoaded"), 24000000);
    }
    // A new object knows only what the file holds, so these values prove the way through the disk.
    // The last one was never raised and must load as 0.
    HDRStatistic reloaded(tmp.folder());
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iProgramStarted")), 3);
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iSCPQuality7")), 5);
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iRawDevMotiv9")), 2);
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iHDRstyleSaved")), 7);
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iLargestImageLoaded")), 24000000);
    EXPECT_EQ(reloaded.Value(QStringLiteral("m_iImagesSaved")), 0);
}

// Starts from a file with a foreign title, an old version, a counter that is text and many
// counters missing. Loading must keep what is usable, and the next write must restore the full
// set.
TEST(Statistic, PartialOrDoctoredFileLoadsWhatItCan)
{
    StatisticFolder tmp;
    {
        QSettings file(tmp.file(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Title"), QStringLiteral("edited"));
        file.setValue(QStringLiteral("VERSION"), 1);
        file.setValue(QStringLiteral("m_iImagesSaved"), 12);
        file.setValue(QStringLiteral("m_iPresetCreated"), QStringLiteral("many"));
        // This is the largest 32-bit signed value, so adding 1 further down would overflow without
        // a limit.
        file.setValue(QStringLiteral("m_iHelpOpened"), 2147483647);
    }
    {
        HDRStatistic statistic(tmp.folder());
        EXPECT_EQ(statistic.Value(QStringLiteral("m_iImagesSaved")), 12);
        EXPECT_EQ(statistic.Value(QStringLiteral("m_iPresetCreated")), 0);
        EXPECT_EQ(statistic.Value(QStringLiteral("m_iProjectsSaved")), 0);
        // A sum at the top of the range stays there instead of wrapping round.
        statistic.Add(QStringLiteral("m_iHelpOpened"), 1);
        // This Add is also what rewrites the file that is examined after the block.
        EXPECT_EQ(statistic.Value(QStringLiteral("m_iHelpOpened")), 2147483647);
    }
    QSettings file(tmp.file(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Title")).toString(),
              QStringLiteral("This values are generated for support and debug purposes."));
    EXPECT_EQ(file.value(QStringLiteral("VERSION")).toInt(), 200);
    // The text "many" was loaded as 0, and that 0 has now replaced it in the file.
    EXPECT_EQ(file.value(QStringLiteral("m_iPresetCreated")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(file.contains(QStringLiteral("m_iProjectsSaved")));
}

TEST(Statistic, MaximumCountersOnlyGrowAndWriteOnlyWhenTheyDo)
{
    StatisticFolder tmp;
    HDRStatistic statistic(tmp.folder());
    for (const char *name : {"m_iLargestImageLoaded", "m_iSeriesHighestImageAmount", "m_iHighestPPCalcTime"}) {
        const QString key = QString::fromLatin1(name);
        statistic.Add(key, 100);
        // With the file gone, its return is the sign that an Add has written. The removal succeeds
        // only if the first Add of 100 wrote the file.
        ASSERT_TRUE(QFile::remove(tmp.file()));
        // An equal value and a smaller one both count as no growth: 100 stays, and only the 101
        // below is stored.
        statistic.Add(key, 100);
        statistic.Add(key, 50);
        EXPECT_EQ(statistic.Value(key), 100) << name;
        EXPECT_FALSE(QFile::exists(tmp.file())) << name << ": an unchanged maximum writes nothing";
        statistic.Add(key, 101);
        EXPECT_EQ(statistic.Value(key), 101) << name;
        EXPECT_TRUE(QFile::exists(tmp.file())) << name;
    }
}

TEST(Statistic, UnknownOrMiscasedNameChangesNothingButRewrites)
{
    StatisticFolder tmp;
    HDRStatistic statistic(tmp.folder());
    statistic.Add(QStringLiteral("m_iOptionsOpened"), 4);
    // Ordinary counters accept negative steps: 4 - 1 = 3.
    statistic.Add(QStringLiteral("m_iOptionsOpened"), -1);
    EXPECT_EQ(statistic.Value(QStringLiteral("m_iOptionsOpened")), 3);

    ASSERT_TRUE(QFile::remove(tmp.file()));
    statistic.Add(QStringLiteral("m_ioptionsopened"), 10);
    statistic.Add(QStringLiteral("noSuchCounter"), 10);
    EXPECT_EQ(statistic.Value(QStringLiteral("m_iOptionsOpened")), 3);
    // Names are case-sensitive, and Value answers -1 for a name it does not know, which keeps it
    // apart from a counter at 0.
    EXPECT_EQ(statistic.Value(QStringLiteral("m_ioptionsopened")), -1);
    EXPECT_TRUE(QFile::exists(tmp.file()));
}

TEST(Statistic, AddsFromTwoThreadsAreNotLost)
{
    StatisticFolder tmp;
    HDRStatistic statistic(tmp.folder());
    // Runs once in each of two threads. The sum must reach 2 * 40 = 80, while the maximum counter
    // ends at the largest i, 39, in whatever order the threads interleave.
    auto raise = [&] {
        for (int i = 0; i < 40; ++i) {
            statistic.Add(QStringLiteral("m_iImagesSaved"), 1);
            statistic.Add(QStringLiteral("m_iHighestPPCalcTime"), i);
        }
    };
    std::thread batch(raise);
    raise();
    batch.join();
    EXPECT_EQ(statistic.Value(QStringLiteral("m_iImagesSaved")), 80);
    EXPECT_EQ(statistic.Value(QStringLiteral("m_iHighestPPCalcTime")), 39);
    // A fresh object reads the file, so this also shows that the last write held the additions of
    // both threads.
    EXPECT_EQ(HDRStatistic(tmp.folder()).Value(QStringLiteral("m_iImagesSaved")), 80);
}

} // namespace statistic_test
