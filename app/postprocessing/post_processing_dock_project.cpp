// The post-processing dock's part of a project: the state of its areas as flat keys
// "PostProcessingDock/..." in the project's ini file (the operator stack belongs to the
// presets dock's part), and the expanded state of its sections between program runs in
// "collapsibles.ini".
//
// Sliders are stored as relative positions, combo boxes as row positions (separators
// counted), buttons as checked states. A project load starts from the reset state of a
// new project, so a key that is missing leaves its control as the reset left it; keys
// of older projects are taken one by one as they are present.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/presets_dock_link.h"
#include "foundation/main_window_hooks.h"
#include "tools/stencil_painter.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"
#include "foundation/hdr_slider.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// The trailing slash makes this a group in the ini file, so a key "Radar" is stored as
// "PostProcessingDock/Radar". LoadCollapsibleStates and SaveCollapsibleStates build their keys
// with the same prefix.
const QString kPrefix = QStringLiteral("PostProcessingDock/");
// The position in this table is the index into m_Optimizers, and the text becomes part of the
// project keys: index 0 gives "OptimizerDeNoiseChecked" and "OptimizerDeNoiseTrend". Reordering or
// renaming an entry would attach stored values to another optimizer or lose them, and
// kOptimizerCount must not exceed the length of the table.
const char *const kOptimizerNames[5] = {"DeNoise", "Gamma", "Contrast", "Color", "Sharpen"};

// The project's settings under the dock's prefix, read as a project may hold them: a
// value that is missing or that a program never writes (a number that is not finite, a
// row that does not exist) leaves the control as it is.
class CProjectKeys
{
public:
    // Keeps the bare pointer without owning or checking it, so the settings must exist and outlive
    // this reader.
    explicit CProjectKeys(QSettings *settings) : m_pSettings(settings) {}

    // Needed wherever a missing key must differ from a stored false, because Bool gives false for
    // both.
    bool Has(const QString &key) const { return m_pSettings->contains(kPrefix + key); }
    QVariant Value(const QString &key) const { return m_pSettings->value(kPrefix + key); }
    // A missing key yields an invalid QVariant, which converts to false. Callers that want to keep
    // the present state on a missing key have to ask Has first.
    bool Bool(const QString &key) const { return Value(key).toBool(); }

    // Writes to value only when the key exists, converts to a number and is finite; otherwise it
    // returns false and the caller's variable keeps what it held. Callers use this to pass a
    // variable that already contains the fallback.
    bool Float(const QString &key, float *value) const
    {
        if (!Has(key))
            return false;
        bool ok = false;
        const float v = Value(key).toFloat(&ok);
        // A text such as "nan" converts successfully, so ok alone would let it through; the finite
        // test keeps it out of sliders and later clamping, where comparisons with it give no
        // useful order.
        if (!ok || !std::isfinite(v))
            return false;
        *value = v;
        return true;
    }
    // Does not block signals: if the stored state differs from the present one, setChecked emits
    // toggled and connected handlers run during the load. It does not emit clicked. A null button
    // is ignored.
    void Checked(const QString &key, QAbstractButton *button) const
    {
        if (button && Has(key))
            button->setChecked(Bool(key));
    }
    // Hands the stored position on without clamping it. A missing or unusable number leaves the
    // slider where the caller put it, which is why several callers set a starting position first.
    void Slider(const QString &key, HDRSlider *slider) const
    {
        float v = 0.0f;
        if (slider && Float(key, &v))
            slider->SetRelativeValue(v);
    }
    // Selects a stored row without emitting a change signal, so whoever calls it must refresh
    // dependent controls afterwards, as LoadProject does with its update methods.
    void Row(const QString &key, QComboBox *combo) const
    {
        if (!combo || !Has(key))
            return;
        bool ok = false;
        const int row = Value(key).toInt(&ok);
        // A combo box without a current row reports -1, and SaveProject stores that as it is; here
        // it is refused like a row past the end. With 5 rows, 0 to 4 are accepted and 5 leaves the
        // selection unchanged.
        if (!ok || row < 0 || row >= combo->count())
            return;
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(row);
    }

private:
    QSettings *m_pSettings;
};

} // namespace

