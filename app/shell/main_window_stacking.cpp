// Image stacking: a sequence of photographs of one scene, chosen by the user as bias,
// dark, flat or light frames, averaged into one master frame. Light frames may first be
// checked for sharpness (main_window_sharpness_check.cpp); each is matched to the first
// light frame in brightness and orientation and aligned to it (light_frame_matching.h).
// The frames are read and aligned in batches on worker threads, so that only a batch's
// bitmaps and 16-bit copies are in memory at once; their sums are kept in 32 bits and
// divided once at the end. The user saves the average in one or more formats; the
// answers to the questions are remembered in "laststackingoptions.ini".
//
// Bias, dark and flat frames are only averaged: no light frame is calibrated with them.

#include "shell/main_window.h"

#include "shell/decision_boxes.h"
#include "shell/frame_stacking.h"
#include "shell/light_frame_matching.h"
#include "shell/save_formats.h"

#include "files/bitmap_conversion.h"
#include "model/alignment_thread.h"
#include "model/raw_import_settings.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "files/freeimage_files.h"
#include "files/image_file_reading.h"
#include "files/image_writer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"
#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/progress_service.h"
#include "hdr/align_settings.h"
#include "options/options_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Turns a chosen list of photographs into one averaged image on disk and offers to load it.
// loadAndStackImages has an open series closed and calls StackImageSequence, which asks the
// questions, sets the engine up, lets CStackingBatches read and sum the frames, and hands the
// average to SaveStackedResult. The engine and the options model are shared with the rest of the
// program, so the luminance weights, the log output and the bitmap size are noted before the run
// and put back after it. An empty path handed back means that there is nothing to load.
constexpr uint32_t kStackStep = 1;
const QString kStackingFormatFile = QStringLiteral("lastsaveformat.ini");
const QString kStackFormatKey = QStringLiteral("lastSavedStackFormat");

QString StackingTempFolder()
{
    return QDir::tempPath() + QStringLiteral("/SorvaneStacking/");
}

// Uses fputs, not printf, because the text can hold a folder name: a percent sign in it would
// otherwise be read as a format. The flush keeps the line in step with the other printouts.
void Print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// The remembered answers of the options file; -1 where a key is missing.
struct SStoredAnswers {
    // Number of known keys found in the file. Above zero, the user is offered the last settings; a
    // missing file leaves it at 0 and that question is skipped.
    int present = 0;
    int kind = -1;
    int sharpnessCheck = -1;
    int sharpnessLimit = -1;
};

SStoredAnswers ReadStoredAnswers(const QSettings &options)
{
    SStoredAnswers stored;
    for (const char *key : kStackingOptionKeys) {
        const QString name = QLatin1String(key);
        if (!options.contains(name))
            continue;
        // Counted before the names are compared, so a listed key that has no field here still
        // makes the last settings available.
        ++stored.present;
        if (name == QLatin1String(kStackKindKey))
            stored.kind = options.value(name).toInt();
        else if (name == QLatin1String(kSharpnessCheckKey))
            stored.sharpnessCheck = options.value(name).toInt();
        else if (name == QLatin1String(kSharpnessLimitKey))
            stored.sharpnessLimit = options.value(name).toInt();
    }
    return stored;
}

// 1 "Letzte Einstellungen", 0 "Neue Einstellungen" (or closed), cancel.
int AskUseLastSettings()
{
    // The three outcomes must stay distinct: the caller compares with CDecisionBox::kCancel first
    // and then takes only 1 as a yes, so closing the box leads to the new settings and does not
    // end the run.
    CDecisionBox box(
        QCoreApplication::translate("CExposureSeries", "Letzte Einstellungen verwenden"),
        QCoreApplication::translate("CExposureSeries",
                                    "Möchten Sie die letzten Einstellungen des Stacking-Moduls erneut verwenden?"),
        220);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "Letzte Einstellungen"), 1, true);
    box.AddChoice(QCoreApplication::translate("CExposureSeries", "Neue Einstellungen"), 0);
    box.AddCancel(QCoreApplication::translate("CExposureSeries", "Abbrechen"));
    return box.Ask(0);
}

