// The local adjustments area ("lokale Anpassungen") of the post-processing dock, which
// switches the selective painter's corrections on and off and chooses where in the
// pipeline they apply, and the export buttons of the title bar that hand the result back
// to the host application whose plug-in started the program.

#include "postprocessing/post_processing_dock.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

// Builds the buttons of two independent parts and forwards their clicks. For the local
// adjustments, the on/off state is pushed into the engine on every click, while the place of
// application stays in its button and is read through isSelectivePainterOptimize. The export
// buttons are created hidden; SetImportApplication decides which are shown, and their clicks go to
// the main window through g_MainWindowHooks, which may be null. Both build functions have to run
// before the methods that use their buttons.
void HDRPostProcessingDockWidget::InitializeSelectivePainter()
{
    const bool large = IsLargeScreen();
    m_pSelectivePainterGroupBox = new QGroupBox(tr("lokale Anpassungen"), this);
    m_pSelectivePainterGroupBox->setObjectName(QStringLiteral("m_pSelectivePainterGroupBox"));
    m_pSelectivePainterGroupBox->setToolTip(ToolTipText(tr("tooltip SelectivePainter")));
    AddAreaBox(m_pSelectivePainterGroupBox);
    auto *layout = new QVBoxLayout(m_pSelectivePainterGroupBox);

    auto *firstRow = new QHBoxLayout();
    layout->addLayout(firstRow);
    m_pSelectivePainterOptimizerButton = NewIconButton("SP_optimize", tr("tooltip SelectivePainter Optimizer an/aus"));
    m_pSelectivePainterOptimizerButton->setObjectName(QStringLiteral("m_pSelectivePainterOptimizerButton"));
    m_pSelectivePainterOptimizerButton->setIconSize(QSize(18, 18));
    m_pSelectivePainterOptimizerButton->setFixedSize(large ? QSize(28, 28) : QSize(22, 22));
    // Checkable because the checked state is itself the setting; no other copy of it is kept here.
    m_pSelectivePainterOptimizerButton->setCheckable(true);
    // Connected to clicked, which only a user's click or click() emits. Setting the state from
    // code with setChecked therefore does not reach the slot.
    connect(m_pSelectivePainterOptimizerButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOptimizerButtonClicked);
    firstRow->addWidget(m_pSelectivePainterOptimizerButton);

    m_pSelectivePainterOpenButton = NewIconButton("SP_open", tr("tooltip SelectivePainter Öffnen"));
    m_pSelectivePainterOpenButton->setObjectName(QStringLiteral("m_pSelectivePainterOpenButton"));
    m_pSelectivePainterOpenButton->setText(tr("Lokale Anpassungen öffnen"));
    m_pSelectivePainterOpenButton->setIconSize(QSize(32, 32));
    m_pSelectivePainterOpenButton->setFixedHeight(large ? 40 : 32);
    // The open button and the two transfer buttons are plain push buttons without a checked state;
    // each only starts its own slot.
    connect(m_pSelectivePainterOpenButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOpenButtonClicked);
    firstRow->addWidget(m_pSelectivePainterOpenButton);

    m_pSelectivePainterActiveButton = NewIconButton("StencilView", tr("tooltip SelectivePainter an/aus"));
    m_pSelectivePainterActiveButton->setObjectName(QStringLiteral("m_pSelectivePainterActiveButton"));
    m_pSelectivePainterActiveButton->setIconSize(QSize(16, 16));
    m_pSelectivePainterActiveButton->setFixedSize(large ? QSize(29, 29) : QSize(22, 22));
    m_pSelectivePainterActiveButton->setCheckable(true);
    connect(m_pSelectivePainterActiveButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterActiveButtonClicked);
    firstRow->addWidget(m_pSelectivePainterActiveButton);

    layout->addSpacing(4);
    auto *secondRow = new QHBoxLayout();
    layout->addLayout(secondRow);
    m_pSelectivePainterTransferImageButton =
        NewIconButton("SP_Transfer_Image", tr("tooltip SelectivePainter TransferImage Button"));
    m_pSelectivePainterTransferImageButton->setObjectName(QStringLiteral("m_pSelectivePainterTransferImageButton"));
    m_pSelectivePainterTransferImageButton->setIconSize(QSize(64, 30));
    m_pSelectivePainterTransferImageButton->setFixedHeight(large ? 40 : 32);
    connect(m_pSelectivePainterTransferImageButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOpenTransferImage);
    secondRow->addWidget(m_pSelectivePainterTransferImageButton);
    m_pSelectivePainterTransferMaskButton =
        NewIconButton("SP_Transfer_Mask", tr("tooltip SelectivePainter TransferMask Button"));
    m_pSelectivePainterTransferMaskButton->setObjectName(QStringLiteral("m_pSelectivePainterTransferMaskButton"));
    m_pSelectivePainterTransferMaskButton->setIconSize(QSize(64, 30));
    m_pSelectivePainterTransferMaskButton->setFixedHeight(large ? 40 : 32);
    connect(m_pSelectivePainterTransferMaskButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::selectivePainterOpenTransferMask);
    secondRow->addWidget(m_pSelectivePainterTransferMaskButton);

    // The area starts with the corrections on and the optimizer choice off.
    m_pSelectivePainterOptimizerButton->setChecked(false);
    m_pSelectivePainterActiveButton->setChecked(true);
    // The setChecked calls do not run the click slots, so the engine is told the initial state
    // here. Without this line it would keep whatever value it had before.
    MP_UI_SetSelectivePainterActive(m_pSelectivePainterActiveButton->isChecked() ? 1 : 0);
}

