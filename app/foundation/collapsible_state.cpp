/*
 * Keeps one flag per key in an ini file; each call works on the file itself, so no copy is held in
 * memory here.
 */
#include "foundation/collapsible_state.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"

#include <QSettings>

namespace
{

QString StateFilePath()
{
    return Helper::UserFilePath(QStringLiteral("collapsibles.ini"));
}

} // namespace

void SaveCollapsibleState(const QString &key, bool expanded)
{
    if (key.isEmpty())
        return;
    GUI::UpdateSettingsFile(StateFilePath(), [&](QSettings &settings) { settings.setValue(key, expanded); });
}

bool LoadCollapsibleState(const QString &key)
{
    if (key.isEmpty())
        return true;
    const QSettings settings(StateFilePath(), QSettings::IniFormat);
    // The ini file hands values back as text, so toBool() turns "true" or "false" into the flag
    // again.
    return settings.value(key, true).toBool();
}

bool HasCollapsibleState(const QString &key)
{
    if (key.isEmpty())
        return false;
    const QSettings settings(StateFilePath(), QSettings::IniFormat);
    return settings.contains(key);
}