// The frame kind 1 to 4, 0 when closed, or cancel.
int AskFrameKind()
{
    CDecisionBox box(QCoreApplication::translate("CExposureSeries", "Bildsequenz stapeln"),
                     QCoreApplication::translate("CExposureSeries", "Welche Art von Bildern wollen Sie stapeln?"), 120);
    // Appends a rule to the button's style sheet instead of setting a new one, so the look given
    // by AddChoice or AddCancel survives. For 120 the added rule is "QPushButton {
    // min-width:120px; }".
    const auto widen = [](QPushButton *button, int width) {
        button->setStyleSheet(button->styleSheet() +
                              GUI::ReplaceStyleTags(QStringLiteral("QPushButton { min-width:%1px; }").arg(width)));
    };
    widen(box.AddChoice(QCoreApplication::translate("CExposureSeries", "Biasframes"), eStackBias), 120);
    widen(box.AddChoice(QCoreApplication::translate("CExposureSeries", "Darkframes"), eStackDark), 120);
    widen(box.AddChoice(QCoreApplication::translate("CExposureSeries", "Flatframes"), eStackFlat), 120);
    widen(box.AddChoice(QCoreApplication::translate("CExposureSeries", "Lightframes"), eStackLight), 150);
    widen(box.AddCancel(QCoreApplication::translate("CExposureSeries", "Abbrechen")), 150);
    return box.Ask(0);
}

QString FileDialogCaption(int kind)
{
    switch (kind) {
    case eStackBias:
        return HDRMainWindow::tr("BIASframes auswählen");
    case eStackDark:
        return HDRMainWindow::tr("DARKframes auswählen");
    case eStackFlat:
        return HDRMainWindow::tr("FLATframes auswählen");
    default:
        return HDRMainWindow::tr("LIGHTframes auswählen");
    }
}

// "_" and the master word of the kind; none for kind 5.
QString MasterSuffix(int kind)
{
    switch (kind) {
    case eStackBias:
        return QLatin1Char('_') + HDRMainWindow::tr("Masterbias");
    case eStackDark:
        return QLatin1Char('_') + HDRMainWindow::tr("Masterdark");
    case eStackFlat:
        return QLatin1Char('_') + HDRMainWindow::tr("Masterflat");
    case eStackLight:
        return QLatin1Char('_') + HDRMainWindow::tr("Masterlight");
    default:
        return QString();
    }
}

// Seconds spent per stage, for the report after the last batch.
struct STimings {
    // The fields are sums of milliseconds over all batches; PrintTimingReport divides by 1000 when
    // it prints them.
    double loadMs = 0.0;
    double exifMs = 0.0;
    double convertMs = 0.0;
    double alignmentMs = 0.0;
    double memoryMs = 0.0;
};

// Runs the work and adds its duration to the sum. The time is added by a destructor, so it is
// counted on each way out of the work, and the same line serves work that returns a value and work
// that returns nothing.
template <typename Work> auto Timed(double &sumMs, Work &&work)
{
    const double stamp = MP_GetTimeStamp();
    struct SAdd {
        double &sum;
        double stamp;
        ~SAdd() { sum += MP_GetElapsedMs(stamp); }
    } add{sumMs, stamp};
    return work();
}

// The batches of one run: load, convert, correct and align, sum.
class CStackingBatches
{
public:
    // Keeps a reference to the list and a plain pointer to the matcher and owns neither: both must
    // outlive Run(). A null matcher means that the frames are summed as converted, without
    // correction or alignment.
    CStackingBatches(const QStringList &frames, int frameCount, int workerCount, CLightFrameMatcher *matcher)
        : m_Frames(frames), m_iFrames(frameCount), m_iWorkers(workerCount), m_pMatcher(matcher)
    {
    }

    // Steps through single frames, but the work is done at each multiple of the worker count. With
    // 10 frames and 4 workers, batches start at 0, 4 and 8 and hold 4, 4 and 2 frames. The worker
    // count is a divisor here and must be at least 1.
    void Run()
    {
        const QString title = QCoreApplication::translate("ProgressWindowTitle", "Bildsequenz Stapeln");
        for (int i = 0; i < m_iFrames; ++i) {
            HDRProgressThread::SetTitle(title + QString::asprintf(" - %d/%d", i, m_iFrames));
            HDRProgressThread::SetProgress(kStackStep, float(i) / float(m_iFrames));
            if (i % m_iWorkers == 0)
                RunBatch(i, std::min(m_iWorkers, m_iFrames - i), title);
            HDRProgressThread::SetProgress(kStackStep, float(i + 1) / float(m_iFrames));
        }
    }

