// The RAW development window on its own: the factory settings of a first start, the
// settings file written on every close and read by the next window (values a user edited
// by hand held to their ranges), the button rows' rules, the white-balance strip and
// presets, and the settings the model reads through the registered instance.

#include "raw/development/raw_development_window.h"

#include "app/foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/hdr_slider.h"

#include "core/engine_state.h"
#include "hdr/align_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace raw_development_window_test
{

// These tests drive a real development window from three sides: its controls, found by object
// name, the getters the loaders read, and the settings file on disk. A test may put a file in
// place first, then Open() builds a window that takes its values from it, and closing that window
// writes the file again. The file and the alignment MTB size live outside the window, so they
// outlast it and carry over from one Open() to the next. A file must therefore be written before
// Open(), and a result in it checked only after a close.
class RAWDevelopmentWindow : public testing::Test
{
protected:
    // Removing the file makes every test begin as a first start unless it writes a file of its
    // own. On a missing file the removal merely returns false, which is ignored.
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        QFile::remove(SettingsPath());
    }

    static QString SettingsPath() { return Helper::UserFilePath(QStringLiteral("rawdev.ini")); }

    // Adds to whatever the file already holds, so a caller that wants only these keys removes the
    // file first. The QSettings object writes its values out when it is destroyed, so the file is
    // complete on return.
    static void WriteSettings(const QVariantMap &values)
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }

    // References and pointers taken from the previous window are dead after this call.
    HDRRAWDevelopmentWindow &Open()
    {
        // The old window goes before the new one is built. With the assignment alone both would
        // exist for a moment, and the old destructor would run after the new constructor had
        // registered its window.
        m_Window.reset();
        m_Window = std::make_unique<HDRRAWDevelopmentWindow>(nullptr);
        return *m_Window;
    }

    // Shown and left with Escape, as a user closes it.
    void CloseWithEscape()
    {
        m_Window->show();
        QTest::keyClick(m_Window.get(), Qt::Key_Escape);
        // A fatal assertion in a helper only leaves the helper; the calling test goes on.
        ASSERT_FALSE(m_Window->isVisible());
    }

    // The name must be the object name set on the control, and T its class or a base of it. On a
    // miss the expectation reports the name and null comes back, while the callers use the result
    // without a check.
    template <typename T> T *Find(const char *name) const
    {
        T *child = m_Window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Null until Open(), so Find() and CloseWithEscape() need a window opened first.
    std::unique_ptr<HDRRAWDevelopmentWindow> m_Window;
};

TEST_F(RAWDevelopmentWindow, AFirstStartShowsTheFactorySettingsAndTheFirstCloseWritesEveryKey)
{
    // A size other than the expected 4 is set first, so that the 4 below must come from opening
    // the window and not from an earlier value.
    MP_UI_SetAlignMTBSize(6);
    HDRRAWDevelopmentWindow &window = Open();
    EXPECT_EQ(&RawImportSettings(), &window) << "the loaders read the window";
    EXPECT_EQ(g_pRAWDevelopmentWindow, &window);
    EXPECT_EQ(MP_UI_GetAlignMTBSize(), 4);
    EXPECT_EQ(window.GetImageType(), 0);
    EXPECT_EQ(window.GetDenoiseQuality(), 0);
    EXPECT_EQ(window.GetAlignQuality(), 1);
    EXPECT_EQ(window.GetScalePercent(), 100.0);
    EXPECT_EQ(window.GetScaleMethod(), 4);
    EXPECT_EQ(window.GetColorspaceIndex(), 1);
    EXPECT_FALSE(window.IsChecked(ERawCheck::ColorspaceGroup));
    EXPECT_TRUE(window.IsChecked(ERawCheck::RAWjpgprvlum));
    EXPECT_TRUE(window.AutoRotateByOrientation() == false);
    // A negative temperature means that none is chosen. It goes with row 0 of the presets and with
    // a number box whose text is made transparent.
    EXPECT_LT(window.GetWhiteBalanceTemperature(), 0.0f);
    EXPECT_EQ(Find<QListWidget>("m_pWhiteBalanceListWidget")->currentRow(), 0);
    EXPECT_TRUE(Find<QSpinBox>("m_pWhiteBalanceSpinBox")->styleSheet().contains(QStringLiteral("color: transparent")));
    // The factory positions are steps out of 99, so sharpness reads 0.4949 and not 0.5, and the
    // denoise strength 0.2424.
    EXPECT_FLOAT_EQ(window.GetDeGhostSharpness(), 49.0f / 99.0f);
    EXPECT_FLOAT_EQ(window.GetDenoiseStrength(), 24.0f / 99.0f);
    // Only scaling, colour space, white balance and the RAW options are shown.
    window.show();
    // A child reports itself visible only while its window is shown, so both loops have to run
    // between show() and hide().
    for (const char *shown : {"m_pScaleGroupBox", "m_pColorspaceGroupBox", "m_pWhiteBalanceGroupBox",
                              "m_pRAWOptionsGroupBox", "m_pShowAgainCheckBox"})
        EXPECT_TRUE(Find<QWidget>(shown)->isVisible()) << shown;
    for (const char *hidden : {"m_pImageTypeGroupBox", "m_pDenoiseGroupBox", "m_pOptimizeGroupBox",
                               "m_pAlignmentGroupBox", "m_pDeGhostGroupBox"})
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    // Hiding is not closing: no file may appear yet.
    window.hide();
    EXPECT_FALSE(QFile::exists(SettingsPath()));

    // The spy starts after the hide above, so its count covers the Escape alone.
    QSignalSpy closed(&window, &HDRRAWDevelopmentWindow::closed);
    CloseWithEscape();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.m_bConfirmed);
    QSettings file(SettingsPath(), QSettings::IniFormat);
    // One key per stored setting. Adding or removing a setting changes this number, here and in
    // the test of the refused file.
    EXPECT_EQ(file.allKeys().size(), 62);
    EXPECT_EQ(file.value(QStringLiteral("m_pScaleComboBox")).toInt(), 4);
    EXPECT_EQ(file.value(QStringLiteral("m_pDeGhostBlendSlider")).toFloat(), 0.5f);
    // The alignment buttons count from 1 and the getter from 0, so button 2 is the quality 1 read
    // above.
    EXPECT_TRUE(file.value(QStringLiteral("m_pAlignmentQualityButton2")).toBool());
}

