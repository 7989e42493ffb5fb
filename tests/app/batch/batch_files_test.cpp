// Which files a batch scan takes and in which order, and the names batch results get.

#include "batch/batch_files.h"
#include "batch/batch_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace batch_files_test
{

void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class BatchFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Temp.isValid());
        m_Root = m_Temp.filePath(QStringLiteral("shots"));
        m_Outside = m_Temp.filePath(QStringLiteral("elsewhere"));
        for (const char *name : {"a.jpg", "B.JPG", "c.txt", "d.tif", "Sub/Deeper/e.jpg", "IMGdir/DSC_4.jpg"})
            Touch(m_Root + QLatin1Char('/') + QLatin1String(name));
        Touch(m_Outside + QStringLiteral("/secret.jpg"));
        // A link to a file outside, one without a target, one to a file inside and one to
        // a folder outside.
        QFile::link(m_Outside + QStringLiteral("/secret.jpg"), m_Root + QStringLiteral("/link_out.jpg"));
        QFile::link(m_Root + QStringLiteral("/gone.jpg"), m_Root + QStringLiteral("/dangling.jpg"));
        QFile::link(m_Root + QStringLiteral("/a.jpg"), m_Root + QStringLiteral("/link_in.jpg"));
        QFile::link(m_Outside, m_Root + QStringLiteral("/outdir"));
    }

    QStringList Names(const QStringList &paths) const
    {
        QStringList names;
        for (const QString &path : paths)
            names << QDir(m_Root).relativeFilePath(path);
        return names;
    }

    QTemporaryDir m_Temp;
    QString m_Root;
    QString m_Outside;
};

TEST_F(BatchFiles, ScanKeepsInsideTheFolderAndListsUnreadableFilesLast)
{
    const struct {
        bool recursive;
        int mask;
        const char *filter;
        QStringList expected;
    } cases[] = {
        // Descending without regard to case; the link without target last; nothing
        // reached through a link out of the folder.
        {false, 1, "", {"link_in.jpg", "B.JPG", "a.jpg", "dangling.jpg"}},
        {false, 63, "", {"link_in.jpg", "d.tif", "B.JPG", "a.jpg", "dangling.jpg"}},
        {false, 2, "", {"d.tif"}},
        {true, 1, "", {"Sub/Deeper/e.jpg", "link_in.jpg", "IMGdir/DSC_4.jpg", "B.JPG", "a.jpg", "dangling.jpg"}},
        // The filter looks at file names only, never at folder names.
        {true, 63, "B", {"B.JPG"}},
        {true, 1, "img", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.recursive).arg(c.mask).arg(QLatin1String(c.filter)).toStdString());
        EXPECT_EQ(Names(BatchFindSourceFiles(m_Root, c.recursive, c.mask, QLatin1String(c.filter))), c.expected);
    }
    EXPECT_TRUE(BatchFindSourceFiles(m_Temp.filePath(QStringLiteral("missing")), true, 63, QString()).isEmpty());
}

TEST_F(BatchFiles, ExtensionGroupsAndOrder)
{
    EXPECT_EQ(BatchExtensionsOfMask(63).size(), 51);
    EXPECT_EQ(BatchExtensionsOfMask(8).size(), 24);
    EXPECT_EQ(BatchExtensionsOfMask(2), (QStringList{".tif", ".tiff", ".tif32"}));
    QStringList names{QStringLiteral("b.jpg"), QStringLiteral("A.jpg"), QStringLiteral("c.jpg")};
    std::sort(names.begin(), names.end(), CaseInsensitiveGreaterThan);
    EXPECT_EQ(names, (QStringList{"c.jpg", "b.jpg", "A.jpg"}));
}

TEST_F(BatchFiles, OutputNamesNeverReplaceAFile)
{
    const QString out = m_Temp.filePath(QStringLiteral("out"));
    Touch(out + QStringLiteral("/IMG_1_JPG.tif"));
    Touch(out + QStringLiteral("/IMG_2_JPG.tif"));
    Touch(out + QStringLiteral("/IMG_2_JPG_0.tif"));
    Touch(out + QStringLiteral("/IMG_3_JPG.tif"));
    QFile::link(out + QStringLiteral("/nothing"), out + QStringLiteral("/IMG_4_JPG.exr"));
    const struct {
        const char *title;
        const char *extension;
        const char *expected;
    } cases[] = {
        {"IMG_0_JPG", ".tif", "IMG_0_JPG.tif"},
        {"IMG_1_JPG", ".tif", "IMG_1_JPG_0.tif"},
        {"IMG_2_JPG", ".tif", "IMG_2_JPG_1.tif"},
        {"IMG_1_JPG", ".tiff", "IMG_1_JPG.tiff"},
        // A float TIFF is stored under ".tif": that is the name that must be free.
        {"IMG_3_JPG", ".tif32", "IMG_3_JPG_0.tif32"},
        // A link without target is a taken name as well.
        {"IMG_4_JPG", ".exr", "IMG_4_JPG_0.exr"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(BatchOutputPath(out, QLatin1String(c.title), QLatin1String(c.extension)),
                  out + QLatin1Char('/') + QLatin1String(c.expected));
    }
}

TEST_F(BatchFiles, EachModeRemembersAFormatOfItsOwnList)
{
    const QString path = m_Temp.filePath(QStringLiteral("batchsaveformat.ini"));
    // No file: JPEG for processed output, Radiance RGBE for the fusion.
    EXPECT_EQ(BatchReadFormatIndex(path, 0, 5), 1);
    EXPECT_EQ(BatchReadFormatIndex(path, 1, 4), 0);
    const struct {
        const char *file;
        int processed;
        int fusion;
    } cases[] = {
        {"saveformat_pp=3\nsaveformat_fusion=1\n", 3, 1},
        {"saveformat_pp=4\n", 4, 0},
        // Held to the list: beyond it, or below, the mode's default.
        {"saveformat_pp=5\nsaveformat_fusion=-1\n", 1, 0},
        {"saveformat_pp=-7\nsaveformat_fusion=4\n", 1, 0},
        // No number (or none an int holds) reads as 0.
        {"saveformat_pp=99999999999\n", 0, 0},
        {"saveformat_pp=abc\nsaveformat_fusion=a, b\n", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        EXPECT_EQ(BatchReadFormatIndex(path, 0, 5), c.processed);
        EXPECT_EQ(BatchReadFormatIndex(path, 1, 4), c.fusion);
    }
}

TEST(BatchProgress, ReportGivesTheRemainingTimeFromTheMeanSoFar)
{
    const auto t = [](const char *text) { return QCoreApplication::translate("HDRBatchProcessThread", text); };
    const QString done = t("abgeschlossen");
    const QString left = QStringLiteral(" - ") + t("geschätze Restzeit") + QStringLiteral(": ");
    const struct {
        int done;
        int total;
        double sumMs;
        QString expected;
    } cases[] = {
        {1, 3, 60000.0, "1/3 " + done + left + "2 " + t("Minuten") + " "},
        {3, 3, 180000.0, "3/3 " + done},
        {1, 2, 60500.0, "1/2 " + done + left + "1 " + t("Minute") + " "},
        {1, 2, 1500.0, "1/2 " + done + left + "1 " + t("Sekunde")},
        {1, 2, 125000.0, "1/2 " + done + left + "2 " + t("Minuten") + " 5 " + t("Sekunden")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BatchProgressReport(c.done, c.total, c.sumMs), c.expected);
}

} // namespace batch_files_test