    CFrameStack m_Stack;
    // Path of the first frame that could be read, which need not be the first of the list. The
    // result's file name is built from it, and it is passed on to SaveImage.
    QString m_sMasterPath;
    int m_iConverted = 0;
    STimings m_Timings;

private:
    // One frame on its way through a batch. The bitmap is a plain pointer that Convert must
    // unload; the 16-bit copy frees itself when the batch is cleared.
    struct SFrame {
        FIBITMAP *bitmap = nullptr;
        float previewLuminance = -1.0f;
        std::unique_ptr<uint16_t[]> image; // set for a frame to be summed
    };

    void RunBatch(int first, int count, const QString &title)
    {
        MP_ClearBuffer();
        std::printf("\n");
        std::vector<SFrame> batch(static_cast<size_t>(count));
        // The files are read in parallel, one job per frame. The results are fetched by index, so
        // the j-th job has to belong to the j-th frame of the batch. The bitmap pointers are
        // copied out because the thread set ends with this block while the bitmaps are still
        // needed.
        Timed(m_Timings.loadMs, [&] {
            CAlignmentThreadSet loads(m_iWorkers);
            for (int j = 0; j < count; ++j)
                loads.AddThread(CAlignmentThread::eJobLoadImage)->m_strPath = m_Frames[first + j];
            loads.Run();
            for (int j = 0; j < count; ++j) {
                batch[size_t(j)].bitmap = loads.Threads()[j]->m_pBitmap;
                batch[size_t(j)].previewLuminance = loads.Threads()[j]->m_fPreviewLuminance;
            }
        });

        // Convert runs frame by frame on this thread and passes this set to the matcher. Without a
        // matcher the set stays empty. It has to run before the summing below, which reads the
        // finished images.
        CAlignmentThreadSet alignments(m_iWorkers);
        for (int j = 0; j < count; ++j)
            Convert(batch[size_t(j)], m_Frames[first + j], alignments);
        Timed(m_Timings.alignmentMs, [&] { alignments.Run(); });

        for (int j = 0; j < count; ++j) {
            // No image means that the frame could not be read, has another size, found no memory
            // or could not be converted. It is left out and the run goes on.
            if (!batch[size_t(j)].image)
                continue;
            const double stamp = MP_GetTimeStamp();
            m_Stack.Add(batch[size_t(j)].image.get());
            std::printf("Add to Stack: %d ms\n", int(MP_GetElapsedMs(stamp)));
            std::fflush(stdout);
            HDRProgressThread::SetTitle(title + QString::asprintf(" - %d/%d", first + j + 1, m_iFrames));
            HDRProgressThread::SetProgress(kStackStep, float(first + j + 1) / float(m_iFrames));
        }
        QDir().mkpath(StackingTempFolder());
        // Frees the 16-bit copies before the next batch allocates its own; the time this takes
        // counts as memory handling.
        Timed(m_Timings.memoryMs, [&] { batch.clear(); });
    }

