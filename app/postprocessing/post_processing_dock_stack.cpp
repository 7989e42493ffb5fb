// The "gewählte Filter" group of the post-processing dock: the stack list of the current
// settings with its global intensity, the page stack of the operators' parameters, the
// slots that keep the list rows and the settings' operator entries in step, and the two
// editing modes that choose which areas the dock shows.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/operator_lists.h"

#include "foundation/main_window_hooks.h"

#include "pipeline/post_processing.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/collapsible.h"
#include "foundation/dialog_bases.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

// ---- Editing mode

void HDRPostProcessingDockWidget::InitializeEditingMode()
{
    // The row becomes a child of m_pSpareLayout, so that layout must exist before this method
    // runs. Both mode buttons are needed by SetupDockWidgetByMode, selectOperator and
    // UpdateParameterStackVisibility, which use them without a null check.
    auto *row = new QHBoxLayout();
    m_pSpareLayout->addLayout(row);
    const int height = IsLargeScreen() ? 32 : 24;
    // Both buttons are wired to clicked and not to toggled. The slots below call setChecked on
    // them, which sends toggled but not clicked, so correcting the check marks does not start the
    // slot again.
    const auto newModeButton = [&](const QString &text, const QString &toolTip, bool checked, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setChecked(checked);
        button->setFixedHeight(height);
        button->setToolTip(ToolTipText(toolTip));
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::modeButtonClicked);
        row->addWidget(button);
        return button;
    };
    // The dock starts in the finishing mode. Checking the button shows or hides no area yet; that
    // takes a call of SetupDockWidgetByMode once the areas exist.
    m_pFinishModeButton =
        newModeButton(tr("Finalisieren"), tr("tooltip Finalisieren Button"), true, "m_pFinishModeButton");
    m_pExpertModeButton =
        newModeButton(tr("Experte"), tr("tooltip Expertenmodus Button"), false, "m_pExpertModeButton");
}

// Makes the two checkable buttons act as an exclusive pair and then applies the mode. Any sender
// other than the expert button leads to the finishing mode.
void HDRPostProcessingDockWidget::modeButtonClicked()
{
    if (sender() == m_pExpertModeButton) {
        // Qt has already toggled the button when clicked arrives. Checked therefore means that the
        // mode has just been entered; a click on the button of the active mode arrives unchecked,
        // is not counted, and the next statement checks it again.
        if (m_pExpertModeButton->isChecked())
            ReportUsageEvent("0701_ExpertMode");
        m_pExpertModeButton->setChecked(true);
        m_pFinishModeButton->setChecked(false);
        RecalcExpertInfoArea();
    } else {
        m_pExpertModeButton->setChecked(false);
        m_pFinishModeButton->setChecked(true);
    }
    SetupDockWidgetByMode();
}

// Enters the finishing mode without asking for the sender, so it gives the same result whoever
// calls it.
void HDRPostProcessingDockWidget::finishModeButtonClicked()
{
    m_pExpertModeButton->setChecked(false);
    m_pFinishModeButton->setChecked(true);
    SetupDockWidgetByMode();
}

// Shows or hides the areas by the check state of the mode buttons, which is the only record of the
// mode read here. The parameter stack and the stack list must exist already, since only the areas
// in the table may be null. If both buttons were checked, the expert mode would win; with neither
// checked, everything stays as it is.
void HDRPostProcessingDockWidget::SetupDockWidgetByMode()
{
    const bool expert = m_pExpertModeButton->isChecked();
    if (!expert && !m_pFinishModeButton->isChecked())
        return;
    // The areas, shown in the expert mode or in the finishing mode. The tone-mapping
    // section offers nothing in either.
    const struct {
        QWidget *area;
        // The two flags are independent: an area with both false, such as m_pStructureGroupBox, is
        // hidden in either mode.
        bool inExpertMode;
        bool inFinishingMode;
    } areas[] = {
        {m_pTonemappingGroupBox, false, false},     {m_pPostProcessGroupBox, true, false},
        {m_pFilterStackGroupBox, true, false},      {m_pGreyConversionGroupBox, false, true},
        {m_pFilmTypGroupBox, false, true},          {m_pOptimizerGroupBox, false, true},
        {m_pVirtualDetailGroupBox, false, true},    {m_pGrainGroupBox, false, true},
        {m_pColorTonesGroupBox, false, true},       {m_pHSLBlendGroupBox, false, true},
        {m_pSelectivePainterGroupBox, false, true}, {m_pStencilGroupBox, false, true},
        {m_pFocusPeakingGroupBox, false, true},     {m_pExpertInfoGroupBox, true, false},
        {m_pStructureGroupBox, false, false},
    };
    for (const auto &a : areas)
        if (a.area)
            a.area->setVisible(expert ? a.inExpertMode : a.inFinishingMode);
    // The parameter pages are no area of the table because they depend on a second condition: with
    // an empty stack list there is no operator whose parameters could be shown.
    m_pParameterStack->setVisible(expert && m_pStackList->count() > 0);
}

