// The HDR method presets: a fixed table of named presets, each choosing one operator of
// the dock's list and the positions of its first five parameter sliders. The preset
// combo's item i stands for table row i + 1; an item is offered only while its operator
// row exists in the list, so the items always form a leading run of the table.

#include "hdr/operator_dock.h"

#include "hdr/dock_metrics.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Turns a choice in the preset combo into slider positions and a current operator, and tells later
// whether the dock still matches that choice. A changed combo index runs comboBoxIndexChanged,
// which finds its row through PresetOfIndex, fills the sliders and then selects the operator;
// IsPresetModified reads the same row back and compares. The name based methods work on the
// combo's translated texts. Operator rows must not decrease down the table, and kPresetNames must
// follow its order. Projects store the combo index, so a row inserted in the middle changes which
// preset an existing project loads.
const SHDRPreset g_HDRPresetTable[kHDRPresetRows] = {
    {-1.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},   {0.0f, {0.01f, 0.0f, 0.2f, 0.5f, 0.0f}},
    {1.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.0f}},   {1.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.1f}},
    {1.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.2f}},   {1.0f, {0.01f, 0.5f, 0.1f, 0.5f, 0.5f}},
    {2.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.0f}},   {2.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.1f}},
    {2.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.2f}},   {2.0f, {0.01f, 0.5f, 0.1f, 0.5f, 0.5f}},
    {3.0f, {0.01f, 0.2f, 0.0f, 0.5f, 0.25f}},  {3.0f, {0.01f, 0.2f, 0.0f, 0.5f, 0.5f}},
    {3.0f, {0.01f, 0.2f, 0.1f, 0.5f, 1.0f}},   {4.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},
    {4.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},   {4.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},
    {5.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},  {5.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},
    {5.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},   {6.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},
    {6.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},   {6.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},
    {7.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},  {7.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},
    {7.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},   {8.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},
    {8.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},   {8.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},
    {9.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},  {9.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},
    {9.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},   {10.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.0f}},
    {10.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.1f}},  {10.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.2f}},
    {10.0f, {0.01f, 0.5f, 0.1f, 0.5f, 0.5f}},  {11.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},
    {11.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},  {11.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},
    {12.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}}, {12.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},
    {12.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},  {13.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.0f}},
    {13.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}}, {13.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},
    {13.0f, {0.01f, 0.5f, 0.1f, 0.5f, 0.75f}}, {14.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.25f}},
    {14.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.5f}},  {14.0f, {0.01f, 0.5f, 0.0f, 0.5f, 0.75f}},
    {14.0f, {0.01f, 0.5f, 0.1f, 0.5f, 1.0f}},  {15.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}},
    {15.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},  {15.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},
    {16.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}}, {16.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},
    {16.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},  {17.0f, {0.5f, 0.5f, 0.0f, 0.0f, 0.25f}},
    {17.0f, {0.5f, 0.5f, 0.0f, 0.0f, 0.5f}},   {17.0f, {0.5f, 0.5f, 0.0f, 0.0f, 1.0f}},
    {18.0f, {0.5f, 0.5f, 0.0f, 0.0f, 0.25f}},  {18.0f, {0.5f, 0.5f, 0.0f, 0.0f, 0.5f}},
    {18.0f, {0.5f, 0.5f, 0.0f, 0.0f, 1.0f}},   {19.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}},
    {19.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},  {19.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},
    {20.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}}, {20.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},
    {20.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},  {21.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}},
    {21.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},  {21.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},
    {22.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.25f}}, {22.0f, {0.75f, 0.0f, 0.0f, 0.0f, 0.5f}},
    {22.0f, {0.75f, 0.0f, 0.0f, 0.0f, 1.0f}},  {23.0f, {0.0f, 0.6f, 0.0f, 0.0f, 0.05f}},
    {23.0f, {0.05f, 0.6f, 0.0f, 0.0f, 0.1f}},  {23.0f, {0.1f, 0.6f, 0.0f, 0.0f, 0.2f}},
    {24.0f, {0.0f, 0.6f, 0.0f, 0.0f, 0.05f}},  {24.0f, {0.05f, 0.6f, 0.0f, 0.0f, 0.1f}},
    {24.0f, {0.1f, 0.6f, 0.0f, 0.0f, 0.2f}},
};

