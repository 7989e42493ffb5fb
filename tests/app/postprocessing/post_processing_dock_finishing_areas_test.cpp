// Focus peaking, luminance blending, local adjustments and the information assistant of
// the post-processing dock, driven offscreen in the real main window and checked where
// the pipeline reads them: in the result of a run or in the engine's switches.

#include "app/postprocessing/post_processing_dock_fixture.h"

#include <QSettings>

namespace post_processing_dock_finishing_areas_test
{

class PostProcessingDockFinishingAreasTest : public PostProcessingDockTest
{
protected:
    // As the user moves the handle and lets go.
    void Move(const char *name, int value) { Find<HDRSlider>(name)->InnerSlider()->setValue(value); }
    bool Shown(const char *name) const { return !Find<QWidget>(name)->isHidden(); }
    bool Enabled(const char *name) const { return Find<QWidget>(name)->isEnabled(); }
    // The result of the last run as the screen shows it.
    static std::vector<uint16_t> ShownPixels()
    {
        const uint16_t *pixels = CPostProcessing::GetScreenResultBuffer();
        return std::vector<uint16_t>(pixels, pixels + W * H * 3);
    }

    // Grey columns: 0..3 dark, 4..7 bright, so the one sharp edge lies between 3 and 4.
    void UseStepImage()
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c)
                    m_Image[(size_t(y) * W + x) * 3 + c] = x < W / 2 ? 8000 : 56000;
    }

    // The rows of the information assistant that are shown, by label text.
    QStringList InfoRows() const
    {
        QStringList rows;
        for (int row = 1; row <= 10; ++row) {
            const auto *label = Find<QLabel>(QStringLiteral("m_pInfoLabel%1").arg(row).toLatin1().constData());
            if (!label->isHidden())
                rows << label->text();
        }
        if (Shown("m_pInfoNoneLabel"))
            rows << Find<QLabel>("m_pInfoNoneLabel")->text();
        return rows;
    }
};

QString T(const char *text)
{
    return HDRPostProcessingDockWidget::tr(text);
}

bool Grey(const uint16_t *pixel)
{
    return pixel[0] == pixel[1] && pixel[1] == pixel[2];
}

// ---- Focus peaking

TEST_F(PostProcessingDockFinishingAreasTest, FocusPeakingTintsTheSharpEdgeBlueAndGreysTheRest)
{
    UseStepImage();
    const std::vector<uint16_t> plain = Run();
    for (size_t i = 0; i < plain.size(); i += 3)
        ASSERT_TRUE(Grey(&plain[i])) << "a grey picture stays grey without the marks";

    EXPECT_FALSE(Shown("m_pFocusPeakingValueSlider"));
    EXPECT_FALSE(Enabled("m_pFocusPeakingSaveMaskButton"));
    const int stops = m_Presets.stops;
    Click("m_pFocusPeakingButton");
    EXPECT_EQ(m_Presets.stops, stops + 1);
    EXPECT_TRUE(m_Set.settingsChanged);
    EXPECT_TRUE(Shown("m_pFocusPeakingValueSlider"));
    EXPECT_TRUE(Enabled("m_pFocusPeakingSaveMaskButton"));
    EXPECT_TRUE(Enabled("m_pFocusPeakingResetButton"));
    EXPECT_TRUE(m_Dock->isFocusPeakingActive());
    EXPECT_FLOAT_EQ(m_Dock->getFocusPeakingThreshold(), 0.25f);

    EXPECT_EQ(Run(), plain) << "the marks are for the screen: the result is the picture";
    const std::vector<uint16_t> marked = ShownPixels();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const uint16_t *pixel = &marked[(size_t(y) * W + x) * 3];
            if (x == W / 2 - 1 || x == W / 2) {
                EXPECT_EQ(pixel[0], pixel[1]);
                EXPECT_GT(pixel[2], pixel[0]) << "the edge is tinted toward blue";
            } else {
                EXPECT_TRUE(Grey(pixel));
                EXPECT_EQ(pixel[0], plain[(size_t(y) * W + x) * 3]) << "flat parts keep their brightness";
            }
        }
    // Without a result in the main window the sharpness picture stays empty.
    EXPECT_TRUE(Find<QLabel>("m_pFocusPeakingHistogramLabel")->pixmap().isNull());

    // A threshold above the step's difference leaves no mark.
    Move("m_pFocusPeakingValueSlider", 100);
    EXPECT_FLOAT_EQ(m_Dock->getFocusPeakingThreshold(), 1.0f);
    Run();
    const std::vector<uint16_t> none = ShownPixels();
    for (size_t i = 0; i < none.size(); i += 3)
        EXPECT_TRUE(Grey(&none[i]));
}

