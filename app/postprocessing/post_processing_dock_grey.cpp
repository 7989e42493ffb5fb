// The grey conversion area ("Grauwandlung") of the post-processing dock: the colour space
// in which the grey value is computed, the sensitivity of thirteen hues and a colour
// filter as if a coloured glass sat in front of the lens. The pipeline asks the area's
// queries at every run.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/presets_dock_link.h"

#include "pipeline/post_processing.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Builds the grey conversion controls from two constant tables and keeps them consistent with each
// other. The widgets themselves hold the state: the queries read the checked button and the
// relative slider positions afresh, so there is no second copy to keep in step. A user action
// arrives in a slot, which adjusts the dependent buttons or visibility and then asks for a
// recalculation. Filter changes meet in GreyScaleChanged, which also pushes hue and strength to
// the presets dock and the pipeline. InitializeGreyConversion has to run before the queries and
// slots, because they use the widgets without a null check.
constexpr int kSpectrumCount = 13;
constexpr float kGreyTolerance = 0.001f;

// The thirteen hues; an intermediate hue shares the slot of the main hue before it.
struct SSpectrumSlider {
    // Becomes the slider's Qt object name only; the pointer itself is kept in
    // m_pColorSpectrumSliders under the row's index.
    const char *member;
    // Untranslated source text. QT_TRANSLATE_NOOP merely marks it for extraction; tr() looks it up
    // when the slider is built, so the context in the macro has to stay the class name.
    const char *caption;
    // Gradient stops for the slider's groove, from a dark to a bright shade of the hue.
    const char *groove;
    // Two rows may name the same slot, in which case both hues report the same usage event. That
    // loses nothing else, since the slots don't ask which slider moved.
    void (HDRPostProcessingDockWidget::*slot)();
};

// The row order is a contract: the index here is the index in m_pColorSpectrumSliders, and
// getColorSpectrumValues assigns its output parameters by that same index. Moving a row without
// changing that list would hand the pipeline one hue's value as another's.
const SSpectrumSlider kSpectrumSliders[kSpectrumCount] = {
    {"m_pColorSpectrumSliderRed", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Rot"),
     "stop:0 #3f0f0f, stop:1 #ff3f3f", &HDRPostProcessingDockWidget::farbspektrumSliderRedChanged},
    {"m_pColorSpectrumSliderOrange", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Orange"),
     "stop:0 #3f1f0f, stop:1 #ff7f3f", &HDRPostProcessingDockWidget::farbspektrumSliderOrangeChanged},
    {"m_pColorSpectrumSliderYellow", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Gelb"),
     "stop:0 #3f3f0f, stop:1 #ffff3f", &HDRPostProcessingDockWidget::farbspektrumSliderYellowChanged},
    {"m_pColorSpectrumSliderYellowGreen", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Gelb-Grün"),
     "stop:0 #1f3f0f, stop:1 #cfff3f", &HDRPostProcessingDockWidget::farbspektrumSliderYellowChanged},
    {"m_pColorSpectrumSliderGreen", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Grün"),
     "stop:0 #0f3f0f, stop:1 #3fff3f", &HDRPostProcessingDockWidget::farbspektrumSliderGreenChanged},
    {"m_pColorSpectrumSliderGreenCyan", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Grün-Cyan"),
     "stop:0 #0f3f1f, stop:1 #3fffaf", &HDRPostProcessingDockWidget::farbspektrumSliderGreenChanged},
    {"m_pColorSpectrumSliderCyan", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Himmelblau"),
     "stop:0 #0f3f3f, stop:1 #3fffff", &HDRPostProcessingDockWidget::farbspektrumSliderCyanChanged},
    {"m_pColorSpectrumSliderCyanBlue", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Mittelblau"),
     "stop:0 #0f1f3f, stop:1 #3fafff", &HDRPostProcessingDockWidget::farbspektrumSliderCyanChanged},
    {"m_pColorSpectrumSliderBlue", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Königsblau"),
     "stop:0 #0f0f3f, stop:1 #3f3fff", &HDRPostProcessingDockWidget::farbspektrumSliderBlueChanged},
    {"m_pColorSpectrumSliderBluePurple", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blau-Violett"),
     "stop:0 #1f0f3f, stop:1 #9f3fff", &HDRPostProcessingDockWidget::farbspektrumSliderBlueChanged},
    {"m_pColorSpectrumSliderPurple", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Violett"),
     "stop:0 #2f0f2f, stop:1 #bf2fbf", &HDRPostProcessingDockWidget::farbspektrumSliderPurpleChanged},
    {"m_pColorSpectrumSliderMagenta", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Magenta"),
     "stop:0 #3f0f1f, stop:1 #ff3fbf", &HDRPostProcessingDockWidget::farbspektrumSliderMagentaChanged},
    {"m_pColorSpectrumSliderMagentaRed", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Magenta-Rot"),
     "stop:0 #3f0f1f, stop:1 #ff2f6f", &HDRPostProcessingDockWidget::farbspektrumSliderMagentaChanged},
};

