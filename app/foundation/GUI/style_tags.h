#pragma once
// Style placeholders of kit widgets expand through the main window's interface style;
// before the main window exists a sheet is left as written.

#include <QString>

namespace GUI
{

QString ReplaceStyleTags(const QString &styleSheet);

} // namespace GUI
