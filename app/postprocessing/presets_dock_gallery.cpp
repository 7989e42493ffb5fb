// The presets dock's two series runs: every preset that passes the filter is applied to
// the current image in turn, exactly as a click on its box would, and the results are
// either written as the pictures of an HTML gallery or handed to the variant browser.

#include "postprocessing/presets_dock.h"
#include "postprocessing/preview_mode_switch.h"

#include "model/exposure_series.h"
#include "foundation/main_window_hooks.h"
#include "views/variant_browser.h"
#include "views/image_preview.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"
#include "foundation/document_work.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/program_state.h"
#include "foundation/session_end.h"
#include "pipeline/post_processing.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTime>
#include <QUrl>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace
{

// The address the gallery page's footer links to.
const QString kHomepage = QStringLiteral("https://www.vellamor.example/");

QString ProductName()
{
    return QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN");
}

QString ProductTitle()
{
    return QStringLiteral("%1 %2").arg(ProductName(),
                                       QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"));
}

void SaveViewState()
{
    if (g_pImagePreview)
        g_pImagePreview->saveViewState();
}

void RestoreViewState()
{
    if (g_pImagePreview)
        g_pImagePreview->restoreViewState();
}

// The gallery page: the pictures four to a row, each linked to its file with its caption.
QByteArray GalleryPage(const QString &category, const QStringList &pictures)
{
    QByteArray page;
    QTextStream out(&page, QIODevice::WriteOnly);
    const QString title = ProductTitle();
    const QString imageFolder = QStringLiteral("images/") + category + QLatin1Char('/');
    out << "<!DOCTYPE html>\n"
        << "    <html>\n"
        << "    <font face=\"Arial\">\n"
        << "    <head>\n"
        << "        <title>" << title << " - " << HDRPresetsDockWidget::tr("Gallery") << "</title>\n"
        << "    </head>\n"
        << "\n"
        << "    <h1 align=\"center\">" << title << " - " << HDRPresetsDockWidget::tr("Gallery") << " '" << category << "'"
        << "</h1>\n"
        << "    <hr>\n"
        << "\n";
    const CExposure *master = g_pCurrentExposureSeries ? g_pCurrentExposureSeries->m_pMaster : nullptr;
    const QString model = master ? master->GetCameraModel() : QString();
    const int iso = master ? master->m_iISO : 0;
    const bool hasModel = model.size() > 1;
    if (hasModel || iso > 0) {
        out << "    <p align=\"center\">" << HDRPresetsDockWidget::tr("Kamera") << ": ";
        if (hasModel)
            out << model.toHtmlEscaped();
        if (hasModel && iso > 0)
            out << " - ";
        if (iso > 0)
            out << HDRPresetsDockWidget::tr("ISO") << QStringLiteral(" %1").arg(iso);
        out << "</p>\n\n";
    }
    out << "    <body bgcolor=\"#bebebe\">\n";
    for (int k = 0; k < pictures.size(); ++k) {
        const QString &entry = pictures[k];
        // A preset's name may hold "#", "%", "?" or "&": the link is encoded and the texts
        // escaped, so that every picture is found and every caption reads as the name.
        const QString link =
            imageFolder + QString::fromLatin1(QUrl::toPercentEncoding(entry, QByteArrayLiteral(" ()[]'!$,;=+@~")));
        const QString text = entry.toHtmlEscaped();
        if (k % 4 == 0 && k != 0)
            out << "\n";
        if (k % 4 == 0)
            out << "        <table border=\"2\" bordercolor=\"#2e2e2e\" cellspacing=\"4\" align=\"center\">\n"
                << "            <tr>\n";
        out << "                <td align=\"center\">" << "<a href=\"" << link << "\">"
            << "<img border=\"0\" src=\"" << link << "\" alt=\"" << text << "\" width=\"400\">"
            << "</a>\n";
        out << "                    <br/> <a href=\"" << link << "\">" << entry.chopped(4).mid(4).toHtmlEscaped()
            << "</a>\n";
        out << "                </td>\n";
        if (k % 4 == 3 || k == pictures.size() - 1)
            out << "            </tr>\n"
                << "        </table>\n";
    }
    out << "    </body>\n"
        << "\n"
        << "    <hr>\n";
    out << "    <p align=\"center\">" << HDRPresetsDockWidget::tr("created with") << " <a href=\"" << kHomepage << "\">" << title << " "
        << "V7.23.03822" << "</a>" << " - " << QDate::currentDate().toString(Qt::TextDate) << "</p>\n"
        << "\n";
    out << "</font>\n"
        << "</html>\n";
    out.flush();
    return page;
}

// Creates the folder with its parents; the system's reason when it cannot.
QString CreateGalleryFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

// Why a picture could not be written into the folder, as the system says it: a small file
// is tried there. Empty when that works (the writer then failed for a reason of its own).
QString GalleryWriteCause(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral(".gallery-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray block(4096, '\0');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString();
    return QString();
}

// The gallery was not made: the folder the user chose and why, as the system says it.
void ShowGalleryFailure(QWidget *parent, const QString &folder, const QString &cause)
{
    QString text = HDRPresetsDockWidget::tr("Die Galerie konnte nicht gespeichert werden.") + QLatin1Char('\n') +
                   HDRPresetsDockWidget::tr("Ordner: %1").arg(QDir::toNativeSeparators(folder));
    if (!cause.isEmpty())
        text += QLatin1Char('\n') + HDRPresetsDockWidget::tr("Ursache: %1").arg(cause);
    std::printf("Gallery not written: %s\n", qPrintable(text));
    std::fflush(stdout);
    // At the end of the session nobody reads it: the log line is what stays.
    if (CSessionEnd::IsEnding())
        return;
    HDRMessageBox box(parent, QMessageBox::Warning, HDRPresetsDockWidget::tr("Galerie"), text, QString(),
                      HDRPresetsDockWidget::tr("Ok"));
    box.setObjectName(QStringLiteral("galleryFailed"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

} // namespace

QVector<int> HDRPresetsDockWidget::FilteredBoxIndexes() const
{
    QVector<int> indexes;
    for (int i = 0; i < m_PresetBoxes.size(); ++i)
        if (m_PresetBoxes[i]->QWidget::isVisible())
            indexes.append(i);
    return indexes;
}

void HDRPresetsDockWidget::SelectBoxInRun(HDRPresetGroupBox *box)
{
    for (HDRPresetGroupBox *other : m_PresetBoxes)
        other->setHighlighted(false);
    emit updatePostProcessing(box->postProcessing, box);
    box->setHighlighted(true);
    ensureSelectedVisible();
}

bool HDRPresetsDockWidget::AskRunQuestion(const QString &title, const QString &text)
{
    HDRMessageBox question(this, QMessageBox::Question, title, text, tr("Ja"), tr("Nein"));
    question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    question.exec();
    return question.IsYesClicked();
}

void HDRPresetsDockWidget::galleryButtonClicked()
{
    if (g_MainWindowHooks) {
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iPresetGalleryCreated"), 1);
        g_MainWindowHooks->ReportUsageEvent(QStringLiteral("0406_PresetHtmlGallery"));
    }
    const bool previewMode = PreviewModeSwitch::IsOn();
    SaveViewState();
    if (IsSecurityQueryOn() && !PreviewModeSwitch::IsOn() &&
        AskRunQuestion(tr("Vorschaumodus?"), tr("Soll die Gallerie in der Vorschaugröße erzeugt werden?")) &&
        !PreviewModeSwitch::IsOn())
        PreviewModeSwitch::Toggle();

    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Speicherpfad auswählen"),
                                          CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath")),
                                          QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        if (PreviewModeSwitch::IsOn() != previewMode)
            PreviewModeSwitch::Toggle();
        return;
    }

    const QDate today = QDate::currentDate();
    const QString galleryFolder =
        folder + QLatin1Char('/') + ProductName() + QStringLiteral(" Gallery ") +
        QString::asprintf("%04d%02d%02d", today.year(), today.month(), today.day()) + QLatin1Char('_') +
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).remove(QLatin1Char(':'));
    QString category = checkedCategoryKey();
    if (category.size() < 2)
        category = QStringLiteral("gallery");
    const QString imageFolder = galleryFolder + QStringLiteral("/images/") + category + QLatin1Char('/');
    // A folder that cannot be written is said before any preset is rendered for it.
    if (const QString cause = CreateGalleryFolder(imageFolder); !cause.isEmpty()) {
        if (PreviewModeSwitch::IsOn() != previewMode)
            PreviewModeSwitch::Toggle();
        ShowGalleryFailure(this, folder, cause);
        return;
    }

    pausePreviews();
    MP_UI_SetBrowseMode(2);
    MP_UI_SetEscapePressed(0);
    // The run renders every preset on the document and runs the event loop between them:
    // a file handed in from outside waits until it has ended.
    const CDocumentWorkScope galleryRun;

    HDRPresetGroupBox *highlighted = nullptr;
    for (HDRPresetGroupBox *box : m_PresetBoxes)
        if (box->isHighlighted())
            highlighted = box;
    const QVector<int> filtered = FilteredBoxIndexes();

    QStringList pictures;
    // Set when a picture could not be written: the run ends there, and the user is told.
    QString writeCause;
    bool writeFailed = false;
    const auto writePicture = [&](int number, const QString &name, const uint16_t *image, int width, int height) {
        // A preset's name may hold characters that a file name cannot.
        QString fileName = name;
        for (QChar &c : fileName)
            if (QStringLiteral("/\\:*?\"<>|").contains(c))
                c = QLatin1Char('_');
        const QString file = QString::asprintf("%03d_", number) + fileName + QStringLiteral(".jpg");
        if (image && g_MainWindowHooks &&
            !g_MainWindowHooks->SaveImageFile(imageFolder + file, image, width, height, 100)) {
            writeFailed = true;
            writeCause = GalleryWriteCause(imageFolder);
            return;
        }
        pictures.append(file);
    };
    {
        int width = 0, height = 0;
        const uint16_t *master = g_MainWindowHooks ? g_MainWindowHooks->GetMasterImage(&width, &height) : nullptr;
        writePicture(0, tr("Originalbild"), master, width, height);
    }
    MP_UI_SetBrowseStepTime(0.0f);
    const double start = MP_GetTimeStamp();
    double pausedMs = 0.0;
    int done = 0;
    for (int index : filtered) {
        if (writeFailed)
            break;
        MP_UI_SetBrowseProgress(float(done) / float(filtered.size()));
        ++done;
        HDRPresetGroupBox *box = m_PresetBoxes[index];
        SelectBoxInRun(box);
        // The end of the session stops the run without its question; the picture whose
        // calculation it cut short is not written.
        if (CSessionEnd::IsEnding())
            break;
        int width = 0, height = 0;
        const uint16_t *result = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
        writePicture(done, box->postProcessing->GetFullDisplayName(), result, width, height);
        if (writeFailed)
            break;
        QCoreApplication::processEvents();
        MP_UI_SetBrowseStepTime(float(MP_GetElapsedMs(start) - pausedMs));
        if (CSessionEnd::IsEnding())
            break;
        if (MP_UI_GetEscapePressed()) {
            const double asked = MP_GetTimeStamp();
            MP_UI_SetBrowseMode(0);
            if (AskRunQuestion(tr("Berechnung abbrechen?"),
                               tr("Soll die Berechnung der Galerie wirklich abgebrochen werden?")))
                break;
            MP_UI_SetEscapePressed(0);
            MP_UI_SetBrowseMode(2);
            pausedMs += MP_GetElapsedMs(asked);
        }
    }
    MP_UI_SetBrowseMode(0);
    if (highlighted)
        SelectBoxInRun(highlighted);
    if (PreviewModeSwitch::IsOn() != previewMode)
        PreviewModeSwitch::Toggle();
    RestoreViewState();
    restartPreviews(); // made as the pause ends
    resumePreviews();

    // No page is opened that does not hold what the user asked for, or does not exist.
    if (writeFailed) {
        ShowGalleryFailure(this, folder, writeCause);
        return;
    }
    const QString page = galleryFolder + QLatin1Char('/') + category + QStringLiteral(".html");
    if (QString cause; !Helper::WriteFileAtomically(page, GalleryPage(category, pictures), &cause)) {
        ShowGalleryFailure(this, folder, cause);
        return;
    }
    // The page holds the pictures written so far; at the end of the session no browser
    // is started for it.
    if (!CSessionEnd::IsEnding())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void HDRPresetsDockWidget::presetBrowserButtonClicked()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->ReportUsageEvent(QStringLiteral("0609_PresetBrowser"));
    QVector<int> filtered = FilteredBoxIndexes();
    if (filtered.size() > HDRAlgorithmBrowser::kMaxVariants)
        filtered.resize(HDRAlgorithmBrowser::kMaxVariants);
    const int count = int(filtered.size());
    if (count == 0) {
        HDRMessageBox box(this, QMessageBox::Information, tr("Leere Auswahl"),
                          tr("Aktuell sind keine Voreinstellungen ausgewählt"), QString(), tr("Ok"));
        box.setObjectName(QStringLiteral("presetBrowserEmpty"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        box.exec();
        return;
    }
    if (IsSecurityQueryOn() && count > 100 &&
        !AskRunQuestion(tr("Viele Bilder zur Berechnung"),
                        tr("Aktuell sind sehr viele Voreinstellungen für den Browser aktiv. Wollen Sie diese "
                           "wirklich berechnen lassen?")))
        return;
    HDRAlgorithmBrowser *browser = g_MainWindowHooks ? g_MainWindowHooks->AlgorithmBrowser() : nullptr;
    if (!browser)
        return;

    const bool previewMode = PreviewModeSwitch::IsOn();
    // Until the browser has closed and the chosen preset is calculated.
    const CPresetPreviewPause pause(this);
    SaveViewState();
    if (!PreviewModeSwitch::IsOn())
        PreviewModeSwitch::Toggle();

    int before = -1;
    for (int i = 0; i < m_PresetBoxes.size(); ++i)
        if (m_PresetBoxes[i]->isHighlighted())
            before = i;

    MP_UI_SetBrowseMode(1);
    MP_UI_SetBrowseStepTime(0.0f);
    const double start = MP_GetTimeStamp();
    QStringList names;
    std::array<uint8_t *, HDRAlgorithmBrowser::kMaxVariants> pictures{};
    browser->m_iReferenceVariant = -1;
    for (int v = 0; v < count; ++v) {
        HDRPresetGroupBox *box = m_PresetBoxes[filtered[v]];
        SelectBoxInRun(box);
        MP_UI_SetBrowseProgress(float(v + 1) / float(count));
        MP_UI_SetBrowseStepTime(float(MP_GetElapsedMs(start)));
        int width = 0, height = 0;
        const uint16_t *result = g_MainWindowHooks->GetCurrentImage(&width, &height);
        pictures[size_t(v)] = HDRAlgorithmBrowser::NewVariantPicture(result, width, height);
        browser->setVariant(pictures[size_t(v)], v, width, height);
        names.append(box->postProcessing->GetFullDisplayName());
        if (filtered[v] == before)
            browser->m_iReferenceVariant = v;
    }
    MP_UI_SetBrowseMode(0);
    std::cout << "Create Images: " << MP_GetElapsedMs(start) << " ms" << std::endl;

    browser->setVariantCount(count);
    browser->setVariantNames(names);
    browser->exec();
    for (uint8_t *&picture : pictures) {
        std::free(picture);
        picture = nullptr;
    }
    for (int v = 0; v < count; ++v)
        browser->setVariant(nullptr, v, 0, 0);

    const int result = browser->m_iResultVariant;
    if (result == -2)
        return;
    // Closed without a pick and nothing was highlighted before: the last rendered preset
    // stays applied, as it is what the picture shows.
    const int chosen = result >= 0 ? filtered[result] : before;
    if (chosen >= 0)
        SelectBoxInRun(m_PresetBoxes[chosen]);
    if (PreviewModeSwitch::IsOn() != previewMode)
        PreviewModeSwitch::Toggle();
    RestoreViewState();
    if (QWidget::isVisible())
        restartPreviews(); // made as the pause ends
}
