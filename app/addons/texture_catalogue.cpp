/*
 * Fills the engine's texture slots from one ordered table of file families. The table is built
 * once, on first use, and LoadAll walks it from top to bottom: it marks the slots that nothing
 * else marks, drops families whose addon category is off, and hands each remaining file to
 * LoadRow. LoadRow turns a family and an index into a slot and a file name and picks the
 * CTextureLoading reader for the family's form. The needed marks and the slots themselves are
 * engine state shared with the rest of the program, so marks must be set before their rows are
 * reached. Where two families share slots, their order in the table decides which picture stays.
 */
#include "texture_catalogue.h"

#include "addon_table.h"
#include "texture_loading.h"

#include "core/engine_buffers.h"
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

#include <QCoreApplication>

namespace
{

// The progress step that texture loading advances.
constexpr uint32_t kCatalogueProgressStep = 1;

// The operators without a texture slider have their slots marked by the catalogue itself:
// glass, cubes and bubbles before the first row, snow and moon before the first nat_
// family, the grain before its family and the micro structures before the first of theirs.
constexpr int kCatalogueFirstMarks[] = {MP_GLASS_TEXTURE_SLOT, MP_CUBES_TEXTURE_SLOT};
// LoadAll compares these three names with the prefix of each row, so each must match a table
// prefix exactly. If such a row were renamed here or there alone, its marks would not be set and
// LoadRow would skip the slots that nothing else had marked.
constexpr const char *kCatalogueNatureMarksBefore = "nat_snow";
constexpr const char *kCatalogueGrainMarksBefore = "gr_grain";
// The first of the micro structure sets; reaching it marks the slots of all the sets at once, so
// it has to stay ahead of the others.
constexpr const char *kCatalogueMicroMarksBefore = "st_port";

// Builds the table in load order: the opening rows, one row for each puzzle, the long middle part,
// then the micro structure sets. The order is part of the result, because a later row overwrites
// an earlier one in the same slot and because some rows trigger the marks for those after them.
std::vector<STextureCatalogueFamily> textureCatalogueFamilies()
{
    // The sizes and file forms are those of the program's own texture files; an addon's
    // pictures (".tif", ".jpg") are rescaled to them. Families that the program ships
    // itself load always; only the addon papers and the addon light leaks, which no file
    // of the program provides, wait for the addon category that brings them.
    constexpr int emboss = MP_STRUCTURE_EMBOSS_SIZE, shape = MP_LIGHT_SHAPE_TEXTURE_SIZE;
    // The braces fill STextureCatalogueFamily by position: prefix, digits, first number, count,
    // first slot, width, height, thumbnail kind, form, condition. A field added in the middle of
    // the struct would shift the values of every row. With count 7 and first number 1, a family
    // covers files 01 to 07 and the slots firstSlot to firstSlot + 6.
    std::vector<STextureCatalogueFamily> families = {
        {"2d_structure", 0, 0, 1, MP_GLASS_TEXTURE_SLOT, MP_GLASS_TEXTURE_SIZE, MP_GLASS_TEXTURE_SIZE, 0,
         ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_cubes", 0, 0, 1, MP_CUBES_TEXTURE_SLOT, MP_CUBES_TEXTURE_SIZE, MP_CUBES_TEXTURE_SIZE, 0,
         ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_Fabric", 2, 1, 7, MP_STRUCTURE_CLOTH_FIRST_SLOT, emboss, emboss, 0, ETextureFileForm::eRGB24OfSize,
         ETextureCatalogueCondition::eAlways},
        {"2d_crack", 2, 1, 7, MP_STRUCTURE_CRACK_FIRST_SLOT, emboss, emboss, 0, ETextureFileForm::eRGB24OfSize,
         ETextureCatalogueCondition::eAlways},
        {"2d_paper", 2, 1, 7, MP_STRUCTURE_PAPER_FIRST_SLOT, emboss, emboss, 0, ETextureFileForm::eRGB24OfSize,
         ETextureCatalogueCondition::eAlways},
        {"2d_metal", 2, 1, MP_STRUCTURE_METAL_COUNT, MP_STRUCTURE_METAL_FIRST_SLOT, MP_STRUCTURE_METAL_SIZE,
         MP_STRUCTURE_METAL_SIZE, 0, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
    };
    // The puzzles: one file and one size each.
    for (int i = 0; i < MP_STRUCTURE_PUZZLE_COUNT; ++i)
        families.push_back({"2d_puzzle", 1, i + 1, 1, MP_STRUCTURE_PUZZLE_FIRST_SLOT + i, MP_STRUCTURE_PUZZLE_WIDTHS[i],
                            MP_STRUCTURE_PUZZLE_HEIGHTS[i], 0, ETextureFileForm::eRGB24OfSize,
                            ETextureCatalogueCondition::eAlways});
    // Kept apart from the opening rows so that the puzzles can come between them. For literal
    // slots the range follows from start and count: 2d_harmonic has 30 files from 950, so it ends
    // at 979, and an_Bokeh has 32 from 68, so it ends at 99. The form decides what a wrong file
    // length does: eRGB48 zero-fills the rest of a short file, while the OfSize forms reject the
    // file and empty the slot.
    const STextureCatalogueFamily rest[] = {
        {"2d_bubble", 1, 1, MP_BUBBLE_PICTURE_COUNT, MP_BUBBLE_FIRST_SLOT, MP_BUBBLE_PICTURE_SIZE,
         MP_BUBBLE_PICTURE_SIZE, 1, ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_linen", 2, 1, 7, MP_STRUCTURE_LINEN_FIRST_SLOT, emboss, emboss, 0, ETextureFileForm::eRGB24OfSize,
         ETextureCatalogueCondition::eAlways},
        {"2d_wave", 2, 1, MP_STRUCTURE_WAVE_COUNT, MP_STRUCTURE_WAVE_FIRST_SLOT, MP_STRUCTURE_WAVE_SIZE,
         MP_STRUCTURE_WAVE_SIZE, 0, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_pbrush", 2, 1, MP_PAINTBRUSH_COUNT, MP_PAINTBRUSH_FIRST_SLOT, MP_PAINTBRUSH_SIZE, MP_PAINTBRUSH_SIZE, 0,
         ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_chalk", 2, 1, MP_CHALK_TEXTURE_COUNT, MP_CHALK_TEXTURE_FIRST_SLOT, MP_CHALK_TEXTURE_SIZE,
         MP_CHALK_TEXTURE_SIZE, 0, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        // Four sheets; the built-in catalogue's slider offers the first three.
        {"2d_theme", 2, 1, 4, 540, 384, 384, 1, ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
        {"2d_Aquarell", 2, 1, MP_AQUABRUSH_COUNT, MP_AQUABRUSH_FIRST_SLOT, MP_AQUABRUSH_SIZE, MP_AQUABRUSH_SIZE, 0,
         ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"2d_harmonic", 2, 1, 30, 950, 50, 50, 1, ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
        {"cd0_flag", 2, 1, MP_FLAG_COUNT, MP_FLAG_FIRST_SLOT, MP_FLAG_WIDTH, MP_FLAG_HEIGHT, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"cd0_motiv_", 2, 1, MP_MOTIV_COUNT, MP_MOTIV_FIRST_SLOT, MP_MOTIV_WIDTH, MP_MOTIV_HEIGHT, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"cd2_hwmotiv", 2, 1, MP_HWMOTIV_COUNT, MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_SIZE, MP_HWMOTIV_SIZE, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        // The addon's papers replace the program's.
        {"an_paper", 2, 1, 7, MP_STRUCTURE_PAPER_FIRST_SLOT, 512, 512, 0, ETextureFileForm::eRGB48Reduced,
         ETextureCatalogueCondition::eAn},
        // The addon's light leaks, replaced again by the li_lierr row below.
        {"an_lierr", 2, 1, 10, MP_LIGHT_LEAK_FIRST_SLOT, 1024, 1024, 1, ETextureFileForm::eRGB48Reduced,
         ETextureCatalogueCondition::eAn},
        {"an_stone", 2, 1, MP_STRUCTURE_STONE_COUNT, MP_STRUCTURE_STONE_FIRST_SLOT, emboss, emboss, 0,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"an_Staub", 2, 1, MP_STRUCTURE_DUST_COUNT, MP_STRUCTURE_DUST_FIRST_SLOT, MP_STRUCTURE_DUST_SIZE,
         MP_STRUCTURE_DUST_SIZE, 0, ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"an_Bokeh", 2, 1, 32, 68, 64, 64, 0, ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
        {"an_light", 2, 1, MP_STRUCTURE_LIGHT_COUNT, MP_STRUCTURE_LIGHT_FIRST_SLOT, MP_STRUCTURE_LIGHT_SIZE,
         MP_STRUCTURE_LIGHT_SIZE, 1, ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"an_tone", 2, 1, MP_STRUCTURE_TONE_COUNT, MP_STRUCTURE_TONE_FIRST_SLOT, MP_STRUCTURE_TONE_SIZE,
         MP_STRUCTURE_TONE_SIZE, 1, ETextureFileForm::eRGB48OfSize, ETextureCatalogueCondition::eAlways},
        {"an_vignette", 2, 1, MP_STRUCTURE_VIGNETTE_COUNT, MP_STRUCTURE_VIGNETTE_FIRST_SLOT, MP_STRUCTURE_VIGNETTE_SIZE,
         MP_STRUCTURE_VIGNETTE_SIZE, 1, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"an_double", 2, 1, MP_STRUCTURE_DOUBLE_COUNT, MP_STRUCTURE_DOUBLE_FIRST_SLOT, MP_STRUCTURE_DOUBLE_SIZE,
         MP_STRUCTURE_DOUBLE_SIZE, 1, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"an_frame", 2, 1, MP_STRUCTURE_FILMFRAME_COUNT, MP_STRUCTURE_FILMFRAME_FIRST_SLOT, MP_STRUCTURE_FILMFRAME_SIZE,
         MP_STRUCTURE_FILMFRAME_SIZE, 1, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        // Thumbnails of the rooms are grey from wall brightness and depth.
        {"an_obscura", 2, 1, MP_STRUCTURE_OBSCURA_COUNT, MP_STRUCTURE_OBSCURA_FIRST_SLOT, MP_STRUCTURE_OBSCURA_SIZE,
         MP_STRUCTURE_OBSCURA_SIZE, 3, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"nat_snow", 0, 0, 1, MP_SNOW_TEXTURE_SLOT, MP_SNOW_TEXTURE_WIDTH, MP_SNOW_TEXTURE_HEIGHT, 0,
         ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
        {"nat_moon", 0, 0, 1, MP_MOON_TEXTURE_SLOT, MP_MOON_TEXTURE_SIZE, MP_MOON_TEXTURE_SIZE, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"nat_fog", 2, 1, MP_FOG_TEXTURE_COUNT, MP_FOG_TEXTURE_FIRST_SLOT, MP_FOG_TEXTURE_SIZE, MP_FOG_TEXTURE_SIZE, 0,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_glow", 2, 1, MP_LIGHT_GLOW_COUNT, MP_LIGHT_GLOW_FIRST_SLOT, shape, shape, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_border", 2, 1, MP_LIGHT_BORDER_COUNT, MP_LIGHT_BORDER_FIRST_SLOT, shape, shape, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_bokeh", 2, 1, 18, 660, 64, 64, 0, ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
        {"li_lierr", 2, 1, MP_LIGHT_LEAK_COUNT, MP_LIGHT_LEAK_FIRST_SLOT, shape, shape, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_firework", 2, 1, MP_STRUCTURE_FIREWORK_COUNT, MP_STRUCTURE_FIREWORK_FIRST_SLOT, MP_STRUCTURE_FIREWORK_SIZE,
         MP_STRUCTURE_FIREWORK_SIZE, 1, ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_spot", 2, 1, MP_STRUCTURE_SPOT_COUNT, MP_STRUCTURE_SPOT_FIRST_SLOT, MP_STRUCTURE_SPOT_SIZE,
         MP_STRUCTURE_SPOT_SIZE, 1, ETextureFileForm::eRGB24Enlarged, ETextureCatalogueCondition::eAlways},
        {"li_window", 2, 1, MP_LIGHT_WINDOW_COUNT, MP_LIGHT_WINDOW_FIRST_SLOT, shape, shape, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        {"li_laser", 2, 1, MP_LIGHT_LASER_COUNT, MP_LIGHT_LASER_FIRST_SLOT, shape, shape, 1,
         ETextureFileForm::eRGB24OfSize, ETextureCatalogueCondition::eAlways},
        // The grain's thumbnails show the green channel the grain reads.
        {"gr_grain", 2, 1, 18, 900, 64, 64, 0, ETextureFileForm::eRGB48, ETextureCatalogueCondition::eAlways},
    };
    // Appended after the puzzles and before the micro structures; the paper and light leak
    // overrides rely on these rows keeping their relative order.
    families.insert(families.end(), std::begin(rest), std::end(rest));
    // The position of a name fixes its slots: st_tech is at index 2, so its pictures start two
    // whole sets after the first slot. Reordering the names would put other pictures behind the
    // same parameter values. LoadMicroStructureTextures keeps the same list in the same order.
    static const char *const microSets[MP_MICRO_STRUCTURE_SETS] = {"st_port", "st_land",   "st_tech",  "st_animal",
                                                                   "st_arch", "st_flower", "st_mount", "st_paper"};
    // File numbers start at 0 here, unlike the other numbered families, so index 0 of st_port is
    // "st_port00.dat" and the last file of a set is numbered one below the set size.
    for (int set = 0; set < MP_MICRO_STRUCTURE_SETS; ++set)
        families.push_back({microSets[set], 2, 0, MP_MICRO_STRUCTURE_SET_SIZE,
                            MP_MICRO_STRUCTURE_FIRST_SLOT + MP_MICRO_STRUCTURE_SET_SIZE * set, MP_MICRO_STRUCTURE_SIZE,
                            MP_MICRO_STRUCTURE_SIZE, 1, ETextureFileForm::eRGB24OfSize,
                            ETextureCatalogueCondition::eAlways});
    return families;
}

// Marks a run of slots with both ends included, so callers pass first + count - 1. A last slot
// below the first marks nothing.
void textureCatalogueMark(int firstSlot, int lastSlot)
{
    for (int slot = firstSlot; slot <= lastSlot; ++slot)
        MP_UI_SetTextureNeeded(slot, 1);
}

// Decides whether a family takes part in this load. The program's own families pass whatever the
// addons are; the others follow the flag of their category.
bool textureCatalogueWanted(ETextureCatalogueCondition condition, const STextureCategories &categories)
{
    switch (condition) {
    case ETextureCatalogueCondition::eAlways:
        return true;
    case ETextureCatalogueCondition::eAn:
        return categories.an;
    case ETextureCatalogueCondition::eCd0:
        return categories.cd0;
    case ETextureCatalogueCondition::eCd2:
        return categories.cd2;
    }
    // Reached only by a value outside the enumeration, which then loads nothing. Leaving out a
    // default case lets the compiler warn when a new condition is not handled above.
    return false;
}

} // namespace

// Builds the file name from the prefix and the row's index, which counts from 0 within the family.
// Index 29 of 2d_harmonic gives 1 + 29 = 30 and so "2d_harmonic30.dat"; the third puzzle has its
// own row with first number 3 and gives "2d_puzzle3.dat" at index 0.
QString STextureCatalogueFamily::FileName(int index) const
{
    const QString prefixText = QString::fromLatin1(prefix);
    // Zero digits mean a single file without a number, such as "nat_moon.dat"; the index is
    // ignored.
    if (digits <= 0)
        return prefixText + QStringLiteral(".dat");
    // The digits are a minimum width: shorter numbers get leading zeros and longer ones are not
    // cut. The number is put into the pattern before the prefix is joined to it, so the prefix is
    // never read as a pattern.
    return prefixText + QStringLiteral("%1.dat").arg(firstNumber + index, digits, 10, QLatin1Char('0'));
}

const std::vector<STextureCatalogueFamily> &CTextureCatalogue::Families()
{
    // Built on the first call and kept until the program ends, so references to the table and its
    // rows stay valid. The prefixes point to string literals, which live as long.
    static const std::vector<STextureCatalogueFamily> families = textureCatalogueFamilies();
    return families;
}

// Takes a snapshot of the three flags; a later change to the addon table does not reach a load
// that already has its categories.
STextureCategories CTextureCatalogue::Categories(const CAddonTable &addons)
{
    STextureCategories categories;
    // The member pointer tells the search which flag to look at, so one active addon with the flag
    // is enough to turn the category on.
    categories.an = addons.AnyActiveWith(&SAddonInfo::textures_an);
    categories.cd0 = addons.AnyActiveWith(&SAddonInfo::textures_cd0);
    categories.cd2 = addons.AnyActiveWith(&SAddonInfo::textures_cd2);
    return categories;
}

// Maps one file of a family to its slot and reader. The readers' results are dropped on purpose of
// the walk: a file that is missing or does not fit leaves its slot empty and the next row still
// loads.
void CTextureCatalogue::LoadRow(const STextureCatalogueFamily &family, int index, const QStringList &folders)
{
    const int slot = family.firstSlot + index;
    // A slot without a mark keeps what it holds, and the row ends here without touching the
    // progress or the event queue.
    if (!MP_UI_GetTextureNeeded(slot))
        return;
    const QString name = family.FileName(index);
    // The 6 passed to the 16-bit readers is bytes per pixel, three channels of two bytes; they
    // refuse any other value. The 8-bit readers take no such argument because their slots hold 3
    // bytes per pixel.
    switch (family.form) {
    case ETextureFileForm::eRGB48:
        CTextureLoading::LoadTexture(name, slot, family.width, family.height, 6, family.kind, false, folders);
        break;
    case ETextureFileForm::eRGB48OfSize:
        CTextureLoading::LoadTextureOfSize(name, slot, family.width, family.height, 6, family.kind, false, folders);
        break;
    case ETextureFileForm::eRGB48Reduced:
        // The true asks for the reduction after reading: a 512 by 512 paper is read as 1,572,864
        // bytes and ends up as 786,432 in the slot.
        CTextureLoading::LoadTexture(name, slot, family.width, family.height, 6, family.kind, true, folders);
        break;
    case ETextureFileForm::eRGB24OfSize:
        CTextureLoading::LoadTexture8(name, slot, family.width, family.height, family.kind, folders);
        break;
    case ETextureFileForm::eRGB24Enlarged:
        // No size is passed, since the reader always fills a square of MP_STRUCTURE_SPOT_SIZE; the
        // row's width and height must therefore name that same size.
        CTextureLoading::LoadSpotTexture(name, slot, family.kind, folders);
        break;
    }
    // The 8-bit readers report nothing of their own; every row advances the window.
    HDRProgressThread::SetProgress(kCatalogueProgressStep, CTextureLoading::LoadedShare());
    // Queued events, user input included, are handled here in the middle of the load, so their
    // handlers can meet a table that is only partly filled.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the whole table once. A repeated run is cheap for slots that still hold the same shipped
// file in the same form, because the readers recognise them and leave them alone.
void CTextureCatalogue::LoadAll(const STextureCategories &categories, const QStringList &folders)
{
    // These two slots belong to the first rows of the table, so they are marked before the walk
    // starts.
    for (const int slot : kCatalogueFirstMarks)
        MP_UI_SetTextureNeeded(slot, 1);
    textureCatalogueMark(MP_BUBBLE_FIRST_SLOT, MP_BUBBLE_FIRST_SLOT + MP_BUBBLE_PICTURE_COUNT - 1);
    for (const STextureCatalogueFamily &family : Families()) {
        // Wrapped so that the comparisons below look at the characters; comparing the bare
        // pointers would compare addresses.
        const QLatin1String prefix(family.prefix);
        // The moon's row stands after the snow's, so marking both here is early enough for each.
        if (prefix == QLatin1String(kCatalogueNatureMarksBefore)) {
            MP_UI_SetTextureNeeded(MP_SNOW_TEXTURE_SLOT, 1);
            MP_UI_SetTextureNeeded(MP_MOON_TEXTURE_SLOT, 1);
        } else if (prefix == QLatin1String(kCatalogueGrainMarksBefore)) {
            // The 18 grain slots, 900 to 917; the range has to agree with the first slot and count
            // of the gr_grain row.
            textureCatalogueMark(900, 917);
        } else if (prefix == QLatin1String(kCatalogueMicroMarksBefore)) {
            // The sets lie one after another, so the last slot is the first plus sets times set
            // size, less one for the inclusive end.
            textureCatalogueMark(MP_MICRO_STRUCTURE_FIRST_SLOT,
                                 MP_MICRO_STRUCTURE_FIRST_SLOT + MP_MICRO_STRUCTURE_SETS * MP_MICRO_STRUCTURE_SET_SIZE -
                                     1);
        }
        // Tested after the marks, so a mark does not depend on the category of the row that
        // triggers it. Skipping matters for shared slots: a reader that finds no file empties its
        // slot, so running an_paper without an addon that brings the papers would clear those
        // loaded by 2d_paper.
        if (!textureCatalogueWanted(family.condition, categories))
            continue;
        for (int index = 0; index < family.count; ++index)
            LoadRow(family, index, folders);
    }
}
