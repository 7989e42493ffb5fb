// The film grain area ("Filmkorn") of the post-processing dock: natural (analog) grain
// with its form, strength, size and tonal range, and fractal grain with its strength and
// quality, each with a protection mask and a variation value; both share the number of
// grain passes and the colour space the grain is laid in. The pipeline's grain stage
// reads the controls at every run.

#include "postprocessing/post_processing_dock.h"

#include "core/random.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Measured on the relative scale, so its weight depends on the slider. On the ISO range of 6400 it
// is 6.4 units: 106 instead of 100 still counts as the default, 107 does not. On a range of 100 it
// is 0.1, and every whole step counts.
constexpr float kGrainTolerance = 0.001f;

// Twenty flat grey bands, alternately darker and lighter towards the high end.
QString IsoGroove()
{
    QString stops;
    for (int k = 0; k < 20; ++k) {
        // The distance from the middle grey grows with k: 127 for the first band, then 123, 132,
        // 119, and finally 164 and 87 for the last two. The contrast of the groove thus rises with
        // the ISO value.
        const int level = k == 0 ? 127 : (k % 2 == 1 ? 127 - 2 * (k + 1) : 128 + 2 * k);
        const QString colour = QString::asprintf("#%02x%02x%02x", level, level, level);
        // A band has the same colour at both of its stops, which makes it flat. Band 0 covers
        // 0.000 to 0.049 and band 1 covers 0.051 to 0.099; the gap of 0.002 gives an almost hard
        // edge while the positions still rise strictly.
        const double start = k == 0 ? 0.0 : 0.05 * k + 0.001;
        const double end = 0.05 * k + 0.049;
        if (k > 0)
            stops += QStringLiteral(", ");
        stops += QString::asprintf("stop:%.3f ", start) + colour + QString::asprintf(", stop:%.3f ", end) + colour;
    }
    return stops;
}

// Compares with a tolerance because slider positions are floats. updateGrainControls uses this to
// decide whether a reset has something to do.
bool AwayFromDefault(const HDRSlider *slider)
{
    return std::fabs(slider->GetRelativeValue() - slider->GetDefaultValueRel()) > kGrainTolerance;
}

} // namespace