TEST_F(RAWDevelopmentWindow, WhatTheUserChangesComesBackInTheNextWindowAndContinueIsRemembered)
{
    Open();
    Find<QGroupBox>("m_pColorspaceGroupBox")->setChecked(true);
    Find<GUI::CComboBox>("m_pColorspaceComboBox")->setCurrentIndex(5);
    Find<GUI::CDoubleSpinBox>("m_pScaleSpinBox")->setValue(250.0);
    Find<GUI::CComboBox>("m_pScaleComboBox")->setCurrentIndex(2);
    // click() toggles, so these three lines rely on the factory states: orientation off,
    // normalizing on and "show again" off turn into their opposites.
    Find<QCheckBox>("m_pOrientationCheckBox")->click();
    Find<QCheckBox>("m_pRAWNormalizeCheckBox")->click();
    Find<QCheckBox>("m_pShowAgainCheckBox")->click();
    Find<QPushButton>("Typ4Button")->click();
    m_Window->show();
    QSignalSpy closed(m_Window.get(), &HDRRAWDevelopmentWindow::closed);
    QTest::mouseClick(Find<QPushButton>("m_pContinueButton"), Qt::LeftButton);
    EXPECT_TRUE(m_Window->m_bConfirmed);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_Window->isVisible());

    // Open() destroys the first window, so the values checked here must have outlived it.
    HDRRAWDevelopmentWindow &again = Open();
    EXPECT_TRUE(again.IsChecked(ERawCheck::ColorspaceGroup));
    EXPECT_EQ(again.GetColorspaceIndex(), 5);
    EXPECT_EQ(again.GetScalePercent(), 250.0);
    EXPECT_EQ(again.GetScaleMethod(), 2);
    EXPECT_TRUE(again.AutoRotateByOrientation());
    EXPECT_FALSE(again.IsChecked(ERawCheck::RAWNormalize));
    EXPECT_TRUE(again.IsShowAgainChecked());
    EXPECT_EQ(again.GetImageType(), 4);
    // The white balance lives for the run only; each show starts unconfirmed.
    EXPECT_LT(again.GetWhiteBalanceTemperature(), 0.0f);
    again.show();
    EXPECT_FALSE(again.m_bConfirmed);

    // The default button resets the controls, not the file, until the window closes.
    QTest::mouseClick(Find<QPushButton>("m_pDefaultButton"), Qt::LeftButton);
    EXPECT_EQ(again.GetScalePercent(), 100.0);
    EXPECT_EQ(QSettings(SettingsPath(), QSettings::IniFormat).value(QStringLiteral("m_pScaleSpinBox")).toDouble(),
              250.0);
    // Leaving with Escape saves as well; confirming only decides m_bConfirmed, not whether the
    // file is written.
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(QSettings(SettingsPath(), QSettings::IniFormat).value(QStringLiteral("m_pScaleSpinBox")).toDouble(),
              100.0);
}

