// The exposure-series analysis: every loaded exposure is measured at full size for its
// mean brightness and for its sharpness inside the master's most detailed part; the
// active ones that are much too dark or bright, or clearly less sharp than their
// neighbours, are reported, and on request deactivated before the HDR image is made
// again from the rest.

#include "shell/main_window.h"

#include "shell/decision_box.h"
#include "shell/series_analysis.h"

#include "model/exposure_series.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "masks/grey16_masks.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

// The same number has to go to RegisterStep and to SetProgress, so that the progress made in the
// measuring loop counts for the step registered before it.
constexpr uint32_t kAnalysisStep = 37;
// Only the first and the last this many flagged exposures get an entry in the report.
constexpr int kReportedAtEachEnd = 5;

const char *const kSeparator = "------------------------------------ \r\n";

// Indexed by the luminance flag plus 2, so the order follows the flags from -2 to 2. The null in
// the middle belongs to flag 0, where the report writes no text.
const char *const kLuminanceTexts[] = {
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Lum -2"),
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Lum -1"),
    nullptr,
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Lum 1"),
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Lum 2"),
};
// Indexed directly by the sharpness flag, 0 to 2. As above, null stands for an exposure with
// nothing to report.
const char *const kSharpnessTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Sharp 1"),
    QT_TRANSLATE_NOOP("HDRMainWindow", "Belichtungsreihenanalyse: Sharp 2"),
};

struct SRectangle {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    // Exclusive like the right edge, so width and height are plain differences and the loops run
    // with a less-than test.
    int bottom = 0;
};

// A full-size plane of 16-bit values, freed on every way out.
struct SPlane {
    // The allocation can fail and leave the pointer null, and the values start out undefined. The
    // caller therefore tests the pointer before use and fills the plane before reading it.
    explicit SPlane(size_t values) : data(static_cast<uint16_t *>(std::malloc(values * sizeof(uint16_t)))) {}
    ~SPlane() { std::free(data); }
    SPlane(const SPlane &) = delete;
    SPlane &operator=(const SPlane &) = delete;
    uint16_t *data;
};

// Builds the parameter block that both grey16 calls share. One block serves the whole analysis, so
// the master and every measured exposure are processed with the same settings.
std::unique_ptr<MP_Params> AnalysisParams()
{
    auto params = std::make_unique<MP_Params>();
    // The clearing has to come before the assignments below, which it would otherwise wipe out.
    // Fields not set here stay zero.
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->loopstep = 1;
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = 2.0f;
    return params;
}

// The second call reads the luminance plane that the first one has just filled, so their order is
// fixed. The caller uses the same two planes for one exposure after another; whatever is needed
// from them must be read before the next call.
void FillLuminanceAndDetail(const uint16_t *image, uint16_t *luminance, uint16_t *detail, int width, int height,
                            MP_Params *params)
{
    MP_MT_CalcGrey16Luminance(image, nullptr, luminance, width, height, params);
    MP_MT_CalcGrey16DetailMask(0.25f, 0.0f, 1.0f, 0, MP_UI_GetThreadCount() * MP_BandsPerThread, width, height,
                               luminance, detail, params);
}

// The cell of an 8 x 8 grid, widened by half a cell on every side, whose mean detail is
// highest; `best` stays as it is when no cell has any detail. Ties keep the earlier cell.
void FindMostDetailedRectangle(const uint16_t *detail, int width, int height, SRectangle &best)
{
    // 64-bit copies keep the products k * h and y * w + x from overflowing int on large images.
    const int64_t w = width, h = height;
    // Integer division, half of an eighth of the side. With a height of 4000 a cell is 500 rows
    // and the margin 250, so the second row of cells (k = 1) covers rows 250 to 1249.
    const int64_t halfH = (h / 8) / 2, halfW = (w / 8) / 2;
    const float scale = 1.0f / 65535.0f;
    double bestValue = 0.0;
    for (int64_t k = 0; k < 8; ++k) {
        for (int64_t j = 0; j < 8; ++j) {
            // The clamp cuts the margin off at the image border. At a height of 4000 the first row
            // of cells covers rows 0 to 749, 750 rows instead of the 1000 of an inner one, which
            // is why cells are compared by mean and not by sum.
            const int64_t top = std::clamp(k * h / 8 - halfH, int64_t(0), h);
            const int64_t bottom = std::clamp((k + 1) * h / 8 + halfH, int64_t(0), h);
            const int64_t left = std::clamp(j * w / 8 - halfW, int64_t(0), w);
            const int64_t right = std::clamp((j + 1) * w / 8 + halfW, int64_t(0), w);
            double sum = 0.0;
            for (int64_t y = top; y < bottom; ++y)
                for (int64_t x = left; x < right; ++x)
                    sum += double(float(detail[y * w + x]) * scale);
            // On a side shorter than eight pixels some cells are empty: with a height of 1 the
            // first seven rows of cells run from 0 to 0. The lower bound of 1 turns the division
            // into 0 / 1, and such a cell cannot win.
            const double value = sum / double(std::max<int64_t>(1, (bottom - top) * (right - left)));
            if (value > bestValue) {
                bestValue = value;
                best = {int(left), int(top), int(right), int(bottom)};
            }
        }
    }
}

