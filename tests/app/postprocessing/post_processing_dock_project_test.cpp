// The post-processing dock's part of a project: its areas written into a project file
// and read back into a dock of a new program run, keys of older or damaged projects, and
// the expanded state of its sections between runs.

#include "app/postprocessing/post_processing_dock_fixture.h"

#include "foundation/collapsible_state.h"
#include "foundation/main_window_hooks.h"
#include "tools/stencil_painter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

#include <cmath>
#include <tuple>
#include <utility>

namespace post_processing_dock_project_test {

// Drives the post-processing dock of a real main window through project files and checks what the
// dock, the engine and the widgets hold afterwards. Save and Load work on one fixed file in the
// current directory, LoadKeys writes a file with just the given keys, and Restart swaps window and
// dock for new ones. State flattens the dock's values into text, so a state before a save can be
// compared with the one after a load. The MP_UI values and g_MainWindowHooks lie outside the dock,
// so tests that change them set them back before they end.
class PostProcessingDockProjectTest : public PostProcessingDockTest
{
protected:
    void Move(const char *name, int value) { Find<HDRSlider>(name)->InnerSlider()->setValue(value); }
    void ChooseRow(const char *combo, int row) { Find<QComboBox>(combo)->setCurrentIndex(row); }
    // isHidden reads the widget's own hide flag and not whether it is on screen, so a control
    // inside a hidden group or collapsed section still counts as shown. That keeps the answer
    // independent of the ancestors.
    bool Shown(const char *name) const { return !Find<QWidget>(name)->isHidden(); }

    QString ProjectPath() const { return QDir::currentPath() + QStringLiteral("/work.quillmereProject"); }
    QString DataFolder() const { return QDir::currentPath() + QStringLiteral("/work.quillmeredata"); }

    void Save()
    {
        // QSettings adds to a file that already exists, so without the removal the keys of an
        // earlier save would still be there, and checks that a key is absent would mean nothing.
        QFile::remove(ProjectPath());
        // The object lives to the end of the method, and its destructor writes the pending keys
        // out. A Load that follows therefore reads a finished file.
        QSettings project(ProjectPath(), QSettings::IniFormat);
        m_Dock->SaveProject(&project, DataFolder());
    }
    void Load()
    {
        QSettings project(ProjectPath(), QSettings::IniFormat);
        m_Dock->LoadProject(&project, DataFolder());
    }
    // A project that holds only these keys (after "PostProcessingDock/").
    void LoadKeys(const QMap<QString, QVariant> &keys)
    {
        // With an empty map nothing is written after this removal, so the load then meets a
        // project that holds none of the dock's keys.
        QFile::remove(ProjectPath());
        {
            // The inner block ends the writer's life, and so flushes the keys, before Load opens
            // the same path.
            QSettings project(ProjectPath(), QSettings::IniFormat);
            for (auto k = keys.cbegin(); k != keys.cend(); ++k)
                project.setValue(QStringLiteral("PostProcessingDock/") + k.key(), k.value());
        }
        Load();
    }
    // A new program run: a fresh window and dock with nothing of the old one but HOME.
    void Restart()
    {
        // The old window has to go first. Assigning the new one directly would build it while the
        // old one still lived, and the old destructor would then run after the new constructor, on
        // whatever globals the two share.
        m_Window.reset();
        m_Window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
        // The old m_Dock pointer died with its window, so it is looked up again by object name.
        // Pointers to widgets or signal spies taken before a restart must not be used after it
        // either.
        m_Dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(m_Dock, nullptr);
        m_Options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        m_Options->Values().autoInfoBox = false;
        m_Options->Values().autoSafeBox = false;
        // Assigning over the member clears what was recorded but keeps its address, which the dock
        // receives on the next line. Counts such as stops therefore begin anew with each run.
        m_Presets = RecordingPresets();
        m_Dock->SetPresetsDock(&m_Presets);
        // m_Set belongs to the fixture and outlives the window, so operators appended before a
        // restart are still there and the two runs can be compared on the same stack.
        m_Dock->setCurrentPostProcessing(&m_Set);
        m_Window->show();
        m_Dock->show();
    }

    const MP_StencilTable &Corrections() const { return g_MainWindowHooks->StencilPainter()->GetStencilList(); }
    void AddCorrection(float dstX, float dstY, float srcX, float srcY, float radius, float opacity = 1.0f,
                       bool findBestMatch = true) const
    {
        CStencilPainter *painter = g_MainWindowHooks->StencilPainter();
        SStencil stencil;
        stencil.fOpacity = opacity;
        stencil.bFindBestMatch = findBestMatch;
        stencil.fPntDstPosRel = QPointF(dstX, dstY);
        stencil.fPntSrcPosRel = QPointF(srcX, srcY);
        stencil.fRadiusRel = radius;
        // The index is the present count, one past the last entry, so the stencil is added rather
        // than written over an existing one: on an empty table the first call fills 0 and the
        // second fills 1.
        painter->SetStencil(painter->GetStencilCount(), stencil);
    }

