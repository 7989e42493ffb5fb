// Feeds arbitrary bytes as a project's "SelectivePainter.ini" to the painter's guarded
// settings reader and, when it accepts the file, to every record that a project load
// reads from it. Project folders travel between machines and are edited by hand. Beyond
// not crashing or asking for memory that the file does not justify: the reader's verdict
// is the same whether asked directly or through the settings object, a refused file
// gives no keys, and no reader leaves a group open.

#include "settings_files_fuzz.h"
#include "selectivepainter/mask_display_settings.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/paint_param.h"
#include "pipeline/guarded_ini.h"
#include "selectivepainter/type_param.h"

#include <QFile>
#include <QSettings>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void painterProjectFuzzFail(const char *what)
{
    std::fprintf(stderr, "painter project settings: %s\n", what);
    std::abort();
}

void painterProjectFuzzRead(QSettings &settings)
{
    SSePa_Version version;
    version.iMajor = SePa_ReadInt(settings, QStringLiteral("VersionMajor"), -1);
    version.iMinor = SePa_ReadInt(settings, QStringLiteral("VersionMinor"), -1);
    settings.value(QStringLiteral("MaskResolution")).toSize();
    settings.value(QStringLiteral("CompositeImageResolution")).toSize();
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (int key : CSePa_MaskDescription::sGetSubTypes(type)) {
            const int index = CSePa_MaskDescription::sGetSubTypeIndex(type, key);
            SSePa_TypeParam record(type + 1, index);
            record.LoadData(settings);
            if (record.iTXT_TextureQuality < 0 || record.iTXT_TextureQuality > 4)
                painterProjectFuzzFail("texture quality");
            SSePa_MaskBufferParam buffer(13 + type, index);
            if (buffer.BeginGroup(settings)) {
                buffer.LoadData(settings, version);
                settings.endGroup();
            }
            if (!settings.group().isEmpty())
                painterProjectFuzzFail("group left open");
        }
    for (CSePa_PaintParam &param : CSePa_PaintParam::sCreateParamSet())
        param.LoadData(settings, version);
    CSePa_SubTypeLists lists;
    lists.LoadData(settings);
    SSePa_MaskDisplaySettings display;
    LoadSePaMaskDisplaySettings(settings, display);
    if (!settings.group().isEmpty())
        painterProjectFuzzFail("group left open");
}

} // namespace

int FuzzPainterProjectSettingsFile(const uint8_t *data, size_t size)
{
    // A name of its own per input: Qt's settings cache would otherwise hand out what it
    // read from an earlier input of the same size and time.
    static unsigned run = 0;
    const QString name = QStringLiteral("SelectivePainter%1.ini").arg(++run);
    const QString path = SettingsFuzzWriteFile(name, data, size);
    if (path.isEmpty())
        return 0;
    const bool accepted = CheckGuardedIniFile(path);
    {
        QSettings settings(path, GuardedIniFormat());
        if ((settings.status() == QSettings::NoError) != accepted)
            painterProjectFuzzFail("verdicts differ");
        if (!accepted && !settings.allKeys().isEmpty())
            painterProjectFuzzFail("a refused file gave keys");
        if (accepted)
            painterProjectFuzzRead(settings);
    }
    QFile::remove(path);
    return 0;
}
