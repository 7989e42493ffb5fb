// The result leaves for another program by one road: it is saved as an image file
// through the save-result dialog's writer, and that program is started on its own with
// the file's path. The receivers are the twelve external editors of the options, the
// sibling programs of the product family, and, in filter plug-in mode, the host, which
// gets the file where its hand-over asked for it when the window closes.

#include "shell/main_window.h"

#include "foundation/timed_steps.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "files/send_to.h"
#include "files/sibling_programs.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"
#include "options/external_program_chooser.h"
#include "options/options_messages.h"
#include "options/options_model.h"
#include "platform/desktop_applications.h"
#include "views/image_preview.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSettings>

#include <cstdio>

namespace
{

const QString kSelectedExternalFile = QStringLiteral("selectedexternal.ini");
const QString kSelectedKey = QStringLiteral("Selected");

// The options' send-to format: ".tif", ".jpg", ".tiff"; anything else ".tiff".
QString SendToFormat(int choice)
{
    switch (choice) {
    case 0:
        return QStringLiteral(".tif");
    case 1:
        return QStringLiteral(".jpg");
    default:
        return QStringLiteral(".tiff");
    }
}

} // namespace

// ---- Sibling programs

void HDRMainWindow::LoadAllProductSeriesIniInformation()
{
    const SSiblingPrograms programs = ReadSiblingPrograms(SiblingRegistrationFolder());
    m_sFamilyProgramNames = programs.names;
    m_sFamilyProgramPaths = programs.paths;
    PrintStepSeparator();
    std::printf("Looking for other installed products\n");
    for (const QString &name : std::as_const(m_sFamilyProgramNames))
        std::printf("%s\n", qPrintable(name));
    PrintStepSeparator();
    std::fflush(stdout);
}

void HDRMainWindow::LoadSelectedSorvaneProgram()
{
    if (!sorvaneComboBox)
        return;
    const QSettings settings(Helper::UserFilePath(kSelectedExternalFile), QSettings::IniFormat);
    if (!settings.contains(kSelectedKey))
        return;
    const QString selected = settings.value(kSelectedKey).toString();
    // Of equal names the last one wins.
    for (int i = 0; i < sorvaneComboBox->count(); ++i)
        if (sorvaneComboBox->itemText(i) == selected)
            sorvaneComboBox->setCurrentIndex(i);
}

void HDRMainWindow::SaveSelectedSorvaneProgram()
{
    if (!sorvaneComboBox)
        return;
    const int index = sorvaneComboBox->currentIndex();
    if (index < 0 || index >= m_sFamilyProgramNames.size())
        return;
    const QString selected = m_sFamilyProgramNames[index];
    GUI::UpdateSettingsFile(
        Helper::UserFilePath(kSelectedExternalFile),
        [&selected](QSettings &settings) { settings.setValue(kSelectedKey, selected); }, this);
}

void HDRMainWindow::SelectedSorvaneComboBoxChanged(int)
{
    SaveSelectedSorvaneProgram();
}

// ---- The commands