namespace
{

// The combo item texts of table rows 1 to 78, in order.
const char *const kPresetNames[kHDRPresetRows - 1] = {
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Durchschintt"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Entropie scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Entropie normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Entropie weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Entropie sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumDist scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumDist normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumDist weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumDist sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Farbmix scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Farbmix weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Farbmix sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumEntr scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumEntr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumEntr sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumRGB scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumRGB weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset LumRGB sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset linLum scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset linLum weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset linLum sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset logLum scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset logLum weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset logLum sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset quadLum scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset quadLum weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset quadLum sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Sat scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Sat weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Sat sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset absDist scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset absDist normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset absDist weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset absDist sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Detail scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Detail weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset Detail sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset rgbDetail scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset rgbDetail weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset rgbDetail sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset RGBabsDist scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset RGBabsDist normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset RGBabsDist weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset RGBabsDist sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset MaxEntropie scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset MaxEntropie normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset MaxEntropie weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset MaxEntropie sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMSE scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMSE weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMSE sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMCE scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMCE weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackMCE sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMSE scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMSE weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMSE sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMCE scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMCE weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackPMCE sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackRGB scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackRGB weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackRGB sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackVar scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackVar weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackVar sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLin scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLin weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLin sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLum scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLum weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset FocusStackLum sehr weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRemoveMedian scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRemoveMedian normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRemoveMedian weich"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRevealLUM scharf"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRevealLUM normal"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "HDR Preset DetailRevealLUM weich"),
};

// The table row of a combo index: -1 (no item) is the empty row 0.
const SHDRPreset &PresetOfIndex(int index)
{
    // Index 3 gives row 4, which is operator row 1 with the positions 0.01, 0.5, 0, 0.5 and 0.2.
    const int row = index + 1;
    // An index past the table falls back to row 0 as well. Its operator row of -1 tells callers
    // that there is nothing to apply or compare, so they need no range check of their own.
    return g_HDRPresetTable[row >= 0 && row < kHDRPresetRows ? row : 0];
}

} // namespace

// Needs the operator list to be filled already, since its count decides which presets are offered;
// operators added later would not bring their presets into the combo.
void HDROperatorDockWidget::BuildPresetGroup()
{
    m_pPresetGroupBox = new QGroupBox(tr("HDR Presets"), m_pContent);
    m_pPresetGroupBox->setObjectName(QStringLiteral("m_pPresetGroupBox"));
    m_pPresetGroupBox->setFixedHeight(HDRDocks::BySize(50, 54, 66));
    m_pPresetGroupBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDRPreset Groupbox")));
    auto *layout = new QVBoxLayout(m_pPresetGroupBox);
    layout->setContentsMargins(4, HDRDocks::BySize(4, 8, 12), 4, 5);
    m_pContentLayout->addWidget(m_pPresetGroupBox);

    m_pPresetComboBox = new GUI::CComboBox(m_pPresetGroupBox, false);
    m_pPresetComboBox->setObjectName(QStringLiteral("m_pPresetComboBox"));
    // Row 0 is skipped, as it stands for no choice. With ten operators, rows 0 to 9, the table
    // rows 1 to 30 pass and the combo gets 30 items. Since the operator rows ascend, the test
    // leaves no gaps, and item i stays table row i + 1; an unsorted row would pair names with the
    // wrong values.
    for (int row = 1; row < kHDRPresetRows; ++row)
        if (int(g_HDRPresetTable[row].operatorRow) < m_pOperatorListWidget->count())
            m_pPresetComboBox->addItem(QCoreApplication::translate("HDROperatorDockWidget", kPresetNames[row - 1]));
    m_pPresetComboBox->setMaxVisibleItems(41);
    m_pPresetComboBox->setMinimumWidth(245);
    m_pPresetComboBox->setFixedHeight(HDRDocks::BySize(24, 24, 32));
    // Shown, not applied: the dock's final reset decides what holds.
    m_pPresetComboBox->setCurrentIndex(3);
    // Connected last: QComboBox makes the first added item current by itself, and that change as
    // well as the index set above would otherwise already move sliders and emit operatorUpdated
    // during the build.
    connect(m_pPresetComboBox, &QComboBox::currentIndexChanged, this, &HDROperatorDockWidget::comboBoxIndexChanged);
    layout->addWidget(m_pPresetComboBox);
}