// The report's HTML: an introduction, then the findings of the flagged active exposures
// (the first and the last five of them), or that only one exposure is active, or that
// nothing was found.
QString ReportHtml(const std::vector<SExposureAnalysis> &records, const SAnalysisCounts &counts,
                   const CExposureSeries &series)
{
    // Counts active exposures among the measured ones; those left out of the records do not appear
    // here.
    int activeCount = 0;
    // The total must be known before the entries are written, because the last five can only be
    // told apart by counting from the end.
    int flaggedCount = 0;
    for (const SExposureAnalysis &record : records) {
        activeCount += record.active ? 1 : 0;
        flaggedCount += record.luminanceFlag != 0 || record.sharpnessFlag != 0 ? 1 : 0;
    }
    QString html = HDRMainWindow::tr("Belichtungsreihenanalyse: Einleitung") + QStringLiteral("<br/><hr>");
    // Tested before the findings, so a single active exposure gets this sentence even if flags are
    // set. With no active exposure at all, the code goes on to the branches below.
    if (activeCount == 1) {
        html += QStringLiteral("<br/>") + HDRMainWindow::tr("Belichtungsreihenanalyse: Nur 1 Bild aktiv") +
                QStringLiteral("<br/><hr>");
    } else if (counts.luminance != 0 || counts.sharpness != 0) {
        int place = 0;
        bool gapWritten = false;
        for (const SExposureAnalysis &record : records) {
            if (record.luminanceFlag == 0 && record.sharpnessFlag == 0)
                continue;
            // The place advances for skipped entries too; it numbers the flagged exposures, not
            // the written ones.
            const int flaggedPlace = place++;
            // With 13 flagged exposures, places 0 to 4 and 8 to 12 are written, while 5, 6 and 7
            // share a single dotted gap. With ten or fewer the two conditions cannot both hold,
            // and nothing is skipped.
            if (flaggedPlace >= kReportedAtEachEnd && flaggedPlace < flaggedCount - kReportedAtEachEnd) {
                if (!gapWritten)
                    html += QStringLiteral("<br/>.<br/>.<br/>");
                gapWritten = true;
                continue;
            }
            // The index is the zero-based position in the series and is shown from 1. The file
            // name is escaped because characters such as & or < would otherwise be read as markup.
            html += QStringLiteral("<br/><b>") + HDRMainWindow::tr("Belichtungsreihenanalyse: BildNr") +
                    QString::asprintf(": %d - ", record.index + 1) +
                    series.m_Exposures[record.index]->GetFileName().toHtmlEscaped() + QStringLiteral("</b><br/>-> ");
            if (const char *text = kLuminanceTexts[record.luminanceFlag + 2])
                html += HDRMainWindow::tr(text);
            // The comma is needed only between two findings; with one flag at 0, one of the two
            // texts is absent.
            if (record.luminanceFlag != 0 && record.sharpnessFlag != 0)
                html += QStringLiteral(", ");
            if (const char *text = kSharpnessTexts[record.sharpnessFlag])
                html += HDRMainWindow::tr(text);
            html += QStringLiteral("<br/>");
        }
        html += QStringLiteral("<hr><br/>") + HDRMainWindow::tr("Belichtungsreihenanalyse: mind. 1 Bild aktiv") +
                QStringLiteral("<br/>");
    } else {
        html +=
            QStringLiteral("<br/>") +
            HDRMainWindow::tr("Belichtungsreihenanalyse: Es wurden keine Auffälligkeiten in den aktiven Bildern der "
                              "Belichtungsreihe gefunden.") +
            QStringLiteral("<br/><hr>");
    }
    return html;
}

// What the report box asks to deactivate.
enum class EDeactivate { Nothing, ExposureProblems, Blurred, Both, Close };

