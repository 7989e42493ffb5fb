// The addon commands of the main window: the start-up step that brings the addon table up
// to date with "Addons/" of the user folder, the import of a package, the information
// box and the removal. Imports and removals change files only; the table, the docks and
// the textures take them up at the next start.

#include "shell/main_window.h"

#include "addons/addon_packages.h"
#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"
#include "foundation/program_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>

namespace
{

// Both file dialogs pass this text as the filter list and again as the preselected filter. Qt
// picks the preselection by comparing the two, so they have to stay the same string.
QString addonDialogFilter()
{
    return QStringLiteral("Addon (*.praddon)");
}

// "name - version" of the program as the addon texts name it.
QString addonProductText()
{
    // Both texts go into one arg() call, which fills the places in a single pass, so a "%1" inside
    // a translation would stay as it is. Without a translation, translate() returns the key
    // itself.
    return QStringLiteral("%1 %2").arg(QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN"),
                                       QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"));
}

// Returns the opening tag only; whoever uses it has to append "</font>" after the coloured text.
QString addonFontTag(const char *colour)
{
    return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(colour));
}

void addonNoteName(QStringList &names, const QString &name)
{
    // Removing the name first keeps it in the list once and at its latest place: a, b and a again
    // leave b, a.
    names.removeAll(name);
    names.append(name);
}

} // namespace

// The order matters: the unused files go first, so that LoadAddons reads the folder after the
// clean-up. The two lists hold changes waiting for a restart, and this load is what takes them up.
void HDRMainWindow::AddonLoadAllInformation()
{
    m_AddonsImported.clear();
    m_AddonsRemoved.clear();
    RemoveUnusedAddonFiles();
    LoadAddons();
}

void HDRMainWindow::RemoveUnusedAddonFiles()
{
    AddonPackages::RemoveUnusedFiles(m_sUserDataPath);
}

void HDRMainWindow::LoadAddons()
{
    m_Addons.Load(m_sUserDataPath);
}

