// The luminance blending area ("Luminanz-Blending") of the post-processing dock: the
// colours of the image as it entered the pipeline are mixed back into the result while
// the result keeps its brightness, measured by one of four luminance models. The
// pipeline reads the model row and the intensity at every run.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

// Builds the controls that choose a luminance model and an intensity, and keeps a reset button in
// step with them. The combo box and slider hold the state themselves: the two getters read them
// directly, so no copy has to be kept in sync. A change of either control reports a usage event,
// asks for a recalculation and then re-evaluates whether the reset button is enabled. The build
// function has to run first, since the other methods use its widgets without a null check.
void HDRPostProcessingDockWidget::InitializeHSLBlendArea()
{
    const bool large = IsLargeScreen();
    m_pHSLBlendGroupBox = new QGroupBox(tr("Luminanz-Blending"), this);
    m_pHSLBlendGroupBox->setObjectName(QStringLiteral("m_pHSLBlendGroupBox"));
    m_pHSLBlendGroupBox->setToolTip(ToolTipText(tr("tooltip Luminanz-Blending")));
    AddAreaBox(m_pHSLBlendGroupBox);
    auto *layout = new QVBoxLayout(m_pHSLBlendGroupBox);

    auto *row = new QHBoxLayout();
    layout->addLayout(row);
    m_pHSLBlendResetButton = NewIconButton("ResetHSLBlend", tr("Tooltip Luminanz-Blending Reset"));
    m_pHSLBlendResetButton->setObjectName(QStringLiteral("m_pHSLBlendResetButton"));
    m_pHSLBlendResetButton->setFixedSize(large ? QSize(28, 28) : QSize(22, 22));
    m_pHSLBlendResetButton->setEnabled(false);
    connect(m_pHSLBlendResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::hslblendResetButtonClicked);
    row->addWidget(m_pHSLBlendResetButton);

    m_pHSLBlendComboBox = new GUI::CComboBox(this);
    m_pHSLBlendComboBox->setObjectName(QStringLiteral("m_pHSLBlendComboBox"));
    m_pHSLBlendComboBox->setToolTip(ToolTipText(tr("Tooltip Luminanz-Blending Combobox")));
    // The row is the model the pipeline receives.
    for (const char *text : {QT_TR_NOOP("HSL Blend: RGB gleichmäßig"), QT_TR_NOOP("HSL Blend: HSV Belichtung"),
                             QT_TR_NOOP("HSL Blend: HSL Belichtung"), QT_TR_NOOP("HSL Blend: Luma")})
        m_pHSLBlendComboBox->addItem(tr(text));
    m_pHSLBlendComboBox->setCurrentIndex(0);
    m_pHSLBlendComboBox->setMaxVisibleItems(10);
    m_pHSLBlendComboBox->setFixedHeight(large ? 32 : 24);
    // Connected only after the rows are filled. The first addItem on an empty combo box already
    // moves the index from -1 to 0 and emits currentIndexChanged, which would run the slot and
    // read the slider before it exists.
    connect(m_pHSLBlendComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPostProcessingDockWidget::hslblendComboBoxChanged);
    row->addWidget(m_pHSLBlendComboBox);

    m_pHSLBlendSlider = new HDRSlider(this, tr("Intensität"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0, 100,
                                      10, 1, false, QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"), false, 1);
    m_pHSLBlendSlider->setObjectName(QStringLiteral("m_pHSLBlendSlider"));
    m_pHSLBlendSlider->setToolTip(ToolTipText(tr("tooltip HSL Blend Slider")));
    m_pHSLBlendSlider->SetDefaultValue(0);
    // The default has to be set before the reset that applies it, and both come before the
    // connect, so building the area triggers no recalculation through this slot.
    m_pHSLBlendSlider->ResetToDefault();
    SetKeyInterval(m_pHSLBlendSlider);
    connect(m_pHSLBlendSlider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::hslblendSliderChanged);
    layout->addWidget(m_pHSLBlendSlider);
}

// ---- What the pipeline reads

float HDRPostProcessingDockWidget::getHSLBlendValue() const
{
    return m_pHSLBlendSlider->GetRelativeValue();
}

// Returns 0 to 3 for the four rows, for example 1 for "HSV Belichtung". Translation changes the
// texts but not this number, whereas reordering the rows changes what the pipeline gets.
int HDRPostProcessingDockWidget::getHSLBlendMethod() const
{
    return m_pHSLBlendComboBox->currentIndex();
}

// ---- State of the area

void HDRPostProcessingDockWidget::updateHSLBlendResetButton()
{
    // Row 0 with a slider within 0.001 of its default counts as untouched; the tolerance absorbs
    // float rounding. A relative value of 0.01 against a default of 0 enables the button, and so
    // does row 2 with the slider at its default.
    const bool changed =
        m_pHSLBlendComboBox->currentIndex() != 0 ||
        std::fabs(m_pHSLBlendSlider->GetDefaultValueRel() - m_pHSLBlendSlider->GetRelativeValue()) > 0.001f;
    m_pHSLBlendResetButton->setEnabled(changed);
}

// ---- Slots

void HDRPostProcessingDockWidget::hslblendComboBoxChanged(int)
{
    ReportUsageEvent("0418_XColorTypeChanged");
    RecalculateAfterChange(ERecalculation::Paused);
    updateHSLBlendResetButton();
}

void HDRPostProcessingDockWidget::hslblendSliderChanged()
{
    ReportUsageEvent("0419_XColorIntensity");
    RecalculateAfterChange(ERecalculation::Paused);
    updateHSLBlendResetButton();
}

void HDRPostProcessingDockWidget::hslblendResetButtonClicked()
{
    ReportUsageEvent("0420_XColorReset");
    {
        // Keeps hslblendComboBoxChanged from running for the index change, which would report a
        // model change the user did not make and request an extra recalculation.
        const QSignalBlocker blocker(m_pHSLBlendComboBox);
        m_pHSLBlendComboBox->setCurrentIndex(0);
    }
    m_pHSLBlendSlider->ResetToDefault();
    RecalculateAfterChange(ERecalculation::Paused);
    // Runs last, when both controls are back at their defaults, and so disables the button again.
    updateHSLBlendResetButton();
}
