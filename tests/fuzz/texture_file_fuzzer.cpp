// Feeds arbitrary bytes to the loading of a texture file (".dat"), as a grain texture or a
// colour-scheme sample would be read from the textures folder beside the program. The
// first two bytes choose the slot's width and height (1 to 128 each), the rest is the
// file. Beyond not crashing: the slot then holds exactly the file's values as far as the
// file reaches, and black after that, at the size asked for.

#include "addons/texture_loading.h"
#include "core/engine_buffers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kFuzzSlot = 900;

[[noreturn]] void fail(const char *what, long long detail)
{
    std::fprintf(stderr, "texture file: %s %lld\n", what, detail);
    std::abort();
}

} // namespace

// The program's own textures, which the loading looks for after the given folders, stay
// out of this build: every input is found in the folder first.
int qInitResources_textures()
{
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (size < 2 || !folder.isValid())
        return 0;
    const int width = 1 + data[0] % 128, height = 1 + data[1] % 128;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("gr_grain01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    MP_UI_SetTextureNeeded(kFuzzSlot, 1);
    if (!CTextureLoading::LoadTexture(QStringLiteral("gr_grain01.dat"), kFuzzSlot, width, height, 0, {folder.path()}))
        fail("not loaded, size", size);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(kFuzzSlot);
    if (!slot || slot->width != width || slot->height != height || slot->channels != 6)
        fail("slot layout, width", slot ? slot->width : -1);
    const auto *values = reinterpret_cast<const uint16_t *>(slot->pixels);
    const long long count = 3LL * width * height;
    const long long read = std::min<long long>(count, bytes.size() / 2);
    for (long long i = 0; i < count; ++i) {
        const uint16_t expected =
            i < read ? uint16_t(uint8_t(bytes[qsizetype(2 * i)]) | (uint8_t(bytes[qsizetype(2 * i + 1)]) << 8)) : 0;
        if (values[i] != expected)
            fail("value", i);
    }
    MP_UI_FreeTexture(kFuzzSlot);
    return 0;
}