bool HDRMainWindow::RefuseExampleProjectExport()
{
    if (!m_bExampleProject)
        return false;
    HDRMessageBox box(this, QMessageBox::Information, tr("Export nicht möglich"),
                      tr("Beispielprojekte können nicht exportiert werden."), QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
    return true;
}

void HDRMainWindow::ShowWarningBox(const QString &title, const QString &text)
{
    HDRMessageBox box(this, QMessageBox::Warning, title, text, QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

QString HDRMainWindow::AskForSelectedEditor()
{
    // The chooser refuses this program itself, with its warning. A chosen program is
    // stored at once, so that the next start still has it.
    if (SelectExternalProgram(this, *m_pOptionsModel, m_pOptionsModel->Values().selectedSlot) &&
        !m_pOptionsModel->applyClicked())
        WarnOptionsNotSaved(this, *m_pOptionsModel);
    return m_pOptionsModel->GetSelectedEditorPath();
}

void HDRMainWindow::sendResultImageTo()
{
    if (RefuseExampleProjectExport())
        return;
    // The host road does not start the editor, so in filter plug-in mode none is needed.
    QString editor = m_pOptionsModel->GetSelectedEditorPath();
    if (editor.isEmpty() && !IsFilterPluginMode()) {
        editor = AskForSelectedEditor();
        if (editor.isEmpty())
            return;
    }
    const OptionValues &options = m_pOptionsModel->Values();
    saveResultImageAndSendTo(editor, options.useOriginalPath, SendToFormat(options.saveFormat));
}

void HDRMainWindow::sendResultImageToAction()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(5);
        return;
    }
    sendResultImageTo();
}

void HDRMainWindow::ReturnResultToHost()
{
    // The host's program slot in the options.
    int slot = -1;
    if (m_sImportApplication == QLatin1String("Photoshop"))
        slot = 1;
    else if (m_sImportApplication == QLatin1String("Lightroom"))
        slot = 2;
    else if (m_sImportApplication == QLatin1String("Photoshop Elements"))
        slot = 3;
    if (slot < 0)
        return;
    // The host gets the full-size result.
    const bool previewMode = CProgramState::Instance()->m_bPreviewMode;
    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
    if (previewMode)
        TogglePreviewModeButton();
    SendToEditorSlot(slot, false);
    if (CProgramState::Instance()->m_bPreviewMode != previewMode)
        TogglePreviewModeButton();
    if (m_pImagePreview)
        m_pImagePreview->restoreViewState();
}

void HDRMainWindow::SendToEditorSlot(int slot, bool fromMenu)
{
    if (fromMenu && IsFilterPluginMode()) {
        ShowFilterPluginRefusal(5);
        return;
    }
    // The entry's editor stays the selected one for later sends, also after a restart:
    // the options write the new choice with the rest of their file.
    const int selected = m_pOptionsModel->Values().selectedSlot;
    m_pOptionsModel->SetSelectedExternalEditor(slot);
    if (m_pOptionsModel->Values().selectedSlot != selected && !m_pOptionsModel->applyClicked())
        WarnOptionsNotSaved(this, *m_pOptionsModel);
    sendResultImageTo();
}

// One line per entry: the slots differ only in their number.
// clang-format off
void HDRMainWindow::sendResultImageToNo1Action() { SendToEditorSlot(0, true); }
void HDRMainWindow::sendResultImageToNo2Action() { SendToEditorSlot(1, true); }
void HDRMainWindow::sendResultImageToNo3Action() { SendToEditorSlot(2, true); }
void HDRMainWindow::sendResultImageToNo4Action() { SendToEditorSlot(3, true); }
void HDRMainWindow::sendResultImageToNo5Action() { SendToEditorSlot(4, true); }
void HDRMainWindow::sendResultImageToNo6Action() { SendToEditorSlot(5, true); }
void HDRMainWindow::sendResultImageToNo7Action() { SendToEditorSlot(6, true); }
void HDRMainWindow::sendResultImageToNo8Action() { SendToEditorSlot(7, true); }
void HDRMainWindow::sendResultImageToNo9Action() { SendToEditorSlot(8, true); }
void HDRMainWindow::sendResultImageToNo10Action() { SendToEditorSlot(9, true); }
void HDRMainWindow::sendResultImageToNo11Action() { SendToEditorSlot(10, true); }
void HDRMainWindow::sendResultImageToNo12Action() { SendToEditorSlot(11, true); }
void HDRMainWindow::sendResultImageToNo1() { SendToEditorSlot(0, false); }
void HDRMainWindow::sendResultImageToNo2() { SendToEditorSlot(1, false); }
void HDRMainWindow::sendResultImageToNo3() { SendToEditorSlot(2, false); }
void HDRMainWindow::sendResultImageToNo4() { SendToEditorSlot(3, false); }
void HDRMainWindow::sendResultImageToNo5() { SendToEditorSlot(4, false); }
void HDRMainWindow::sendResultImageToNo6() { SendToEditorSlot(5, false); }
void HDRMainWindow::sendResultImageToNo7() { SendToEditorSlot(6, false); }
void HDRMainWindow::sendResultImageToNo8() { SendToEditorSlot(7, false); }
void HDRMainWindow::sendResultImageToNo9() { SendToEditorSlot(8, false); }
void HDRMainWindow::sendResultImageToNo10() { SendToEditorSlot(9, false); }
void HDRMainWindow::sendResultImageToNo11() { SendToEditorSlot(10, false); }
void HDRMainWindow::sendResultImageToNo12() { SendToEditorSlot(11, false); }
// clang-format on

void HDRMainWindow::sendResultImageToSorvane()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(5);
        return;
    }
    if (RefuseExampleProjectExport())
        return;
    // Without a chosen program there is nobody to send to.
    const int index = sorvaneComboBox ? sorvaneComboBox->currentIndex() : -1;
    if (index < 0 || index >= m_sFamilyProgramPaths.size())
        return;
    const OptionValues &options = m_pOptionsModel->Values();
    saveResultImageAndSendTo(m_sFamilyProgramPaths[index], options.useOriginalPath, SendToFormat(options.saveFormat));
}