    // Everything the pipeline asks of the dock and what the user sees of its areas.
    std::string State() const
    {
        // Each value becomes one line of text in a fixed order. Two states are equal only if the
        // lines agree, and a failed comparison prints both texts, so the differing setting can be
        // read by its name. A new setting of the dock is covered by the round trip only once it is
        // added here.
        QStringList state;
        const auto add = [&](const char *name, const QVariant &value) {
            state << QLatin1String(name) + QLatin1Char('=') + value.toString();
        };
        // The getters are called through the interface, so the values are those a caller without
        // knowledge of the dock class would get.
        const IPostProcessingDockAccess &d = *m_Dock;
        add("grey space", d.getGreyColorSpace());
        float s[13];
        d.getColorSpectrumValues(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &s[8], &s[9], &s[10], &s[11],
                                 &s[12]);
        for (float v : s)
            add("spectrum", v);
        add("filter hue", d.getColorFilterHue());
        add("filter strength", d.getColorFilterStrength());
        add("intensity", d.getPPIntensity());
        add("film type", d.getFilmType());
        add("film intensity", d.getFilmTypeIntensity());
        add("graining", d.getFilmTypeGraining());
        // This value, like the panorama, radius and stencil values further down, is asked of the
        // engine and not of the dock. A load that moved the buttons but forgot the engine would
        // show up here.
        add("film position", MP_UI_GetFilmTypePrePost());
        for (auto o : {FakeDock::eOptimizerDeNoise, FakeDock::eOptimizerGamma, FakeDock::eOptimizerContrast,
                       FakeDock::eOptimizerColor, FakeDock::eOptimizerSharpen}) {
            add("optimizer on", d.isOptimizerOn(o));
            add("optimizer offset", d.getOptimizerOffset(o));
        }
        add("optimizer opacity", d.getOptimizerOpacity());
        add("optimizer type", d.getOptimizerType());
        add("optimizer protection", d.getOptimizerProtectCode());
        add("grain passes", d.getGrainPasses());
        add("grain space", d.getGrainColorSpace());
        for (auto g : {FakeDock::eGrainAnalog, FakeDock::eGrainFractal}) {
            add("grain on", d.isGrainOn(g));
            add("grain protection", d.getGrainProtectCode(g));
            add("grain ISO", d.getGrainISO(g));
            add("grain random", d.getGrainRandomValue(g));
        }
        add("grain form", d.getAnalogGrainForm());
        add("grain mask", d.getAnalogGrainMask());
        add("grain size", d.getAnalogGrainSize());
        add("grain iterations", d.getFractalGrainIterations());
        // The default value is where a slider goes on reset. It is stored under a key of its own,
        // apart from the ISO value, so it has to be compared separately.
        add("analog ISO reset", Find<HDRSlider>("m_pGrainAnalogISOSlider")->GetDefaultValue());
        add("fractal ISO reset", Find<HDRSlider>("m_pGrainFraktalISOSlider")->GetDefaultValue());
        add("tone type", d.getColorTonesType());
        add("tone opacity", d.getColorTonesOpacity());
        add("tone saturation", d.getColorTonesSaturation());
        add("tone hue", d.getColorTonesHue());
        add("tone protection", d.getColorTonesProtectCode());
        add("detail categories", d.getVirtualDetailCategories());
        float strength = 0, colours[7];
        d.getVirtualDetailValues(&strength, colours);
        add("detail strength", strength);
        for (float v : colours)
            add("detail colour", v);
        add("detail protection", d.getVirtualDetailProtectCode());
        add("detail preset row", Find<QComboBox>("m_pVirtualDetailComboBox")->currentIndex());
        add("panorama mode", MP_UI_GetPanoramaMode());
        add("radius display", MP_UI_GetShowRadius());
        add("stencil pass", MP_UI_GetStencilActive());
        const MP_StencilTable &corrections = Corrections();
        add("corrections", corrections.count);
        // The painter's table gives the positions and radius, while opacity and best match are
        // read from the single stencil. Both go into the text, so the order of the corrections
        // counts as well.
        for (int k = 0; k < corrections.count; ++k)
            state << QStringLiteral("correction %1 %2 %3 %4 %5")
                         .arg(corrections.dstX[k])
                         .arg(corrections.dstY[k])
                         .arg(corrections.srcX[k])
                         .arg(corrections.srcY[k])
                         .arg(corrections.radius[k])
                  << QStringLiteral("correction %1 opacity %2 best match %3")
                         .arg(k)
                         .arg(g_MainWindowHooks->StencilPainter()->GetStencil(k).fOpacity)
                         .arg(g_MainWindowHooks->StencilPainter()->GetStencil(k).bFindBestMatch);
        add("filters expanded", Find<HDRCollapsible>("m_pPostProcessGroupBox")->IsExpanded());
        for (const char *name :
             {"m_pFilterEnhanceButton", "m_pFilterGeometryButton", "m_pFilterExposureButton", "m_pFilterColorizeButton",
              "m_pFilterSmoothButton", "m_pFilterArtisticButton", "m_pFilterMaskButton", "m_pFilterPanoramaButton",
              "m_pExpertModeButton", "m_pFinishModeButton"})
            add(name, Find<QAbstractButton>(name)->isChecked());
        // Visibility and the enabled state follow from other settings. They are listed to show
        // that a load also brings the dependent controls up to date and not just the stored
        // values.
        for (const char *name :
             {"m_pFilmTypIntensitySlider", "OptimizerGammaSlider", "m_pOptimizeProtectComboBox", "ColorTonesSlider2",
              "m_pGrainAnalogISOSlider", "m_pGrainFraktalISOSlider", "m_pVirtualDetailStrengthSlider"})
            add(name, Shown(name));
        for (const char *name : {"m_pFilmTypResetButton", "m_pColorTonesResetButton", "m_pGrainAnalogResetButton",
                                 "m_pGrainQualityComboBox", "m_pVirtualDetailResetButton"})
            add(name, Find<QWidget>(name)->isEnabled());
        state << VisibleTexts(List("m_pFilterList"));
        return state.join(QLatin1Char('\n')).toStdString();
    }
};

// Moves settings in many areas of the dock, notes the state and a calculated result, saves, and
// loads the file into a new run. The state text must come back equal and the calculation must give
// the same 16-bit values. The file is also looked at directly, because a save and a load that
// shared the same mistake would still agree with each other.
TEST_F(PostProcessingDockProjectTest, TheDocksStateSurvivesASaveAndALoadInANewRun)
{
    const auto click = [this](const char *name) { Find<QAbstractButton>(name)->click(); };
    // Grey conversion, film type and intensity.
    Click("m_pGreyColorSpace3");
    Click("m_pColorFilterRedButton");
    SetSlider("m_pColorSpectrumSliderOrange", 40);
    ChooseFilmType(QStringLiteral("Grainy"));
    Move("m_pFilmTypIntensitySlider", 60);
    Click("m_pFilmTypPreButton");
    SetSlider("m_pPPIntensitySlider", 150);
    // Optimizers: on with an offset, opacity, type and protection.
    Click("OptimizerGammaButton");
    // Gives the optimizer an estimate besides the offset set by the slider, so the check on
    // OptimizerGammaTrend below can tell which of the two was written.
    m_Dock->SetGammaOptimizerEstimate(0.4f);
    Move("OptimizerGammaSlider", 55);
    Move("m_pOptimizeOpacitySlider", 70);
    ChooseRow("m_pOptimizeTypComboBox", 4);
    ChooseRow("m_pOptimizeProtectComboBox", 8);
    // Colour tones.
    Click("ColorTonesTyp6");
    Move("ColorTonesSlider3", 200);
    ChooseRow("m_pColorTonesProtectComboBox", 12);
    // Both kinds of grain.
    Click("m_pGrainAnalogButton");
    Click("m_pGrainAnalogFormButton3");
    Click("m_pGrainAnalogMaskButton4");
    Move("m_pGrainAnalogISOSlider", 500);
    Move("m_pGrainAnalogSizeSlider", 20);
    Click("m_pGrainAnalogRandomButton");
    ChooseRow("m_pGrainQualityComboBox", 0);
    Click("m_pGrainSpaceButton3");
    ChooseRow("m_pGrainAnalogProtectComboBox", 2);
    Click("m_pGrainFraktalButton");
    Move("m_pGrainFraktalISOSlider", 900);
    Move("m_pGrainFraktalIterationSlider", 30);
    ChooseRow("m_pGrainFraktalProtectComboBox", 3);
    // Virtual detail: a preset, then a slider of the user's own.
    auto *detail = Find<QComboBox>("m_pVirtualDetailComboBox");
    // The row is found by its translated text. If no row has that text, findText gives -1 and the
    // combo is left without a current row.
    detail->setCurrentIndex(detail->findText(HDRPostProcessingDockWidget::tr("VD Preset: Landschaft - Tropisch")));
    Move("m_pVirtualDetailCyanSlider", 70);
    detail->setCurrentIndex(detail->findText(HDRPostProcessingDockWidget::tr("VD Preset: Portrait - Stark")));
    ChooseRow("m_pVirtualDetailProtectComboBox", 20);
    // The catalogue section and its filters, and the engine switches.
    Find<HDRCollapsible>("m_pPostProcessGroupBox")->SetExpanded(false);
    click("m_pFilterSmoothButton");
    click("m_pFilterPanoramaButton");
    click("m_pPanoramaModeCheckBox");
    click("m_pRadiusDisplayButton");
    // Two manual corrections, with the stencil pass switched off.
    AddCorrection(0.25f, 0.5f, 0.75f, 0.125f, 0.01f);
    // Opacity 0.4 and best match off differ from the defaults the first correction uses, so both
    // values of the flag and a partial opacity pass through the file.
    AddCorrection(0.9f, 0.1f, 0.3f, 0.7f, 0.05f, 0.4f, false);
    click("m_pStencilActiveButton");

    const std::string saved = State();
    m_Set.Operators().append(basicTools(0.55f, 0.55f));
    // Taken before the save, with the operator already in the set; the run after the load has to
    // repeat it exactly.
    const std::vector<uint16_t> result = Run();
    Save();
    {
        const QSettings project(ProjectPath(), QSettings::IniFormat);
        // Sliders are stored as a relative fraction and not as the number they display.
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/ColorTonesSlider3")).toFloat(),
                  Find<HDRSlider>("ColorTonesSlider3")->GetRelativeValue());
        EXPECT_FLOAT_EQ(project.value(QStringLiteral("PostProcessingDock/OptimizerGammaTrend")).toFloat(),
                        m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma))
            << "the offset, not the learned trend";
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/m_pGrainAnalogResetButton")).toBool(), false)
            << "not checkable";
        // The editing mode is not written. Older projects do hold this key, and one of the cases
        // further down loads it.
        EXPECT_FALSE(project.contains(QStringLiteral("PostProcessingDock/SplittedModeExpertChecked")));
        EXPECT_TRUE(project.contains(QStringLiteral("PostProcessingDock/m_pGrainFraktalCenterISOSlider")));
        // Two corrections are numbered from 0, so Stencil1 is the last and a Stencil2 key would
        // mean that the save ran past the end.
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/StencilAmount")).toUInt(), 2u);
        // As a double, 0.7f is about 0.699999988, and the comparison allows only a few units in
        // the last place. The file must therefore keep the float's full value; a text rounded to
        // 0.7 would fail.
        EXPECT_DOUBLE_EQ(project.value(QStringLiteral("PostProcessingDock/Stencil1/srcy")).toDouble(), 0.7f);
        EXPECT_FALSE(project.contains(QStringLiteral("PostProcessingDock/Stencil2/srcx")));
    }
    // The list is also empty when the folder was never created, so either outcome satisfies the
    // check.
    EXPECT_TRUE(QDir(DataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the dock keeps no files of its own";

    Restart();
    // A restart does not touch these engine values, so they are moved by hand. Film position 1,
    // panorama 0 and stencil pass 1 are the opposite of what was saved, and light effect 2 must
    // fall to 0, so the load has to set each of them itself.
    MP_UI_SetFilmTypePrePost(1);
    MP_UI_SetPanoramaMode(0);
    MP_UI_SetShowRadius(0);
    MP_UI_SetTonemappingMultiple(2);
    MP_UI_SetStencilActive(1);
    // Shows that the new run really differs from the saved state. Without this the equality after
    // the load could hold even if the load did nothing.
    ASSERT_NE(State(), saved);
    // Created after the restart, because a spy is bound to one dock object, and before the load
    // whose signals it counts.
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    Load();
    EXPECT_EQ(recalculations.count(), 0) << "the project reader recalculates once, after every participant";
    EXPECT_EQ(m_Presets.stops, 0);
    EXPECT_EQ(State(), saved);
    EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 0) << "every project starts in daylight";
    ASSERT_FALSE(m_Presets.filmTypes.empty());
    EXPECT_EQ(m_Presets.filmTypes.back(), m_Dock->getFilmType()) << "the preset boxes follow";
    ASSERT_FALSE(m_Presets.filters.empty());
    EXPECT_EQ(m_Presets.filters.back().first, m_Dock->getColorFilterHue());
    EXPECT_EQ(Run(), result);
    // The engine values outlast this test's window, so they are put back for tests that run later
    // in the same process.
    MP_UI_SetPanoramaMode(0);
    MP_UI_SetShowRadius(0);
    MP_UI_SetStencilActive(1);
}

