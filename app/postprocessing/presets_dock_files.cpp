// The presets dock's work on preset files: the name of the next user preset, copying a
// preset into a new user preset, exporting a preset and importing preset files with a
// report. No operation overwrites an existing preset file: new user presets always get
// a file name that is free, and a copy that fails is reported instead of added.

#include "postprocessing/presets_dock.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/desktop_queries.h"
#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"
#include "foundation/save_file_dialog.h"
#include "pipeline/guarded_ini.h"
#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace
{

const QString kUserPrefix = QStringLiteral("velquinpp_vu_");

// Version of this program's preset files: major x 10000000 + minor x 100000 + build.
constexpr qint64 kOwnVersion = 72303822;
constexpr int kOwnFamily = 2;

void CountAndReport(const char *counter, const char *key)
{
    if (!g_MainWindowHooks)
        return;
    g_MainWindowHooks->addStatistic(QString::fromLatin1(counter), 1);
    g_MainWindowHooks->ReportUsageEvent(QString::fromLatin1(key));
}

// Where the file dialogs of import and export start.
QString DialogFolder()
{
    QString folder = CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"));
    if (g_OptionSwitches && !g_OptionSwitches->GetResultsFolder().isEmpty())
        folder = g_OptionSwitches->GetPresetsPath();
    return folder;
}

struct SHeader {
    QString timeStamp, displayName, category;
};

// The three header keys as text; false when the file is no preset file at all.
bool ReadHeader(const QString &path, SHeader &header)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > PP_PRESET_MAX_FILE_SIZE)
        return false;
    const QSettings settings(path, GuardedIniFormat());
    header.timeStamp = settings.value(QStringLiteral("TimeStamp")).toString();
    header.displayName = settings.value(QStringLiteral("DisplayName")).toString();
    header.category = settings.value(QStringLiteral("Category")).toString();
    return true;
}

void AppendList(QString &report, const char *colour, const QString &title, const QStringList &names)
{
    if (names.isEmpty())
        return;
    if (!report.isEmpty())
        report += QStringLiteral("<br/><br/>");
    report += QStringLiteral("<font color=\"%1\">").arg(QLatin1String(colour)) + title;
    for (const QString &name : names)
        report += QStringLiteral("<br/> - ") + name;
    report += QStringLiteral("</font>");
}

// A display name as a file name: separators and the characters other systems refuse in
// names become "_", so that "1/2" names a file and not a folder.
QString PresetExportFileName(const QString &displayName)
{
    QString name = displayName;
    for (QChar &c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    name = name.trimmed();
    // A leading dot would hide the file; a trailing one is dropped by some systems.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

} // namespace

bool HDRPresetsDockWidget::IsSecurityQueryOn() const
{
    return !g_OptionSwitches || g_OptionSwitches->AlwaysShowSecurityQueries();
}

QString HDRPresetsDockWidget::createNewPresetFilePath()
{
    const QString folder = UserPresetFolder();
    // One above the highest number in use. Names sort differently from numbers (seven
    // digits before six), and a name without a number counts as none, so every name is
    // read; a free name is guaranteed by testing it.
    qint64 next = 0;
    for (const QString &name : QDir(folder).entryList({kUserPrefix + QStringLiteral("*.ini")}, QDir::Files)) {
        QString digits = name;
        digits.remove(kUserPrefix).remove(QStringLiteral(".ini"));
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        if (ok && number >= 0)
            next = std::max(next, number + 1);
    }
    QString path;
    do {
        path = folder + kUserPrefix + QStringLiteral("%1.ini").arg(next++, 6, 10, QLatin1Char('0'));
    } while (QFileInfo::exists(path));
    return path;
}

void HDRPresetsDockWidget::copyPresetClicked(HDRPresetGroupBox *pPresetGroupBox, QString DisplayName)
{
    const QString path = createNewPresetFilePath();
    // The copy is written from a copy of the settings: the source keeps its own file
    // path and time stamp.
    CPostProcessing copy(*pPresetGroupBox->postProcessing);
    copy.m_TimeStamp = Helper::GetUtcTimeStamp();
    copy.SetName(DisplayName);
    copy.SetCategory(QStringLiteral("user"));
    if (QString cause; !copy.SavePresetAs(path, false, &cause)) {
        HDRMessageBox box(this, QMessageBox::Warning, tr("Voreinstellung kopieren"), GUI::WriteFailureText(path, cause),
                          QString(), tr("Ok"));
        box.setObjectName(QStringLiteral("presetCopyFailed"));
        box.exec();
        return;
    }
    AddNewUserPreset(path);
}

void HDRPresetsDockWidget::exportButtonClicked()
{
    HDRPresetGroupBox *selected = nullptr;
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isHighlighted())
            selected = box;
    if (!selected)
        return;
    QString name = PresetExportFileName(selected->postProcessing->GetFullDisplayName());
    if (name.isEmpty())
        name = tr("MyPreset");
    // The import dialog lists only ".ini" files: a name taken as offered gets the extension.
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = tr("Preset exportieren");
    dialog.start = DialogFolder() + QLatin1Char('/') + name;
    dialog.filters = QStringLiteral("ini (*.ini)");
    dialog.selectedFilter = dialog.filters;
    const QString path = GUI::AskSaveFilePath(dialog);
    if (path.isEmpty())
        return;
    CountAndReport("m_iPresetsExported", "0604_PresetExport");
    if (QString cause; !selected->postProcessing->SavePresetAs(path, true, &cause)) {
        HDRMessageBox box(this, QMessageBox::Warning, tr("Preset exportieren"), GUI::WriteFailureText(path, cause),
                          QString(), tr("Ok"));
        box.setObjectName(QStringLiteral("presetExportFailed"));
        box.exec();
    }
}