void HDRMainWindow::UpdateSendToActionTexts()
{
    for (int n = 0; n < int(sendResultImageToNoActs.size()); ++n)
        if (QAction *entry = sendResultImageToNoActs[size_t(n)])
            entry->setText(m_pOptionsModel->GetEditorName(n));
}

// ---- The hand-over

void HDRMainWindow::saveResultImageAndSendTo(QString ExternalEditor, bool useOriginalPath, QString format)
{
    // The commands that lead here are enabled only while a series is shown.
    if (!m_pExposureSeries)
        return;
    const bool filterPlugin = IsFilterPluginMode();
    QString name = ResultBaseName();
    QString folder;
    if (filterPlugin) {
        // The host expects the result in its folder under its name and format. Without a
        // folder there is nowhere to put it, and closing would lose the work.
        if (m_sExportPath.isEmpty()) {
            ShowWarningBox(tr("Export nicht möglich"),
                           tr("Das Filter-Plugin hat keinen Zielordner für das Ergebnisbild übergeben."));
            return;
        }
        folder = m_sExportPath + QLatin1Char('\\');
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype dot = m_sExportImage.lastIndexOf(QLatin1Char('.'));
        name = dot < 0 ? m_sExportImage : m_sExportImage.left(dot);
        format = dot < 0 ? QString() : m_sExportImage.mid(dot);
    } else {
        if (useOriginalPath) {
            const CExposure *master = m_pExposureSeries->m_pMaster;
            const QString masterPath =
                !m_sSourcePath.isEmpty() ? m_sSourcePath : (master ? master->GetFilePath() : QString());
            folder = MasterFolder(masterPath);
            std::printf("MasterPath: %s\n", qPrintable(folder));
            name = AffixedName(name, m_pOptionsModel->GetExportPrefix(), m_pOptionsModel->GetExportSuffix());
            std::printf("MasterName: %s\n", qPrintable(name));
            std::fflush(stdout);
        }
        // A master without a folder would put the file into the program folder: it goes
        // to the export folder instead.
        if (folder.isEmpty()) {
            folder = SendToExportFolder();
            if (folder.isEmpty()) {
                ShowWarningBox(tr("Export nicht möglich"), tr("Der Exportordner konnte nicht angelegt werden."));
                return;
            }
            if (!useOriginalPath)
                ClearSendToExportFolder(folder);
        }
    }

    // The host's file is overwritten; anywhere else an existing file gets a time stamp.
    QString target = SendToTarget(folder, name, format, filterPlugin, QDateTime::currentDateTime());
    // The writer reports its failures; nobody is handed a file that was not written.
    if (!WriteResultImage(target, true))
        return;
    if (target.endsWith(QLatin1String(".tif32"), Qt::CaseInsensitive))
        target.chop(2);
    const QString program = QDir::toNativeSeparators(ExternalEditor);
    const QStringList arguments{QDir::toNativeSeparators(target)};
    addStatistic(QStringLiteral("m_iImagesExported"), 1);

    if (filterPlugin) {
        // Closing hands control back to the host; the work went there, so nothing is asked.
        ExitWithoutSaveQuestion();
        return;
    }
    if (!StartDetached(program, arguments))
        ShowWarningBox(tr("Warnung"), tr("Das Programm konnte nicht gestartet werden:") + QLatin1Char(' ') + program);
}

bool HDRMainWindow::StartDetached(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    if (!qm::platform::isDesktopEntryPath(program))
        return QProcess::startDetached(program, arguments);
    const std::optional<qm::platform::DesktopApplication> application = qm::platform::readDesktopApplication(program);
    if (!application)
        return false;
    const QList<qm::platform::DesktopCommand> commands = qm::platform::desktopCommands(*application, arguments);
    bool started = !commands.isEmpty();
    for (const qm::platform::DesktopCommand &command : commands)
        started = QProcess::startDetached(command.program, command.arguments) && started;
    return started;
}