TEST_F(RAWDevelopmentWindow, AFileReadsThroughThePlainSettersAndIsHeldToTheControlsRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fields after the file are the expected results. The MTB size is twice the index plus
    // one: index 0 gives 2, 1 gives 4, 2 gives 6, and an index of 7 is held to 2 and gives 6 too.
    // Numbers out of range go to the nearer end, as 5000 percent becomes 900 and colour space 99
    // becomes 23. A NaN ends at the lower limit, 10 percent for the scale, and text that is no
    // number counts as index 0.
    const struct {
        const char *what;
        QVariantMap file;
        double scale;
        int colorspace, scaleMethod, mtbSize, alignQuality, interpolation;
        float deGhostSharpness, gradientMinimum;
    } cases[] = {
        {"only the scale", {{"m_pScaleSpinBox", 250}}, 250, 1, 4, 4, 1, 0, 49.0f / 99.0f, 0.0f},
        {"MTB index 0", {{"m_pAlignmentMTBsizeComboBox", 0}}, 100, 1, 4, 2, 1, 0, 49.0f / 99.0f, 0.0f},
        {"MTB index 2", {{"m_pAlignmentMTBsizeComboBox", 2}}, 100, 1, 4, 6, 1, 0, 49.0f / 99.0f, 0.0f},
        {"two quality buttons: the later wins",
         {{"m_pAlignmentQualityButton1", true},
          {"m_pAlignmentQualityButton2", false},
          {"m_pAlignmentQualityButton4", true}},
         100,
         1,
         4,
         4,
         3,
         0,
         49.0f / 99.0f,
         0.0f},
        {"no quality button", {{"m_pAlignmentQualityButton2", false}}, 100, 1, 4, 4, 1, 0, 49.0f / 99.0f, 0.0f},
        {"sliders at their ends",
         {{"m_pDeGhostSlider", 1.0f}, {"m_pDeGhostGradientMinimumSlider", 0.0f}},
         100,
         1,
         4,
         4,
         1,
         0,
         1.0f,
         0.0f},
        {"values beyond the ranges",
         {{"m_pScaleSpinBox", 5000},
          {"m_pColorspaceComboBox", 99},
          {"m_pScaleComboBox", -3},
          {"m_pAlignmentMTBsizeComboBox", 7},
          {"m_pAlignmentReduceArtifactsComboBox", 12},
          {"m_pDeGhostSlider", 7.5f},
          {"m_pDeGhostGradientMinimumSlider", -2.0f}},
         900,
         23,
         0,
         6,
         1,
         6,
         1.0f,
         0.0f},
        {"text and NaN",
         {{"m_pScaleSpinBox", "nan"},
          {"m_pColorspaceComboBox", "abc"},
          {"m_pDeGhostSlider", nan},
          {"m_pDeGhostGradientMinimumSlider", "nan"}},
         10,
         0,
         4,
         4,
         1,
         0,
         0.0f,
         0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the keys of the case before would stay in the file, because WriteSettings()
        // only adds. The window of that case is still alive here and is destroyed inside Open(),
        // after the new file is written, so destroying a window must not save its settings.
        QFile::remove(SettingsPath());
        WriteSettings(c.file);
        HDRRAWDevelopmentWindow &window = Open();
        EXPECT_EQ(window.GetScalePercent(), c.scale);
        EXPECT_EQ(window.GetColorspaceIndex(), c.colorspace);
        EXPECT_EQ(window.GetScaleMethod(), c.scaleMethod);
        // Read from the engine and not from the window. The value survives from case to case, so
        // each Open() has to set it even when the file has no MTB key.
        EXPECT_EQ(MP_UI_GetAlignMTBSize(), c.mtbSize);
        EXPECT_EQ(window.GetAlignQuality(), c.alignQuality);
        EXPECT_EQ(window.GetAlignInterpolation(), c.interpolation);
        EXPECT_FLOAT_EQ(window.GetDeGhostSharpness(), c.deGhostSharpness);
        EXPECT_FLOAT_EQ(window.GetDeGhostGradientMinimum(), c.gradientMinimum);
        // What the file left untouched keeps its factory value.
        EXPECT_TRUE(window.IsChecked(ERawCheck::RAWjpgprvlum));
        EXPECT_FLOAT_EQ(window.GetDeGhostIntensity(), 0.5f);
    }
}

// A stored list whose count asks for gigabytes (Qt's own reader would allocate them): the
// file is refused whole, the window keeps its factory values and the next close writes
// the file anew.
TEST_F(RAWDevelopmentWindow, AFileWithAValueOfAKindTheProgramDoesNotWriteIsRefusedWholeAndWrittenAnew)
{
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The scale of 250 is valid on its own. That the window still shows 100 proves that the whole
    // file is dropped, not just the bad entry.
    file.write("[General]\nm_pScaleSpinBox=250\n"
               "m_pDenoiseGroupBox=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fQStringList\\0\\xff\\xff\\xff\\xf0)\"\n");
    file.close();
    HDRRAWDevelopmentWindow &window = Open();
    EXPECT_EQ(window.GetScalePercent(), 100.0);
    CloseWithEscape();
    QSettings written(SettingsPath(), QSettings::IniFormat);
    // All keys are back, not only the two that the refused file held.
    EXPECT_EQ(written.allKeys().size(), 62);
    EXPECT_EQ(written.value(QStringLiteral("m_pScaleSpinBox")).toDouble(), 100.0);
    EXPECT_FALSE(written.value(QStringLiteral("m_pDenoiseGroupBox")).toBool());
}

TEST_F(RAWDevelopmentWindow, ButtonRowsKeepOneChoiceAndUltraPlusWarnsOnlyWhenItIsChosen)
{
    HDRRAWDevelopmentWindow &window = Open();
    // For the image type the getter returns the button's own number, with 0 for none, unlike the
    // quality rows, where button 3 reads as 2 and a choice cannot be taken back.
    Find<QPushButton>("Typ2Button")->click();
    Find<QPushButton>("Typ5Button")->click();
    EXPECT_EQ(window.GetImageType(), 5);
    EXPECT_FALSE(Find<QPushButton>("Typ2Button")->isChecked());
    Find<QPushButton>("Typ5Button")->click();
    EXPECT_EQ(window.GetImageType(), 0) << "a second click leaves no type chosen";

    // The rows of a checkable group take clicks while the group is on.
    for (const char *group : {"m_pDenoiseGroupBox", "m_pAlignmentGroupBox", "m_pDeGhostGroupBox"})
        Find<QGroupBox>(group)->setChecked(true);
    Find<QPushButton>("m_pDenoiseQualityButton3")->click();
    EXPECT_EQ(window.GetDenoiseQuality(), 2);
    Find<QPushButton>("m_pDenoiseQualityButton3")->click();
    EXPECT_TRUE(Find<QPushButton>("m_pDenoiseQualityButton3")->isChecked()) << "the clicked button stays chosen";
    EXPECT_FALSE(Find<QPushButton>("m_pDenoiseQualityButton1")->isChecked());

    QStringList warnings;
    {
        // The message box holds up the click until it is answered, so the answer has to be in
        // place before the click and stay alive through the block.
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            warnings << qm_test::MessageBoxText(modal);
            qobject_cast<QDialog *>(modal)->accept();
        });
        Find<QPushButton>("m_pAlignmentQualityButton5")->click();
        // The second click meets a button already chosen and must add no warning; the list below
        // holds exactly one.
        Find<QPushButton>("m_pAlignmentQualityButton5")->click();
    }
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Alignmentmodus ultra führt zu sehr langen Berechnnungszeiten.")});
    EXPECT_EQ(window.GetAlignQuality(), 4);
    EXPECT_FALSE(Find<QPushButton>("m_pAlignmentQualityButton2")->isChecked());

    auto *genetic = Find<QCheckBox>("m_pAlignmentAlignGeneticCheckBox");
    EXPECT_FALSE(genetic->isEnabled());
    Find<QCheckBox>("m_pAlignmentZoomCheckBox")->click();
    EXPECT_TRUE(genetic->isEnabled());

    auto *method = Find<QComboBox>("m_pDeGhostLocalComboBox");
    EXPECT_FALSE(method->isEnabled()) << "the group was switched on without its click";
    // setChecked() on the group emits no clicked signal, so the slot is run by name. The name is
    // looked up at run time, and renaming the slot would still compile.
    QMetaObject::invokeMethod(&window, "deGhostLocalClicked");
    EXPECT_TRUE(method->isEnabled());
    Find<QCheckBox>("m_pDeGhostLocalCheckBox")->click();
    EXPECT_FALSE(method->isEnabled());
}