// Writes the state of the controls, plus some values taken from fields, the engine and the stencil
// painter, into the project settings. The widgets are used without null checks, so the dock must
// be fully built first. A key changed here has to change in LoadProject or
// LoadStructureAndMagnifier too, and existing projects would still hold the old spelling.
void HDRPostProcessingDockWidget::SaveProject(QSettings *projectSettings, QString)
{
    const auto put = [projectSettings](const QString &key, const QVariant &value) {
        projectSettings->setValue(kPrefix + key, value);
    };
    const auto slider = [](const HDRSlider *s) { return QVariant(s->GetRelativeValue()); };

    put(QStringLiteral("ToneMapping"), m_pTonemappingGroupBox->IsExpanded());
    put(QStringLiteral("PostProcess"), m_pPostProcessGroupBox->IsExpanded());
    put(QStringLiteral("Radar"), m_pRadarGroupBox->IsExpanded());
    put(QStringLiteral("EnhanceButton"), m_pFilterEnhanceButton->isChecked());
    put(QStringLiteral("GeometryButton"), m_pFilterGeometryButton->isChecked());
    put(QStringLiteral("ExposureButton"), m_pFilterExposureButton->isChecked());
    put(QStringLiteral("ColorizeButton"), m_pFilterColorizeButton->isChecked());
    put(QStringLiteral("SmoothButton"), m_pFilterSmoothButton->isChecked());
    put(QStringLiteral("ArtisticButton"), m_pFilterArtisticButton->isChecked());
    put(QStringLiteral("MaskButton"), m_pFilterMaskButton->isChecked());
    put(QStringLiteral("PanoramaButton"), m_pFilterPanoramaButton->isChecked());
    // The spelling "ParnoramaMode" is part of the file format: LoadProject reads the same text,
    // and correcting it on one side would lose the setting.
    put(QStringLiteral("ParnoramaMode"), m_pPanoramaModeCheckBox->isChecked());
    put(QStringLiteral("RadiusDisplay"), m_pRadiusDisplayButton->isChecked());

    put(QStringLiteral("GreyScaleColor"), slider(m_pGreyScaleColorSlider));
    put(QStringLiteral("GreyScaleSaturation"), slider(m_pGreyScaleIntensitySlider));
    // Keys count from 1 while the array counts from 0, so button 0 is stored as
    // "m_pGreyColorSpace1". The loader adds the same offset.
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("m_pGreyColorSpace%1").arg(i + 1), m_pGreyColorSpace[i]->isChecked());
    put(QStringLiteral("m_pColorSpectrum"), m_pColorSpectrum->isChecked());
    // The object name of the slider is its key. Renaming such a widget changes the project format,
    // and two sliders sharing a name would overwrite each other's value.
    for (const HDRSlider *s : m_pColorSpectrumSliders)
        put(s->objectName(), slider(s));

    // Stores the row rather than the film type's id, so inserting or moving rows in the combo box
    // changes what existing projects select.
    put(QStringLiteral("FilmTyp"), m_pFilmTypComboBox->currentIndex());
    // Taken from the engine, not from the two buttons; on loading, the value goes to the engine
    // first and the buttons follow it.
    put(QStringLiteral("FilmTypPrePost"), MP_UI_GetFilmTypePrePost());
    put(QStringLiteral("FilmTypIntensitySlider"), slider(m_pFilmTypIntensitySlider));
    put(QStringLiteral("FilmTypGrainingSlider"), slider(m_pFilmTypGrainingSlider));
    put(QStringLiteral("TonemappingMultipleMode"), MP_UI_GetTonemappingMultiple());
    put(QStringLiteral("TonemappingEdgeProtectExponent"), slider(m_pTonemappingEdgeProtectSlider));
    put(QStringLiteral("StructureDetectionTyp"), getStructureType());
    put(QStringLiteral("StructureDetectionValueSmooth"), slider(m_pStructureSmoothSlider));
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("StructureDetectionValue%1").arg(i + 1), slider(m_pStructureValueSliders[i]));
    // Here the class counts from 0 but the value from 1: class 2 with i = 0 becomes
    // "StructureDetectionRecoverTyp2/Value1". These are the values remembered per class, stored in
    // addition to the current slider positions above.
    for (int n = 0; n < kStructureClassCount; ++n)
        for (int i = 0; i < 4; ++i)
            put(QStringLiteral("StructureDetectionRecoverTyp%1/Value%2").arg(n).arg(i + 1),
                m_StructureRecoverValues[n][i]);
    put(QStringLiteral("PPIntensity"), slider(m_pPPIntensitySlider));

    put(QStringLiteral("m_pOptimizeOpacitySlider"), slider(m_pOptimizeOpacitySlider));
    for (int i = 0; i < kOptimizerCount; ++i)
        put(QStringLiteral("Optimizer%1Checked").arg(QLatin1String(kOptimizerNames[i])),
            m_Optimizers[i].button->isChecked());
    // The offsets; the learned trends live only in "optimizer.ini".
    for (int i = 0; i < kOptimizerCount; ++i)
        put(QStringLiteral("Optimizer%1Trend").arg(QLatin1String(kOptimizerNames[i])), m_Optimizers[i].offset);
    put(QStringLiteral("OptimizeType"), m_pOptimizeTypComboBox->currentIndex());
    put(QStringLiteral("m_pOptimizeProtectComboBox"), m_pOptimizeProtectComboBox->currentIndex());

    for (int k = 0; k < 8; ++k)
        put(QStringLiteral("ColorTonesTyp%1").arg(k + 1), m_pColorTonesTypButtons[k]->isChecked());
    put(QStringLiteral("m_pColorTonesProtectComboBox"), m_pColorTonesProtectComboBox->currentIndex());
    put(QStringLiteral("ColorTonesSlider1"), slider(m_pColorTonesSlider1));
    put(QStringLiteral("ColorTonesSlider2"), slider(m_pColorTonesSlider2));
    put(QStringLiteral("ColorTonesSlider3"), slider(m_pColorTonesSlider3));

    put(QStringLiteral("m_pGrainQualityComboBox"), m_pGrainQualityComboBox->currentIndex());
    put(QStringLiteral("m_pGrainAnalogResetButton"), m_pGrainAnalogResetButton->isChecked());
    put(QStringLiteral("m_pGrainAnalogButton"), m_pGrainAnalogButton->isChecked());
    put(QStringLiteral("m_pGrainAnalogRandomButton"), m_pGrainAnalogRandomButton->isChecked());
    put(QStringLiteral("m_pGrainAnalogRandomValue"), m_pGrainAnalogRandomValue);
    for (int k = 0; k < 6; ++k)
        put(QStringLiteral("m_pGrainAnalogFormButton%1").arg(k + 1), m_pGrainAnalogFormButtons[k]->isChecked());
    // This is the slider's reset position, not its current value, which follows under its own key.
    // Both are needed because the reset position can differ from one project to another.
    put(QStringLiteral("m_pGrainAnalogCenterISOSlider"), m_pGrainAnalogISOSlider->GetDefaultValueRel());
    put(QStringLiteral("m_pGrainAnalogISOSlider"), slider(m_pGrainAnalogISOSlider));
    put(QStringLiteral("m_pGrainAnalogSizeSlider"), slider(m_pGrainAnalogSizeSlider));
    for (int k = 0; k < 4; ++k)
        put(QStringLiteral("m_pGrainAnalogMaskButton%1").arg(k + 1), m_pGrainAnalogMaskButtons[k]->isChecked());
    put(QStringLiteral("m_pGrainAnalogProtectComboBox"), m_pGrainAnalogProtectComboBox->currentIndex());
    put(QStringLiteral("m_pGrainFraktalResetButton"), m_pGrainFraktalResetButton->isChecked());
    put(QStringLiteral("m_pGrainFraktalButton"), m_pGrainFraktalButton->isChecked());
    put(QStringLiteral("m_pGrainFraktalRandomButton"), m_pGrainFraktalRandomButton->isChecked());
    put(QStringLiteral("m_pGrainFraktalRandomValue"), m_pGrainFraktalRandomValue);
    put(QStringLiteral("m_pGrainFraktalISOSlider"), slider(m_pGrainFraktalISOSlider));
    put(QStringLiteral("m_pGrainFraktalCenterISOSlider"), m_pGrainFraktalISOSlider->GetDefaultValueRel());
    put(QStringLiteral("m_pGrainFraktalIterationSlider"), slider(m_pGrainFraktalIterationSlider));
    for (int i = 0; i < 3; ++i)
        put(QStringLiteral("m_pGrainSpaceButton%1").arg(i + 1), m_pGrainSpaceButtons[i]->isChecked());
    put(QStringLiteral("m_pGrainFraktalProtectComboBox"), m_pGrainFraktalProtectComboBox->currentIndex());

    put(QStringLiteral("m_pVirtualDetailResetButton"), m_pVirtualDetailResetButton->isChecked());
    put(QStringLiteral("m_pVirtualDetailComboBox"), m_pVirtualDetailComboBox->currentIndex());
    for (int bit = 0; bit < 8; ++bit)
        put(QStringLiteral("m_pVirtualDetailCat%1Button").arg(bit + 1), m_pVirtualDetailCatButtons[bit]->isChecked());
    put(QStringLiteral("m_pVirtualDetailProtectComboBox"), m_pVirtualDetailProtectComboBox->currentIndex());
    // As with the colour spectrum, the object names serve as keys and must stay unique and
    // unchanged.
    for (const HDRSlider *s : m_pVirtualDetailSliders)
        put(s->objectName(), slider(s));

    put(QStringLiteral("HSLBlendValue"), slider(m_pHSLBlendSlider));
    put(QStringLiteral("HSLBlendMethod"), m_pHSLBlendComboBox->currentIndex());
    // The manual corrections, relative to the picture as the painter keeps them.
    const CStencilPainter *painter = g_MainWindowHooks ? g_MainWindowHooks->StencilPainter() : nullptr;
    // Without main window hooks or a painter the count is 0, so the loop below does not touch the
    // null painter and the project records that it has no corrections.
    const unsigned corrections = painter ? std::min(painter->GetStencilCount(), unsigned(MP_MAX_STENCILS)) : 0u;
    // The count decides how many groups are read back. If the same settings held five corrections
    // before and now get three, "Stencil3/" and "Stencil4/" are not removed here, but LoadProject
    // stops after "Stencil2/".
    put(QStringLiteral("StencilAmount"), corrections);
    for (unsigned k = 0; k < corrections; ++k) {
        const SStencil stencil = painter->GetStencil(int(k));
        const QString group = QStringLiteral("Stencil%1/").arg(k);
        put(group + QStringLiteral("srcx"), stencil.fPntSrcPosRel.x());
        put(group + QStringLiteral("srcy"), stencil.fPntSrcPosRel.y());
        put(group + QStringLiteral("radius"), stencil.fRadiusRel);
        put(group + QStringLiteral("opacity"), stencil.fOpacity);
        put(group + QStringLiteral("dstx"), stencil.fPntDstPosRel.x());
        put(group + QStringLiteral("dsty"), stencil.fPntDstPosRel.y());
        put(group + QStringLiteral("findbestmatch"), stencil.bFindBestMatch);
    }
    put(QStringLiteral("StencilActive"), m_pStencilActiveButton->isChecked());
    put(QStringLiteral("SelectivePainterActive"), m_pSelectivePainterActiveButton->isChecked());
    put(QStringLiteral("SelectivePainterOptimize"), m_pSelectivePainterOptimizerButton->isChecked());
    put(QStringLiteral("RadarActualX"), m_RadarActualX);
    put(QStringLiteral("RadarActualY"), m_RadarActualY);
    put(QStringLiteral("RadarMode"), m_iRadarMode);
    put(QStringLiteral("RadarLastX"), m_RadarLastX);
    put(QStringLiteral("RadarLastY"), m_RadarLastY);
    put(QStringLiteral("RadarLocked"), m_bRadarLocked);
    put(QStringLiteral("m_pFocusPeakingButton"), m_pFocusPeakingButton->isChecked());
    put(QStringLiteral("m_pFocusPeakingValueSlider"), slider(m_pFocusPeakingValueSlider));
}

