// Construction of the post-processing dock, the conventions its areas are built by, the
// round-trip from a changed control to a new result, and the settings being edited.

#include "postprocessing/post_processing_dock.h"

#include "foundation/main_window_hooks.h"
#include "foundation/timed_steps.h"
#include "postprocessing/operator_lists.h"
#include "postprocessing/position_picker.h"
#include "postprocessing/presets_dock_link.h"

#include "pipeline/post_processing.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"

#include <QDomDocument>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>

HDRPostProcessingDockWidget *g_pPostProcessingDock = nullptr;

HDRPostProcessingDockWidget::HDRPostProcessingDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    // Every step of the building is timed in the start-up log, so that the start-up time
    // can be laid to the areas and the catalogue.
    RunTimedSubStep("Clear Data", [this] {
        // The title bar holds the editing-mode buttons.
        auto *titleBar = new QWidget(this);
        titleBar->setFixedWidth(width());
        titleBar->setLayout(m_pSpareLayout);
        setTitleBarWidget(titleBar);

        m_pContentLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        m_pContentLayout->setSizeConstraint(QLayout::SetFixedSize);
        m_pContentLayout->setSpacing(5);
        m_pContentLayout->setContentsMargins(9, 11, 7, 11);
        // The areas' slots and the pipeline may reach the dock while it is being built.
        g_pPostProcessingDock = this;
    });
    RunTimedSubStep("SetupOptimizerTrends", [this] {
        SetupOptimizerTrends();
        for (SOptimizerControl &o : m_Optimizers)
            o.offset = o.trend;
    });
    RunTimedSubStep("InitializeEditingMode", [this] { InitializeEditingMode(); });
    RunTimedSubStep("InitializeExportArea", [this] { InitializeExportArea(); });
    // The dock has no video-split area; the step stays in the log as the others.
    RunTimedSubStep("InitializeVideoSplitArea", [] {});
    // Each area is appended below the last: the magnifier and the information assistant
    // head the dock, above the operator lists.
    RunTimedSubStep("InitializeRadarLabel", [this] { InitializeRadarLabel(); });
    RunTimedSubStep("InitializeExpertInfoArea", [this] { InitializeExpertInfoArea(); });
    RunTimedSubStep("InitializeTonemappingPostprocessList", [this] { InitializeTonemappingPostprocessList(); });
    RunTimedSubStep("InitializeGreyConversion", [this] { InitializeGreyConversion(); });
    RunTimedSubStep("InitializeFilmtypes", [this] { InitializeFilmtypes(); });
    RunTimedSubStep("InitializeMultipleTonemapping", [this] { InitializeMultipleTonemapping(); });
    RunTimedSubStep("InitializeStructureDetection", [this] { InitializeStructureDetection(); });
    RunTimedSubStep("InitializeHSLBlendArea", [this] { InitializeHSLBlendArea(); });
    RunTimedSubStep("InitializeOptimizerArea", [this] { InitializeOptimizerArea(); });
    RunTimedSubStep("InitializeColorTones", [this] { InitializeColorTones(); });
    RunTimedSubStep("InitializeVirtualDetailArea", [this] { InitializeVirtualDetailArea(); });
    RunTimedSubStep("InitializeGrainEngine", [this] { InitializeGrainEngine(); });
    RunTimedSubStep("InitializeSelectivePainter", [this] { InitializeSelectivePainter(); });
    RunTimedSubStep("InitializeStencilPainter", [this] { InitializeStencilPainter(); });
    RunTimedSubStep("InitializeFocusPeakingArea", [this] { InitializeFocusPeakingArea(); });
    RunTimedSubStep("InitializeWebAnimArea", [this] { InitializeWebAnimArea(); });
    RunTimedSubStep("InitializeFilterStack", [this, parent] { InitializeFilterStack(parent); });
    RunTimedSubStep("AddEffectsToStackedWidget", [this] {
        // The built-in catalogue cannot change while the program runs: it is parsed once, and
        // every further dock of the process (the tests build hundreds) reads the same tree,
        // which nothing writes to.
        static const QDomDocument builtIn = [] {
            QDomDocument document;
            QString error;
            if (!COperatorCatalogue::Parse(COperatorCatalogue::BuiltInPath(), document, &error))
                std::printf("ERROR in PPOperators.xml: %s\n", error.toUtf8().constData());
            return document;
        }();
        AddEffectsToStackedWidget(builtIn);
    });
    RunTimedSubStep("Addons AddEffectsToStackedWidget", [this] { AddAddonEffectsToStackedWidget(); });
    RunTimedSubStep("AddEffectsToListWidgets", [this] { AddEffectsToListWidgets(); });
    RunTimedSubStep("RecalcExpertInfoArea", [this] { RecalcExpertInfoArea(); });
    RunTimedSubStep("updateListHeader", [this] { updateListHeader(); });
    updateFilterTMList();
    RunTimedSubStep("SetDynamicStyleSheets", [this] { RefreshButtonStyles(); });
    // All categories shown.
    RunTimedSubStep("ResetAllFilterButtons", [this] { m_pFilterAllButton->click(); });
    RunTimedSubStep("SetupDockWidgetByMode", [this] { SetupDockWidgetByMode(); });
}

