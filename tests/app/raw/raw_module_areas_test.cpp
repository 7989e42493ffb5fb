// The RAW module's "Optionen", "Aufnahmedaten" and "Histogramm" sections: the slider
// mappings of zoom and display brightness, the shooting-data texts, and, on the real main
// window, the preview-mode switch, the zoom slider, the information of the master
// exposure, the histogram of the master preview and the colour under the mouse.

#include "raw/raw_module_areas.h"

#include "raw_module_window_fixture.h"

#include "app/views/exif_dock_rows.h"

#include "foundation/GUI/color_element.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/spin_boxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalSpy>

namespace raw_module_areas_test
{

TEST(RawModuleAreaMappings, BrightnessSliderAndShootingDataTexts)
{
    const struct {
        float t, factor;
    } brightness[] = {{0.0f, 0.36f}, {0.25f, 0.64f}, {0.5f, 1.0f}, {0.75f, 2.0736f}, {1.0f, 3.8416f}};
    for (const auto &b : brightness) {
        EXPECT_NEAR(CRawModuleOptionsAera::BrightnessFromSlider(b.t), b.factor, 1e-4f) << b.t;
        EXPECT_NEAR(CRawModuleOptionsAera::SliderFromBrightness(b.factor), b.t, 1e-4f) << b.t;
    }
    // A factor set elsewhere beyond the slider's reach shows the slider at its end.
    EXPECT_FLOAT_EQ(CRawModuleOptionsAera::SliderFromBrightness(10.0f), 1.0f);
    EXPECT_FLOAT_EQ(CRawModuleOptionsAera::SliderFromBrightness(0.1f), 0.0f);

    const struct {
        float seconds;
        const char *text;
    } times[] = {{2.5f, "2.5 sec"},
                 {1.3f, "1.3 sec"},
                 {1.0f, "1 sec"},
                 {0.5f, "1/2 sec"},
                 {0.8f, "0.8 sec"},
                 {1 / 250.0f, "1/250 sec"},
                 {1 / 1234.0f, "1/1234 sec"},
                 {1 / 8000.0f, "1/8000 sec"},
                 {1 / 125000.0f, "1/125000 sec"},
                 {0.0f, "---"},
                 {-1.0f, "---"}};
    for (const auto &t : times)
        EXPECT_EQ(CRawModuleInformationAera::ExposureTimeText(t.seconds), QLatin1String(t.text)) << t.text;

    EXPECT_FLOAT_EQ(CRawModuleInformationAera::Megapixels(6000, 4000), 24.0f);
    EXPECT_FLOAT_EQ(CRawModuleInformationAera::Megapixels(48, 32), 0.002f); // 0.00 at two decimals
    EXPECT_FLOAT_EQ(CRawModuleInformationAera::Megapixels(1, 1), 0.0f);
}

class RawModuleAreas : public qm_test::RawModuleOnWindow
{
protected:
    CRawModuleOptionsAera *OptionsAera() const { return Module()->OptionsAera(); }
    CRawModuleInformationAera *Information() const { return Module()->InformationAera(); }
    CRawModuleHistogrammAera *HistogramAera() const { return Module()->HistogramAera(); }
};

TEST_F(RawModuleAreas, ThePreviewSwitchAndTheZoomSliderDriveTheMasterPreview)
{
    LoadSeries();
    RunModule([&] {
        CRawModuleImage *preview = Module()->PreviewImage();
        GUI::CPushButton *button = OptionsAera()->PreviewModeButton();
        ASSERT_TRUE(OptionsAera()->isVisible() && OptionsAera()->IsExpanded());
        // Every opening starts in preview mode, the brightness in the middle.
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(Module()->IsPreviewMode());
        EXPECT_NEAR(OptionsAera()->BrightnessSlider()->GetRelativeValue(), 0.5f, 0.01f);

        // The user switches preview mode off: the zoom resets and the preview is developed
        // again, from the full-size picture.
        QSignalSpy resets(OptionsAera(), &CRawModuleOptionsAera::SigResetZoom);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(resets.size(), 1);
        EXPECT_FALSE(Module()->IsPreviewMode());
        EXPECT_TRUE(preview->IsCalculating());
        WaitForCalculation();
        EXPECT_EQ(preview->pixmap().size(), QSize(int(Series()->m_pMaster->m_iWidth),
                                                  int(Series()->m_pMaster->m_iHeight)));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(Module()->IsPreviewMode());
        WaitForCalculation();

        // A small picture can be magnified: the slider's ends give 1 and the largest zoom.
        ASSERT_TRUE(OptionsAera()->ZoomSlider()->IsEnabled());
        OptionsAera()->ZoomSlider()->SetRelativeValue(1.0f);
        EXPECT_NEAR(preview->GetZoom(), preview->GetMaxZoom(), 1e-3f * preview->GetMaxZoom());
        OptionsAera()->ZoomSlider()->SetRelativeValue(0.0f);
        EXPECT_FLOAT_EQ(preview->GetZoom(), 1.0f);
        // The brightness slider changes only the display.
        const SRawModuleData before = Module()->CurrentData();
        OptionsAera()->BrightnessSlider()->SetRelativeValue(1.0f);
        EXPECT_NEAR(preview->GetBrightness(), 3.8416f, 1e-3f);
        EXPECT_TRUE(Module()->CurrentData().IsEqual(before));
    });
}

TEST_F(RawModuleAreas, ShootingDataHistogramAndMouseColour)
{
    LoadSeries();
    RunModule([&] {
        // The resolution of the master (the loader brings the tiny DNG to 750 x 500:
        // 0.375 megapixels, 0.38 at two decimals); the DNG carries no shooting data.
        ASSERT_EQ(Series()->m_pMaster->m_iWidth, 750u);
        ASSERT_EQ(Series()->m_pMaster->m_iHeight, 500u);
        EXPECT_EQ(Information()->ResolutionLabel()->text(),
                  QCoreApplication::translate("CRawModuleInformationAera", "Resolution: %1x%2 Pixel (%3 MP)")
                      .arg(750)
                      .arg(500)
                      .arg(QStringLiteral("0.38")));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Information()->DataLabel(i)->text(), QStringLiteral("---")) << i;
        CExposure *master = Series()->m_pMaster;
        master->m_strFNumber = QStringLiteral("F4");
        master->m_fExposureTime = 1 / 1234.0f;
        master->m_strFocalLength = QStringLiteral("50.0 mm");
        master->m_iISO = 200;
        Module()->OnUpdate(0);
        const char *texts[] = {"F4", "1/1234 sec", "50 mm", "ISO 200"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Information()->DataLabel(i)->text(), QLatin1String(texts[i])) << i;

        // The histogram shows the developed master preview, not the empty chart.
        CRawModuleHistogramm *histogram = HistogramAera()->Histogram();
        EXPECT_EQ(histogram->size(), QSize(430 - GUI::ScaledSize(24, 1.0f), (430 - GUI::ScaledSize(24, 1.0f)) * 10 / 25));
        const QImage shown = histogram->pixmap().toImage();
        histogram->Clear();
        ASSERT_FALSE(shown.isNull());
        EXPECT_NE(histogram->pixmap().toImage(), shown);

        // The colour under the mouse, and black and disabled once it leaves the picture.
        CRawModuleImage *preview = Module()->PreviewImage();
        const QPoint centre = preview->GetDrawRect().center().toPoint();
        QTest::mouseMove(preview, centre);
        QColor expected;
        ASSERT_TRUE(preview->PickColorAt(expected, preview->MapToImage(centre)));
        EXPECT_EQ(HistogramAera()->MouseColor(), expected);
        EXPECT_TRUE(HistogramAera()->RgbElement()->isEnabled());
        EXPECT_EQ(HistogramAera()->RgbElement()->GetColor(), expected);
        HistogramAera()->OnSetMouseColor(false, QColor(10, 20, 30));
        EXPECT_EQ(HistogramAera()->MouseColor(), QColor(0, 0, 0));
        EXPECT_FALSE(HistogramAera()->Swatch()->isEnabled());
        EXPECT_FALSE(HistogramAera()->HslElement()->isEnabled());
    });
    // After a new project the options are open and the other two sections folded.
    MP_UI_SetAskSaveProject(0);
    qm_test::Quietly([&] { m_Window->newProject(); });
    EXPECT_TRUE(OptionsAera()->IsExpanded());
    EXPECT_FALSE(Information()->IsExpanded());
    EXPECT_FALSE(HistogramAera()->IsExpanded());
}

