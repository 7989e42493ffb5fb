#include "texture_loading.h"

#include "core/engine_buffers.h"
#include "files/image_file_reading.h"
#include "foundation/progress_service.h"
#include "operators/artwork/brush_strokes.h"
#include "operators/artwork/chalk.h"
#include "operators/artwork/lens_glow_fog.h"
#include "operators/artwork/moon.h"
#include "operators/artwork/rain_snow.h"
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
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The progress step that texture loading advances.
constexpr uint32_t kTextureLoadingStep = 1;

// The slot's RGB48 pixels replaced by their high bytes as 8-bit RGB; a slot whose smaller
// block cannot be had stays RGB48.
void textureLoadingReduce(int slot, int width, int height)
{
    const auto *wide = reinterpret_cast<const uint16_t *>(MP_UI_GetTextureData(slot));
    if (!wide)
        return;
    auto *narrow = static_cast<uint8_t *>(std::malloc(size_t(width) * size_t(height) * 3));
    if (!narrow)
        return;
    MP_UI_ConvertRGB48ToRGB24(width, height, width, height, wide, narrow);
    // The slot frees its RGB48 block as it takes the new one; size and kind stay.
    MP_UI_SetTexture(slot, width, height, narrow, 3);
}

// What a load put into a slot from a shipped file. The program's resources cannot change
// while it runs, so a slot that still holds such a load (the same file in the same form,
// and the slot untouched since, by its generation) is left as it is when the catalogue is
// loaded again, as every further main window of one process does.
struct SShippedLoad {
    QString path;
    QString form;
    quint64 generation = 0;
};

QHash<int, SShippedLoad> &shippedLoads()
{
    static QHash<int, SShippedLoad> loads;
    return loads;
}

QMutex &shippedLoadsLock()
{
    static QMutex lock;
    return lock;
}

QString loadForm(char loader, int width, int height, int kind, bool reduced)
{
    return QStringLiteral("%1 %2x%3 %4 %5").arg(QLatin1Char(loader)).arg(width).arg(height).arg(kind).arg(reduced);
}

bool stillHoldsShippedLoad(int slot, const QString &path, const QString &form)
{
    if (!path.startsWith(QLatin1Char(':')) || !MP_UI_GetTextureData(slot))
        return false;
    const QMutexLocker locked(&shippedLoadsLock());
    const auto it = shippedLoads().constFind(slot);
    return it != shippedLoads().cend() && it->path == path && it->form == form &&
           it->generation == MP_UI_GetTextureGeneration(slot);
}

// Called after every load attempt: only a slot filled from a shipped file is remembered.
void noteLoad(int slot, const QString &path, const QString &form, bool loaded)
{
    const QMutexLocker locked(&shippedLoadsLock());
    if (loaded && path.startsWith(QLatin1Char(':')))
        shippedLoads().insert(slot, SShippedLoad{path, form, MP_UI_GetTextureGeneration(slot)});
    else
        shippedLoads().remove(slot);
}

} // namespace

QString CTextureLoading::ResourceFolder()
{
    return QStringLiteral(":/textures/");
}

QStringList CTextureLoading::TextureFolders(const QString &userDataPath)
{
    QString user = userDataPath;
    if (!user.isEmpty() && !user.endsWith(QLatin1Char('/')))
        user += QLatin1Char('/');
    return {user + QStringLiteral("Addons/textures/"), user + QStringLiteral("textures/"),
            QDir::currentPath() + QStringLiteral("/textures/")};
}

QString CTextureLoading::BaseName(const QString &name)
{
    return QString(name).remove(QStringLiteral(".dat"), Qt::CaseSensitive);
}

bool CTextureLoading::IsImageStandIn(const QString &path)
{
    return path.endsWith(QStringLiteral(".tif")) || path.endsWith(QStringLiteral(".jpg"));
}