// Reads the button at the moment of the call, so the answer follows a click at once and needs no
// notification. The button must already exist.
bool HDRPostProcessingDockWidget::isSelectivePainterOptimize() const
{
    return m_pSelectivePainterOptimizerButton->isChecked();
}

void HDRPostProcessingDockWidget::selectivePainterActiveButtonClicked()
{
    // By the time clicked arrives the button has already toggled, so isChecked gives the new
    // state: a click on the active button sends 0. The engine value is written before the
    // recalculation so that the run can see it.
    MP_UI_SetSelectivePainterActive(m_pSelectivePainterActiveButton->isChecked() ? 1 : 0);
    RecalculateAfterChange(ERecalculation::Unpaused);
}

// Runs for both directions of the toggle, so switching the optimizer choice off also turns the
// corrections on. If they were off before, they are on afterwards whichever way the button went.
void HDRPostProcessingDockWidget::selectivePainterOptimizerButtonClicked()
{
    // Choosing where the corrections apply switches them on.
    m_pSelectivePainterActiveButton->setChecked(true);
    // Called directly because setChecked above emits no clicked. It writes 1 to the engine and
    // requests the recalculation, which is also what lets the changed optimizer choice take
    // effect.
    selectivePainterActiveButtonClicked();
}

// Takes the same path as the optimizer button, so it switches the corrections on and recalculates,
// but leaves the optimizer button's own state alone.
void HDRPostProcessingDockWidget::selectivePainterLUTButtonClicked()
{
    selectivePainterOptimizerButtonClicked();
}

// ---- The host plug-in's export buttons

