// Feeds arbitrary bytes to the texture reader as an aperture file of the bokeh operators.
// Aperture files come from add-ons and users as well as from the program: no file and no
// size may make the reader read or write outside the slot. Input: the slot's width and
// height (0..79 each, from the first two bytes), then the file.
//
// Beyond not crashing: a slot of a given size is loaded with exactly the layout the bokeh
// operators index (width x height RGB48 pixels, rows packed), holding the file's values
// least significant byte first and black where the file is short; a size of 0 loads
// nothing and leaves the slot empty.

#include "addons/texture_loading.h"

#include "core/engine_buffers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace aperture_texture_fuzzer
{

[[noreturn]] void fail(const char *what, int w, int h)
{
    std::fprintf(stderr, "aperture texture: %s (%d x %d)\n", what, w, h);
    std::abort();
}

const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    return dir;
}

} // namespace aperture_texture_fuzzer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace aperture_texture_fuzzer;
    if (size < 2 || !folder().isValid())
        return 0;
    const int w = data[0] % 80, h = data[1] % 80;
    const uint8_t *file = data + 2;
    const size_t fileSize = size - 2;
    {
        QFile out(QDir(folder().path()).filePath(QStringLiteral("an_Bokeh01.dat")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char *>(file), qint64(fileSize));
    }
    // The first slot of each aperture range.
    for (int slot : {68, 660}) {
        MP_UI_SetTextureNeeded(slot, 1);
        const bool loaded =
            CTextureLoading::LoadTexture(QStringLiteral("an_Bokeh01.dat"), slot, w, h, 0, {folder().path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        if (!loaded) {
            if (w > 0 && h > 0)
                fail("a slot of a given size not loaded", w, h);
            if (record->pixels)
                fail("a slot of size 0 holds pixels", w, h);
            continue;
        }
        if (record->width != w || record->height != h || record->channels != 6 || !record->pixels)
            fail("slot of another layout", w, h);
        const auto *pixels = reinterpret_cast<const uint16_t *>(record->pixels);
        const size_t values = size_t(w) * size_t(h) * 3;
        for (size_t i = 0; i < values; ++i) {
            const uint16_t expected =
                2 * i + 1 < fileSize ? uint16_t(file[2 * i] | (file[2 * i + 1] << 8)) : uint16_t(0);
            if (pixels[i] != expected)
                fail("a value not as the file holds it", w, h);
        }
        MP_UI_FreeTexture(slot);
    }
    return 0;
}
