#include "addons/texture_loading.h"

#include "app/files/file_test_support.h"
#include "support/quietly.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/params.h"
#include "operators/artwork/lens_glow_fog.h"
#include "operators/artwork/moon.h"
#include "operators/effects/bubbles.h"
#include "operators/effects/cubes.h"
#include "operators/effects/glass_wave.h"
#include "operators/effects/halftone_motifs.h"
#include "operators/structure/dust_particles.h"
#include "operators/structure/embossed_materials.h"
#include "operators/structure/film_frame_projection.h"
#include "operators/structure/glow_light_frame.h"
#include "operators/structure/light_shapes.h"
#include "operators/structure/lit_reliefs.h"
#include "operators/structure/micro_structure.h"
#include "operators/structure/spot_firework.h"
#include "operators/structure/structure_vignette.h"
#include "operators/structure/toned_overlays.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace texture_loading_test
{

constexpr int kFirstSlot = 950;

class TextureLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_first.isValid());
        ASSERT_TRUE(m_second.isValid());
        freeSlots();
    }
    void TearDown() override { freeSlots(); }

    static void freeSlots()
    {
        for (int slot = kFirstSlot; slot < kFirstSlot + 30; ++slot)
            MP_UI_FreeTexture(slot);
    }

    // Writes a texture file of `values` 16-bit values, least significant byte first.
    static void writeTexture(const QTemporaryDir &folder, const QString &name, const std::vector<uint16_t> &values)
    {
        QByteArray bytes;
        for (uint16_t v : values) {
            bytes.append(char(v & 0xff));
            bytes.append(char(v >> 8));
        }
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static std::vector<uint16_t> slotValues(int slot)
    {
        const auto *pixels = reinterpret_cast<const uint16_t *>(MP_UI_GetTextureData(slot));
        if (!pixels)
            return {};
        return std::vector<uint16_t>(pixels, pixels + size_t(MP_UI_GetTextureWidth(slot)) *
                                                          size_t(MP_UI_GetTextureHeight(slot)) * 3);
    }

    static std::vector<uint16_t> ramp(size_t count, uint16_t start)
    {
        std::vector<uint16_t> values(count);
        for (size_t i = 0; i < count; ++i)
            values[i] = uint16_t(start + i * 257);
        return values;
    }

    // A file of the given length in the first folder, every byte fill.
    void WriteFilled(const QString &name, qsizetype bytes, char fill) const
    {
        QFile file(QDir(m_first.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(bytes, fill)), bytes);
    }

    QTemporaryDir m_first;
    QTemporaryDir m_second;
};

TEST_F(TextureLoading, LoadsTheSamplesFromTheFirstFolderThatHasThem)
{
    // Sample 1 exists in both folders (the first wins), sample 2 only in the second, the
    // others nowhere on disk: they come from the program's own compiled-in samples.
    const std::vector<uint16_t> first = ramp(50 * 50 * 3, 1), second = ramp(50 * 50 * 3, 2),
                                third = ramp(50 * 50 * 3, 3);
    writeTexture(m_first, QStringLiteral("2d_harmonic01.dat"), first);
    writeTexture(m_second, QStringLiteral("2d_harmonic01.dat"), second);
    writeTexture(m_second, QStringLiteral("2d_harmonic02.dat"), third);

    EXPECT_EQ(CTextureLoading::LoadColorSchemeTextures({m_first.path(), m_second.path()}), 30);
    EXPECT_EQ(slotValues(950), first);
    EXPECT_EQ(slotValues(951), third);
    for (int slot = kFirstSlot; slot < kFirstSlot + 30; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, 50) << slot;
        EXPECT_EQ(record->height, 50) << slot;
        EXPECT_EQ(record->channels, 6) << slot;
        EXPECT_EQ(MP_UI_GetTextureNeeded(slot), 1) << slot;
    }

    // Slot 979 holds the thirtieth compiled-in sample as it is stored.
    QFile resource(CTextureLoading::ResourceFolder() + QStringLiteral("2d_harmonic30.dat"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    ASSERT_EQ(bytes.size(), 50 * 50 * 6);
    std::vector<uint16_t> stored(50 * 50 * 3);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = uint16_t(uint8_t(bytes[qsizetype(2 * i)]) | (uint8_t(bytes[qsizetype(2 * i + 1)]) << 8));
    EXPECT_EQ(slotValues(979), stored);
    // The samples differ from one another.
    EXPECT_NE(slotValues(978), slotValues(979));
}

// Loading the set again (every further main window of a process does) keeps the blocks of
// shipped samples that are still as loaded, reads again what was changed since, and lets
// a user's file take its slot over.
TEST_F(TextureLoading, ALoadAgainKeepsUnchangedShippedSamplesAndReadsChangedOnes)
{
    const QStringList folders = {m_first.path()};
    ASSERT_EQ(CTextureLoading::LoadColorSchemeTextures(folders), 30);
    const std::vector<uint16_t> shipped = slotValues(960);
    const uint64_t kept = MP_UI_GetTextureGeneration(961);
    // An operator writes into a slot; a slot is freed; a user's file appears for a third.
    reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(960))[0] ^= 0xffff;
    MP_UI_TextureWritten(960);
    MP_UI_FreeTexture(962);
    const std::vector<uint16_t> user = ramp(50 * 50 * 3, 7);
    writeTexture(m_first, QStringLiteral("2d_harmonic14.dat"), user);

    ASSERT_EQ(CTextureLoading::LoadColorSchemeTextures(folders), 30);
    EXPECT_EQ(MP_UI_GetTextureGeneration(961), kept);
    EXPECT_EQ(slotValues(960), shipped);
    EXPECT_FALSE(slotValues(962).empty());
    EXPECT_EQ(slotValues(963), user);
    // And the user's file gone, the shipped sample comes back.
    ASSERT_TRUE(QFile::remove(QDir(m_first.path()).filePath(QStringLiteral("2d_harmonic14.dat"))));
    ASSERT_EQ(CTextureLoading::LoadColorSchemeTextures(folders), 30);
    EXPECT_NE(slotValues(963), user);
    EXPECT_EQ(slotValues(963).size(), user.size());
}

