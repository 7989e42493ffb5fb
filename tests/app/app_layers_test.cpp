// The program's areas are layered: each may include its own headers and those of the areas
// below it, never one above. The walk reads the source tree and names every include that
// reaches up, with its file and line.

#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace
{

// Bottom to top.
const QStringList kLayers = {
    QStringLiteral("foundation"),
    QStringLiteral("files"),
    QStringLiteral("model"),
    QStringLiteral("addons"),
    QStringLiteral("options"),
    QStringLiteral("views"),
    QStringLiteral("tools"),
    QStringLiteral("selectivepainter"),
    QStringLiteral("hdr"),
    QStringLiteral("postprocessing"),
    QStringLiteral("raw"),
    QStringLiteral("colormodule"),
    QStringLiteral("measuringmodule"),
    QStringLiteral("batch"),
    QStringLiteral("projects"),
    QStringLiteral("shell"),
};

TEST(AppLayers, NoAreaIncludesAHeaderOfAnAreaAboveIt)
{
    const QString app = TestSourceDir() + QStringLiteral("/app/");
    // "hdr/..." and "views/..." also name engine headers: only a path that exists under app/
    // is one of the program's areas.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"(([a-z]+)/[^"]+)")re"));

    QStringList upward;
    int areasRead = 0;
    for (int rank = 0; rank < kLayers.size(); ++rank) {
        QDirIterator files(app + kLayers[rank], {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        areasRead += files.hasNext() ? 1 : 0;
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            QTextStream in(&file);
            for (int line = 1; !in.atEnd(); ++line) {
                const QRegularExpressionMatch m = include.match(in.readLine());
                if (!m.hasMatch())
                    continue;
                const int target = kLayers.indexOf(m.captured(2));
                if (target > rank && QFileInfo::exists(app + m.captured(1)))
                    upward
                        << QStringLiteral("%1:%2 includes %3").arg(path.mid(app.size())).arg(line).arg(m.captured(1));
            }
        }
    }
    EXPECT_EQ(areasRead, kLayers.size()) << "an area of the list has no sources: the list is out of date";
    EXPECT_TRUE(upward.isEmpty()) << upward.join(QLatin1Char('\n')).toStdString();
}

// Every area of the program stands in the list, so that a new one gets a place.
TEST(AppLayers, EveryAreaHasAPlace)
{
    QDirIterator areas(TestSourceDir() + QStringLiteral("/app"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (areas.hasNext()) {
        const QString area = QFileInfo(areas.next()).fileName();
        EXPECT_TRUE(kLayers.contains(area)) << area.toStdString();
    }
}

} // namespace