// Modal: the call returns once the user has closed the box. Texts built with "\r\n" come without
// richText, while the addon list needs it for its font and break tags.
void HDRMainWindow::ShowAddonNotice(bool warning, const QString &title, const QString &text, bool richText)
{
    HDRMessageBox box(this, warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QString(),
                      tr("Ok"));
    if (richText)
        box.setTextFormat(Qt::RichText);
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

void HDRMainWindow::importAddonClicked()
{
    QString folder = CFileDialogMemory::GetLastDialogPath(CFileDialogMemory::DefaultKey());
    if (g_OptionSwitches && !g_OptionSwitches->GetResultsFolder().isEmpty())
        folder = g_OptionSwitches->GetPresetsPath();
    QString filter = addonDialogFilter();
    const QString path = QFileDialog::getOpenFileName(this, tr("Addon importieren"), folder, addonDialogFilter(),
                                                      &filter, QFileDialog::Options());
    // A cancelled dialog gives an empty path, which ImportAddon turns away before anything is
    // counted.
    ImportAddon(path);
}

// Checks the package, installs it and notes its name for the information box. Each refusal shows
// its notice and returns, so m_AddonsImported only receives packages that Install reported as
// installed.
void HDRMainWindow::ImportAddon(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    // Counted and reported ahead of the checks, so a refused package counts as an import too.
    addStatistic(QStringLiteral("m_iAddonImported"), 1);
    ReportUsageEvent(QStringLiteral("0601_AddonImport"));
    QString path = chosenPath;
    // The name is later cut off behind the last slash, so both kinds of separator must be one:
    // "C:\a\b.praddon" becomes "C:/a/b.praddon" and yields "b.praddon".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    SAddonInfo info;
    // Has to come before the compatibility check, which takes the record along with the path. The
    // same record supplies the version shown in the refusal and goes on to Install.
    ReadAddonInfo(path, info);
    const AddonPackages::ECompatibility compatibility = AddonPackages::CheckCompatibility(path, info);
    if (compatibility == AddonPackages::ECompatibility::Foreign) {
        ShowAddonNotice(true, tr("Warnung"),
                        tr("Dieses Addon ist nicht kompatibel zu") + QLatin1Char(' ') + addonProductText());
        return;
    }
    if (compatibility == AddonPackages::ECompatibility::TooNew) {
        // Major 4, minor 2 and build 1 appear as " V4.2.1", followed by the version that is
        // running.
        ShowAddonNotice(
            true, tr("Warnung"),
            tr("Dieses Addon benötigt mindestens die Programmversion") + QStringLiteral(" V") +
                QStringLiteral("%1.%2.%3").arg(info.majorversion).arg(info.minorversion).arg(info.buildversion) +
                QStringLiteral("\r\n\r\n") + tr("Ihre Programmversion ist") + QLatin1Char(' ') +
                QLatin1String(kProgramVersionText));
        return;
    }

    const AddonPackages::SInstallOutcome outcome = AddonPackages::Install(path, info, m_sUserDataPath);
    if (outcome.result != AddonPackages::EInstall::Installed) {
        // A package that names files outside itself, is too large, would replace another
        // addon's files or cannot be copied whole leaves "Addons/" as it was.
        std::printf("Addon import refused: %s\n", outcome.detail.toUtf8().constData());
        // Flushed here because the box that follows blocks until the user closes it, and the line
        // would otherwise wait in the buffer.
        std::fflush(stdout);
        ShowAddonNotice(true, tr("Warnung"),
                        tr("Das Addon konnte nicht importiert werden.") + QStringLiteral("\r\n\r\n") + outcome.detail);
        return;
    }
    ShowAddonNotice(false, tr("Addon importiert"),
                    tr("Das Addon wurde erfolgtreich importiert.") + QStringLiteral("\r\n\r\n\r\n") +
                        tr("NEUSTART erforderlich:") + QStringLiteral("\r\n\r\n") +
                        tr("Um das Addon nutzen zu können, schließen Sie bitte das Programm und starten es erneut."));
    // Without any slash lastIndexOf gives -1, so mid(0) takes the whole text as the name.
    addonNoteName(m_AddonsImported, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void HDRMainWindow::infoAddonClicked()
{
    const QString green = addonFontTag("#5fbf5f");
    const QString red = addonFontTag("#bf5f5f");
    const QString close = QStringLiteral("</font>");
    const QString gap = QStringLiteral("<br/><br/>");
    QString text;
    // Shows the table as it was loaded at the start, so an addon removed since then still appears
    // here and again among the pending changes below.
    for (int index = 0; index < CAddonTable::kSize; ++index) {
        const SAddonInfo *info = m_Addons.Record(index);
        // A slot that is neither active nor marked by a check is empty. An addon that failed its
        // check is kept, so that the user learns why it is off.
        if (!info->active && info->checkState == 0)
            continue;
        // Green needs both: a check state other than 0 turns the entry red even if the record is
        // flagged active.
        text += info->active && info->checkState == 0 ? green : red;
        text += tr("Addon") + QStringLiteral(" -> ") + info->name + QStringLiteral(" - ");
        if (info->checkState == 1)
            text += QLatin1Char(' ') + tr("deaktiviert") + QStringLiteral(" - ") + tr("erfordert") + QLatin1Char(' ') +
                    addonProductText() + QLatin1Char(' ') + QLatin1String(kProgramVersionText);
        else if (info->checkState == 2)
            text += QLatin1Char(' ') + tr("deaktiviert") + QStringLiteral(" - ") +
                    tr("veränderte Dateien wurden festgestellt.");
        else
            text += QLatin1Char(' ') + tr("aktiv");
        text += close + gap;
    }
    // The pending names come from the two lists, not from the table, which learns of them at the
    // next start.
    if (!m_AddonsImported.isEmpty() || !m_AddonsRemoved.isEmpty()) {
        text += QStringLiteral("<br/>") + addonFontTag("#bfbf5f") + tr("NEUSTART erforderlich") + close + gap;
        for (const QString &name : std::as_const(m_AddonsImported))
            text += green + name + QStringLiteral(" - ") + tr("Aktivierung") + close + gap;
        for (const QString &name : std::as_const(m_AddonsRemoved))
            text += red + name + QStringLiteral(" - ") + tr("Deaktivierung") + close + gap;
    }
    // Still empty means that no slot is in use and that nothing waits for a restart.
    if (text.isEmpty())
        text = tr("Es konnten keine importierten Addons gefunden werden.");
    ShowAddonNotice(false, tr("Addon Information"), text, true);
}

void HDRMainWindow::removeAddonClicked()
{
    const QString addons = m_sUserDataPath + QStringLiteral("Addons/");
    bool listed = false;
    // Stops at the first slot in use, by the same test that infoAddonClicked applies to skip empty
    // ones.
    for (int index = 0; index < CAddonTable::kSize && !listed; ++index)
        listed = m_Addons.Record(index)->active || m_Addons.Record(index)->checkState != 0;
    // Both must hold: an addon in the table and a package file in the folder. An addon imported
    // since the start is not in the table yet, so if it is the only one, it can be removed only
    // after a restart.
    if (!listed || QDir(addons).entryList({QStringLiteral("*.praddon")}, QDir::Files).isEmpty()) {
        ShowAddonNotice(true, tr("Warnung"), tr("Es konnten keine importierten Addons gefunden werden."));
        return;
    }
    QString filter = addonDialogFilter();
    QString path = QFileDialog::getOpenFileName(this, tr("Addon entfernen"), addons, addonDialogFilter(), &filter,
                                                QFileDialog::Options());
    if (path.isEmpty())
        return;
    // Counted once a file is chosen, before the question, so a removal that the user then declines
    // counts as well.
    addStatistic(QStringLiteral("m_iAddonDeleted"), 1);
    ReportUsageEvent(QStringLiteral("0602_AddonDelete"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the name counts: the addon removed is the one installed under it.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);

    HDRMessageBox question(this, QMessageBox::Question, tr("Addon entfernen"),
                           name + QStringLiteral("\r\n\r\n") + tr("Wollen Sie das Addon wirklich entfernen?"), tr("Ja"),
                           tr("Nein"));
    question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    question.exec();
    if (!question.IsYesClicked())
        return;

    // A record that names nothing removed nothing: saying otherwise would leave the
    // addon to come back at the next start unannounced.
    if (!AddonPackages::Remove(name, m_sUserDataPath)) {
        ShowAddonNotice(true, tr("Warnung"),
                        name + QStringLiteral("\r\n\r\n") +
                            tr("Für dieses Addon wurden keine installierten Dateien gefunden."));
        return;
    }
    ShowAddonNotice(false, tr("Addon entfernt"),
                    tr("Das Addon wurde erfolgtreich entfernt.") + QStringLiteral("\r\n\r\n\r\n") +
                        tr("NEUSTART erforderlich:") + QStringLiteral("\r\n\r\n") +
                        tr("Diese Erweiterung wird mit dem nächsten Start der Hauptanwendung wirksam."));
    // Reached only after Remove succeeded, so the information box announces no removal that did
    // not take place.
    addonNoteName(m_AddonsRemoved, name);
}
