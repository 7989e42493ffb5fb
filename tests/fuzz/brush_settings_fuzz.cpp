// Feeds arbitrary bytes to the reader of the selective painter's brush settings files
// (".spb"), which users pass between machines. Beyond not crashing: whatever the file
// holds, the brush keeps values the paint bar can show (relative values in 0..1, a pick
// mode of 1 to 3), its absolute settings stay inside their ranges, a refused file changes
// nothing, and an accepted brush survives being written and read again unchanged.

#include "settings_files_fuzz.h"
#include "selectivepainter/paint_param.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void brushFuzzFail(const char *what, double value)
{
    std::fprintf(stderr, "brush settings: %s %g\n", what, value);
    std::abort();
}

void brushFuzzCheckUnit(const char *what, float value)
{
    if (std::isnan(value) || value < 0.0f || value > 1.0f)
        brushFuzzFail(what, value);
}

void brushFuzzCheckValues(const SSePa_PaintValues &v)
{
    if (v.m_iPickMode < 1 || v.m_iPickMode > 3)
        brushFuzzFail("pick mode", v.m_iPickMode);
    brushFuzzCheckUnit("brush size", v.m_fBrushSizeRel);
    brushFuzzCheckUnit("opacity", v.m_fOpacityRel);
    brushFuzzCheckUnit("edge detect", v.m_fEdgeDetectRel);
    brushFuzzCheckUnit("softness", v.m_fSoftnessRel);
    brushFuzzCheckUnit("tolerance", v.m_fToleranceRel);
}

} // namespace

int FuzzBrushSettingsFile(const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzWriteFile(QStringLiteral("brush.spb"), data, size);
    if (path.isEmpty())
        return 0;

    CSePa_PaintParam param(7, 13, SSePa_PaintValues::sDefaults(7, 13));
    param.AdaptToImage(0.5f);
    const bool accepted = LoadSePaBrushSettings(path, param);
    if (!accepted && !(param.Values() == param.Defaults()))
        brushFuzzFail("refused file changed the brush", 0);
    brushFuzzCheckValues(param.Values());

    const SSePa_PaintSettings settings = param.GetSettings();
    if (settings.iBrushSize < param.GetBrushSizeMin() || settings.iBrushSize > param.GetBrushSizeMax())
        brushFuzzFail("brush size", settings.iBrushSize);
    for (float value :
         {settings.fSizeFraction, settings.fOpacity, settings.fEdgeDetect, settings.fSoftness, settings.fTolerance})
        brushFuzzCheckUnit("setting", value);

    if (accepted) {
        const QString again = SettingsFuzzPath(QStringLiteral("again.spb"));
        if (!SaveSePaBrushSettings(again, param))
            brushFuzzFail("write of an accepted brush", 0);
        CSePa_PaintParam reread(7, 0, SSePa_PaintValues::sDefaults(7, 0));
        if (!LoadSePaBrushSettings(again, reread) || !(reread.Values() == param.Values()))
            brushFuzzFail("brush changed on the way through a file", 0);
    }
    return 0;
}
