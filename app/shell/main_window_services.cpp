// The services the main window sets up for everybody: usage statistics and the start
// time, the options, the start screen's texts, the file-dialog filters and the removal of
// what writes of an earlier run that never ended left behind.

#include "shell/main_window.h"

#include "foundation/program_version.h"
#include "foundation/timed_steps.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/desktop_queries.h"
#include "foundation/dialog_bases.h"
#include "options/options_model.h"
#include "options/options_window.h"
#include "shell/write_leftovers.h"

#include "platform/system_info.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

#include <utility>

#include <cstdio>

void HDRMainWindow::CreateStatistics()
{
    m_pHDRStatistic = std::make_unique<HDRStatistic>(m_sUserDataPath);
    g_pHDRStatistic = m_pHDRStatistic.get();
    m_pHDRStatistic->Add(QStringLiteral("m_iProgramStarted"), 1);

    // The time since the previous start, for the log.
    const QString startTimePath = m_sUserDataPath + QStringLiteral("starttime.ini");
    const uint32_t now = Helper::GetUtcTimeStamp();
    bool known = false;
    uint32_t last = QSettings(startTimePath, QSettings::IniFormat).value(QStringLiteral("StartTime")).toUInt(&known);
    if (!known)
        last = now;
    std::printf("Start at Current Time: %u\n", now);
    std::printf("Start at Last Time   : %u\n", last);
    std::printf("Start at Difference  : %u\n", last < now ? now - last : 0u);
    GUI::UpdateSettingsFile(startTimePath,
                            [&](QSettings &startTime) { startTime.setValue(QStringLiteral("StartTime"), now); });
}

void HDRMainWindow::CreateOptions()
{
    // The options read "options.ini" (creating it on the first start) and hand the
    // calculation settings to the engine.
    m_pOptionsModel = new COptionsModel(nullptr, this);
    m_pOptionsModel->InitializeFromFile();
    // A file the start could not write (a full disk, a file the user made read-only) keeps
    // what it held; the user is told once the window is up.
    if (const QString problem = m_pOptionsModel->WriteProblem(); !problem.isEmpty())
        QTimer::singleShot(0, this, [this, problem] { GUI::ShowWriteFailure(this, COptionsModel::FilePath(), problem); });
    // The start has rewritten a damaged file whole: this is the one start that knows.
    m_sOptionsFileDamage = m_pOptionsModel->FileProblem();
    // The language choice's entries, which applying the options reads, are known before
    // the window that shows them is built.
    m_pOptionsModel->SetLanguageChoices(HDROptionsWindow::LanguageLocales());
}

HDROptionsWindow *HDRMainWindow::OptionsWindow()
{
    if (!m_pOptionsWindow && m_bBuildOnDemand && m_pOptionsModel) {
        // The window shows and edits the options; the send-to commands follow its captions.
        m_pOptionsWindow = new HDROptionsWindow(m_pOptionsModel, this);
        m_pOptionsWindow->setObjectName(QStringLiteral("options_window"));
        m_pOptionsWindow->SetSendToCaptionsChanged([this] { UpdateSendToActionTexts(); });
    }
    return m_pOptionsWindow;
}

void HDRMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The docks of a picture opened before the window first showed come with it, once it
    // is on the screen (shown before it, they would stay behind it).
    if (!event->spontaneous() && !std::exchange(m_bShownOnce, true))
        QTimer::singleShot(0, this, &HDRMainWindow::ShowDocumentDocks);
    if (!m_sOptionsFileDamage.isEmpty())
        QTimer::singleShot(0, this, &HDRMainWindow::ShowOptionsFileDamage);
}