// Shows the report and translates the pressed button into a choice. Buttons are offered just for
// the kinds of finding that exist; the pointers of the others stay null.
EDeactivate RunReportBox(const HDRMainWindow &window, const QString &html, const SAnalysisCounts &counts)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(QCoreApplication::translate("CExposureSeries", "Belichtungsreihenanalyse: Window Caption"));
    box.setInformativeText(html);
    QPushButton *blurred = nullptr;
    QPushButton *exposure = nullptr;
    QPushButton *both = nullptr;
    if (counts.sharpness >= 1)
        blurred = box.addButton(
            QCoreApplication::translate("CExposureSeries", "Belichtungsreihenanalyse: Unscharfe Bilder deaktivieren"),
            QMessageBox::ActionRole);
    if (counts.luminance >= 1) {
        // The key is written with a semicolon.
        exposure = box.addButton(QCoreApplication::translate(
                                     "CExposureSeries", "Belichtungsreihenanalyse; Belichtungsprobleme deaktivieren"),
                                 QMessageBox::ActionRole);
        // Nested under the luminance test, so the combined button appears only when both kinds of
        // finding are present.
        if (counts.sharpness >= 1)
            both = box.addButton(
                QCoreApplication::translate("CExposureSeries", "Belichtungsreihenanalyse: Alle entfernen"),
                QMessageBox::ActionRole);
    }
    QPushButton *close = box.addButton(
        QCoreApplication::translate("CExposureSeries", "Belichtungsreihenanalyse: Schließen"), QMessageBox::RejectRole);
    // Makes Escape and the window's own close control count as the close button, so leaving the
    // box that way deactivates nothing.
    box.setEscapeButton(close);
    window.SetGreenButtonStyle(blurred);
    window.SetRedButtonStyle(close);
    // Counts kinds of finding, not buttons: with both kinds present the box has four buttons and
    // this value is 2.
    const int buttons = (counts.luminance != 0 ? 1 : 0) + (counts.sharpness != 0 ? 1 : 0);
    box.setStyleSheet(window.ReplaceStyleTags(DecisionBoxStyleSheet(buttons == 2   ? 230
                                                                    : buttons == 1 ? 310
                                                                                   : 500,
                                                                    32)));
    box.exec();

    QAbstractButton *chosen = ChosenButton(box);
    // This test must come first. Buttons that were not added are null, so a null choice would
    // match one of them below. The result also differs from Close: the caller still recalculates
    // after Nothing, but returns at once after Close.
    if (!chosen)
        return EDeactivate::Nothing;
    if (chosen == exposure)
        return EDeactivate::ExposureProblems;
    if (chosen == blurred)
        return EDeactivate::Blurred;
    if (chosen == both)
        return EDeactivate::Both;
    return EDeactivate::Close;
}

// Deactivates the flagged exposures the choice names; when that leaves no analysed
// exposure active, the deactivated one nearest the master stays active.
void DeactivateFlagged(CExposureSeries &series, const std::vector<SExposureAnalysis> &records, EDeactivate choice)
{
    // The middle of the series stands in when no exposure is marked as master, for example index 3
    // of 7.
    int reference = int(series.m_Exposures.size()) / 2;
    for (int k = 0; k < int(series.m_Exposures.size()); ++k)
        if (series.m_Exposures[k]->m_bMaster)
            reference = k;
    CExposure *nearest = nullptr;
    int nearestDistance = 0;
    for (const SExposureAnalysis &record : records) {
        CExposure *exposure = series.m_Exposures[record.index];
        const bool exposureProblem = record.luminanceFlag != 0;
        const bool blurred = record.sharpnessFlag != 0;
        const bool chosen = (choice == EDeactivate::ExposureProblems && exposureProblem) ||
                            (choice == EDeactivate::Blurred && blurred) ||
                            (choice == EDeactivate::Both && (exposureProblem || blurred));
        // Exposures that were already inactive are passed over, so they cannot become the one that
        // is switched back on.
        if (!exposure->m_bActive || !chosen)
            continue;
        exposure->m_bActive = false;
        const int distance = std::abs(record.index - reference);
        // The strict comparison keeps the earlier exposure on a tie: with the reference at 3 and
        // both 2 and 4 deactivated, 2 is kept.
        if (!nearest || distance < nearestDistance) {
            nearest = exposure;
            nearestDistance = distance;
        }
    }
    // Looks at the analysed exposures alone. An active synthetic exposure has no record and does
    // not stop the nearest one from being switched back on.
    const bool anyActive = std::any_of(records.begin(), records.end(), [&series](const SExposureAnalysis &record) {
        return series.m_Exposures[record.index]->m_bActive;
    });
    // If nothing was deactivated in this call, there is no nearest exposure and the series stays
    // as it was.
    if (!anyActive && nearest)
        nearest->m_bActive = true;
}

} // namespace