// An absent key does not mean the same for each setting. Filter categories, film type, colour
// filter, intensity, optimizer opacity, engine switches and corrections go to fixed values, while
// the colour tone keeps what it had. The lines before the load move settings of both kinds away
// from those values, so that a reset can be told from a value that was never changed.
TEST_F(PostProcessingDockProjectTest, AProjectWithoutTheDocksKeys)
{
    Click("ColorTonesTyp2");
    Find<QAbstractButton>("m_pFilterPanoramaButton")->click();
    MP_UI_SetFilmTypePrePost(0);
    MP_UI_SetTonemappingMultiple(1);
    SetSlider("m_pPPIntensitySlider", 120);
    Move("m_pOptimizeOpacitySlider", 40);
    AddCorrection(0.5f, 0.5f, 0.1f, 0.1f, 0.02f);
    Find<QAbstractButton>("m_pStencilActiveButton")->click();
    LoadKeys({});
    // The six categories but masks are clicked off.
    for (const char *name :
         {"m_pFilterEnhanceButton", "m_pFilterGeometryButton", "m_pFilterExposureButton", "m_pFilterColorizeButton",
          "m_pFilterSmoothButton", "m_pFilterArtisticButton", "m_pFilterPanoramaButton"})
        EXPECT_FALSE(Find<QAbstractButton>(name)->isChecked()) << name;
    EXPECT_TRUE(Find<QAbstractButton>("m_pFilterMaskButton")->isChecked());
    EXPECT_FALSE(Find<HDRCollapsible>("m_pPostProcessGroupBox")->IsExpanded());
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 0);
    EXPECT_EQ(MP_UI_GetShowRadius(), 0);
    EXPECT_FLOAT_EQ(m_Dock->getColorFilterHue(), 0.5f);
    EXPECT_EQ(m_Dock->getColorFilterStrength(), 0.0f);
    EXPECT_EQ(m_Dock->getFilmType(), 0);
    EXPECT_FALSE(Shown("m_pFilmTypIntensitySlider"));
    EXPECT_FALSE(Find<QWidget>("m_pFilmTypResetButton")->isEnabled());
    EXPECT_EQ(MP_UI_GetFilmTypePrePost(), 1);
    EXPECT_TRUE(Find<QAbstractButton>("m_pFilmTypPostButton")->isChecked());
    EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 0);
    EXPECT_FLOAT_EQ(m_Dock->getPPIntensity(), 0.5f);
    EXPECT_EQ(m_Dock->getOptimizerOpacity(), 1.0f);
    EXPECT_EQ(m_Dock->getColorTonesType(), 2) << "the rest stays as it was";
    // Mended: the corrections of the picture shown before are not carried over.
    EXPECT_EQ(Corrections().count, 0);
    EXPECT_TRUE(Find<QAbstractButton>("m_pStencilActiveButton")->isChecked());
    EXPECT_EQ(MP_UI_GetStencilActive(), 1);
}