// Runs when the combo's index changes, by the user or by code such as ResetPreset, SelectMethod
// and LoadProject. Choosing the item that is already current does not come here, so it does not
// put moved sliders back.
void HDROperatorDockWidget::comboBoxIndexChanged(int index)
{
    const SHDRPreset &preset = PresetOfIndex(index);
    const int row = int(preset.operatorRow);
    // No current item: the sliders, the operator and the image stay as they are.
    if (row < 0)
        return;
    // The sliders of the preset's operator are set before that operator is selected, so
    // operatorSelected already finds the new positions. An operator with fewer parameters has no
    // slider for some slots; the table's values for those are ignored.
    for (int slot = 0; slot < 5; ++slot)
        if (HDRSlider *slider = ParameterSlider(row, slot))
            slider->SetRelativeValue(preset.positions[slot]);
    // A changed row switches the page and runs operatorSelected before this goes on.
    m_pOperatorListWidget->setCurrentRow(row);
    // Comes after the row change, when both the current operator and its sliders hold the preset.
    UpdateSmoothingComboBox();
    // Needed also when the operator stays the same: going from item 1 to item 2 keeps operator row
    // 1 and changes only the last position, from 0 to 0.1, so the list reports no change. While
    // the dock's signals are blocked, as in SelectMethod and LoadProject, this emit has no effect.
    emit operatorUpdated();
}

// Compares the controls with the table on each call and keeps no flag, so moving a slider back to
// its exact preset position makes the preset count as unmodified again.
bool HDROperatorDockWidget::IsPresetModified() const
{
    const SHDRPreset &preset = PresetOfIndex(m_pPresetComboBox->currentIndex());
    const int row = int(preset.operatorRow);
    bool modified = false;
    // Without a current item there is nothing to compare, and the row test at the end decides
    // alone.
    if (row >= 0)
        for (int slot = 0; slot < 5; ++slot)
            if (const HDRSlider *slider = ParameterSlider(row, slot))
                // Exact: a preset holds while each slider gives back what it was set to.
                if (slider->GetRelativeValue() != preset.positions[slot])
                    modified = true;
    // Another current operator counts as modified even if the preset's own sliders are untouched.
    // For item 3 that means operator row 1 must be current and its last position must be 0.2. With
    // no item the result is false only when the list has no current row either.
    return row == m_pOperatorListWidget->currentRow() ? modified : true;
}

void HDROperatorDockWidget::ResetPreset()
{
    // The same item that BuildPresetGroup shows at the start; both numbers must change together.
    // The values are applied through comboBoxIndexChanged.
    m_pPresetComboBox->setCurrentIndex(3);
}

// The names come in combo order and in the language of the user interface, and cover only the
// presets whose operator exists. They are the texts that SelectMethod looks up.
QStringList HDROperatorDockWidget::MethodNames() const
{
    QStringList names;
    for (int i = 0; i < m_pPresetComboBox->count(); ++i)
        names << m_pPresetComboBox->itemText(i);
    return names;
}

// Gives the translated text, or an empty string without a current item. The name stays the same
// after sliders were moved; IsPresetModified tells that case apart.
QString HDROperatorDockWidget::CurrentMethodName() const
{
    return m_pPresetComboBox->currentText();
}

bool HDROperatorDockWidget::SelectMethod(const QString &name)
{
    // MatchFixedString compares the whole text without regard to case, so part of a name does not
    // match. A name in another language than the combo's is not found.
    const int index = m_pPresetComboBox->findText(name, Qt::MatchFixedString);
    // An unknown name leaves the current preset and its sliders untouched.
    if (index < 0)
        return false;
    // Blocks the dock's own signals and not the combo's: comboBoxIndexChanged still runs and moves
    // the sliders and the operator, but operatorUpdated goes nowhere. A caller that wants a new
    // image has to start the calculation itself. The block ends on return.
    const QSignalBlocker quiet(this);
    m_pPresetComboBox->setCurrentIndex(index);
    return true;
}

// Puts the depth map controls back without a signal from them, so their slots do not run and no
// recalculation starts from here.
void HDROperatorDockWidget::ResetDepthMap()
{
    for (HDRSlider *slider : {m_pDepthmapSmoothSlider, m_pDepthmapErodeSlider}) {
        // Each control is checked on its own, so the reset also works while some of them have not
        // been created.
        if (!slider)
            continue;
        // Lives for one pass of the loop and then restores the earlier blocking state, so a slider
        // that a caller had already blocked stays blocked.
        const QSignalBlocker quiet(slider);
        slider->ResetToDefault();
    }
    if (m_pDepthmapInvertButton) {
        const QSignalBlocker quiet(m_pDepthmapInvertButton);
        m_pDepthmapInvertButton->setChecked(false);
    }
}

void HDROperatorDockWidget::FallBackToFirstPreset()
{
    // An unmodified preset is kept, whichever it is. Otherwise item 0 is chosen, which is table
    // row 1: operator row 0 with the positions 0.01, 0, 0.2, 0.5 and 0. The change runs through
    // comboBoxIndexChanged and so also emits operatorUpdated.
    if (IsPresetModified())
        m_pPresetComboBox->setCurrentIndex(0);
}
