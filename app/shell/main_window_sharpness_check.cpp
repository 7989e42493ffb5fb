// The sharpness check of light frames before they are stacked: every frame is loaded in
// batches on worker threads and measured on the GUI thread, the statistics go to standard
// output and to "Stacking_log.txt" beside the first frame, the user picks a limit and the
// frames below it leave the list. Both answers are remembered in the stacking options.

#include "shell/main_window.h"

#include "shell/decision_boxes.h"
#include "shell/frame_stacking.h"
#include "shell/sharpness_statistics.h"

#include "files/bitmap_conversion.h"
#include "model/alignment_thread.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_estimates.h"
#include "files/image_file_reading.h"
#include "foundation/progress_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr uint32_t kCheckStep = 1;

// The text goes through a "%s" argument and is never the format itself, so a percent sign in a
// frame's path prints as it is.
void PrintLine(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

// 1 check, 0 no check (or closed), or cancel.
int AskSharpnessCheck()
{
    CDecisionBox box(
        QCoreApplication::translate("CExposureSeries", "Schärfe-Prüfung berechnen?"),
        QCoreApplication::translate("CExposureSeries", "Möchten Sie eine Schärfeprüfung berechnen lassen?"), 180);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "Schärfe prüfen"), 1, true);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "keine Prüfung"), 0);
    box.AddCancel(QCoreApplication::translate("CExposureSeries", "Abbrechen"));
    // The caller gets the number given to the choice taken; 0 and 1 are stored as the answer,
    // while CDecisionBox::kCancel has to stay apart from both because it ends the whole operation.
    return box.Ask(0);
}

// A limit choice of ESharpnessLimit, 0 when closed, or cancel. The question is followed
// by how many frames reach each limit and where the report is, in every language, since
// the choice makes no sense without them.
int AskSharpnessLimit(const SSharpnessStatistics &s, int frames, const QString &reportPath)
{
    // The arg calls belong to the second text only. Each one fills the lowest marker still left,
    // so a translation may move %1 to %9 about but needs all nine. The path comes last: a folder
    // name holding something like "%3" would otherwise be filled by a later number.
    const QString question =
        QCoreApplication::translate("CExposureSeries", "Welche Schärfegrenze möchten Sie festlegen?") +
        QStringLiteral("\n\n") +
        QCoreApplication::translate("CExposureSeries", "Sigma: %1 von %2 Bildern erreichen sie\n90%: %3 von %4 "
                                                       "Bildern\n50%: %5 von %6 Bildern\n10%: %7 von %8 "
                                                       "Bildern\n\nDer ganze Bericht steht in %9")
            .arg(s.kSigma)
            .arg(frames)
            .arg(s.k90)
            .arg(frames)
            .arg(s.k50)
            .arg(frames)
            .arg(s.k10)
            .arg(frames)
            .arg(reportPath);
    CDecisionBox box(QCoreApplication::translate("CExposureSeries", "Schärfegrenze festlegen"), question, 160);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "Sigma"), eSharpnessSigma, true);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "90%"), eSharpnessT90);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "50%"), eSharpnessT50);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "10%"), eSharpnessT10);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "nicht entfernen"), eSharpnessKeepAll);
    box.AddCancel(QCoreApplication::translate("CExposureSeries", "Abbrechen"));
    return box.Ask(0);
}

// The measures of each frame: sharpness and brightness; a frame that cannot be loaded or
// converted keeps sharpness 0, below every positive limit.
struct SFrameMeasures {
    std::vector<float> sharpness;
    std::vector<float> luminance;
};