    // Turns, converts and (for light frames) corrects one loaded frame; the bitmap is
    // released in any case.
    void Convert(SFrame &frame, const QString &path, CAlignmentThreadSet &alignments)
    {
        if (!frame.bitmap)
            return;
        // Must come before the size is read, since a quarter turn swaps the sides: a frame stored
        // as 6000 x 4000 may have to be compared as 4000 x 6000. The returned pointer replaces the
        // old one and is the one unloaded at the end.
        frame.bitmap = Timed(m_Timings.exifMs, [&] { return AutoRotateByExif(frame.bitmap); });
        const int width = int(FreeImage_GetWidth(frame.bitmap)), height = int(FreeImage_GetHeight(frame.bitmap));
        // The first readable frame fixes the size for the whole run. The flag is set before the
        // sum is allocated, so a failed allocation is reported once and not tried again for each
        // later frame.
        if (width > 0 && height > 0 && !m_bSizeFixed) {
            m_bSizeFixed = true;
            m_sMasterPath = path;
            if (!Timed(m_Timings.memoryMs, [&] { return m_Stack.Create(width, height); }))
                HDRProgressThread::AddMessage(
                    kStackStep, HDRMainWindow::tr("Nicht genug Speicher für das Stacking-Ergebnisbild"), 2);
        }
        // Frames of another size than the first are left out.
        if (m_Stack.Exists() && width == m_Stack.Width() && height == m_Stack.Height()) {
            // Three values per pixel: 6000 x 4000 gives 72,000,000 values or 144 MB per frame. The
            // factors are widened to size_t before multiplying, so that large frames do not
            // overflow an int, and nothrow turns a lack of memory into a null pointer that is
            // reported below.
            frame.image = Timed(m_Timings.memoryMs, [&] {
                return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]);
            });
            if (!frame.image) {
                HDRProgressThread::AddMessage(kStackStep,
                                              HDRMainWindow::tr("Nicht genug Speicher für die Bildverrechnung"), 2);
            } else {
                std::printf("---------------------------- convert to buffer \r\n");
                std::fflush(stdout);
                const bool converted = Timed(
                    m_Timings.convertMs, [&] { return ConvertFiBitmapToRGB48(frame.bitmap, frame.image.get(), true); });
                if (!converted) {
                    // A bitmap of a layout the conversion does not take holds no picture.
                    frame.image.reset();
                } else {
                    // The matcher gets the number of frames converted so far, counted up only
                    // afterwards: the first converted frame has index 0, and a frame that failed
                    // uses up no index.
                    if (m_pMatcher)
                        m_pMatcher->Process(frame.image.get(), width, height, frame.previewLuminance, path,
                                            m_iConverted, alignments);
                    ++m_iConverted;
                }
            }
        }
        Timed(m_Timings.memoryMs, [&] {
            FreeImage_Unload(frame.bitmap);
            frame.bitmap = nullptr;
        });
    }

    const QStringList &m_Frames;
    int m_iFrames;
    int m_iWorkers;
    CLightFrameMatcher *m_pMatcher;
    bool m_bSizeFixed = false;
};

// The memory report of the first frame's header; the worker count it allows.
int PlanWorkers(const QString &firstFrame, int workerCount, int frameCount)
{
    // Only the first file is examined. If its format is unknown or its header cannot be read, the
    // count passed in is returned unchanged and no report is printed.
    const FREE_IMAGE_FORMAT format = ImageFileFormat(firstFrame);
    if (format == FIF_UNKNOWN)
        return workerCount;
    // Loads the header without pixel data, which is enough for the width and height and spares the
    // memory whose use is about to be planned.
    FIBITMAP *header = FreeImageLoad(format, firstFrame, FIF_LOAD_NOPIXELS);
    if (!header)
        return workerCount;
    float totalMB = 0.0f, availableMB = 0.0f;
    MP_UI_GetMemoryStatus(&totalMB, &availableMB);
    double diskTotalGB = -1.0, diskFreeGB = -1.0;
    MP_UI_GetDiskSpace(QFile::encodeName(StackingTempFolder()).constData(), &diskTotalGB, &diskFreeGB);
    const SStackingMemoryPlan plan =
        PlanStackingMemory(workerCount, frameCount, int(FreeImage_GetWidth(header)), int(FreeImage_GetHeight(header)),
                           availableMB, totalMB, diskTotalGB, diskFreeGB);
    FreeImage_Unload(header);
    for (const QString &line : plan.report)
        Print(line + QStringLiteral("\r\n"));
    return plan.workerCount;
}

