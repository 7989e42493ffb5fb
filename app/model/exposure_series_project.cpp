// The series' share of a project: its sizes and one exposure as keys, and that
// exposure's image and de-ghost plane as piece files in the project's data folder. A
// series filled by loading holds one photograph and, beside it, synthetic exposures made
// from it; the photograph is what a project keeps, and the synthetic exposures are made
// again from it when they are needed.
//
// Projects come from elsewhere: every key is read typed and bounded, and the stored data
// is checked against the sizes the keys give before a buffer of that size is allocated,
// so that a damaged or hostile project can neither exhaust the memory nor hand on bytes
// of the wrong image.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"
#include "model/buffer_files.h"
#include "model/series_project_image.h"

#include "foundation/progress_service.h"
#include "foundation/project_keys.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "hdr/buffer_probe.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

constexpr uint64_t kMaxPixels = kMaxSeriesPixels;

QString ExposureKey(int position, const char *name)
{
    return QStringLiteral("Exposure%1/").arg(position, 4, 10, QLatin1Char('0')) + QLatin1String(name);
}

QString DataFileName(const char *prefix, int position)
{
    return SeriesProjectDataFileName(prefix, position);
}

void PrintSeparator()
{
    std::printf("____________________________________________________________\n");
}

} // namespace

void CExposureSeries::SaveProject(QSettings *projectSettings, QString dataFolderPath)
{
    HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, tr("Speichere Projektdatei."), 0);
    const int count = int(m_Exposures.size());
    projectSettings->setValue(QStringLiteral("ExposureSeries/Size"), uint32_t(count));
    projectSettings->setValue(QStringLiteral("ExposureSeries/Width"), m_iWidth);
    projectSettings->setValue(QStringLiteral("ExposureSeries/Height"), m_iHeight);
    projectSettings->setValue(QStringLiteral("ExposureSeries/WidthPrev"), m_iWidthPrev);
    projectSettings->setValue(QStringLiteral("ExposureSeries/HeightPrev"), m_iHeightPrev);
    projectSettings->setValue(QStringLiteral("ExposureSeries/ScalingFactor"), MP_UI_GetPreviewScalingFactor());

    const double stamp = MP_GetTimeStamp();
    PrintSeparator();
    std::printf("Save Project\n");
    MP_ClearBuffer();
    CAlignmentThreadSet set(MP_GetMaxBufferCount(int(m_iWidth), int(m_iHeight), 14));
    const QString imageFile = IProject::DataFilePath(dataFolderPath, DataFileName("CMap", 0));
    const QString planeFile = IProject::DataFilePath(dataFolderPath, DataFileName("MWMap", 0));
    QFile::remove(imageFile);
    QFile::remove(planeFile);

    if (count > 0) {
        // The photograph, wherever it stands: a synthetic exposure sorted before it keeps
        // no image of its own, and a project of it alone could not be opened again.
        CExposure *kept = m_Exposures.first();
        for (CExposure *exposure : std::as_const(m_Exposures))
            if (!exposure->m_bSynthetic) {
                kept = exposure;
                break;
            }
        projectSettings->setValue(ExposureKey(0, "FileName"), kept->GetFileName());
        projectSettings->setValue(ExposureKey(0, "FilePath"), kept->GetFilePath());
        projectSettings->setValue(ExposureKey(0, "Active"), kept->m_bActive);
        projectSettings->setValue(ExposureKey(0, "Master"), kept->m_bMaster);
        projectSettings->setValue(ExposureKey(0, "Dark"), kept->m_bDark);
        projectSettings->setValue(ExposureKey(0, "Flat"), kept->m_bFlat);
        projectSettings->setValue(ExposureKey(0, "Synthetic"), kept->m_bSynthetic);
        projectSettings->setValue(ExposureKey(0, "GlobalWeight"), kept->m_fGlobalWeight);
        projectSettings->setValue(ExposureKey(0, "ExposureValue"), kept->m_fExposureValue);
        projectSettings->setValue(ExposureKey(0, "AvgLuminance"), kept->m_fAvgLuminance);
        CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobSaveExposure);
        worker->m_pExposure = kept;
        worker->m_strFile = imageFile;
        worker->m_strFile2 = planeFile;
        worker->m_iPackMode = PP_Host().projectPackMode();
        HDRProgressThread::AddMessage(ProgressSteps::kSaveProject,
                                      tr("Belichtungsreihenbild wird komprimiert") +
                                          QStringLiteral(" ... %1/%2").arg(1).arg(count),
                                      0, 0.75f / float(count));
    }
    HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, tr("Bitte Geduld"), 1);
    set.Run();

    bool failed = false;
    for (const CAlignmentThread *worker : set.Threads()) {
        if (worker->m_iResult == 0)
            continue;
        failed = true;
        const QString text = tr("Dateifehler:") + QLatin1Char(' ') + tr("Eine Datei konnte nicht geschrieben werden");
        HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, text, 2);
        // Which file, and what the system said of it.
        if (!worker->m_strFailure.isEmpty())
            HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, worker->m_strFailure, 2);
        IProject::ReportSaveFailure(text);
    }
    if (!failed)
        HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, tr("Projekt gespeichert"), 0);
    std::printf("%11.4f ms Save Project time\n", MP_GetElapsedMs(stamp));
    std::fflush(stdout);
}

