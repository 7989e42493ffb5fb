#include "texture_loading.h"

#include "core/engine_buffers.h"
#include "operators/artwork/brush_strokes.h"
#include "operators/artwork/chalk.h"
#include "operators/artwork/rain_snow.h"
#include "operators/effects/cubes.h"
#include "operators/effects/bubbles.h"
#include "operators/effects/glass_wave.h"
#include "operators/effects/halftone_motifs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

// The samples live in the app library; a static library's resources must be registered
// explicitly or the linker drops them.
static void RegisterTextureResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(textures);
        return true;
    }();
    (void)registered;
}

// The aperture pictures are a resource file of their own.
static void RegisterApertureResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(apertures);
        return true;
    }();
    (void)registered;
}

namespace
{

constexpr int kColorSchemeFirstSlot = 950;
constexpr int kColorSchemeCount = 30;
constexpr int kColorSchemeSize = 50;
constexpr int kColorSchemeKind = 1;
constexpr int kBytesPerPixel = 6;
constexpr int kGrainFirstSlot = 900;
constexpr int kGrainCount = 18;
constexpr int kGrainSize = 64;
// Thumbnails of the grain textures show their green channel as grey, the one the grain reads.
constexpr int kGrainKind = 0;
constexpr int kThemeFirstSlot = 540;
constexpr int kThemeCount = 3;
constexpr int kThemeSize = 384;
constexpr int kThemeKind = 1;

QString FindTexture(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path))
            return path;
    }
    RegisterTextureResources();
    const QString resource = CTextureLoading::ResourceFolder() + name;
    return QFile::exists(resource) ? resource : QString();
}

} // namespace

QString CTextureLoading::ResourceFolder()
{
    return QStringLiteral(":/textures/");
}

bool CTextureLoading::LoadTexture(const QString &name, int slot, int width, int height, int kind,
                                  const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1)
        return false;
    const QString path = FindTexture(name, folders);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    MP_UI_AllocTexture(slot, width, height, kBytesPerPixel, kind);
    auto *pixels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(slot));
    if (!pixels)
        return false;

    const qint64 bytes = qint64(width) * height * kBytesPerPixel;
    const QByteArray data = file.read(bytes);
    const qsizetype values = data.size() / 2;
    const auto *source = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype i = 0; i < values; ++i)
        pixels[i] = qFromLittleEndian<quint16>(source + 2 * i);
    std::memset(pixels + values, 0, size_t(bytes / 2 - values) * sizeof(uint16_t));
    return true;
}

