#pragma once
// The projects the user opened or saved last, newest first, kept in "recentprojects.ini"
// of the user folder (key "Projects") for the start page. Only projects whose file still
// exists are listed.

#include <QString>
#include <QStringList>

constexpr int kMaxRecentProjects = 10;

QStringList RecentProjects();
// Moves the project to the front of the list (adding it when new).
void AddRecentProject(const QString &projectPath);
