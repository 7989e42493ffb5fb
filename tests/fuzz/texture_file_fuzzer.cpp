// Feeds arbitrary bytes to the loading of a texture file (".dat"): a grain texture, a bokeh
// aperture, a brush or a colour-scheme sample read from the textures folder beside the program,
// where anyone may replace them. The first two bytes choose the slot's width and height
// (0 to 128 each), the rest is the file. Beyond not crashing: a slot of a given size then
// holds exactly the layout the operators index (width x height RGB48 pixels, rows packed)
// with the file's values, least significant byte first, as far as the file reaches and
// black after that; a size of 0 loads nothing and leaves the slot empty. The same bytes as
// an 8-bit paper of the chalk drawing: loaded only when the file holds exactly width x
// height RGB pixels, byte for byte, and otherwise the slot stays empty. The same bytes as
// the glass structure, the cube picture, the first bubble picture, the first flag of the
// overlays, the first tone pattern and the first second exposure of the structure
// overlays, the first film frame and the first room of the projection, the first fabric
// and the first stone of the embossed materials, the first dust atlas, the first spot
// picture (enlarged to its slot), the first firework picture, the first puzzle of the lit
// relief overlays, the first vignette shape, the first micro-structure texture, the first
// fog structure and the first glow shape of the light overlays: each taken only at its
// exact size, otherwise its slot stays empty. Then the same bytes as a ".tif" standing in
// for a texture file, with and without the reduction to 8-bit RGB: the picture decoder is
// fuzzed on its own (image_loading_fuzzer), so here a stand-in decoder succeeds or fails
// by the file's first byte and, on success, writes exactly the slot's pixels from the
// file's bytes; the slot then holds that picture (or its high bytes), and a failure leaves
// it empty.

#include "addons/texture_loading.h"
#include "core/engine_buffers.h"
#include "files/image_file_reading.h"
#include "foundation/progress_service.h"
#include "operators/artwork/lens_glow_fog.h"
#include "operators/effects/bubbles.h"
#include "operators/effects/cubes.h"
#include "operators/effects/glass_wave.h"
#include "operators/effects/halftone_motifs.h"
#include "operators/structure/embossed_materials.h"
#include "operators/structure/film_frame_projection.h"
#include "operators/structure/glow_light_frame.h"
#include "operators/structure/light_shapes.h"
#include "operators/structure/lit_reliefs.h"
#include "operators/structure/micro_structure.h"
#include "operators/structure/dust_particles.h"
#include "operators/structure/spot_firework.h"
#include "operators/structure/structure_vignette.h"
#include "operators/structure/toned_overlays.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace texture_file_fuzzer
{

[[noreturn]] void fail(const char *what, int slot, int width, int height)
{
    std::fprintf(stderr, "texture file: %s (slot %d, %d x %d)\n", what, slot, width, height);
    std::abort();
}

} // namespace texture_file_fuzzer

// The program's own textures, which the loading looks for after the given folders, stay
// out of this build: every input is found in the folder first.
int qInitResources_textures()
{
    return 1;
}
int qInitResources_apertures()
{
    return 1;
}

// The picture decoder's contract: on success width x height RGB48 pixels written, on
// failure nothing. Success when the file's first byte is even.
int LoadImageToBuffer(const QString &path, int width, int height, uint16_t *buffer, int *, int *, bool)
{
    QFile file(path);
    if (!buffer || width < 1 || height < 1 || !file.open(QIODevice::ReadOnly))
        return eLOAD_UNREADABLE;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || (uint8_t(bytes[0]) & 1))
        return eLOAD_UNREADABLE;
    const size_t values = size_t(width) * size_t(height) * 3;
    for (size_t i = 0; i < values; ++i)
        buffer[i] = uint16_t(uint8_t(bytes[qsizetype(i % size_t(bytes.size()))]) * 257u);
    return eLOAD_OK;
}