// The switches act on every calculation at once, without pausing the preset previews.
TEST_F(PostProcessingDockProjectTest, TheEngineSwitchesReachTheEngine)
{
    // afterClick is the engine's value after the first click. The stencil pass starts switched on
    // and goes to 0, the other two start at 0 and go to 1.
    const struct {
        const char *button;
        std::function<int()> engine;
        int afterClick;
    } cases[] = {
        {"m_pPanoramaModeCheckBox", MP_UI_GetPanoramaMode, 1},
        {"m_pRadiusDisplayButton", MP_UI_GetShowRadius, 1},
        {"m_pStencilActiveButton", MP_UI_GetStencilActive, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
        // The dock only ever raises these flags here, so they are lowered first; otherwise a flag
        // left by the previous case would satisfy the checks.
        m_Set.settingsChanged = false;
        m_Set.changeOutsidePreset = false;
        // (The radius display is enabled while the shown operator has a radius slider.)
        Find<QAbstractButton>(c.button)->setEnabled(true);
        Find<QAbstractButton>(c.button)->click();
        EXPECT_EQ(c.engine(), c.afterClick);
        EXPECT_EQ(recalculations.count(), 1);
        EXPECT_TRUE(m_Set.settingsChanged);
        EXPECT_TRUE(m_Set.changeOutsidePreset);
        // The second click returns the engine to where the case began: 1 - 1 is 0 for the panorama
        // and 1 - 0 is 1 for the stencil pass. The loop therefore leaves nothing to put back.
        Find<QAbstractButton>(c.button)->click();
        EXPECT_EQ(c.engine(), 1 - c.afterClick);
        EXPECT_EQ(recalculations.count(), 2);
    }
    EXPECT_EQ(m_Presets.stops, 0);

    // Without current settings only the engine changes.
    m_Dock->setCurrentPostProcessing(nullptr);
    // The spies of the loop ended with their cases, so this one counts from 0 for the dock without
    // settings.
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    Find<QAbstractButton>("m_pPanoramaModeCheckBox")->click();
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);
    EXPECT_EQ(recalculations.count(), 0);
    // Only one click was made here, so the engine is still at 1 and must be set back by hand.
    MP_UI_SetPanoramaMode(0);
}