// Returns the mean local contrast of the sampled pixels, each weighted by its detail value, so
// flat areas count little. The image holds three interleaved 16-bit channels per pixel, the detail
// plane one value per pixel, both w by h.
double HDRMainWindow::CalcDetailSharpness(const uint16_t *image, const uint16_t *detail, int w, int h, int left,
                                          int right, int top, int bottom)
{
    // The engine's shared scratch block stands for the working memory a measurement
    // needs: when it cannot be had, the exposure is not measured.
    if (!image || !detail || w <= 0 || h <= 0 || !MP_GetScratchBuffer(uint64_t(4) * uint64_t(w) * uint64_t(h)))
        return 0.0;
    const int64_t pixels = int64_t(w) * h;
    // Larger images are sampled more sparsely in both directions: 6000 x 4000 is 24 million pixels
    // and gives a step of 5, about one pixel in 25. The neighbours compared are still the directly
    // adjacent ones.
    const int step = pixels >= 20000000   ? 5
                     : pixels >= 10000000 ? 4
                     : pixels >= 5000000  ? 3
                     : pixels >= 1000000  ? 2
                                          : 1;
    const float scale = 1.0f / 65535.0f;
    const auto channelSum = [image, w](int x, int y) {
        const uint16_t *pixel = image + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return int(pixel[0]) + int(pixel[1]) + int(pixel[2]);
    };
    double sum = 0.0;
    double weight = 0.0;
    // The rectangle is cut to the image here, so coordinates beyond it are harmless and an empty
    // rectangle yields 0.
    for (int y = std::max(top, 0); y < std::min(bottom, h); y += step) {
        // At the border the missing row is replaced by the pixel's own row, and the columns are
        // treated alike. Eight comparisons are made there too, which keeps the fixed factor of one
        // eighth below valid.
        const int rows[3] = {y - 1 < 0 ? 0 : y - 1, y, y + 1 >= h ? h - 1 : y + 1};
        for (int x = std::max(left, 0); x < std::min(right, w); x += step) {
            const int columns[3] = {x - 1 < 0 ? 0 : x - 1, x, x + 1 >= w ? w - 1 : x + 1};
            const int own = channelSum(x, y);
            // An int is wide enough: a channel sum is at most 196605, and eight differences of
            // that size make 1572840. If each neighbour's sum differs by 300, the total is 2400
            // and the contrast about 0.0015.
            int differences = 0;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (r != 1 || c != 1)
                        differences += std::abs(channelSum(columns[c], rows[r]) - own);
            // Mean difference to the eight neighbours relative to the pixel's own level.
            const float contrast = float(differences) * scale * 0.33333f * 0.125f;
            const float level = MP_MaxF(0.00001f, float(own) * scale);
            // Pixels outside this range add to neither the sum nor the weight, so they do not
            // dilute the mean.
            if (level > 0.05f && level < 0.95f) {
                const float d = float(detail[size_t(y) * size_t(w) + size_t(x)]) * scale;
                sum += double((contrast / level) * d);
                weight += double(d);
            }
        }
    }
    // A total weight below 1 is raised to 1, so very little detail cannot inflate the result: a
    // sum of 0.02 over a weight of 0.5 gives 0.02, not 0.04. Without a usable pixel the result is
    // 0.
    return sum / double(MP_MaxF(1.0f, float(weight)));
}

// The use is counted before the series is checked, so a call without a loaded series counts too.
void HDRMainWindow::analyseExposureSeries()
{
    addStatistic(QStringLiteral("m_iAnalyseExposureSeries"), 1);
    AnalyseExposureSeries();
}