void HDRMainWindow::ShowOptionsFileDamage()
{
    if (m_sOptionsFileDamage.isEmpty())
        return;
    const QString damage = std::exchange(m_sOptionsFileDamage, QString());
    QString text = tr("Die Datei mit den Programmeinstellungen (options.ini) war beschädigt. Die lesbaren "
                      "Einstellungen wurden übernommen, die beschädigten Zeilen übergangen.");
    if (m_pOptionsModel->DamagedFileKept())
        text += QStringLiteral("\r\n\r\n") + tr("Die beschädigte Datei wurde aufbewahrt:") + QStringLiteral("\r\n") +
                QDir::toNativeSeparators(COptionsModel::DamagedFilePath());
    // Not modal: the window is usable at once, and the note stays above it until read.
    auto *box = new HDRMessageBox(this, QMessageBox::Warning, tr("Warnung"), text, QString(), tr("Ok"));
    box->setObjectName(QStringLiteral("options_file_damage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box->setDetailedText(damage.split(QStringLiteral("; ")).join(QLatin1Char('\n')));
    box->show();
}

void HDRMainWindow::CreateCommands()
{
    // After the options, so that the send-to entries can take the external editors'
    // names; the two tool bars join here.
    createActions();
    createMenus();
    RunTimedStep("createToolBars", [this] { CreateToolBars(); });
}

void HDRMainWindow::CreateStartScreen()
{
    m_sWelcomeText = tr("Velquin Sorvane Start");
    m_sWelcomeText.replace(QStringLiteral("startup.png"), QStringLiteral("velquinstartup.png"), Qt::CaseInsensitive);
    m_sWelcomeText.replace(QStringLiteral("CODE_HOMEPAGEURL"), m_sHomepageUrl, Qt::CaseInsensitive);
}

void HDRMainWindow::CreateFileDialogFilters()
{
    const QString allFiles = tr("Alle Dateien") + QStringLiteral(" (*.*)");
    m_sVideoFileFilter = allFiles + QStringLiteral(";;MPEG (*.mpg *.mpeg *.mp4 *.mp2 *.mpe *.mts)"
                                                   ";;WMV (*.wmv)"
                                                   ";;ASF (*.asf)"
                                                   ";;WebM (*.webm *.vp8 *.vp9)"
                                                   ";;AVI (*.avi)"
                                                   ";;FLV (*.flv)"
                                                   ";;DivX (*.divx)"
                                                   ";;Quicktime (*.mov)"
                                                   ";;Matroska (*.mkv)"
                                                   ";;MXF (*.mxf)");
    m_sImageFileFilter = allFiles + QStringLiteral(";;JPEG (*.jpeg *.jpg *.jp2 *.jif)"
                                                   ";;TIFF (*.tif *.tiff *.tif32)"
                                                   ";;Jpeg-XR (*.jxr *.hdp *.wdp)"
                                                   ";;BMP (*.bmp)"
                                                   ";;PNG (*.png)"
                                                   ";;PSD (*.psd)"
                                                   ";;PCX (*.pcx)"
                                                   ";;TARGA (*.tga)"
                                                   ";;Open EXR (*.exr)"
                                                   ";;Radiance RGBE (*.hdr)"
                                                   ";;Portable Floatmap (*.pfm)"
                                                   ";;Digital Negative (*.dng)"
                                                   ";;Canon RAW (*.cr2 *.crw)"
                                                   ";;Fuji RAW (*.raf)"
                                                   ";;Hasselblad RAW (*.fff *.3fr)"
                                                   ";;Leica RAW (*.rwl)"
                                                   ";;Kodak RAW (*.kdc *.dcr)"
                                                   ";;Mamiya Leaf RAW (*.iiq)"
                                                   ";;Minolta RAW (*.mrw)"
                                                   ";;Nikon RAW (*.nef *.nrw *.nrf)"
                                                   ";;Olympus RAW (*.orf)"
                                                   ";;Panasonic RAW (*.rw2 *.raw *.rwl)"
                                                   ";;Pentax RAW (*.pef)"
                                                   ";;Sigma RAW (*.x3f)"
                                                   ";;Samsung RAW (*.srw)"
                                                   ";;Sony RAW (*.sr2 *.srf *.arw)"
                                                   ";;Photo CD (*.pcd)"
                                                   ";;Portable Pixmap (*.ppm)"
                                                   ";;others (*.koa *.iff *.lbm *.pict *.pct *.pic *.sgi)");
    m_sSaveImageFileFilter = QStringLiteral("TIF 8-Bit (*.tif)"
                                            ";;Jpeg 8-Bit (*.jpg)"
                                            ";;TIFF 16-Bit (*.tiff)"
                                            ";;PNG 16-Bit (*.png)"
                                            ";;PPM 16-Bit (*.ppm)"
                                            ";;Jpeg 16-Bit (*.jp2)");
    m_sSaveImage32FileFilter = QStringLiteral("Radiance RGBE (*.hdr)"
                                              ";;Open EXR (*.exr)"
                                              ";;TIFF 32-Bit (*.tif32 *.tif)"
                                              ";;Portable Floatmap 32-Bit (*.pfm)");
    const QString projectFile = tr("Velquin-Sorvane Projektdatei");
    m_sSaveProjectFileFilter =
        projectFile + QStringLiteral(" (*") + QLatin1String(kProjectExtension) + QLatin1Char(')');
    m_sOpenProjectFileFilter =
        m_sSaveProjectFileFilter + QStringLiteral(";;") + projectFile + QStringLiteral(" (*.velquinProject)");
}

void HDRMainWindow::RemoveLeftoversOfCrashedWrites()
{
    // What this run writes is newer than its start, whichever thread or helper writes it.
    const std::optional<int64_t> started = qm::platform::processStartTime();
    const QDateTime before = QDateTime::fromSecsSinceEpoch(started ? *started : qint64(m_uStartTime));
    for (const QString &path : RemoveWriteLeftovers(m_sUserDataPath, before))
        std::printf("Removed what a write of an earlier run left: %s\n", qPrintable(path));
    std::fflush(stdout);
}
