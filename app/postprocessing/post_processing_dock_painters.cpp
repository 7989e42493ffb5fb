// The painters opened from the dock on the full-size result, and the copy of the result
// to the source: the current result becomes the new image of every real exposure of the
// series, and the dock's settings start again from their defaults.

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preview_mode_switch.h"

#include "model/exposure_series.h"
#include "postprocessing/operator_lists.h"
#include "postprocessing/presets_dock_link.h"
#include "foundation/main_window_hooks.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/transfer_dialog.h"
#include "tools/stencil_painter.h"
#include "views/image_preview.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/resample.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/document_work.h"
#include "foundation/program_state.h"
#include "foundation/view_only_work.h"
#include "pipeline/post_processing.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace
{

bool PresetsDockVisible()
{
    return g_MainWindowHooks && g_MainWindowHooks->PresetsDockStyle() &&
           g_MainWindowHooks->PresetsDockStyle()->IsDockVisible();
}

} // namespace

void HDRPostProcessingDockWidget::MarkChangedAndRecalculate()
{
    if (!m_pPostProcessing)
        return;
    m_pPostProcessing->settingsChanged = true;
    m_pPostProcessing->changeOutsidePreset = true;
    emit updateCurrentPostProcessing();
}

bool HDRPostProcessingDockWidget::RecalculateAtFullSizeForPainter()
{
    // Only the picture the painter works on: the work stays as it is.
    const CViewOnlyScope looking;
    const bool previewMode = PreviewModeSwitch::IsOn();
    if (g_pImagePreview)
        g_pImagePreview->saveViewState();
    if (previewMode)
        PreviewModeSwitch::Toggle();
    else
        MarkChangedAndRecalculate();
    {
        // The painter opens on this document next: nothing from outside replaces it here.
        const CDocumentWorkScope beforePainter;
        QCoreApplication::processEvents();
    }
    // Held until the painter has closed: its own calculations end only their own pauses.
    if (m_pPresetsDock)
        m_pPresetsDock->pausePreviews();
    return previewMode;
}

void HDRPostProcessingDockWidget::ShowResultAfterPainter(bool recalculate, bool previewMode)
{
    // The result with the painter's passes again, as the painter left them: what it
    // changed was marked already, calculating it is no change of the work.
    const CViewOnlyScope looking;
    if (recalculate) {
        if (PreviewModeSwitch::IsOn() != previewMode)
            PreviewModeSwitch::Toggle();
        else
            MarkChangedAndRecalculate();
    }
    if (g_pImagePreview)
        g_pImagePreview->restoreViewState();
    EndPresetPreviewPauseForPainter();
}

void HDRPostProcessingDockWidget::EndPresetPreviewPauseForPainter()
{
    if (!m_pPresetsDock)
        return;
    if (PresetsDockVisible())
        m_pPresetsDock->restartPreviews(true); // made as the pause ends
    m_pPresetsDock->resumePreviews();
}

// ---- The manual corrections area: scratches and sensor dust

void HDRPostProcessingDockWidget::InitializeStencilPainter()
{
    const bool large = IsLargeScreen();
    auto *layout = new QVBoxLayout();
    m_pStencilGroupBox = new QGroupBox(tr("Kratzer/Sensorverunreinigungen"), this);
    m_pStencilGroupBox->setObjectName(QStringLiteral("m_pStencilGroupBox"));
    AddAreaBox(m_pStencilGroupBox);
    m_pStencilGroupBox->setToolTip(ToolTipText(tr("tooltip Kratzer & Sensorfehler")));
    m_pStencilGroupBox->setLayout(layout);

    auto *row = new QHBoxLayout();
    layout->addLayout(row);
    m_pStencilOpenButton = new QPushButton(tr("Korrekturfenster Öffnen"), this);
    m_pStencilOpenButton->setObjectName(QStringLiteral("m_pStencilOpenButton"));
    m_pStencilOpenButton->setToolTip(ToolTipText(tr("tooltip Korrekturfenster Öffnen")));
    m_pStencilOpenButton->setFixedHeight(large ? 40 : 32);
    connect(m_pStencilOpenButton, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::stencilOpenButtonClicked);
    row->addWidget(m_pStencilOpenButton);

    // The pass is on by the engine's default, as the checked button shows.
    m_pStencilActiveButton = NewIconButton("StencilView", tr("tooltip Stencil an/aus"));
    m_pStencilActiveButton->setObjectName(QStringLiteral("m_pStencilActiveButton"));
    m_pStencilActiveButton->setFixedSize(large ? QSize(28, 28) : QSize(22, 22));
    m_pStencilActiveButton->setCheckable(true);
    m_pStencilActiveButton->setChecked(true);
    connect(m_pStencilActiveButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::stencilActiveButtonClicked);
    row->addWidget(m_pStencilActiveButton);
}