// Both vectors run parallel to the first count entries of frames. Loading runs in parallel,
// measuring one frame after another, and at most one batch of bitmaps is held at a time. workers
// must be at least 1, since it is used as a divisor.
SFrameMeasures MeasureFrames(const QStringList &frames, int count, int workers, int progressDelay)
{
    // A luminance of -1 stands until the load thread's preview value replaces it; the estimate
    // made from the converted pixels then replaces that one. A frame that fails to convert
    // therefore still carries the preview value.
    SFrameMeasures measures{std::vector<float>(size_t(count), 0.0f), std::vector<float>(size_t(count), -1.0f)};
    HDRProgressThread progress(1, progressDelay);
    HDRProgressThread::RegisterStep(kCheckStep);
    const QString title = QCoreApplication::translate("ProgressWindowTitle", "Schärfeprüfung der Bildsequenz");
    float fraction = 0.0f;
    HDRProgressThread::SetTitle(title);
    HDRProgressThread::SetProgress(kCheckStep, fraction);
    // The shares of one frame add up to 1: 0.02 when queued, 0.48 when loaded, 0.5 when measured.
    // With 4 frames each one moves the bar by 0.25. A new stage has to take its share from these.
    const auto advance = [&](float share) {
        fraction += share / float(count);
        HDRProgressThread::SetProgress(kCheckStep, fraction);
    };
    for (int i = 0; i < count; ++i) {
        HDRProgressThread::SetTitle(title + QString::asprintf(" - %d/%d", i, count));
        // Work is done only where a batch begins; the other passes just change the title. With 4
        // workers and 10 frames the batches begin at 0, 4 and 8, and the last one holds 2 frames.
        if (i % workers != 0)
            continue;
        const int batch = std::min(workers, count - i);
        MP_ClearBuffer();
        std::printf("\n");
        std::vector<FIBITMAP *> bitmaps(size_t(batch), nullptr);
        {
            // The set lives only in this block, so the bitmap pointers are copied out before it
            // goes. From then on this function owns them and unloads each one after measuring.
            CAlignmentThreadSet loads(workers);
            for (int j = 0; j < batch; ++j) {
                loads.AddThread(CAlignmentThread::eJobLoadImage)->m_strPath = frames[i + j];
                advance(0.02f);
            }
            // The results are read directly after this call, in the order the jobs were added, so
            // that job j belongs to frame i + j.
            loads.Run();
            for (int j = 0; j < batch; ++j) {
                bitmaps[size_t(j)] = loads.Threads()[j]->m_pBitmap;
                measures.luminance[size_t(i + j)] = loads.Threads()[j]->m_fPreviewLuminance;
                advance(0.48f);
            }
        }
        for (int j = 0; j < batch; ++j) {
            // The returned bitmap takes the place of the loaded one and is the one unloaded below.
            // A null result skips the measuring, yet the progress still moves on.
            FIBITMAP *bitmap = AutoRotateByExif(bitmaps[size_t(j)]);
            if (bitmap) {
                const int width = int(FreeImage_GetWidth(bitmap)), height = int(FreeImage_GetHeight(bitmap));
                // Three 16-bit values per pixel: 6000 x 4000 pixels need 72,000,000 values or 144
                // MB. The product is formed in size_t so that it does not overflow an int, and a
                // failed allocation gives null, which leaves this frame unmeasured without ending
                // the check.
                const std::unique_ptr<uint16_t[]> image(
                    width > 0 && height > 0 ? new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]
                                            : nullptr);
                if (image && ConvertFiBitmapToRGB48(bitmap, image.get(), true)) {
                    // The estimates' own timing lines would flood the output.
                    const int logOutput = MP_UI_GetLogOutput();
                    MP_UI_SetLogOutput(0);
                    const double stamp = MP_GetTimeStamp();
                    measures.sharpness[size_t(i + j)] =
                        MP_EstimateSharpenImageCompare(width, height, 1, image.get(), 7);
                    std::printf("CalcSharpnessValue: %d ms\n", int(MP_GetElapsedMs(stamp)));
                    measures.luminance[size_t(i + j)] = MP_EstimateGamma(width, height, image.get());
                    MP_UI_SetLogOutput(logOutput);
                }
                FreeImage_Unload(bitmap);
            }
            advance(0.5f);
        }
    }
    HDRProgressThread::SetTitle(title);
    // Adding up many small float shares may end slightly off 1, so the end is set outright.
    HDRProgressThread::SetProgress(kCheckStep, 1.0f);
    std::fflush(stdout);
    return measures;
}

// The report beside the first frame; nothing when it cannot be written.
void WriteReportFile(const QString &path, const QStringList &lines)
{
    std::printf("Writing Logile: %s\n", path.toLocal8Bit().constData());
    std::fflush(stdout);
    // With the earlier report removed first, a failed open does not leave old figures to be taken
    // for this run's.
    QFile::remove(path);
    QFile report(path);
    if (!report.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    for (const QString &line : lines)
        report.write(line.toLocal8Bit() + "\r\n");
}

} // namespace