// Keys one at a time, as older or damaged project files hold them.
TEST_F(PostProcessingDockProjectTest, KeysAsAProjectMayHoldThem)
{
    // Rows run from 0 to count - 1, so the count itself is the smallest row past the end, whatever
    // the length of the list.
    const int filmTypes = Find<QComboBox>("m_pFilmTypComboBox")->count();
    // For each case, before brings the dock into a state that the load has to change or keep, keys
    // is the whole project, and check looks at the outcome. The lambdas reach m_Dock through the
    // fixture when they run, so they stay valid when a case begins with a restart.
    const struct {
        const char *name;
        QMap<QString, QVariant> keys;
        std::function<void()> before;
        std::function<void()> check;
    } cases[] = {
        {"a film type past the list",
         {{"FilmTyp", filmTypes}},
         [&] { ChooseFilmType(QStringLiteral("Bright")); },
         [&] {
             EXPECT_EQ(Find<QComboBox>("m_pFilmTypComboBox")->currentIndex(), 0);
             EXPECT_FALSE(Shown("m_pFilmTypGrainingSlider"));
         }},
        {"half of the colour filter",
         {{"GreyScaleColor", 0.1f}},
         [&] { Click("m_pColorFilterRedButton"); },
         [&] {
             // The key's 0.1 turns up in neither value. With only one of the pair present, both go
             // to their fixed values, and nothing of the red filter chosen before remains.
             EXPECT_FLOAT_EQ(m_Dock->getColorFilterHue(), 0.5f);
             EXPECT_EQ(m_Dock->getColorFilterStrength(), 0.0f);
         }},
        {"an older project's editing mode",
         {{"SplittedModeExpertChecked", true}, {"SplittedModeFinishChecked", false}},
         [] {},
         [&] {
             EXPECT_TRUE(Shown("m_pFilterStackGroupBox"));
             EXPECT_FALSE(Shown("m_pGrainGroupBox"));
         }},
        {"a grain pattern",
         {{"m_pGrainAnalogRandomValue", 0.25f}},
         [] {},
         [&] { EXPECT_EQ(m_Dock->getGrainRandomValue(FakeDock::eGrainAnalog), 0.25f); }},
        {"a protection row",
         {{"m_pGrainAnalogProtectComboBox", 6}},
         [] {},
         [&] { EXPECT_EQ(m_Dock->getGrainProtectCode(FakeDock::eGrainAnalog), 20); }},
        {"a protection row on a separator",
         {{"m_pVirtualDetailProtectComboBox", 1}},
         [] {},
         [&] { EXPECT_EQ(m_Dock->getVirtualDetailProtectCode(), 0); }},
        {"two colour tones",
         {{"ColorTonesTyp2", true}, {"ColorTonesTyp5", true}},
         [] {},
         [&] {
             // Both buttons are marked as checked in the file, but only one type can be in force:
             // of 2 and 5, 5 wins.
             EXPECT_EQ(m_Dock->getColorTonesType(), 5) << "the highest";
             EXPECT_TRUE(Shown("ColorTonesSlider1"));
         }},
        {"an optimizer switched on by a project keeps its offset",
         {{"OptimizerContrastChecked", true}, {"OptimizerContrastTrend", -0.3f}},
         [] {},
         [&] {
             EXPECT_TRUE(m_Dock->isOptimizerOn(FakeDock::eOptimizerContrast));
             EXPECT_FLOAT_EQ(m_Dock->getOptimizerOffset(FakeDock::eOptimizerContrast), -0.3f);
             EXPECT_TRUE(Shown("OptimizerContrastSlider"));
             EXPECT_TRUE(Find<QAbstractButton>("m_pOptimizeAllActiveButton")->isChecked());
         }},
        {"only the colour optimizer",
         {{"OptimizerColorChecked", true}},
         [&] { Restart(); }, // the contrast optimizer of the case above is off again
         [&] {
             // The colour optimizer counts as active, yet on its own it does not bring up the
             // opacity slider. The restart matters, since an optimizer left on by an earlier case
             // could show that slider.
             EXPECT_TRUE(m_Dock->isOtherOptimizerActive());
             EXPECT_FALSE(Shown("m_pOptimizeOpacitySlider"));
         }},
        {"an ISO reset position before its value",
         {{"m_pGrainAnalogCenterISOSlider", 0.25f}, {"m_pGrainAnalogISOSlider", 0.5f}},
         [] {},
         [&] {
             // Two keys act on one slider, the first on its reset position and the second on its
             // value, and neither may overwrite the other. Both results fit a scale of 6400: 0.25
             // gives 1600 and 0.5 gives 3200.
             EXPECT_EQ(Find<HDRSlider>("m_pGrainAnalogISOSlider")->GetDefaultValue(), 1600);
             EXPECT_EQ(Find<HDRSlider>("m_pGrainAnalogISOSlider")->GetValue(), 3200);
         }},
        // Mended: a damaged correction is left out rather than applied with made-up
        // values, and an amount past the painter's table is cut off.
        {"damaged manual corrections",
         {{"StencilAmount", 100000},
          {"Stencil0/srcx", 0.1},
          {"Stencil0/srcy", 0.2},
          {"Stencil0/radius", 0.03f},
          {"Stencil0/dstx", 0.4},
          {"Stencil0/dsty", 0.5},
          {"Stencil1/srcx", QStringLiteral("nan")},
          {"Stencil1/srcy", 0.2},
          {"Stencil1/radius", 0.03f},
          {"Stencil1/dstx", 0.4},
          {"Stencil1/dsty", 0.5},
          {"Stencil2/srcx", 0.6}},
         [] {},
         [&] {
             // Only Stencil0 has its four coordinates and radius in usable form. Stencil1 has a
             // source position that is not a number, Stencil2 has one coordinate of four, and the
             // remaining indices up to the claimed 100000 have no keys. One correction is
             // therefore left, and it comes through without any key for its opacity.
             ASSERT_EQ(Corrections().count, 1);
             EXPECT_FLOAT_EQ(Corrections().dstY[0], 0.5f);
             EXPECT_FLOAT_EQ(Corrections().radius[0], 0.03f);
         }},
        {"the light effect is not read",
         {{"TonemappingMultipleMode", 2}},
         [] { MP_UI_SetTonemappingMultiple(1); },
         [&] { EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 0); }},
        {"the structure assistant comes back as the project kept it",
         {{"StructureDetectionTyp", 3}, {"StructureDetectionValue1", 0.2f}, {"StructureDetectionValueSmooth", 0.9f}},
         [&] {
             // Type 6 and the value 40 are both absent from the project, so finding either of them
             // after the load would mean that the old assistant state had leaked through.
             Find<QAbstractButton>("m_pStructureTypeButton6")->click();
             SetSlider("m_pStructureValueSlider2", 40);
         },
         [&] {
             // Stored fractions come back as percentages: 0.2 as 20 and 0.9 as 90. The second
             // slider has no key and goes to 100, not to the 40 set before.
             EXPECT_EQ(m_Dock->getStructureType(), 3);
             EXPECT_EQ(Find<HDRSlider>("m_pStructureValueSlider1")->GetValue(), 20);
             EXPECT_EQ(Find<HDRSlider>("m_pStructureValueSlider2")->GetValue(), 100) << "not in the project";
             EXPECT_EQ(Find<HDRSlider>("m_pStructureSmoothSlider")->GetValue(), 90);
         }},
        {"a project without structure keys starts the assistant afresh",
         {{"FilmTyp", 0}},
         [] {},
         [&] {
             // The case before this one left type 3 and the values 20 and 90, so 0, 100 and 25 can
             // only come from this load. Moving the case to another place in the table would
             // weaken it.
             EXPECT_EQ(m_Dock->getStructureType(), 0);
             EXPECT_EQ(Find<HDRSlider>("m_pStructureValueSlider1")->GetValue(), 100);
             EXPECT_EQ(Find<HDRSlider>("m_pStructureSmoothSlider")->GetValue(), 25);
         }},
        // Mended: a row outside the list used to leave a combo without a current row (no
        // grain passes at all, an unknown optimizer type).
        {"rows outside the lists",
         {{"m_pGrainQualityComboBox", 7}, {"OptimizeType", -1}, {"m_pOptimizeProtectComboBox", 500}},
         [&] { ChooseRow("m_pOptimizeProtectComboBox", 6); },
         [&] {
             // Rows 7, -1 and 500 lie outside their lists. The protection combo shows that such a
             // row is passed over: before chose row 6, and its code 20 is still in force after the
             // load.
             EXPECT_EQ(m_Dock->getGrainPasses(), 2);
             EXPECT_EQ(m_Dock->getOptimizerType(), 0);
             EXPECT_EQ(m_Dock->getOptimizerProtectCode(), 20);
         }},
        // Mended: numbers that no program writes leave their controls as they are.
        {"numbers that are not numbers",
         {{"ColorTonesSlider1", QStringLiteral("nan")},
          {"m_pGrainFraktalRandomValue", 5.0f},
          {"m_pVirtualDetailRedSlider", QStringLiteral("inf")}},
         [&] { Click("ColorTonesTyp1"); },
         [&] {
             // Two rules meet in this case. A value that is not finite is ignored and the slider
             // stays at 50, while a finite one that is too large is brought into range, so 5.0
             // becomes 1.0.
             EXPECT_EQ(Find<HDRSlider>("ColorTonesSlider1")->GetValue(), 50);
             EXPECT_EQ(m_Dock->getGrainRandomValue(FakeDock::eGrainFractal), 1.0f) << "kept within 0..1";
             EXPECT_EQ(Find<HDRSlider>("m_pVirtualDetailRedSlider")->GetValue(), 50);
         }},
    };
    // The projects are loaded one after another into the dock of one run, as a user opens
    // them: a new program run each (a main window each) made this the slowest test under
    // the sanitizers. A case that needs what a project leaves alone at its start value
    // begins with a new run.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: before may replace the dock, and LoadKeys then loads into the one
        // that is current. Only the file is new for each case, so what a project leaves alone
        // still carries the effect of the cases above it, and a case added in the middle can
        // change the start of those below.
        c.before();
        LoadKeys(c.keys);
        c.check();
    }
}