// Applies the project to a dock that has already been reset; several steps below depend on that
// state. Many controls are set silently, so each group of values is followed by the update method
// or engine call that brings the rest in line. Those calls belong after the values they depend on.
void HDRPostProcessingDockWidget::LoadProject(QSettings *projectSettings, QString)
{
    const CProjectKeys keys(projectSettings);

    // List sections and category filters. The reset before a load shows every category;
    // a category the project switched off (or, in an older project, does not name) is
    // clicked off.
    m_pTonemappingGroupBox->SetExpanded(keys.Bool(QStringLiteral("ToneMapping")));
    // Bool reads a missing key as false, so a project that does not name this section collapses
    // it.
    m_pPostProcessGroupBox->SetExpanded(keys.Bool(QStringLiteral("PostProcess")));
    const struct {
        const char *key;
        QPushButton *button;
    } categories[] = {{"EnhanceButton", m_pFilterEnhanceButton},   {"GeometryButton", m_pFilterGeometryButton},
                      {"ExposureButton", m_pFilterExposureButton}, {"ColorizeButton", m_pFilterColorizeButton},
                      {"SmoothButton", m_pFilterSmoothButton},     {"ArtisticButton", m_pFilterArtisticButton}};
    // click() toggles, so this switches a category off only because the reset left it on; on a
    // button that is already off it would do the opposite. A click is used instead of setChecked
    // so that the handlers of the clicked signal run as they do for the user.
    for (const auto &category : categories)
        if (!keys.Bool(QLatin1String(category.key)))
            category.button->click();
    // The mask category needs the additional Has: a project that does not name it leaves the
    // button on, whereas the loop above switches a category off when its key is missing.
    if (keys.Has(QStringLiteral("MaskButton")) && !keys.Bool(QStringLiteral("MaskButton")))
        m_pFilterMaskButton->click();
    {
        // Brings the button to a known off state without running handlers, so that the click below
        // can only switch it on.
        const QSignalBlocker blocker(m_pFilterPanoramaButton);
        m_pFilterPanoramaButton->setChecked(false);
    }
    // The click goes through the button's handlers. In the other case nothing has announced the
    // silent switching off, so the filter list is refreshed directly.
    if (keys.Bool(QStringLiteral("PanoramaButton")))
        m_pFilterPanoramaButton->click();
    else
        updateFilterList();

    // Engine switches: off unless the project switches them on.
    {
        // The checkbox is set silently because the engine gets the resulting state explicitly
        // right after this block, whether or not the checkbox changed. The radius display below
        // works the same way.
        const QSignalBlocker blocker(m_pPanoramaModeCheckBox);
        m_pPanoramaModeCheckBox->setChecked(keys.Bool(QStringLiteral("ParnoramaMode")));
    }
    MP_UI_SetPanoramaMode(m_pPanoramaModeCheckBox->isChecked() ? 1 : 0);
    {
        const QSignalBlocker blocker(m_pRadiusDisplayButton);
        m_pRadiusDisplayButton->setChecked(keys.Bool(QStringLiteral("RadiusDisplay")));
    }
    MP_UI_SetShowRadius(m_pRadiusDisplayButton->isChecked() ? 1 : 0);

    // Grey conversion: the colour filter only as a pair.
    {
        // Both blockers last until the end of this block, so neither slider reports a half-loaded
        // hue and strength pair; the result is passed on once, at the end.
        const QSignalBlocker colourBlocker(m_pGreyScaleColorSlider);
        const QSignalBlocker strengthBlocker(m_pGreyScaleIntensitySlider);
        float hue = 0.5f, strength = 0.0f;
        // The first read may succeed and the second fail: with a stored hue of 0.8 and no
        // saturation, hue already holds 0.8 here. Both are therefore put back to 0.5 and 0.0
        // instead of relying on Float leaving them untouched.
        if (!keys.Float(QStringLiteral("GreyScaleColor"), &hue) ||
            !keys.Float(QStringLiteral("GreyScaleSaturation"), &strength)) {
            hue = 0.5f;
            strength = 0.0f;
        }
        m_pGreyScaleColorSlider->SetRelativeValue(hue);
        m_pGreyScaleIntensitySlider->SetRelativeValue(strength);
        for (int i = 0; i < 4; ++i)
            keys.Checked(QStringLiteral("m_pGreyColorSpace%1").arg(i + 1), m_pGreyColorSpace[i]);
        keys.Checked(QStringLiteral("m_pColorSpectrum"), m_pColorSpectrum);
        // Must come before the loop, so that a slider without a stored value stands at its reset
        // position and not at that of the project shown before.
        resetColorSpectrumSliders();
        for (HDRSlider *s : m_pColorSpectrumSliders)
            keys.Slider(s->objectName(), s);
        updateColorSpectrumVisibility();
        updateColorSpectrumResetButton();
        updateColorFilterResetButton();
        // Comes after both sliders have their final positions; since their signals were blocked,
        // this call is what informs the presets dock.
        if (m_pPresetsDock)
            m_pPresetsDock->setColorFilterParameters(getColorFilterHue(), getColorFilterStrength());
    }

    // Film type.
    {
        const QSignalBlocker blocker(m_pFilmTypComboBox);
        // Row 0 is the starting point because Row leaves the combo box alone when the key is
        // missing or names a row that no longer exists.
        m_pFilmTypComboBox->setCurrentIndex(0);
        keys.Row(QStringLiteral("FilmTyp"), m_pFilmTypComboBox);
        // Row and id are different things, so the id is asked for after the row is set. It then
        // drives the presets dock, the default grain and the visibility of the sliders.
        const int id = getFilmType();
        if (m_pPresetsDock)
            m_pPresetsDock->setFilmType(id);
        m_pFilmTypResetButton->setEnabled(id != 0);
        // The reset position comes from the film type, limited to 0 to 1, and the slider is moved
        // there before the stored value is read. A project with a film type but no grain value
        // thus gets the grain strength of that film.
        m_pFilmTypGrainingSlider->SetDefaultValueRel(std::clamp(m_FilmTypes.GrainStrength(id), 0.0f, 1.0f));
        m_pFilmTypGrainingSlider->ResetToDefault();
        keys.Slider(QStringLiteral("FilmTypIntensitySlider"), m_pFilmTypIntensitySlider);
        keys.Slider(QStringLiteral("FilmTypGrainingSlider"), m_pFilmTypGrainingSlider);
        // Id 0 stands for no choice to adjust: both sliders are hidden and the reset button is
        // disabled.
        m_pFilmTypIntensitySlider->setVisible(id != 0);
        m_pFilmTypGrainingSlider->setVisible(id != 0);
    }
    // Every project starts in daylight. The structure assistant and the magnifier come back
    // as the project kept them; what it does not name takes the values of a new project
    // (no structure class, the magnifier as it is).
    ResetLightEffect();
    // Reads its keys from the same settings. It is a method of its own because its values need
    // clamping and a fixed order between class, sliders and parameters.
    LoadStructureAndMagnifier(projectSettings);
    // A missing key gives 1, which ends up as the "post" button checked; a stored 0 checks "pre".
    // The buttons below show what the engine reports afterwards, not the raw number from the file.
    MP_UI_SetFilmTypePrePost(
        keys.Has(QStringLiteral("FilmTypPrePost")) ? keys.Value(QStringLiteral("FilmTypPrePost")).toInt() : 1);
    {
        // With both buttons silent, showing the engine's state cannot trigger handlers in the
        // middle of the change, when both or neither may be checked.
        const QSignalBlocker preBlocker(m_pFilmTypPreButton);
        const QSignalBlocker postBlocker(m_pFilmTypPostButton);
        m_pFilmTypPreButton->setChecked(MP_UI_GetFilmTypePrePost() == 0);
        m_pFilmTypPostButton->setChecked(MP_UI_GetFilmTypePrePost() != 0);
    }

    // The middle position is set first, so a project without this key gets 0.5 and not the
    // intensity used before.
    m_pPPIntensitySlider->SetRelativeValue(0.5f);
    keys.Slider(QStringLiteral("PPIntensity"), m_pPPIntensitySlider);

    // Optimizers: the stored offsets and switches as they are; switching on by a project
    // does not take the learned trend.
    m_pOptimizeOpacitySlider->ResetToDefault();
    keys.Slider(QStringLiteral("m_pOptimizeOpacitySlider"), m_pOptimizeOpacitySlider);
    // Float writes straight into the offset fields and skips missing ones. The offsets go in
    // before the buttons are checked, because checking may run handlers, which then find the
    // project's offsets in place.
    for (int i = 0; i < kOptimizerCount; ++i)
        keys.Float(QStringLiteral("Optimizer%1Trend").arg(QLatin1String(kOptimizerNames[i])), &m_Optimizers[i].offset);
    for (int i = 0; i < kOptimizerCount; ++i)
        keys.Checked(QStringLiteral("Optimizer%1Checked").arg(QLatin1String(kOptimizerNames[i])),
                     m_Optimizers[i].button);
    keys.Row(QStringLiteral("OptimizeType"), m_pOptimizeTypComboBox);
    keys.Row(QStringLiteral("m_pOptimizeProtectComboBox"), m_pOptimizeProtectComboBox);
    // The offsets were written to fields and the combo boxes were set silently, so the visible
    // controls have to be brought in line here.
    updateOptimizerSliders();
    updateOptimizeAllButtons();

    // Editing mode: only older projects name it.
    keys.Checked(QStringLiteral("SplittedModeExpertChecked"), m_pExpertModeButton);
    // Applied after the expert button, so if a project names both modes as on, this one has the
    // last word. SaveProject writes neither key.
    keys.Checked(QStringLiteral("SplittedModeFinishChecked"), m_pFinishModeButton);
    SetupDockWidgetByMode();

    // Colour tones.
    for (int k = 0; k < 8; ++k)
        keys.Checked(QStringLiteral("ColorTonesTyp%1").arg(k + 1), m_pColorTonesTypButtons[k]);
    keys.Row(QStringLiteral("m_pColorTonesProtectComboBox"), m_pColorTonesProtectComboBox);
    keys.Slider(QStringLiteral("ColorTonesSlider1"), m_pColorTonesSlider1);
    keys.Slider(QStringLiteral("ColorTonesSlider2"), m_pColorTonesSlider2);
    keys.Slider(QStringLiteral("ColorTonesSlider3"), m_pColorTonesSlider3);
    // Comes after the buttons, the silent combo box and the sliders, so that it sees the complete
    // set of values.
    updateColorTonesControls();

    // Film grain; a reset position before the value it belongs to.
    const auto randomValue = [&](const QString &key, float *value) {
        float v = 0.0f;
        if (keys.Float(key, &v))
            *value = std::clamp(v, 0.0f, 1.0f);
    };
    // Changes where the slider goes on a reset, not the value the project had selected; that is
    // read separately afterwards. Without a usable key the present reset position stays.
    const auto resetPosition = [&](const QString &key, HDRSlider *s) {
        float v = 0.0f;
        if (keys.Float(key, &v))
            s->SetDefaultValueRel(std::clamp(v, 0.0f, 1.0f));
    };
    keys.Row(QStringLiteral("m_pGrainQualityComboBox"), m_pGrainQualityComboBox);
    keys.Checked(QStringLiteral("m_pGrainAnalogResetButton"), m_pGrainAnalogResetButton);
    keys.Checked(QStringLiteral("m_pGrainAnalogButton"), m_pGrainAnalogButton);
    keys.Checked(QStringLiteral("m_pGrainAnalogRandomButton"), m_pGrainAnalogRandomButton);
    randomValue(QStringLiteral("m_pGrainAnalogRandomValue"), &m_pGrainAnalogRandomValue);
    for (int k = 0; k < 6; ++k)
        keys.Checked(QStringLiteral("m_pGrainAnalogFormButton%1").arg(k + 1), m_pGrainAnalogFormButtons[k]);
    resetPosition(QStringLiteral("m_pGrainAnalogCenterISOSlider"), m_pGrainAnalogISOSlider);
    keys.Slider(QStringLiteral("m_pGrainAnalogISOSlider"), m_pGrainAnalogISOSlider);
    keys.Slider(QStringLiteral("m_pGrainAnalogSizeSlider"), m_pGrainAnalogSizeSlider);
    for (int k = 0; k < 4; ++k)
        keys.Checked(QStringLiteral("m_pGrainAnalogMaskButton%1").arg(k + 1), m_pGrainAnalogMaskButtons[k]);
    keys.Row(QStringLiteral("m_pGrainAnalogProtectComboBox"), m_pGrainAnalogProtectComboBox);
    keys.Checked(QStringLiteral("m_pGrainFraktalResetButton"), m_pGrainFraktalResetButton);
    keys.Checked(QStringLiteral("m_pGrainFraktalButton"), m_pGrainFraktalButton);
    keys.Checked(QStringLiteral("m_pGrainFraktalRandomButton"), m_pGrainFraktalRandomButton);
    randomValue(QStringLiteral("m_pGrainFraktalRandomValue"), &m_pGrainFraktalRandomValue);
    resetPosition(QStringLiteral("m_pGrainFraktalCenterISOSlider"), m_pGrainFraktalISOSlider);
    keys.Slider(QStringLiteral("m_pGrainFraktalISOSlider"), m_pGrainFraktalISOSlider);
    keys.Slider(QStringLiteral("m_pGrainFraktalIterationSlider"), m_pGrainFraktalIterationSlider);
    keys.Row(QStringLiteral("m_pGrainFraktalProtectComboBox"), m_pGrainFraktalProtectComboBox);
    for (int i = 0; i < 3; ++i)
        keys.Checked(QStringLiteral("m_pGrainSpaceButton%1").arg(i + 1), m_pGrainSpaceButtons[i]);
    // Follows both grain types, since their combo boxes were set without signals and the random
    // values went directly into fields.
    updateGrainControls();

    // Virtual detail.
    keys.Checked(QStringLiteral("m_pVirtualDetailResetButton"), m_pVirtualDetailResetButton);
    keys.Row(QStringLiteral("m_pVirtualDetailComboBox"), m_pVirtualDetailComboBox);
    for (int bit = 0; bit < 8; ++bit)
        keys.Checked(QStringLiteral("m_pVirtualDetailCat%1Button").arg(bit + 1), m_pVirtualDetailCatButtons[bit]);
    keys.Row(QStringLiteral("m_pVirtualDetailProtectComboBox"), m_pVirtualDetailProtectComboBox);
    // Looks the values up by object name, matching the loop in SaveProject.
    for (HDRSlider *s : m_pVirtualDetailSliders)
        keys.Slider(s->objectName(), s);
    updateVirtualDetailControls();

    // Luminance blending.
    {
        const QSignalBlocker blocker(m_pHSLBlendComboBox);
        keys.Row(QStringLiteral("HSLBlendMethod"), m_pHSLBlendComboBox);
    }
    keys.Slider(QStringLiteral("HSLBlendValue"), m_pHSLBlendSlider);
    updateHSLBlendResetButton();

    // Manual corrections belong to the picture: a project without them has none, rather
    // than those of the picture shown before. A correction with a value that is missing
    // or not a number is left out; more than the painter holds are cut off.
    if (CStencilPainter *painter = g_MainWindowHooks ? g_MainWindowHooks->StencilPainter() : nullptr) {
        // A missing count converts to 0 and a negative one is raised to 0. The painter is still
        // reset below in that case, which clears the corrections of the previous picture.
        const int amount = std::clamp(keys.Value(QStringLiteral("StencilAmount")).toInt(), 0, MP_MAX_STENCILS);
        painter->Reset();
        // Counts accepted corrections, while k counts stored groups. If three are stored and
        // "Stencil1/" lacks its radius, group 0 goes to slot 0, group 1 is skipped and group 2
        // goes to slot 1.
        unsigned slot = 0;
        for (int k = 0; k < amount; ++k) {
            const QString group = QStringLiteral("Stencil%1/").arg(k);
            // Left uninitialised on purpose of the check below: the values may be used only once
            // all five reads have succeeded. The four coordinates serve just to validate the keys;
            // the radius is also used as read.
            float srcX, srcY, radius, dstX, dstY;
            if (!keys.Float(group + QStringLiteral("srcx"), &srcX) || !keys.Float(group + QStringLiteral("srcy"), &srcY) ||
                !keys.Float(group + QStringLiteral("radius"), &radius) ||
                !keys.Float(group + QStringLiteral("dstx"), &dstX) || !keys.Float(group + QStringLiteral("dsty"), &dstY))
                continue;
            // Starts from the defaults of SStencil, which remain in force for opacity and
            // findbestmatch when the project lacks them. Those two are optional, unlike the
            // position and radius.
            SStencil stencil;
            // Points are stored as doubles; read them whole rather than through a float.
            stencil.fPntSrcPosRel = QPointF(keys.Value(group + QStringLiteral("srcx")).toDouble(),
                                            keys.Value(group + QStringLiteral("srcy")).toDouble());
            stencil.fPntDstPosRel = QPointF(keys.Value(group + QStringLiteral("dstx")).toDouble(),
                                            keys.Value(group + QStringLiteral("dsty")).toDouble());
            stencil.fRadiusRel = radius;
            // The 1.0 is merely an initial value for the read and does not reach the stencil
            // unless the read succeeds and replaces it.
            float opacity = 1.0f;
            if (keys.Float(group + QStringLiteral("opacity"), &opacity))
                stencil.fOpacity = opacity;
            // An invalid QVariant means the key is missing; converting it directly would turn the
            // default into false.
            const QVariant findBestMatch = keys.Value(group + QStringLiteral("findbestmatch"));
            if (findBestMatch.isValid())
                stencil.bFindBestMatch = findBestMatch.toBool();
            // Left-out corrections leave no gap: the search and the writer read slots 0 to n-1.
            painter->SetStencil(slot++, stencil);
        }
    }
    // Switched on first, so a project that does not name the key has its corrections active.
    m_pStencilActiveButton->setChecked(true);
    keys.Checked(QStringLiteral("StencilActive"), m_pStencilActiveButton);
    // Set explicitly because setChecked emits nothing when the state stays the same, so the engine
    // could otherwise keep an older setting. The same holds for the selective painter below.
    MP_UI_SetStencilActive(m_pStencilActiveButton->isChecked() ? 1 : 0);

    // Local adjustments: the engine follows the on/off button.
    keys.Checked(QStringLiteral("SelectivePainterActive"), m_pSelectivePainterActiveButton);
    keys.Checked(QStringLiteral("SelectivePainterOptimize"), m_pSelectivePainterOptimizerButton);
    MP_UI_SetSelectivePainterActive(m_pSelectivePainterActiveButton->isChecked() ? 1 : 0);

    // Focus peaking.
    keys.Checked(QStringLiteral("m_pFocusPeakingButton"), m_pFocusPeakingButton);
    keys.Slider(QStringLiteral("m_pFocusPeakingValueSlider"), m_pFocusPeakingValueSlider);
    updateFocusPeakingControls();

    // Runs at the end, when the controls and engine switches above have their loaded state.
    RecalcExpertInfoArea();
}

