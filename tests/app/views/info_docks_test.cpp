// The EXIF and histogram docks offscreen: the sections an exposure's metadata fills and
// their heights, the GPS button and its map address, the histogram choices and signals.

#include "views/info_docks.h"

#include "../foundation/fake_main_window.h"
#include "app/model/model_test_support.h"

#include "foundation/collapsible.h"
#include "model/exposure.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDesktopServices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace info_docks_test {

// Builds a table whose rows are numbered from 0, so 12 rows end with Key11. The arg(i) call binds
// to the cell literal alone and leaves the tag as passed; zero rows give an empty table.
QString tableOf(int rows, const QString &tag = QStringLiteral("<tr>"))
{
    QString html = QStringLiteral("<table>");
    for (int i = 0; i < rows; ++i)
        html += tag + QStringLiteral("<td>Key%1</td><td>value</td></tr>").arg(i);
    return html + QStringLiteral("</table>");
}

// Records the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // This has to stay a slot taking a QUrl, because setUrlHandler calls it by its name as a
    // string.
    void open(const QUrl &url) { urls.append(url); }
};

class InfoDocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        exposure.m_strFileName = QStringLiteral("IMG_0001.JPG");
        // Both maps use the same keys, the section numbers. Only 1 and 3 are filled, which leaves
        // the other sections without metadata.
        exposure.m_mapMetadataTitle = {{1, QStringLiteral("Exif - main info")}, {3, QStringLiteral("Exif GPS")}};
        exposure.m_mapMetadataHtml = {{1, tableOf(12)}, {3, tableOf(4, QStringLiteral("<TR>"))}};
        // From here on, https addresses passed to QDesktopServices land in the catcher and no
        // browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    }
    // The registration is process-wide, while the catcher lives only as long as this fixture.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    CExposure exposure;
    UrlCatcher catcher;
};

TEST_F(InfoDocks, ExifSectionsFollowTheExposure)
{
    HDRExifDockwidget dock(QStringLiteral("Exif"));
    dock.setExposure(&exposure);
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Exif: IMG_0001.JPG"));
    // isHidden() reads the section's own flag. isVisible() would be false for all of them here,
    // since the dock has not been shown yet.
    for (int n = 1; n <= HDRExifDockwidget::kSectionCount; ++n)
        EXPECT_EQ(!dock.section(n)->isHidden(), n == 1 || n == 3) << n;
    EXPECT_TRUE(dock.findChild<QTextBrowser *>(QStringLiteral("exifBrowser1"))->toPlainText().contains(
        QStringLiteral("Key11")));
    // 12 rows expanded: 12 x 17 + 67; section 3 starts collapsed; "<TR>" counts as a row.
    EXPECT_EQ(dock.section(1)->height(), 271);
    EXPECT_EQ(dock.section(3)->height(), 50);
    // The exposure may go (a new document) while the dock still shows its sections.
    auto *gone = new CExposure;
    gone->m_mapMetadataTitle = exposure.m_mapMetadataTitle;
    gone->m_mapMetadataHtml = exposure.m_mapMetadataHtml;
    dock.setExposure(gone);
    delete gone;
    // Expanding happens after the delete, so the new height must come from what the dock itself
    // holds.
    dock.section(3)->SetExpanded(true);
    // Four rows give 5 x 17 + 50 = 135. The 271 of section 1 fits the same rule: 13 x 17 + 50.
    EXPECT_EQ(dock.section(3)->height(), 5 * 17 + 50);
    // The content is 50 higher than the two shown sections together: 271 + 135 + 50 = 456.
    EXPECT_EQ(dock.ContentWidget()->height(), 271 + 135 + 50);
    dock.resetSections();
    EXPECT_FALSE(dock.section(3)->IsExpanded());
    // Section 2 is hidden for lack of metadata but still counts as expanded; the two states are
    // independent.
    EXPECT_TRUE(dock.section(2)->IsExpanded());

    // Without GPS data the button is hidden when the dock shows.
    dock.show();
    // Section 3 has a table here, yet no position strings are set on the exposure, so a filled
    // section alone does not bring up the button. The check needs the show() before it, as nothing
    // is visible in an unshown dock.
    EXPECT_FALSE(dock.findChild<QPushButton *>(QStringLiteral("gpsButton"))->isVisible());
    QSignalSpy closed(&dock, &HDRExifDockwidget::closeClicked);
    dock.close();
    EXPECT_EQ(closed.count(), 1);
}

