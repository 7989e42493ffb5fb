// The before-and-after animations of the post-processing dock's web-animation panel: the
// fourteen frames that wipe between the picture before post-processing and the result,
// written as a web page with its image sequence or as a QuickTime movie. Both take the
// series image of the current mode (the preview while the preview mode is on) and leave
// the mode as it is.

#include "shell/main_window.h"

#include "model/exposure_series.h"

#include "core/engine_buffers.h"
#include "core/resample.h"
#include "files/animation_movie.h"
#include "files/before_after_frames.h"
#include "files/image_writer.h"
#include "files/web_animation.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/program_version.h"
#include "foundation/progress_service.h"
#include "foundation/save_file_dialog.h"
#include "options/options_model.h"
#include "tools/crop_window.h"

#include "platform/own_temporaries.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace
{

// The progress step that both exports register, advance and send messages under. It is not the
// number of frames, which is kBeforeAfterFrameCount.
constexpr uint32_t kAnimationStep = 14;

std::unique_ptr<uint16_t[]> AllocateRGB16(int width, int height)
{
    // The nothrow form gives null when memory runs out, which the callers test for. Widening to
    // size_t before multiplying matters for large pictures: 40000 x 30000 x 3 is 3.6 billion
    // values, more than an int holds. The contents start uninitialised.
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]);
}

QString ProductName()
{
    return QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN");
}

float FrameProgress(int frame)
{
    // Called once a frame is saved, hence frame + 1. The factor leaves a rest for writing the page
    // or the movie: of fourteen frames the first gives about 0.071 and the last 0.995, and the
    // callers set 1.0 themselves.
    return float(frame + 1) / float(kBeforeAfterFrameCount) * 0.995f;
}

// The caption of the movie's frames: title, author, or both joined by " - ".
QString CaptionText(const QString &title, const QString &author)
{
    if (!title.isEmpty() && !author.isEmpty())
        return title + QStringLiteral(" - ") + author;
    // With one of them empty the other stands alone, without the separator; with both empty the
    // caption is empty.
    return title.isEmpty() ? author : title;
}

} // namespace

// Hands out borrowed, read-only pixels of both pictures with their common size; the callers must
// not free them. On false the outputs may be only partly set and must not be used.
bool HDRMainWindow::AnimationSources(const uint16_t **before, const uint16_t **result, int *width, int *height)
{
    *before = SeriesImageOfMode(width, height);
    // Without a series image the export ends silently; only a missing result gets a message.
    if (!*before || *width < 1 || *height < 1)
        return false;
    *result = ResultPixelsOfMode(width, height);
    if (!*result) {
        // A result of another size than the picture before cannot be wiped against it.
        ShowWarningBox(tr("Warnung"), tr("Es ist kein berechnetes Ergebnisbild vorhanden."));
        return false;
    }
    return true;
}

QString HDRMainWindow::AnimationStartFolder() const
{
    const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
    // The results folder from the options comes first; the folder of the last dialog serves only
    // when none is set.
    return resultsFolder.isEmpty() ? GetLastDialogPath(CFileDialogMemory::DefaultKey()) : resultsFolder;
}

