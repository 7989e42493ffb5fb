// The images docks and tool windows work on, chosen by the preview mode and the work
// stage; and the filter plug-in mode, in which the program edits exactly the image a host
// handed over and refuses whatever would change its size, load other images or send the
// result elsewhere.

#include "shell/main_window.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "postprocessing/post_processing_dock.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"
#include "pipeline/run_stamp.h"
#include "pipeline/selective_painter_stage.h"
#include "selectivepainter/selective_painter.h"
#include "tools/stencil_painter.h"
#include "views/focus_peaking.h"

#include "core/stencils.h"

#include <QAction>

#include <algorithm>

#include <cstdio>
#include <iterator>

namespace
{

uint16_t *NoImage(int *width, int *height)
{
    *width = 0;
    *height = 0;
    return nullptr;
}

} // namespace

bool HDRMainWindow::IsExposureStage() const
{
    // The stage is the dock set on show: the exposure dock stands for the exposure stage,
    // also when a post-processing is still current from before (the series analysis
    // returns to the exposures that way). Asked of the window rather than the screen, so
    // that a minimised or not yet shown window is in the stage its docks say. Without
    // the dock a document is in the exposure stage until a post-processing is current.
    // The hidden interface hides the docks of either stage; the stage is the one it began in.
    if (m_pExposureSeriesDock && showFullscreenAct && showFullscreenAct->isChecked())
        return m_bVisibleBeforeFullscreen[0];
    if (m_pExposureSeriesDock)
        return m_pExposureSeriesDock->isVisibleTo(this);
    return m_pCurrentPostProcessing == nullptr;
}

uint16_t *HDRMainWindow::SeriesImageOfMode(int *width, int *height) const
{
    if (!m_pExposureSeries)
        return NoImage(width, height);
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    *width = int(preview ? m_pExposureSeries->m_iWidthPrev : m_pExposureSeries->m_iWidth);
    *height = int(preview ? m_pExposureSeries->m_iHeightPrev : m_pExposureSeries->m_iHeight);
    return preview ? m_pExposureSeries->m_pImagePrev : m_pExposureSeries->m_pImage;
}

uint16_t *HDRMainWindow::GetCurrentImage(int *width, int *height) const
{
    uint16_t *image = SeriesImageOfMode(width, height);
    if (!m_pExposureSeries || IsExposureStage())
        return image;
    return CPostProcessing::GetResultBuffer();
}

uint16_t *HDRMainWindow::GetSeriesImage(int *width, int *height) const
{
    return SeriesImageOfMode(width, height);
}

uint16_t *HDRMainWindow::GetMasterImage(int *width, int *height) const
{
    const CExposure *master = m_pExposureSeries ? m_pExposureSeries->m_pMaster : nullptr;
    if (!master)
        return NoImage(width, height);
    // The series' size: the master's own may differ before the series is prepared.
    SeriesImageOfMode(width, height);
    return CProgramState::Instance()->m_bPreviewMode ? master->m_pImagePrev : master->m_pImage;
}

uint16_t *HDRMainWindow::GetPostProcessingResult(int *width, int *height) const
{
    if (!m_pExposureSeries || IsExposureStage() || !m_pCurrentPostProcessing)
        return NoImage(width, height);
    const QSize size = CPostProcessing::GetResultSize();
    *width = size.width();
    *height = size.height();
    return CPostProcessing::GetResultBuffer();
}

const uint16_t *HDRMainWindow::GetScreenResult(int *width, int *height) const
{
    return GetPostProcessingResult(width, height) ? CPostProcessing::GetScreenResultBuffer() : nullptr;
}

void HDRMainWindow::CreateImagePixmap(QPixmap &pixmap, const uint16_t *image, int width, int height)
{
    if (image && width > 0 && height > 0)
        pixmap = CreatePixmapFromRGB48(image, uint32_t(width), uint32_t(height), width, height);
}

void HDRMainWindow::calcFocusPeakingOverlay(uint16_t *image, int width, int height, int threshold)
{
    MP_UI_CalcFocusPeakingOverlay(width, height, image, 0, 0, 255, threshold);
}