// The sections as they come from a camera file written with known tags.
TEST_F(InfoDocks, ExifSectionsOfAFileWithKnownTags)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("exif_dock_camera.jpg"));
    qm_test::writeCameraJpeg(path, 64, 48, "Testmaker", "Model X1");
    CExposure camera;
    camera.m_strFileName = QStringLiteral("exif_dock_camera.jpg");
    camera.m_strFilePath = path;
    camera.LoadExif();
    // The file can go before the dock is filled, because the dock works from what LoadExif()
    // stored in the exposure.
    QFile::remove(path);

    HDRExifDockwidget dock(QStringLiteral("Exif"));
    dock.setExposure(&camera);
    QString shown;
    for (int n = 1; n <= HDRExifDockwidget::kSectionCount; ++n)
        if (!dock.section(n)->isHidden())
            shown += dock.findChild<QTextBrowser *>(QStringLiteral("exifBrowser%1").arg(n))->toPlainText();
    // The ISO entry includes its tag name and the line break between the cells, since a bare "200"
    // would also match inside the date "2000:03:01".
    for (const char *text : {"Testmaker", "Model X1", "2000:03:01 00:00:00", "F2.8", "ISOSpeedRatings\n200",
                             "10:10:5.00"})
        EXPECT_TRUE(shown.contains(QLatin1String(text))) << text << "\n" << shown.toStdString();
    dock.show();
    EXPECT_TRUE(dock.findChild<QPushButton *>(QStringLiteral("gpsButton"))->isVisible()) << "the file has a position";
}

// The sign comes from the reference letters alone: both cases use the same digits, and S and W
// make them negative. 33:30:00.00 is 33 + 30/60 = 33.5 and 151:15:00.00 is 151 + 15/60 = 151.25,
// written with eight decimals.
TEST_F(InfoDocks, GpsPositionOpensInTheWebMap)
{
    struct Case {
        const char *latitudeRef, *longitudeRef;
        const char *expected;
    } cases[] = {
        {"S", "W", "/#map=17/-33.50000000/-151.25000000"},
        {"N", "E", "/#map=17/33.50000000/151.25000000"},
    };
    for (const Case &c : cases) {
        // Degrees, minutes, seconds and hundredths.
        exposure.m_strGPSLatitude = QStringLiteral("33:30:00.00");
        exposure.m_strGPSLongitude = QStringLiteral("151:15:00.00");
        exposure.m_strGPSLatitudeRef = QString::fromLatin1(c.latitudeRef);
        exposure.m_strGPSLongitudeRef = QString::fromLatin1(c.longitudeRef);
        HDRExifDockwidget dock(QStringLiteral("Exif"));
        dock.setExposure(&exposure);
        dock.show();
        auto *button = dock.findChild<QPushButton *>(QStringLiteral("gpsButton"));
        ASSERT_TRUE(button->isVisible());
        // The catcher outlives each pass of the loop, so the address from the previous case has to
        // go before counting.
        catcher.urls.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        // Stops the test on a wrong count, because front() below must not be called on an empty
        // list.
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls.front().toString(),
                  QString::fromLatin1(HDRExifDockwidget::kMapAddress) + QString::fromLatin1(c.expected));
    }
}

TEST_F(InfoDocks, HistogramChoicesAndSignals)
{
    HDRHistogramDockWidget dock(QStringLiteral("Histogramm"));
    EXPECT_TRUE(dock.showLuminance());
    // Luminance is the only choice switched on in a new dock.
    EXPECT_FALSE(dock.showRed() || dock.showGreen() || dock.showBlue() || dock.cumulative());
    EXPECT_EQ(dock.pictureSize(), QSize(308, 195));
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    EXPECT_FALSE(dock.findChild<QCheckBox *>(QStringLiteral("histogramRed"))->isVisible());

    // The spies start after the dock is shown, so signals sent while it opens are not counted.
    QSignalSpy update(&dock, &HDRHistogramDockWidget::updateHistogram);
    QSignalSpy show(&dock, &HDRHistogramDockWidget::showHistogram);
    QSignalSpy closed(&dock, &HDRHistogramDockWidget::closeClicked);
    auto *cumulative = dock.findChild<QCheckBox *>(QStringLiteral("histogramCumulative"));
    ASSERT_TRUE(cumulative->isVisible());
    cumulative->click();
    EXPECT_TRUE(dock.cumulative());
    cumulative->click();
    // Switching on and switching off each send one update.
    EXPECT_EQ(update.count(), 2);
    QTest::mouseClick(dock.findChild<QLabel *>(QStringLiteral("histogramLabel")), Qt::LeftButton);
    EXPECT_EQ(show.count(), 1);
    dock.close();
    EXPECT_EQ(closed.count(), 1);
}

} // namespace info_docks_test

#include "info_docks_test.moc"