int CTextureLoading::LoadColorSchemeTextures(const QStringList &folders)
{
    int loaded = 0;
    for (int i = 1; i <= kColorSchemeCount; ++i) {
        const int slot = kColorSchemeFirstSlot + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        const QString name = QStringLiteral("2d_harmonic%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        if (LoadTexture(name, slot, kColorSchemeSize, kColorSchemeSize, kColorSchemeKind, folders))
            ++loaded;
    }
    return loaded;
}

int CTextureLoading::LoadApertureTextures(const QStringList &folders)
{
    struct ApertureSet {
        const char *prefix;
        int firstSlot;
        int count;
    };
    constexpr ApertureSet kApertureSets[] = {{"an_Bokeh", 68, 32}, {"li_bokeh", 660, 18}};
    constexpr int kApertureSize = 64;
    constexpr int kApertureKind = 0;
    RegisterApertureResources();
    int loaded = 0;
    for (const ApertureSet &set : kApertureSets)
        for (int i = 1; i <= set.count; ++i) {
            const int slot = set.firstSlot + i - 1;
            MP_UI_SetTextureNeeded(slot, 1);
            const QString name =
                QStringLiteral("%1%2.dat").arg(QLatin1String(set.prefix)).arg(i, 2, 10, QLatin1Char('0'));
            if (LoadTexture(name, slot, kApertureSize, kApertureSize, kApertureKind, folders))
                ++loaded;
        }
    return loaded;
}

int CTextureLoading::LoadGrainTextures(const QStringList &folders)
{
    int loaded = 0;
    for (int i = 1; i <= kGrainCount; ++i) {
        const int slot = kGrainFirstSlot + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        const QString name = QStringLiteral("gr_grain%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        if (LoadTexture(name, slot, kGrainSize, kGrainSize, kGrainKind, folders))
            ++loaded;
    }
    return loaded;
}

int CTextureLoading::LoadThemeTextures(const QStringList &folders)
{
    int loaded = 0;
    for (int i = 1; i <= kThemeCount; ++i) {
        const int slot = kThemeFirstSlot + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        const QString name = QStringLiteral("2d_theme%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        if (LoadTexture(name, slot, kThemeSize, kThemeSize, kThemeKind, folders))
            ++loaded;
    }
    return loaded;
}

bool CTextureLoading::LoadSnowTexture(const QStringList &folders)
{
    MP_UI_SetTextureNeeded(MP_SNOW_TEXTURE_SLOT, 1);
    return LoadTexture(QStringLiteral("nat_snow.dat"), MP_SNOW_TEXTURE_SLOT, MP_SNOW_TEXTURE_WIDTH,
                       MP_SNOW_TEXTURE_HEIGHT, 0, folders);
}

bool CTextureLoading::LoadStructureTexture(const QStringList &folders)
{
    MP_UI_SetTextureNeeded(MP_GLASS_TEXTURE_SLOT, 1);
    return LoadTextureOfSize(QStringLiteral("2d_structure.dat"), MP_GLASS_TEXTURE_SLOT, MP_GLASS_TEXTURE_SIZE,
                             MP_GLASS_TEXTURE_SIZE, 0, folders);
}

bool CTextureLoading::LoadCubesTexture(const QStringList &folders)
{
    MP_UI_SetTextureNeeded(MP_CUBES_TEXTURE_SLOT, 1);
    return LoadTextureOfSize(QStringLiteral("2d_cubes.dat"), MP_CUBES_TEXTURE_SLOT, MP_CUBES_TEXTURE_SIZE,
                             MP_CUBES_TEXTURE_SIZE, 0, folders);
}

int CTextureLoading::LoadBubbleTextures(const QStringList &folders)
{
    // Thumbnails show the bubble in its colours.
    constexpr int kBubbleKind = 1;
    int loaded = 0;
    for (int i = 1; i <= MP_BUBBLE_PICTURE_COUNT; ++i) {
        const int slot = MP_BUBBLE_FIRST_SLOT + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        const QString name = QStringLiteral("2d_bubble%1.dat").arg(i);
        if (LoadTextureOfSize(name, slot, MP_BUBBLE_PICTURE_SIZE, MP_BUBBLE_PICTURE_SIZE, kBubbleKind, folders))
            ++loaded;
    }
    return loaded;
}

bool CTextureLoading::LoadTextureOfSize(const QString &name, int slot, int width, int height, int kind,
                                        const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1)
        return false;
    const QString path = FindTexture(name, folders);
    if (path.isEmpty() || QFileInfo(path).size() != qint64(width) * height * kBytesPerPixel) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    return LoadTexture(name, slot, width, height, kind, folders);
}

int CTextureLoading::LoadBrushTextures(const QStringList &folders)
{
    struct BrushSet {
        const char *prefix;
        int firstSlot;
        int count;
        int size;
    };
    const BrushSet brushSets[] = {
        {"2d_pbrush", MP_PAINTBRUSH_FIRST_SLOT, MP_PAINTBRUSH_COUNT, MP_PAINTBRUSH_SIZE},
        {"2d_Aquarell", MP_AQUABRUSH_FIRST_SLOT, MP_AQUABRUSH_COUNT, MP_AQUABRUSH_SIZE},
    };
    // Thumbnails show the brush as the grey it is.
    constexpr int kBrushKind = 0;
    int loaded = 0;
    for (const BrushSet &set : brushSets)
        for (int i = 1; i <= set.count; ++i) {
            const int slot = set.firstSlot + i - 1;
            MP_UI_SetTextureNeeded(slot, 1);
            const QString name =
                QStringLiteral("%1%2.dat").arg(QLatin1String(set.prefix)).arg(i, 2, 10, QLatin1Char('0'));
            if (LoadTextureOfSize(name, slot, set.size, set.size, kBrushKind, folders))
                ++loaded;
        }
    return loaded;
}

bool CTextureLoading::LoadTexture8(const QString &name, int slot, int width, int height, int kind,
                                   const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1)
        return false;
    const QString path = FindTexture(name, folders);
    QFile file(path);
    const qint64 bytes = qint64(width) * height * 3;
    // An operator indexes the slot by its size: a file of another size is no texture.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() != bytes) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    MP_UI_AllocTexture(slot, width, height, 3, kind);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    if (!pixels)
        return false;
    if (file.read(reinterpret_cast<char *>(pixels), bytes) != bytes) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    return true;
}

int CTextureLoading::LoadChalkTextures(const QStringList &folders)
{
    constexpr int kChalkKind = 0;
    int loaded = 0;
    for (int i = 1; i <= MP_CHALK_TEXTURE_COUNT; ++i) {
        const int slot = MP_CHALK_TEXTURE_FIRST_SLOT + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        const QString name = QStringLiteral("2d_chalk%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        if (LoadTexture8(name, slot, MP_CHALK_TEXTURE_SIZE, MP_CHALK_TEXTURE_SIZE, kChalkKind, folders))
            ++loaded;
    }
    return loaded;
}

int CTextureLoading::LoadOverlayTextures(const QStringList &folders)
{
    struct OverlaySet {
        const char *pattern; // %1: the picture's number, two digits
        int firstSlot;
        int count;
        int width;
        int height;
    };
    const OverlaySet overlaySets[] = {
        {"cd0_flag%1.dat", MP_FLAG_FIRST_SLOT, MP_FLAG_COUNT, MP_FLAG_WIDTH, MP_FLAG_HEIGHT},
        {"cd0_motiv_%1.dat", MP_MOTIV_FIRST_SLOT, MP_MOTIV_COUNT, MP_MOTIV_WIDTH, MP_MOTIV_HEIGHT},
        {"cd2_hwmotiv%1.dat", MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_COUNT, MP_HWMOTIV_SIZE, MP_HWMOTIV_SIZE},
    };
    // Thumbnails show the pictures in their colours.
    constexpr int kOverlayKind = 1;
    int loaded = 0;
    for (const OverlaySet &set : overlaySets)
        for (int i = 1; i <= set.count; ++i) {
            const int slot = set.firstSlot + i - 1;
            MP_UI_SetTextureNeeded(slot, 1);
            const QString name = QString::fromLatin1(set.pattern).arg(i, 2, 10, QLatin1Char('0'));
            if (LoadTexture8(name, slot, set.width, set.height, kOverlayKind, folders))
                ++loaded;
        }
    return loaded;
}