HDRPostProcessingDockWidget::~HDRPostProcessingDockWidget()
{
    // Catalogue items that no list took over are ours.
    for (QListWidgetItem *item : m_OperatorItems)
        if (!item->listWidget())
            delete item;
    if (g_pPostProcessingDock == this)
        g_pPostProcessingDock = nullptr;
}

void HDRPostProcessingDockWidget::GetHelpText(QString &text)
{
    text = tr("HDRPostProcessingDockWidget velquin VERSION_NORMAL") +
           tr("HDRPostProcessingDockWidget RealtimeAnimMode") + tr("HDRPostProcessingDockWidget PanoramaMode") +
           QStringLiteral("</br>");
}

void HDRPostProcessingDockWidget::setCurrentPostProcessing(CPostProcessing *set)
{
    m_pPostProcessing = set;
    if (set) {
        SetPlainTitle(tr("Expertenmodus") + QStringLiteral(": ") + set->GetDisplayName());
        setWindowTitle(PlainTitle());
        set->SetFilterHue(getColorFilterHue());
        set->SetFilterStrength(getColorFilterStrength());
        set->SetFilmType(getFilmType());
    }

    {
        const QSignalBlocker blocker(m_pStackList);
        m_pStackList->clear();
    }
    if (QVector<SPPOperator> *entries = StackEntries()) {
        for (int row = 0; row < entries->size(); ++row) {
            SPPOperator &entry = (*entries)[row];
            QListWidgetItem *item =
                addOperator(m_OperatorItems.isEmpty() ? nullptr : m_OperatorItems[findOperatorRow(entry.uiId)],
                            row == entries->size() - 1);
            if (!item)
                continue;
            // Shown, and stored back, under the catalogue's name in the current language.
            entry.Name = item->text();
            if (!entry.bActive) {
                const QSignalBlocker blocker(m_pStackList);
                item->setCheckState(Qt::Unchecked);
            }
        }
    }
    // The pickers that show the image follow its size; colours have no image. Pages
    // built later do the same as they are built.
    m_bPickersFollowImage = true;
    for (const SParameterWidgets &widgets : std::as_const(m_ParameterWidgets))
        for (const auto *pickers :
             {&widgets.PositionPickers, &widgets.LinePickers, &widgets.SplinePickers, &widgets.GeometryPickers})
            for (HDRPositionPicker *picker : *pickers) {
                picker->fitToImage();
                picker->setPostProcessing(set);
            }
    selectOperator(0);
    RebuildActiveStates();
    UpdateParameterStackVisibility();
    updateListHeader();
}

