#include "raw/cameras/camera_table.h"

#include <dlfcn.h>

namespace RawCameras
{

QStringList CameraTable()
{
    // The RAW plug-in of the image library decodes with a reader that keeps its camera
    // list behind two plain C functions; the plug-in itself does not pass them on, so they
    // are looked up among the libraries the program has loaded. A build whose reader is
    // linked in without them gives an empty table.
    using ListFunction = const char **(*)();
    using CountFunction = int (*)();
    const auto list = reinterpret_cast<ListFunction>(::dlsym(RTLD_DEFAULT, "libraw_cameraList"));
    const auto count = reinterpret_cast<CountFunction>(::dlsym(RTLD_DEFAULT, "libraw_cameraCount"));
    QStringList cameras;
    if (!list || !count)
        return cameras;
    const char **names = list();
    const int total = count();
    for (int i = 0; names && i < total && names[i]; ++i) {
        const QString name = QString::fromLatin1(names[i]).trimmed();
        if (!name.isEmpty())
            cameras << name;
    }
    return cameras;
}

QString MakerOf(const QString &entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.left(blank);
}

QStringList MakersOf(const QStringList &entries)
{
    QStringList makers;
    for (const QString &entry : entries) {
        const QString maker = MakerOf(entry);
        if (!makers.contains(maker, Qt::CaseInsensitive))
            makers << maker;
    }
    return makers;
}

bool IsOfMaker(const QString &entry, const QString &maker)
{
    return MakerOf(entry).compare(maker, Qt::CaseInsensitive) == 0;
}

QString ModelText(const QString &entry)
{
    QString model = entry;
    model.remove(MakerOf(entry) + QLatin1Char(' '), Qt::CaseInsensitive);
    return model;
}

} // namespace RawCameras
