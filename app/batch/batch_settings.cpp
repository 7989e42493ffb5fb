// What the batch window remembers between runs (the target format of each mode, in
// "batchsaveformat.ini" of the user folder), the table of target formats, and the choice
// of the source and target folders.

#include "batch/batch_window.h"

#include "batch/batch_files.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>

#include <cstdio>
#include <iterator>

namespace
{

struct SBatchFormat {
    const char *label;
    const char *extension;
};

const SBatchFormat kBatchProcessedFormats[] = {
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "TIF 8-Bit (*.tif)"), ".tif"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "Jpeg 8-Bit (*.jpg)"), ".jpg"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "TIFF 16-Bit (*.tiff)"), ".tiff"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "PNG 16-Bit (*.png)"), ".png"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "Jpeg 16-Bit (*.jp2)"), ".jp2"},
};

const SBatchFormat kBatchFusionFormats[] = {
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "Radiance RGBE (*.hdr)"), ".hdr"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "Open EXR (*.exr)"), ".exr"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "TIFF 32-Bit (*.tif32)"), ".tif32"},
    {QT_TRANSLATE_NOOP("HDRBatchWindow", "Portable Floatmap 32-Bit (*.pfm)"), ".pfm"},
};

QString batchFormatFile()
{
    return Helper::UserFilePath(QStringLiteral("batchsaveformat.ini"));
}

const char *batchFormatKey(int hdr32Mode)
{
    return hdr32Mode ? "saveformat_fusion" : "saveformat_pp";
}

// A folder dialog for one of the two fields: it starts in the field's folder, else in
// the options' folder or the remembered one, and remembers the choice unless the options
// name a folder. The field is emptied before it is set, so that the same folder counts
// as a change.
void batchChooseFolder(QWidget *parent, QLineEdit *field, const QString &title, const QString &optionsFolder)
{
    QString start = field->text();
    if (start.isEmpty())
        start = optionsFolder.isEmpty() ? CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"))
                                        : optionsFolder;
    const QString folder = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    if (optionsFolder.isEmpty())
        CFileDialogMemory::SetLastDialogPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')),
                                             QStringLiteral("lastDialogPath"), false);
    field->clear();
    field->setText(folder);
}

} // namespace

int HDRBatchWindow::LoadFormatIndex()
{
    // Held to the list: a remembered index beyond it would leave the run without a format.
    const int count = m_iHDR32Mode ? int(std::size(kBatchFusionFormats)) : int(std::size(kBatchProcessedFormats));
    return BatchReadFormatIndex(batchFormatFile(), m_iHDR32Mode, count);
}

void HDRBatchWindow::SaveFormatIndex(int index)
{
    GUI::UpdateSettingsFile(
        batchFormatFile(),
        [&](QSettings &settings) { settings.setValue(QLatin1String(batchFormatKey(m_iHDR32Mode)), index); }, this);
}

void HDRBatchWindow::FillFormatComboBox()
{
    {
        const QSignalBlocker blocker(m_pFormatComboBox);
        m_pFormatComboBox->clear();
        if (m_iHDR32Mode)
            for (const SBatchFormat &format : kBatchFusionFormats)
                m_pFormatComboBox->addItem(tr(format.label), QString::fromLatin1(format.extension));
        else
            for (const SBatchFormat &format : kBatchProcessedFormats)
                m_pFormatComboBox->addItem(tr(format.label), QString::fromLatin1(format.extension));
    }
    // What was read is not written back: only the user's choice is stored, so that a start
    // of the program leaves no file behind.
    m_pFormatComboBox->SetCurrentIndex(LoadFormatIndex(), true);
}

void HDRBatchWindow::formatComboBoxIndexChanged(int index)
{
    std::printf("index: %d\n", index);
    std::fflush(stdout);
    if (index >= 0)
        SaveFormatIndex(index);
}

void HDRBatchWindow::selectSource()
{
    batchChooseFolder(this, m_pSourceLineEdit, tr("Quellpfad auswählen"),
                      g_OptionSwitches ? g_OptionSwitches->GetSeriesFolder() : QString());
}

void HDRBatchWindow::selectTarget()
{
    batchChooseFolder(this, m_pTargetLineEdit, tr("Zielpfad auswählen"),
                      g_OptionSwitches ? g_OptionSwitches->GetResultsFolder() : QString());
}
