// The significance test: every active, loaded exposure is measured by the weight the HDR
// fusion gives it or by the detail it contributes where it has weight; those below a
// threshold that falls with the number of exposures are reported and, on request, taken
// out of memory, after which the reduced sequence can be loaded again as a new series.

#include "shell/main_window.h"

#include "shell/decision_box.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/scalar_math.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "hdr/average_detail.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <optional>

namespace
{

constexpr uint32_t kTestStep = 37;
constexpr uint32_t kRemovalStep = 38;
// Printed in the column of the method not used.
constexpr double kNotUsed = 65535.0;

enum class EMethod { WeightBased, ContentBased };

QString BoxStyle(const HDRMainWindow &window)
{
    return window.ReplaceStyleTags(DecisionBoxStyleSheet(250, MP_UI_GetScreenWidth() < 3840 ? 24 : 30));
}

// The exposure takes part in the test: active and loaded from a file.
bool IsTested(const CExposure &exposure)
{
    return exposure.m_bActive && !exposure.m_bSynthetic;
}

// The measure of the exposure at the size of the present mode; none when its image or
// weight plane of that mode is missing (it is then neither tested nor removed).
std::optional<double> Measure(const CExposure &exposure, EMethod method, int width, int height, bool preview)
{
    const uint16_t *image = preview ? exposure.m_pImagePrev : exposure.m_pImage;
    const uint16_t *weights = preview ? exposure.m_pWeightPrev : exposure.m_pWeight;
    if (!weights || (method == EMethod::ContentBased && !image))
        return std::nullopt;
    if (method == EMethod::WeightBased)
        return HDRMainWindow::CalcMeanWeight(weights, width, height);
    return MP_UI_CalcAverageDetail(image, weights, width, height);
}

// The lowest placeholder gets the first number, the next one the second; a text without
// placeholders stays as it is.
QString WithNumbers(QString text, int first, int second)
{
    static const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
    const qsizetype placeholders = text.count(placeholder);
    if (placeholders >= 1)
        text = text.arg(first);
    if (placeholders >= 2)
        text = text.arg(second);
    return text;
}

} // namespace

double HDRMainWindow::CalcMeanWeight(const uint16_t *plane, int w, int h)
{
    if (!plane || w <= 0 || h <= 0)
        return 0.0;
    const size_t count = size_t(w) * size_t(h);
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += plane[i];
    return double(sum) / double(count);
}

void HDRMainWindow::removeUnused()
{
    RemoveUnusedExposures();
}