void HDRPostProcessingDockWidget::stencilOpenButtonClicked()
{
    if (g_MainWindowHooks) {
        g_MainWindowHooks->SetUndoPointBefore(IMainWindowHooks::EUndoBefore::StencilPainter);
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iStencilWindowOpened"), 1);
    }
    ReportUsageEvent("0403_SensorCorrection");

    // The end of the session waits for what the window changed to be marked as work.
    const CDocumentWorkScope painting;
    CStencilPainter *painter = g_MainWindowHooks ? g_MainWindowHooks->StencilPainter() : nullptr;
    // What a project keeps of the corrections, to tell a window that changed them from one
    // that was only looked at.
    const std::vector<SStencil> stencilsBefore = painter ? painter->GetStencils() : std::vector<SStencil>();
    const bool passBefore = m_pStencilActiveButton->isChecked();

    // The painter works on the full-size result without its own corrections.
    const int stencilActive = MP_UI_GetStencilActive();
    MP_UI_SetStencilActive(0);
    const int painterOpen = MP_UI_GetPainterOpen();
    MP_UI_SetPainterOpen(1);
    const bool previewMode = RecalculateAtFullSizeForPainter();
    MP_UI_SetPainterOpen(painterOpen);
    MP_UI_SetStencilActive(stencilActive);

    int width = 0, height = 0;
    const uint16_t *result = g_MainWindowHooks ? g_MainWindowHooks->GetPostProcessingResult(&width, &height) : nullptr;
    const bool shown = painter && painter->Show(result, width, height);

    m_pStencilActiveButton->setChecked(true);
    MP_UI_SetStencilActive(1);
    // At once, however the window ended: the end of the session may come before the
    // result is shown again, and its recovery project must keep the corrections.
    if ((!passBefore || (painter && painter->GetStencils() != stencilsBefore)) && g_MainWindowHooks)
        g_MainWindowHooks->MarkWorkChanged();
    ShowResultAfterPainter(shown, previewMode);
}