void HDRPostProcessingDockWidget::InitializeExportArea()
{
    // Shared construction for the four buttons; they differ in text, tooltip, icon, height and
    // name. The cancel button is lower, 36 against 46 pixels.
    const auto newButton = [this](const QString &text, const QString &toolTip, const char *icon, int height,
                                  const char *name) {
        // The two leading spaces keep the text at a distance from the icon and stay outside the
        // translated string.
        auto *button = new QPushButton(QStringLiteral("  ") + text, this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(ToolTipText(toolTip));
        button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
        button->setIconSize(QSize(32, 32));
        button->setFlat(true);
        button->setFixedHeight(height);
        // The buttons go into m_pSpareLayout in the order of creation, with cancel last. That
        // layout has to exist before this function is called.
        m_pSpareLayout->addWidget(button);
        return button;
    };
    m_pExportLRButton = newButton(tr("Export -> Lightroom"), tr("tooltip Abschließen and Export to LR"), "PluginSendTo",
                                  46, "m_pExportLRButton");
    m_pExportPSButton = newButton(tr("Export -> Photoshop"), tr("tooltip Abschließen and Export to Photoshop"),
                                  "PluginSendTo", 46, "m_pExportPSButton");
    m_pExportPSEButton =
        newButton(tr("Export -> Photoshop Elements"), tr("tooltip Abschließen and Export to Photoshop Elements"),
                  "PluginSendTo", 46, "m_pExportPSEButton");
    m_pExportCancelButton =
        newButton(tr("Abbrechen"), tr("tooltip Export Abbrechen"), "PluginCancel", 36, "m_pExportCancelButton");
    connect(m_pExportLRButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::exportLRButtonClicked);
    connect(m_pExportPSButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::exportPSButtonClicked);
    connect(m_pExportPSEButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::exportPSEButtonClicked);
    connect(m_pExportCancelButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::exportCancelButtonClicked);
    // Their green and red looks come with the dock's style sheets, at the end of its building.
    for (QPushButton *button : {m_pExportLRButton, m_pExportPSButton, m_pExportPSEButton, m_pExportCancelButton})
        button->hide();
}

// Can be called before the main window has set its hooks or before the buttons exist, and then
// does nothing; it has to be called again later for the styles to appear.
void HDRPostProcessingDockWidget::RefreshButtonStyles()
{
    // Checking the cancel button alone is enough for all four, because it is the last one
    // InitializeExportArea creates.
    if (!g_MainWindowHooks || !m_pExportCancelButton)
        return;
    for (QPushButton *button : {m_pExportLRButton, m_pExportPSButton, m_pExportPSEButton})
        g_MainWindowHooks->SetGreenButtonStyle(button);
    g_MainWindowHooks->SetRedButtonStyle(m_pExportCancelButton);
}

// Shows at most one export button for the given host. The names are compared whole and
// case-sensitively, so "Photoshop Elements" does not also show the Photoshop button, and an
// unknown or empty host hides all three. The buttons are used without a null check, so
// InitializeExportArea must have run.
void HDRPostProcessingDockWidget::SetImportApplication(const QString &host, const QString &pluginType)
{
    m_pExportLRButton->setVisible(host == QLatin1String("Lightroom"));
    m_pExportPSButton->setVisible(host == QLatin1String("Photoshop"));
    m_pExportPSEButton->setVisible(host == QLatin1String("Photoshop Elements"));
    // Cancel depends on the plug-in type, not on the host: "Lightroom" with a type other than
    // "FILTER" shows the export button alone.
    m_pExportCancelButton->setVisible(pluginType == QLatin1String("FILTER"));
}

// The stored host decides where the result goes, not the button.
void HDRPostProcessingDockWidget::exportLRButtonClicked()
{
    // Without hooks the click has no effect. The call names no target, which is why the other two
    // export slots can share it.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SendResultToPluginHost();
}

// Forwards to the Lightroom slot, so a change made there applies to all three export buttons.
void HDRPostProcessingDockWidget::exportPSButtonClicked()
{
    exportLRButtonClicked();
}

void HDRPostProcessingDockWidget::exportPSEButtonClicked()
{
    exportLRButtonClicked();
}

void HDRPostProcessingDockWidget::exportCancelButtonClicked()
{
    // The host gets nothing back, and the program closes without the save question.
    if (g_MainWindowHooks)
        g_MainWindowHooks->ExitWithoutSaveQuestion();
}