void HDRMainWindow::RemoveUnusedExposures()
{
    if (!m_pExposureSeries)
        return;
    CExposureSeries *series = m_pExposureSeries;
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    const int w = int(preview ? series->m_iWidthPrev : series->m_iWidth);
    const int h = int(preview ? series->m_iHeightPrev : series->m_iHeight);
    int n = 0;
    for (const CExposure *exposure : std::as_const(series->m_Exposures))
        n += IsTested(*exposure) ? 1 : 0;
    const double threshold = double(655.35f / MP_MaxF(1.0f, std::sqrt(float(n))));

    EMethod method = EMethod::WeightBased;
    {
        QMessageBox box;
        box.setIcon(QMessageBox::Question);
        box.addButton(QCoreApplication::translate("CExposureSeries", "Gewichtsbasiert"), QMessageBox::ActionRole);
        QPushButton *content =
            box.addButton(QCoreApplication::translate("CExposureSeries", "Inhaltsbasiert"), QMessageBox::ActionRole);
        QPushButton *cancel =
            box.addButton(QCoreApplication::translate("CExposureSeries", "Abbrechen"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        SetGreenButtonStyle(content);
        SetRedButtonStyle(cancel);
        box.setText(QCoreApplication::translate("CExposureSeries", "Methode auswählen?"));
        box.setInformativeText(QCoreApplication::translate(
            "CExposureSeries", "Welche Methode wollen Sie für die Signifikanzprüfung anwenden?"));
        box.setStyleSheet(BoxStyle(*this));
        box.exec();
        if (box.clickedButton() == cancel || m_pExposureSeries != series)
            return;
        if (box.clickedButton() == content)
            method = EMethod::ContentBased;
    }

    // The test pass. When every tested exposure falls below the threshold, the one that
    // measures highest is kept: removing all of them would leave nothing to fuse.
    int unused = 0;
    const CExposure *strongest = nullptr;
    double strongestMeasure = 0.0;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kTestStep, false);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Signifikanz-Prüfung"));
        const int count = int(series->m_Exposures.size());
        for (int k = 0; k < count; ++k) {
            const CExposure *exposure = series->m_Exposures[k];
            if (IsTested(*exposure)) {
                const double stamp = MP_GetTimeStamp();
                const std::optional<double> measure = Measure(*exposure, method, w, h, preview);
                if (measure) {
                    const double m = *measure;
                    std::printf("Nr: %03d - %8.2f | %8.2f - %8.2f/%8.2f - %11.4f ms", k + 1,
                                method == EMethod::WeightBased ? m : kNotUsed,
                                method == EMethod::ContentBased ? m : kNotUsed, m, threshold, MP_GetElapsedMs(stamp));
                    if (m < threshold) {
                        std::printf(" (*) %s", qPrintable(exposure->GetFileName()));
                        ++unused;
                    }
                    std::printf(" \r\n");
                    if (!strongest || m > strongestMeasure) {
                        strongest = exposure;
                        strongestMeasure = m;
                    }
                }
            }
            HDRProgressThread::SetProgress(kTestStep, float(k + 1) / float(count));
        }
    }
    const CExposure *kept = nullptr;
    if (unused > 0 && unused == n && strongest) {
        kept = strongest;
        --unused;
        std::printf("Kept as the strongest: %s \r\n", qPrintable(kept->GetFileName()));
    }
    std::fflush(stdout);

    if (unused == 0) {
        HDRMessageBox box(this, QMessageBox::Information, tr("Keine ungenutzten Bilder gefunden"),
                          tr("Es konnten keine ungenutzten Bilder gefunden werden."), QString(), tr("Ok"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        box.exec();
        return;
    }

    {
        QMessageBox box;
        box.setIcon(QMessageBox::Question);
        QPushButton *remove =
            box.addButton(QCoreApplication::translate("CExposureSeries", "Entfernen"), QMessageBox::ActionRole);
        QPushButton *cancel =
            box.addButton(QCoreApplication::translate("CExposureSeries", "Abbrechen"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        SetGreenButtonStyle(remove);
        SetRedButtonStyle(cancel);
        const bool one = unused == 1;
        box.setText(one ? QCoreApplication::translate("CExposureSeries", "Ungenutztes Bild entfernen?")
                        : QCoreApplication::translate("CExposureSeries", "Ungenutzte Bilder entfernen?"));
        const QString question =
            one ? QCoreApplication::translate("CExposureSeries",
                                              "Wollen Sie das ermittelte ungenutzte Bild aus dem Speicher entfernen?")
                : QCoreApplication::translate(
                      "CExposureSeries", "Wollen Sie die ermittelten ungenutzten Bilder aus dem Speicher entfernen?");
        box.setInformativeText(WithNumbers(question, unused, int(series->m_Exposures.size())));
        box.setStyleSheet(BoxStyle(*this));
        box.exec();
        if (box.clickedButton() != remove || m_pExposureSeries != series)
            return;
    }

    // The removal pass measures again, from the last exposure to the first; the paths of
    // the tested exposures that stay are kept for the reload.
    QStringList keep;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kRemovalStep, false);
        HDRProgressThread::SetTitle(
            QCoreApplication::translate("ProgressWindowTitle", "Nicht signifikante Bilder entfernen..."));
        int removed = 0;
        for (int k = int(series->m_Exposures.size()) - 1; k >= 0; --k) {
            CExposure *exposure = series->m_Exposures[k];
            if (!IsTested(*exposure))
                continue;
            const std::optional<double> measure =
                exposure == kept ? std::nullopt : Measure(*exposure, method, w, h, preview);
            if (measure && *measure < threshold) {
                series->DetachExposure(exposure, true, true);
                ++removed;
                HDRProgressThread::SetProgress(kRemovalStep, float(removed) / float(unused));
            } else {
                keep.append(exposure->GetFilePath());
            }
        }
    }
    if (m_pExposureSeries)
        RecalcHDR(true, false);
    if (keep.isEmpty())
        return;

    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    QPushButton *reload =
        box.addButton(QCoreApplication::translate("CExposureSeries", "Neu Laden"), QMessageBox::ActionRole);
    QPushButton *stay =
        box.addButton(QCoreApplication::translate("CExposureSeries", "Nicht neu laden"), QMessageBox::RejectRole);
    box.setEscapeButton(stay);
    SetGreenButtonStyle(stay);
    box.setText(QCoreApplication::translate("CExposureSeries", "Reduzierte Bildasequenz laden?"));
    box.setInformativeText(
        QCoreApplication::translate("CExposureSeries", "Wollen Sie die reduzierte Bildsequenz erneut einladen?"));
    box.setStyleSheet(BoxStyle(*this));
    box.exec();
    if (box.clickedButton() != reload)
        return;
    // The reload replaces the current work: its unsaved post-processing is offered for
    // saving first, as with any other new document.
    loadExposureLatitude(keep, true);
}