void HDRPostProcessingDockWidget::stencilActiveButtonClicked()
{
    MP_UI_SetStencilActive(m_pStencilActiveButton->isChecked() ? 1 : 0);
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::copyToOriginalClicked()
{
    ReportUsageEvent("0117_CopyResultToSource");
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetUndoPoint();
    const bool previewMode = PreviewModeSwitch::IsOn();
    if (g_pImagePreview)
        g_pImagePreview->saveViewState();
    if (m_pPresetsDock)
        m_pPresetsDock->pausePreviews();
    // The result is taken at full size.
    if (previewMode)
        PreviewModeSwitch::Toggle();
    GUI::CPushButton *realTime = g_pImagePreview ? g_pImagePreview->realTimeButton() : nullptr;
    const bool realTimeOn = realTime && realTime->isChecked();
    if (realTimeOn)
        realTime->toggle();

    int width = 0, height = 0;
    const uint16_t *result = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
    CExposureSeries *series = g_pCurrentExposureSeries;
    if (result && series && width > 0 && height > 0) {
        for (CExposure *exposure : series->m_Exposures) {
            if (!exposure->m_pImage || exposure->m_bSynthetic || exposure->m_bDark || exposure->m_bFlat ||
                !exposure->m_pImagePrev)
                continue;
            // An exposure whose buffer is not of the result's size keeps its image: the
            // copy would run past its end or leave rows of the old picture.
            if (exposure->m_iWidth != uint32_t(width) || exposure->m_iHeight != uint32_t(height))
                continue;
            std::memcpy(exposure->m_pImage, result, size_t(width) * size_t(height) * 6);
            MP_MT_ResampleRGB16(float(exposure->m_iWidthPrev), float(exposure->m_iHeightPrev),
                                float(exposure->m_iWidthPrev), float(width), float(height), 0.0f, 0.0f, float(width),
                                float(height), exposure->m_pImage, exposure->m_pImagePrev);
        }
        series->UpdateSyntheticExposures();
        for (CExposure *exposure : series->m_Exposures)
            if (exposure->m_bSynthetic && exposure->m_pImage)
                exposure->m_bActive = false;
    }
    resetAreasAfterCopyToSource();
    if (g_MainWindowHooks)
        g_MainWindowHooks->RecalcHDRImage();
    if (realTime && realTime->isChecked() != realTimeOn)
        realTime->toggle();
    if (PreviewModeSwitch::IsOn() == previewMode) {
        if (m_pPostProcessing) {
            m_pPostProcessing->settingsChanged = true;
            emit updateCurrentPostProcessing();
        }
    } else {
        PreviewModeSwitch::Toggle();
    }
    if (g_pImagePreview)
        g_pImagePreview->restoreViewState();
    EndPresetPreviewPauseForPainter();
}

void HDRPostProcessingDockWidget::resetAreasAfterCopyToSource()
{
    m_pStackAllDeactivateButton->click();
    bool optimizerOn = false;
    for (const SOptimizerControl &optimizer : m_Optimizers)
        optimizerOn = optimizerOn || optimizer.button->isChecked();
    if (optimizerOn)
        optimizeAllInActiveButtonClicked();
    if (isVirtualDetailActive())
        resetVirtualDetail();
    if (m_pSelectivePainterActiveButton->isChecked() && g_MainWindowHooks && g_MainWindowHooks->SelectivePainter())
        g_MainWindowHooks->SelectivePainter()->Clear();
    if (m_pStencilActiveButton->isChecked() && g_MainWindowHooks && g_MainWindowHooks->StencilPainter())
        g_MainWindowHooks->StencilPainter()->Reset();
    if (m_pGrainAnalogButton->isChecked())
        m_pGrainAnalogButton->click();
    if (m_pGrainFraktalButton->isChecked())
        m_pGrainFraktalButton->click();
    for (QPushButton *reset : {static_cast<QPushButton *>(m_pFilmTypResetButton),
                               static_cast<QPushButton *>(m_pColorTonesResetButton),
                               static_cast<QPushButton *>(m_pColorSpectrumResetButton),
                               static_cast<QPushButton *>(m_pColorFilterResetButton)})
        if (reset && reset->isEnabled())
            reset->click();
}

void HDRPostProcessingDockWidget::selectivePainterOpenButtonClicked()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iSelectivePaintWindowOpened"), 1);
    ReportUsageEvent("0402_SelectivePainter");
    // Before the painter switches the engine's flags, so the point records the document.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetUndoPointBefore(IMainWindowHooks::EUndoBefore::SelectivePainter);
    selectivePainterOpen(false, false);
}

