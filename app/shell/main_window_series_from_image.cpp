// A bracketed exposure series made from the shown image: 3 to 11 files, darkest first,
// brightened step by step with the engine's exposure operator or with a gamma curve,
// written through the image writer and handed, on request, to the external editor.

#include "shell/main_window.h"

#include "shell/decision_box.h"

#include "views/image_preview.h"

#include "model/exposure_series.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "files/image_writer.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"
#include "options/options_model.h"
#include "foundation/file_dialog_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr uint32_t kCreateStep = 18;

struct SCountChoice {
    const char *text;
    int count;
};
const SCountChoice kCounts[] = {
    {QT_TRANSLATE_NOOP("CExposureSeries", "Drei"), 3},   {QT_TRANSLATE_NOOP("CExposureSeries", "Fünf"), 5},
    {QT_TRANSLATE_NOOP("CExposureSeries", "Sieben"), 7}, {QT_TRANSLATE_NOOP("CExposureSeries", "Neun"), 9},
    {QT_TRANSLATE_NOOP("CExposureSeries", "Elf"), 11},
};

// The exposure range: its span in EV for the exposure operator, and the gammas of the
// darkest and the brightest image for the gamma curve.
struct SRangeChoice {
    const char *text;
    int evSpan;
    float darkestGamma;
    float brightestGamma;
};
const SRangeChoice kRanges[] = {
    {QT_TRANSLATE_NOOP("CExposureSeries", "(-1 .. 0 EV .. +1)"), 1, 2.0f, 0.5f},
    {QT_TRANSLATE_NOOP("CExposureSeries", "(-2 .. 0 EV .. +2)"), 2, 3.0f, 0.35f},
    {QT_TRANSLATE_NOOP("CExposureSeries", "(-4 .. 0 EV .. +4)"), 4, 4.0f, 0.25f},
    {QT_TRANSLATE_NOOP("CExposureSeries", "(-6 .. 0 EV .. +6)"), 6, 6.0f, 0.12f},
};

const char *const kMethods[] = {
    QT_TRANSLATE_NOOP("CExposureSeries", "Belichtung (EV)"),
    QT_TRANSLATE_NOOP("CExposureSeries", "Gamma Korrektur"),
};

QString CExposureSeriesText(const char *key)
{
    return QCoreApplication::translate("CExposureSeries", key);
}

// One of the three question boxes; the index of the choice taken, -1 for anything else.
// The box stands with its top edge 50 pixels above the window's centre and its left edge
// leftOfCentre pixels left of it.
template <size_t N, typename T>
int AskChoice(HDRMainWindow &window, const char *question, const T (&choices)[N], const char *(*text)(const T &),
              int buttonMinWidth, int leftOfCentre)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setText(QCoreApplication::translate("CExposureSeries", "Belichtungsreihe erzeugen"));
    box.setInformativeText(CExposureSeriesText(question));
    std::vector<QAbstractButton *> buttons;
    for (const T &choice : choices)
        buttons.push_back(box.addButton(CExposureSeriesText(text(choice)), QMessageBox::ActionRole));
    QPushButton *cancel =
        box.addButton(QCoreApplication::translate("CExposureSeries", "Abbrechen"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    window.SetRedButtonStyle(cancel);
    box.setStyleSheet(window.ReplaceStyleTags(DecisionBoxStyleSheet(buttonMinWidth, 30)));
    const QPoint centre(window.x() + window.width() / 2, window.y() + window.height() / 2);
    box.move(centre.x() - leftOfCentre, centre.y() - 50);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    return -1;
}

// Every channel value v becomes trunc((v / 65535)^gamma x 65535).
void ApplyGamma(const uint16_t *source, uint16_t *target, size_t samples, float gamma)
{
    std::vector<uint16_t> table(65536);
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = uint16_t(std::pow(float(v) / 65535.0f, gamma) * 65535.0f);
    for (size_t i = 0; i < samples; ++i)
        target[i] = table[source[i]];
}

// The exposure operator with parameter p (0.5 neutral, each 0.05 one EV) on the image in
// place; w x h of the full size fullWidth x fullHeight.
void ApplyExposureValue(uint16_t *image, int w, int h, int fullWidth, int fullHeight, float p)
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->previewscalingfactor = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, w, h);
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->p[0][0] = p;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.0f;
    params->p[2][1] = 100.0f;
    OpenCLManager::instance()->runKernel("MP_calcPixelExposureValue", w, h, image, image, 6, 6, params.get(), -1, 0.0f,
                                         0.0f, true, true);
}

// The files of a series made from one image: "<name>_01.<ending>" and on. The ending is
// taken from the file name only, so that a dot in a folder name is none; a name without
// one is written as 16-bit TIFF.
QStringList SeriesFromImageFiles(const QString &path, int count)
{
    QString extension = QFileInfo(path).suffix();
    const QString base = extension.isEmpty() ? path : path.left(path.size() - extension.size() - 1);
    if (extension.isEmpty())
        extension = QStringLiteral("tiff");
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("%1_%2.%3").arg(base).arg(i + 1, 2, 10, QLatin1Char('0')).arg(extension);
    return files;
}

} // namespace

void HDRMainWindow::createExposureSeries()
{
    createExposureSeries(QString());
}