// The colour filter buttons after the reset button: the neutral filter and seven colours
// at their places on the hue circle. The coloured filters' strength is the relative
// position 0.333, which the slider takes as 100 of 300.
struct SColorFilter {
    const char *member;
    const char *icon;
    const char *toolTip;
    // Reported by farbfilterButtonClicked when this filter is chosen.
    const char *usageKey;
    // Relative position on the hue slider, a fraction of the full circle: 1/12 for orange is 30 of
    // 360 degrees.
    float hue;
    float strength;
};

const SColorFilter kColorFilters[8] = {
    {"m_pColorFilterNeutralButton", "Farbfilter_weiss",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter weiss"), "0470_ColorFilterWhite", 0.5f, 0.0f},
    {"m_pColorFilterRedButton", "Farbfilter_rot",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter rot"), "0471_ColorFilterRed", 0.0f, 0.333f},
    {"m_pColorFilterOrangeButton", "Farbfilter_orange",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter orange"), "0472_ColorFilterOrange",
     1.0f / 12.0f, 0.333f},
    {"m_pColorFilterYellowButton", "Farbfilter_gelb",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter gelb"), "0473_ColorFilterYellow", 1.0f / 6.0f,
     0.333f},
    {"m_pColorFilterGreenButton", "Farbfilter_grun",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter grun"), "0474_ColorFilterGreen", 1.0f / 3.0f,
     0.333f},
    {"m_pColorFilterCyanButton", "Farbfilter_cyan",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter cyan"), "0475_ColorFilterCyan", 0.5f, 0.333f},
    {"m_pColorFilterBlueButton", "Farbfilter_blau",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter blau"), "0476_ColorFilterBlue", 2.0f / 3.0f,
     0.333f},
    {"m_pColorFilterVioletButton", "Farbfilter_violett",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Farbfilter violett"), "0477_ColorFilterPurple",
     5.0f / 6.0f, 0.333f},
};

} // namespace

// Creates the widgets from top to bottom in the order they appear in the layout. Start values are
// set before the matching valueUpdated connection is made, so setting them cannot run a slot that
// reads widgets which don't exist yet.
void HDRPostProcessingDockWidget::InitializeGreyConversion()
{
    const bool large = IsLargeScreen();
    m_pGreyConversionGroupBox = new QGroupBox(tr("Grauwandlung"), this);
    m_pGreyConversionGroupBox->setObjectName(QStringLiteral("m_pGreyConversionGroupBox"));
    AddAreaBox(m_pGreyConversionGroupBox);
    auto *layout = new QVBoxLayout(m_pGreyConversionGroupBox);

    auto *spaceRow = new QHBoxLayout();
    layout->addLayout(spaceRow);
    m_pGreyColorSpaceBrowserButton = NewIconButton("HDRBrowser", tr("Tooltip GreyColorSpace Browser Button"));
    m_pGreyColorSpaceBrowserButton->setFixedSize(32, large ? 32 : 26);
    m_pGreyColorSpaceBrowserButton->setFlat(true);
    m_pGreyColorSpaceBrowserButton->setObjectName(QStringLiteral("m_pGreyColorSpaceBrowserButton"));
    connect(m_pGreyColorSpaceBrowserButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::greyScaleColorSpaceBrowserButtonClicked);
    spaceRow->addWidget(m_pGreyColorSpaceBrowserButton);
    const char *const spaceIcons[4] = {"Grey_Colorspace1_rgb", "Grey_Colorspace2_hsv", "Grey_Colorspace3_hsl",
                                       "Grey_Colorspace4_hsy"};
    const QString spaceToolTips[4] = {tr("Tooltip GreyColorSpace1 Button"), tr("Tooltip GreyColorSpace2 Button"),
                                      tr("Tooltip GreyColorSpace3 Button"), tr("Tooltip GreyColorSpace4 Button")};
    for (int i = 0; i < 4; ++i) {
        QPushButton *button = m_pGreyColorSpace[i] = NewIconButton(spaceIcons[i], spaceToolTips[i]);
        button->setObjectName(QStringLiteral("m_pGreyColorSpace%1").arg(i + 1));
        button->setCheckable(true);
        // RGB, the first button, is the start state. The four buttons are not in an exclusive
        // group; greycolorspaceButtonClicked keeps exactly one of them checked.
        button->setChecked(i == 0);
        button->setFixedHeight(large ? 40 : 32);
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::greycolorspaceButtonClicked);
        spaceRow->addWidget(button);
    }
    layout->addSpacing(8);

    auto *spectrumRow = new QHBoxLayout();
    layout->addLayout(spectrumRow);
    m_pColorSpectrumResetButton = NewIconButton("FarbfilterToDefault", tr("Tooltip Farbspektrum Reset"));
    m_pColorSpectrumResetButton->setObjectName(QStringLiteral("m_pColorSpectrumResetButton"));
    m_pColorSpectrumResetButton->setFixedSize(18, large ? 22 : 18);
    connect(m_pColorSpectrumResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::farbspectrumResetButtonClicked);
    spectrumRow->addWidget(m_pColorSpectrumResetButton);
    m_pColorSpectrum = NewIconButton("InfoArea_FarbSpektrum", tr("Tooltip Farbspektrum Open/Close"));
    m_pColorSpectrum->setObjectName(QStringLiteral("m_pColorSpectrum"));
    m_pColorSpectrum->setText(QStringLiteral(" ") + tr("Farbempfindlichkeit"));
    // Starts unchecked, so the sensitivity sliders are hidden until the user opens them.
    m_pColorSpectrum->setCheckable(true);
    m_pColorSpectrum->setFixedHeight(large ? 32 : 24);
    connect(m_pColorSpectrum, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::farbspectrumButtonClicked);
    spectrumRow->addWidget(m_pColorSpectrum);

    for (int i = 0; i < kSpectrumCount; ++i) {
        const SSpectrumSlider &s = kSpectrumSliders[i];
        auto *slider = new HDRSlider(this, tr(s.caption), tr("-"), tr("+"), QStringLiteral("%"), -100, 100, 10, 1,
                                     false, QLatin1String(s.groove), false, 1);
        slider->setObjectName(QLatin1String(s.member));
        slider->setToolTip(ToolTipText(tr("tooltip Spektrum Slider")));
        // Relative 0.5 is the middle of -100 to 100, a sensitivity change of 0 percent.
        // updateColorSpectrumResetButton measures against the same 0.5, so the two have to change
        // together.
        slider->SetDefaultValueRel(0.5f);
        slider->ResetToDefault();
        SetKeyInterval(slider);
        // Connected after the start value is set: the slot goes through all thirteen sliders, and
        // at this point the later array entries are not filled in yet.
        connect(slider, &HDRSlider::valueUpdated, this, s.slot);
        layout->addWidget(slider);
        m_pColorSpectrumSliders[i] = slider;
    }
    layout->addSpacing(6);

    auto *filterLabel = new QLabel(tr("Farbfilter Label"), this);
    filterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(filterLabel, 1);
    // Both updates need the complete slider array as well as the reset and open/close buttons, so
    // they cannot move above the loop.
    updateColorSpectrumResetButton();
    updateColorSpectrumVisibility();

    auto *filterRow = new QHBoxLayout();
    layout->addLayout(filterRow);
    m_pColorFilterResetButton = NewIconButton("FarbfilterToDefault", tr("Tooltip Farbfilter Reset"));
    m_pColorFilterResetButton->setObjectName(QStringLiteral("m_pColorFilterResetButton"));
    m_pColorFilterResetButton->setFixedSize(18, large ? 22 : 18);
    // Set directly because updateColorFilterResetButton reads the hue and strength sliders, which
    // are created further down. Disabled matches their neutral start values.
    m_pColorFilterResetButton->setEnabled(false);
    connect(m_pColorFilterResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::farbfilterButtonClicked);
    filterRow->addWidget(m_pColorFilterResetButton);
    // The squares grow with the spare width: an ExtraWidth() of 0 gives 18 pixels, one of 90 gives
    // 90 / 9 + 18 = 28.
    const int side = ExtraWidth() / 9 + 18;
    for (int i = 0; i < 8; ++i) {
        GUI::CPushButton *button = m_pColorFilterButtons[i] =
            NewIconButton(kColorFilters[i].icon, tr(kColorFilters[i].toolTip));
        button->setObjectName(QLatin1String(kColorFilters[i].member));
        button->setFixedSize(side, side);
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::farbfilterButtonClicked);
        filterRow->addWidget(button);
    }

    // The range 0 to 360 makes the relative position equal to degrees / 360, the unit used in
    // kColorFilters. The groove shows the hue circle, red at both ends.
    m_pGreyScaleColorSlider =
        new HDRSlider(this, tr("Farbton"), tr("-180°"), tr("180°"), QStringLiteral("°"), 0, 360, 10, 1, false,
                      QStringLiteral("stop:0.0 #ff0000, stop:0.16 #ffff00, stop:0.33 #00ff00, stop:0.5 #00ffff, "
                                     "stop:0.66 #0000ff, stop:0.83 #ff00ff, stop:1.0 #ff0000"),
                      false, 1);
    m_pGreyScaleColorSlider->setObjectName(QStringLiteral("m_pGreyScaleColorSlider"));
    m_pGreyScaleColorSlider->setToolTip(ToolTipText(tr("tooltip Greyscale Farbton Slider")));
    // The neutral hue, as in farbfilterButtonClicked and updateColorFilterResetButton. With
    // strength 0 beside it, the reset button has nothing to undo.
    m_pGreyScaleColorSlider->SetRelativeValue(0.5f);
    SetKeyInterval(m_pGreyScaleColorSlider);
    m_pGreyScaleIntensitySlider =
        new HDRSlider(this, tr("Intensität"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0, 300, 10, 1, false,
                      QStringLiteral("stop:0 #7f7f7f, stop:1 #ffffff"), false, 1);
    m_pGreyScaleIntensitySlider->setObjectName(QStringLiteral("m_pGreyScaleIntensitySlider"));
    m_pGreyScaleIntensitySlider->setToolTip(ToolTipText(tr("tooltip Greyscale Intensity Slider")));
    m_pGreyScaleIntensitySlider->SetDefaultValueRel(0.0f);
    m_pGreyScaleIntensitySlider->ResetToDefault();
    SetKeyInterval(m_pGreyScaleIntensitySlider);
    connect(m_pGreyScaleColorSlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::greyScaleColorSliderChanged);
    connect(m_pGreyScaleIntensitySlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::greyScaleIntensitySliderChanged);
    layout->addWidget(m_pGreyScaleColorSlider);
    layout->addWidget(m_pGreyScaleIntensitySlider);
}

// ---- Queries

int HDRPostProcessingDockWidget::getGreyColorSpace() const
{
    // Returns 1 to 4 in the order of the buttons. Space 1 is not tested: it is the answer when
    // none of the other three is checked.
    for (int space = 4; space >= 2; --space)
        if (m_pGreyColorSpace[space - 1]->isChecked())
            return space;
    return 1;
}

// Writes the relative position of each slider, 0 to 1 with 0.5 as neutral, through the pointers.
// None of them may be null. Sliders that are folded away still count, since visibility is not
// looked at.
void HDRPostProcessingDockWidget::getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen,
                                                         float *green, float *greenCyan, float *cyan, float *cyanBlue,
                                                         float *blue, float *bluePurple, float *purple, float *magenta,
                                                         float *magentaRed) const
{
    // Has to list the parameters in the row order of kSpectrumSliders, because the loop pairs them
    // by index.
    float *const values[kSpectrumCount] = {red,      orange, yellow,     yellowGreen, green,   greenCyan, cyan,
                                           cyanBlue, blue,   bluePurple, purple,      magenta, magentaRed};
    for (int i = 0; i < kSpectrumCount; ++i)
        *values[i] = m_pColorSpectrumSliders[i]->GetRelativeValue();
}