TEST_F(TextureLoading, ShortAndLongFilesAndMissingOnes)
{
    MP_UI_SetTextureNeeded(kFirstSlot, 1);
    // A short file fills the rest of the slot with black.
    writeTexture(m_first, QStringLiteral("short.dat"), {100, 200, 300, 400});
    ASSERT_TRUE(CTextureLoading::LoadTexture(QStringLiteral("short.dat"), kFirstSlot, 2, 2, 1, {m_first.path()}));
    EXPECT_EQ(slotValues(kFirstSlot), (std::vector<uint16_t>{100, 200, 300, 400, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A long one is read only as far as the slot reaches.
    writeTexture(m_first, QStringLiteral("long.dat"), ramp(100, 7));
    ASSERT_TRUE(CTextureLoading::LoadTexture(QStringLiteral("long.dat"), kFirstSlot, 1, 2, 1, {m_first.path()}));
    EXPECT_EQ(slotValues(kFirstSlot), ramp(6, 7));

    // No file anywhere: the slot is emptied rather than left with undefined pixels.
    EXPECT_FALSE(CTextureLoading::LoadTexture(QStringLiteral("nowhere.dat"), kFirstSlot, 2, 2, 1, {m_first.path()}));
    EXPECT_EQ(MP_UI_GetTextureData(kFirstSlot), nullptr);

    // A slot nobody asked for is not loaded.
    MP_UI_SetTextureNeeded(kFirstSlot + 1, 0);
    EXPECT_FALSE(CTextureLoading::LoadTexture(QStringLiteral("short.dat"), kFirstSlot + 1, 2, 2, 1, {m_first.path()}));
    EXPECT_EQ(MP_UI_GetTextureData(kFirstSlot + 1), nullptr);
}

// The program's own apertures fill both bokeh ranges, in each range a different shape
// with its corners closed, and each blurs a picture by kernel name.
TEST_F(TextureLoading, TheBokehAperturesFillTheirSlotsAndEachBlurs)
{
    MP_UI_Init("", 2, 1920, 1080);
    EXPECT_EQ(CTextureLoading::LoadApertureTextures({m_first.path()}), 50);
    constexpr int width = 24, height = 16, side = 64;
    std::vector<uint16_t> source(size_t(width) * height * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t((i * 7919u) % 65536u);
    for (const auto &[kernel, firstSlot, count] :
         {std::tuple{"MP_calcPixelBokehBlur", 68, 32}, std::tuple{"MP_calcPixelBokehLight", 660, 18}}) {
        std::set<std::vector<uint16_t>> shapes;
        for (int i = 0; i < count; ++i) {
            const int slot = firstSlot + i;
            const std::vector<uint16_t> values = slotValues(slot);
            ASSERT_EQ(values.size(), size_t(side) * side * 3) << slot;
            EXPECT_EQ(MP_UI_GetTextureSlot(slot)->channels, 6) << slot;
            const auto green = [&](int x, int y) { return values[(size_t(y) * side + size_t(x)) * 3 + 1]; };
            EXPECT_GT(*std::max_element(values.begin(), values.end()), 0x8000) << slot;
            EXPECT_EQ(green(0, 0) + green(side - 1, 0) + green(0, side - 1) + green(side - 1, side - 1), 0) << slot;
            shapes.insert(values);

            auto params = std::make_unique<MP_Params>();
            std::memset(params.get(), 0, sizeof(MP_Params));
            params->lumr = 0.25f;
            params->lumg = 0.5f;
            params->lumb = 0.25f;
            params->previewscalingfactor = 1.0f;
            params->p[0][0] = float(i) / float(count - 1);
            params->p[1][0] = 0.8f;
            params->p[2][0] = 0.5f;
            params->p[3][0] = 0.5f;
            params->p[4][0] = 0.5f;
            params->p[5][0] = 0.5f;
            params->p[6][1] = 100.0f;
            std::vector<uint16_t> image = source;
            EXPECT_EQ(
                MP_CalcPixelByName(kernel, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
                << slot;
            EXPECT_NE(image, source) << slot;
        }
        EXPECT_EQ(shapes.size(), size_t(count));
    }
    for (int slot : {68, 99, 660, 677})
        EXPECT_EQ(MP_UI_GetTextureNeeded(slot), 1);
    for (int slot = 68; slot < 100; ++slot)
        MP_UI_FreeTexture(slot);
    for (int slot = 660; slot < 678; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own grain textures, as the analog grain finds them after start-up: slots
// 900 to 917, each a different 64 x 64 particle that is black at its rim (stamps of it
// join without seams) and bright somewhere inside. A file in the given folder comes first.
TEST_F(TextureLoading, LoadsTheGrainTexturesIntoTheirSlots)
{
    writeTexture(m_first, QStringLiteral("gr_grain05.dat"), ramp(64 * 64 * 3, 5));
    EXPECT_EQ(CTextureLoading::LoadGrainTextures({m_first.path()}), 18);
    EXPECT_EQ(slotValues(904), ramp(64 * 64 * 3, 5));
    std::set<std::vector<uint16_t>> distinct;
    for (int slot = 900; slot < 918; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, 64) << slot;
        EXPECT_EQ(record->height, 64) << slot;
        EXPECT_EQ(record->channels, 6) << slot;
        const std::vector<uint16_t> values = slotValues(slot);
        distinct.insert(values);
        if (slot == 904)
            continue;
        uint16_t brightest = 0;
        for (size_t i = 1; i < values.size(); i += 3)
            brightest = std::max(brightest, values[i]);
        EXPECT_GT(brightest, 60000) << slot;
        for (const size_t corner : {size_t(0), size_t(63), size_t(63 * 64), size_t(64 * 64 - 1)})
            EXPECT_EQ(values[3 * corner + 1], 0) << slot;
    }
    EXPECT_EQ(distinct.size(), 18u);
    for (int slot = 900; slot < 918; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own theme sheets, as the theme mosaic finds them after start-up: slots 540
// to 542, 384 x 384 RGB48, each a grid of 6 x 6 pictures that differ from one another, so
// that the mosaic has 36 tiles to choose from.
TEST_F(TextureLoading, LoadsTheThemeSheetsIntoTheirSlots)
{
    EXPECT_EQ(CTextureLoading::LoadThemeTextures({m_first.path()}), 3);
    std::set<std::vector<uint16_t>> sheets;
    for (int slot = 540; slot < 543; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, 384) << slot;
        EXPECT_EQ(record->height, 384) << slot;
        EXPECT_EQ(record->channels, 6) << slot;
        const std::vector<uint16_t> values = slotValues(slot);
        sheets.insert(values);
        std::set<std::vector<uint16_t>> pictures;
        for (int cell = 0; cell < 36; ++cell) {
            std::vector<uint16_t> picture;
            for (int y = 0; y < 64; ++y) {
                const auto row = values.begin() + ((size_t(cell / 6) * 64 + y) * 384 + size_t(cell % 6) * 64) * 3;
                picture.insert(picture.end(), row, row + 64 * 3);
            }
            pictures.insert(picture);
        }
        EXPECT_EQ(pictures.size(), 36u) << slot;
        MP_UI_FreeTexture(slot);
    }
    EXPECT_EQ(sheets.size(), 3u);
}

// The brushes of the brush strokes: 32 bristle brushes of 64 x 64 in slots 440 to 471 and
// 16 watercolour blots of 128 x 128 in slots 770 to 785, all different, each with texels
// inside and outside the brush (cover, the high byte of green, at least 4 or below). A
// brush file of another size in the textures folder is refused and leaves its slot empty,
// while the file of the right size beside it is taken.
TEST_F(TextureLoading, LoadsTheBrushesOfTheirSizeOnly)
{
    writeTexture(m_first, QStringLiteral("2d_pbrush02.dat"), ramp(64 * 63 * 3, 5));
    writeTexture(m_first, QStringLiteral("2d_Aquarell03.dat"), ramp(128 * 128 * 3 + 3, 5));
    const std::vector<uint16_t> own = ramp(64 * 64 * 3, 9);
    writeTexture(m_first, QStringLiteral("2d_pbrush04.dat"), own);
    EXPECT_EQ(CTextureLoading::LoadBrushTextures({m_first.path()}), 46);
    EXPECT_EQ(MP_UI_GetTextureData(441), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(772), nullptr);
    EXPECT_EQ(slotValues(443), own);

    EXPECT_EQ(CTextureLoading::LoadBrushTextures({}), 48);
    std::set<std::vector<uint16_t>> brushes;
    for (const auto &[first, count, size] : {std::tuple{440, 32, 64}, std::tuple{770, 16, 128}})
        for (int slot = first; slot < first + count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, size) << slot;
            EXPECT_EQ(record->height, size) << slot;
            EXPECT_EQ(record->channels, 6) << slot;
            const std::vector<uint16_t> values = slotValues(slot);
            int inside = 0;
            for (size_t i = 1; i < values.size(); i += 3)
                inside += (values[i] >> 8) >= 4;
            EXPECT_GT(inside, size * size / 5) << slot;
            EXPECT_LT(inside, size * size) << slot;
            brushes.insert(values);
            MP_UI_FreeTexture(slot);
        }
    EXPECT_EQ(brushes.size(), 48u);
}

// The program's own chalk papers: slots 510 to 513, 512 x 512 8-bit RGB, four different
// papers whose green channel (the one the chalk reads) varies. A paper in a folder of
// another size than the slot's is refused and leaves the slot empty (the drawing then
// refuses too), even where the program's own would fit; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheChalkPapersAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadChalkTextures({}), 4);
    std::set<std::vector<uint8_t>> papers;
    for (int slot = 510; slot < 514; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, 512) << slot;
        EXPECT_EQ(record->height, 512) << slot;
        EXPECT_EQ(record->channels, 3) << slot;
        const std::vector<uint8_t> bytes(record->pixels, record->pixels + 512 * 512 * 3);
        std::set<uint8_t> greens;
        for (size_t i = 1; i < bytes.size(); i += 3)
            greens.insert(bytes[i]);
        EXPECT_GT(greens.size(), 60u) << slot;
        papers.insert(bytes);
    }
    EXPECT_EQ(papers.size(), 4u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("2d_chalk01.dat"), 512 * 512 * 3 - 1);
    writeBytes(QStringLiteral("2d_chalk02.dat"), 512 * 512 * 3 + 3);
    writeBytes(QStringLiteral("2d_chalk03.dat"), 512 * 512 * 3);
    EXPECT_EQ(CTextureLoading::LoadChalkTextures({m_first.path()}), 2);
    EXPECT_EQ(MP_UI_GetTextureData(510), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(511), nullptr);
    ASSERT_NE(MP_UI_GetTextureData(512), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(512)[512 * 512 * 3 - 1], 77);
    EXPECT_NE(MP_UI_GetTextureData(513), nullptr);
    for (int slot = 510; slot < 514; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own overlay pictures: 60 slots of 8-bit RGB at their sets' sizes, no two
// alike and each of more than a few colours. A file of another size in a folder is refused
// and leaves its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheOverlayPicturesAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadOverlayTextures({}), 60);
    struct Set {
        int first, count, width, height;
    } sets[] = {{MP_FLAG_FIRST_SLOT, MP_FLAG_COUNT, MP_FLAG_WIDTH, MP_FLAG_HEIGHT},
                {MP_MOTIV_FIRST_SLOT, MP_MOTIV_COUNT, MP_MOTIV_WIDTH, MP_MOTIV_HEIGHT},
                {MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_COUNT, MP_HWMOTIV_SIZE, MP_HWMOTIV_SIZE}};
    std::set<std::vector<uint8_t>> pictures;
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, set.width) << slot;
            EXPECT_EQ(record->height, set.height) << slot;
            EXPECT_EQ(record->channels, 3) << slot;
            const std::vector<uint8_t> bytes(record->pixels, record->pixels + size_t(set.width) * set.height * 3);
            std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
            for (size_t i = 0; i + 2 < bytes.size(); i += 3)
                colours.emplace(bytes[i], bytes[i + 1], bytes[i + 2]);
            EXPECT_GT(colours.size(), 2u) << slot;
            pictures.insert(bytes);
        }
    EXPECT_EQ(pictures.size(), 60u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("cd0_flag01.dat"), MP_FLAG_WIDTH * MP_FLAG_HEIGHT * 3 - 1);
    writeBytes(QStringLiteral("cd0_motiv_10.dat"), 1024 * 768 * 3);
    writeBytes(QStringLiteral("cd2_hwmotiv18.dat"), MP_HWMOTIV_SIZE * MP_HWMOTIV_SIZE * 3);
    EXPECT_EQ(CTextureLoading::LoadOverlayTextures({m_first.path()}), 58);
    EXPECT_EQ(MP_UI_GetTextureData(MP_FLAG_FIRST_SLOT), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(MP_MOTIV_FIRST_SLOT + MP_MOTIV_COUNT - 1), nullptr);
    const int lastHalloween = MP_HWMOTIV_FIRST_SLOT + MP_HWMOTIV_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastHalloween), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastHalloween)[0], 77);
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot)
            MP_UI_FreeTexture(slot);
}