// Without a matcher its three times are printed as 0. The rows with a fixed 0.0 belong to stages
// that are not timed here. The full time also covers work between the stages, so the rows need not
// add up to it.
void PrintTimingReport(const STimings &t, const CLightFrameMatcher *matcher, double fullMs)
{
    const double previewMs = matcher ? matcher->m_dPreviewMs : 0.0;
    const double luminanceMs = matcher ? matcher->m_dLuminanceMs : 0.0;
    const double turnMs = matcher ? matcher->m_dTurnMs : 0.0;
    const struct {
        double ms;
        const char *name;
    } lines[] = {
        {t.loadMs, "Load Images"},
        {t.exifMs, "Exif Rotation"},
        {t.convertMs, "Convert to 16-Bit"},
        {previewMs, "PrvLum Correction"},
        {luminanceMs, "Luminance Correction"},
        {0.0, "Biasframe Calibration"},
        {0.0, "Darkframe Calibration"},
        {0.0, "Flatframe Calibration"},
        {turnMs, "180\xC2\xB0 Rotation"},
        {0.0, "CA + Erosion"},
        {t.alignmentMs, "Alignment"},
        {0.0, "Drizzling"},
        {0.0, "Sigma-Clipping"},
        {0.0, "Temp-File handling"},
        {t.memoryMs, "Memory handling"},
    };
    std::printf("-------------------------------------\n");
    for (const auto &line : lines)
        std::printf("%10.3f sec - %s\n", line.ms / 1000.0, line.name);
    std::printf("-------------------------------------\n");
    std::printf("%10.3f sec - Full Stacking Time\n", fullMs / 1000.0);
    std::fflush(stdout);
}

} // namespace

void HDRMainWindow::StoreStackingAnswer(const QString &key, int value, bool fresh)
{
    const QString path = Helper::UserFilePath(QLatin1String(kStackingOptionsFile));
    GUI::UpdateSettingsFile(
        path,
        [&](QSettings &options) {
            // Clearing comes first, or it would wipe the new value too. It drops the answers of
            // earlier runs, so only the first answer of a new set may be stored as fresh; later
            // ones would delete it.
            if (fresh)
                options.clear();
            options.setValue(key, value);
        },
        this);
}