TEST_F(RAWDevelopmentWindow, TheStripAndThePresetsSetTheTemperature)
{
    HDRRAWDevelopmentWindow &window = Open();
    window.show();
    auto *strip = Find<QLabel>("m_pWhiteBalanceLabel");
    auto *list = Find<QListWidget>("m_pWhiteBalanceListWidget");
    auto *number = Find<QSpinBox>("m_pWhiteBalanceSpinBox");
    Find<QGroupBox>("m_pWhiteBalanceGroupBox")->setChecked(true);

    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(0, 15));
    EXPECT_FLOAT_EQ(window.GetWhiteBalanceTemperature(), 1000.0f);
    // The drag goes 50 pixels past the right edge with the left button held, to show that the
    // temperature stops at the upper end, 16500.
    QMouseEvent drag(QEvent::MouseMove, QPointF(strip->width() + 50, 15), strip->mapToGlobal(QPointF(0, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &drag);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(strip->width() - 1, 15));
    EXPECT_FLOAT_EQ(window.GetWhiteBalanceTemperature(), 16500.0f);
    EXPECT_EQ(number->value(), 16500);
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    EXPECT_TRUE(list->item(list->count() - 1)->isHidden()) << "no visible preset stays highlighted";
    EXPECT_FALSE(number->styleSheet().contains(QStringLiteral("transparent"))) << "the chosen number shows";

    list->setCurrentRow(13);
    EXPECT_EQ(list->item(13)->text(), QStringLiteral("nördliches Himmelslicht"));
    EXPECT_FLOAT_EQ(window.GetWhiteBalanceTemperature(), 15000.0f);
    EXPECT_EQ(number->value(), 15000);
    EXPECT_FALSE(number->styleSheet().contains(QStringLiteral("transparent")));
    // The marker column, inverted, sits at 90 % of the strip.
    const QImage picture = strip->pixmap().toImage();
    ASSERT_EQ(picture.width(), 100);
    // The strip runs from 1000 to 16500, so 15000 lies at 14000 / 15500 = 0.903 of it, column 90
    // of the 100 asserted above. Column 95 is plain strip for comparison.
    const QRgb marker = picture.pixel(90, 15), beside = picture.pixel(95, 15);
    EXPECT_NE(marker, beside);

    list->setCurrentRow(0);
    EXPECT_LT(window.GetWhiteBalanceTemperature(), 0.0f);
    EXPECT_TRUE(number->styleSheet().contains(QStringLiteral("color: transparent")));
}