TEST_F(RawModuleAreas, ADngFromACameraShowsItsShootingDataAndItsCamerasProfile)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("from_the_camera.dng"));
    qm_test::writeDng(path, 48, 32, 40000, 30000, 20000, true);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadExposureLatitude(QStringList{path}, true); }));
    ASSERT_NE(Series(), nullptr);
    RunModule([&] {
        // The shutter time as the camera names it, not cut to a step of ten.
        const char *texts[] = {"F5.6", "1/125 sec", "50 mm", "ISO 200"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Information()->DataLabel(i)->text(), QLatin1String(texts[i])) << i;
        // The profile list offers the camera's own profile, named after the camera.
        auto *profiles = Module()->findChild<QComboBox *>(QStringLiteral("m_pProfileList"));
        ASSERT_NE(profiles, nullptr);
        QStringList entries;
        for (int i = 0; i < profiles->count(); ++i)
            entries << profiles->itemText(i);
        EXPECT_FALSE(entries.contains(QStringLiteral("Unknown"))) << entries.join(',').toStdString();
        EXPECT_TRUE(entries.filter(QStringLiteral("Testmaker")).size() == 1) << entries.join(',').toStdString();
    });
}

// One rule for the shutter time in the two windows that show it: for each time a camera
// writes, the EXIF dock's rows and the RAW module's shooting data read alike, whether the
// EXIF directory holds them or, as TIFF/EP allows, the first directory; a time of a
// second or longer too, and one a camera names by its shutter speed alone.
TEST_F(RawModuleAreas, ShutterTimesReadAlikeInTheExifDockAndTheShootingData)
{
    const struct {
        int numerator, denominator;  // the ExposureTime; none when the numerator is 0
        int speed, speedDenominator; // the ShutterSpeedValue; none when the denominator is 0
        bool firstDirectory;         // in the first directory with the aperture, ISO and focal length
        const char *text;
    } times[] = {
        {1, 125, 0, 0, false, "1/125 sec"},   {10, 1600, 0, 0, false, "1/160 sec"},
        {1, 1600, 0, 0, false, "1/1600 sec"}, {1, 320, 0, 0, false, "1/320 sec"},
        {1, 3, 0, 0, false, "1/3 sec"},       {8, 10, 0, 0, false, "0.8 sec"},
        {5, 2, 0, 0, false, "2.5 sec"},       {30, 1, 0, 0, false, "30 sec"},
        {1, 0, 0, 0, false, "---"},           {8, 1, -3, 1, true, "8 sec"},
        {30, 1, -4907, 1000, true, "30 sec"}, {1, 8000, 12966, 1000, true, "1/8000 sec"},
        {0, 0, -3, 1, true, "8 sec"},
    };
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    MP_UI_SetAskSaveProject(0);
    QAction *showExif = nullptr;
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Exif"))
            showExif = action;
    ASSERT_NE(showExif, nullptr);
    auto *exifDock = m_Window->findChild<HDRExifDockwidget *>(QStringLiteral("m_pExifDock"));
    for (const auto &t : times) {
        const std::string time = std::to_string(t.numerator) + "/" + std::to_string(t.denominator) + " " +
                                 std::to_string(t.speed) + "/" + std::to_string(t.speedDenominator);
        std::vector<qm_test::STiffEntry> shot;
        if (t.numerator != 0)
            shot.push_back(qm_test::tiffRational(0x829A, {{t.numerator, t.denominator}}));
        if (t.speedDenominator != 0)
            shot.push_back(qm_test::tiffRational(0x9201, {{t.speed, t.speedDenominator}}, 10));
        if (t.firstDirectory) {
            shot.push_back(qm_test::tiffRational(0x829D, {{56, 10}}));
            shot.push_back(qm_test::tiffShort(0x8827, {200}));
            shot.push_back(qm_test::tiffRational(0x920A, {{50, 1}}));
        }
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("timed.dng"));
        qm_test::writeBytes(path, t.firstDirectory ? qm_test::dngFile(48, 32, 40000, 30000, 20000, nullptr, 4, shot)
                                                   : qm_test::dngFile(48, 32, 40000, 30000, 20000, &shot));
        if (Series())
            qm_test::Quietly([&] { m_Window->newProject(); });
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadExposureLatitude(QStringList{path}, true); })) << time;
        if (!exifDock->isVisible())
            showExif->trigger();
        ASSERT_TRUE(exifDock->isVisible());
        QApplication::processEvents();
        const auto rows = qm_test::ExifDockRows(*exifDock);
        const auto shown = [&rows](const char *key) {
            const auto row = rows.find(QLatin1String(key));
            return row == rows.end() ? QStringLiteral("(no row)") : row->second.value;
        };
        if (t.numerator != 0)
            EXPECT_EQ(shown("ExposureTime"), QLatin1String(t.text)) << time;
        if (t.speedDenominator != 0)
            EXPECT_EQ(shown("ShutterSpeedValue"), QLatin1String(t.text)) << time;
        RunModule([&] {
            EXPECT_EQ(Information()->DataLabel(1)->text(), QLatin1String(t.text)) << time;
            if (!t.firstDirectory)
                return;
            const char *others[] = {"F5.6", nullptr, "50 mm", "ISO 200"};
            for (int i : {0, 2, 3})
                EXPECT_EQ(Information()->DataLabel(i)->text(), QLatin1String(others[i])) << time << " " << i;
        });
    }
}

} // namespace raw_module_areas_test
