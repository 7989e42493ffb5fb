/*
 * Checks the HTML report that HDRStatistic builds from its counters and the dialog that displays
 * it. The fixture owns a statistic in a temporary folder and publishes it through g_pHDRStatistic
 * for the length of each test. Some tests raise counters and search the report text directly; the
 * others open the window and read the same lines from its text browser. The window's sizes depend
 * on the screen width, which has to be set before the window is built.
 */
#include "foundation/statistic.h"
#include "foundation/statistic_window.h"

#include "fake_main_window.h"
#include "modal_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace statistic_window_test {

// dir is declared before statistic because the statistic is built from its path and must be
// destroyed before the folder is. The global pointer is cleared in TearDown, while the statistic
// still exists, so it never dangles.
struct ReportFixture : testing::Test {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/reportXXXXXX")};
    HDRStatistic statistic{dir.path() + QLatin1Char('/')};
    void SetUp() override { g_pHDRStatistic = &statistic; }
    void TearDown() override { g_pHDRStatistic = nullptr; }
};

TEST_F(ReportFixture, ShowsEachReportedCounterUnderItsLabel)
{
    // The position in this table fixes each expected number: the first line gets 101, the
    // fourteenth (Addons entfernt) 114 and the last of the 42 gets 142. The checks at the end of
    // the test rely on 114 and 142, so inserting or moving a line means changing them.
    const struct {
        const char *label, *counter;
    } shown[] = {
        {"Programmstarts", "m_iProgramStarted"},
        {"Einzelbilder eingeladen", "m_iSingleImagesLoaded"},
        {"Ergebnisbilder gespeichert", "m_iImagesSaved"},
        {"Bestehende Projekte eingeladen", "m_iProjectsLoaded"},
        {"Neue Projekte angelegt", "m_iProjectsSaved"},
        {"An Externe Programme übertragene Bilddateien", "m_iImagesExported"},
        {"Vom Plugin importierte Bilddateien", "m_iImagesFromPlugin"},
        {"Gesicherte Wiederherstellungspunkte", "m_iUndoSaved"},
        {"Geladene Wiederherstellungspunkte", "m_iUndoLoaded"},
        {"Einzelbilder per Drag & Drop geladen", "m_iDragDropLoadImage"},
        {"Projekte per Drag & Drop geladen", "m_iDragDropLoadProject"},
        {"Ordner per Drag & Drop geladen", "m_iDragDropLoadFolder"},
        {"Addons importiert", "m_iAddonImported"},
        {"Addons entfernt", "m_iAddonDeleted"},
        {"Echtzeit Animationsmodus", "m_iAnimModeUsed"},
        {"Voreinstellungen erzeugt", "m_iPresetCreated"},
        {"Voreinstellungen gelöscht", "m_iPresetDeleted"},
        {"Voreinstellungen importiert", "m_iPresetsImported"},
        {"Voreinstellungen exportiert", "m_iPresetsExported"},
        {"Voreinstellungen umbenannt", "m_iPresetRenamed"},
        {"Preset-Combiner", "m_iPresetCombinerOpened"},
        {"Preset-Gallery erstellt", "m_iPresetGalleryCreated"},
        {"Bilddaten-Browser geöffnet", "m_iImageBrowserOpened"},
        {"Panoramaviewer geöffnet", "m_iPanoramaViewerOpened"},
        {"EXIF-Informationen geöffnet", "m_iExifViewed"},
        {"Histogramm geöffnet", "m_iHistogramViewed"},
        {"Vergleichsfenster geöffnet", "m_iCompareWindowViewed"},
        {"Kratzer & Sensorfehlerkorrektur geöffnet", "m_iStencilWindowOpened"},
        {"lokale Anpassungen geöffnet", "m_iSelectivePaintWindowOpened"},
        {"Verlaufs-Browser geöffnet", "m_iHistoryBrowserOpened"},
        {"Grenzpixelanzeige angesehen", "m_iBorderPixelViewed"},
        {"Einstellungen geöffnet", "m_iOptionsOpened"},
        {"Benchmark geöffnet", "m_iBenchmarkOpened"},
        {"Hilfe geöffnet", "m_iHelpOpened"},
        {"Homepage aufgerufen", "m_iHomepageOpened"},
        {"About Fenster angezeigt", "m_iAboutOpened"},
        {"Fenster zurückgesetzt", "m_iWindowsResetted"},
        {"Eingangsbilddaten zugeschnitten", "m_iOriginalImageCropOpened"},
        {"Belichtungsreihe horizontal gespiegelt", "m_iHMirrorClicked"},
        {"Belichtungsreihe vertikal gespiegelt", "m_iVMirrorClicked"},
        {"Belichtungsreihe nach links rotiert", "m_iRotateLeftClicked"},
        {"Belichtungsreihe nach rechts rotiert", "m_iRotateRightClicked"},
    };
    // Distinct values, so a line showing the wrong counter is caught.
    int value = 101;
    // All counters start at 0 and none in the table keeps a maximum, so each ends up with exactly
    // the number added here.
    for (const auto &line : shown)
        statistic.Add(QString::fromLatin1(line.counter), value++);
    statistic.Add(QStringLiteral("m_iLargestImageLoaded"), 24000000);
    statistic.Add(QStringLiteral("m_iHighestPPCalcTime"), 1234);

    const QString report = statistic.GetReport();
    value = 101;
    // Walks the table in the same order again from 101. The labels hold umlauts and are decoded as
    // UTF-8; the closing break in the pattern makes sure the whole number is matched.
    for (const auto &line : shown)
        EXPECT_TRUE(report.contains(QString::fromUtf8(line.label) + QStringLiteral(": %1<br/>").arg(value++)))
            << line.label;
    // 24000000 pixels divided by a million give 24.00. The number is padded to six characters,
    // which adds a second space after the colon.
    EXPECT_TRUE(report.contains(QStringLiteral("Größte geladene Bilddatei (in Megapixel):  24.00<br/>")));
    // 1234 divided by 1000 is shown as 1.23, with two decimals and no padding.
    EXPECT_TRUE(report.contains(QStringLiteral("Aufwendigste Berechnung (in Sekunden): 1.23<br/>")));
    EXPECT_TRUE(report.startsWith(QStringLiteral("<center><font size=\"5\">VERSION_NAME_NEUTRAL VELQUIN - "
                                                 "V7.23.03822 - Statistik<br/><br/></font><font size=\"4\">")));
    // The line for right rotation has to be the last one of the report.
    EXPECT_TRUE(report.endsWith(QStringLiteral("rotiert: 142<br/></font></center>")));
    // The extra breaks and the bold heading show that this line closes its section.
    EXPECT_TRUE(report.contains(QStringLiteral("Addons entfernt: 114<br/><br/><br/><b>Post-Processing & "
                                               "Voreinstellungen</b><br/><br/>")));
}

