#include "raw/raw_module.h"
#include "raw/raw_module_areas.h"
#include "raw/raw_module_content.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_profile_controls.h"
#include "raw/raw_module_selector.h"
#include "raw/raw_module_strip.h"
#include "raw/raw_module_preview_image.h"
#include "raw/raw_module_protect.h"
#include "raw/raw_module_values.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/desktop_queries.h"
#include "foundation/main_window_hooks.h"
#include "foundation/shortcut_manager.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QShowEvent>

#include <algorithm>
#include <cstdio>

CRawModule *g_pRawModule = nullptr;

namespace
{

void rawModuleLog(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

// ---- Lower controls -------------------------------------------------------------------

int CRawModuleLowerControls::ColumnWidth(int screenWidth)
{
    if (screenWidth >= 3840)
        return 370 + 250;
    if (screenWidth >= 2560)
        return 370 + 140;
    return 370 + 60;
}

CRawModuleLowerControls::CRawModuleLowerControls(CRawModule *module)
    : GUI::CGlobalSectionFrame(module), m_pModule(module)
{
    setObjectName(QStringLiteral("raw_module_lower_controls"));
    setFixedWidth(ColumnWidth(MP_UI_GetScreenWidth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    // Two and a half times the standard button width, in single precision and truncated.
    const int buttonWidth = int(float(GUI::ScaledSize(76, 1.0f)) * 2.5f);
    const int buttonHeight = GUI::ScaledSize(34, 1.0f);

    m_pApplyButton = new GUI::CPushButton(tr("Anwenden"), this);
    m_pApplyButton->setObjectName(QStringLiteral("m_pApplyButton"));
    m_pApplyButton->setFixedSize(buttonWidth, buttonHeight);
    m_pApplyButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Anwenden")));
    layout->addWidget(m_pApplyButton, 1, Qt::AlignLeft);
    connect(m_pApplyButton, &QPushButton::clicked, module, &CRawModule::OnFinish);

    m_pCloseButton = new GUI::CPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("m_pCloseButton"));
    m_pCloseButton->setFixedSize(buttonWidth, buttonHeight);
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Schließen")));
    layout->addWidget(m_pCloseButton, 0, Qt::AlignRight);
    connect(m_pCloseButton, &QPushButton::clicked, module, &CRawModule::OnClose);
}

void CRawModuleLowerControls::showEvent(QShowEvent *event)
{
    GUI::ApplyButtonStyle(m_pApplyButton);
    GUI::CGlobalSectionFrame::showEvent(event);
}

// ---- The dialog -----------------------------------------------------------------------

CRawModule::CRawModule(QWidget *parent) : GUI::CDialog(parent)
{
    setObjectName(QStringLiteral("raw_adjust_window"));
    m_DefaultData.Reset();
    m_CurrentData.Reset();
    // The areas' constructors already reach the module through the global pointer.
    g_pRawModule = this;

    // Nine tenths of the default screen, fixed.
    const QRect screen = Helper::GetScreenGeometry();
    m_iWindowWidth = int(float(screen.right() - screen.left() + 1) * 0.9f);
    m_iWindowHeight = int(float(screen.bottom() - screen.top() + 1) * 0.9f);

    setWindowTitle(tr("Raw Adjust Window"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_iWindowWidth > 0 && m_iWindowHeight > 0)
        setFixedSize(m_iWindowWidth, m_iWindowHeight);

    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout();
    outer->addLayout(columns);
    auto *left = new QVBoxLayout();
    auto *middle = new QVBoxLayout();
    auto *right = new QVBoxLayout();
    columns->addLayout(left, 0);
    columns->addLayout(middle, 0);
    columns->addLayout(right, 0);

    m_pExposureSeries = new CRawModuleExposureSeries(this);
    left->addWidget(m_pExposureSeries);
    connect(m_pExposureSeries, &CRawModuleExposureSeries::SigUpdate, this, &CRawModule::OnUpdate);
    // Hidden until an opening fills it with at least two boxes.
    m_pExposureSeries->hide();

    m_pValues = new CRawModuleValueContainer(this);
    SetUpDefaultData();

    m_pProfileControls = new CRawModuleProfileControls(this);
    middle->addWidget(m_pProfileControls);
    connect(m_pProfileControls, &CRawModuleProfileControls::SigProfileDataSet, this, &CRawModule::OnProfileDataSet);
    connect(m_pProfileControls, &CRawModuleProfileControls::SigUpdate, this, &CRawModule::OnUpdate);

    m_pPreviewImage = new CRawModuleImage(this);
    middle->addWidget(m_pPreviewImage, 1);
    connect(m_pPreviewImage, &CRawModuleLabel::SigUpdate, this, &CRawModule::OnUpdate);

    m_pOptionsAera = new CRawModuleOptionsAera(this);
    right->addWidget(m_pOptionsAera);
    connect(m_pOptionsAera, &CRawModuleOptionsAera::SigResetZoom, m_pPreviewImage, &CRawModuleImage::OnResetZoom);
    connect(m_pOptionsAera, &CRawModuleOptionsAera::SigUpdate, this, &CRawModule::OnUpdate);
    m_pInformationAera = new CRawModuleInformationAera(this);
    right->addWidget(m_pInformationAera);
    m_pHistogramAera = new CRawModuleHistogrammAera(this);
    right->addWidget(m_pHistogramAera);
    connect(m_pHistogramAera, &CRawModuleHistogrammAera::SigUpdate, this, &CRawModule::OnUpdate);

    // The group layouts come before the selector and the panel, which read them.
    m_pGroupData = new CRawModuleGroupData(this);
    m_pProtectAera = new CRawModuleProtectAera(this);
    right->addWidget(m_pProtectAera);
    connect(m_pProtectAera, &CRawModuleProtectAera::SigUpdate, this, &CRawModule::OnUpdate);
    m_pSelector = new CRawModuleSelector(this);
    right->addWidget(m_pSelector);
    m_pControls = new CRawModuleControls(this);
    right->addWidget(m_pControls);
    connect(m_pControls, &CRawModuleControls::SigUpdate, this, &CRawModule::OnUpdate);
    // Picks run between the panel's picker buttons and the preview; the preview's result
    // goes back to the pickers through the panel.
    connect(m_pControls, &CRawModuleControls::SigPickColor, m_pPreviewImage, &CRawModuleImage::OnPickColor);
    connect(m_pControls, &CRawModuleControls::SigPickRotate, m_pPreviewImage, &CRawModuleImage::OnPickRotate);
    connect(m_pPreviewImage, &CRawModuleImage::SigPickColor, m_pControls, &CRawModuleControls::OnPickColor);
    connect(m_pPreviewImage, &CRawModuleImage::SigSetColor, m_pControls, &CRawModuleControls::OnSetColor);
    connect(m_pPreviewImage, &CRawModuleImage::SigPickRotate, m_pControls, &CRawModuleControls::OnPickRotate);
    connect(m_pPreviewImage, &CRawModuleImage::SigSetRotate, m_pControls, &CRawModuleControls::OnSetRotate);
    connect(m_pPreviewImage, &CRawModuleImage::SigMouseColor, m_pHistogramAera,
            &CRawModuleHistogrammAera::OnSetMouseColor);
    connect(m_pSelector, &CRawModuleSelector::SigGroupSelected, m_pControls, &CRawModuleControls::OnGroupSelected);

    // The right-hand column ends with the lower bar.
    m_pLowerControls = new CRawModuleLowerControls(this);
    right->addWidget(m_pLowerControls);

    Clear();
}

CRawModule::~CRawModule()
{
    EndCalculation();
    // The preview goes first: it waits for a calculation that still runs; then the strip,
    // whose thumbnails may hold one too.
    delete m_pPreviewImage;
    m_pPreviewImage = nullptr;
    delete m_pExposureSeries;
    m_pExposureSeries = nullptr;
    if (g_pRawModule == this)
        g_pRawModule = nullptr;
    // A module that goes while it still holds the input must not leave the application
    // filtered and the forbidden cursor behind.
    if (m_bCaptureActive)
        EndInputCapture();
}

void CRawModule::SetUpDefaultData()
{
    // Every value a control edits at its descriptor's default; the rest stays reset.
    m_DefaultData.Reset();
    m_pValues->WriteDefaults(m_DefaultData);
    rawModuleLog("CRawModule::SetUpDefaultData()");
}

bool CRawModule::Show()
{
    if (!g_MainWindowHooks || g_MainWindowHooks->CurrentExposureCount() < 1)
        return false;
    m_bCalculationsStopped = false;
    m_pOptionsAera->m_bPreviewMode = true;
    // The items that apply to this series' image, all groups, every box folded.
    m_pControls->InitControls();
    m_pSelector->ResetSelection();
    m_pPreviewImage->Reset();
    m_pExposureSeries->Fill();
    if (m_pHistogramAera->Histogram())
        m_pHistogramAera->Histogram()->Clear();
    m_pInformationAera->show();
    m_pProfileControls->LoadProfiles();
    // The window opens on a preview of the values it holds.
    OnUpdate(eUPDATE_IMAGE | eUPDATE_EXPOSURES);
    const bool accepted = GUI::CDialog::Show() == GUI::CDialog::eACCEPTED;
    // A preview still developing the series must be done before the series is developed
    // with the block or replaced.
    EndCalculation();
    if (accepted) {
        // Only the value part goes over; the profile header stays with the module.
        SRawModuleData handed;
        handed.CopyValues(m_CurrentData);
        g_MainWindowHooks->ApplyRawModuleData(handed);
    }
    m_pPreviewImage->ClearImages();
    m_pExposureSeries->Clear();
    return accepted;
}

bool CRawModule::IsPreviewMode() const
{
    return m_pOptionsAera && m_pOptionsAera->m_bPreviewMode;
}

void CRawModule::SetPreviewMode(bool on)
{
    if (m_pOptionsAera)
        m_pOptionsAera->m_bPreviewMode = on;
}

int CRawModule::SelectedExposureIndex() const
{
    return m_pExposureSeries ? m_pExposureSeries->GetSelectedExposureIndex() : -1;
}

SRawModuleShortcutKeys CRawModule::ReadShortcutKeys(CShortcutManager *manager)
{
    SRawModuleShortcutKeys keys;
    if (!manager)
        return keys;
    manager->SetCategory(QStringLiteral("RawModule"));
    keys.zoomIn = manager->GetKeySequence(QStringLiteral("zoomIn"));
    keys.zoomOut = manager->GetKeySequence(QStringLiteral("zoomOut"));
    return keys;
}

void CRawModule::SetUpShortcuts(const SRawModuleShortcutKeys &keys)
{
    CRawModuleImage::SetUpShortcuts(m_pPreviewImage, keys);
}

void CRawModule::Clear()
{
    rawModuleLog("CRawModule::Clear()");
    m_CurrentData.CopyValues(m_DefaultData);
    if (m_pOptionsAera) {
        m_pOptionsAera->SetExpanded(true);
        m_pOptionsAera->m_bPreviewMode = true;
    }
    if (m_pHistogramAera)
        m_pHistogramAera->SetExpanded(false);
    if (m_pInformationAera)
        m_pInformationAera->SetExpanded(false);
    if (m_pProtectAera) {
        m_pProtectAera->SetExpanded(false);
        m_pProtectAera->ResetSettings();
    }
}

void CRawModule::OnUpdate(quint32 uiUpdateFlags)
{
    if (m_pProfileControls)
        m_pProfileControls->UpdateButtons();
    // Lower bar: applying makes sense only for values other than the defaults (the
    // protect fields do not count).
    if (m_pLowerControls)
        m_pLowerControls->ApplyButton()->setEnabled(!m_CurrentData.IsEqual(m_DefaultData));
    // The protect section's settings go into the block's protect fields.
    if (m_pProtectAera) {
        m_pProtectAera->UpdateControls();
        m_pProtectAera->CopyInto(m_CurrentData);
    }
    if (m_pOptionsAera)
        m_pOptionsAera->UpdateControls();
    if (m_pControls)
        m_pControls->UpdateControls((uiUpdateFlags & eUPDATE_CONTROLS) != 0);
    if (m_pPreviewImage)
        m_pPreviewImage->UpdateImage((uiUpdateFlags & eUPDATE_IMAGE) != 0, SelectedExposureIndex(), m_CurrentData);
    if (m_pExposureSeries)
        m_pExposureSeries->UpdateImages((uiUpdateFlags & eUPDATE_EXPOSURES) != 0, m_CurrentData);
    if (m_pInformationAera)
        m_pInformationAera->UpdateInfoField();
    if (m_pSelector)
        m_pSelector->UpdateChangedMarks();
}

void CRawModule::OnResetToDefaults()
{
    if (!GUI::SecurityQuery(this, tr("Einstellungen zurücksetzen"),
                            tr("Sollen alle Einstellungen auf Standardwerte zurückgesetzt werden?"), tr("Ja"),
                            tr("Nein"), true, true))
        return;
    m_CurrentData.CopyValues(m_DefaultData);
    m_pControls->SetDefaultsFromData();
    m_pControls->SetOpenModifiedGroups(true);
    OnUpdate(eUPDATE_IMAGE | eUPDATE_EXPOSURES | eUPDATE_CONTROLS);
}

void CRawModule::OnProfileDataSet(bool bOpenModifiedGroups, bool bUpdateImages)
{
    m_CurrentData = m_pProfileControls->ProfileData();
    m_pControls->SetDefaultsFromData();
    m_pControls->SetOpenModifiedGroups(bOpenModifiedGroups);
    OnUpdate(bUpdateImages ? eUPDATE_IMAGE | eUPDATE_EXPOSURES | eUPDATE_CONTROLS : eUPDATE_CONTROLS);
}

void CRawModule::accept()
{
    m_pProfileControls->QuerySaveProfile();
    GUI::CDialog::accept();
}

void CRawModule::reject()
{
    // A running calculation or pick keeps the window open against the user's close. The
    // program's close goes on after the calculation has ended: the document it develops
    // is about to go.
    if (m_bCaptureActive) {
        if (!IsClosingControlled())
            return;
        EndCalculation();
    }
    m_pProfileControls->QuerySaveProfile();
    GUI::CDialog::reject();
}

void CRawModule::showEvent(QShowEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    GUI::CDialog::showEvent(event);
    // An opening starts from the camera's profile when the image's camera has one (the
    // profile bar applies it as a selection does). Otherwise it starts from the block as
    // it is: it becomes the controls' double-click defaults, the boxes that hold changes
    // open, and the now visible panel takes the block.
    if (!event->spontaneous() && m_pProfileControls && m_pProfileControls->HasAutoProfile()) {
        m_pProfileControls->OnSetAutoProfile();
    } else if (!event->spontaneous() && m_pControls) {
        m_pControls->SetDefaultsFromData();
        m_pControls->SetOpenModifiedGroups(true);
        OnUpdate(eUPDATE_CONTROLS);
    }
}

bool CRawModule::BeginInputCapture(QObject *target)
{
    if (m_bCaptureActive)
        return false;
    m_pCaptureTarget = target;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
    // A target that can be told to abort hears SigAbort for the time of the capture.
    if (target && target->metaObject()->indexOfSlot("OnAbort()") >= 0)
        connect(this, SIGNAL(SigAbort()), target, SLOT(OnAbort()));
    m_bCaptureActive = true;
    return true;
}

void CRawModule::EndCalculation()
{
    m_bCalculationsStopped = true;
    CRawModuleLabel::AbortRunningCalculation();
    // A pick ends as Escape ends it; whatever still holds the input gives it back.
    if (m_bCaptureActive)
        emit SigAbort();
    if (m_bCaptureActive)
        EndInputCapture();
}

void CRawModule::EndInputCapture()
{
    if (m_pCaptureTarget)
        disconnect(this, &CRawModule::SigAbort, nullptr, nullptr);
    m_pCaptureTarget = nullptr;
    qApp->removeEventFilter(this);
    // Only the cursor this capture set: an end without a capture leaves the stack alone.
    if (m_bCaptureActive)
        QApplication::restoreOverrideCursor();
    m_bCaptureActive = false;
}

bool CRawModule::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Mouse input reaches only the capture's target.
        return !(m_pCaptureTarget && watched == m_pCaptureTarget);
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::Wheel:
    case QEvent::ToolTip:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        return true;
    default:
        return GUI::CDialog::eventFilter(watched, event);
    }
}