// Relative hue from 0 to 1; 1/3 stands for 120 degrees, green.
float HDRPostProcessingDockWidget::getColorFilterHue() const
{
    return m_pGreyScaleColorSlider->GetRelativeValue();
}

// Relative strength from 0 to 1, where 1 is the slider's 300 percent and 0 is the neutral filter.
float HDRPostProcessingDockWidget::getColorFilterStrength() const
{
    return m_pGreyScaleIntensitySlider->GetRelativeValue();
}

// ---- Updates

void HDRPostProcessingDockWidget::updateColorSpectrumVisibility()
{
    for (HDRSlider *slider : m_pColorSpectrumSliders)
        slider->setVisible(m_pColorSpectrum->isChecked());
}

// Offers the reset as soon as one slider is off the middle: a slider at +10 stands at 0.55, and
// the difference of 0.05 exceeds the tolerance.
void HDRPostProcessingDockWidget::updateColorSpectrumResetButton()
{
    bool moved = false;
    for (const HDRSlider *slider : m_pColorSpectrumSliders)
        moved = moved || std::fabs(slider->GetRelativeValue() - 0.5f) > kGreyTolerance;
    m_pColorSpectrumResetButton->setEnabled(moved);
}

// Moves the sliders only. The caller refreshes the reset button and asks for the recalculation.
void HDRPostProcessingDockWidget::resetColorSpectrumSliders()
{
    for (HDRSlider *slider : m_pColorSpectrumSliders)
        slider->ResetToDefault();
}