// No progress window runs here.
void HDRProgressThread::SetProgress(uint32_t, float) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace texture_file_fuzzer;
    static QTemporaryDir folder;
    if (size < 2 || !folder.isValid())
        return 0;
    const int width = data[0] % 129, height = data[1] % 129;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QString name = QStringLiteral("texture.dat");
    {
        QFile file(QDir(folder.path()).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    // The first slot of each aperture range and the first grain slot.
    for (const int slot : {68, 660, 900}) {
        MP_UI_SetTextureNeeded(slot, 1);
        const bool loaded = CTextureLoading::LoadTexture(name, slot, width, height, 0, {folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        if (!loaded) {
            if (width > 0 && height > 0)
                fail("a slot of a given size not loaded", slot, width, height);
            if (record && record->pixels)
                fail("a slot of size 0 holds pixels", slot, width, height);
            continue;
        }
        if (!record || record->width != width || record->height != height || record->channels != 6 ||
            !record->pixels)
            fail("slot of another layout", slot, width, height);
        const auto *values = reinterpret_cast<const uint16_t *>(record->pixels);
        const long long count = 3LL * width * height;
        const long long read = std::min<long long>(count, bytes.size() / 2);
        for (long long i = 0; i < count; ++i) {
            const uint16_t expected =
                i < read ? uint16_t(uint8_t(bytes[qsizetype(2 * i)]) | (uint8_t(bytes[qsizetype(2 * i + 1)]) << 8))
                         : 0;
            if (values[i] != expected)
                fail("a value not as the file holds it", slot, width, height);
        }
        MP_UI_FreeTexture(slot);
    }
    // The brush slots take a file of their exact size only, and then as it is.
    {
        const int slot = 440;
        MP_UI_SetTextureNeeded(slot, 1);
        const bool exact = width > 0 && height > 0 && bytes.size() == qsizetype(6LL * width * height);
        const bool loaded = CTextureLoading::LoadTextureOfSize(name, slot, width, height, 0, {folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        if (loaded != exact)
            fail(exact ? "a brush file of its size refused" : "a brush file of another size taken", slot, width,
                 height);
        if (!loaded && record && record->pixels)
            fail("a refused brush file left pixels in its slot", slot, width, height);
        if (loaded) {
            const auto *values = reinterpret_cast<const uint16_t *>(record->pixels);
            for (qsizetype i = 0; i < bytes.size() / 2; ++i)
                if (values[i] != uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)))
                    fail("a brush value not as the file holds it", slot, width, height);
        }
        MP_UI_FreeTexture(slot);
    }
    // The glass structure, found under its own name.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("2d_structure.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kGlassBytes = qsizetype(MP_GLASS_TEXTURE_SIZE) * MP_GLASS_TEXTURE_SIZE * 6;
        const bool loaded = CTextureLoading::LoadStructureTexture({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_GLASS_TEXTURE_SLOT);
        if (loaded != (bytes.size() == kGlassBytes))
            fail("a glass structure loaded against its size", MP_GLASS_TEXTURE_SLOT, width, height);
        if (!loaded && record && record->pixels)
            fail("a refused glass structure left pixels", MP_GLASS_TEXTURE_SLOT, width, height);
        MP_UI_FreeTexture(MP_GLASS_TEXTURE_SLOT);
    }
    // The cube picture, likewise.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("2d_cubes.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kCubesBytes = qsizetype(MP_CUBES_TEXTURE_SIZE) * MP_CUBES_TEXTURE_SIZE * 6;
        const bool loaded = CTextureLoading::LoadCubesTexture({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_CUBES_TEXTURE_SLOT);
        if (loaded != (bytes.size() == kCubesBytes))
            fail("a cube picture loaded against its size", MP_CUBES_TEXTURE_SLOT, width, height);
        if (!loaded && record && record->pixels)
            fail("a refused cube picture left pixels", MP_CUBES_TEXTURE_SLOT, width, height);
        MP_UI_FreeTexture(MP_CUBES_TEXTURE_SLOT);
    }
    // The first bubble picture, found under its own name; the other five are not there.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("2d_bubble1.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kBubbleBytes = qsizetype(MP_BUBBLE_PICTURE_SIZE) * MP_BUBBLE_PICTURE_SIZE * 6;
        const int loaded = CTextureLoading::LoadBubbleTextures({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_BUBBLE_FIRST_SLOT);
        if (loaded != (bytes.size() == kBubbleBytes ? 1 : 0))
            fail("a bubble picture loaded against its size", MP_BUBBLE_FIRST_SLOT, width, height);
        if (loaded == 0 && record && record->pixels)
            fail("a refused bubble picture left pixels", MP_BUBBLE_FIRST_SLOT, width, height);
        for (int i = 0; i < MP_BUBBLE_PICTURE_COUNT; ++i)
            MP_UI_FreeTexture(MP_BUBBLE_FIRST_SLOT + i);
    }
    // The first flag of the overlays, found under its own name and taken only at its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("cd0_flag01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kFlagBytes = qsizetype(MP_FLAG_WIDTH) * MP_FLAG_HEIGHT * 3;
        CTextureLoading::LoadOverlayTextures({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_FLAG_FIRST_SLOT);
        const bool loaded = record && record->pixels;
        if (loaded != (bytes.size() == kFlagBytes))
            fail("a flag loaded against its size", MP_FLAG_FIRST_SLOT, width, height);
        if (loaded && std::memcmp(record->pixels, bytes.constData(), size_t(kFlagBytes)) != 0)
            fail("a flag not as the file holds it", MP_FLAG_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_FLAG_FIRST_SLOT);
    }
    // The first tone pattern (RGB16) and the first second exposure (8-bit RGB) of the
    // structure overlays, found under their own names and taken only at their sizes.
    for (const char *file : {"an_tone01.dat", "an_double01.dat"}) {
        QFile picture(QDir(folder.path()).filePath(QString::fromLatin1(file)));
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kToneBytes = qsizetype(MP_STRUCTURE_TONE_SIZE) * MP_STRUCTURE_TONE_SIZE * 6;
        constexpr qsizetype kDoubleBytes = qsizetype(MP_STRUCTURE_DOUBLE_SIZE) * MP_STRUCTURE_DOUBLE_SIZE * 3;
        const int loaded = CTextureLoading::LoadStructureToneTextures({folder.path()});
        const MP_TextureSlot *tone = MP_UI_GetTextureSlot(MP_STRUCTURE_TONE_FIRST_SLOT);
        const MP_TextureSlot *twice = MP_UI_GetTextureSlot(MP_STRUCTURE_DOUBLE_FIRST_SLOT);
        const bool toneLoaded = tone && tone->pixels, doubleLoaded = twice && twice->pixels;
        if (toneLoaded != (bytes.size() == kToneBytes))
            fail("a tone pattern loaded against its size", MP_STRUCTURE_TONE_FIRST_SLOT, width, height);
        if (doubleLoaded != (bytes.size() == kDoubleBytes))
            fail("a second exposure loaded against its size", MP_STRUCTURE_DOUBLE_FIRST_SLOT, width, height);
        if (loaded != int(toneLoaded) + int(doubleLoaded))
            fail("a structure slot loaded without its file", MP_STRUCTURE_TONE_FIRST_SLOT, width, height);
        if (toneLoaded) {
            const auto *values = reinterpret_cast<const uint16_t *>(tone->pixels);
            for (qsizetype i = 0; i < kToneBytes / 2; ++i)
                if (values[i] != uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)))
                    fail("a tone value not as the file holds it", MP_STRUCTURE_TONE_FIRST_SLOT, width, height);
        }
        if (doubleLoaded && std::memcmp(twice->pixels, bytes.constData(), size_t(kDoubleBytes)) != 0)
            fail("a second exposure not as the file holds it", MP_STRUCTURE_DOUBLE_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_TONE_FIRST_SLOT);
        MP_UI_FreeTexture(MP_STRUCTURE_DOUBLE_FIRST_SLOT);
    }
    // The first film frame and the first room (both 8-bit RGB), found under their own
    // names and taken only at their sizes, byte for byte.
    for (const char *file : {"an_frame01.dat", "an_obscura01.dat"}) {
        QFile picture(QDir(folder.path()).filePath(QString::fromLatin1(file)));
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kFrameBytes = qsizetype(MP_STRUCTURE_FILMFRAME_SIZE) * MP_STRUCTURE_FILMFRAME_SIZE * 3;
        constexpr qsizetype kRoomBytes = qsizetype(MP_STRUCTURE_OBSCURA_SIZE) * MP_STRUCTURE_OBSCURA_SIZE * 3;
        const int loaded = CTextureLoading::LoadStructureFilmTextures({folder.path()});
        const MP_TextureSlot *frame = MP_UI_GetTextureSlot(MP_STRUCTURE_FILMFRAME_FIRST_SLOT);
        const MP_TextureSlot *room = MP_UI_GetTextureSlot(MP_STRUCTURE_OBSCURA_FIRST_SLOT);
        const bool frameLoaded = frame && frame->pixels, roomLoaded = room && room->pixels;
        if (frameLoaded != (bytes.size() == kFrameBytes))
            fail("a film frame loaded against its size", MP_STRUCTURE_FILMFRAME_FIRST_SLOT, width, height);
        if (roomLoaded != (bytes.size() == kRoomBytes))
            fail("a room loaded against its size", MP_STRUCTURE_OBSCURA_FIRST_SLOT, width, height);
        if (loaded != int(frameLoaded) + int(roomLoaded))
            fail("a film frame or room slot loaded without its file", MP_STRUCTURE_FILMFRAME_FIRST_SLOT, width,
                 height);
        if (frameLoaded && std::memcmp(frame->pixels, bytes.constData(), size_t(kFrameBytes)) != 0)
            fail("a film frame not as the file holds it", MP_STRUCTURE_FILMFRAME_FIRST_SLOT, width, height);
        if (roomLoaded && std::memcmp(room->pixels, bytes.constData(), size_t(kRoomBytes)) != 0)
            fail("a room not as the file holds it", MP_STRUCTURE_OBSCURA_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_FILMFRAME_FIRST_SLOT);
        MP_UI_FreeTexture(MP_STRUCTURE_OBSCURA_FIRST_SLOT);
    }
    // The first fabric and the first stone of the embossed materials (both 8-bit RGB),
    // found under their own names and taken only at their size, byte for byte.
    for (const char *file : {"2d_Fabric01.dat", "an_stone01.dat"}) {
        QFile picture(QDir(folder.path()).filePath(QString::fromLatin1(file)));
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kMaterialBytes = qsizetype(MP_STRUCTURE_EMBOSS_SIZE) * MP_STRUCTURE_EMBOSS_SIZE * 3;
        const int loaded = CTextureLoading::LoadStructureEmbossTextures({folder.path()});
        int found = 0;
        for (const int slot : {MP_STRUCTURE_CLOTH_FIRST_SLOT, MP_STRUCTURE_STONE_FIRST_SLOT}) {
            const MP_TextureSlot *material = MP_UI_GetTextureSlot(slot);
            const bool materialLoaded = material && material->pixels;
            found += int(materialLoaded);
            if (materialLoaded != (bytes.size() == kMaterialBytes))
                fail("a material loaded against its size", slot, width, height);
            if (materialLoaded && std::memcmp(material->pixels, bytes.constData(), size_t(kMaterialBytes)) != 0)
                fail("a material not as the file holds it", slot, width, height);
            MP_UI_FreeTexture(slot);
        }
        if (loaded != found)
            fail("a material slot loaded without its file", MP_STRUCTURE_CLOTH_FIRST_SLOT, width, height);
    }
    // The first dust atlas (RGB16), found under its own name and taken only at its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("an_Staub01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kDustBytes = qsizetype(MP_STRUCTURE_DUST_SIZE) * MP_STRUCTURE_DUST_SIZE * 6;
        const int loaded = CTextureLoading::LoadStructureDustTextures({folder.path()});
        const MP_TextureSlot *atlas = MP_UI_GetTextureSlot(MP_STRUCTURE_DUST_FIRST_SLOT);
        const bool atlasLoaded = atlas && atlas->pixels;
        if (atlasLoaded != (bytes.size() == kDustBytes))
            fail("a dust atlas loaded against its size", MP_STRUCTURE_DUST_FIRST_SLOT, width, height);
        if (loaded != int(atlasLoaded))
            fail("a dust slot loaded without its file", MP_STRUCTURE_DUST_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_DUST_FIRST_SLOT);
    }
    // The first spot picture (8-bit RGB), found under its own name, taken only at its file
    // size and enlarged four times.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("li_spot01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kSpotFileBytes = qsizetype(MP_STRUCTURE_SPOT_SIZE / 4) * (MP_STRUCTURE_SPOT_SIZE / 4) * 3;
        const int loaded = CTextureLoading::LoadStructureSpotTextures({folder.path()});
        const MP_TextureSlot *spot = MP_UI_GetTextureSlot(MP_STRUCTURE_SPOT_FIRST_SLOT);
        const bool spotLoaded = spot && spot->pixels;
        if (spotLoaded != (bytes.size() == kSpotFileBytes))
            fail("a spot picture loaded against its size", MP_STRUCTURE_SPOT_FIRST_SLOT, width, height);
        if (loaded != int(spotLoaded))
            fail("a spot slot loaded without its file", MP_STRUCTURE_SPOT_FIRST_SLOT, width, height);
        if (spotLoaded && (spot->width != MP_STRUCTURE_SPOT_SIZE || spot->height != MP_STRUCTURE_SPOT_SIZE))
            fail("a spot picture not enlarged to its slot's size", MP_STRUCTURE_SPOT_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_SPOT_FIRST_SLOT);
    }
    // The first firework picture (8-bit RGB), found under its own name and taken only at
    // its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("li_firework01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kFireworkBytes = qsizetype(MP_STRUCTURE_FIREWORK_SIZE) * MP_STRUCTURE_FIREWORK_SIZE * 3;
        const int loaded = CTextureLoading::LoadStructureFireworkTextures({folder.path()});
        const MP_TextureSlot *burst = MP_UI_GetTextureSlot(MP_STRUCTURE_FIREWORK_FIRST_SLOT);
        const bool burstLoaded = burst && burst->pixels;
        if (burstLoaded != (bytes.size() == kFireworkBytes))
            fail("a firework picture loaded against its size", MP_STRUCTURE_FIREWORK_FIRST_SLOT, width, height);
        if (loaded != int(burstLoaded))
            fail("a firework slot loaded without its file", MP_STRUCTURE_FIREWORK_FIRST_SLOT, width, height);
        if (burstLoaded && std::memcmp(burst->pixels, bytes.constData(), size_t(kFireworkBytes)) != 0)
            fail("a firework picture not as the file holds it", MP_STRUCTURE_FIREWORK_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_FIREWORK_FIRST_SLOT);
    }
    // The first puzzle (8-bit RGB, wider than high), found under its own name and taken
    // only at its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("2d_puzzle1.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kPuzzleBytes =
            qsizetype(MP_STRUCTURE_PUZZLE_WIDTHS[0]) * MP_STRUCTURE_PUZZLE_HEIGHTS[0] * 3;
        const int loaded = CTextureLoading::LoadStructureReliefTextures({folder.path()});
        const MP_TextureSlot *puzzle = MP_UI_GetTextureSlot(MP_STRUCTURE_PUZZLE_FIRST_SLOT);
        const bool puzzleLoaded = puzzle && puzzle->pixels;
        if (puzzleLoaded != (bytes.size() == kPuzzleBytes))
            fail("a puzzle loaded against its size", MP_STRUCTURE_PUZZLE_FIRST_SLOT, width, height);
        if (loaded != int(puzzleLoaded))
            fail("a relief slot loaded without its file", MP_STRUCTURE_PUZZLE_FIRST_SLOT, width, height);
        if (puzzleLoaded && (puzzle->width != MP_STRUCTURE_PUZZLE_WIDTHS[0] ||
                             std::memcmp(puzzle->pixels, bytes.constData(), size_t(kPuzzleBytes)) != 0))
            fail("a puzzle not as the file holds it", MP_STRUCTURE_PUZZLE_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_PUZZLE_FIRST_SLOT);
    }
    // The first vignette shape and the first micro-structure texture (8-bit RGB), found
    // under their own names and taken only at their sizes, byte for byte.
    for (const char *file : {"an_vignette01.dat", "st_port00.dat"}) {
        QFile picture(QDir(folder.path()).filePath(QString::fromLatin1(file)));
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kVignetteBytes = qsizetype(MP_STRUCTURE_VIGNETTE_SIZE) * MP_STRUCTURE_VIGNETTE_SIZE * 3;
        constexpr qsizetype kMicroBytes = qsizetype(MP_MICRO_STRUCTURE_SIZE) * MP_MICRO_STRUCTURE_SIZE * 3;
        const int vignettes = CTextureLoading::LoadStructureVignetteTextures({folder.path()});
        const int micro = CTextureLoading::LoadMicroStructureTextures({folder.path()});
        const MP_TextureSlot *shape = MP_UI_GetTextureSlot(MP_STRUCTURE_VIGNETTE_FIRST_SLOT);
        const MP_TextureSlot *grain = MP_UI_GetTextureSlot(MP_MICRO_STRUCTURE_FIRST_SLOT);
        const bool shapeLoaded = shape && shape->pixels, grainLoaded = grain && grain->pixels;
        if (shapeLoaded != (bytes.size() == kVignetteBytes))
            fail("a vignette shape loaded against its size", MP_STRUCTURE_VIGNETTE_FIRST_SLOT, width, height);
        if (grainLoaded != (bytes.size() == kMicroBytes))
            fail("a micro structure loaded against its size", MP_MICRO_STRUCTURE_FIRST_SLOT, width, height);
        if (vignettes != int(shapeLoaded) || micro != int(grainLoaded))
            fail("a vignette or micro-structure slot loaded without its file", MP_STRUCTURE_VIGNETTE_FIRST_SLOT,
                 width, height);
        if (shapeLoaded && std::memcmp(shape->pixels, bytes.constData(), size_t(kVignetteBytes)) != 0)
            fail("a vignette shape not as the file holds it", MP_STRUCTURE_VIGNETTE_FIRST_SLOT, width, height);
        if (grainLoaded && std::memcmp(grain->pixels, bytes.constData(), size_t(kMicroBytes)) != 0)
            fail("a micro structure not as the file holds it", MP_MICRO_STRUCTURE_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_STRUCTURE_VIGNETTE_FIRST_SLOT);
        MP_UI_FreeTexture(MP_MICRO_STRUCTURE_FIRST_SLOT);
    }
    // The first fog structure, found under its own name and taken only at its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("nat_fog01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kFogBytes = qsizetype(MP_FOG_TEXTURE_SIZE) * MP_FOG_TEXTURE_SIZE * 3;
        CTextureLoading::LoadNatureTextures({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_FOG_TEXTURE_FIRST_SLOT);
        const bool loaded = record && record->pixels;
        if (loaded != (bytes.size() == kFogBytes))
            fail("a fog structure loaded against its size", MP_FOG_TEXTURE_FIRST_SLOT, width, height);
        if (loaded && std::memcmp(record->pixels, bytes.constData(), size_t(kFogBytes)) != 0)
            fail("a fog structure not as the file holds it", MP_FOG_TEXTURE_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_FOG_TEXTURE_FIRST_SLOT);
    }
    // The first glow shape of the light overlays, found under its own name and taken only
    // at its size.
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("li_glow01.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        constexpr qsizetype kGlowBytes = qsizetype(MP_LIGHT_SHAPE_TEXTURE_SIZE) * MP_LIGHT_SHAPE_TEXTURE_SIZE * 3;
        const int count = CTextureLoading::LoadLightShapeTextures({folder.path()});
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_LIGHT_GLOW_FIRST_SLOT);
        const bool loaded = record && record->pixels;
        if (loaded != (bytes.size() == kGlowBytes) || count != int(loaded))
            fail("a glow shape loaded against its size", MP_LIGHT_GLOW_FIRST_SLOT, width, height);
        if (loaded && std::memcmp(record->pixels, bytes.constData(), size_t(kGlowBytes)) != 0)
            fail("a glow shape not as the file holds it", MP_LIGHT_GLOW_FIRST_SLOT, width, height);
        MP_UI_FreeTexture(MP_LIGHT_GLOW_FIRST_SLOT);
    }
    // A ".tif" standing in for the texture file, in a folder of higher precedence.
    {
        QTemporaryDir first;
        QFile file(QDir(first.path()).filePath(QStringLiteral("texture.tif")));
        if (!first.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
        file.close();
        const bool decodes = !bytes.isEmpty() && !(uint8_t(bytes[0]) & 1);
        const int slot = 661;
        MP_UI_SetTextureNeeded(slot, 1);
        for (const bool reduce : {false, true}) {
            const bool loaded =
                CTextureLoading::LoadTexture(name, slot, width, height, 6, 1, reduce, {first.path(), folder.path()});
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            if (loaded != (decodes && width > 0 && height > 0))
                fail("a stand-in picture loaded against its decoding", slot, width, height);
            if (!loaded) {
                if (record->pixels)
                    fail("a stand-in picture not loaded left pixels", slot, width, height);
                continue;
            }
            if (record->width != width || record->height != height || record->channels != (reduce ? 3 : 6))
                fail("a stand-in picture of another layout", slot, width, height);
            const long long values = 3LL * width * height;
            for (long long i = 0; i < values; ++i) {
                const uint8_t byte = uint8_t(bytes[qsizetype(i % bytes.size())]);
                const bool same = reduce ? record->pixels[i] == byte
                                         : reinterpret_cast<const uint16_t *>(record->pixels)[i] == byte * 257u;
                if (!same)
                    fail("a stand-in value not as the picture holds it", slot, width, height);
            }
            MP_UI_FreeTexture(slot);
        }
    }
    // The first chalk paper's slot, read as 8-bit RGB; a file in the usual 16-bit form of
    // the same size is taken too, reduced to the high bytes of its values.
    constexpr int kPaperSlot = 510;
    MP_UI_SetTextureNeeded(kPaperSlot, 1);
    const bool loaded = CTextureLoading::LoadTexture8(name, kPaperSlot, width, height, 0, {folder.path()});
    const MP_TextureSlot *record = MP_UI_GetTextureSlot(kPaperSlot);
    const long long paperBytes = 3LL * width * height;
    const bool wideForm = paperBytes > 0 && bytes.size() == 2 * paperBytes;
    if (loaded != (paperBytes > 0 && (bytes.size() == paperBytes || wideForm)))
        fail("an 8-bit file loaded against its size", kPaperSlot, width, height);
    if (!loaded) {
        if (record && record->pixels)
            fail("a refused 8-bit file left pixels", kPaperSlot, width, height);
        return 0;
    }
    if (!record || record->width != width || record->height != height || record->channels != 3)
        fail("an 8-bit slot of another layout", kPaperSlot, width, height);
    for (long long i = 0; i < paperBytes; ++i) {
        const uint8_t expected = wideForm ? uint8_t(bytes[qsizetype(2 * i + 1)]) : uint8_t(bytes[qsizetype(i)]);
        if (record->pixels[i] != expected)
            fail("an 8-bit slot not as the file holds it", kPaperSlot, width, height);
    }
    MP_UI_FreeTexture(kPaperSlot);
    return 0;
}
