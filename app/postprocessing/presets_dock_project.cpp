// The presets dock's part of a project: which preset is selected, where the list was
// scrolled, which filter button is checked, and a copy of every preset whose changes
// are not in its own file, kept in the project's data folder under the preset's file
// name.

#include "postprocessing/presets_dock.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "pipeline/guarded_ini.h"
#include "pipeline/post_processing.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

namespace
{

// Without a slash lastIndexOf gives -1, so the whole string is returned; "a/b.ini" gives "b.ini".
QString FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void HDRPresetsDockWidget::SaveProject(QSettings *projectSettings, QString dataFolderPath)
{
    // Stays -1 when no box is highlighted; with several, the last one counts, the same choice
    // restartPreviews makes.
    int selected = -1;
    for (int i = 0; i < m_PresetBoxes.size(); ++i)
        if (m_PresetBoxes[i]->isHighlighted())
            selected = i;
    projectSettings->setValue(QStringLiteral("PresetsDock/Selected"), selected);
    projectSettings->setValue(QStringLiteral("PresetsDock/ScrollVerPos"), m_pScrollArea->verticalScrollBar()->value());
    projectSettings->setValue(QStringLiteral("PresetsDock/ScrollHorPos"),
                              m_pScrollArea->horizontalScrollBar()->value());
    for (int i = 0; i < m_FilterButtons.size(); ++i)
        projectSettings->setValue(QStringLiteral("Filter/Button%1").arg(i), m_FilterButtons[i]->isChecked());

    // Old copies go before new ones are written, so a preset that was reset since the last save
    // leaves nothing behind for LoadProject to pick up.
    const QDir folder(dataFolderPath);
    // Addon presets' copies too, or a copy made before the preset was saved to its own
    // file would come back with the next load.
    for (const QString &name :
         folder.entryList({QStringLiteral("velquinpp_*.ini"), QStringLiteral("*_va_*.ini")}, QDir::Files))
        QFile::remove(dataFolderPath + QLatin1Char('/') + name);
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
        // The reset button's enabled state doubles as the mark for changes worth copying;
        // LoadProject sets it again for each preset it restores.
        if (!box->resetButton->isEnabled())
            continue;
        // The file name must survive the copying: LoadProject tells the kind of preset from it and
        // finds built-in presets by it alone.
        const QString copy = dataFolderPath + QLatin1Char('/') + FileNameOf(box->postProcessing->GetFilePath());
        // A copy missing from the project would lose the preset's changes: the save fails.
        if (QString cause; !box->postProcessing->SavePresetAs(copy, false, &cause))
            IProject::ReportSaveFailure(GUI::WriteFailureText(copy, cause, false));
    }
}

void HDRPresetsDockWidget::LoadProject(QSettings *projectSettings, QString dataFolderPath)
{
    // A project without the key selects the first box. A stored -1 matches no box, and
    // restartPreviews then falls back on the first visible one.
    const int selected = projectSettings->value(QStringLiteral("PresetsDock/Selected"), 0).toInt();
    for (int i = 0; i < m_PresetBoxes.size(); ++i) {
        // Only isCalculated carries the selection from here; restartPreviews turns it into the
        // highlight, so the old highlights are cleared.
        m_PresetBoxes[i]->isCalculated = i == selected;
        m_PresetBoxes[i]->setHighlighted(false);
    }
    // The scroll positions are only noted here. The next restartPreviews that gets past its pause
    // checks applies them and sets them back to -1.
    m_iPendingScrollVer = projectSettings->value(QStringLiteral("PresetsDock/ScrollVerPos"), 0).toInt();
    m_iPendingScrollHor = projectSettings->value(QStringLiteral("PresetsDock/ScrollHorPos"), 0).toInt();

    // The first pattern becomes "velquinpp_v2_*.ini". This is narrower than what SaveProject
    // deletes, so copies with another number are passed over here but removed by the next save.
    const QStringList names = QDir(dataFolderPath)
                                  .entryList({QStringLiteral("velquinpp_v%1_*.ini").arg(2),
                                              QStringLiteral("velquinpp_vu_*.ini"), QStringLiteral("*_va_*.ini")},
                                             QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString copyPath = dataFolderPath + QLatin1Char('/') + name;
        const uint stamp = QSettings(copyPath, GuardedIniFormat()).value(QStringLiteral("TimeStamp"), 0).toUInt();
        HDRPresetGroupBox *match = nullptr;
        for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
            // User presets ("_vu_") are matched by time stamp among user boxes, addon presets
            // ("_va_") by time stamp among all boxes, and the rest by file name among boxes that
            // are not user presets. The first match wins, and a copy without a match is skipped.
            const bool found = name.contains(QLatin1String("_vu_"))
                                   ? box->isUserPreset && box->postProcessing->m_TimeStamp == stamp
                               : name.contains(QLatin1String("_va_"))
                                   ? box->postProcessing->m_TimeStamp == stamp
                                   : !box->isUserPreset && FileNameOf(box->postProcessing->GetFilePath()) == name;
            if (found) {
                match = box;
                break;
            }
        }
        if (!match)
            continue;
        CPostProcessing *preset = match->postProcessing;
        const QString ownPath = preset->GetFilePath();
        // LoadPreset takes no path, so the preset points at the copy just while it loads. Without
        // putting its own path back, later saves and name matches would use the project's copy.
        preset->SetFilePath(copyPath);
        preset->LoadPreset();
        preset->SetFilePath(ownPath);
        // The settings now differ from the preset's own file, so reset and save are offered, and
        // the next SaveProject copies this preset again.
        match->setResetEnabled(true);
        if (match->saveButton)
            match->saveButton->setEnabled(true);
    }

    for (int i = 0; i < m_FilterButtons.size(); ++i)
        m_FilterButtons[i]->setChecked(
            projectSettings->value(QStringLiteral("Filter/Button%1").arg(i), false).toBool());
    // Has to come before the checks below, which depend on which buttons are enabled.
    EnableFilterButtons();
    _QPushButton *favourites = m_FilterButtons[m_iFavouritesButtonIndex];
    const auto showAll = [this] {
        m_FilterButtons[0]->setChecked(true);
        m_FilterButtons[1]->setChecked(false);
    };
    // A favourites filter that is checked but disabled could not be switched off by a click, so
    // the first button takes over.
    if (!favourites->isEnabled() && favourites->isChecked()) {
        favourites->setChecked(false);
        showAll();
    }
    if (favourites->isEnabled() && favourites->isChecked()) {
        // The selected preset would be missing from a list of favourites it does not belong to, so
        // that filter gives way to the first button.
        for (const HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
            if (box->isCalculated && !HDRPresetGroupBox::isFavourite(box->postProcessing->GetFilePath())) {
                favourites->setChecked(false);
                showAll();
            }
    }
    if (!m_FilterButtons[1]->isEnabled() && m_FilterButtons[1]->isChecked())
        showAll();
    ApplyFilterClick(nullptr);
}
