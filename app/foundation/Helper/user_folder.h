#pragma once
// The user folder: home directory + "/Quillmere 7/". Every settings file of the
// program (stylecode.ini, options.ini, statistic.ini, ...) lives there.

#include <QString>

namespace Helper
{

// The folder path ending with "/"; the folder is created when missing.
QString UserFolder();
// UserFolder() + fileName.
QString UserFilePath(const QString &fileName);

} // namespace Helper