void CExposureSeries::LoadProject(QSettings *projectSettings, QString dataFolderPath)
{
    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Lade Projektdatei."), 0);
    const CProjectKeys keys(*projectSettings);
    const uint32_t count = keys.UInt(QStringLiteral("ExposureSeries/Size"), 0, CProjectKeys::Required);
    if (count == 0)
        return;

    // The sizes: the full size must describe an image, the preview one lie within it;
    // a preview size that does not is made anew from the options, as loading makes it.
    const CProjectKeys::EPresence required = CProjectKeys::Required;
    const uint32_t width = keys.UInt(QStringLiteral("ExposureSeries/Width"), 0, required, 1, uint32_t(kMaxPixels));
    const uint32_t height = keys.UInt(QStringLiteral("ExposureSeries/Height"), 0, required, 1, uint32_t(kMaxPixels));
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels == 0 || pixels > kMaxPixels) {
        IProject::ReportLoadProblem(tr("Die Bilddaten des Projekts konnten nicht gelesen werden."));
        // A key that could not be read has been named already.
        if (pixels > 0)
            IProject::ReportLoadProblem(SeriesStoredImageProblem(dataFolderPath, width, height));
        return;
    }
    uint32_t previewWidth = keys.UInt(QStringLiteral("ExposureSeries/WidthPrev"), 0, required, 1, width);
    uint32_t previewHeight = keys.UInt(QStringLiteral("ExposureSeries/HeightPrev"), 0, required, 1, height);
    if (previewWidth == 0 || previewHeight == 0) {
        float fitWidth = 0.0f, fitHeight = 0.0f;
        // Also sets the engine's preview scaling factor for that size.
        MP_FitToMegapixels(int(width), int(height), MP_UI_GetPreviewSize(), &fitWidth, &fitHeight, nullptr);
        previewWidth = std::max(1u, uint32_t(fitWidth));
        previewHeight = std::max(1u, uint32_t(fitHeight));
    } else {
        // A factor of 0 (the old reading of a missing key) would scale every preview
        // operator to nothing: the stored sizes give it instead.
        const float derived = float(previewWidth) / float(width);
        MP_UI_SetPreviewScalingFactor(
            keys.Float(QStringLiteral("ExposureSeries/ScalingFactor"), derived, required, 0.0001f, 1.0f));
    }

    const double stamp = MP_GetTimeStamp();
    PrintSeparator();
    std::printf("Load Project\n");
    MP_ClearBuffer();

    // A project keeps one exposure, whatever number it names.
    const int position = 0;
    auto exposure = std::make_unique<CExposure>();
    exposure->m_strFileName = keys.String(ExposureKey(position, "FileName"));
    exposure->m_strFilePath = keys.String(ExposureKey(position, "FilePath"));
    exposure->m_bActive = keys.Bool(ExposureKey(position, "Active"), true);
    exposure->m_bMaster = keys.Bool(ExposureKey(position, "Master"), false);
    exposure->m_bDark = keys.Bool(ExposureKey(position, "Dark"), false);
    exposure->m_bFlat = keys.Bool(ExposureKey(position, "Flat"), false);
    exposure->m_bSynthetic = keys.Bool(ExposureKey(position, "Synthetic"), false);
    exposure->m_fGlobalWeight = keys.Float(ExposureKey(position, "GlobalWeight"), 0.5f, required, 0.0f, 1.0f);
    exposure->m_fExposureValue = keys.Float(ExposureKey(position, "ExposureValue"), 0.5f, required, 0.0f, 1.0f);
    exposure->m_fAvgLuminance = keys.Float(ExposureKey(position, "AvgLuminance"), 0.5f, required, 0.0f, 1.0f);
    exposure->m_iWidth = width;
    exposure->m_iHeight = height;
    exposure->m_iWidthPrev = previewWidth;
    exposure->m_iHeightPrev = previewHeight;
    if (exposure->m_strFileName.isEmpty())
        exposure->m_strFileName = FileNameFromPath(exposure->m_strFilePath);

    // A synthetic exposure keeps no image: it is made from a master, which the project
    // does not hold. The stored data must be exactly an image of the named size.
    const QString imageFile = IProject::DataFilePath(dataFolderPath, DataFileName("CMap", position));
    const QString planeFile = IProject::DataFilePath(dataFolderPath, DataFileName("MWMap", position));
    const QString imageProblem =
        exposure->m_bSynthetic ? QString() : SeriesStoredImageProblem(dataFolderPath, width, height);
    if (exposure->m_bSynthetic || !imageProblem.isEmpty()) {
        IProject::ReportLoadProblem(tr("Die Bilddaten des Projekts konnten nicht gelesen werden."));
        if (!imageProblem.isEmpty())
            IProject::ReportLoadProblem(imageProblem);
        return;
    }

    m_iWidth = width;
    m_iHeight = height;
    m_iWidthPrev = previewWidth;
    m_iHeightPrev = previewHeight;
    if (!exposure->Allocate()) {
        HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Projekt could not be loaded"), 2);
        IProject::ReportLoadProblem(tr("Projekt could not be loaded"));
        return;
    }
    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject,
                                  tr("Belichtungsreihenbild wird dekomprimiert") +
                                      QStringLiteral(" ... %1/%2").arg(1).arg(count),
                                  0, 0.8f / float(count));
    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Bitte Geduld"), 1);
    int result = 0;
    {
        CAlignmentThreadSet set(MP_GetMaxBufferCount(int(width), int(height), 14));
        CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobLoadExposure);
        worker->m_pExposure = exposure.get();
        worker->m_strFile = imageFile;
        worker->m_strFile2 = planeFile;
        worker->m_iPackMode = PP_Host().projectPackMode();
        set.Run();
        result = worker->m_iResult;
    }
    if (result & 1) {
        IProject::ReportLoadProblem(tr("Die Bilddaten des Projekts konnten nicht gelesen werden."));
        return;
    }
    // A lost plane leaves zeros (the reader clears what it cannot fill): the photograph
    // is kept without de-ghost corrections.
    if (result & 2)
        IProject::ReportLoadProblem(tr("Die Geisterbildkorrektur des Projekts konnte nicht gelesen werden."));
    if (!exposure->m_bActive) {
        // The only exposure switched off would leave the series without an image.
        exposure->m_bActive = true;
        IProject::ReportLoadProblem(CProjectKeys::InvalidText(ExposureKey(position, "Active")));
    }
    CExposure *added = exposure.release();
    m_Exposures.append(added);
    if (added->m_bMaster)
        m_pMaster = added;

    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Erzeuge Previewbilder"), 0, 0.8f);
    std::printf("%11.4f ms time for Load\n", MP_GetElapsedMs(stamp));
    const double previewStamp = MP_GetTimeStamp();
    {
        CAlignmentThreadSet set(MP_GetMaxBufferCount(int(width), int(height), 1));
        for (CExposure *e : std::as_const(m_Exposures))
            set.AddThread(CAlignmentThread::eJobProjectPreviews)->m_pExposure = e;
        set.Run();
    }
    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Erzeuge synthetische Bilder"), 0, 0.92f);
    UpdateSyntheticExposures();
    HDRProgressThread::AddMessage(ProgressSteps::kLoadProject, tr("Projekt geladen"), 0, 1.0f);
    std::printf("%11.4f ms Zoom Previews\n", MP_GetElapsedMs(previewStamp));
    std::fflush(stdout);
}