QString CTextureLoading::ChooseTextureFile(const QString &name, const QStringList &folders)
{
    if (name.isEmpty())
        return QString();
    RegisterTextureResources();
    RegisterApertureResources();
    const QString base = BaseName(name);
    QStringList searched = folders;
    searched.append(ResourceFolder());
    // The folder is chosen by existence alone; within it a picture comes before the file.
    for (const QString &folder : searched) {
        const QDir dir(folder);
        const QString candidates[] = {dir.filePath(base + QStringLiteral(".tif")),
                                      dir.filePath(base + QStringLiteral(".jpg")), dir.filePath(name)};
        for (const QString &candidate : candidates)
            if (QFileInfo(candidate).isFile())
                return candidate;
    }
    return QString();
}

float CTextureLoading::LoadedShare()
{
    int needed = 0, loaded = 0;
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot) {
        if (MP_UI_GetTextureNeeded(slot))
            ++needed;
        if (MP_UI_GetTextureData(slot))
            ++loaded;
    }
    return float(loaded) / float(std::max(1, needed));
}

bool CTextureLoading::LoadTexture(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                                  bool reduceToRGB24, const QStringList &folders)
{
    // Files and pictures both give RGB48; a slot of another layout would be over- or
    // under-filled.
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1 || bytesPerPixel != kBytesPerPixel)
        return false;
    const QString path = ChooseTextureFile(name, folders);
    const QString form = loadForm('t', width, height, kind, reduceToRGB24);
    const bool loaded = stillHoldsShippedLoad(slot, path, form) || [&] {
        if (path.isEmpty()) {
            MP_UI_FreeTexture(slot);
            return false;
        }
        MP_UI_AllocTexture(slot, width, height, kBytesPerPixel, kind);
        auto *pixels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(slot));
        if (!pixels)
            return false;
        if (IsImageStandIn(path)) {
            // A picture that cannot be read leaves nothing behind: the loader writes nothing
            // on failure, and the fresh block holds no picture.
            if (LoadImageToBuffer(path, width, height, pixels) != eLOAD_OK) {
                MP_UI_FreeTexture(slot);
                return false;
            }
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                MP_UI_FreeTexture(slot);
                return false;
            }
            const qint64 bytes = qint64(width) * height * kBytesPerPixel;
            // The shipped textures are read where they lie in the program's resources rather
            // than copied to a buffer first (a user's file is read: it could shrink under a
            // mapping); a short file fills what it holds.
            const qint64 available = std::min(bytes, file.size());
            const bool shipped = path.startsWith(QLatin1Char(':'));
            const uchar *source = shipped && available > 0 ? file.map(0, available) : nullptr;
            qint64 read = source ? available : 0;
            QByteArray data;
            if (!source && available > 0) {
                data = file.read(bytes);
                source = reinterpret_cast<const uchar *>(data.constData());
                read = data.size();
            }
            const qsizetype values = qsizetype(read / 2);
            for (qsizetype i = 0; i < values; ++i)
                pixels[i] = qFromLittleEndian<quint16>(source + 2 * i);
            std::memset(pixels + values, 0, size_t(bytes / 2 - values) * sizeof(uint16_t));
        }
        if (reduceToRGB24)
            textureLoadingReduce(slot, width, height);
        noteLoad(slot, path, form, true);
        return true;
    }();
    if (!loaded)
        noteLoad(slot, path, form, false);
    HDRProgressThread::SetProgress(kTextureLoadingStep, LoadedShare());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return loaded;
}

// Marks the slots of one numbered set as needed and loads its files by load(name, slot):
// "%1" in `pattern` is the picture's number, from 1, written with `digits` digits. Returns
// how many were loaded.
template <class LoadFn>
static int loadNumberedTextures(const char *pattern, int digits, int firstSlot, int count, LoadFn &&load)
{
    int loaded = 0;
    for (int i = 1; i <= count; ++i) {
        const int slot = firstSlot + i - 1;
        MP_UI_SetTextureNeeded(slot, 1);
        if (load(QString::fromLatin1(pattern).arg(i, digits, 10, QLatin1Char('0')), slot))
            ++loaded;
    }
    return loaded;
}

int CTextureLoading::LoadColorSchemeTextures(const QStringList &folders)
{
    return loadNumberedTextures(
        "2d_harmonic%1.dat", 2, kColorSchemeFirstSlot, kColorSchemeCount, [&](const QString &name, int slot) {
            return LoadTexture(name, slot, kColorSchemeSize, kColorSchemeSize, kColorSchemeKind, folders);
        });
}

