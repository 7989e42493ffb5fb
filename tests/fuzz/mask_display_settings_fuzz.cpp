// Feeds arbitrary bytes as a project's "SelectivePainter.ini" to the reader of the
// selective painter's mask display values; project folders travel between machines.
// Beyond not crashing: whatever the file holds, the opacity stays in 0..1 and the colour
// index in 0..7, and the values read survive being written and read again unchanged.

#include "settings_files_fuzz.h"
#include "selectivepainter/mask_display_settings.h"
#include "pipeline/guarded_ini.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void maskDisplayFuzzFail(const char *what, double value)
{
    std::fprintf(stderr, "mask display settings: %s %g\n", what, value);
    std::abort();
}

} // namespace

int FuzzMaskDisplaySettingsFile(const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzWriteFile(QStringLiteral("SelectivePainter.ini"), data, size);
    if (path.isEmpty())
        return 0;

    SSePa_MaskDisplaySettings values;
    {
        QSettings settings(path, GuardedIniFormat()); // as the project reader reads it
        LoadSePaMaskDisplaySettings(settings, values);
        if (!settings.group().isEmpty())
            maskDisplayFuzzFail("group left open", 0);
    }
    if (std::isnan(values.fMaskOpacity) || values.fMaskOpacity < 0.0f || values.fMaskOpacity > 1.0f)
        maskDisplayFuzzFail("opacity", values.fMaskOpacity);
    if (values.iMaskColor < 0 || values.iMaskColor > 7)
        maskDisplayFuzzFail("colour index", values.iMaskColor);

    const QString again = SettingsFuzzPath(QStringLiteral("again.ini"));
    QFile::remove(again);
    {
        QSettings settings(again, QSettings::IniFormat);
        SaveSePaMaskDisplaySettings(settings, values);
    }
    SSePa_MaskDisplaySettings reread{0.25f, 1};
    QSettings settings(again, QSettings::IniFormat);
    LoadSePaMaskDisplaySettings(settings, reread);
    if (reread.fMaskOpacity != values.fMaskOpacity || reread.iMaskColor != values.iMaskColor)
        maskDisplayFuzzFail("values changed on the way through a file", reread.fMaskOpacity);
    return 0;
}
