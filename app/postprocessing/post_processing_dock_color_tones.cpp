// The colour tones area ("Farbtonungen") of the post-processing dock: eight toning
// presets that tint the monochrome result with a hue (presets 5 to 8 with its opposite
// hue too), with the opacity, saturation and hue of the toning and a protection mask.
// The pipeline reads the checked preset and the sliders at every run.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"
#include "foundation/interface_style.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// The strings are only marked for translation here and are translated by tr() when the buttons are
// built. The order has to match the preset numbers, since entry k belongs to button k.
const char *const kPresetToolTips[8] = {
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 1"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 2"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 3"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 4"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 5"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 6"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 7"),
    QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Tooltip Colortones 8"),
};

// Opacity, saturation and hue of each preset as relative slider positions (opacity and
// saturation 0..100 %, hue 0..360 degrees).
const struct {
    float opacity;
    float saturation;
    // Written as degrees over 360 because the hue slider runs from 0 to 360: 222 degrees become a
    // position of about 0.617.
    float hue;
} kColorTonePresets[8] = {
    {0.5f, 0.5f, 24.0f / 360.0f},  {0.75f, 0.75f, 222.0f / 360.0f}, {0.5f, 0.35f, 90.0f / 360.0f},
    {0.5f, 0.6f, 180.0f / 360.0f}, {0.4f, 0.6f, 144.0f / 360.0f},   {0.6f, 0.25f, 270.0f / 360.0f},
    {0.5f, 0.4f, 57.0f / 360.0f},  {0.5f, 0.35f, 10.0f / 360.0f},
};

} // namespace

// Builds the area in its untoned state: no preset is checked, the reset button is disabled and
// everything below the button row is hidden. The first click on a preset reveals the rest through
// updateColorTonesControls.
void HDRPostProcessingDockWidget::InitializeColorTones()
{
    const bool large = IsLargeScreen();
    const int buttonSize = large ? 24 : 18;
    m_pColorTonesGroupBox = new QGroupBox(tr("Farbtonungen"), this);
    m_pColorTonesGroupBox->setObjectName(QStringLiteral("m_pColorTonesGroupBox"));
    m_pColorTonesGroupBox->setToolTip(ToolTipText(tr("tooltip Farbtonungen Groupbox")));
    AddAreaBox(m_pColorTonesGroupBox);
    auto *layout = new QVBoxLayout(m_pColorTonesGroupBox);

    auto *row = new QHBoxLayout();
    layout->addLayout(row);
    m_pColorTonesResetButton = NewIconButton("FarbfilterToDefault", tr("Tooltip ColorTones Reset"));
    m_pColorTonesResetButton->setObjectName(QStringLiteral("m_pColorTonesResetButton"));
    m_pColorTonesResetButton->setFixedSize(buttonSize, buttonSize);
    // There is nothing to reset without a preset; updateColorTonesControls enables the button as
    // soon as one is checked.
    m_pColorTonesResetButton->setEnabled(false);
    connect(m_pColorTonesResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::colortonesButtonClicked);
    row->addWidget(m_pColorTonesResetButton);
    for (int k = 0; k < 8; ++k) {
        GUI::CPushButton *button =
            NewIconButton(QStringLiteral("Farbtonung%1").arg(k + 1).toLatin1().constData(), tr(kPresetToolTips[k]));
        button->setObjectName(QStringLiteral("ColorTonesTyp%1").arg(k + 1));
        button->setFixedSize(buttonSize, buttonSize);
        button->setCheckable(true);
        // The reset button and the presets share one slot, which tells them apart by sender().
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::colortonesButtonClicked);
        row->addWidget(button);
        // The array index is the preset index: button k takes its values from kColorTonePresets[k]
        // and is reported as type k + 1.
        m_pColorTonesTypButtons[k] = button;
    }

    m_pColorTonesSpacerLabel = NewSpacerLabel(8);
    layout->addWidget(m_pColorTonesSpacerLabel);
    m_pColorTonesProtectLabel = NewHeadingLabel(tr("ColorTones: Bereiche schützen"), 16);
    layout->addWidget(m_pColorTonesProtectLabel);
    m_pColorTonesProtectComboBox =
        NewProtectComboBox("m_pColorTonesProtectComboBox", tr("Tooltip ColorTonesProtect Combobox"),
                           &HDRPostProcessingDockWidget::colorTonesProtectComboBoxChanged);
    layout->addWidget(m_pColorTonesProtectComboBox);
    m_pColorTonesBottomSpacerLabel = NewSpacerLabel(8);
    layout->addWidget(m_pColorTonesBottomSpacerLabel);

    const QString neutralGroove = QStringLiteral("stop:0.0 #3f3f3f, stop:1.0 #bfbfbf");
    // Common setup of the three sliders, which differ in texts, unit, maximum and groove. All work
    // with relative positions from 0 to 1, whatever maximum they display.
    const auto newSlider = [&](const char *name, const QString &caption, const QString &low, const QString &high,
                               const QString &unit, int maximum, const QString &toolTip, const QString &groove) {
        auto *slider = new HDRSlider(this, caption, low, high, unit, 0, maximum, 10, 1, false, groove, false, 1);
        slider->setObjectName(QLatin1String(name));
        slider->setToolTip(ToolTipText(toolTip));
        SetKeyInterval(slider);
        // The reset position stays in the middle until a preset is chosen.
        slider->SetRelativeValue(0.0f);
        slider->hide();
        // Connected last, so that setting the start value cannot reach ColorTonesChanged, which
        // uses all three sliders while the later ones do not exist yet.
        connect(slider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::ColorTonesChanged);
        return slider;
    };
    // The groove shows the colour circle, so it starts and ends in the same red; the middle, 0.5,
    // is cyan, the opposite of red.
    m_pColorTonesSlider3 = newSlider(
        "ColorTonesSlider3", tr("Farbton"), tr("-180°"), tr("180°"), QStringLiteral("°"), 360,
        tr("tooltip ColorTones Angle Slider"),
        QStringLiteral("stop:0.0 #ff0000, stop:0.16 #ffff00, stop:0.33 #00ff00, stop:0.5 #00ffff, stop:0.66 #0000ff, "
                       "stop:0.83 #ff00ff, stop:1.0 #ff0000"));
    m_pColorTonesSlider2 =
        newSlider("ColorTonesSlider2", tr("Sättigung"), tr("gering"), tr("hoch"), QStringLiteral("%"), 100,
                  tr("tooltip ColorTones Saturation Slider"), neutralGroove);
    m_pColorTonesSlider1 =
        newSlider("ColorTonesSlider1", tr("Deckkraft"), tr("gering"), tr("hoch"), QStringLiteral("%"), 100,
                  tr("tooltip ColorTones Deckkraft Slider"), neutralGroove);
    // Hue comes first and opacity last, the reverse of the numbers in the member names: slider 1
    // is opacity, 2 saturation and 3 hue.
    for (HDRSlider *slider : {m_pColorTonesSlider3, m_pColorTonesSlider2, m_pColorTonesSlider1})
        layout->addWidget(slider);
    // Without a preset only the button row shows.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_pColorTonesSpacerLabel, m_pColorTonesProtectLabel,
                                          m_pColorTonesProtectComboBox, m_pColorTonesBottomSpacerLabel})
        widget->hide();
}