TEST_F(RAWDevelopmentWindow, DeGhostingValuesFromTheDockReplaceTheWindowsAndClearItsGradientButtons)
{
    // Both start switched on, so that their being off later shows that the handed values replaced
    // them.
    WriteSettings({{"m_pDeGhostGradientButton3", true}, {"m_pDeGhostPanoramaCheckBox", true}});
    HDRRAWDevelopmentWindow &window = Open();
    EXPECT_TRUE(Find<QPushButton>("m_pDeGhostGradientButton3")->isChecked());
    SRawDeGhostValues values;
    values.enabled = true;
    values.local = true;
    values.localMethod = 0;
    values.intensity = 0.25f;
    values.sharpness = 1.0f;
    values.panorama = false;
    values.gradient = 0.0f;
    values.gradientMinimum = 0.5f;
    values.gradientFlags = 6;
    // No window is passed; the values reach the one registered when it was opened.
    HandDeGhostValuesToRawImport(values);
    const SRawDeGhostValues back = window.GetDeGhostValues();
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.localMethod, 0);
    EXPECT_FLOAT_EQ(back.intensity, 0.25f);
    EXPECT_FLOAT_EQ(back.sharpness, 1.0f);
    EXPECT_FALSE(back.panorama);
    EXPECT_FLOAT_EQ(back.gradientMinimum, 0.5f);
    EXPECT_EQ(back.gradientFlags, 6) << "the dock's shapes reach the de-ghosting";
    // The slider's position is not the intensity in percent: 0.25 stands at 50.
    EXPECT_EQ(Find<HDRSlider>("m_pDeGhostBlendSlider")->GetValue(), 50);
    EXPECT_TRUE(Find<QComboBox>("m_pDeGhostLocalComboBox")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("m_pDeGhostGradientButton3")->isChecked());

    // The reset leaves the panorama box as the engine or the dock set it.
    Find<QCheckBox>("m_pDeGhostPanoramaCheckBox")->setChecked(true);
    window.defaultClicked();
    EXPECT_TRUE(Find<QCheckBox>("m_pDeGhostPanoramaCheckBox")->isChecked());
    // The group was on through the handed values, so the reset did run although the panorama box
    // kept its tick.
    EXPECT_FALSE(window.IsChecked(ERawCheck::DeGhostGroup));
}

} // namespace raw_development_window_test