// Whether a section is open is kept in two places: in the project, as the round trip above shows,
// and in a program setting that a new run reads without any project. Only the second is tested
// here.
TEST_F(PostProcessingDockProjectTest, SectionsKeepTheirStateBetweenRuns)
{
    EXPECT_TRUE(Find<HDRCollapsible>("m_pPostProcessGroupBox")->IsExpanded()) << "as built";
    Find<HDRCollapsible>("m_pPostProcessGroupBox")->SetExpanded(false);
    // Closing is what stores the state. Restart merely destroys the window, so this call has to
    // come first.
    m_Window->close();
    EXPECT_TRUE(HasCollapsibleState(QStringLiteral("PostProcessingDock/PostProcess")));
    Restart();
    EXPECT_FALSE(Find<HDRCollapsible>("m_pPostProcessGroupBox")->IsExpanded());
    // Written straight into the store while the second window still shows the section collapsed.
    // That window is destroyed without being closed, so it does not write its own state over this
    // value, and the next run finds the section open.
    SaveCollapsibleState(QStringLiteral("PostProcessingDock/PostProcess"), true);
    Restart();
    EXPECT_TRUE(Find<HDRCollapsible>("m_pPostProcessGroupBox")->IsExpanded());
}

// Both resets are called directly, without a project. They must change the buttons without asking
// for a recalculation.
TEST_F(PostProcessingDockProjectTest, TheResetForANewProjectShowsEveryCategoryAndThePainterOn)
{
    for (const char *name : {"m_pFilterSmoothButton", "m_pFilterMaskButton"})
        Find<QAbstractButton>(name)->click();
    // Both painter buttons are put opposite to the state the reset should leave, so a reset that
    // did nothing would be noticed.
    Find<QAbstractButton>("m_pSelectivePainterOptimizerButton")->setChecked(true);
    Find<QAbstractButton>("m_pSelectivePainterActiveButton")->setChecked(false);
    // Created after the preparation, so that only signals sent by the two resets are counted.
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);

    m_Dock->ResetFilterCategories();
    m_Dock->ResetSelectivePainterButtons();
    for (const char *name :
         {"m_pFilterEnhanceButton", "m_pFilterGeometryButton", "m_pFilterExposureButton", "m_pFilterColorizeButton",
          "m_pFilterSmoothButton", "m_pFilterArtisticButton", "m_pFilterMaskButton"})
        EXPECT_TRUE(Find<QAbstractButton>(name)->isChecked()) << name;
    EXPECT_FALSE(Find<QAbstractButton>("m_pSelectivePainterOptimizerButton")->isChecked());
    EXPECT_TRUE(Find<QAbstractButton>("m_pSelectivePainterActiveButton")->isChecked());
    EXPECT_EQ(recalculations.count(), 0);
}