int CTextureLoading::LoadApertureTextures(const QStringList &folders)
{
    constexpr int kApertureSize = 64;
    constexpr int kApertureKind = 0;
    RegisterApertureResources();
    const auto load = [&](const QString &name, int slot) {
        return LoadTexture(name, slot, kApertureSize, kApertureSize, kApertureKind, folders);
    };
    return loadNumberedTextures("an_Bokeh%1.dat", 2, 68, 32, load) +
           loadNumberedTextures("li_bokeh%1.dat", 2, 660, 18, load);
}

int CTextureLoading::LoadGrainTextures(const QStringList &folders)
{
    return loadNumberedTextures("gr_grain%1.dat", 2, kGrainFirstSlot, kGrainCount, [&](const QString &name, int slot) {
        return LoadTexture(name, slot, kGrainSize, kGrainSize, kGrainKind, folders);
    });
}

int CTextureLoading::LoadThemeTextures(const QStringList &folders)
{
    return loadNumberedTextures("2d_theme%1.dat", 2, kThemeFirstSlot, kThemeCount, [&](const QString &name, int slot) {
        return LoadTexture(name, slot, kThemeSize, kThemeSize, kThemeKind, folders);
    });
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
    return loadNumberedTextures(
        "2d_bubble%1.dat", 1, MP_BUBBLE_FIRST_SLOT, MP_BUBBLE_PICTURE_COUNT, [&](const QString &name, int slot) {
            return LoadTextureOfSize(name, slot, MP_BUBBLE_PICTURE_SIZE, MP_BUBBLE_PICTURE_SIZE, kBubbleKind, folders);
        });
}

bool CTextureLoading::LoadTextureOfSize(const QString &name, int slot, int width, int height, int bytesPerPixel,
                                        int kind, bool reduceToRGB24, const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1 || bytesPerPixel != kBytesPerPixel)
        return false;
    const QString path = ChooseTextureFile(name, folders);
    const bool fits = IsImageStandIn(path) || QFileInfo(path).size() == qint64(width) * height * kBytesPerPixel;
    if (path.isEmpty() || !fits) {
        MP_UI_FreeTexture(slot);
        HDRProgressThread::SetProgress(kTextureLoadingStep, LoadedShare());
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return false;
    }
    return LoadTexture(name, slot, width, height, bytesPerPixel, kind, reduceToRGB24, folders);
}

int CTextureLoading::LoadBrushTextures(const QStringList &folders)
{
    // Thumbnails show the brush as the grey it is.
    constexpr int kBrushKind = 0;
    const auto loadOfSize = [&](int size) {
        return [&folders, size](const QString &name, int slot) {
            return LoadTextureOfSize(name, slot, size, size, kBrushKind, folders);
        };
    };
    return loadNumberedTextures("2d_pbrush%1.dat", 2, MP_PAINTBRUSH_FIRST_SLOT, MP_PAINTBRUSH_COUNT,
                                loadOfSize(MP_PAINTBRUSH_SIZE)) +
           loadNumberedTextures("2d_Aquarell%1.dat", 2, MP_AQUABRUSH_FIRST_SLOT, MP_AQUABRUSH_COUNT,
                                loadOfSize(MP_AQUABRUSH_SIZE));
}

bool CTextureLoading::LoadTexture8(const QString &name, int slot, int width, int height, int kind,
                                   const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot) || width < 1 || height < 1)
        return false;
    const QString path = ChooseTextureFile(name, folders);
    const qint64 bytes = qint64(width) * height * 3;
    // A picture, or a texture file of the usual 16-bit form (which addons bring), is read
    // as 16-bit RGB and reduced to the slot's 8 bits.
    if (IsImageStandIn(path) || (!path.isEmpty() && QFileInfo(path).size() == bytes * 2))
        return LoadTexture(name, slot, width, height, kBytesPerPixel, kind, true, folders);
    const QString form = loadForm('8', width, height, kind, false);
    if (stillHoldsShippedLoad(slot, path, form))
        return true;
    noteLoad(slot, path, form, false);
    QFile file(path);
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
    noteLoad(slot, path, form, true);
    return true;
}

