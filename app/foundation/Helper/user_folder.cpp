#include "foundation/Helper/user_folder.h"

#include <QDir>

namespace Helper
{

QString UserFolder()
{
    // Computed on every call: tests and the program may change HOME before first use.
    const QString folder = QDir::homePath() + QStringLiteral("/Quillmere 7/");
    QDir().mkpath(folder);
    return folder;
}

QString UserFilePath(const QString &fileName)
{
    return UserFolder() + fileName;
}

} // namespace Helper