// ---- Sections between runs

std::array<std::pair<const char *, HDRCollapsible *>, 2> HDRPostProcessingDockWidget::CollapsibleSections() const
{
    // Each name is the key suffix used for both reading and writing the state. The array length is
    // part of the return type, so adding a section means changing the 2 here and in the
    // declaration.
    return {{{"PostProcess", m_pPostProcessGroupBox}, {"Radar", m_pRadarGroupBox}}};
}

// Restores the sections from the state kept between runs, which is separate from the project even
// though "PostProcess" and "Radar" are also project keys. Without main window hooks nothing is
// read.
void HDRPostProcessingDockWidget::LoadCollapsibleStates()
{
    if (!g_MainWindowHooks)
        return;
    for (const auto &[name, section] : CollapsibleSections()) {
        const QString key = kPrefix + QLatin1String(name);
        // Asks for existence first, so a section with no stored state, as on a first run, keeps
        // its present one and is not collapsed by a default.
        if (HasCollapsibleState(key))
            section->SetExpanded(LoadCollapsibleState(key));
    }
    updateColorTonesControls();
}

// Counterpart of LoadCollapsibleStates: it goes through the same list and builds the same keys, so
// the two stay matched. It has the same condition on the main window hooks.
void HDRPostProcessingDockWidget::SaveCollapsibleStates()
{
    if (!g_MainWindowHooks)
        return;
    for (const auto &[name, section] : CollapsibleSections())
        SaveCollapsibleState(kPrefix + QLatin1String(name), section->IsExpanded());
}