// The program's own sets of the toned structure overlays: the tone patterns and the light
// patterns as RGB16, the second exposures as 8-bit RGB, each picture of its own. A file of
// another size in a folder is refused and leaves its slot empty; one of the right size is
// taken.
TEST_F(TextureLoading, LoadsTheStructureToneSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureToneTextures({}), 74);
    struct Set {
        int first, count, size, bytesPerPixel;
    } sets[] = {{MP_STRUCTURE_TONE_FIRST_SLOT, MP_STRUCTURE_TONE_COUNT, MP_STRUCTURE_TONE_SIZE, 6},
                {MP_STRUCTURE_LIGHT_FIRST_SLOT, MP_STRUCTURE_LIGHT_COUNT, MP_STRUCTURE_LIGHT_SIZE, 6},
                {MP_STRUCTURE_DOUBLE_FIRST_SLOT, MP_STRUCTURE_DOUBLE_COUNT, MP_STRUCTURE_DOUBLE_SIZE, 3}};
    std::set<std::vector<uint8_t>> pictures;
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, set.size) << slot;
            EXPECT_EQ(record->height, set.size) << slot;
            EXPECT_EQ(record->channels, set.bytesPerPixel) << slot;
            pictures.emplace(record->pixels, record->pixels + size_t(set.size) * set.size * set.bytesPerPixel);
        }
    EXPECT_EQ(pictures.size(), 74u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("an_tone01.dat"), 512 * 512 * 6);
    writeBytes(QStringLiteral("an_light30.dat"), MP_STRUCTURE_LIGHT_SIZE * MP_STRUCTURE_LIGHT_SIZE * 3);
    writeBytes(QStringLiteral("an_double12.dat"), MP_STRUCTURE_DOUBLE_SIZE * MP_STRUCTURE_DOUBLE_SIZE * 3);
    EXPECT_EQ(CTextureLoading::LoadStructureToneTextures({m_first.path()}), 72);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_TONE_FIRST_SLOT), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_LIGHT_FIRST_SLOT + MP_STRUCTURE_LIGHT_COUNT - 1), nullptr);
    const int lastDouble = MP_STRUCTURE_DOUBLE_FIRST_SLOT + MP_STRUCTURE_DOUBLE_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastDouble), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastDouble)[0], 77);
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot)
            MP_UI_FreeTexture(slot);
}

// The program's own sets of the film frame and projection overlays, 8-bit RGB, each picture
// of its own: the frames in greys, dark at their edges and clear in the middle; the rooms
// with their back wall (depth 1) in the middle and nearer walls round it. A file of
// another size is refused and leaves its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheFilmFrameAndRoomSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureFilmTextures({}), 36);
    struct Set {
        int first, count, size;
    } sets[] = {{MP_STRUCTURE_FILMFRAME_FIRST_SLOT, MP_STRUCTURE_FILMFRAME_COUNT, MP_STRUCTURE_FILMFRAME_SIZE},
                {MP_STRUCTURE_OBSCURA_FIRST_SLOT, MP_STRUCTURE_OBSCURA_COUNT, MP_STRUCTURE_OBSCURA_SIZE}};
    std::set<std::vector<uint8_t>> pictures;
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, set.size) << slot;
            EXPECT_EQ(record->height, set.size) << slot;
            EXPECT_EQ(record->channels, 3) << slot;
            const uint8_t *corner = record->pixels;
            const uint8_t *middle = record->pixels + (size_t(set.size / 2) * set.size + size_t(set.size / 2)) * 3;
            if (set.first == MP_STRUCTURE_FILMFRAME_FIRST_SLOT) {
                EXPECT_TRUE(corner[0] == corner[1] && corner[1] == corner[2]) << slot << " is grey";
                EXPECT_LT(corner[0], 128) << slot;
                // A scratch or a speck may cross the middle pixel, not all its neighbours.
                uint8_t clearest = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        clearest = std::max(clearest, middle[(dy * set.size + dx) * 3]);
                EXPECT_GE(clearest, 250) << slot;
            } else {
                EXPECT_EQ(middle[1], 255) << slot << ": the back wall is far";
                EXPECT_LT(corner[1], 16) << slot << ": the corner is near";
            }
            pictures.emplace(record->pixels, record->pixels + size_t(set.size) * set.size * 3);
        }
    EXPECT_EQ(pictures.size(), 36u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("an_frame01.dat"), 1024 * 1024 * 3);
    writeBytes(QStringLiteral("an_obscura06.dat"), MP_STRUCTURE_OBSCURA_SIZE * MP_STRUCTURE_OBSCURA_SIZE * 3);
    EXPECT_EQ(CTextureLoading::LoadStructureFilmTextures({m_first.path()}), 35);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_FILMFRAME_FIRST_SLOT), nullptr);
    const int lastRoom = MP_STRUCTURE_OBSCURA_FIRST_SLOT + MP_STRUCTURE_OBSCURA_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastRoom), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastRoom)[0], 77);
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot)
            MP_UI_FreeTexture(slot);
}