TEST_F(PostProcessingDockFinishingAreasTest, FocusPeakingResetAndSizes)
{
    EXPECT_EQ(Find<QLabel>("m_pFocusPeakingHistogramLabel")->size(), QSize(290, 145)) << "1920 pixels wide";
    Click("m_pFocusPeakingButton");
    Move("m_pFocusPeakingValueSlider", 70);
    m_Set.settingsChanged = false;
    m_Dock->resetFocusPeaking();
    EXPECT_FALSE(m_Dock->isFocusPeakingActive());
    EXPECT_EQ(Find<HDRSlider>("m_pFocusPeakingValueSlider")->GetValue(), 25);
    EXPECT_FALSE(m_Set.settingsChanged) << "the reset of a new work does not recalculate";
    EXPECT_FALSE(Shown("m_pFocusPeakingValueSlider"));

    // The area's own reset recalculates.
    Click("m_pFocusPeakingButton");
    m_Set.settingsChanged = false;
    Click("m_pFocusPeakingResetButton");
    EXPECT_FALSE(m_Dock->isFocusPeakingActive());
    EXPECT_TRUE(m_Set.settingsChanged);
}

// ---- Luminance blending

TEST_F(PostProcessingDockFinishingAreasTest, LuminanceBlendingModelAndIntensityReachTheResult)
{
    const std::vector<uint16_t> plain = Run();
    EXPECT_FALSE(Enabled("m_pHSLBlendResetButton"));

    // A model without intensity changes nothing but is a change for the reset button.
    Find<QComboBox>("m_pHSLBlendComboBox")->setCurrentIndex(2);
    EXPECT_TRUE(m_Set.settingsChanged);
    EXPECT_TRUE(Enabled("m_pHSLBlendResetButton"));
    EXPECT_EQ(m_Dock->getHSLBlendMethod(), 2);
    EXPECT_EQ(Run(), plain);

    Find<QComboBox>("m_pHSLBlendComboBox")->setCurrentIndex(0);
    EXPECT_FALSE(Enabled("m_pHSLBlendResetButton"));
    Move("m_pHSLBlendSlider", 1);
    EXPECT_FLOAT_EQ(m_Dock->getHSLBlendValue(), 0.01f);
    EXPECT_TRUE(Enabled("m_pHSLBlendResetButton"));

    // Each model mixes the colours back its own way.
    Move("m_pHSLBlendSlider", 100);
    std::vector<std::vector<uint16_t>> results;
    for (int row = 0; row < 4; ++row) {
        Find<QComboBox>("m_pHSLBlendComboBox")->setCurrentIndex(row);
        results.push_back(Run());
        EXPECT_NE(results.back(), plain) << "model " << row;
        for (int earlier = 0; earlier < row; ++earlier)
            EXPECT_NE(results[earlier], results.back()) << "models " << earlier << " and " << row;
    }

    // The reset: no change signal of its own, one recalculation.
    QSignalSpy rows(Find<QComboBox>("m_pHSLBlendComboBox"), &QComboBox::currentIndexChanged);
    QSignalSpy updates(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    Click("m_pHSLBlendResetButton");
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(m_Dock->getHSLBlendMethod(), 0);
    EXPECT_FLOAT_EQ(m_Dock->getHSLBlendValue(), 0.0f);
    EXPECT_FALSE(Enabled("m_pHSLBlendResetButton"));
    EXPECT_EQ(Run(), plain);
}

// ---- Local adjustments

TEST_F(PostProcessingDockFinishingAreasTest, LocalAdjustmentsSwitchTheEngineAndTheirPlace)
{
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 1) << "on from the start";
    EXPECT_FALSE(m_Dock->isSelectivePainterOptimize());

    QSignalSpy updates(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    const int stops = m_Presets.stops;
    Click("m_pSelectivePainterActiveButton");
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 0);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(m_Presets.stops, stops) << "the previews go on";

    // Choosing the early place switches the corrections on again.
    Click("m_pSelectivePainterOptimizerButton");
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 1);
    EXPECT_TRUE(Find<QAbstractButton>("m_pSelectivePainterActiveButton")->isChecked());
    EXPECT_TRUE(m_Dock->isSelectivePainterOptimize());
    EXPECT_EQ(updates.count(), 2);

    // Without current settings only the engine follows.
    m_Dock->setCurrentPostProcessing(nullptr);
    Click("m_pSelectivePainterActiveButton");
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 0);
    EXPECT_EQ(updates.count(), 2);
    m_Dock->setCurrentPostProcessing(&m_Set);
    Click("m_pSelectivePainterActiveButton");
}

