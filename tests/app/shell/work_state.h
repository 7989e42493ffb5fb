#pragma once
// What the user sees of the work's changed state in the real main window: the "*" of the
// title, the enabled "Projekt speichern" command and the question before the next picture
// replaces the work. All three must give the same answer after every step.

#include "box_script.h"

#include "app/foundation/modal_helpers.h"

#include "options/options_model.h"
#include "shell/main_window.h"

#include "foundation/options_access.h"
#include "support/quietly.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>

#include <utility>

namespace qm_test
{

inline QAction *WindowCommand(const HDRMainWindow &window, const char *text)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr(text))
            return action;
    return nullptr;
}

// The title marks the work as having unsaved changes.
inline bool TitleMarksChanges(const HDRMainWindow &window)
{
    return window.windowTitle().contains(QStringLiteral(" - *"));
}

inline bool SaveCommandEnabled(const HDRMainWindow &window)
{
    const QAction *save = WindowCommand(window, "Projekt speichern");
    return save && save->isEnabled();
}

// The title and the save command say whether the work changed, and say the same.
inline void ExpectWorkChanged(const HDRMainWindow &window, bool changed)
{
    EXPECT_EQ(TitleMarksChanges(window), changed) << window.windowTitle().toStdString();
    EXPECT_EQ(SaveCommandEnabled(window), changed);
}

// Loads the picture as a new work with the save questions on; a question is answered
// "Abbrechen", which keeps the work. True when the question was asked.
inline bool LoadingAsksToSave(HDRMainWindow &window, const QString &picture)
{
    bool &questions = dynamic_cast<COptionsModel &>(*g_OptionSwitches).Values().autoSafeBox;
    const bool kept = std::exchange(questions, true);
    BoxScript boxes({HDRMainWindow::tr("Abbrechen")});
    Quietly([&] { window.loadImage(picture, true); });
    questions = kept;
    const QStringList shown = boxes.Shown();
    EXPECT_LE(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    return !shown.isEmpty() && shown.first().contains(HDRMainWindow::tr("Projekt nicht gespeichert. Speichern?"));
}

// Saves the work as the project at the path, typed into the save dialog.
inline void SaveProjectAs(HDRMainWindow &window, const QString &path)
{
    auto answer = WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    Quietly([&] { WindowCommand(window, "Projekt speichern unter...")->trigger(); });
}

} // namespace qm_test
