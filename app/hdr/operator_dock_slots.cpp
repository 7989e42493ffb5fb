// What the HDR operator dock does when its operator, parameter, fusion, depth-map and
// export controls change. The dock calculates nothing: every change ends in one of its
// two signals, on which the main window copies the kernel and the parameters into the
// series and recalculates; the fusion, scenario and depth-map controls only force that.

#include "hdr/operator_dock.h"

#include "hdr/hdr_dock_host.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"
#include "views/info_docks.h"

#include "core/engine_state.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>

namespace
{

// Writes nothing while MP_UI_GetLogOutput() returns 0. Each line is flushed at once, so it also
// shows up promptly when stdout is a pipe or a file, where output is otherwise held back in a
// buffer.
void Log(const char *text, int index)
{
    if (MP_UI_GetLogOutput() == 0)
        return;
    std::printf("%s%d\n", text, index);
    std::fflush(stdout);
}

// The steps of the smoothing combo: the relative position of the operator's slot 4.
const struct {
    // Only marked for translation here; the text is translated when the combo is filled. The
    // context in the macro must stay the class name, because tr() looks the text up under it.
    const char *text;
    float value;
} kSmoothingSteps[] = {
    {QT_TRANSLATE_NOOP("HDROperatorDockWidget", "scharf"), 0.0f},
    {QT_TRANSLATE_NOOP("HDROperatorDockWidget", "normal"), 0.25f},
    {QT_TRANSLATE_NOOP("HDROperatorDockWidget", "weich"), 0.5f},
    {QT_TRANSLATE_NOOP("HDROperatorDockWidget", "sehr weich"), 0.75f},
};
constexpr int kSmoothingSlot = 4;

} // namespace

// The index is ignored, as the current operator is read from the list widget itself. The signal
// goes out last, so its receivers find the smoothing combo and the title already matching the new
// operator. Without a current item the group box keeps its old title.
void HDROperatorDockWidget::operatorSelected(int /*index*/)
{
    FallBackToFirstPreset();
    UpdateSmoothingComboBox();
    if (const QListWidgetItem *item = m_pOperatorListWidget->currentItem())
        m_pParameterGroupBox->setTitle(item->text());
    emit operatorUpdated();
}

// The smoothing combo is rebuilt on each slider change because the moved slider may be the one in
// slot 4: the entry shown must then move to the matching step, or back to the individual entry.
void HDROperatorDockWidget::parameterSliderValueChanged()
{
    FallBackToFirstPreset();
    UpdateSmoothingComboBox();
    emit operatorUpdated();
}

// Resets the parameters of the row that was double-clicked, then follows the same path as a slider
// change, so the combo is matched against the values after the reset. A null item resets nothing,
// but the signal is still sent.
void HDROperatorDockWidget::itemDoubleClicked(QListWidgetItem *item)
{
    if (item)
        ResetOperatorParameters(m_pOperatorListWidget->row(item));
    FallBackToFirstPreset();
    UpdateSmoothingComboBox();
    emit operatorUpdated();
}

void HDROperatorDockWidget::listItemEntered(QListWidgetItem *item)
{
    if (!item)
        return;
    // The translation key is "tooltip " plus the string stored in the item's user role, so that
    // string must match the key in the translation catalogue. If no translation is found, Qt
    // returns the key itself and the tooltip shows it.
    const QByteArray key = QByteArrayLiteral("tooltip ") + item->data(Qt::UserRole).toString().toUtf8();
    m_pOperatorListWidget->setToolTip(QStringLiteral("<H4><p>") +
                                      QCoreApplication::translate("HDROperators.xml", key.constData()) +
                                      QStringLiteral("</p></H4><p></p>"));
}

// Rebuilds the list from nothing: index 0 is the individual entry, and step k of kSmoothingSteps
// lies at index k + 1. smoothingSelected relies on that layout when it skips index 0.
void HDROperatorDockWidget::UpdateSmoothingComboBox()
{
    const QListWidgetItem *item = m_pOperatorListWidget->currentItem();
    m_pSmoothingGroupBox->setTitle((item ? item->text() : QString()) + QLatin1Char(' ') + tr("Glättung"));
    // Clearing and refilling changes the current index several times. The blocker keeps those
    // changes from being signalled as choices of the user, and it lasts until the method ends,
    // early returns included.
    const QSignalBlocker blocker(m_pSmoothingComboBox);
    m_pSmoothingComboBox->clear();
    // The first entry added to an empty combo becomes the current one, so this one stays selected
    // unless a step matches below. Its value of -1 never reaches a slider, because
    // smoothingSelected returns for index 0.
    m_pSmoothingComboBox->addItem(tr("individuell"), QVariant(-1.0f));
    const int row = m_pOperatorListWidget->currentRow();
    if (row == 0) {
        // The first operator has no smoothing steps.
        m_pSmoothingComboBox->setEnabled(false);
        return;
    }
    m_pSmoothingComboBox->setEnabled(true);
    for (const auto &step : kSmoothingSteps)
        m_pSmoothingComboBox->addItem(tr(step.text), QVariant(step.value));
    const HDRSlider *slider = ParameterSlider(row, kSmoothingSlot);
    if (!slider)
        return;
    const float value = slider->GetRelativeValue();
    // The steps lie 0.25 apart, so with a tolerance of 0.01 at most one can match. A slider at
    // 0.255 differs from 0.25 by 0.005 and selects k = 1, index 2; a slider at 0.3 matches nothing
    // and stays on the individual entry. The bound of 4 must follow the number of steps in the
    // table.
    for (int k = 0; k < 4; ++k)
        if (std::fabs(kSmoothingSteps[k].value - value) < 0.01f) {
            m_pSmoothingComboBox->setCurrentIndex(k + 1);
            break;
        }
}

