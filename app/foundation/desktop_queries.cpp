/*
 * Thin wrappers around Qt's standard paths, clock and primary screen; the screen queries depend on
 * the running QGuiApplication.
 */
#include "foundation/desktop_queries.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace Helper
{

QString GetPicturesLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString GetMoviesLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

uint32_t GetUtcTimeStamp()
{
    // The cast keeps the low 32 bits, enough up to 4294967295, which is reached in the year 2106.
    return uint32_t(QDateTime::currentSecsSinceEpoch());
}

QRect GetScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect GetAvailableScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace Helper