// ---- Project keys of these areas

TEST_F(PostProcessingDockFinishingAreasTest, TheAreasTravelWithTheProject)
{
    Click("m_pFocusPeakingButton");
    Move("m_pFocusPeakingValueSlider", 70);
    Find<QComboBox>("m_pHSLBlendComboBox")->setCurrentIndex(3);
    Move("m_pHSLBlendSlider", 40);
    Click("m_pSelectivePainterOptimizerButton");
    Click("m_pSelectivePainterActiveButton");
    {
        QSettings project(QStringLiteral("areas.ini"), QSettings::IniFormat);
        m_Dock->SaveProject(&project, QString());
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/HSLBlendMethod")).toInt(), 3);
        EXPECT_FLOAT_EQ(project.value(QStringLiteral("PostProcessingDock/m_pFocusPeakingValueSlider")).toFloat(), 0.7f);
    }
    m_Dock->resetFocusPeaking();
    Click("m_pHSLBlendResetButton");
    Click("m_pSelectivePainterActiveButton");
    {
        QSettings project(QStringLiteral("areas.ini"), QSettings::IniFormat);
        m_Dock->LoadProject(&project, QString());
    }
    QFile::remove(QStringLiteral("areas.ini"));
    EXPECT_TRUE(m_Dock->isFocusPeakingActive());
    EXPECT_TRUE(Shown("m_pFocusPeakingValueSlider"));
    EXPECT_EQ(Find<HDRSlider>("m_pFocusPeakingValueSlider")->GetValue(), 70);
    EXPECT_EQ(m_Dock->getHSLBlendMethod(), 3);
    EXPECT_EQ(Find<HDRSlider>("m_pHSLBlendSlider")->GetValue(), 40);
    EXPECT_TRUE(Enabled("m_pHSLBlendResetButton"));
    EXPECT_TRUE(m_Dock->isSelectivePainterOptimize());
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 0);
    MP_UI_SetSelectivePainterActive(1);
}

// ---- Information assistant

TEST_F(PostProcessingDockFinishingAreasTest, InformationAssistantListsAndClearsTheActiveAreas)
{
    EXPECT_FALSE(Shown("m_pExpertInfoGroupBox")) << "finishing mode";
    ExpertMode();
    EXPECT_TRUE(Shown("m_pExpertInfoGroupBox"));
    EXPECT_EQ(InfoRows(), QStringList{T("keine Sonderfunktionen aktiv")});

    // Areas are changed in the finishing mode; the expert mode lists them.
    Click("m_pFinishModeButton");
    ChooseFilmType(QStringLiteral("Bright"));
    Click("m_pFocusPeakingButton");
    Move("m_pHSLBlendSlider", 1);
    ExpertMode();
    EXPECT_EQ(InfoRows(), (QStringList{T("Fotofilm aktiv"), T("X Color aktiv"), T("Focus-Peaking aktiv")}));

    // A clear button resets its area at once, and shows the picture of the areas' own reset
    // buttons (not one that promises information).
    const QImage resetPicture = Find<QAbstractButton>("m_pColorFilterResetButton")->icon().pixmap(16).toImage();
    for (const char *clear : {"m_pInfoClearButton3", "m_pInfoClearButton5", "m_pInfoClearButton10"})
        EXPECT_EQ(Find<QAbstractButton>(clear)->icon().pixmap(16).toImage(), resetPicture) << clear;
    Click("m_pInfoClearButton5");
    EXPECT_FLOAT_EQ(m_Dock->getHSLBlendValue(), 0.0f);
    Click("m_pInfoClearButton10");
    EXPECT_FALSE(m_Dock->isFocusPeakingActive());
    EXPECT_EQ(InfoRows(), QStringList{T("Fotofilm aktiv")});
    Click("m_pInfoClearButton3");
    EXPECT_EQ(m_Dock->getFilmType(), 0);
    EXPECT_EQ(InfoRows(), QStringList{T("keine Sonderfunktionen aktiv")});

    // An indicator leads back to the finishing mode.
    ChooseFilmType(QStringLiteral("Bright"));
    m_Dock->RecalcExpertInfoArea();
    Click("m_pInfoIndicatorButton3");
    EXPECT_TRUE(Find<QAbstractButton>("m_pFinishModeButton")->isChecked());
    EXPECT_FALSE(Shown("m_pExpertInfoGroupBox"));
    EXPECT_TRUE(Shown("m_pFilmTypGroupBox"));
}

} // namespace post_processing_dock_finishing_areas_test