int CTextureLoading::LoadChalkTextures(const QStringList &folders)
{
    constexpr int kChalkKind = 0;
    return loadNumberedTextures(
        "2d_chalk%1.dat", 2, MP_CHALK_TEXTURE_FIRST_SLOT, MP_CHALK_TEXTURE_COUNT, [&](const QString &name, int slot) {
            return LoadTexture8(name, slot, MP_CHALK_TEXTURE_SIZE, MP_CHALK_TEXTURE_SIZE, kChalkKind, folders);
        });
}

int CTextureLoading::LoadNatureTextures(const QStringList &folders)
{
    // Thumbnails show the moon in its colours and the fog as the grey of the green channel
    // the fog band reads.
    constexpr int kMoonKind = 1;
    constexpr int kFogKind = 0;
    MP_UI_SetTextureNeeded(MP_MOON_TEXTURE_SLOT, 1);
    const int moon = LoadTexture8(QStringLiteral("nat_moon.dat"), MP_MOON_TEXTURE_SLOT, MP_MOON_TEXTURE_SIZE,
                                  MP_MOON_TEXTURE_SIZE, kMoonKind, folders)
                         ? 1
                         : 0;
    return moon + loadNumberedTextures("nat_fog%1.dat", 2, MP_FOG_TEXTURE_FIRST_SLOT, MP_FOG_TEXTURE_COUNT,
                                       [&](const QString &name, int slot) {
                                           return LoadTexture8(name, slot, MP_FOG_TEXTURE_SIZE, MP_FOG_TEXTURE_SIZE,
                                                               kFogKind, folders);
                                       });
}

int CTextureLoading::LoadOverlayTextures(const QStringList &folders)
{
    // Thumbnails show the pictures in their colours.
    constexpr int kOverlayKind = 1;
    const auto load8 = [&](int width, int height) {
        return [&folders, width, height](const QString &name, int slot) {
            return LoadTexture8(name, slot, width, height, kOverlayKind, folders);
        };
    };
    return loadNumberedTextures("cd0_flag%1.dat", 2, MP_FLAG_FIRST_SLOT, MP_FLAG_COUNT,
                                load8(MP_FLAG_WIDTH, MP_FLAG_HEIGHT)) +
           loadNumberedTextures("cd0_motiv_%1.dat", 2, MP_MOTIV_FIRST_SLOT, MP_MOTIV_COUNT,
                                load8(MP_MOTIV_WIDTH, MP_MOTIV_HEIGHT)) +
           loadNumberedTextures("cd2_hwmotiv%1.dat", 2, MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_COUNT,
                                load8(MP_HWMOTIV_SIZE, MP_HWMOTIV_SIZE));
}

int CTextureLoading::LoadStructureToneTextures(const QStringList &folders)
{
    // Thumbnails show the patterns in their colours.
    constexpr int kStructureToneKind = 1;
    const auto loadOfSize = [&](int size) {
        return [&folders, size](const QString &name, int slot) {
            return LoadTextureOfSize(name, slot, size, size, kStructureToneKind, folders);
        };
    };
    return loadNumberedTextures("an_tone%1.dat", 2, MP_STRUCTURE_TONE_FIRST_SLOT, MP_STRUCTURE_TONE_COUNT,
                                loadOfSize(MP_STRUCTURE_TONE_SIZE)) +
           loadNumberedTextures("an_light%1.dat", 2, MP_STRUCTURE_LIGHT_FIRST_SLOT, MP_STRUCTURE_LIGHT_COUNT,
                                loadOfSize(MP_STRUCTURE_LIGHT_SIZE)) +
           loadNumberedTextures("an_double%1.dat", 2, MP_STRUCTURE_DOUBLE_FIRST_SLOT, MP_STRUCTURE_DOUBLE_COUNT,
                                [&](const QString &name, int slot) {
                                    return LoadTexture8(name, slot, MP_STRUCTURE_DOUBLE_SIZE, MP_STRUCTURE_DOUBLE_SIZE,
                                                        kStructureToneKind, folders);
                                });
}

