// The one road by which image files become exposures of a series: the files are read in
// parallel, brought to the size of the first one, prepared one after the other and added;
// then the series prepares itself and computes its image. A series that starts empty
// takes one loaded image by this road; its further exposures are synthetic ones.

#include "model/exposure_series.h"

#include "model/image_loader.h"

#include "foundation/progress_service.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_state.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

constexpr uint32_t kAddStep = 0;

// The smallest first image the series takes, on either side.
constexpr uint32_t kMinimumSide = 500;

// Usage event of a list of `count` entries, the empty ones included.
QString AmountEvent(qsizetype count)
{
    if (count <= 1)
        return QStringLiteral("0171_ImageAmount001");
    if (count <= 10)
        return QStringLiteral("%1_ImageAmount%2")
            .arg(170 + count, 4, 10, QLatin1Char('0'))
            .arg(count, 3, 10, QLatin1Char('0'));
    const struct {
        qsizetype upTo;
        const char *event;
    } ranges[] = {
        {15, "0181_ImageAmount015"},  {20, "0182_ImageAmount020"},  {30, "0183_ImageAmount030"},
        {50, "0184_ImageAmount050"},  {100, "0185_ImageAmount100"}, {200, "0186_ImageAmount200"},
        {500, "0187_ImageAmount500"},
    };
    for (const auto &range : ranges)
        if (count <= range.upTo)
            return QLatin1String(range.event);
    return QStringLiteral("0188_ImageAmountMore");
}

// Usage event of a series of that many megapixels.
QString SizeEvent(double megapixels)
{
    const struct {
        double upTo;
        const char *event;
    } ranges[] = {
        {1, "0151_ImageSizeTo001MP"},   {5, "0152_ImageSizeTo005MP"},   {10, "0153_ImageSizeTo010MP"},
        {15, "0154_ImageSizeTo015MP"},  {20, "0155_ImageSizeTo020MP"},  {30, "0156_ImageSizeTo030MP"},
        {50, "0157_ImageSizeTo050MP"},  {100, "0158_ImageSizeTo100MP"}, {200, "0159_ImageSizeTo200MP"},
        {500, "0160_ImageSizeTo500MP"},
    };
    for (const auto &range : ranges)
        if (megapixels <= range.upTo)
            return QLatin1String(range.event);
    return QStringLiteral("0161_ImageSizeMoreMP");
}

QString NotEnoughMemory()
{
    return QCoreApplication::translate("IExposure", "Es steht nicht genug Arbeitsspeicher zur Verfügung.");
}

} // namespace