void HDRMainWindow::createExposureSeries(QString FilePath)
{
    if (!m_pExposureSeries || m_pExposureSeries->m_Exposures.isEmpty())
        return;
    const int countChoice = AskChoice(
        *this, QT_TRANSLATE_NOOP("CExposureSeries", "Wie viele Belichtungen soll die Belichtungsreihe beinhalten?"),
        kCounts, +[](const SCountChoice &c) { return c.text; }, 120, 360);
    if (countChoice < 0)
        return;
    const int rangeChoice = AskChoice(
        *this,
        QT_TRANSLATE_NOOP("CExposureSeries", "Welchen Belichtungsumfang soll die erzeugte Belichtungsreihe haben?"),
        kRanges, +[](const SRangeChoice &r) { return r.text; }, 160, 425);
    if (rangeChoice < 0)
        return;
    const int methodChoice = AskChoice(
        *this, QT_TRANSLATE_NOOP("CExposureSeries", "Welches Verfahren soll verwendet werden?"), kMethods,
        +[](const char *const &m) { return m; }, 160, 255);
    if (methodChoice < 0)
        return;
    const int count = kCounts[countChoice].count;
    const SRangeChoice &range = kRanges[rangeChoice];
    const bool gammaMethod = methodChoice == 1;

    if (FilePath.isEmpty()) {
        const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
        const QString folder = ResultSaveFolder();
        const QString name = ResultBaseName();
        QString filter = QStringLiteral("TIFF 16-Bit (*.tiff)");
        // The question before files are replaced names the numbered files that are written.
        FilePath = AskImageSavePath(
            tr("Belichtungsreihe exportieren"), folder.isEmpty() ? name : folder + QLatin1Char('/') + name,
            QStringLiteral("Jpeg 8-Bit (*.jpg);;TIF 8-Bit (*.tif);;TIFF 16-Bit (*.tiff)"), &filter,
            [count](const QString &path) { return SeriesFromImageFiles(path, count); });
        if (FilePath.isEmpty())
            return;
        if (resultsFolder.isEmpty())
            SetLastDialogPath(FilePath, CFileDialogMemory::DefaultKey(), true);
    }

    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
    // The images are written at full size.
    const bool switchPreview = CProgramState::Instance()->m_bPreviewMode && MP_UI_GetPreviewScalingFactor() < 1.0f;
    if (switchPreview)
        TogglePreviewModeButton();

    const QStringList files = SeriesFromImageFiles(FilePath, count);
    QStringList written;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kCreateStep, true);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Belichtungsreihe erzeugen"));
        HDRProgressThread::AddMessage(kCreateStep, tr("Belichtungsreihe wird erzeugt."), 0, 0.0f);
        int w = 0, h = 0;
        const uint16_t *source = ResultPixelsOfMode(&w, &h);
        if (source && w > 0 && h > 0) {
            const size_t samples = size_t(w) * size_t(h) * 3;
            std::unique_ptr<uint16_t[]> output(new (std::nothrow) uint16_t[samples]);
            // Without memory for the brightened copies no file is written: files that all
            // held the unchanged image would pass for a series.
            if (!output)
                HDRProgressThread::AddMessage(kCreateStep, tr("Nicht genug Arbeitsspeicher zum Speichern verfügbar."),
                                              2);
            for (int i = 0; i < count && output; ++i) {
                const QString &file = files[i];
                const float t = float(i) / float(count - 1);
                if (gammaMethod) {
                    const float s = std::sqrt(t);
                    const float gamma = (1.0f - s) * range.darkestGamma + s * range.brightestGamma;
                    std::printf("Creating Gamma: %f \r\n", double(gamma));
                    ApplyGamma(source, output.get(), samples, gamma);
                } else {
                    const float span = float(range.evSpan);
                    const float p = (0.5f - span / 20.0f) + (span / 10.0f) * t;
                    std::printf("Creating EV: %f -> param: %f \r\n", double((p - 0.5f) * 2.0f * 10.0f), double(p));
                    // Run in place on a copy: the runner leaves its target untouched when the
                    // operator would not change the image (the middle image at 0 EV).
                    std::memcpy(output.get(), source, samples * sizeof(uint16_t));
                    ApplyExposureValue(output.get(), w, h, int(m_pExposureSeries->m_iWidth),
                                       int(m_pExposureSeries->m_iHeight), p);
                }
                const bool saved = SaveImage(file, output.get(), 100, false, nullptr, w, h, QString(), nullptr);
                std::printf("Exportiere %s\n", qPrintable(file));
                std::fflush(stdout);
                HDRProgressThread::SetProgress(kCreateStep, float(i + 1) / float(count));
                if (saved)
                    written << QDir::toNativeSeparators(file);
            }
        }
        HDRProgressThread::SetProgress(kCreateStep, 1.0f);
    }
    if (switchPreview && !CProgramState::Instance()->m_bPreviewMode)
        TogglePreviewModeButton();
    if (m_pImagePreview)
        m_pImagePreview->restoreViewState();

    // The write errors were reported; the editor gets the files that stand.
    if (written.isEmpty())
        return;
    HDRMessageBox ask(this, QMessageBox::Question, tr("Automatisch öffnen"),
                      tr("Soll die erzeugte Belichtungsreihe in Ihrem externen Editor geöffnet werden?"), tr("Ja"),
                      tr("Nein"));
    ask.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    ask.exec();
    if (!ask.IsYesClicked())
        return;
    QString editor = m_pOptionsModel->GetSelectedEditorPath();
    if (editor.isEmpty())
        editor = AskForSelectedEditor();
    if (editor.isEmpty())
        return;
    addStatistic(QStringLiteral("m_iExposureSeriesExported"), 1);
    const QString program = QDir::toNativeSeparators(editor);
    if (!StartDetached(program, written))
        ShowWarningBox(tr("Warnung"), tr("Das Programm konnte nicht gestartet werden:") + QLatin1Char(' ') + program);
}