QString HDRMainWindow::StackImageSequence()
{
    // Created up front because PlanWorkers later asks for the disk space at this folder.
    QDir().mkpath(StackingTempFolder());

    // ---- The questions; every answer is written as soon as it is given.
    const SStoredAnswers stored =
        ReadStoredAnswers(QSettings(Helper::UserFilePath(QLatin1String(kStackingOptionsFile)), QSettings::IniFormat));
    bool useLast = false;
    if (stored.present > 0) {
        const int answer = AskUseLastSettings();
        if (answer == CDecisionBox::kCancel)
            return QString();
        useLast = answer == 1;
    }
    int kind = stored.kind;
    // The kind is also asked for when the last settings are wanted but the file has none (-1). In
    // that case the file is not cleared, and its other answers stay.
    if (kind < 0 || !useLast) {
        kind = AskFrameKind();
        if (kind == CDecisionBox::kCancel)
            return QString();
    }
    // New answers start a new file.
    StoreStackingAnswer(QLatin1String(kStackKindKey), kind, !useLast);
    const IRawImportSettings &raw = RawImportSettings();
    const int alignQuality = raw.GetAlignQuality();

    // ---- The frames.
    QStringList frames;
    // A kind outside this range, such as the 0 of a closed question, opens no file dialog. The
    // list stays empty and the method returns below.
    if (kind >= eStackBias && kind <= eStackLightUnnamed) {
        QString folder = GetLastDialogPath(CFileDialogMemory::DefaultKey());
        // A folder set in the options wins over the last one used; the pictures folder serves only
        // when both are empty.
        if (const QString single = m_pOptionsModel->GetSingleFolder(); !single.isEmpty())
            folder = single;
        if (folder.isEmpty())
            folder = Helper::GetPicturesLocation();
        frames = QFileDialog::getOpenFileNames(this, FileDialogCaption(kind), folder, m_sImageFileFilter);
        if (!frames.isEmpty() && m_pOptionsModel->GetSeriesFolder().isEmpty())
            SetLastDialogPath(frames.first(), CFileDialogMemory::DefaultKey(), true);
    }
    CleanUpFrameList(frames);
    if (frames.isEmpty())
        return QString();
    // The stored answers were read before the file was cleared for new settings, so they are still
    // passed here, together with useLast telling which case applies.
    if (IsLightFrameKind(kind) &&
        !CheckLightFrameSharpness(frames, stored.sharpnessCheck, stored.sharpnessLimit, useLast))
        return QString();
    // The order decides which frame comes first and so sets the size and the name, and which ones
    // are kept when the list exceeds kMaxStackFrames. It is a plain text order: "img10" comes
    // before "img2".
    frames.sort();

    // ---- The engine: equal luminance weights, the RAW settings' alignment, printouts on.
    const double runStamp = MP_GetTimeStamp();
    // From here to the end there is no early return, and none may be added without restoring: the
    // weights and the log output would otherwise keep the values of this run.
    OptionSlider savedWeights[3];
    std::copy(std::begin(m_pOptionsModel->Values().luminance), std::end(m_pOptionsModel->Values().luminance),
              savedWeights);
    m_pOptionsModel->SetLuminanceWeights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    // Lifts low settings and leaves those from 0.5 on as they are: 0 becomes 0.2, 0.25 becomes
    // 0.35, and just below 0.5 the result approaches 0.5, so there is no jump.
    const auto alignmentScale = [](float value) { return value < 0.5f ? 0.6f * value + 0.2f : value; };
    CLightFrameMatcher::SSettings matching;
    matching.radius = alignmentScale(raw.GetAlignSearchRadius());
    matching.accuracy = alignmentScale(raw.GetAlignAccuracy());
    matching.interpolation = raw.GetAlignInterpolation();
    matching.previewLuminance = raw.IsChecked(ERawCheck::RAWjpgprvlum);
    MP_UI_SetAlignQuality(alignQuality);
    MP_UI_CalcZoomTable(matching.interpolation);
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(1);

    // ---- The batches.
    const int frameCount = int(std::min<qsizetype>(kMaxStackFrames, frames.size()));
    // The thread count is held between 1 and 64 before the memory plan, which may settle on
    // another number. The result is both the batch size and the worker count of the matcher.
    const int workerCount = PlanWorkers(frames.first(), std::clamp(MP_UI_GetThreadCount(), 1, 64), frameCount);
    matching.workerCount = workerCount;
    std::unique_ptr<CLightFrameMatcher> matcher;
    if (IsLightFrameKind(kind))
        matcher = std::make_unique<CLightFrameMatcher>(matching);
    CStackingBatches batches(frames, frameCount, workerCount, matcher.get());
    {
        // The block ends the progress display before the save dialog and the message boxes come
        // up.
        HDRProgressThread progress(1, GetProgressDelay());
        HDRProgressThread::RegisterStep(kStackStep);
        batches.Run();
    }
    PrintTimingReport(batches.m_Timings, matcher.get(), MP_GetElapsedMs(runStamp));
    // Released only after the report, which still reads its times; the batches hold a pointer to
    // it but have finished running.
    matcher.reset();
    MP_ClearBuffer();

    // ---- The average and its saving.
    QString savedPath;
    CFrameStack &stack = batches.m_Stack;
    // Three outcomes: frames were summed and the average is saved; nothing could be summed and a
    // warning follows; or the sum could not be allocated, which was already reported during the
    // run and brings no second message.
    if (stack.Exists() && stack.Count() > 0) {
        const size_t values = size_t(stack.Width()) * size_t(stack.Height()) * 3;
        const std::unique_ptr<uint16_t[]> average(new (std::nothrow) uint16_t[values]);
        const std::unique_ptr<float[]> averageFloat(new (std::nothrow) float[values]);
        if (average && averageFloat && stack.Average(average.get(), averageFloat.get()))
            savedPath = SaveStackedResult(average.get(), averageFloat.get(), stack.Width(), stack.Height(),
                                          batches.m_sMasterPath, stack.Count(), kind, frames);
    } else if (stack.Exists() || batches.m_sMasterPath.isEmpty()) {
        // Not one of the chosen files could be read and summed.
        ShowWarningBox(tr("Warnung"), tr("Keine der gewählten Bilddateien konnte gestapelt werden."));
    }

    // ---- The engine as it was.
    MP_UI_SetAlignQuality(alignQuality);
    stack.Release();
    // The saved sliders are copied back first, because ApplyLuminanceWeights takes no arguments
    // and must find them in the model.
    std::copy(std::begin(savedWeights), std::end(savedWeights), std::begin(m_pOptionsModel->Values().luminance));
    m_pOptionsModel->ApplyLuminanceWeights();
    MP_UI_SetLogOutput(logOutput);
    return StackedFilePath(savedPath);
}