// False means only that one of the two questions was cancelled, and the list is then unchanged.
// True means the stacking may go on, whether or not frames were checked or removed.
bool HDRMainWindow::CheckLightFrameSharpness(QStringList &frames, int storedCheck, int storedLimit, bool useLast)
{
    int check = storedCheck;
    // A negative stored value counts as no answer yet. The stored answer is used unasked only when
    // useLast is set as well.
    if (check < 0 || !useLast) {
        check = AskSharpnessCheck();
        if (check == CDecisionBox::kCancel)
            return false;
    }
    // Stored before the measuring, so this answer stays remembered even if the limit question is
    // cancelled later.
    StoreStackingAnswer(QLatin1String(kSharpnessCheckKey), check);
    if (check == 0)
        return true;

    // Frames beyond kMaxStackFrames are neither measured nor removed; they stay at the end of the
    // list.
    const int count = int(std::min<qsizetype>(kMaxStackFrames, frames.size()));
    const int workers = std::clamp(MP_UI_GetThreadCount(), 1, 64);
    const SFrameMeasures measures = MeasureFrames(frames, count, workers, GetProgressDelay());

    std::vector<float> norms(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float sharpness = measures.sharpness[size_t(i)], luminance = measures.luminance[size_t(i)];
        norms[size_t(i)] = SharpnessNorm(sharpness, luminance);
        PrintLine(QString::asprintf("% 4d - Sharp: %7.5f - Lum: %7.5f - Norm: %8.5f", i + 1, double(sharpness),
                                    double(luminance), double(norms[size_t(i)])) +
                  QStringLiteral(" - ") + frames[i]);
    }
    // The lines printed above show the norms before this call. The statistics, the report and the
    // comparison with the limit all use them after it, so it has to come first.
    NormaliseToLargest(norms);
    const SSharpnessStatistics statistics = CalcSharpnessStatistics(norms);
    const QStringList report = SharpnessReportLines(statistics, norms, frames.mid(0, count));
    for (const QString &line : report)
        PrintLine(line);
    // Cut at the last forward slash: "/data/m31/a.tif" gives "/data/m31/Stacking_log.txt".
    const QString reportPath =
        frames.first().left(frames.first().lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/Stacking_log.txt");
    // Written before the limit question, which tells the user where to read it.
    WriteReportFile(reportPath, report);

    int choice = storedLimit;
    if (choice < 0 || !useLast) {
        choice = AskSharpnessLimit(statistics, count, reportPath);
        if (choice == CDecisionBox::kCancel)
            return false;
    }
    StoreStackingAnswer(QLatin1String(kSharpnessLimitKey), choice);
    if (choice < 1)
        return true;

    const float limit = SharpnessLimit(statistics, choice);
    PrintLine(QString::asprintf("Sharpen Percentil: %7.5f", double(limit)));
    // Listed before anything is removed, while i still names the same frame in norms, measures and
    // frames.
    for (int i = 0; i < count; ++i)
        if (norms[size_t(i)] < limit)
            PrintLine(QString::asprintf("Remove: % 3d - Lum: %7.5f - Norm: %8.5f", i + 1,
                                        double(measures.luminance[size_t(i)]), double(norms[size_t(i)])) +
                      QStringLiteral(" - ") + frames[i]);
    // Backwards, because a removal shifts the entries behind it: going forwards, removing index 1
    // would move frame 3 to index 2, away from its norm. A norm equal to the limit stays. The size
    // test keeps the list from becoming empty; if all of 3 frames lie below the limit, 2 and 1 go
    // and frame 0 stays.
    for (int i = count - 1; i >= 0; --i)
        if (norms[size_t(i)] < limit && frames.size() >= 2 && i < frames.size())
            frames.removeAt(i);
    PrintLine(QString(105, QLatin1Char('-')));
    for (qsizetype i = 0; i < frames.size(); ++i)
        PrintLine(QString::asprintf("% 3d - ", int(i + 1)) + QStringLiteral(" - ") + frames[i]);
    std::fflush(stdout);
    return true;
}