int HDRPresetsDockWidget::checkImportFile(const QString &filePath) const
{
    SHeader header;
    if (!ReadHeader(filePath, header))
        return 3;
    const QSettings settings(filePath, GuardedIniFormat());
    int result = 0;
    if (!settings.contains(QStringLiteral("TimeStamp")))
        result = 1;
    if (!settings.contains(QStringLiteral("DisplayName")))
        result = 2;
    if (!settings.contains(QStringLiteral("Category")))
        result = 3;
    const QStringList versionKeys = {QStringLiteral("VersionFamily"), QStringLiteral("VersionMajor"),
                                     QStringLiteral("VersionMinor"), QStringLiteral("VersionBuild")};
    if (std::all_of(versionKeys.begin(), versionKeys.end(),
                    [&](const QString &key) { return settings.contains(key); })) {
        // Wide enough that no stored value overflows the sum.
        const qint64 family = settings.value(versionKeys[0]).toLongLong();
        const qint64 version = settings.value(versionKeys[1]).toLongLong() * 10000000 +
                               settings.value(versionKeys[2]).toLongLong() * 100000 +
                               settings.value(versionKeys[3]).toLongLong();
        if (version > kOwnVersion || family != kOwnFamily)
            result = 4;
    }
    if (result != 0)
        return result;
    if (filePath.contains(QLatin1String("pp_va_")))
        return 6;

    QStringList existing;
    for (const QString &name :
         QDir(SystemPresetFolder()).entryList({QStringLiteral("velquinpp_v%1_*.ini").arg(2)}, QDir::Files, QDir::Name))
        existing.append(SystemPresetFolder() + name);
    for (const QString &name :
         QDir(UserPresetFolder()).entryList({kUserPrefix + QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        existing.append(UserPresetFolder() + name);
    for (const QString &path : std::as_const(existing)) {
        SHeader other;
        if (ReadHeader(path, other) && other.timeStamp == header.timeStamp && other.displayName == header.displayName &&
            other.category == header.category)
            return 5;
    }
    return 0;
}

void HDRPresetsDockWidget::importButtonClicked()
{
    QString filter = QStringLiteral("ini (*.ini)");
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, tr("Presets importieren"), DialogFolder(), filter, &filter);
    if (paths.isEmpty())
        return;
    QStringList imported, alreadyThere, incompatible, faulty, addon, notCopied;
    for (QString path : paths) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        switch (checkImportFile(path)) {
        case 0: {
            const QString target = createNewPresetFilePath();
            if (!QFile::copy(path, target)) {
                notCopied.append(name);
                break;
            }
            CountAndReport("m_iPresetsImported", "0603_PresetImport");
            AddNewUserPreset(target);
            imported.append(name);
            break;
        }
        case 4:
            incompatible.append(name);
            break;
        case 5:
            alreadyThere.append(name);
            break;
        case 6:
            addon.append(name);
            break;
        default:
            faulty.append(name);
            break;
        }
    }
    QString report;
    AppendList(report, "#5fbf5f", tr("Importierte Presets:"), imported);
    AppendList(report, "#bf5f5f", tr("Bereits vorhandene Presets:"), alreadyThere);
    AppendList(report, "#bf5f5f", tr("Inkompatible Presets:"), incompatible);
    AppendList(report, "#bf5f5f", tr("Fehlerhafte Presets:"), faulty);
    AppendList(report, "#bf5f5f", tr("Zu Addons gehörende Presets:"), addon);
    AppendList(report, "#bf5f5f", tr("Nicht kopierte Presets:"), notCopied);
    FillFilterTagComboBoxFromPresets();

    HDRMessageBox box(this, QMessageBox::Information, tr("Preset Import Messagetitle"), report, QString(), tr("Ok"));
    box.setObjectName(QStringLiteral("presetImportReport"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}