// Takes the main window's place for the exports only.
struct RecordingExports : IMainWindowHooks {
    // Not owned. It stays null until the test sets it to the real main window.
    QWidget *window = nullptr;
    // One entry per call, in the order of the calls: the kind of export, then quality, author and
    // title.
    std::vector<std::tuple<std::string, int, QString, QString>> exports;
    QWidget *MainWindowWidget() override { return window; }
    QAction *InfoAction() override { return nullptr; }
    void SaveWebAnimation(int quality, QString author, QString title) override
    {
        exports.emplace_back("web", quality, author, title);
    }
    void SaveAnimationMovie(int quality, QString author, QString title) override
    {
        exports.emplace_back("movie", quality, author, title);
    }
};

// The web animation group stays hidden in both editing modes, but its controls still exist and
// work. The test operates them directly and records what reaches the main window's export
// functions.
TEST_F(PostProcessingDockProjectTest, TheHiddenWebAnimationAreaHandsItsValuesToTheExports)
{
    EXPECT_FALSE(Shown("m_pWebAnimGroupBox"));
    Click("m_pExpertModeButton");
    EXPECT_FALSE(Shown("m_pWebAnimGroupBox")) << "in neither editing mode";

    RecordingExports exports;
    exports.window = m_Window.get();
    // Puts the recorder in place and keeps the real hooks for later. The recorder lives on this
    // test's stack, so the pointer must be restored before the test ends; an ASSERT between here
    // and there could return early and leave the global pointing at a dead object.
    IMainWindowHooks *const mainWindow = std::exchange(g_MainWindowHooks, &exports);
    // Saved once before anything is entered, which shows the starting values: quality 80 with
    // empty author and title.
    Find<QAbstractButton>("m_pWebAnimSaveButton")->click();
    Find<QLineEdit>("m_pWebAnimTitleEdit")->setText(QStringLiteral("Harbour"));
    Find<QLineEdit>("m_pWebAnimAuthorEdit")->setText(QStringLiteral("Ann"));
    for (int value : {10, 100}) {
        SetSlider("m_pWebAnimQualitySlider", value);
        Find<QAbstractButton>("m_pWebAnimSaveButton")->click();
    }
    // The slot is called by name at run time, so renaming it would not break the build; the movie
    // entry would simply be missing from the list below. The quality is still 100 from the last
    // pass of the loop.
    QMetaObject::invokeMethod(m_Dock, "webAnimVideoSaveButtonClicked");
    g_MainWindowHooks = mainWindow;

    using E = std::tuple<std::string, int, QString, QString>;
    // The author comes before the title in the calls, although the title was typed first. Both are
    // strings, so swapping them would compile, and only distinct texts reveal it.
    EXPECT_EQ(exports.exports, (std::vector<E>{E{"web", 80, QString(), QString()},
                                               E{"web", 10, QStringLiteral("Ann"), QStringLiteral("Harbour")},
                                               E{"web", 100, QStringLiteral("Ann"), QStringLiteral("Harbour")},
                                               E{"movie", 100, QStringLiteral("Ann"), QStringLiteral("Harbour")}}));
}