int CTextureLoading::LoadLightShapeTextures(const QStringList &folders)
{
    // Thumbnails show the shapes in their colours.
    constexpr int kLightShapeKind = 1;
    const auto load8 = [&folders](const QString &name, int slot) {
        return LoadTexture8(name, slot, MP_LIGHT_SHAPE_TEXTURE_SIZE, MP_LIGHT_SHAPE_TEXTURE_SIZE, kLightShapeKind,
                            folders);
    };
    return loadNumberedTextures("li_glow%1.dat", 2, MP_LIGHT_GLOW_FIRST_SLOT, MP_LIGHT_GLOW_COUNT, load8) +
           loadNumberedTextures("li_border%1.dat", 2, MP_LIGHT_BORDER_FIRST_SLOT, MP_LIGHT_BORDER_COUNT, load8) +
           loadNumberedTextures("li_lierr%1.dat", 2, MP_LIGHT_LEAK_FIRST_SLOT, MP_LIGHT_LEAK_COUNT, load8) +
           loadNumberedTextures("li_window%1.dat", 2, MP_LIGHT_WINDOW_FIRST_SLOT, MP_LIGHT_WINDOW_COUNT, load8) +
           loadNumberedTextures("li_laser%1.dat", 2, MP_LIGHT_LASER_FIRST_SLOT, MP_LIGHT_LASER_COUNT, load8);
}

int CTextureLoading::LoadStructureFilmTextures(const QStringList &folders)
{
    // Frames show in their greys; rooms as grey from wall brightness and depth.
    constexpr int kStructureFrameKind = 1, kStructureRoomKind = 3;
    const auto load8OfSize = [&](int size, int kind) {
        return [&folders, size, kind](const QString &name, int slot) {
            return LoadTexture8(name, slot, size, size, kind, folders);
        };
    };
    return loadNumberedTextures("an_frame%1.dat", 2, MP_STRUCTURE_FILMFRAME_FIRST_SLOT, MP_STRUCTURE_FILMFRAME_COUNT,
                                load8OfSize(MP_STRUCTURE_FILMFRAME_SIZE, kStructureFrameKind)) +
           loadNumberedTextures("an_obscura%1.dat", 2, MP_STRUCTURE_OBSCURA_FIRST_SLOT, MP_STRUCTURE_OBSCURA_COUNT,
                                load8OfSize(MP_STRUCTURE_OBSCURA_SIZE, kStructureRoomKind));
}

int CTextureLoading::LoadStructureVignetteTextures(const QStringList &folders)
{
    // Thumbnails show the shapes in their greys.
    constexpr int kStructureVignetteKind = 1;
    return loadNumberedTextures("an_vignette%1.dat", 2, MP_STRUCTURE_VIGNETTE_FIRST_SLOT, MP_STRUCTURE_VIGNETTE_COUNT,
                                [&](const QString &name, int slot) {
                                    return LoadTexture8(name, slot, MP_STRUCTURE_VIGNETTE_SIZE,
                                                        MP_STRUCTURE_VIGNETTE_SIZE, kStructureVignetteKind, folders);
                                });
}

int CTextureLoading::LoadMicroStructureTextures(const QStringList &folders)
{
    constexpr int kMicroStructureKind = 1;
    static const char *const kMicroStructureSets[MP_MICRO_STRUCTURE_SETS] = {
        "st_port", "st_land", "st_tech", "st_animal", "st_arch", "st_flower", "st_mount", "st_paper"};
    int loaded = 0;
    for (int set = 0; set < MP_MICRO_STRUCTURE_SETS; ++set)
        for (int offset = 0; offset < MP_MICRO_STRUCTURE_SET_SIZE; ++offset) {
            const int slot = MP_MICRO_STRUCTURE_FIRST_SLOT + MP_MICRO_STRUCTURE_SET_SIZE * set + offset;
            MP_UI_SetTextureNeeded(slot, 1);
            const QString name = QStringLiteral("%1%2.dat")
                                     .arg(QLatin1String(kMicroStructureSets[set]))
                                     .arg(offset, 2, 10, QLatin1Char('0'));
            if (LoadTexture8(name, slot, MP_MICRO_STRUCTURE_SIZE, MP_MICRO_STRUCTURE_SIZE, kMicroStructureKind,
                             folders))
                ++loaded;
        }
    return loaded;
}

