/*
 * Decides from a project's settings and the lengths of its data files whether its series image can
 * be loaded, and words the reason if not. The settings are read first, then the size is bounded,
 * and only then is the data folder consulted. Nothing is kept between calls.
 */
#include "model/series_project_image.h"

#include "model/buffer_files.h"

#include "foundation/project_participants.h"

#include <QCoreApplication>
#include <QSettings>

// Pads with zeros to four digits but never cuts: position 12 gives 0012, and 12345 keeps its five
// digits.
QString SeriesProjectDataFileName(const char *prefix, int position)
{
    return QLatin1String(prefix) + QStringLiteral("%1.dat").arg(position, 4, 10, QLatin1Char('0'));
}

QString SeriesStoredImageProblem(const QString &dataFolderPath, uint32_t width, uint32_t height)
{
    // Widened before multiplying: in 32 bits, 65537 x 65537 would wrap to 131073 and pass the
    // limit.
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels == 0 || pixels > kMaxSeriesPixels)
        return QCoreApplication::translate("CExposureSeries", "Die Bildgröße %1 x %2 des Projekts liegt außerhalb "
                                                              "der Bildgrößen, die das Programm bearbeitet.")
            .arg(width)
            .arg(height);
    const QString name = SeriesProjectDataFileName("CMap", 0);
    const QString imageFile = IProject::DataFilePath(dataFolderPath, name);
    // The length must match exactly: 6000 x 4000 pixels need 144000000 bytes.
    if (imageFile.isEmpty() || StoredBufferLength(imageFile, pixels * 6) != pixels * 6)
        return QCoreApplication::translate("CExposureSeries",
                                           "Die Datei %1 fehlt oder enthält kein ganzes Bild von %2 x %3 Pixeln.")
            .arg(name)
            .arg(width)
            .arg(height);
    return QString();
}

QString SeriesProjectImageProblem(const QSettings &projectSettings, const QString &dataFolderPath)
{
    const QString lost =
        QCoreApplication::translate("CExposureSeries", "Die Bilddaten des Projekts konnten nicht gelesen werden.");
    bool countRead = false, widthRead = false, heightRead = false;
    const uint count = projectSettings.value(QStringLiteral("ExposureSeries/Size")).toUInt(&countRead);
    const uint width = projectSettings.value(QStringLiteral("ExposureSeries/Width")).toUInt(&widthRead);
    const uint height = projectSettings.value(QStringLiteral("ExposureSeries/Height")).toUInt(&heightRead);
    // A missing key and a non-numeric one both fail the conversion. A zero width or height passes
    // here and is refused by the size check below.
    if (!countRead || !widthRead || !heightRead || count == 0)
        return lost;
    // The reader's rule: a synthetic exposure keeps no image of its own.
    if (projectSettings.value(QStringLiteral("Exposure0000/Synthetic"), false).toBool())
        return lost;
    const QString cause = SeriesStoredImageProblem(dataFolderPath, width, height);
    return cause.isEmpty() ? QString() : lost + QLatin1Char('\n') + cause;
}

uint64_t SeriesProjectPicturePixels(const QSettings &projectSettings)
{
    bool widthRead = false, heightRead = false;
    const uint width = projectSettings.value(QStringLiteral("ExposureSeries/Width")).toUInt(&widthRead);
    const uint height = projectSettings.value(QStringLiteral("ExposureSeries/Height")).toUInt(&heightRead);
    const uint64_t pixels = uint64_t(width) * height;
    // Looks at neither the exposure count nor the files, so a non-zero result does not mean the
    // image is loadable.
    return widthRead && heightRead && pixels <= kMaxSeriesPixels ? pixels : 0;
}
