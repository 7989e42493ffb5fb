// Feeds arbitrary bytes as a colour-module layer-set file (".cml") to its reader. Such
// files are passed between users; whatever one holds, the reader refuses it or gives at
// most ten records whose ranges hold.

#include "colormodule/color_layer_data.h"
#include "colormodule/color_layer_set_file.h"
#include "settings_files_fuzz.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

bool colorLayerSetFuzzUnit(float x, float lo)
{
    return x >= lo && x <= 1.0f;
}

} // namespace

int FuzzColorLayerSetFile(const uint8_t *data, size_t size)
{
    // A name of its own per input, past Qt's settings cache.
    static unsigned run = 0;
    ++run;
    const QString path = SettingsFuzzWriteFile(QStringLiteral("layers%1.cml").arg(run), data, size);
    if (path.isEmpty())
        return 0;
    std::vector<SColorLayerData> layers;
    if (ColorModule::ReadColorLayerSetFile(path, layers) == ColorModule::EColorLayerSetRead::eLoaded) {
        if (layers.size() > size_t(ColorModule::kColorLayerLimit)) {
            std::fprintf(stderr, "layer set: %zu layers\n", layers.size());
            std::abort();
        }
        for (const SColorLayerData &layer : layers)
            if (!colorLayerSetFuzzUnit(layer.m_fSrcHueMin, 0.0f) || !colorLayerSetFuzzUnit(layer.m_fSrcHueMax, 0.0f) ||
                !colorLayerSetFuzzUnit(layer.m_fSrcSatMin, 0.1f) || !colorLayerSetFuzzUnit(layer.m_fSrcSatMax, 0.1f) ||
                !colorLayerSetFuzzUnit(layer.m_fDstVal, 0.0f) || !colorLayerSetFuzzUnit(layer.m_fSrcSoftness, 0.0f)) {
                std::fprintf(stderr, "layer set: a value outside its range\n");
                std::abort();
            }
    }
    QFile::remove(path);
    return 0;
}