void HDRMainWindow::runSelectivePainter(uint16_t *image, int width, int height)
{
    // A painter never built holds no masks: its pass would leave the picture as it is.
    if (!m_pSelectivePainter)
        return;
    int seriesWidth = 0;
    int seriesHeight = 0;
    const uint16_t *series = GetSeriesImage(&seriesWidth, &seriesHeight);
    PP_RunSelectivePainter(m_pSelectivePainter->GetCalcParameters(), image, width, height, series, seriesWidth,
                           seriesHeight);
}

void HDRMainWindow::applyStencils(uint16_t *image, int width, int height)
{
    if (m_pStencilPainter && image && width > 0 && height > 0)
        m_pStencilPainter->ApplyStencils(image, width, height);
}

void HDRMainWindow::feedRunStamp(PP_RunStamp &stamp, bool painterPass, bool stencilPass)
{
    if (painterPass && m_pSelectivePainter) {
        int seriesWidth = 0;
        int seriesHeight = 0;
        const uint16_t *series = GetSeriesImage(&seriesWidth, &seriesHeight);
        PP_FeedSelectivePainterStamp(stamp, m_pSelectivePainter->GetCalcParameters(), series, seriesWidth,
                                     seriesHeight);
    } else {
        stamp.value(0);
    }
    // Only the corrections in use are copied; an empty table leaves the picture as it is.
    const SStencilList *stencils = stencilPass && m_pStencilPainter ? &m_pStencilPainter->GetStencilList() : nullptr;
    const int count = stencils ? std::clamp(int(stencils->count), 0, MP_MAX_STENCILS) : 0;
    stamp.value(count);
    if (count > 0) {
        stamp.add(stencils->dstX, sizeof(float) * size_t(count));
        stamp.add(stencils->dstY, sizeof(float) * size_t(count));
        stamp.add(stencils->srcX, sizeof(float) * size_t(count));
        stamp.add(stencils->srcY, sizeof(float) * size_t(count));
        stamp.add(stencils->radius, sizeof(float) * size_t(count));
    }
}

bool HDRMainWindow::IsFilterPluginMode() const
{
    return m_sPluginType == QLatin1String("FILTER");
}

void HDRMainWindow::SetImportApplication(const QString &application, const QString &pluginType)
{
    m_sImportApplication = application;
    // The HDR operator and post-processing docks show their host controls by these two.
    if (m_pHDROperatorDock)
        m_pHDROperatorDock->SetImportApplication(application, pluginType);
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->SetImportApplication(application, pluginType);
    std::printf("Set ImportApplication: %s\n", application.toLatin1().constData());
    std::fflush(stdout);
}

void HDRMainWindow::SetPluginHandOver(const QString &sourcePath, const QString &pluginType, const QString &exportImage,
                                      const QString &exportPath)
{
    m_sSourcePath = sourcePath;
    SetPluginType(pluginType);
    m_sExportImage = exportImage;
    m_sExportPath = exportPath;
    UpdateWindowTitle();
}

void HDRMainWindow::SetPluginType(const QString &pluginType)
{
    m_sPluginType = pluginType;
    // The host gets its picture back at the size it sent: loading must not rescale it.
    CProgramState::Instance()->m_bFilterPluginMode = IsFilterPluginMode();
}

void HDRMainWindow::ShowFilterPluginRefusal(int type)
{
    static const char *const kMessages[] = {
        QT_TR_NOOP("Veränderungen an der Bildgröße können im Filter-Plugin-Modus nicht ausgeführt werden."),
        QT_TR_NOOP("Neue Bilddaten können im Filter-Plugin-Modus nicht eingeladen werden."),
        QT_TR_NOOP("Die Stapelverarbeitung kann im Filter-Plugin-Modus nicht gestartet werden."),
        QT_TR_NOOP("Bildbrowser können im Filter-Plugin-Modus nicht verwendet werden."),
        QT_TR_NOOP("Bilddaten aus dem Filter-Plugin können nicht im Stand-Alone-Modus geladen werden. Bitte "
                   "schließen Sie den Stand-Alone-Modus."),
        QT_TR_NOOP("Während des Filter-Plugin-Modus können Bilddaten nur exklusiv an das Filter-Plugin versandt "
                   "werden."),
    };
    if (type < 0 || type >= int(std::size(kMessages)))
        return;
    HDRMessageBox box(this, QMessageBox::Information, tr("Info"), tr(kMessages[type]), QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