int CTextureLoading::LoadStructureDustTextures(const QStringList &folders)
{
    // Thumbnails show the specks in grey.
    constexpr int kStructureDustKind = 0;
    return loadNumberedTextures("an_Staub%1.dat", 2, MP_STRUCTURE_DUST_FIRST_SLOT, MP_STRUCTURE_DUST_COUNT,
                                [&](const QString &name, int slot) {
                                    return LoadTextureOfSize(name, slot, MP_STRUCTURE_DUST_SIZE, MP_STRUCTURE_DUST_SIZE,
                                                             kStructureDustKind, folders);
                                });
}

// The spot pictures ship at a quarter of the side the overlay needs.
constexpr int kSpotFileSide = MP_STRUCTURE_SPOT_SIZE / 4;

// Enlarged by bilinear steps between the file's pixel centres (held to its edge pixels).
bool CTextureLoading::LoadSpotTexture(const QString &name, int slot, int kind, const QStringList &folders)
{
    if (!MP_UI_GetTextureNeeded(slot))
        return false;
    const QString path = CTextureLoading::ChooseTextureFile(name, folders);
    // A picture is rescaled straight to the slot's size; a texture file of the usual
    // 16-bit form at the slot's size is reduced to its 8 bits.
    const qint64 slotBytes = qint64(MP_STRUCTURE_SPOT_SIZE) * MP_STRUCTURE_SPOT_SIZE * kBytesPerPixel;
    if (CTextureLoading::IsImageStandIn(path) || (!path.isEmpty() && QFileInfo(path).size() == slotBytes))
        return CTextureLoading::LoadTexture(name, slot, MP_STRUCTURE_SPOT_SIZE, MP_STRUCTURE_SPOT_SIZE, 6, kind, true,
                                            folders);
    const QString form = loadForm('s', MP_STRUCTURE_SPOT_SIZE, MP_STRUCTURE_SPOT_SIZE, kind, false);
    if (stillHoldsShippedLoad(slot, path, form))
        return true;
    noteLoad(slot, path, form, false);
    QFile file(path);
    const qint64 bytes = qint64(kSpotFileSide) * kSpotFileSide * 3;
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() != bytes) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    const QByteArray small = file.read(bytes);
    if (small.size() != bytes) {
        MP_UI_FreeTexture(slot);
        return false;
    }
    constexpr int side = MP_STRUCTURE_SPOT_SIZE;
    MP_UI_AllocTexture(slot, side, side, 3, kind);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    if (!pixels)
        return false;
    const auto *from = reinterpret_cast<const uint8_t *>(small.constData());
    const float step = float(kSpotFileSide) / float(side);
    // Each file row is enlarged along the row once (the columns' neighbours and weights are
    // the same on every row); an output row then steps between its two enlarged rows.
    constexpr int rowValues = side * 3;
    std::vector<float> wide(size_t(kSpotFileSide) * rowValues);
    for (int x = 0; x < side; ++x) {
        const float fx = std::clamp((float(x) + 0.5f) * step - 0.5f, 0.0f, float(kSpotFileSide - 1));
        const int x0 = int(fx), x1 = std::min(x0 + 1, kSpotFileSide - 1);
        const float wx = fx - float(x0);
        for (int row = 0; row < kSpotFileSide; ++row) {
            const uint8_t *line = from + size_t(row) * kSpotFileSide * 3;
            float *out = wide.data() + size_t(row) * rowValues + size_t(x) * 3;
            for (int c = 0; c < 3; ++c) {
                const float a = float(line[x0 * 3 + c]), b = float(line[x1 * 3 + c]);
                out[c] = a + (b - a) * wx;
            }
        }
    }
    for (int y = 0; y < side; ++y) {
        const float fy = std::clamp((float(y) + 0.5f) * step - 0.5f, 0.0f, float(kSpotFileSide - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, kSpotFileSide - 1);
        const float wy = fy - float(y0);
        const float *top = wide.data() + size_t(y0) * rowValues;
        const float *bottom = wide.data() + size_t(y1) * rowValues;
        uint8_t *out = pixels + size_t(y) * rowValues;
        // Rounds half away from zero as lround does: the value is not negative and its sum
        // with 0.5 is exact in double precision.
        for (int i = 0; i < rowValues; ++i)
            out[i] = uint8_t(int(double(top[i] + (bottom[i] - top[i]) * wy) + 0.5));
    }
    noteLoad(slot, path, form, true);
    return true;
}