void HDRPostProcessingDockWidget::selectivePainterOpen(bool bShowTransferWindow, bool bShowTransferDirectOpen)
{
    CSelectivePainter *painter = g_MainWindowHooks ? g_MainWindowHooks->SelectivePainter() : nullptr;
    if (!painter)
        return;
    // The end of the session waits for what the window changed to be marked as work.
    const CDocumentWorkScope painting;
    const bool passBefore = m_pSelectivePainterActiveButton->isChecked();
    // The painter works on the full-size result without the painters' own passes.
    const int selectiveActive = MP_UI_GetSelectivePainterActive();
    MP_UI_SetSelectivePainterActive(0);
    const int stencilActive = MP_UI_GetStencilActive();
    MP_UI_SetStencilActive(0);
    const int flagA = MP_UI_GetPainterFlagA();
    MP_UI_SetPainterFlagA(0);
    const int flagB = MP_UI_GetPainterFlagB();
    MP_UI_SetPainterFlagB(1);
    const int painterOpen = MP_UI_GetPainterOpen();
    MP_UI_SetPainterOpen(1);
    const bool previewMode = RecalculateAtFullSizeForPainter();
    MP_UI_SetSelectivePainterActive(selectiveActive);

    bool result = true;
    // The transfer dialog pastes into the masks before the painter opens, if it does.
    bool changed = bShowTransferWindow;
    if (!bShowTransferWindow) {
        result = painter->Show(-1);
        changed = painter->ChangedTheWork();
    } else {
        CSePa_MaskDescription target;
        const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
        const QSize size(buffer.width, buffer.height);
        SelectivePainterTransfer::CTransfer &transfer = painter->GetTransfer();
        if (buffer.data && buffer.bitsPerPixel == 48)
            target = transfer.Show(1, buffer.data, size, CSelectivePainter::eAllMaskTypes, bShowTransferDirectOpen);
        else if (buffer.data && buffer.bitsPerPixel == 16)
            target = transfer.Show(2, buffer.data, size, CSelectivePainter::eAllMaskTypes, bShowTransferDirectOpen);
        if (target.IsValid())
            result = painter->Show(CSelectivePainter::eAllMaskTypes, target);
    }
    MP_UI_SetPainterOpen(painterOpen);
    MP_UI_SetPainterFlagB(flagB);
    MP_UI_SetPainterFlagA(flagA);
    MP_UI_SetStencilActive(stencilActive);

    m_pSelectivePainterActiveButton->setChecked(true);
    MP_UI_SetSelectivePainterActive(1);
    // At once, however the window ended: the end of the session may come before the
    // result is shown again, and its recovery project must keep what was painted.
    if ((changed || !passBefore) && g_MainWindowHooks)
        g_MainWindowHooks->MarkWorkChanged();
    ShowResultAfterPainter(result, previewMode);
}

void HDRPostProcessingDockWidget::TransferToSelectivePainter(bool mask)
{
    // The shown result at full size; the view comes back as the user left it before the
    // painter takes its own note of it.
    const bool previewMode = PreviewModeSwitch::IsOn();
    if (g_pImagePreview)
        g_pImagePreview->saveViewState();
    if (previewMode)
        PreviewModeSwitch::Toggle();
    int width = 0, height = 0;
    const uint16_t *image = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
    if (image && width > 0 && height > 0) {
        MP_UI_AllocTransferBuffer(width, height, mask ? 16 : 48);
        const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
        if (buffer.data && buffer.width == width && buffer.height == height) {
            if (mask)
                MP_UI_RGB16ToMono16Average(image, buffer.data, width, height);
            else
                std::memcpy(buffer.data, image, size_t(width) * size_t(height) * 6);
        }
    }
    if (PreviewModeSwitch::IsOn() != previewMode)
        PreviewModeSwitch::Toggle();
    if (g_pImagePreview)
        g_pImagePreview->restoreViewState();
    const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
    if (image && buffer.data && buffer.width > 0 && buffer.height > 0)
        selectivePainterOpen(true, true);
}

void HDRPostProcessingDockWidget::selectivePainterOpenTransferImage()
{
    TransferToSelectivePainter(false);
}

void HDRPostProcessingDockWidget::selectivePainterOpenTransferMask()
{
    TransferToSelectivePainter(true);
}
