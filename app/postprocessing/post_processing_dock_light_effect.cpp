// The light effect area ("Lichtwirkung"): how often the local tone-mapping operators of
// the stack run (daylight once, dusk and night with one or two further passes), and the
// tone-mapping edge protection. Both are engine-wide values, not part of the current
// settings. The area is built hidden and no editing mode shows it; a project load
// returns it to daylight without edge protection.

#include "postprocessing/post_processing_dock.h"

#include "core/engine_state.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Connects three mutually exclusive mode buttons and a slider to two values held by the engine.
// User input travels from the widgets to the engine and then asks for a recalculation;
// updateTonemappingMultipleButtons goes the other way and shows the engine's mode on the buttons.
// Exclusivity comes from the click slot and that update method, not from a button group. The
// widgets must be built before the other methods are used.
void HDRPostProcessingDockWidget::InitializeMultipleTonemapping()
{
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    m_pTonemappingMultipleGroupBox = new QGroupBox(tr("Lichtwirkung"), this);
    m_pTonemappingMultipleGroupBox->setObjectName(QStringLiteral("m_pTonemappingMultipleGroupBox"));
    // Equal minimum and maximum fix the width of the box, with ExtraWidth added to both.
    m_pTonemappingMultipleGroupBox->setMinimumWidth(254 + ExtraWidth());
    m_pTonemappingMultipleGroupBox->setMaximumWidth(254 + ExtraWidth());
    AddAreaBox(m_pTonemappingMultipleGroupBox);
    m_pTonemappingMultipleGroupBox->setToolTip(ToolTipText(tr("tooltip Lichtwirkung im Tonemapping")));
    auto *layout = new QVBoxLayout(m_pTonemappingMultipleGroupBox);

    auto *row = new QHBoxLayout();
    layout->addLayout(row);
    const auto newModeButton = [&](const QString &text, const QString &tooltip, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(ToolTipText(tooltip));
        button->setFixedHeight(large ? 32 : 24);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::tonemappingMultipleButtonClicked);
        row->addWidget(button);
        return button;
    };
    m_pTonemappingMultipleDayButton =
        newModeButton(tr("Tageslicht"), tr("tooltip Lichtwirkung Tageslicht"), "m_pTonemappingMultipleDayButton");
    m_pTonemappingMultipleDuskButton =
        newModeButton(tr("Dämmerung"), tr("tooltip Lichtwirkung Dämmerung"), "m_pTonemappingMultipleDuskButton");
    m_pTonemappingMultipleNightButton =
        newModeButton(tr("Nacht"), tr("tooltip Lichtwirkung Nacht"), "m_pTonemappingMultipleNightButton");
    // setChecked emits toggled but not clicked, so preselecting daylight does not run the click
    // slot. The mode is therefore handed to the engine explicitly at the end.
    m_pTonemappingMultipleDayButton->setChecked(true);

    m_pTonemappingEdgeProtectSlider =
        new HDRSlider(this, tr("Detailschutz"), tr("-"), tr("+"), QStringLiteral("%"), 0, 100, 10, 1, false,
                      QStringLiteral("stop:0 #7f7f7f, stop:1 #2f2f2f"), false, 1);
    m_pTonemappingEdgeProtectSlider->setObjectName(QStringLiteral("m_pTonemappingEdgeProtectSlider"));
    m_pTonemappingEdgeProtectSlider->setToolTip(ToolTipText(tr("tooltip TM Detailschutz Slider")));
    m_pTonemappingEdgeProtectSlider->SetDefaultValueRel(0.0f);
    m_pTonemappingEdgeProtectSlider->ResetToDefault();
    m_pTonemappingEdgeProtectSlider->InnerSlider()->SetKeyRepeatInterval(400);
    connect(m_pTonemappingEdgeProtectSlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::tonemappingEdgeProtectSliderClicked);
    layout->addWidget(m_pTonemappingEdgeProtectSlider);

    // Gives the engine the initial state of the widgets: mode 0 from the checked daylight button
    // and the slider's default.
    MP_UI_SetTonemappingMultiple(CheckedTonemappingMultiple());
    MP_UI_SetTMEdgeProtect(m_pTonemappingEdgeProtectSlider->GetRelativeValue());
    // The slider is hidden on its own as well as through the box, so showing the box alone would
    // not bring it back.
    m_pTonemappingEdgeProtectSlider->hide();
    m_pTonemappingMultipleGroupBox->hide();
}

// Maps the buttons to 0 for daylight, 1 for dusk and 2 for night. Night is asked first and would
// win over dusk, and with nothing checked the result is 0.
int HDRPostProcessingDockWidget::CheckedTonemappingMultiple() const
{
    if (m_pTonemappingMultipleNightButton->isChecked())
        return 2;
    return m_pTonemappingMultipleDuskButton->isChecked() ? 1 : 0;
}

void HDRPostProcessingDockWidget::updateTonemappingMultipleButtons()
{
    // A mode other than 1 or 2 lights the daylight button, so one button is always checked; a
    // value of 5, for example, shows as daylight.
    const int mode = MP_UI_GetTonemappingMultiple();
    m_pTonemappingMultipleDayButton->setChecked(mode != 1 && mode != 2);
    m_pTonemappingMultipleDuskButton->setChecked(mode == 1);
    m_pTonemappingMultipleNightButton->setChecked(mode == 2);
}

void HDRPostProcessingDockWidget::tonemappingMultipleButtonClicked()
{
    // The clicked button is the only checked one, even when it was checked already.
    auto *clicked = qobject_cast<QPushButton *>(sender());
    // A checkable button toggles itself before clicked arrives, so a click on the active one has
    // just unchecked it; this loop checks it again. The slot relies on sender, and a direct call
    // would leave all three unchecked.
    for (QPushButton *button :
         {m_pTonemappingMultipleDayButton, m_pTonemappingMultipleDuskButton, m_pTonemappingMultipleNightButton})
        button->setChecked(button == clicked);
    // Recalculates only if the engine's mode really changed: dusk to night goes from 1 to 2 and
    // recalculates, while a second click on dusk stays at 1 and does not.
    const int before = MP_UI_GetTonemappingMultiple();
    MP_UI_SetTonemappingMultiple(CheckedTonemappingMultiple());
    if (MP_UI_GetTonemappingMultiple() != before)
        RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::tonemappingEdgeProtectSliderClicked()
{
    // The engine has to hold the new value before the recalculation is requested.
    MP_UI_SetTMEdgeProtect(m_pTonemappingEdgeProtectSlider->GetRelativeValue());
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::ResetLightEffect()
{
    // The mode is set in the engine first, because the button update below reads it from there.
    MP_UI_SetTonemappingMultiple(0);
    {
        // Blocks valueUpdated so that the reset does not start a recalculation through the
        // slider's slot. The slot is also what passes the value on, hence the explicit hand-over
        // at the end.
        const QSignalBlocker blocker(m_pTonemappingEdgeProtectSlider);
        m_pTonemappingEdgeProtectSlider->ResetToDefault();
    }
    updateTonemappingMultipleButtons();
    MP_UI_SetTMEdgeProtect(m_pTonemappingEdgeProtectSlider->GetRelativeValue());
}