// The program's own material sets of the embossed overlays, 8-bit RGB, each picture of its
// own: the height maps of fabric, crack, linen and stone in greys with some relief; the
// papers with their horizontal and vertical shifts (red and blue) close to the middle, so
// that the image moves by a few pixels only. A file of another size is refused and leaves
// its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheEmbossedMaterialSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureEmbossTextures({}), 56);
    struct Set {
        int first, count;
        bool paper;
    } sets[] = {{MP_STRUCTURE_CLOTH_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, false},
                {MP_STRUCTURE_CRACK_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, false},
                {MP_STRUCTURE_PAPER_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, true},
                {MP_STRUCTURE_LINEN_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, false},
                {MP_STRUCTURE_STONE_FIRST_SLOT, MP_STRUCTURE_STONE_COUNT, false}};
    constexpr int size = MP_STRUCTURE_EMBOSS_SIZE;
    std::set<std::vector<uint8_t>> pictures;
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, size) << slot;
            EXPECT_EQ(record->height, size) << slot;
            EXPECT_EQ(record->channels, 3) << slot;
            const uint8_t *pixels = record->pixels;
            uint8_t lowest = 255, highest = 0;
            bool grey = true, centredShifts = true;
            for (size_t i = 0; i < size_t(size) * size; ++i) {
                const uint8_t *px = pixels + 3 * i;
                lowest = std::min(lowest, px[1]);
                highest = std::max(highest, px[1]);
                grey = grey && px[0] == px[1] && px[1] == px[2];
                centredShifts = centredShifts && std::abs(px[0] - 128) <= 48 && std::abs(px[2] - 128) <= 48;
            }
            if (set.paper)
                EXPECT_TRUE(centredShifts) << slot;
            else
                EXPECT_TRUE(grey) << slot;
            EXPECT_GE(highest - lowest, 40) << slot << " has relief";
            pictures.emplace(pixels, pixels + size_t(size) * size * 3);
        }
    EXPECT_EQ(pictures.size(), 56u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("2d_Fabric01.dat"), 512 * 512 * 3);
    writeBytes(QStringLiteral("an_stone28.dat"), size * size * 3);
    EXPECT_EQ(CTextureLoading::LoadStructureEmbossTextures({m_first.path()}), 55);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_CLOTH_FIRST_SLOT), nullptr);
    const int lastStone = MP_STRUCTURE_STONE_FIRST_SLOT + MP_STRUCTURE_STONE_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastStone), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastStone)[0], 77);
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot)
            MP_UI_FreeTexture(slot);
}

// The program's own dust atlases (RGB16 at the size of their fixed tile steps, ground of
// 65000 and above with specks in every tile), spot pictures (8-bit RGB, enlarged from their
// files to 600 x 600, black at the border, light in the middle) and firework pictures
// (8-bit RGB of our own size, each its own, on a dark ground). A file of another size is
// refused; a spot file of the right size is enlarged texel for texel.
TEST_F(TextureLoading, LoadsTheDustSpotAndFireworkSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureDustTextures({}), 7);
    EXPECT_EQ(CTextureLoading::LoadStructureSpotTextures({}), 24);
    EXPECT_EQ(CTextureLoading::LoadStructureFireworkTextures({}), 18);
    std::set<std::vector<uint8_t>> bursts;
    for (int slot = MP_STRUCTURE_FIREWORK_FIRST_SLOT;
         slot < MP_STRUCTURE_FIREWORK_FIRST_SLOT + MP_STRUCTURE_FIREWORK_COUNT; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        ASSERT_EQ(record->width, MP_STRUCTURE_FIREWORK_SIZE);
        ASSERT_EQ(record->channels, 3);
        constexpr size_t bytes = size_t(MP_STRUCTURE_FIREWORK_SIZE) * MP_STRUCTURE_FIREWORK_SIZE * 3;
        EXPECT_EQ(record->pixels[0], 0) << "a dark ground";
        bursts.emplace(record->pixels, record->pixels + bytes);
    }
    EXPECT_EQ(bursts.size(), size_t(MP_STRUCTURE_FIREWORK_COUNT));
    constexpr int tile = MP_STRUCTURE_DUST_TILE;
    for (int slot = MP_STRUCTURE_DUST_FIRST_SLOT; slot < MP_STRUCTURE_DUST_FIRST_SLOT + MP_STRUCTURE_DUST_COUNT;
         ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        ASSERT_EQ(record->width, MP_STRUCTURE_DUST_SIZE);
        ASSERT_EQ(record->height, MP_STRUCTURE_DUST_SIZE);
        ASSERT_EQ(record->channels, 6);
        const auto *texels = reinterpret_cast<const uint16_t *>(record->pixels);
        for (int t = 0; t < 16; ++t) {
            int dust = 0;
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x)
                    dust +=
                        texels[(size_t((t / 4) * tile + y) * MP_STRUCTURE_DUST_SIZE + size_t((t % 4) * tile + x)) * 3 +
                               1] < 65000;
            EXPECT_GT(dust, 0) << "slot " << slot << ", tile " << t;
            EXPECT_LT(dust, tile * tile / 2) << "slot " << slot << ", tile " << t;
        }
    }
    constexpr int side = MP_STRUCTURE_SPOT_SIZE;
    for (int slot = MP_STRUCTURE_SPOT_FIRST_SLOT; slot < MP_STRUCTURE_SPOT_FIRST_SLOT + MP_STRUCTURE_SPOT_COUNT;
         ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        ASSERT_EQ(record->width, side);
        ASSERT_EQ(record->channels, 3);
        EXPECT_LT(record->pixels[0], 8) << slot;
        int lit = 0;
        for (int i = 0; i < side * side * 3; ++i)
            lit += record->pixels[i] > 64;
        EXPECT_GT(lit, 0) << slot;
    }

    const auto writeBytes = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(m_first.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    writeBytes(QStringLiteral("an_Staub01.dat"), QByteArray(256 * 256 * 6, char(1)));
    writeBytes(QStringLiteral("li_spot01.dat"), QByteArray(side * side * 3, char(1)));
    writeBytes(QStringLiteral("li_firework18.dat"), QByteArray(16 * 16 * 3, char(1)));
    EXPECT_EQ(CTextureLoading::LoadStructureFireworkTextures({m_first.path()}), 17);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_FIREWORK_FIRST_SLOT + MP_STRUCTURE_FIREWORK_COUNT - 1), nullptr);
    // A file of the shipped size whose left half is 0 and right half 200: the enlarged
    // picture steps in the middle, by bilinear weights between the two middle columns.
    constexpr int fileSide = side / 4;
    QByteArray halves(fileSide * fileSide * 3, char(0));
    for (int i = 0; i < fileSide * fileSide; ++i)
        if (i % fileSide >= fileSide / 2)
            halves[3 * i] = halves[3 * i + 1] = halves[3 * i + 2] = char(200);
    writeBytes(QStringLiteral("li_spot24.dat"), halves);
    EXPECT_EQ(CTextureLoading::LoadStructureDustTextures({m_first.path()}), 6);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_DUST_FIRST_SLOT), nullptr);
    EXPECT_EQ(CTextureLoading::LoadStructureSpotTextures({m_first.path()}), 23);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_SPOT_FIRST_SLOT), nullptr);
    const uint8_t *enlarged = MP_UI_GetTextureData(MP_STRUCTURE_SPOT_FIRST_SLOT + MP_STRUCTURE_SPOT_COUNT - 1);
    ASSERT_NE(enlarged, nullptr);
    const int row = 123 * side * 3;
    // Column x samples the file at (x + 0.5) / 4 - 0.5: 0 up to 297, 200 from 302, 25, 75,
    // 125, 175 in between.
    const int expected[][2] = {{0, 0}, {297, 0}, {298, 25}, {299, 75}, {300, 125}, {301, 175}, {302, 200}, {599, 200}};
    for (const auto &e : expected)
        EXPECT_EQ(enlarged[row + e[0] * 3 + 1], e[1]) << "column " << e[0];
    for (int slot = MP_STRUCTURE_DUST_FIRST_SLOT; slot < MP_STRUCTURE_DUST_FIRST_SLOT + MP_STRUCTURE_DUST_COUNT; ++slot)
        MP_UI_FreeTexture(slot);
    for (int slot = MP_STRUCTURE_SPOT_FIRST_SLOT; slot < MP_STRUCTURE_SPOT_FIRST_SLOT + MP_STRUCTURE_SPOT_COUNT; ++slot)
        MP_UI_FreeTexture(slot);
    for (int slot = MP_STRUCTURE_FIREWORK_FIRST_SLOT;
         slot < MP_STRUCTURE_FIREWORK_FIRST_SLOT + MP_STRUCTURE_FIREWORK_COUNT; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own reliefs of the lit relief overlays, 8-bit RGB, each picture of its own
// and of its set's size (the puzzles in landscape, portrait and square): red and blue hold
// slopes about 0.5, so over a whole seamless picture they average near the middle. A file
// of another size is refused and leaves its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheReliefSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureReliefTextures({}), 18);
    struct Picture {
        int slot, width, height;
    };
    std::vector<Picture> expected;
    for (int i = 0; i < MP_STRUCTURE_METAL_COUNT; ++i)
        expected.push_back({MP_STRUCTURE_METAL_FIRST_SLOT + i, MP_STRUCTURE_METAL_SIZE, MP_STRUCTURE_METAL_SIZE});
    for (int i = 0; i < MP_STRUCTURE_WAVE_COUNT; ++i)
        expected.push_back({MP_STRUCTURE_WAVE_FIRST_SLOT + i, MP_STRUCTURE_WAVE_SIZE, MP_STRUCTURE_WAVE_SIZE});
    for (int i = 0; i < MP_STRUCTURE_PUZZLE_COUNT; ++i)
        expected.push_back(
            {MP_STRUCTURE_PUZZLE_FIRST_SLOT + i, MP_STRUCTURE_PUZZLE_WIDTHS[i], MP_STRUCTURE_PUZZLE_HEIGHTS[i]});
    std::set<std::vector<uint8_t>> pictures;
    for (const Picture &picture : expected) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(picture.slot);
        ASSERT_NE(record->pixels, nullptr) << picture.slot;
        ASSERT_EQ(record->width, picture.width) << picture.slot;
        ASSERT_EQ(record->height, picture.height) << picture.slot;
        ASSERT_EQ(record->channels, 3) << picture.slot;
        const size_t pixels = size_t(picture.width) * size_t(picture.height);
        double across = 0.0, down = 0.0;
        for (size_t i = 0; i < pixels; ++i) {
            across += record->pixels[3 * i];
            down += record->pixels[3 * i + 2];
        }
        EXPECT_NEAR(across / double(pixels), 127.5, 12.0) << picture.slot;
        EXPECT_NEAR(down / double(pixels), 127.5, 12.0) << picture.slot;
        pictures.emplace(record->pixels, record->pixels + pixels * 3);
    }
    EXPECT_EQ(pictures.size(), expected.size());

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    // The first puzzle's size is not the third's.
    writeBytes(QStringLiteral("2d_puzzle3.dat"),
               qsizetype(MP_STRUCTURE_PUZZLE_WIDTHS[0]) * MP_STRUCTURE_PUZZLE_HEIGHTS[0] * 3);
    writeBytes(QStringLiteral("2d_wave04.dat"), qsizetype(MP_STRUCTURE_WAVE_SIZE) * MP_STRUCTURE_WAVE_SIZE * 3);
    EXPECT_EQ(CTextureLoading::LoadStructureReliefTextures({m_first.path()}), 17);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_PUZZLE_FIRST_SLOT + 2), nullptr);
    const int lastWave = MP_STRUCTURE_WAVE_FIRST_SLOT + MP_STRUCTURE_WAVE_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastWave), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastWave)[0], 77);
    for (const Picture &picture : expected)
        MP_UI_FreeTexture(picture.slot);
}