// Builds the controls shared by both grain kinds first, then the analog and the fractal block,
// using three local helpers. The buttons are connected through clicked, which setChecked does not
// emit, so states set by code do not run the slots. The two resets and updateGrainControls at the
// end bring everything into its starting state.
void HDRPostProcessingDockWidget::InitializeGrainEngine()
{
    const bool large = IsLargeScreen();
    const int height = large ? 32 : 24;
    const int smallButton = large ? 24 : 18;
    const int randomButton = large ? 32 : 24;
    m_pGrainGroupBox = new QGroupBox(tr("Filmkorn"), this);
    m_pGrainGroupBox->setObjectName(QStringLiteral("m_pGrainGroupBox"));
    m_pGrainGroupBox->setToolTip(ToolTipText(tr("tooltip Natural Grain Engine")));
    AddAreaBox(m_pGrainGroupBox);
    auto *layout = new QVBoxLayout(m_pGrainGroupBox);

    // Toggle buttons: checkable and flat, in one row.
    const auto newToggle = [&](const char *name, const char *icon, const QString &toolTip, QHBoxLayout *row,
                               void (HDRPostProcessingDockWidget::*slot)()) {
        GUI::CPushButton *button = NewIconButton(icon, toolTip);
        button->setObjectName(QLatin1String(name));
        button->setFixedHeight(height);
        button->setCheckable(true);
        button->setFlat(true);
        // The helper makes no button exclusive. In the groups where only one may be checked, the
        // slots take care of it with ChooseExclusive.
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    const auto newSlider = [&](const char *name, const QString &caption, const QString &unit, int maximum,
                               float defaultPosition, const QString &groove, const QString &toolTip,
                               void (HDRPostProcessingDockWidget::*slot)()) {
        auto *slider = new HDRSlider(this, caption, tr("-"), tr("+"), unit, 0, maximum, 10, 1, false, groove, false, 1);
        slider->setObjectName(QLatin1String(name));
        slider->setToolTip(ToolTipText(toolTip));
        SetKeyInterval(slider);
        // The default comes as a relative position and must be set before the reset that moves the
        // slider there. The signal is connected last, so this does not count as a change by the
        // user.
        slider->SetDefaultValueRel(defaultPosition);
        slider->ResetToDefault();
        connect(slider, &HDRSlider::valueUpdated, this, slot);
        return slider;
    };
    // The reset, on/off and random buttons of a grain kind.
    const auto newKindRow = [&](const char *prefix, const QString &caption, const char *icon, const QString &toolTip,
                                const QString &resetToolTip, GUI::CPushButton **reset, GUI::CPushButton **onOff,
                                GUI::CPushButton **random) {
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        *reset = NewIconButton("FarbfilterToDefault", resetToolTip);
        (*reset)->setObjectName(QStringLiteral("m_pGrain%1ResetButton").arg(QLatin1String(prefix)));
        (*reset)->setFixedSize(smallButton, smallButton);
        (*reset)->setEnabled(false);
        // The three buttons are returned through pointers to the members, and their clicks are
        // connected by the caller, because the analog and the fractal kind have different slots.
        row->addWidget(*reset);
        *onOff = NewIconButton(icon, toolTip);
        (*onOff)->setObjectName(QStringLiteral("m_pGrain%1Button").arg(QLatin1String(prefix)));
        (*onOff)->setText(QStringLiteral("  ") + caption);
        (*onOff)->setFixedHeight(height);
        (*onOff)->setCheckable(true);
        row->addWidget(*onOff);
        // Both random buttons share the analog grain's tooltip.
        *random = NewIconButton("GrainRandom", tr("Tooltip AnalogGrain Random"));
        (*random)->setObjectName(QStringLiteral("m_pGrain%1RandomButton").arg(QLatin1String(prefix)));
        (*random)->setFixedSize(randomButton, randomButton);
        row->addWidget(*random);
    };

    m_pGrainQualityComboBox = new GUI::CComboBox(this);
    m_pGrainQualityComboBox->setObjectName(QStringLiteral("m_pGrainQualityComboBox"));
    m_pGrainQualityComboBox->setToolTip(ToolTipText(tr("Tooltip GrainQuality ComboBox")));
    m_pGrainQualityComboBox->addItem(QIcon::fromTheme(QStringLiteral("GrainQuality1"), QIcon()),
                                     tr("GrainQuality 1 - körnig"));
    m_pGrainQualityComboBox->addItem(QIcon::fromTheme(QStringLiteral("GrainQuality2"), QIcon()),
                                     tr("GrainQuality 2 - ausgewogen"));
    m_pGrainQualityComboBox->addItem(QIcon::fromTheme(QStringLiteral("GrainQuality3"), QIcon()),
                                     tr("GrainQuality 3 - fein"));
    m_pGrainQualityComboBox->setMaxVisibleItems(3);
    m_pGrainQualityComboBox->setFixedHeight(height);
    // Index 1 is the middle entry and means two grain passes, as getGrainPasses returns the index
    // plus 1. It is chosen before the signal is connected.
    m_pGrainQualityComboBox->SetCurrentIndex(1, true);
    connect(m_pGrainQualityComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPostProcessingDockWidget::GrainQualityComboBoxClicked);
    layout->addWidget(m_pGrainQualityComboBox);
    layout->addSpacing(12);

    auto *spaceRow = new QHBoxLayout();
    layout->addLayout(spaceRow);
    const struct {
        const char *icon;
        const char *text;
        QString toolTip;
    } spaces[3] = {{"Space_RGB", QT_TR_NOOP("RGB"), tr("Tooltip GrainSpace RGB")},
                   {"Space_HSV", QT_TR_NOOP("HSV"), tr("Tooltip GrainSpace HSV")},
                   {"Space_HSL", QT_TR_NOOP("HSL"), tr("Tooltip GrainSpace HSL")}};
    for (int i = 0; i < 3; ++i) {
        // The names count from 1 while the array counts from 0. The text behind constData() lives
        // only until this call has ended, so the helper has to use it at once and must not store
        // the pointer.
        m_pGrainSpaceButtons[i] =
            newToggle(QStringLiteral("m_pGrainSpaceButton%1").arg(i + 1).toLatin1().constData(), spaces[i].icon,
                      spaces[i].toolTip, spaceRow, &HDRPostProcessingDockWidget::GrainSpaceButtonClicked);
        m_pGrainSpaceButtons[i]->setText(QStringLiteral("  ") + tr(spaces[i].text));
    }
    // Exactly one colour space has to be checked at the start; RGB is index 0, the value
    // getGrainSpace also falls back to.
    m_pGrainSpaceButtons[0]->setChecked(true);
    layout->addSpacing(12);

    newKindRow("Analog", tr("Natürliches Filmkorn"), "InfoArea_Grain", tr("Tooltip AnalogGrain"),
               tr("Tooltip AnalogGrain Reset"), &m_pGrainAnalogResetButton, &m_pGrainAnalogButton,
               &m_pGrainAnalogRandomButton);
    connect(m_pGrainAnalogResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::GrainAnalogResetButtonClicked);
    connect(m_pGrainAnalogButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::GrainAnalogButtonClicked);
    // The fixed starting point of the variation sequence; resetGrainAnalog returns to the same
    // value.
    m_pGrainAnalogRandomValue = 0.5f;
    connect(m_pGrainAnalogRandomButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::GrainAnalogRandomButtonClicked);
    m_pGrainAnalogProtectComboBox =
        NewProtectComboBox("m_pGrainAnalogProtectComboBox", tr("Tooltip GrainAnalogProtect Combobox"),
                           &HDRPostProcessingDockWidget::GrainAnalogProtectComboBoxChanged);
    layout->addWidget(m_pGrainAnalogProtectComboBox);
    auto *formRow = new QHBoxLayout();
    layout->addLayout(formRow);
    // The array position decides the code that getAnalogGrainForm derives, so the buttons must
    // keep this order.
    for (int k = 0; k < 6; ++k)
        m_pGrainAnalogFormButtons[k] = newToggle(
            QStringLiteral("m_pGrainAnalogFormButton%1").arg(k + 1).toLatin1().constData(),
            QStringLiteral("GrainForm%1").arg(k + 1).toLatin1().constData(), tr("Tooltip AnalogGrain Formbutton"),
            formRow, &HDRPostProcessingDockWidget::GrainAnalogFormButtonClicked);
    // 1/64 of the range 0 to 6400 is ISO 100. The fractal slider further down starts at 1/32,
    // which is ISO 200.
    m_pGrainAnalogISOSlider =
        newSlider("m_pGrainAnalogISOSlider", tr("ISO"), QStringLiteral(" "), 6400, 1.0f / 64.0f, IsoGroove(),
                  tr("tooltip AnalogGrain Iso Slider"), &HDRPostProcessingDockWidget::GrainAnalogISOSliderChanged);
    layout->addWidget(m_pGrainAnalogISOSlider);
    m_pGrainAnalogSizeSlider = newSlider(
        "m_pGrainAnalogSizeSlider", tr("Größe"), QStringLiteral("%"), 100, 0.1f,
        QStringLiteral("stop:0 #4f4f4f, stop:0.05 #afafaf, stop:0.11 #535353, stop:0.18 #ababab, stop:0.26 #575757, "
                       "stop:0.35 #a7a7a7, stop:0.45 #5b5b5b, stop:0.56 #a3a3a3, stop:0.68 #5f5f5f, "
                       "stop:0.82 #9f9f9f, stop:1 #5b5b5b"),
        tr("tooltip AnalogGrain Size Slider"), &HDRPostProcessingDockWidget::GrainAnalogSizeSliderChanged);
    layout->addWidget(m_pGrainAnalogSizeSlider);
    auto *maskRow = new QHBoxLayout();
    layout->addLayout(maskRow);
    // The order is full range, highlights, shadows, highlights and shadows. The position is what
    // getAnalogGrainMask returns, so tooltips and buttons have to stay in step with the pipeline.
    const QString maskToolTips[4] = {
        tr("Tooltip AnalogGrain maskbutton vollständig"), tr("Tooltip AnalogGrain maskbutton lichter"),
        tr("Tooltip AnalogGrain maskbutton schatten"), tr("Tooltip AnalogGrain maskbutton lichter+schatten")};
    for (int k = 0; k < 4; ++k)
        m_pGrainAnalogMaskButtons[k] =
            newToggle(QStringLiteral("m_pGrainAnalogMaskButton%1").arg(k + 1).toLatin1().constData(),
                      QStringLiteral("GrainMask%1").arg(k + 1).toLatin1().constData(), maskToolTips[k], maskRow,
                      &HDRPostProcessingDockWidget::GrainAnalogMaskButtonClicked);
    layout->addSpacing(12);

    newKindRow("Fraktal", tr("Fraktales Filmkorn"), "InfoArea_GrainFraktal", tr("Tooltip FraktalGrain"),
               tr("Tooltip FraktalGrain Reset"), &m_pGrainFraktalResetButton, &m_pGrainFraktalButton,
               &m_pGrainFraktalRandomButton);
    connect(m_pGrainFraktalResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::GrainFraktalResetButtonClicked);
    connect(m_pGrainFraktalButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::GrainFraktalButtonClicked);
    m_pGrainFraktalRandomValue = 0.5f;
    connect(m_pGrainFraktalRandomButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::GrainFraktalRandomButtonClicked);
    m_pGrainFraktalProtectComboBox =
        NewProtectComboBox("m_pGrainFraktalProtectComboBox", tr("Tooltip GrainFraktalProtect Combobox"),
                           &HDRPostProcessingDockWidget::GrainFraktalProtectComboBoxChanged);
    layout->addWidget(m_pGrainFraktalProtectComboBox);
    m_pGrainFraktalISOSlider =
        newSlider("m_pGrainFraktalISOSlider", tr("ISO"), QStringLiteral(" "), 6400, 1.0f / 32.0f, IsoGroove(),
                  tr("tooltip FraktalGrain Iso Slider"), &HDRPostProcessingDockWidget::GrainFraktalISOSliderChanged);
    layout->addWidget(m_pGrainFraktalISOSlider);
    m_pGrainFraktalIterationSlider =
        newSlider("m_pGrainFraktalIterationSlider", tr("Qualität"), QStringLiteral("%"), 100, 0.5f,
                  QStringLiteral("stop:0.0 #3f3f3f, stop:1.0 #bfbfbf"), tr("tooltip FraktalGrain Iteration Slider"),
                  &HDRPostProcessingDockWidget::GrainFraktalIterationSliderChanged);
    layout->addWidget(m_pGrainFraktalIterationSlider);

    // The form and mask buttons were created unchecked; the resets check the first of each group.
    // They have to run before updateGrainControls, which reads those states and would otherwise
    // enable the analog reset button.
    resetGrainAnalog();
    resetGrainFraktal();
    updateGrainControls();
}

// ---- What the pipeline reads

int HDRPostProcessingDockWidget::getGrainPasses() const
{
    // Gives 1 to 3 for the three entries of the list.
    return m_pGrainQualityComboBox->currentIndex() + 1;
}

// Returns 0 for RGB, 1 for HSV and 2 for HSL. The buttons are tested from the last one on, and
// with none of the two checked the answer is RGB.
int HDRPostProcessingDockWidget::getGrainSpace() const
{
    if (m_pGrainSpaceButtons[2]->isChecked())
        return 2;
    return m_pGrainSpaceButtons[1]->isChecked() ? 1 : 0;
}

bool HDRPostProcessingDockWidget::isGrainOn(EGrain grain) const
{
    // Any kind other than eGrainAnalog is taken as the fractal one, here and in the other getters
    // with this parameter. A third kind would need changes in each of them.
    return (grain == eGrainAnalog ? m_pGrainAnalogButton : m_pGrainFraktalButton)->isChecked();
}

int HDRPostProcessingDockWidget::getGrainProtectCode(EGrain grain) const
{
    return CurrentCode(grain == eGrainAnalog ? m_pGrainAnalogProtectComboBox : m_pGrainFraktalProtectComboBox);
}

float HDRPostProcessingDockWidget::getGrainISO(EGrain grain) const
{
    return (grain == eGrainAnalog ? m_pGrainAnalogISOSlider : m_pGrainFraktalISOSlider)->GetRelativeValue();
}

float HDRPostProcessingDockWidget::getGrainRandomValue(EGrain grain) const
{
    return grain == eGrainAnalog ? m_pGrainAnalogRandomValue : m_pGrainFraktalRandomValue;
}

int HDRPostProcessingDockWidget::getAnalogGrainForm() const
{
    // Form 1 gives 0, form k = 2..6 gives 3 (k - 1); the last checked wins.
    int form = 0;
    // Button 1 is not tested, since its code is the starting value. With the fourth button checked
    // k is 4 and the result is 9; the possible codes are 0, 3, 6, 9, 12 and 15.
    for (int k = 2; k <= 6; ++k)
        if (m_pGrainAnalogFormButtons[k - 1]->isChecked())
            form = 3 * (k - 1);
    return form;
}

// Returns the position of the checked button, 0 to 3, and 0, the full range, when none is checked.
int HDRPostProcessingDockWidget::getAnalogGrainMask() const
{
    int mask = 0;
    for (int k = 0; k < 4; ++k)
        if (m_pGrainAnalogMaskButtons[k]->isChecked())
            mask = k;
    return mask;
}

float HDRPostProcessingDockWidget::getAnalogGrainSize() const
{
    return m_pGrainAnalogSizeSlider->GetRelativeValue();
}

float HDRPostProcessingDockWidget::getFractalGrainIterations() const
{
    return m_pGrainFraktalIterationSlider->GetRelativeValue();
}

// ---- State of the area

void HDRPostProcessingDockWidget::updateGrainControls()
{
    // This method reads the states and changes only visibility and availability, so it can be
    // called repeatedly without side effects on the values. It has to follow every change made by
    // code, because setChecked starts no slot that would do it.
    const bool analog = m_pGrainAnalogButton->isChecked();
    m_pGrainAnalogRandomButton->setEnabled(analog);
    m_pGrainAnalogProtectComboBox->setVisible(analog);
    for (QWidget *widget : m_pGrainAnalogFormButtons)
        widget->setVisible(analog);
    m_pGrainAnalogISOSlider->setVisible(analog);
    m_pGrainAnalogSizeSlider->setVisible(analog);
    for (QWidget *widget : m_pGrainAnalogMaskButtons)
        widget->setVisible(analog);
    // The protection, the tonal range and the random value do not count as changes.
    m_pGrainAnalogResetButton->setEnabled(AwayFromDefault(m_pGrainAnalogISOSlider) ||
                                          AwayFromDefault(m_pGrainAnalogSizeSlider) ||
                                          !m_pGrainAnalogFormButtons[0]->isChecked() || analog);

    const bool fractal = m_pGrainFraktalButton->isChecked();
    m_pGrainFraktalRandomButton->setEnabled(fractal);
    m_pGrainFraktalProtectComboBox->setVisible(fractal);
    m_pGrainFraktalISOSlider->setVisible(fractal);
    m_pGrainFraktalIterationSlider->setVisible(fractal);
    m_pGrainFraktalResetButton->setEnabled(AwayFromDefault(m_pGrainFraktalISOSlider) ||
                                           AwayFromDefault(m_pGrainFraktalIterationSlider) || fractal);

    // Passes and colour space serve both kinds, so they are available as soon as one of the two is
    // on.
    m_pGrainQualityComboBox->setEnabled(analog || fractal);
    for (QWidget *widget : m_pGrainSpaceButtons)
        widget->setEnabled(analog || fractal);
}

// Puts only the analog controls and their variation value back. The shared passes and colour space
// have resets of their own, since the fractal grain may still be using them. Updating the controls
// and recalculating are left to the caller.
void HDRPostProcessingDockWidget::resetGrainAnalog()
{
    m_pGrainAnalogProtectComboBox->SetCurrentIndex(0, true);
    m_pGrainAnalogButton->setChecked(false);
    // Writes the state of every button of the group, so exactly the first is checked afterwards,
    // whatever was checked before.
    for (int k = 0; k < 6; ++k)
        m_pGrainAnalogFormButtons[k]->setChecked(k == 0);
    m_pGrainAnalogRandomValue = 0.5f;
    m_pGrainAnalogISOSlider->ResetToDefault();
    m_pGrainAnalogSizeSlider->ResetToDefault();
    for (int k = 0; k < 4; ++k)
        m_pGrainAnalogMaskButtons[k]->setChecked(k == 0);
}

// The counterpart for the fractal grain, with the same duties left to the caller. There are no
// form, size or mask controls to put back here.
void HDRPostProcessingDockWidget::resetGrainFraktal()
{
    m_pGrainFraktalProtectComboBox->SetCurrentIndex(0, true);
    m_pGrainFraktalButton->setChecked(false);
    m_pGrainFraktalRandomValue = 0.5f;
    m_pGrainFraktalISOSlider->ResetToDefault();
    m_pGrainFraktalIterationSlider->ResetToDefault();
}

void HDRPostProcessingDockWidget::resetGrainQuality()
{
    // Back to the middle entry, which means two passes.
    m_pGrainQualityComboBox->SetCurrentIndex(1, true);
}

void HDRPostProcessingDockWidget::resetGrainSpace()
{
    for (int i = 0; i < 3; ++i)
        m_pGrainSpaceButtons[i]->setChecked(i == 0);
}

// Expects a value from 0 to 1, which its own result is. s then lies between 11111 and 27495 and
// the seed stays below about 1.81 billion, within int32_t. From 0.5 s is 19303 and the seed is
// about 1.265 billion.
float HDRPostProcessingDockWidget::NextGrainRandomValue(float value)
{
    // The next value depends only on the one before, so the sequence from 0.5 on is the
    // same in every run.
    const float s = value * 16384.0f + 11111.0f;
    // Seeding anew on each call is what makes the result independent of earlier draws. It also
    // restarts the sequence for whatever draws from MP_Random next.
    MP_SetRandomSeed(int32_t(s * 65536.0f + s));
    // Keeps the lowest 15 bits, 0 to 32767, so the quotient covers 0 to 1 with both ends included
    // and can serve as the next input.
    return float(MP_Random() & 0x7FFF) / 32767.0f;
}

// ---- Slots

void HDRPostProcessingDockWidget::GrainQualityComboBoxClicked()
{
    // Also reached from the two protection boxes, whose change needs the same two steps.
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

// The index in the signal is not needed: getGrainProtectCode reads the current entry from the box
// itself.
void HDRPostProcessingDockWidget::GrainAnalogProtectComboBoxChanged(int)
{
    GrainQualityComboBoxClicked();
}

void HDRPostProcessingDockWidget::GrainFraktalProtectComboBoxChanged(int)
{
    GrainQualityComboBoxClicked();
}

void HDRPostProcessingDockWidget::GrainSpaceButtonClicked()
{
    // ChooseExclusive reports whether the click made a choice. The controls are updated in either
    // case, but the picture is calculated anew only if it did.
    const bool chosen = ChooseExclusive(m_pGrainSpaceButtons, 3);
    updateGrainControls();
    if (chosen)
        RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogResetButtonClicked()
{
    ReportUsageEvent("0422_AnalogGrainReset");
    // Has to be read before the reset, which switches the grain off. If the grain was off already,
    // the picture contained none and the reset of hidden values needs no calculation.
    const bool wasOn = m_pGrainAnalogButton->isChecked();
    resetGrainAnalog();
    updateGrainControls();
    if (wasOn)
        RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogButtonClicked()
{
    ReportUsageEvent("0421_AnalogGrainButton");
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogRandomButtonClicked()
{
    ReportUsageEvent("0423_AnalogGrainRandom");
    // Each click moves one step along the sequence, with the present value as input, so the same
    // number of clicks after a reset gives the same grain again.
    m_pGrainAnalogRandomValue = NextGrainRandomValue(m_pGrainAnalogRandomValue);
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogFormButtonClicked()
{
    ReportUsageEvent("0424_AnalogGrainShape");
    // Clicking a checkable button toggles it on its own, so the group has to be put in order
    // before updateGrainControls reads the first form button for the reset state.
    const bool chosen = ChooseExclusive(m_pGrainAnalogFormButtons, 6);
    updateGrainControls();
    if (chosen)
        RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogMaskButtonClicked()
{
    ReportUsageEvent("0425_AnalogGrainMask");
    const bool chosen = ChooseExclusive(m_pGrainAnalogMaskButtons, 4);
    updateGrainControls();
    if (chosen)
        RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogISOSliderChanged()
{
    ReportUsageEvent("0426_AnalogGrainISO");
    // Needed although nothing is shown or hidden: the distance of the ISO value from its default
    // decides whether the reset button is enabled.
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainAnalogSizeSliderChanged()
{
    ReportUsageEvent("0427_AnalogGrainSize");
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainFraktalResetButtonClicked()
{
    ReportUsageEvent("0429_FractalGrainReset");
    // As for the analog grain, the state is saved before the reset clears it, and the
    // recalculation is spared when no fractal grain was in the picture.
    const bool wasOn = m_pGrainFraktalButton->isChecked();
    resetGrainFraktal();
    updateGrainControls();
    if (wasOn)
        RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainFraktalButtonClicked()
{
    ReportUsageEvent("0428_FractalGrainButton");
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainFraktalRandomButtonClicked()
{
    ReportUsageEvent("0430_FractalGrainRandom");
    // The fractal grain has its own value and so its own place in the sequence; a click here does
    // not change the analog grain.
    m_pGrainFraktalRandomValue = NextGrainRandomValue(m_pGrainFraktalRandomValue);
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainFraktalISOSliderChanged()
{
    ReportUsageEvent("0431_FractalGrainISO");
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::GrainFraktalIterationSliderChanged()
{
    ReportUsageEvent("0432_FractalGrainQuality");
    // The quality slider also counts for the fractal reset button, so its state is refreshed
    // before the recalculation.
    updateGrainControls();
    RecalculateAfterChange(ERecalculation::Unpaused);
}
