// The film type file: what a file that cannot be read gives, and the limit of 512 film
// types. The reading rules of an ordinary file are held in the dock's own test.

#include "postprocessing/film_type_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace film_type_table_test {

// Checks how the film type table reads files that are missing, malformed or too long. Each test
// writes its content to a temporary folder, has the table read it while the printed output is
// captured, and then asks the table for what it holds.
QString Written(const QTemporaryDir &folder, const QByteArray &content)
{
    const QString path = folder.filePath(QStringLiteral("filmtypes_velquin.xml"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// The table keeps what it read, so the caller can compare the returned output first and query the
// table afterwards.
QString ReadPrinting(CFilmTypeTable &table, const QString &path)
{
    testing::internal::CaptureStdout();
    table.Read(path);
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

TEST(FilmTypeTable, UnreadableFilesGiveNoFilmTypes)
{
    QTemporaryDir folder;
    CFilmTypeTable table;
    EXPECT_EQ(ReadPrinting(table, folder.filePath(QStringLiteral("none.xml"))), QStringLiteral("filmtypes: \n"));
    EXPECT_TRUE(table.Lines().isEmpty());

    // Neither element is closed, so the XML parser fails although a visible operator comes first;
    // that operator must not be kept.
    const QString output = ReadPrinting(table, Written(folder, "<filmtypes><operator visible=\"1\" name=\"A\">"));
    EXPECT_TRUE(output.startsWith(QStringLiteral("ERROR in filmtypes.xml: "))) << output.toStdString();
    EXPECT_TRUE(output.endsWith(QStringLiteral("filmtypes: \n")));
    EXPECT_EQ(table.Count(), 0);
    float values[CFilmTypeTable::kValueCount];
    EXPECT_FALSE(table.GetValues(0, values));
    EXPECT_EQ(table.GrainStrength(0), 0.0f);
}

TEST(FilmTypeTable, AtMost512FilmTypes)
{
    QByteArray content = "<filmtypes>";
    // Eight more than the limit: F0 to F511 fit, F512 to F519 must be dropped.
    for (int i = 0; i < 520; ++i)
        content +=
            QStringLiteral("<operator visible=\"1\" name=\"F%1\" grainstrength=\"0.%2\"/>").arg(i).arg(i % 10).toUtf8();
    content += "<operator visible=\"1\" name=\"Separator\"/></filmtypes>";
    QTemporaryDir folder;
    CFilmTypeTable table;
    ReadPrinting(table, Written(folder, content));
    EXPECT_EQ(table.Count(), CFilmTypeTable::kMaxFilmTypes);
    ASSERT_EQ(table.Lines().size(), CFilmTypeTable::kMaxFilmTypes) << "no separator after the last film type";
    EXPECT_EQ(table.Lines().back().Name, QStringLiteral("F511"));
    // 511 % 10 is 1, so F511 was written with a strength of 0.1.
    EXPECT_FLOAT_EQ(table.GrainStrength(511), 0.1f);
    float values[CFilmTypeTable::kValueCount];
    EXPECT_FALSE(table.GetValues(512, values));
}

} // namespace film_type_table_test