// The program's own vignette shapes (8-bit grey, light in the middle, dark at the corner)
// and micro-structure sets (8-bit grey, all of one size, each about a middle grey, every
// texture its own). A file of another size is refused and leaves its slot empty.
TEST_F(TextureLoading, LoadsTheVignetteAndMicroStructureSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadStructureVignetteTextures({}), MP_STRUCTURE_VIGNETTE_COUNT);
    EXPECT_EQ(CTextureLoading::LoadMicroStructureTextures({}), MP_MICRO_STRUCTURE_SETS * MP_MICRO_STRUCTURE_SET_SIZE);
    constexpr int vignetteSide = MP_STRUCTURE_VIGNETTE_SIZE;
    std::set<std::vector<uint8_t>> pictures;
    for (int slot = MP_STRUCTURE_VIGNETTE_FIRST_SLOT;
         slot < MP_STRUCTURE_VIGNETTE_FIRST_SLOT + MP_STRUCTURE_VIGNETTE_COUNT; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        ASSERT_EQ(record->width, vignetteSide);
        ASSERT_EQ(record->height, vignetteSide);
        ASSERT_EQ(record->channels, 3);
        const size_t middle = (size_t(vignetteSide / 2) * vignetteSide + size_t(vignetteSide / 2)) * 3 + 1;
        EXPECT_GT(record->pixels[middle], 200) << slot;
        EXPECT_LT(record->pixels[1], record->pixels[middle]) << slot;
        pictures.emplace(record->pixels, record->pixels + size_t(vignetteSide) * vignetteSide * 3);
    }
    constexpr int microSide = MP_MICRO_STRUCTURE_SIZE;
    constexpr int microSlots = MP_MICRO_STRUCTURE_SETS * MP_MICRO_STRUCTURE_SET_SIZE;
    for (int slot = MP_MICRO_STRUCTURE_FIRST_SLOT; slot < MP_MICRO_STRUCTURE_FIRST_SLOT + microSlots; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        ASSERT_EQ(record->width, microSide);
        ASSERT_EQ(record->height, microSide);
        ASSERT_EQ(record->channels, 3);
        double mean = 0.0;
        for (int i = 0; i < microSide * microSide; ++i)
            mean += record->pixels[3 * i + 1];
        EXPECT_NEAR(mean / (microSide * microSide), 128.0, 4.0) << slot;
        pictures.emplace(record->pixels, record->pixels + size_t(microSide) * microSide * 3);
    }
    EXPECT_EQ(pictures.size(), size_t(MP_STRUCTURE_VIGNETTE_COUNT + microSlots));

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 9); };
    writeBytes(QStringLiteral("an_vignette21.dat"), 16 * 16 * 3);
    writeBytes(QStringLiteral("st_mount03.dat"), 64 * 64 * 3);
    writeBytes(QStringLiteral("st_paper06.dat"), qsizetype(microSide) * microSide * 3);
    EXPECT_EQ(CTextureLoading::LoadStructureVignetteTextures({m_first.path()}), MP_STRUCTURE_VIGNETTE_COUNT - 1);
    EXPECT_EQ(MP_UI_GetTextureData(MP_STRUCTURE_VIGNETTE_FIRST_SLOT + MP_STRUCTURE_VIGNETTE_COUNT - 1), nullptr);
    EXPECT_EQ(CTextureLoading::LoadMicroStructureTextures({m_first.path()}), microSlots - 1);
    EXPECT_EQ(MP_UI_GetTextureData(MP_MICRO_STRUCTURE_FIRST_SLOT + 6 * MP_MICRO_STRUCTURE_SET_SIZE + 3), nullptr);
    const uint8_t *taken = MP_UI_GetTextureData(MP_MICRO_STRUCTURE_FIRST_SLOT + microSlots - 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken[0], 9);
    for (int slot = MP_STRUCTURE_VIGNETTE_FIRST_SLOT;
         slot < MP_STRUCTURE_VIGNETTE_FIRST_SLOT + MP_STRUCTURE_VIGNETTE_COUNT; ++slot)
        MP_UI_FreeTexture(slot);
    for (int slot = MP_MICRO_STRUCTURE_FIRST_SLOT; slot < MP_MICRO_STRUCTURE_FIRST_SLOT + microSlots; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own light shapes of the light overlays, 8-bit RGB, each picture of its own.
// A file of another size in a folder is refused and leaves its slot empty; one of the
// right size is taken.
TEST_F(TextureLoading, LoadsTheLightShapeSetsAndRefusesOtherSizes)
{
    EXPECT_EQ(CTextureLoading::LoadLightShapeTextures({}), 80);
    struct Set {
        int first, count;
    } sets[] = {{MP_LIGHT_GLOW_FIRST_SLOT, MP_LIGHT_GLOW_COUNT},
                {MP_LIGHT_BORDER_FIRST_SLOT, MP_LIGHT_BORDER_COUNT},
                {MP_LIGHT_LEAK_FIRST_SLOT, MP_LIGHT_LEAK_COUNT},
                {MP_LIGHT_WINDOW_FIRST_SLOT, MP_LIGHT_WINDOW_COUNT},
                {MP_LIGHT_LASER_FIRST_SLOT, MP_LIGHT_LASER_COUNT}};
    constexpr int size = MP_LIGHT_SHAPE_TEXTURE_SIZE;
    std::set<std::vector<uint8_t>> pictures;
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot) {
            const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
            ASSERT_NE(record->pixels, nullptr) << slot;
            EXPECT_EQ(record->width, size) << slot;
            EXPECT_EQ(record->height, size) << slot;
            EXPECT_EQ(record->channels, 3) << slot;
            pictures.emplace(record->pixels, record->pixels + size_t(size) * size * 3);
        }
    EXPECT_EQ(pictures.size(), 80u);

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("li_glow01.dat"), 1000 * 1000 * 3);
    writeBytes(QStringLiteral("li_laser12.dat"), qsizetype(size) * size * 3);
    EXPECT_EQ(CTextureLoading::LoadLightShapeTextures({m_first.path()}), 79);
    EXPECT_EQ(MP_UI_GetTextureData(MP_LIGHT_GLOW_FIRST_SLOT), nullptr);
    const int lastLaser = MP_LIGHT_LASER_FIRST_SLOT + MP_LIGHT_LASER_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(lastLaser), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(lastLaser)[0], 77);
    for (const Set &set : sets)
        for (int slot = set.first; slot < set.first + set.count; ++slot)
            MP_UI_FreeTexture(slot);
}