// Follows the light effect from the buttons to the engine and into the file. Its values are
// written on save, but a load does not apply them: mode and edge protection return to their
// daylight values.
TEST_F(PostProcessingDockProjectTest, TheHiddenLightEffectAreaSetsTheEngineAndEveryProjectStartsInDaylight)
{
    EXPECT_FALSE(Shown("m_pTonemappingMultipleGroupBox"));
    EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 0);
    EXPECT_EQ(MP_UI_GetTMEdgeProtectMul(), 0.0f);
    EXPECT_EQ(MP_UI_GetTMEdgeProtectExp(), 1.0f);
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);

    // Day is already in force, so clicking it must neither uncheck it nor cause a calculation.
    Find<QAbstractButton>("m_pTonemappingMultipleDayButton")->click();
    EXPECT_TRUE(Find<QAbstractButton>("m_pTonemappingMultipleDayButton")->isChecked()) << "stays checked";
    EXPECT_EQ(recalculations.count(), 0);

    Find<QAbstractButton>("m_pTonemappingMultipleNightButton")->click();
    EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 2);
    EXPECT_FALSE(Find<QAbstractButton>("m_pTonemappingMultipleDayButton")->isChecked());
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_EQ(m_Presets.stops, 1) << "paused around the calculation";

    // The slider feeds two engine values in opposite directions. At 0 the multiplier is 0 and the
    // exponent 1; at 100 the multiplier is 1 and the exponent 0.3.
    SetSlider("m_pTonemappingEdgeProtectSlider", 100);
    EXPECT_EQ(recalculations.count(), 2);
    EXPECT_EQ(m_Presets.stops, 1) << "the slider does not pause the previews";
    EXPECT_FLOAT_EQ(MP_UI_GetTMEdgeProtectMul(), 1.0f);
    EXPECT_NEAR(MP_UI_GetTMEdgeProtectExp(), 0.3f, 1e-6f);

    Save();
    {
        const QSettings project(ProjectPath(), QSettings::IniFormat);
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/TonemappingMultipleMode")).toInt(), 2);
        // Despite the key's name, the file holds 1.0, the slider's full position, and not the
        // engine's exponent, which is 0.3 at this point.
        EXPECT_EQ(project.value(QStringLiteral("PostProcessingDock/TonemappingEdgeProtectExponent")).toFloat(), 1.0f);
    }
    // Loaded into the same dock, where Night and the full edge protection are still set. The
    // values below can therefore only come from the load itself, which passes over the mode 2 in
    // the file.
    Load();
    EXPECT_EQ(MP_UI_GetTonemappingMultiple(), 0);
    EXPECT_TRUE(Find<QAbstractButton>("m_pTonemappingMultipleDayButton")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>("m_pTonemappingMultipleNightButton")->isChecked());
    EXPECT_EQ(Find<HDRSlider>("m_pTonemappingEdgeProtectSlider")->GetValue(), 0);
    EXPECT_EQ(MP_UI_GetTMEdgeProtectMul(), 0.0f);
    EXPECT_EQ(recalculations.count(), 2) << "the load recalculates nothing of its own";
}

} // namespace post_processing_dock_project_test