QString HDRMainWindow::SaveStackedResult(const uint16_t *image, const float *imageFloat, int width, int height,
                                         const QString &masterPath, int frameCount, int kind, const QStringList &frames)
{
    QString savedPath;
    const QString formatsPath = Helper::UserFilePath(kStackingFormatFile);
    bool again = true;
    while (again) {
        // Read again in each round, so the dialog opens with the format used in the round before.
        // Without a stored value the index is 2.
        QString filter =
            SaveFormatFilter(QSettings(formatsPath, QSettings::IniFormat).value(kStackFormatKey, 2u).toUInt());
        const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
        const QString folder =
            resultsFolder.isEmpty() ? GetLastDialogPath(CFileDialogMemory::DefaultKey()) : resultsFolder;
        Print(folder + QLatin1Char('\n'));
        const QString name = StackedResultBaseName(masterPath, frameCount, MasterSuffix(kind), tr("MyImage"));
        // A name typed without an ending gets the chosen filter's, which the writer needs;
        // the frames stacked are named in the question before one of them is replaced.
        const QString path = AskImageSavePath(tr("gestapeltes Bild speichern"), folder + QLatin1Char('/') + name,
                                              m_sSaveImageFileFilter, &filter, {}, frames);
        // A cancelled dialog skips the saving but not the question below, so the user can still
        // answer yes and get the dialog again.
        if (!path.isEmpty()) {
            if (resultsFolder.isEmpty())
                SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
            bool saved = false;
            {
                HDRProgressThread progress(1, 0);
                HDRProgressThread::RegisterStep(ProgressSteps::kSaveImage);
                HDRProgressThread::SetTitle(
                    QCoreApplication::translate("ProgressWindowTitle", "Gestapeltes Bild wird gespeichert..."));
                saved = SaveImage(path, image, 100, true, imageFloat, width, height, masterPath, nullptr);
            }
            // Set only on success, so a later failed or cancelled round does not lose an earlier
            // file. After several successful rounds the last path is returned.
            if (saved)
                savedPath = path;
            // The format is taken from the ending of the path and not from the filter, since a
            // typed ending can differ. An ending without an index leaves the stored format alone.
            if (const int index = SaveFormatIndexOfPath(path); index >= 0)
                GUI::UpdateSettingsFile(
                    formatsPath, [&](QSettings &formats) { formats.setValue(kStackFormatKey, unsigned(index)); }, this);
        }
        HDRMessageBox question(this, QMessageBox::Question, tr("Erneut speichern?"),
                               tr("Möchten Sie das Stacking Ergebnis in einem weiteren Format speichern?"), tr("Ja"),
                               tr("Nein"));
        question.SetYesButtonDefault();
        question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        question.exec();
        again = question.IsYesClicked();
    }
    return savedPath;
}

void HDRMainWindow::loadAndStackImages()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    // An open series has to be given up first; if newProject() returns false, nothing is stacked.
    if (m_pExposureSeries && !newProject())
        return;
    // The light frames' alignment changes the bitmap size; the HDR alignment keeps its own.
    const int bitmapSize = MP_UI_GetAlignMTBSize();
    const QString stacked = StackImageSequence();
    // Put back before the result is checked, so that a cancelled run restores the size as well.
    MP_UI_SetAlignMTBSize(bitmapSize);
    if (stacked.isEmpty())
        return;
    HDRMessageBox question(this, QMessageBox::Question, tr("Gestapeltes Bild einladen"),
                           tr("Wollen Sie das gestapelte Ergebnisbild einladen?"), tr("Ja"), tr("Nein"));
    question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    question.SetYesButtonDefault();
    question.exec();
    // The image is read back from the saved file, not taken from memory: a result that was not
    // saved cannot be loaded and ended the method above.
    if (question.IsYesClicked())
        loadImage(stacked, true);
}