void CExposureSeries::LoadFiles(VecSExp &files)
{
    HDRProgressThread::RegisterStep(ProgressSteps::kLoadImage);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Ladevorgang"));
    if (!AcquireReserve()) {
        HDRProgressThread::AddMessage(ProgressSteps::kPrepare, NotEnoughMemory(), 2);
        ReleaseReserve();
        return;
    }
    const qsizetype countBefore = m_Exposures.size();
    const qsizetype n = files.size();
    m_DamagedFileReports.clear();
    const bool log = MP_UI_GetLogOutput() != 0;
    const bool batch = MP_UI_GetBatchMode() != 0;
    IPostProcessingHost &host = PP_Host();

    CImageLoader loader;
    for (const SExp &entry : std::as_const(files))
        if (!entry.strFilePath.isEmpty())
            loader.AddFile(entry.strFilePath, true);
    loader.Run();
    if (!batch)
        host.reportUsageEvent(AmountEvent(n));

    HDRProgressThread::RegisterStep(ProgressSteps::kPrepare);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bildvorbereitung"));
    // The first image fixes the size; later ones near it in area and aspect are brought
    // to it exactly, so that a series of slightly different crops still fits together.
    int fixedWidth = -1, fixedHeight = -1;
    size_t r = 0;
    bool stoppedEarly = false;
    for (qsizetype k = 0; k < n; ++k) {
        SExp &entry = files[k];
        if (entry.strFilePath.isEmpty())
            continue;
        HDRProgressThread::AddMessage(
            ProgressSteps::kPrepare, FileNameFromPath(entry.strFilePath) + QStringLiteral(": ") + tr("Bild wird vorbereitet"), 0,
            float(k + 1) / float(n));
        FIBITMAP *bitmap = r < loader.m_vBitmaps.size() ? loader.m_vBitmaps[r] : nullptr;
        const int width = bitmap ? int(FreeImage_GetWidth(bitmap)) : 0;
        const int height = bitmap ? int(FreeImage_GetHeight(bitmap)) : 0;
        float quotient = 1.0f, fixedAspect = 1.0f, aspect = 1.0f;
        // An unreadable file has no size to compare.
        if ((fixedWidth > 0 || fixedHeight > 0) && width > 0 && height > 0) {
            quotient = float(double(fixedWidth) * double(fixedHeight) / (double(width) * double(height)));
            fixedAspect = float(fixedWidth) / float(std::max(1, fixedHeight));
            aspect = float(width) / float(std::max(1, height));
        }
        if (log) {
            std::printf("Size Fixed: %d,%d - Actual: %d,%d\n", fixedWidth, fixedHeight, width, height);
            std::printf("  Quotient: %f -> Scale: %d -> Aspect fixed: %f - Actual: %f\n", double(quotient), -1,
                        double(fixedAspect), double(aspect));
        }
        const bool toFixedSize = fixedWidth > 0 && fixedHeight > 0 && quotient >= 0.5f && quotient <= 2.0f &&
                                 std::fabs(fixedAspect - aspect) < 0.25f;
        const bool read = bitmap != nullptr;
        bitmap = RescaleImage(bitmap, -1.0f, toFixedSize ? fixedWidth : -1, toFixedSize ? fixedHeight : -1);
        if (read && !bitmap)
            HDRProgressThread::AddMessage(ProgressSteps::kLoadImage,
                                          FileNameFromPath(entry.strFilePath) + QStringLiteral(": ") +
                                              tr("Das Bild ist für seine Länge zu schmal."),
                                          2);
        entry.pBitmap = bitmap;
        if (fixedWidth < 0 && fixedHeight < 0 && bitmap) {
            fixedWidth = int(FreeImage_GetWidth(bitmap));
            fixedHeight = int(FreeImage_GetHeight(bitmap));
        }
        entry.fPreviewLuminance = r < loader.m_vPreviewLuminances.size() ? loader.m_vPreviewLuminances[r] : -1.0f;
        const QStringList damage = r < loader.m_vDamage.size() ? loader.m_vDamage[r] : QStringList();
        const QString failure = r < loader.m_vFailures.size() ? loader.m_vFailures[r] : QString();
        ++r;
        if (!read && !failure.isEmpty()) {
            // The loader found why the file gave no picture; the user is told that.
            HDRProgressThread::AddMessage(ProgressSteps::kLoadImage,
                                          FileNameFromPath(entry.strFilePath) + QStringLiteral(": ") + failure, 2);
            continue;
        }
        const qsizetype countNow = m_Exposures.size();
        const bool full = AddExposure(entry);
        if (m_Exposures.size() > countNow)
            for (const QString &message : damage)
                m_DamagedFileReports << FileNameFromPath(entry.strFilePath) + QStringLiteral(": ") + message;
        if (full) {
            // Said once: AddExposure has said it when it refused the file itself, and
            // nothing is refused when this was the last file.
            if (m_Exposures.size() > countNow && r < loader.m_vBitmaps.size())
                HDRProgressThread::AddMessage(ProgressSteps::kPrepare,
                                              tr("Die maximale Anzahl ladbarer Bilddateien ist erreicht."), 1);
            stoppedEarly = true;
            break;
        }
    }
    if (stoppedEarly) {
        int left = 0;
        for (size_t i = r; i < loader.m_vBitmaps.size(); ++i) {
            if (loader.m_vBitmaps[i]) {
                FreeImage_Unload(loader.m_vBitmaps[i]);
                loader.m_vBitmaps[i] = nullptr;
                ++left;
            }
        }
        if (left > 0)
            HDRProgressThread::AddMessage(ProgressSteps::kPrepare, tr("Es konnten nicht alle Bilder geladen werden."), 2);
    }

    UpdateMaster();
    if (m_Exposures.size() > countBefore) {
        SortExposures();
        // Given back before the series' own work, which needs the memory.
        ReleaseReserve();
        PrepareSeries(nullptr);
        host.addStatistic(QStringLiteral("m_iLargestImageLoaded"), int(qint64(m_iWidth) * m_iHeight));
        if (!batch)
            host.reportUsageEvent(SizeEvent(double(m_iWidth) * double(m_iHeight) / 1000000.0));
        CalcHDRImage(false, true);
    } else {
        ReleaseReserve();
    }
}

bool CExposureSeries::AddExposure(const SExp &entry)
{
    const auto full = [this] { return m_Exposures.size() == kLoadedFileLimit; };
    if (full()) {
        HDRProgressThread::AddMessage(kAddStep, tr("Die maximale Anzahl ladbarer Bilddateien ist erreicht."), 1);
        FreeImage_Unload(entry.pBitmap);
        return true;
    }
    auto exposure = std::make_unique<CExposure>();
    // Load has reported the missing image; the bitmap, if any, goes too.
    if (!exposure->Load(entry.strFilePath, entry.pBitmap)) {
        FreeImage_Unload(entry.pBitmap);
        return full();
    }
    const QString name = FileNameFromPath(entry.strFilePath);
    if (m_Exposures.isEmpty()) {
        if (exposure->m_iWidth < kMinimumSide || exposure->m_iHeight < kMinimumSide) {
            HDRProgressThread::AddMessage(
                ProgressSteps::kLoadImage, name + QStringLiteral(": ") + tr("Die geladene Bilddatei hat eine zu geringe Auflösung."),
                2);
            FreeImage_Unload(entry.pBitmap);
            return full();
        }
        m_iWidth = exposure->m_iWidth;
        m_iHeight = exposure->m_iHeight;
        m_iWidthPrev = exposure->m_iWidthPrev;
        m_iHeightPrev = exposure->m_iHeightPrev;
    } else {
        if (MP_UI_GetLogOutput())
            std::printf("  Size Match (Series - New Image): %u,%u - %u,%u\n", m_iWidth, m_iHeight, exposure->m_iWidth,
                        exposure->m_iHeight);
        if (exposure->m_iWidth != m_iWidth || exposure->m_iHeight != m_iHeight) {
            HDRProgressThread::AddMessage(
                ProgressSteps::kLoadImage, name + QStringLiteral(": ") + tr("Die geladene Bilddatei hat nicht die passene Auflösung."),
                2);
            FreeImage_Unload(entry.pBitmap);
            return full();
        }
    }
    if (exposure->Prepare(entry.pBitmap, entry.fPreviewLuminance))
        m_Exposures.append(exposure.release());
    else
        HDRProgressThread::AddMessage(ProgressSteps::kPrepare, NotEnoughMemory(), 2);
    return full();
}
