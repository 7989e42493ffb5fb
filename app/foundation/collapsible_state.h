#pragma once
// The expanded state of sections, kept across restarts in "collapsibles.ini" in the user
// folder. A key with a slash names a group and a key ("PostProcessingDock/Radar").

#include <QString>

// An empty key writes nothing. A file that cannot be written whole stays as it was, and the
// user is told.
void SaveCollapsibleState(const QString &key, bool expanded);
// True when the key is empty or not stored.
bool LoadCollapsibleState(const QString &key);
// False for an empty key.
bool HasCollapsibleState(const QString &key);