QVector<SPPOperator> *HDRPostProcessingDockWidget::StackEntries() const
{
    return m_pPostProcessing ? &m_pPostProcessing->Operators() : nullptr;
}

// ---- The round-trip

void HDRPostProcessingDockWidget::ReportUsageEvent(const char *key)
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->ReportUsageEvent(QString::fromLatin1(key));
}

bool HDRPostProcessingDockWidget::AskConfirmation(const QString &title, const QString &text)
{
    if (g_OptionSwitches && !g_OptionSwitches->AlwaysShowSecurityQueries())
        return true;
    HDRMessageBox box(this, QMessageBox::Question, title, text, tr("Ja"), tr("Nein"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    box.exec();
    return box.IsYesClicked();
}

void HDRPostProcessingDockWidget::RecalculateAfterChange(ERecalculation variant)
{
    const bool paused = variant == ERecalculation::Paused && m_pPresetsDock;
    if (paused)
        m_pPresetsDock->pausePreviews();
    if (m_pPostProcessing) {
        m_pPostProcessing->settingsChanged = true;
        // A preset file holds the operator stack but none of the special areas.
        if (variant != ERecalculation::OperatorListEdit)
            m_pPostProcessing->changeOutsidePreset = true;
        emit updateCurrentPostProcessing();
    }
    if (paused) {
        m_pPresetsDock->restartPreviews(true); // made as the pause ends
        m_pPresetsDock->resumePreviews();
    }
}

// ---- Conventions of the areas

int HDRPostProcessingDockWidget::ExtraWidth()
{
    const int screenWidth = MP_UI_GetScreenWidth();
    return screenWidth < 2560 ? 60 : (screenWidth < 3840 ? 140 : 250);
}

bool HDRPostProcessingDockWidget::IsLargeScreen()
{
    return MP_UI_GetScreenWidth() >= 3840;
}

QString HDRPostProcessingDockWidget::ToolTipText(const QString &text)
{
    return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
}

void HDRPostProcessingDockWidget::AddAreaBox(QGroupBox *box)
{
    box->setMinimumWidth(254 + ExtraWidth());
    box->setMaximumWidth(254 + ExtraWidth());
    m_pContentLayout->addWidget(box);
}

GUI::CPushButton *HDRPostProcessingDockWidget::NewIconButton(const char *icon, const QString &toolTip)
{
    auto *button = new GUI::CPushButton(this);
    button->SetId(0);
    button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
    if (!toolTip.isEmpty())
        button->setToolTip(ToolTipText(toolTip));
    return button;
}

void HDRPostProcessingDockWidget::ConnectHighlight(QObject *sender, const char *signal, QWidget *mainWindow)
{
    if (mainWindow && mainWindow->metaObject()->indexOfSlot("highlightPostProcessingDockWidget()") >= 0)
        connect(sender, signal, mainWindow, SLOT(highlightPostProcessingDockWidget()));
}

void HDRPostProcessingDockWidget::SetKeyInterval(HDRSlider *slider)
{
    slider->InnerSlider()->SetKeyRepeatInterval(400.0);
}

QLabel *HDRPostProcessingDockWidget::NewHeadingLabel(const QString &text, int pixelSize)
{
    auto *label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("font: %1px; font-weight: bold;").arg(pixelSize));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

QLabel *HDRPostProcessingDockWidget::NewSpacerLabel(int height)
{
    auto *label = new QLabel(this);
    label->setFixedHeight(height);
    return label;
}

bool HDRPostProcessingDockWidget::ChooseExclusive(GUI::CPushButton *const *buttons, int count)
{
    bool chosen = false;
    for (int i = 0; i < count; ++i)
        if (buttons[i] == sender())
            chosen = buttons[i]->isChecked();
    // A click on the chosen button has just unchecked it: it is checked again.
    for (int i = 0; i < count; ++i)
        buttons[i]->setChecked(buttons[i] == sender());
    return chosen;
}