// Loads the structure assistant in a fixed order (remembered values, class, current sliders,
// parameters) and then the magnifier. Structure values missing from the project get fixed
// defaults, while missing magnifier values keep what the fields hold.
void HDRPostProcessingDockWidget::LoadStructureAndMagnifier(QSettings *projectSettings)
{
    const CProjectKeys keys(projectSettings);
    // Returns the stored number limited to 0 to 1, or the fallback if there is no usable one: 1.7
    // gives 1.0, a missing key gives the fallback unchanged.
    const auto unit = [&keys](const QString &key, float fallback) {
        float v = fallback;
        return keys.Float(key, &v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
    };

    // The values kept for each class first: choosing a class later brings its own back.
    for (int n = 0; n < kStructureClassCount; ++n)
        for (int i = 0; i < 4; ++i)
            m_StructureRecoverValues[n][i] = unit(
                QStringLiteral("StructureDetectionRecoverTyp%1/Value%2").arg(n).arg(i + 1), 1.0f);
    bool ok = false;
    int structureClass = keys.Value(QStringLiteral("StructureDetectionTyp")).toInt(&ok);
    // A missing key fails the conversion and a class outside the known range is refused; both end
    // at class 0. The check also matters because the class has to be a valid index into
    // m_StructureRecoverValues.
    if (!ok || structureClass < 0 || structureClass >= kStructureClassCount)
        structureClass = 0;
    setStructureType(structureClass);
    float values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = unit(QStringLiteral("StructureDetectionValue%1").arg(i + 1), 1.0f);
    // Comes after the class is set, so the slider positions stored by the project prevail over
    // those the class brings with it. Missing values give 0.25 for smoothing and 1.0 for the other
    // four.
    setStructureSliders(unit(QStringLiteral("StructureDetectionValueSmooth"), 0.25f), values[0], values[1], values[2],
                        values[3]);
    // Passes the parameters on after both the class and its sliders are in place; earlier, they
    // would combine the new class with old positions.
    HandOnStructureParameters(structureClass);

    // The magnifier's place, mode and lock, each only when the project names it.
    m_RadarActualX = unit(QStringLiteral("RadarActualX"), m_RadarActualX);
    m_RadarActualY = unit(QStringLiteral("RadarActualY"), m_RadarActualY);
    // This pair ranges from -1 to 1, unlike the actual position above with 0 to 1, so unit cannot
    // be used. Float writes directly to the field, and the clamp follows only if it succeeded.
    if (keys.Float(QStringLiteral("RadarLastX"), &m_RadarLastX))
        m_RadarLastX = std::clamp(m_RadarLastX, -1.0f, 1.0f);
    if (keys.Float(QStringLiteral("RadarLastY"), &m_RadarLastY))
        m_RadarLastY = std::clamp(m_RadarLastY, -1.0f, 1.0f);
    // Only 1 selects mode 1; other stored numbers, such as 2, and text that is not a number become
    // 0.
    if (keys.Has(QStringLiteral("RadarMode")))
        m_iRadarMode = keys.Value(QStringLiteral("RadarMode")).toInt() == 1 ? 1 : 0;
    // Has is needed here because Bool alone would unlock the magnifier for a project that does not
    // mention the lock.
    if (keys.Has(QStringLiteral("RadarLocked")))
        m_bRadarLocked = keys.Bool(QStringLiteral("RadarLocked"));
}