// The program's own glass structure: slot 2, 993 x 993 RGB48, slopes around 0.5 in red
// and blue that wrap around without a seam, as the pane tiles it. A file of another size
// in a folder is refused and leaves the slot empty, and the pane then refuses to run.
TEST_F(TextureLoading, LoadsTheGlassStructureOfItsSizeOnly)
{
    constexpr int kSize = MP_GLASS_TEXTURE_SIZE;
    ASSERT_TRUE(CTextureLoading::LoadStructureTexture({}));
    const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_GLASS_TEXTURE_SLOT);
    ASSERT_NE(record->pixels, nullptr);
    EXPECT_EQ(record->width, kSize);
    EXPECT_EQ(record->height, kSize);
    EXPECT_EQ(record->channels, 6);
    const std::vector<uint16_t> values = slotValues(MP_GLASS_TEXTURE_SLOT);
    const auto at = [&](int x, int y, int c) { return int(values[(size_t(y) * kSize + size_t(x)) * 3 + size_t(c)]); };
    for (const int c : {0, 2}) {
        double sum = 0;
        int lowest = 65535, highest = 0, inner = 0, seam = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int v = at(x, y, c);
                sum += v;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
                const int right = x + 1 < kSize ? at(x + 1, y, c) : at(0, y, c);
                const int below = y + 1 < kSize ? at(x, y + 1, c) : at(x, 0, c);
                int &widest = x + 1 < kSize && y + 1 < kSize ? inner : seam;
                widest = std::max({widest, std::abs(right - v), std::abs(below - v)});
            }
        EXPECT_NEAR(sum / (double(kSize) * kSize), 32768.0, 300.0) << c;
        EXPECT_GT(highest - lowest, 8000) << c;
        EXPECT_LE(seam, inner) << c;
    }

    QFile file(QDir(m_first.path()).filePath(QStringLiteral("2d_structure.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(512 * 512 * 6, char(9))), 512 * 512 * 6);
    file.close();
    EXPECT_FALSE(CTextureLoading::LoadStructureTexture({m_first.path()}));
    EXPECT_EQ(MP_UI_GetTextureData(MP_GLASS_TEXTURE_SLOT), nullptr);
    MP_UI_Init("", 2, 1920, 1080);
    std::vector<uint16_t> picture(4 * 3 * 3, 20000), destination(picture.size(), 3);
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->p[1][0] = 0.5f;
    params->p[3][1] = 100.0f;
    EXPECT_EQ(MP_calcPixelGlasStruct(4, 3, picture.data(), destination.data(), 6, 6, params.get()), -1);
    EXPECT_EQ(destination, std::vector<uint16_t>(picture.size(), 3));
}

// The program's own cube picture: slot 3, 512 x 512 RGB48, one grey cube of 4h + 2 pixels
// a side at the top-left corner of band h (rows 64 (h - 1) ..): red 0 everywhere else, as
// the cube operator takes red 0 for outside, and faces around 43690 (the texel that keeps
// a colour), one brighter, one darker. A file of another size is refused and leaves the
// slot empty, and the cubes then refuse to run.
TEST_F(TextureLoading, LoadsTheCubePictureOfItsSizeOnly)
{
    constexpr int kSize = MP_CUBES_TEXTURE_SIZE;
    ASSERT_TRUE(CTextureLoading::LoadCubesTexture({}));
    const MP_TextureSlot *record = MP_UI_GetTextureSlot(MP_CUBES_TEXTURE_SLOT);
    ASSERT_NE(record->pixels, nullptr);
    EXPECT_EQ(record->width, kSize);
    EXPECT_EQ(record->height, kSize);
    EXPECT_EQ(record->channels, 6);
    const std::vector<uint16_t> values = slotValues(MP_CUBES_TEXTURE_SLOT);
    for (int level = 1; level <= 8; ++level) {
        const int side = 4 * level + 2, top = MP_CUBES_LEVEL_ROWS * (level - 1);
        int inside = 0, lowest = 65535, highest = 0;
        for (int y = top; y < top + MP_CUBES_LEVEL_ROWS; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint16_t *t = &values[(size_t(y) * kSize + size_t(x)) * 3];
                if (x >= side || y >= top + side) {
                    ASSERT_EQ(t[0], 0) << level << " at " << x << ", " << y;
                    continue;
                }
                if (t[0] == 0)
                    continue;
                EXPECT_EQ(t[1], t[0]);
                EXPECT_EQ(t[2], t[0]);
                ++inside;
                lowest = std::min<int>(lowest, t[0]);
                highest = std::max<int>(highest, t[0]);
            }
        // A hexagon fills about three quarters of its square.
        EXPECT_GT(inside, side * side / 2) << level;
        EXPECT_LT(lowest, 43690) << level;
        EXPECT_GT(highest, 43690) << level;
    }

    QFile file(QDir(m_first.path()).filePath(QStringLiteral("2d_cubes.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(512 * 511 * 6, char(9))), 512 * 511 * 6);
    file.close();
    EXPECT_FALSE(CTextureLoading::LoadCubesTexture({m_first.path()}));
    EXPECT_EQ(MP_UI_GetTextureData(MP_CUBES_TEXTURE_SLOT), nullptr);
    MP_UI_Init("", 2, 1920, 1080);
    std::vector<uint16_t> picture(4 * 3 * 3, 20000), destination(picture.size(), 3);
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->p[4][1] = 100.0f;
    EXPECT_EQ(MP_calcPixelCubify(4, 3, picture.data(), destination.data(), 6, 6, params.get()), -1);
    EXPECT_EQ(destination, std::vector<uint16_t>(picture.size(), 3));
}

// The program's own bubble pictures: slots 40 to 45, 128 x 128 RGB48, six different
// bubbles, black outside the disc of radius 63 about (64, 64) that the bubbles scale, with
// light inside (above the air bubbles' threshold of 128). A picture in a folder of another
// size is refused and leaves its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheBubblePicturesOfTheirSizeOnly)
{
    constexpr int kSize = MP_BUBBLE_PICTURE_SIZE;
    EXPECT_EQ(CTextureLoading::LoadBubbleTextures({}), 6);
    std::set<std::vector<uint16_t>> bubbles;
    for (int slot = MP_BUBBLE_FIRST_SLOT; slot < MP_BUBBLE_FIRST_SLOT + 6; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, kSize) << slot;
        EXPECT_EQ(record->height, kSize) << slot;
        EXPECT_EQ(record->channels, 6) << slot;
        const std::vector<uint16_t> values = slotValues(slot);
        int bright = 0, lightOutside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint16_t *px = values.data() + (size_t(y) * kSize + size_t(x)) * 3;
                const int light = (px[2] + 2 * px[1] + px[0]) >> 2;
                if ((x - 64) * (x - 64) + (y - 64) * (y - 64) > 64 * 64)
                    lightOutside += light > 0;
                else
                    bright += light > 128;
            }
        EXPECT_EQ(lightOutside, 0) << slot;
        EXPECT_GT(bright, kSize * kSize / 2) << slot;
        bubbles.insert(values);
    }
    EXPECT_EQ(bubbles.size(), 6u);

    writeTexture(m_first, QStringLiteral("2d_bubble2.dat"), ramp(kSize * kSize * 3 - 1, 5));
    writeTexture(m_first, QStringLiteral("2d_bubble3.dat"), ramp(kSize * (kSize + 1) * 3, 5));
    const std::vector<uint16_t> own = ramp(kSize * kSize * 3, 9);
    writeTexture(m_first, QStringLiteral("2d_bubble5.dat"), own);
    EXPECT_EQ(CTextureLoading::LoadBubbleTextures({m_first.path()}), 4);
    EXPECT_EQ(MP_UI_GetTextureData(MP_BUBBLE_FIRST_SLOT + 1), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(MP_BUBBLE_FIRST_SLOT + 2), nullptr);
    EXPECT_EQ(slotValues(MP_BUBBLE_FIRST_SLOT + 4), own);
    for (int slot = MP_BUBBLE_FIRST_SLOT; slot < MP_BUBBLE_FIRST_SLOT + 6; ++slot)
        MP_UI_FreeTexture(slot);
}

// The program's own nature pictures: the moon in slot 1 (8-bit RGB, 1000 x 1000), a disc
// on black that fills the square, and eight different fog structures in slots 520..527
// (512 x 512) whose green channel runs on across the sides as it does inside, as the fog
// samples them wrapped around. A file of another size in a folder is refused and leaves
// its slot empty; one of the right size is taken.
TEST_F(TextureLoading, LoadsTheMoonAndTheFogStructuresOfTheirSizeOnly)
{
    EXPECT_EQ(CTextureLoading::LoadNatureTextures({}), 1 + MP_FOG_TEXTURE_COUNT);
    const MP_TextureSlot *moon = MP_UI_GetTextureSlot(MP_MOON_TEXTURE_SLOT);
    ASSERT_NE(moon->pixels, nullptr);
    EXPECT_EQ(moon->width, MP_MOON_TEXTURE_SIZE);
    EXPECT_EQ(moon->height, MP_MOON_TEXTURE_SIZE);
    EXPECT_EQ(moon->channels, 3);
    const auto moonAt = [&](int x, int y) { return moon->pixels + (size_t(y) * MP_MOON_TEXTURE_SIZE + size_t(x)) * 3; };
    EXPECT_EQ(moonAt(0, 0)[1], 0) << "black beyond the disc";
    EXPECT_EQ(moonAt(MP_MOON_TEXTURE_SIZE - 1, MP_MOON_TEXTURE_SIZE - 1)[1], 0);
    EXPECT_GT(moonAt(MP_MOON_TEXTURE_SIZE / 2, 10)[1], 40) << "the disc reaches the edge of the square";
    EXPECT_GT(moonAt(MP_MOON_TEXTURE_SIZE / 2, MP_MOON_TEXTURE_SIZE / 2)[1], 40);

    constexpr int n = MP_FOG_TEXTURE_SIZE;
    std::set<std::vector<uint8_t>> structures;
    for (int slot = MP_FOG_TEXTURE_FIRST_SLOT; slot < MP_FOG_TEXTURE_FIRST_SLOT + MP_FOG_TEXTURE_COUNT; ++slot) {
        const MP_TextureSlot *record = MP_UI_GetTextureSlot(slot);
        ASSERT_NE(record->pixels, nullptr) << slot;
        EXPECT_EQ(record->width, n) << slot;
        EXPECT_EQ(record->height, n) << slot;
        EXPECT_EQ(record->channels, 3) << slot;
        const auto green = [&](int x, int y) { return int(record->pixels[(size_t(y) * n + size_t(x)) * 3 + 1]); };
        // The mean step from one column (row) to the next, inside and across the seam.
        double inside = 0.0, seamX = 0.0, seamY = 0.0;
        for (int i = 0; i < n; ++i) {
            inside += std::abs(green(n / 2, i) - green(n / 2 - 1, i)) + std::abs(green(i, n / 2) - green(i, n / 2 - 1));
            seamX += std::abs(green(0, i) - green(n - 1, i));
            seamY += std::abs(green(i, 0) - green(i, n - 1));
        }
        EXPECT_LE(seamX, inside + 2.0 * n) << slot;
        EXPECT_LE(seamY, inside + 2.0 * n) << slot;
        structures.emplace(record->pixels, record->pixels + size_t(n) * n * 3);
    }
    EXPECT_EQ(structures.size(), size_t(MP_FOG_TEXTURE_COUNT));

    const auto writeBytes = [this](const QString &name, qsizetype bytes) { WriteFilled(name, bytes, 77); };
    writeBytes(QStringLiteral("nat_moon.dat"), 512 * 512 * 3);
    writeBytes(QStringLiteral("nat_fog08.dat"), n * n * 3);
    EXPECT_EQ(CTextureLoading::LoadNatureTextures({m_first.path()}), MP_FOG_TEXTURE_COUNT);
    EXPECT_EQ(MP_UI_GetTextureData(MP_MOON_TEXTURE_SLOT), nullptr);
    const int last = MP_FOG_TEXTURE_FIRST_SLOT + MP_FOG_TEXTURE_COUNT - 1;
    ASSERT_NE(MP_UI_GetTextureData(last), nullptr);
    EXPECT_EQ(MP_UI_GetTextureData(last)[0], 77);
    for (int slot = MP_FOG_TEXTURE_FIRST_SLOT; slot <= last; ++slot)
        MP_UI_FreeTexture(slot);
}

// The three folders of the search, in their order of precedence: addon, user, program.
class TextureSearch : public ::testing::Test
{
protected:
    static constexpr int kSearchSlot = 1270;

    void SetUp() override
    {
        for (const QTemporaryDir *dir : {&m_addon, &m_user, &m_program})
            ASSERT_TRUE(dir->isValid());
        MP_UI_SetTextureNeeded(kSearchSlot, 1);
        MP_UI_FreeTexture(kSearchSlot);
    }
    void TearDown() override { MP_UI_FreeTexture(kSearchSlot); }

    QStringList folders() const { return {m_addon.path(), m_user.path(), m_program.path()}; }
    const QTemporaryDir &folder(char which) const { return which == 'a' ? m_addon : which == 'u' ? m_user : m_program; }
    static void touch(const QTemporaryDir &dir, const QString &name)
    {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A real 16-bit TIFF of one colour.
    static void writeTiff(const QTemporaryDir &dir, const QString &name, int width, int height, uint16_t red,
                          uint16_t green, uint16_t blue)
    {
        std::vector<uint16_t> image(size_t(width) * height * 3);
        for (size_t i = 0; i < image.size(); i += 3) {
            image[i] = red;
            image[i + 1] = green;
            image[i + 2] = blue;
        }
        const qm_test::Bitmap bitmap = qm_test::rgb16Bitmap(image, width, height);
        ASSERT_TRUE(
            FreeImage_Save(FIF_TIFF, bitmap.get(), QFile::encodeName(QDir(dir.path()).filePath(name)).constData(), 0));
    }
    static void writeDat(const QTemporaryDir &dir, const QString &name, int pixels, uint16_t value)
    {
        QByteArray bytes;
        for (int i = 0; i < pixels * 3; ++i) {
            bytes.append(char(value & 0xff));
            bytes.append(char(value >> 8));
        }
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_addon, m_user, m_program;
};

TEST_F(TextureSearch, TheFolderComesFirstThenThePictureBeforeTheFile)
{
    const struct {
        const char *what;
        const char *name;
        std::vector<std::pair<char, const char *>> files;
        char chosenFolder; // 0: nothing found
        const char *chosen;
    } cases[] = {
        {"addon file before user picture",
         "li_glow01.dat",
         {{'a', "li_glow01.dat"}, {'u', "li_glow01.tif"}},
         'a',
         "li_glow01.dat"},
        {"user picture before program file",
         "2d_crack01.dat",
         {{'u', "2d_crack01.jpg"}, {'p', "2d_crack01.dat"}},
         'u',
         "2d_crack01.jpg"},
        {"tif before jpg before file", "x.dat", {{'p', "x.dat"}, {'p', "x.jpg"}, {'p', "x.tif"}}, 'p', "x.tif"},
        {"every .dat removed", "foo.dat.dat", {{'u', "foo.dat.dat"}, {'u', "foo.tif"}}, 'u', "foo.tif"},
        {"the file itself by its full name",
         "foo.dat.dat",
         {{'p', "foo.dat"}, {'p', "foo.dat.dat"}},
         'p',
         "foo.dat.dat"},
        {"upper-case ending stays", "FOO.DAT", {{'a', "FOO.tif"}, {'u', "FOO.DAT.jpg"}}, 'u', "FOO.DAT.jpg"},
        {"nowhere", "none.dat", {{'a', "none.png"}, {'u', "other.dat"}}, 0, ""},
        {"an empty name", "", {{'a', ".tif"}}, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir addon, user, program;
        for (const auto &[where, file] : c.files)
            touch(where == 'a' ? addon : where == 'u' ? user : program, QString::fromLatin1(file));
        const QString chosen = CTextureLoading::ChooseTextureFile(QString::fromLatin1(c.name),
                                                                  {addon.path(), user.path(), program.path()});
        if (!c.chosenFolder) {
            EXPECT_TRUE(chosen.isEmpty()) << chosen.toStdString();
            continue;
        }
        const QTemporaryDir &dir = c.chosenFolder == 'a' ? addon : c.chosenFolder == 'u' ? user : program;
        EXPECT_EQ(chosen, QDir(dir.path()).filePath(QString::fromLatin1(c.chosen)));
    }
}

TEST_F(TextureSearch, APictureStandsInRescaledToTheSlotAndIsReducedOnRequest)
{
    // A picture of another size and shape than the slot, over a texture file of the program.
    writeTiff(m_user, QStringLiteral("2d_crack01.tif"), 20, 15, 0x8000, 0x4000, 0x2000);
    writeDat(m_program, QStringLiteral("2d_crack01.dat"), 8 * 6, 0x1111);
    ASSERT_TRUE(
        CTextureLoading::LoadTexture(QStringLiteral("2d_crack01.dat"), kSearchSlot, 8, 6, 6, 2, false, folders()));
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(kSearchSlot);
    ASSERT_NE(slot->pixels, nullptr);
    EXPECT_EQ(slot->width, 8);
    EXPECT_EQ(slot->height, 6);
    EXPECT_EQ(slot->channels, 6);
    EXPECT_EQ(slot->id, 2);
    const auto *values = reinterpret_cast<const uint16_t *>(slot->pixels);
    for (int i = 0; i < 8 * 6; ++i) {
        EXPECT_NEAR(values[3 * i], 0x8000, 2) << i;
        EXPECT_NEAR(values[3 * i + 1], 0x4000, 2) << i;
        EXPECT_NEAR(values[3 * i + 2], 0x2000, 2) << i;
    }

    // Reduced: the high bytes, three a pixel; size and kind stay.
    writeTiff(m_user, QStringLiteral("2d_crack01.tif"), 20, 15, 0x80FF, 0x40FF, 0x2080);
    ASSERT_TRUE(
        CTextureLoading::LoadTexture(QStringLiteral("2d_crack01.dat"), kSearchSlot, 8, 6, 6, 2, true, folders()));
    slot = MP_UI_GetTextureSlot(kSearchSlot);
    EXPECT_EQ(slot->channels, 3);
    EXPECT_EQ(slot->width, 8);
    EXPECT_EQ(slot->id, 2);
    const std::vector<uint8_t> reduced(slot->pixels, slot->pixels + 8 * 6 * 3);
    for (int i = 0; i < 8 * 6; ++i) {
        EXPECT_EQ(reduced[size_t(3 * i)], 0x80) << i;
        EXPECT_EQ(reduced[size_t(3 * i + 1)], 0x40) << i;
        EXPECT_EQ(reduced[size_t(3 * i + 2)], 0x20) << i;
    }

    // The 8-bit loaders take the picture as well, rescaled to their exact size.
    MP_UI_FreeTexture(kSearchSlot);
    ASSERT_TRUE(CTextureLoading::LoadTexture8(QStringLiteral("2d_crack01.dat"), kSearchSlot, 5, 5, 0, folders()));
    EXPECT_EQ(MP_UI_GetTextureSlot(kSearchSlot)->channels, 3);
    EXPECT_EQ(MP_UI_GetTextureSlot(kSearchSlot)->width, 5);
}

TEST_F(TextureSearch, AnUnreadablePictureLeavesTheSlotEmpty)
{
    writeDat(m_user, QStringLiteral("t.dat"), 4, 0x2222);
    ASSERT_TRUE(CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 2, 2, 1, folders()));
    // A picture that is no picture, in the folder of highest precedence: the folder is
    // chosen by existence, so the user's texture file is not tried, and the slot's
    // previous content is gone rather than left beside undefined pixels.
    const QByteArray garbage("II*\0 not a picture", 18);
    for (const char *name : {"t.tif", "t.jpg"}) {
        SCOPED_TRACE(name);
        QFile file(QDir(m_addon.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();
        for (const bool reduce : {false, true}) {
            // The decoder's complaints go to the log.
            EXPECT_FALSE(qm_test::Quietly([&] {
                return CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 2, 2, 6, 1, reduce,
                                                    folders());
            }));
            EXPECT_EQ(MP_UI_GetTextureData(kSearchSlot), nullptr);
            EXPECT_EQ(MP_UI_GetTextureWidth(kSearchSlot), -1);
        }
        QFile::remove(file.fileName());
    }
    // An empty picture file, likewise.
    touch(m_addon, QStringLiteral("t.jpg"));
    EXPECT_FALSE(qm_test::Quietly(
        [&] { return CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 2, 2, 1, folders()); }));
    EXPECT_EQ(MP_UI_GetTextureData(kSearchSlot), nullptr);
}

TEST_F(TextureSearch, OnlySixBytesAPixelAndNeededSlotsAreLoaded)
{
    writeDat(m_program, QStringLiteral("t.dat"), 4, 0x3333);
    ASSERT_TRUE(CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 2, 2, 1, folders()));
    const uint8_t *before = MP_UI_GetTextureData(kSearchSlot);
    // A pixel of another size would over- or under-fill the slot: nothing changes.
    for (const int bytesPerPixel : {3, 4, 8, 0}) {
        EXPECT_FALSE(CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 4, 4, bytesPerPixel, 1, false,
                                                  folders()));
        EXPECT_EQ(MP_UI_GetTextureData(kSearchSlot), before);
        EXPECT_EQ(MP_UI_GetTextureWidth(kSearchSlot), 2);
    }
    // A slot nobody marked keeps what it held; slots outside the table are ignored.
    MP_UI_SetTextureNeeded(kSearchSlot, 0);
    EXPECT_FALSE(CTextureLoading::LoadTexture(QStringLiteral("t.dat"), kSearchSlot, 4, 4, 1, folders()));
    EXPECT_EQ(MP_UI_GetTextureData(kSearchSlot), before);
    for (const int outside : {-1, MP_TEXTURE_SLOTS})
        EXPECT_FALSE(CTextureLoading::LoadTexture(QStringLiteral("t.dat"), outside, 2, 2, 1, folders()));
}

TEST_F(TextureSearch, TheFoldersOfTheSearch)
{
    EXPECT_EQ(CTextureLoading::TextureFolders(QStringLiteral("/home/u/Quillmere 7/")),
              (QStringList{QStringLiteral("/home/u/Quillmere 7/Addons/textures/"),
                           QStringLiteral("/home/u/Quillmere 7/textures/"),
                           QDir::currentPath() + QStringLiteral("/textures/")}));
    EXPECT_EQ(CTextureLoading::BaseName(QStringLiteral("a.dat.b.dat")), QStringLiteral("a.b"));
}

} // namespace texture_loading_test