// ---- Colours

void HDRPostProcessingDockWidget::getColorTonesColors(float *red, float *green, float *blue, float *oppositeRed,
                                                      float *oppositeGreen, float *oppositeBlue) const
{
    const float hue = m_pColorTonesSlider3->GetRelativeValue();
    // The opposite hue lies half a turn further on the circle and wraps past the end: 222 degrees,
    // 0.617, become 1.117 and then 0.117, which is 42 degrees.
    float opposite = hue + 0.5f;
    if (opposite > 1.0f)
        opposite -= 1.0f;
    float colour[3];
    PP_ColorTonesColor(hue, &colour[0], &colour[1], &colour[2]);
    float other[3];
    PP_ColorTonesColor(opposite, &other[0], &other[1], &other[2]);
    // Each output may be null, so a caller can ask for just one of the two colours, as
    // updateColorTonesGradient does.
    float *const out[6] = {red, green, blue, oppositeRed, oppositeGreen, oppositeBlue};
    const float values[6] = {colour[0], colour[1], colour[2], other[0], other[1], other[2]};
    for (int i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = values[i];
}

// Applies the given saturation to a colour. The result is computed into locals first, which lets
// each output pointer be null.
void HDRPostProcessingDockWidget::normalizeToneColor(float red, float green, float blue, float saturation,
                                                     float *outRed, float *outGreen, float *outBlue)
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
    PP_SaturateColorTone(red, green, blue, saturation, &r, &g, &b);
    if (outRed)
        *outRed = r;
    if (outGreen)
        *outGreen = g;
    if (outBlue)
        *outBlue = b;
}

// ---- What the pipeline reads

int HDRPostProcessingDockWidget::getColorTonesType() const
{
    // 0 means no toning, and 1 to 8 name the checked preset. colortonesButtonClicked keeps at most
    // one button checked; if there were several, the highest would win.
    int type = 0;
    for (int k = 0; k < 8; ++k)
        if (m_pColorTonesTypButtons[k]->isChecked())
            type = k + 1;
    return type;
}

// Gives a fraction from 0 to 1, not a percentage: right after a click on preset 2 it is 0.75.
float HDRPostProcessingDockWidget::getColorTonesOpacity() const
{
    return m_pColorTonesSlider1->GetRelativeValue();
}

float HDRPostProcessingDockWidget::getColorTonesSaturation() const
{
    return m_pColorTonesSlider2->GetRelativeValue();
}