int CTextureLoading::LoadStructureSpotTextures(const QStringList &folders)
{
    // Thumbnails show the spots in their colours.
    constexpr int kStructureSpotKind = 1;
    return loadNumberedTextures(
        "li_spot%1.dat", 2, MP_STRUCTURE_SPOT_FIRST_SLOT, MP_STRUCTURE_SPOT_COUNT,
        [&](const QString &name, int slot) { return LoadSpotTexture(name, slot, kStructureSpotKind, folders); });
}

int CTextureLoading::LoadStructureFireworkTextures(const QStringList &folders)
{
    // Thumbnails show the bursts in their colours.
    constexpr int kStructureFireworkKind = 1;
    return loadNumberedTextures("li_firework%1.dat", 2, MP_STRUCTURE_FIREWORK_FIRST_SLOT, MP_STRUCTURE_FIREWORK_COUNT,
                                [&](const QString &name, int slot) {
                                    return LoadTexture8(name, slot, MP_STRUCTURE_FIREWORK_SIZE,
                                                        MP_STRUCTURE_FIREWORK_SIZE, kStructureFireworkKind, folders);
                                });
}

int CTextureLoading::LoadStructureEmbossTextures(const QStringList &folders)
{
    // Thumbnails show the height maps and papers in their colours.
    constexpr int kStructureEmbossKind = 0;
    const auto load = [&folders](const QString &name, int slot) {
        return LoadTexture8(name, slot, MP_STRUCTURE_EMBOSS_SIZE, MP_STRUCTURE_EMBOSS_SIZE, kStructureEmbossKind,
                            folders);
    };
    return loadNumberedTextures("2d_Fabric%1.dat", 2, MP_STRUCTURE_CLOTH_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT,
                                load) +
           loadNumberedTextures("2d_crack%1.dat", 2, MP_STRUCTURE_CRACK_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, load) +
           loadNumberedTextures("2d_paper%1.dat", 2, MP_STRUCTURE_PAPER_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, load) +
           loadNumberedTextures("2d_linen%1.dat", 2, MP_STRUCTURE_LINEN_FIRST_SLOT, MP_STRUCTURE_MATERIAL_COUNT, load) +
           loadNumberedTextures("an_stone%1.dat", 2, MP_STRUCTURE_STONE_FIRST_SLOT, MP_STRUCTURE_STONE_COUNT, load);
}

int CTextureLoading::LoadStructureReliefTextures(const QStringList &folders)
{
    // Thumbnails show the reliefs in their slope colours.
    constexpr int kStructureReliefKind = 0;
    const auto load8OfSize = [&](int width, int height) {
        return [&folders, width, height](const QString &name, int slot) {
            return LoadTexture8(name, slot, width, height, kStructureReliefKind, folders);
        };
    };
    int loaded = loadNumberedTextures("2d_metal%1.dat", 2, MP_STRUCTURE_METAL_FIRST_SLOT, MP_STRUCTURE_METAL_COUNT,
                                      load8OfSize(MP_STRUCTURE_METAL_SIZE, MP_STRUCTURE_METAL_SIZE)) +
                 loadNumberedTextures("2d_wave%1.dat", 2, MP_STRUCTURE_WAVE_FIRST_SLOT, MP_STRUCTURE_WAVE_COUNT,
                                      load8OfSize(MP_STRUCTURE_WAVE_SIZE, MP_STRUCTURE_WAVE_SIZE));
    // The puzzles have one digit and a size each.
    for (int i = 0; i < MP_STRUCTURE_PUZZLE_COUNT; ++i) {
        const int slot = MP_STRUCTURE_PUZZLE_FIRST_SLOT + i;
        MP_UI_SetTextureNeeded(slot, 1);
        if (load8OfSize(MP_STRUCTURE_PUZZLE_WIDTHS[i],
                        MP_STRUCTURE_PUZZLE_HEIGHTS[i])(QStringLiteral("2d_puzzle%1.dat").arg(i + 1), slot))
            ++loaded;
    }
    return loaded;
}
