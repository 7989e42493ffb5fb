#pragma once
// One-line questions to the desktop that many windows share.

#include <QRect>
#include <QString>

#include <cstdint>

namespace Helper
{

QString GetPicturesLocation();
QString GetMoviesLocation();
// Seconds since 1970-01-01 UTC.
uint32_t GetUtcTimeStamp();
// Full and available (without task bars) geometry of the default screen; empty
// rectangles when there is no screen.
QRect GetScreenGeometry();
QRect GetAvailableScreenGeometry();

} // namespace Helper