// A fraction of the full circle, not degrees: the 24 degrees of preset 1 come back as about 0.067.
float HDRPostProcessingDockWidget::getColorTonesHue() const
{
    return m_pColorTonesSlider3->GetRelativeValue();
}

int HDRPostProcessingDockWidget::getColorTonesProtectCode() const
{
    return CurrentCode(m_pColorTonesProtectComboBox);
}

// ---- Updates

void HDRPostProcessingDockWidget::updateColorTonesControls()
{
    // Whether a preset is checked decides alone what is visible, so this has to run after the
    // buttons have been set.
    const bool toned = getColorTonesType() > 0;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_pColorTonesSlider1, m_pColorTonesSlider2, m_pColorTonesSlider3, m_pColorTonesSpacerLabel,
             m_pColorTonesProtectLabel, m_pColorTonesProtectComboBox, m_pColorTonesBottomSpacerLabel})
        widget->setVisible(toned);
    m_pColorTonesResetButton->setEnabled(toned);
    // Also runs while the slider is hidden, so its groove already has the right colours when it
    // appears.
    updateColorTonesGradient();
}

void HDRPostProcessingDockWidget::updateColorTonesGradient()
{
    // Colours the groove of the saturation slider with the current hue, from its pale to its
    // saturated form. The two ends do not depend on the saturation chosen, so only a change of hue
    // alters the groove.
    float r = 0.0f, g = 0.0f, b = 0.0f;
    getColorTonesColors(&r, &g, &b, nullptr, nullptr, nullptr);
    // The saturated end with the exponent 1.01, the pale end with 0.01.
    const auto hex = [&](float saturation) {
        float nr = 0.0f, ng = 0.0f, nb = 0.0f;
        normalizeToneColor(r, g, b, saturation, &nr, &ng, &nb);
        // Scales to 0 to 255 and cuts off the fraction, so 0.5 becomes 127.
        return CInterfaceStyle::ColorToHex(int(nr * 255.0f), int(ng * 255.0f), int(nb * 255.0f), 1.0f);
    };
    m_pColorTonesSlider2->SetGrooveGradient(QStringLiteral("stop:0.0 #") + hex(0.0f) + QStringLiteral(", stop:1.0 #") +
                                            hex(1.0f));
}

// ---- Slots

void HDRPostProcessingDockWidget::colortonesButtonClicked()
{
    // Unchecks every preset first, including the one just clicked. A second click on the active
    // preset therefore does not switch it off but loads its values again; only the reset button
    // ends the toning.
    for (GUI::CPushButton *button : m_pColorTonesTypButtons)
        button->setChecked(false);
    if (sender() == m_pColorTonesResetButton) {
        ReportUsageEvent("0417_ColorTonesReset");
        {
            // Keeps the box from triggering a recalculation of its own halfway through the reset,
            // while the sliders still hold the old preset. The inner block lifts the signal block
            // again right after the change.
            const QSignalBlocker blocker(m_pColorTonesProtectComboBox);
            m_pColorTonesProtectComboBox->setCurrentIndex(0);
        }
        for (HDRSlider *slider : {m_pColorTonesSlider1, m_pColorTonesSlider2, m_pColorTonesSlider3})
            slider->SetRelativeValue(0.0f);
    } else {
        ReportUsageEvent("0416_ColorTonesButton");
        for (int k = 0; k < 8; ++k) {
            if (sender() != m_pColorTonesTypButtons[k])
                continue;
            // Loads the whole preset, overwriting any manual slider setting; preset 3 gives
            // opacity 0.5, saturation 0.35 and a hue of 90 degrees. The protection mask is left as
            // chosen, since only the reset clears it.
            m_pColorTonesSlider1->SetRelativeValue(kColorTonePresets[k].opacity);
            m_pColorTonesSlider2->SetRelativeValue(kColorTonePresets[k].saturation);
            m_pColorTonesSlider3->SetRelativeValue(kColorTonePresets[k].hue);
            // Needed because the loop at the top has unchecked this button too; without it the
            // area would close again at once.
            m_pColorTonesTypButtons[k]->setChecked(true);
        }
    }
    // A reset of a slider brings back the preset's value.
    for (HDRSlider *slider : {m_pColorTonesSlider1, m_pColorTonesSlider2, m_pColorTonesSlider3})
        slider->SetDefaultValueRel(slider->GetRelativeValue());
    // Comes after the check states and slider values are final, because it derives both the
    // visibility and the groove from them.
    updateColorTonesControls();
    RecalculateAfterChange(ERecalculation::Paused);
}

// Runs when a slider moves. The groove has to follow a new hue, while the sliders' reset positions
// stay at the preset's values.
void HDRPostProcessingDockWidget::ColorTonesChanged()
{
    updateColorTonesControls();
    RecalculateAfterChange(ERecalculation::Paused);
}

// The index is not needed: the pipeline asks for the chosen mask through getColorTonesProtectCode.
void HDRPostProcessingDockWidget::colorTonesProtectComboBoxChanged(int)
{
    ColorTonesChanged();
}