// ---- The selected filters group

void HDRPostProcessingDockWidget::InitializeFilterStack(QWidget *mainWindow)
{
    // Builds the group from top to bottom and connects the lists. The catalogue lists, the filter
    // toggle buttons, m_pPostProcessGroupBox and m_pContentLayout are used here, so they have to
    // be created first. The main window is passed on to ConnectHighlight.
    const int extra = ExtraWidth();
    m_pFilterStackGroupBox = new QGroupBox(tr("gewählte Filter"), this);
    m_pFilterStackGroupBox->setObjectName(QStringLiteral("m_pFilterStackGroupBox"));
    AddAreaBox(m_pFilterStackGroupBox);
    auto *layout = new QVBoxLayout(m_pFilterStackGroupBox);
    layout->setContentsMargins(11, IsLargeScreen() ? 11 : 5, 11, 11);
    m_pFilterStackGroupBox->setToolTip(ToolTipText(tr("tooltip gewählte Filter groupBox")));

    auto *buttonRow = new QHBoxLayout();
    layout->addLayout(buttonRow);
    layout->setSpacing(3);
    const struct {
        // Address of the member that receives the new button, so the loop below can create the
        // button and fill the member in one step.
        GUI::CPushButton **button;
        const char *icon;
        QString toolTip;
    } stackButtons[] = {
        {&m_pStackAllActivateButton, "StacklistAllActive", tr("alle gewählten Filter aktivieren")},
        {&m_pStackAllToggleButton, "StacklistUptothis", tr("alle bis zum selektierten Filter einschalten")},
        {&m_pStackAllSingleButton, "StacklistOnlythis", tr("nur selektierten Filter einschalten")},
        {&m_pStackAllDeactivateButton, "StacklistAllInActive", tr("alle gewählten Filter deaktivieren")},
    };
    for (const auto &b : stackButtons) {
        GUI::CPushButton *button = *b.button = NewIconButton(b.icon, b.toolTip);
        buttonRow->addWidget(button);
        button->setCheckable(false);
        button->setFixedSize(18, 18);
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::choosenFilterButtonClicked);
        ConnectHighlight(button, SIGNAL(clicked()), mainWindow);
    }

    m_pStackList = new _QListWidget(this);
    m_pStackList->setObjectName(QStringLiteral("m_pStackList"));
    layout->addWidget(m_pStackList);
    m_pStackList->setDragEnabled(true);
    // Dragging moves a row inside this list. The settings' entries do not move with it;
    // operatorOrderChanged carries the move over when the list sends orderChanged.
    m_pStackList->setDragDropMode(QAbstractItemView::InternalMove);
    m_pStackList->setFixedWidth(230 + extra);
    m_pStackList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pStackList->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // The catalogue lists add, the stack list edits.
    for (HDRTonemappingListWidget *list :
         {m_pTonemappingList, static_cast<HDRTonemappingListWidget *>(m_pFilterList)}) {
        connect(list, &QListWidget::itemDoubleClicked, this, &HDRPostProcessingDockWidget::addNewOperator);
        connect(list, &HDRTonemappingListWidget::contextItemAdd, this, &HDRPostProcessingDockWidget::addNewOperator);
    }
    connect(m_pPostProcessGroupBox, &HDRCollapsible::collapse, this,
            &HDRPostProcessingDockWidget::removeFilterButtonMargins);
    const struct {
        void (HDRPostProcessListWidget::*signal)();
        QPushButton *toggle;
    } filterSignals[] = {
        {&HDRPostProcessListWidget::contextFilterAll, m_pFilterAllButton},
        {&HDRPostProcessListWidget::contextFilterEnhance, m_pFilterEnhanceButton},
        {&HDRPostProcessListWidget::contextFilterGeometry, m_pFilterGeometryButton},
        {&HDRPostProcessListWidget::contextFilterExposure, m_pFilterExposureButton},
        {&HDRPostProcessListWidget::contextFilterColorize, m_pFilterColorizeButton},
        {&HDRPostProcessListWidget::contextFilterSmooth, m_pFilterSmoothButton},
        {&HDRPostProcessListWidget::contextFilterArtistic, m_pFilterArtisticButton},
        {&HDRPostProcessListWidget::contextFilterMask, m_pFilterMaskButton},
        {&HDRPostProcessListWidget::contextFilterPanorama, m_pFilterPanoramaButton},
        {&HDRPostProcessListWidget::contextFilterNone, m_pFilterNoneButton},
    };
    // The list's signals are passed on as clicks on the toggle buttons, so the buttons keep the
    // state and the logic. They are hidden, but click() works on a hidden button as long as it is
    // enabled.
    for (const auto &f : filterSignals) {
        connect(m_pFilterList, f.signal, f.toggle, &QPushButton::click);
        f.toggle->hide();
    }
    // The direct connections run each slot inside the signal, so the settings' entries match the
    // rows again by the time the list's own call returns.
    connect(m_pStackList, &_QListWidget::itemContextRemoveAllClicked, this,
            &HDRPostProcessingDockWidget::removeAllOperators, Qt::DirectConnection);
    connect(m_pStackList, &QListWidget::itemDoubleClicked, this, &HDRPostProcessingDockWidget::removeOperator,
            Qt::DirectConnection);
    connect(m_pStackList, &_QListWidget::itemContextRemoveClicked, this, &HDRPostProcessingDockWidget::removeOperator,
            Qt::DirectConnection);
    connect(m_pStackList, &_QListWidget::itemContextCopyClicked, this, &HDRPostProcessingDockWidget::copyOperator,
            Qt::DirectConnection);
    connect(m_pStackList, &_QListWidget::itemContextResetClicked, this, &HDRPostProcessingDockWidget::resetOperator,
            Qt::DirectConnection);
    // itemChanged comes for every change of an item's data, text and icon included, which is why
    // the slot has to find out by itself whether the check mark changed.
    connect(m_pStackList, &QListWidget::itemChanged, this, &HDRPostProcessingDockWidget::operatorItemChanged,
            Qt::DirectConnection);
    connect(m_pStackList, &QListWidget::currentRowChanged, this, &HDRPostProcessingDockWidget::selectOperator,
            Qt::DirectConnection);
    connect(m_pStackList, &_QListWidget::orderChanged, this, &HDRPostProcessingDockWidget::operatorOrderChanged,
            Qt::DirectConnection);
    const struct {
        void (_QListWidget::*signal)();
        QPushButton *button;
    } stackSignals[] = {
        {&_QListWidget::contextFilterAllActivate, m_pStackAllActivateButton},
        {&_QListWidget::contextFilterAllToggle, m_pStackAllToggleButton},
        {&_QListWidget::contextFilterAllSingle, m_pStackAllSingleButton},
        {&_QListWidget::contextFilterAllDeactivate, m_pStackAllDeactivateButton},
    };
    // The detour over click() matters to choosenFilterButtonClicked: it tells the four actions
    // apart by sender(), which has to be the button. Connected directly, the sender would be the
    // list and every action would switch all operators off.
    for (const auto &s : stackSignals) {
        connect(m_pStackList, s.signal, s.button, &QPushButton::click);
        s.button->hide();
    }
    const QList<QListWidget *> lists = {m_pTonemappingList, m_pFilterList, m_pStackList};
    for (QListWidget *list : lists) {
        ConnectHighlight(list, SIGNAL(itemClicked(QListWidgetItem *)), mainWindow);
        // Without mouse tracking, itemEntered would come only while a mouse button is held down.
        list->setMouseTracking(true);
        connect(list, &QListWidget::itemEntered, this, &HDRPostProcessingDockWidget::listItemEntered);
    }

    m_pPPIntensitySlider = new HDRSlider(this, tr("globale Intensität"), tr("-"), tr("+"), QStringLiteral("%"), 0, 200,
                                         10, 1, false, QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"), false, 1);
    m_pPPIntensitySlider->setObjectName(QStringLiteral("m_pPPIntensitySlider"));
    layout->addWidget(m_pPPIntensitySlider);
    m_pPPIntensitySlider->setToolTip(ToolTipText(tr("tooltip PP Intensität Slider")));
    // The default has to be set before the reset that applies it. The connect follows last, so the
    // starting value does not reach PPIntensityChanged.
    m_pPPIntensitySlider->SetDefaultValueRel(0.5f);
    m_pPPIntensitySlider->ResetToDefault();
    connect(m_pPPIntensitySlider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::PPIntensityChanged);

    // The switches of the panorama mode and of the radius display act on the engine; the
    // copy to the source and the transfers go to the painters.
    auto *switchRow = new QHBoxLayout();
    layout->addLayout(switchRow);
    m_pPanoramaModeCheckBox = new QCheckBox(tr("360 Grad Panorama mode"), this);
    m_pPanoramaModeCheckBox->setObjectName(QStringLiteral("m_pPanoramaModeCheckBox"));
    m_pPanoramaModeCheckBox->setToolTip(ToolTipText(tr("tooltip 360 Grad Panorama mode")));
    switchRow->addWidget(m_pPanoramaModeCheckBox, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_pRadiusDisplayButton = NewIconButton("RadiusDisplay", tr("Tooltip Radiusanzeige ein/aus"));
    m_pRadiusDisplayButton->setObjectName(QStringLiteral("m_pRadiusDisplayButton"));
    m_pRadiusDisplayButton->setCheckable(true);
    m_pRadiusDisplayButton->setFixedSize(18, 18);
    switchRow->addWidget(m_pRadiusDisplayButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(m_pPanoramaModeCheckBox, &QCheckBox::clicked, this, &HDRPostProcessingDockWidget::panoramaModeClicked);
    connect(m_pRadiusDisplayButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::radiusDisplayClicked);

    layout->addSpacing(4);
    m_pCopyToOriginalButton = NewIconButton("Copy2Original", tr("Tooltip CopyToOriginalButton"));
    m_pCopyToOriginalButton->setText(QStringLiteral("  ") + tr("copy2original"));
    m_pCopyToOriginalButton->setFlat(true);
    m_pCopyToOriginalButton->setFixedHeight(IsLargeScreen() ? 32 : 26);
    layout->addWidget(m_pCopyToOriginalButton);
    m_pCopyToOriginalButton->setObjectName(QStringLiteral("m_pCopyToOriginalButton"));
    connect(m_pCopyToOriginalButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::copyToOriginalClicked);
    layout->addSpacing(4);

    auto *transferRow = new QHBoxLayout();
    layout->addLayout(transferRow);
    m_pTransferImageButton = NewIconButton("SP_Transfer_Image", tr("tooltip SelectivePainter TransferImage Button"));
    m_pTransferMaskButton = NewIconButton("SP_Transfer_Mask", tr("tooltip SelectivePainter TransferMask Button"));
    m_pTransferImageButton->setObjectName(QStringLiteral("m_pTransferImageButton"));
    m_pTransferMaskButton->setObjectName(QStringLiteral("m_pTransferMaskButton"));
    connect(m_pTransferImageButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOpenTransferImage);
    connect(m_pTransferMaskButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOpenTransferMask);
    for (GUI::CPushButton *button : {m_pTransferImageButton, m_pTransferMaskButton}) {
        button->setFixedHeight(IsLargeScreen() ? 40 : 32);
        transferRow->addWidget(button);
    }

    // The pages go into the dock's content layout and not into the group box, so hiding the group
    // does not hide them; their visibility is set separately.
    m_pParameterStack = new QStackedWidget(this);
    m_pParameterStack->setObjectName(QStringLiteral("m_pParameterStack"));
    m_pContentLayout->addWidget(m_pParameterStack);
    updateListHeader();
}

// ---- Keeping the stack list and the operator entries in step

void HDRPostProcessingDockWidget::RebuildActiveStates()
{
    // Takes a snapshot of the check marks, 1 or 0 by row. operatorItemChanged compares against it,
    // so it has to be renewed after every change of rows or check marks.
    m_StackActiveStates.clear();
    for (int row = 0; row < m_pStackList->count(); ++row)
        m_StackActiveStates.append(m_pStackList->item(row)->checkState() == Qt::Checked ? 1 : 0);
}

// Does nothing in the finishing mode, where the pages stay hidden; SetupDockWidgetByMode applies
// the same condition when the expert mode is entered.
void HDRPostProcessingDockWidget::UpdateParameterStackVisibility()
{
    if (m_pExpertModeButton->isChecked())
        m_pParameterStack->setVisible(m_pStackList->count() > 0);
}

// Adds only the list row; the settings' entry is the caller's part and has to exist before a call
// with bSelect, because selecting loads that entry into the controls.
QListWidgetItem *HDRPostProcessingDockWidget::addOperator(QListWidgetItem *pListWidgetItem, bool bSelect)
{
    if (!pListWidgetItem)
        return nullptr;
    // The new row is a copy, so the catalogue or stack item passed in stays in its own list. It is
    // checked before it joins the list, which keeps itemChanged from being sent for it.
    auto *item = new QListWidgetItem(*pListWidgetItem);
    item->setCheckState(Qt::Checked);
    m_pStackList->addItem(item);
    if (bSelect) {
        selectOperator(m_pStackList->count() - 1);
        UpdateParameterStackVisibility();
    }
    decorateOperatorItems();
    return item;
}

// The common end of adding and copying. The entry is appended first and the row second: both land
// at the same index, and the selection inside addOperator already finds the parameters there.
QListWidgetItem *HDRPostProcessingDockWidget::AppendStackEntry(QListWidgetItem *item, const SPPOperator &entry)
{
    if (QVector<SPPOperator> *entries = StackEntries())
        entries->append(entry);
    QListWidgetItem *added = addOperator(item, true);
    RecalculateAfterChange(ERecalculation::OperatorListEdit);
    updateListHeader();
    return added;
}

// Appends an operator from a catalogue list. The item's user data holds the operator's number,
// which findOperatorRow turns into its row in the catalogue. A null item or an empty catalogue
// gives a null result and changes nothing.
QListWidgetItem *HDRPostProcessingDockWidget::addNewOperator(QListWidgetItem *pListWidgetItem)
{
    if (!pListWidgetItem || m_OperatorCatalogue.size() == 0)
        return nullptr;
    ReportUsageEvent("0702_AddNewEffect");
    // The parameter records come from the operator's controls on its parameter page.
    return AppendStackEntry(pListWidgetItem,
                            NewStackEntry(findOperatorRow(pListWidgetItem->data(Qt::UserRole).toUInt())));
}

QListWidgetItem *HDRPostProcessingDockWidget::copyOperator(QListWidgetItem *pListWidgetItem)
{
    if (!pListWidgetItem || m_OperatorCatalogue.size() == 0)
        return nullptr;
    ReportUsageEvent("0705_CopyEffect");
    // A copy is always active, whatever its source.
    SPPOperator entry = OperatorOf(pListWidgetItem);
    // The parameters come from the settings' entry of the copied row. If there is no entry for
    // that row, the ones supplied by OperatorOf remain. The copy goes to the end of the stack, not
    // next to its source.
    const int row = m_pStackList->row(pListWidgetItem);
    if (const QVector<SPPOperator> *entries = StackEntries(); entries && row >= 0 && row < entries->size())
        entry.Parameters = (*entries)[row].Parameters;
    return AppendStackEntry(pListWidgetItem, entry);
}

void HDRPostProcessingDockWidget::removeOperator(QListWidgetItem *pListWidgetItem)
{
    if (!pListWidgetItem)
        return;
    if (!AskConfirmation(tr("Operator entfernen"),
                         tr("Soll der Operator \"%1\" aus der Liste entfernt werden?").arg(pListWidgetItem->text()))) {
        updateListHeader();
        return;
    }
    ReportUsageEvent("0703_RemoveEffect");
    // Check state and row are read now, as the item is deleted below. Removing an operator that
    // was switched off changes no result, so it starts no recalculation.
    const bool wasActive = pListWidgetItem->checkState() == Qt::Checked;
    const int row = m_pStackList->row(pListWidgetItem);
    // Taking the item out may select another row while the entry still exists, so the
    // entry goes after the item.
    delete m_pStackList->takeItem(row);
    if (QVector<SPPOperator> *entries = StackEntries(); entries && row >= 0 && row < entries->size())
        entries->removeAt(row);
    UpdateParameterStackVisibility();
    if (wasActive)
        RecalculateAfterChange(ERecalculation::OperatorListEdit);
    RebuildActiveStates();
    updateListHeader();
}

void HDRPostProcessingDockWidget::removeAllOperators()
{
    if (!AskConfirmation(tr("Alle Operatoren entfernen"), tr("Sollen alle Operatoren aus der Liste entfernt werden?")))
        return;
    ReportUsageEvent("0704_RemoveAllEffects");
    clearOperatorStack();
}

// Empties the stack without asking; removeAllOperators puts the question first.
void HDRPostProcessingDockWidget::clearOperatorStack()
{
    // From the last row to the first, so that no removal renumbers the rows still to come and one
    // index fits both the list and the entries.
    for (int row = m_pStackList->count() - 1; row >= 0; --row) {
        delete m_pStackList->takeItem(row);
        if (QVector<SPPOperator> *entries = StackEntries(); entries && row < entries->size())
            entries->removeAt(row);
        UpdateParameterStackVisibility();
    }
    // Also when every entry was switched off.
    RecalculateAfterChange(ERecalculation::OperatorListEdit);
    RebuildActiveStates();
    updateListHeader();
}

void HDRPostProcessingDockWidget::operatorItemChanged(QListWidgetItem *pListWidgetItem)
{
    // The row is -1 for an item that is not in this list.
    const int row = m_pStackList->row(pListWidgetItem);
    if (row < 0)
        return;
    const bool active = pListWidgetItem->checkState() == Qt::Checked;
    // Copies the check mark into the settings and recalculates only if it differs from the
    // snapshot. With states {1, 0}, checking row 1 compares 0 with true and recalculates; a new
    // icon on row 0 compares 1 with true and does not. A row beyond the snapshot counts as
    // changed.
    QVector<SPPOperator> *entries = StackEntries();
    if (entries && row < entries->size())
        (*entries)[row].bActive = active;
    // Text and icon changes leave the check state, so they recalculate nothing.
    if (row >= m_StackActiveStates.size() || (m_StackActiveStates[row] != 0) != active)
        RecalculateAfterChange(ERecalculation::OperatorListEdit);
    RebuildActiveStates();
    updateListHeader();
}

void HDRPostProcessingDockWidget::choosenFilterButtonClicked()
{
    const QObject *button = sender();
    {
        // While blocked, the list sends no itemChanged, which would otherwise recalculate for each
        // changed row. The entries and the snapshot are therefore brought up to date by hand after
        // the block, followed by a single recalculation.
        const QSignalBlocker blocker(m_pStackList);
        int lastSelected = 0;
        for (int row = 0; row < m_pStackList->count(); ++row)
            if (m_pStackList->item(row)->isSelected())
                lastSelected = row;
        for (int row = 0; row < m_pStackList->count(); ++row) {
            QListWidgetItem *item = m_pStackList->item(row);
            // With four rows and row 2 selected, the first button checks all, the toggle button
            // rows 0 to 2, and the single button row 2 only. The remaining button matches no
            // condition and unchecks all. Without a selection lastSelected stays 0, so the toggle
            // button leaves just row 0 on.
            bool checked = button == m_pStackAllActivateButton;
            if (button == m_pStackAllToggleButton)
                checked = row <= lastSelected;
            else if (button == m_pStackAllSingleButton)
                checked = item->isSelected();
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    RebuildActiveStates();
    if (QVector<SPPOperator> *entries = StackEntries())
        for (int row = 0; row < entries->size() && row < m_StackActiveStates.size(); ++row)
            (*entries)[row].bActive = m_StackActiveStates[row] != 0;
    RecalculateAfterChange(ERecalculation::OperatorListEdit);
    updateListHeader();
}

void HDRPostProcessingDockWidget::selectOperator(int row)
{
    // The list reports row -1 when it has no current row, for example after the last one was taken
    // out. Hiding the page is then left to UpdateParameterStackVisibility.
    if (row < 0)
        return;
    bool hasRadius = false;
    if (m_pStackList->count() > 0 && m_OperatorCatalogue.size() > 0) {
        // A row past the end selects the last one: 5 in a list of three becomes 2.
        row = std::min(row, m_pStackList->count() - 1);
        const int index = operatorIndexOfRow(row);
        if (index >= 0 && index < m_ParameterPages.size())
            ParameterWidgets(index);
        m_pParameterStack->setCurrentIndex(index);
        if (m_pExpertModeButton->isChecked())
            m_pParameterStack->show();
        {
            // Setting the current row would send currentRowChanged and call this method again from
            // within itself.
            const QSignalBlocker blocker(m_pStackList);
            m_pStackList->setCurrentRow(row);
        }
        const QVector<SPPOperator> *entries = StackEntries();
        if (entries && row < entries->size())
            hasRadius = LoadEntryIntoControls(index, (*entries)[row]);
    } else if (m_pExpertModeButton->isChecked()) {
        m_pParameterStack->hide();
    }
    RebuildActiveStates();
    // The content, not the dock's scroll area: resized on its own, the scroll area would
    // stay short with the dock's empty space below it. The area fits the content again
    // to its viewport as soon as the content's size changes.
    ContentWidget()->adjustSize();
    // The radius display needs a radius slider on the operator's page.
    m_pRadiusDisplayButton->setEnabled(hasRadius);
    // An operator without a radius also takes the displayed radius value back to 0, so that the
    // previous operator's value does not remain.
    if (!hasRadius)
        MP_UI_SetSliderValue(0.0f);
    // Lets the pending layout and paint events run before the image view is repainted. Other slots
    // can run inside this call, so nothing after it uses the row or the entries read above.
    QCoreApplication::processEvents();
    if (g_MainWindowHooks)
        g_MainWindowHooks->RepaintImageView();
}

void HDRPostProcessingDockWidget::operatorOrderChanged()
{
    // Puts the entries into the new order of the rows. g_StackRowOrder holds, for each new row,
    // the row it had before: if C of A, B, C is dragged to the top, it reads {2, 0, 1} and the
    // entries become C, A, B.
    QVector<SPPOperator> *entries = StackEntries();
    if (entries) {
        // The copy keeps the old order readable while the vector is refilled; clearing the
        // original does not touch it.
        const QVector<SPPOperator> before = *entries;
        entries->clear();
        for (int row = 0; row < m_pStackList->count() && row < g_StackRowOrder.size(); ++row) {
            const int from = g_StackRowOrder[row];
            if (from >= 0 && from < before.size())
                entries->append(before[from]);
        }
    }
    RebuildActiveStates();
    // Moving switched-off operators changes no result.
    const QListWidgetItem *current = m_pStackList->currentItem();
    // Only the current item decides here; without one, nothing is recalculated.
    if (current && current->checkState() == Qt::Checked)
        RecalculateAfterChange(ERecalculation::OperatorListEdit);
}