// Index 0 stands for a free slider position and a negative index for no selection, so neither
// moves the slider. For a step, the value comes from the item's data: index 3 holds 0.5 and sets
// the slider in slot 4 to its middle.
void HDROperatorDockWidget::smoothingSelected(int index)
{
    if (index <= 0)
        return;
    if (HDRSlider *slider = ParameterSlider(m_pOperatorListWidget->currentRow(), kSmoothingSlot))
        slider->SetRelativeValue(m_pSmoothingComboBox->itemData(index).toFloat());
    {
        // Only the shown preset changes: no preset is applied.
        const QSignalBlocker blocker(m_pPresetComboBox);
        m_pPresetComboBox->setCurrentIndex(0);
    }
    emit operatorUpdated();
}

// Depends on sender(), so it works only when called through a signal of one of the two buttons. It
// emits no update itself but changes the combo's index. The buttons are set again even when the
// index stays the same, since a click on the active button may have unchecked it.
void HDROperatorDockWidget::hdrFusionButtonClicked()
{
    if (sender() == m_pHDRMode1Button) {
        m_pFusionComboBox->setCurrentIndex(0);
        ReportUsageEvent(QStringLiteral("0315_HDRFusionSelected"));
    } else if (sender() == m_pHDRMode2Button) {
        m_pFusionComboBox->setCurrentIndex(1);
        ReportUsageEvent(QStringLiteral("0316_ultraHDRFusionSelected"));
    }
    UpdateFusionModeButtons();
}

// The combo's index is the real state and the two buttons only mirror it. Index 0 checks the first
// button and hides the metric label and combo; other values check the second button and show them.
void HDROperatorDockWidget::UpdateFusionModeButtons()
{
    const bool integral = m_pFusionComboBox->currentIndex() != 0;
    m_pHDRMode1Button->setChecked(!integral);
    m_pHDRMode2Button->setChecked(integral);
    m_pFusionMetricLabel->setVisible(integral);
    m_pFusionMetricComboBox->setVisible(integral);
}

void HDROperatorDockWidget::fusionMetricComboBoxIndexChanged(int index)
{
    Log("fusionMetricComboBoxIndexChanged: ", index);
    ReportUsageEvent(QStringLiteral("0318_HDRSzenarioComboBox"));
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::fusionComboBoxIndexChanged(int index)
{
    Log("fusionComboBoxIndexChanged: ", index);
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::hdrFusionSumButtonClicked()
{
    // At most one sum is chosen, none is allowed; the razor-sharp fusion is independent.
    QObject *button = sender();
    // Acts only when the click left the chosen button checked. With sum 1 on, a click on sum 2
    // checks it and clears 1 and 3; a second click on sum 2 unchecks it, the lambda does nothing,
    // and no sum is left chosen.
    const auto only = [](GUI::CPushButton *chosen, GUI::CPushButton *other1, GUI::CPushButton *other2) {
        if (chosen->isChecked()) {
            other1->setChecked(false);
            other2->setChecked(false);
        }
    };
    if (button == m_pFusionSum1Button) {
        ReportUsageEvent(QStringLiteral("0319_FusionSum1Clicked"));
        only(m_pFusionSum1Button, m_pFusionSum2Button, m_pFusionSum3Button);
    } else if (button == m_pFusionSum2Button) {
        ReportUsageEvent(QStringLiteral("0320_FusionSum2Clicked"));
        only(m_pFusionSum2Button, m_pFusionSum1Button, m_pFusionSum3Button);
    } else if (button == m_pFusionSum3Button) {
        ReportUsageEvent(QStringLiteral("0321_FusionSum3Clicked"));
        only(m_pFusionSum3Button, m_pFusionSum1Button, m_pFusionSum2Button);
    } else if (button == m_pFusionSharpButton) {
        ReportUsageEvent(QStringLiteral("0323_FusionSharpenClicked"));
    }
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::depthmapSmoothSliderValueChanged()
{
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::depthmapErodeSliderValueChanged()
{
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::depthmapInvertButtonClicked()
{
    ReportUsageEvent(QStringLiteral("0313_DepthMapInvert"));
    emit operatorUpdatedForced();
}

// Sends no update signal, because saving changes nothing in the result. Without a host the usage
// event is still reported, but no file is written.
void HDROperatorDockWidget::depthmapSaveButtonClicked()
{
    ReportUsageEvent(QStringLiteral("0314_DepthMapSaved"));
    if (m_pHost)
        m_pHost->SaveDepthMap();
}

void HDROperatorDockWidget::bwCheckBoxChanged()
{
    emit operatorUpdatedForced();
}

// The three export buttons send to the host named in the hand-over file, whichever is
// pressed: only the matching one is shown.
void HDROperatorDockWidget::exportLRButtonClicked()
{
    if (m_pHost)
        m_pHost->ExportToImportApplication();
}

void HDROperatorDockWidget::exportPSButtonClicked()
{
    if (m_pHost)
        m_pHost->ExportToImportApplication();
}

void HDROperatorDockWidget::exportPSEButtonClicked()
{
    if (m_pHost)
        m_pHost->ExportToImportApplication();
}

void HDROperatorDockWidget::exportCancelButtonClicked()
{
    if (m_pHost)
        m_pHost->ExitWithoutSaveQuestion();
}