void HDRMainWindow::AnalyseExposureSeries()
{
    if (!m_pExposureSeries)
        return;
    // Kept so that it can be compared with the member after the report box has closed.
    CExposureSeries *series = m_pExposureSeries;
    const SAnalysisThresholds limits; // as the exposure dock gives them
    CProgramState *state = CProgramState::Instance();
    const bool previewWas = state->m_bPreviewMode;
    // Every exposure is measured at full size.
    if (previewWas)
        TogglePreviewModeButton();

    {
        const int w = int(series->m_iWidth);
        const int h = int(series->m_iHeight);
        // Invalid dimensions give 0, which skips the measurement below just as a failed allocation
        // does.
        const size_t planeValues = w > 0 && h > 0 ? size_t(w) * size_t(h) : 0;
        SPlane luminance(planeValues);
        SPlane detail(planeValues);
        if (planeValues > 0 && luminance.data && detail.data) {
            auto params = AnalysisParams();
            // The whole image is the fallback, used when no master has a full-size image or when
            // its detail mask is zero throughout.
            SRectangle rectangle{0, 0, w, h};
            // This pass has to finish before the measuring loop, because all exposures are
            // compared inside the same rectangle, the one found in the master.
            for (const CExposure *exposure : std::as_const(series->m_Exposures)) {
                if (!exposure->m_bMaster || !exposure->m_pImage)
                    continue;
                FillLuminanceAndDetail(exposure->m_pImage, luminance.data, detail.data, w, h, params.get());
                FindMostDetailedRectangle(detail.data, w, h, rectangle);
            }
            std::printf("%s", kSeparator);
            std::printf("Most detailed rectangle: (%d,%d)-(%d,%d) \r\n", rectangle.left, rectangle.top, rectangle.right,
                        rectangle.bottom);

            std::vector<SExposureAnalysis> records;
            SAnalysisCounts counts;
            {
                // Lives until the end of this block, so it is gone before the preview mode is
                // switched back and the report box opens.
                HDRProgressThread progress(1, 0);
                HDRProgressThread::RegisterStep(kAnalysisStep, false);
                HDRProgressThread::SetTitle(
                    QCoreApplication::translate("ProgressWindowTitle", "Belichtungsreihe analysieren"));
                std::printf("%s", kSeparator);
                const int count = int(series->m_Exposures.size());
                for (int k = 0; k < count; ++k) {
                    const CExposure *exposure = series->m_Exposures[k];
                    // An exposure without its full-size image cannot be measured and is
                    // left out like a synthetic one.
                    if (!exposure->m_bSynthetic && exposure->m_pImage) {
                        // Computed again even for the master, since the planes hold whichever
                        // exposure was processed last.
                        FillLuminanceAndDetail(exposure->m_pImage, luminance.data, detail.data, w, h, params.get());
                        SExposureAnalysis record;
                        // The position in the series, not in the records. The two drift apart once
                        // an exposure is left out: if exposure 1 is skipped, records[1] has index
                        // 2.
                        record.index = k;
                        record.active = exposure->m_bActive;
                        record.sharpness = CalcDetailSharpness(exposure->m_pImage, detail.data, w, h, rectangle.left,
                                                               rectangle.right, rectangle.top, rectangle.bottom);
                        record.luminance = MP_MT_GetAverageLuminance(w, h, exposure->m_pImage);
                        records.push_back(record);
                        std::printf("Nr: %03d - S:%8.6f L:%6.6f \r\n", k + 1, record.sharpness, record.luminance);
                    }
                    // Skipped exposures advance the progress as well, so it ends at 1.
                    HDRProgressThread::SetProgress(kAnalysisStep, float(k + 1) / float(count));
                }

                std::printf("%s", kSeparator);
                // The flags are read only after this call. The tables here and in the report rely
                // on luminance flags from -2 to 2 and sharpness flags from 0 to 2.
                counts = ClassifyExposureAnalysis(records, limits);
                static const char *const kLuminanceWords[] = {" - sehr dunkel", " - dunkel", "", " - hell",
                                                              " - sehr hell"};
                static const char *const kSharpnessWords[] = {"", " - leicht unscharf", " - unscharf"};
                for (const SExposureAnalysis &record : records)
                    if (record.active)
                        std::printf("%03d: %s%s%s \r\n", record.index + 1,
                                    qPrintable(series->m_Exposures[record.index]->GetFileName()),
                                    kLuminanceWords[record.luminanceFlag + 2], kSharpnessWords[record.sharpnessFlag]);
            }
            // The report is read, and the recalculation runs, in the user's own mode.
            if (state->m_bPreviewMode != previewWas)
                TogglePreviewModeButton();
            std::printf("%s", kSeparator);
            std::printf("luminance_count: %d - sharpness_count: %d \r\n", counts.luminance, counts.sharpness);
            // Pushes the log out before the box waits for the user.
            std::fflush(stdout);

            const EDeactivate choice = RunReportBox(*this, ReportHtml(records, counts, *series), counts);
            // The box's event loop may have brought another document.
            if (choice == EDeactivate::Close || m_pExposureSeries != series)
                return;
            // Nothing leaves the active flags alone but still reaches the recalculation at the
            // end.
            if (choice != EDeactivate::Nothing)
                DeactivateFlagged(*series, records, choice);
        }
    }

    // Without planes nothing was measured: only the mode goes back.
    if (state->m_bPreviewMode != previewWas) {
        TogglePreviewModeButton();
        return;
    }
    if (m_pExposureSeries)
        RecalcHDR(true, false);
}
