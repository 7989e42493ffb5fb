// One fuzz target for the small settings files that users pass between machines or edit
// by hand (brush settings, a project's painter settings, the RAW development settings,
// the options file, the RAW module's project file and profiles, stencil correction files,
// addon descriptions, the batch window's target formats, the colour module's layer sets):
// the first byte of an input chooses the reader,
// the rest is the file. One target links and starts once where several would each pay
// for Qt.

#include "settings_files_fuzz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>

namespace
{

using SettingsFuzzReader = int (*)(const uint8_t *, size_t);

constexpr std::array<SettingsFuzzReader, 12> kSettingsFuzzReaders{
    FuzzBrushSettingsFile,
    FuzzSubTypeListsFile,
    FuzzMaskDisplaySettingsFile,
    FuzzRawDevelopmentSettingsFile,
    FuzzPainterProjectSettingsFile,
    FuzzOptionsFile,
    FuzzRawModuleProjectFile,
    FuzzStencilCorrectionFile,
    FuzzRawModuleProfileFile,
    FuzzAddonDescriptionFile,
    FuzzBatchSaveFormatFile,
    FuzzColorLayerSetFile,
};

} // namespace

QString SettingsFuzzPath(const QString &name)
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(name);
}

QString SettingsFuzzWriteFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    if (file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    return kSettingsFuzzReaders[data[0] % kSettingsFuzzReaders.size()](data + 1, size - 1);
}