// Asks for everything first, then creates the folder, writes the frames and last the page that is
// opened. Until the folder and crop questions are answered, nothing is counted or written.
void HDRMainWindow::SaveWebAnimation(int quality, QString author, QString title)
{
    MP_ClearBuffer();
    const uint16_t *before = nullptr, *result = nullptr;
    int width = 0, height = 0;
    if (!AnimationSources(&before, &result, &width, &height))
        return;
    const SFrameSize frameSize = WebAnimationFrameSize(width, height);
    // Each frame is built at full size in the first buffer and scaled into the second. Both are
    // allocated before the dialogs, so a lack of memory ends the export before the user has chosen
    // anything.
    const std::unique_ptr<uint16_t[]> work = AllocateRGB16(width, height);
    const std::unique_ptr<uint16_t[]> frame = AllocateRGB16(frameSize.width, frameSize.height);
    if (!work || !frame)
        return;

    const QString folder = QFileDialog::getExistingDirectory(this, tr("Speicherpfad auswählen"), AnimationStartFolder(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    SCropData cropData;
    if (m_pCropWindow) {
        const SCropWindowResult chosen = m_pCropWindow->Show(CCropWindow::eModeSave);
        if (chosen.bCancelled)
            return;
        cropData = chosen.cropData;
    }
    // Null unless a crop or a text was chosen. Otherwise it points at the local cropData, which
    // therefore has to outlive the frame loop.
    const SCropData *crop = cropData.bCropUsed || !cropData.strText.isEmpty() ? &cropData : nullptr;

    addStatistic(QStringLiteral("m_iWebAnimCreated"), 1);
    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kAnimationStep);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Web-Animation"));

    // Taken once, so that the folder name and the date and time on the page agree however long the
    // export runs.
    const QDateTime now = QDateTime::currentDateTime();
    const QString outputFolder = folder + QLatin1Char('/') + WebAnimationFolderName(ProductName(), now);
    const QString sequenceFolder = outputFolder + QStringLiteral("/ImageSequence");
    // mkpath creates the missing parents too, so this also makes the output folder that Web.html
    // is written to.
    if (!QDir().mkpath(sequenceFolder)) {
        HDRProgressThread::AddMessage(kAnimationStep, tr("Der Exportordner konnte nicht angelegt werden."), 2);
        return;
    }
    for (int k = 0; k < kBeforeAfterFrameCount; ++k) {
        BuildBeforeAfterFrame(k, before, result, width, height, work.get());
        // The source rectangle runs from 0, 0 to the full width and height, so the web frames show
        // the whole picture, unlike those of the movie.
        MP_MT_ResampleRGB16(float(frameSize.width), float(frameSize.height), float(frameSize.width), float(width),
                            float(height), 0.0f, 0.0f, float(width), float(height), work.get(), frame.get());
        SaveImage(sequenceFolder + QLatin1Char('/') + AnimationFrameFileName(k), frame.get(), quality, false, nullptr,
                  frameSize.width, frameSize.height, QString(), crop);
        HDRProgressThread::SetProgress(kAnimationStep, FrameProgress(k));
    }

    SWebAnimationPage page;
    page.pageTitle = QStringLiteral("%1 %2 - %3")
                         .arg(ProductName(), QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"),
                              QLatin1String(kProgramVersionText));
    // Title and author go to the page as separate fields; the movie joins them into one caption
    // inside its frames.
    page.title = title;
    page.author = author;
    page.createdWith = tr("Erstellt mit");
    page.homepageUrl = m_sHomepageUrl;
    page.dateText = now.date().toString(Qt::TextDate);
    page.timeText = now.time().toString(Qt::TextDate);
    const QString pagePath = outputFolder + QStringLiteral("/Web.html");
    const bool written = WriteWebAnimationPage(pagePath, WebAnimationPageLines(page));
    // Set before the outcome is tested, so the display also reaches its end when the page could
    // not be written.
    HDRProgressThread::SetProgress(kAnimationStep, 1.0f);
    if (!written) {
        HDRProgressThread::AddMessage(kAnimationStep, tr("Die Webseite konnte nicht geschrieben werden."), 2);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(pagePath));
}

// Unlike the web export, this one places each scaled frame on a canvas of fixed movie size, keeps
// the frame files only until the movie is written, and reports failure in a warning box.
void HDRMainWindow::SaveAnimationMovie(int quality, QString author, QString title)
{
    MP_ClearBuffer();
    const uint16_t *before = nullptr, *result = nullptr;
    int width = 0, height = 0;
    if (!AnimationSources(&before, &result, &width, &height))
        return;
    const SMoviePicture picture = MoviePictureGeometry(width, height);
    const std::unique_ptr<uint16_t[]> work = AllocateRGB16(width, height);
    const std::unique_ptr<uint16_t[]> scaled = AllocateRGB16(picture.width, picture.height);
    const std::unique_ptr<uint16_t[]> canvas = AllocateRGB16(kMovieWidth, kMovieHeight);
    if (!work || !scaled || !canvas)
        return;

    const QString proposed =
        AnimationStartFolder() + QLatin1Char('/') + AnimationMovieBaseName(ProductName(), QDateTime::currentDateTime());
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = tr("Video speichern");
    dialog.start = proposed;
    dialog.filters = QStringLiteral(";;Quicktime (*.mov)");
    const QString moviePath = GUI::AskSaveFilePath(dialog);
    if (moviePath.isEmpty())
        return;

    addStatistic(QStringLiteral("m_iVideoCreated"), 1);
    SCropData caption;
    // Only the text fields are set, and the caption is passed for every frame, even when its text
    // is empty.
    caption.strText = CaptionText(title, author);
    caption.iTextSize = 0;
    caption.bTextBottom = true;
    caption.bTextBackground = true;

    // Declared outside the block because the block's end destroys the progress object; the warning
    // box or the finished movie comes up only after that.
    bool written = false;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kAnimationStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Video"));

        // The frames live only while the movie is made, in a folder of their own, so that
        // no file of the user folder is overwritten or removed; marked and locked, so that a
        // crashed run's is known for what it is and a live one is left alone.
        QDir().mkpath(m_sUserDataPath);
        qm::platform::CMarkedTemporary frameFolder;
        // If the folder cannot be made, the loop is skipped, the movie writer is not called and
        // written stays false, which leads to the warning below.
        const bool folderMade = frameFolder.Create(m_sUserDataPath + QLatin1String(kAnimationFramesName),
                                                   qm::platform::EntryKind::Folder, 0700, nullptr);
        QStringList frameFiles;
        for (int k = 0; k < kBeforeAfterFrameCount && folderMade; ++k) {
            BuildBeforeAfterFrame(k, before, result, width, height, work.get());
            // Leaves out 3 percent at each edge: of a picture 2000 wide, columns 60 to 1940 are
            // scaled.
            MP_MT_ResampleRGB16(float(picture.width), float(picture.height), float(picture.width), float(width),
                                float(height), 0.03f * float(width), 0.03f * float(height), 0.97f * float(width),
                                0.97f * float(height), work.get(), scaled.get());
            // Zero is black, so whatever the picture does not cover becomes a black border.
            std::fill_n(canvas.get(), size_t(kMovieWidth) * kMovieHeight * 3, uint16_t(0));
            // Copied row by row because the rows of the two buffers differ in length. With x0 = 10
            // and y0 = 5 the first row starts at pixel 5 * kMovieWidth + 10, times 3 values. The
            // offsets plus the picture size must stay within the canvas, or the copy writes past
            // it.
            for (int y = 0; y < picture.height; ++y)
                std::copy_n(scaled.get() + size_t(y) * picture.width * 3, size_t(picture.width) * 3,
                            canvas.get() + (size_t(y + picture.y0) * kMovieWidth + size_t(picture.x0)) * 3);
            frameFiles << frameFolder.Path() + QLatin1Char('/') + AnimationFrameFileName(k);
            SaveImage(frameFiles.back(), canvas.get(), quality, false, nullptr, kMovieWidth, kMovieHeight, QString(),
                      &caption);
            HDRProgressThread::SetProgress(kAnimationStep, FrameProgress(k));
        }
        // Has to run before the clean-up below, since it reads the frames from their files, in the
        // order of the list.
        written = folderMade && WriteAnimationMovie(moviePath, frameFiles);
        // Runs whether or not the movie was written, so a failed export leaves no frames behind
        // either; a file that was never created is passed over.
        for (const QString &file : std::as_const(frameFiles)) {
            if (QFile::exists(file)) {
                const bool removed = QFile::remove(file);
                std::printf("Removed: %d - %s\n", int(removed), qPrintable(file));
            }
        }
        std::fflush(stdout);
        HDRProgressThread::SetProgress(kAnimationStep, 1.0f);
    }
    if (!written) {
        ShowWarningBox(tr("Warnung"), tr("Das Video konnte nicht gespeichert werden:") + QLatin1Char(' ') + moviePath);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(moviePath));
}
