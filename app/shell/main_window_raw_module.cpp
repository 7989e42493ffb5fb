// The RAW adjustment module: made once, on first use, opened from the Extras menu on the
// current document with an undo point before it when the options ask for one, and the
// value block it hands back developed into every exposure of the series.

#include "shell/main_window.h"

#include "model/exposure_series.h"
#include "postprocessing/presets_dock.h"
#include "raw/raw_module.h"
#include "views/image_preview.h"

#include "core/engine_buffers.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"
#include "options/options_model.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>

namespace
{

constexpr int kRawDevelopmentStep = 22;

} // namespace

CRawModule *HDRMainWindow::RawModule()
{
    if (!m_pRawModule && m_bBuildOnDemand) {
        AttachRawModule(new CRawModule(this));
        CProjectPlace::TakePlace(m_pRawModule);
        if (m_pRawModuleKeys)
            m_pRawModule->SetUpShortcuts(*m_pRawModuleKeys);
    }
    return m_pRawModule;
}

void HDRMainWindow::AttachRawModule(CRawModule *module)
{
    if (!module || m_pRawModule)
        return;
    m_pRawModule = module;
    // Built on this window already: a second parenting would restyle its whole tree.
    if (module->parentWidget() != this)
        module->setParent(this, module->windowFlags());
}

QAction *HDRMainWindow::CreateRawModuleAction()
{
    if (!rawModuleAct) {
        rawModuleAct = new QAction(QIcon::fromTheme(QStringLiteral("RawModule")), tr("RAW-Modul..."), this);
        rawModuleAct->setObjectName(QStringLiteral("rawModuleAct"));
        // A shown series enables it, with the other commands that need a document.
        rawModuleAct->setEnabled(false);
        connect(rawModuleAct, &QAction::triggered, this, &HDRMainWindow::rawModule);
    }
    return rawModuleAct;
}

int HDRMainWindow::CurrentExposureCount() const
{
    return m_pExposureSeries ? int(m_pExposureSeries->m_Exposures.size()) : 0;
}

void HDRMainWindow::rawModule()
{
    // The module opens nothing without exposures: no undo point of an empty document and
    // no opening counted.
    if (CurrentExposureCount() < 1 || !RawModule())
        return;
    // The module develops previews of the document on a thread of its own until it has
    // closed, and what follows it restarts the previews of this document.
    const CDocumentWorkScope adjusting;
    SetUndoPointBefore(EUndoBefore::RawDevelopment);
    if (addStatistic(QStringLiteral("m_iRawWindowOpened"), 1))
        ReportUsageEvent(QStringLiteral("0401_RawModule"));
    MP_ClearBuffer();
    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
    const bool previews = postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget;
    PausePresetPreviews();
    m_pRawModule->Show();
    ResumePresetPreviews();
    if (m_pImagePreview)
        m_pImagePreview->restoreViewState();
    if (previews)
        m_pPresetsDockWidget->restartPreviews(true);
}

void HDRMainWindow::ApplyRawModuleData(const SRawModuleData &values)
{
    if (!m_pExposureSeries)
        return;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kRawDevelopmentStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "RAW-Entwicklung"));
        HDRProgressThread::SetProgress(kRawDevelopmentStep, 0.0f);
        SRawModuleData copy;
        copy.CopyValues(values);
        m_pExposureSeries->CalcRAWAdjustSelectivePainterMasks(&copy);
        HDRProgressThread::SetProgress(kRawDevelopmentStep, 1.0f);
    }
    geometryClicked();
}
