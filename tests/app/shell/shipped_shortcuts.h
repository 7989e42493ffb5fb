#pragma once
// The keys the program ships, in "settings/shortcuts.ini" beside the working folder where
// the window under test looks for them, for as long as the object lives. A window built
// while it lives takes its keys from there.

#include "support/build_paths.h"

#include "foundation/shortcut_manager.h"

#include <QDir>
#include <QFile>

namespace qm_test
{

class ShippedShortcuts
{
public:
    ShippedShortcuts()
    {
        QDir().mkpath(QStringLiteral("settings"));
        QFile::remove(kFile);
        QFile::copy(CShortcutManager::DefaultFilePath(TestProgramDir()), kFile);
    }
    ~ShippedShortcuts() { QFile::remove(kFile); }
    ShippedShortcuts(const ShippedShortcuts &) = delete;
    ShippedShortcuts &operator=(const ShippedShortcuts &) = delete;

private:
    inline static const QString kFile = QStringLiteral("settings/shortcuts.ini");
};

} // namespace qm_test