void HDRPostProcessingDockWidget::updateColorFilterResetButton()
{
    m_pColorFilterResetButton->setEnabled(std::fabs(getColorFilterHue() - 0.5f) > kGreyTolerance ||
                                          std::fabs(getColorFilterStrength()) > kGreyTolerance);
}

// ---- Slots

void HDRPostProcessingDockWidget::greycolorspaceButtonClicked()
{
    // Null when the slot is called directly instead of through a button's signal; the selection
    // then stays as it is.
    auto *chosen = qobject_cast<QPushButton *>(sender());
    if (!chosen)
        return;
    // A click on the selected button unchecks it: nothing changed.
    const bool changed = chosen->isChecked();
    // Restores the rule of one checked button, and checks the chosen one again if the click had
    // just unchecked it. setChecked does not emit clicked, so the slot is not entered again.
    for (QPushButton *button : m_pGreyColorSpace)
        button->setChecked(button == chosen);
    if (changed)
        RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::farbspektrumSliderRedChanged()
{
    ReportUsageEvent("0492_ColorSpectrumRed");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderOrangeChanged()
{
    ReportUsageEvent("0493_ColorSpectrumOrange");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderYellowChanged()
{
    ReportUsageEvent("0494_ColorSpectrumYellow");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderGreenChanged()
{
    ReportUsageEvent("0495_ColorSpectrumGreen");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderCyanChanged()
{
    ReportUsageEvent("0496_ColorSpectrumCyan");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderBlueChanged()
{
    ReportUsageEvent("0497_ColorSpectrumBlue");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderPurpleChanged()
{
    ReportUsageEvent("0498_ColorSpectrumPurple");
    farbspektrumSliderChanged();
}

void HDRPostProcessingDockWidget::farbspektrumSliderMagentaChanged()
{
    ReportUsageEvent("0499_ColorSpectrumMagenta");
    farbspektrumSliderChanged();
}

// Common end of the hue slots. It needs no hue, because the new values are read from the sliders
// by getColorSpectrumValues.
void HDRPostProcessingDockWidget::farbspektrumSliderChanged()
{
    updateColorSpectrumResetButton();
    RecalculateAfterChange(ERecalculation::Paused);
}

// Qt has already toggled the button when clicked arrives, so its checked state is the new one.
// Folding the sliders away leaves their values in effect.
void HDRPostProcessingDockWidget::farbspectrumButtonClicked()
{
    ReportUsageEvent("0490_ColorSpectrumButton");
    updateColorSpectrumVisibility();
    updateColorSpectrumResetButton();
    RecalculateAfterChange(ERecalculation::Paused);
}

// Returns all hues to neutral and folds the list. The button refresh has to follow the slider
// reset, or it would judge the old positions.
void HDRPostProcessingDockWidget::farbspectrumResetButtonClicked()
{
    ReportUsageEvent("0491_ColorSpectrumReset");
    resetColorSpectrumSliders();
    // Changing the state in code emits no clicked signal, so farbspectrumButtonClicked does not
    // run and the visibility is updated by hand below.
    m_pColorSpectrum->setChecked(false);
    updateColorSpectrumVisibility();
    updateColorSpectrumResetButton();
    RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::greyScaleColorSliderChanged()
{
    ReportUsageEvent("0479_ColorFilterColor");
    GreyScaleChanged();
}

void HDRPostProcessingDockWidget::greyScaleIntensitySliderChanged()
{
    ReportUsageEvent("0480_ColorFilterIntensity");
    GreyScaleChanged();
}

// Serves the reset button and the eight filter buttons, told apart by sender(). The result is
// written to the two sliders, so a filter button is a shortcut to slider positions and keeps no
// selection of its own.
void HDRPostProcessingDockWidget::farbfilterButtonClicked()
{
    // Neutral values, kept as they are for a reset and replaced by the table row for a filter.
    float hue = 0.5f;
    float strength = 0.0f;
    if (sender() == m_pColorFilterResetButton) {
        ReportUsageEvent("0478_ColorFilterReset");
    } else {
        int i = 0;
        while (i < 8 && sender() != m_pColorFilterButtons[i])
            ++i;
        // The sender is none of the known buttons, for example null after a direct call. Leaving
        // here also keeps the index inside kColorFilters.
        if (i == 8)
            return;
        ReportUsageEvent(kColorFilters[i].usageKey);
        hue = kColorFilters[i].hue;
        strength = kColorFilters[i].strength;
    }
    m_pGreyScaleColorSlider->SetRelativeValue(hue);
    m_pGreyScaleIntensitySlider->SetRelativeValue(strength);
    GreyScaleChanged();
}

// Passes the current slider positions on to everyone who shows or uses the filter. The values are
// handed over before the recalculation is requested, so that it works with the new filter. The
// presets dock and the pipeline may each be absent; the sliders keep the values either way.
void HDRPostProcessingDockWidget::GreyScaleChanged()
{
    updateColorFilterResetButton();
    // Every preset box's preview shows the same filter.
    if (m_pPresetsDock)
        m_pPresetsDock->setColorFilterParameters(getColorFilterHue(), getColorFilterStrength());
    if (m_pPostProcessing) {
        m_pPostProcessing->SetFilterHue(getColorFilterHue());
        m_pPostProcessing->SetFilterStrength(getColorFilterStrength());
    }
    RecalculateAfterChange(ERecalculation::Paused);
}