TEST_F(ReportFixture, ZeroCountersAndMeasuredLinesAreFormatted)
{
    const QString report = statistic.GetReport();
    EXPECT_TRUE(report.contains(QStringLiteral("Programmstarts: 0<br/>")));
    // 0.00 has four characters, so padding to six gives three spaces here, against two for 24.00.
    EXPECT_TRUE(report.contains(QStringLiteral("(in Megapixel):   0.00<br/>")));
    EXPECT_TRUE(report.contains(QStringLiteral("(in Sekunden): 0.00<br/>")));
    // Counters kept only in the file stay out of the report.
    statistic.Add(QStringLiteral("m_iVideosLoaded"), 777);
    // 777 occurs nowhere else in the report, so finding it would mean that the video counter is
    // shown.
    EXPECT_FALSE(statistic.GetReport().contains(QStringLiteral("777")));
}

TEST_F(ReportFixture, WindowRebuildsTheReportOnEachShowing)
{
    // The width is set first, since the window picks its sizes from it.
    qm_test::StartEngineWithScreenWidth(1920);
    HDRStatisticWindow window;
    EXPECT_EQ(window.TextBrowser()->size(), QSize(600, 600));
    EXPECT_EQ(window.ExitButton()->size(), QSize(76, 34));
    EXPECT_TRUE(window.TextBrowser()->isReadOnly());

    // Raised after the window was built, so the 5 can appear only if the report is made when the
    // window is shown.
    statistic.Add(QStringLiteral("m_iProgramStarted"), 5);
    {
        // exec() blocks until the dialog closes, so the click has to be arranged beforehand. The
        // returned object is kept in a variable so that it lasts through exec().
        const auto exit = qm_test::WhenModalShows([&](QWidget *) { window.ExitButton()->click(); });
        window.setWindowModality(Qt::ApplicationModal);
        // The exit button ends the dialog with Rejected, the same result as cancelling it.
        EXPECT_EQ(window.exec(), QDialog::Rejected);
    }
    EXPECT_TRUE(window.TextBrowser()->toPlainText().contains(QStringLiteral("Programmstarts: 5")));
    EXPECT_FALSE(window.isVisible());

    statistic.Add(QStringLiteral("m_iProgramStarted"), 1);
    window.show();
    // The same window is shown a second time: 5 + 1 = 6 proves that the text of the first showing
    // was not kept.
    EXPECT_TRUE(window.TextBrowser()->toPlainText().contains(QStringLiteral("Programmstarts: 6")));
    window.close();
    EXPECT_EQ(statistic.Value(QStringLiteral("m_iProgramStarted")), 6) << "closing resets nothing";
}

TEST_F(ReportFixture, LargeScreensGetTheLargeSizes)
{
    qm_test::StartEngineWithScreenWidth(3840);
    HDRStatisticWindow window;
    EXPECT_EQ(window.TextBrowser()->size(), QSize(800, 800));
    EXPECT_EQ(window.ExitButton()->size(), QSize(106, 42));
    // The screen width outlasts this test, so the usual 1920 is put back for those that follow.
    qm_test::StartEngineWithScreenWidth(1920);
}

} // namespace statistic_window_test
