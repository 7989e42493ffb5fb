#pragma once
// Loading of texture files into the engine's texture table.
//
// A texture file (".dat") is the memory image of an RGB48 slot: width x height pixels of
// red, green and blue as unsigned 16-bit values, least significant byte first, rows from
// the top, no header; width and height come from the caller. A picture with the texture's
// base name (the name without ".dat") and the ending ".tif" or ".jpg" stands in for it and
// is rescaled to the slot. The folders are searched in their order of precedence (addon
// textures, the user's textures, the program's textures): the first folder holding any of
// the three candidates is taken, and in it the ".tif" before the ".jpg" before the texture
// file. After the given folders come the textures compiled into the program
// (":/textures/"), so the program's own samples are found wherever it runs.

#include <QString>
#include <QStringList>

class CTextureLoading
{
public:
    // The folders a texture is looked for in, in their order of precedence: "Addons/textures/"
    // and "textures/" in the user data folder (which ends with "/"), then "textures/" in the
    // current directory, the program's own folder while it runs.
    static QStringList TextureFolders(const QString &userDataPath);
    // The name with every ".dat" removed (case-sensitively: ".DAT" stays).
    static QString BaseName(const QString &name);
    // The file that a load of `name` reads: the first folder holding any candidate, and in it
    // the ".tif", the ".jpg" or the texture file, in this order; empty when none exists.
    static QString ChooseTextureFile(const QString &name, const QStringList &folders);
    // Whether a chosen file is a picture standing in for a texture file.
    static bool IsImageStandIn(const QString &path);

    // Loads the texture `name` into `slot`, when the slot is marked as needed, as width x
    // height RGB48 (bytesPerPixel must be 6, the only layout the files and pictures give;
    // anything else leaves the slot as it was) with the thumbnail kind `kind`; with
    // reduceToRGB24 the slot then holds the high bytes as 8-bit RGB (3 bytes a pixel). A
    // texture file shorter than the slot fills the rest with black; a longer one is read
    // only as far as the slot reaches. When no file is found, or the chosen picture cannot
    // be read, the slot is left empty, so that an operator finds no texture there instead
    // of undefined pixels. After every load of a needed slot the progress step 1 shows the
    // share of needed slots that hold pixels, and queued interface events run. Returns
    // whether the slot holds the file's pixels.
    static bool LoadTexture(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                            bool reduceToRGB24, const QStringList &folders);
    // LoadTexture as RGB48, without reduction.
    static bool LoadTexture(const QString &name, int slot, int width, int height, int kind, const QStringList &folders)
    {
        return LoadTexture(name, slot, width, height, 6, kind, false, folders);
    }
    // The share of needed slots (0..1279) that hold pixels, over at least one.
    static float LoadedShare();

    // Marks slots 950 to 979 as needed and loads the colour-scheme samples
    // "2d_harmonic01.dat" to "2d_harmonic30.dat" (50 x 50) into them, sample i into slot
    // 949 + i. Returns the number of slots loaded.
    static int LoadColorSchemeTextures(const QStringList &folders);

    // Marks the aperture slots of the bokeh operators as needed and loads them (64 x 64,
    // grey): "an_Bokeh01.dat" to "an_Bokeh32.dat" into slots 68 to 99 and "li_bokeh01.dat"
    // to "li_bokeh18.dat" into slots 660 to 677. Returns the number of slots loaded.
    static int LoadApertureTextures(const QStringList &folders);

    // Marks slots 900 to 917 as needed and loads the analog grain textures
    // "gr_grain01.dat" to "gr_grain18.dat" (64 x 64) into them, texture i into slot
    // 899 + i. Returns the number of slots loaded.
    static int LoadGrainTextures(const QStringList &folders);

    // Marks slots 540 to 542 as needed and loads the theme sheets of the theme mosaic
    // "2d_theme01.dat" to "2d_theme03.dat" (384 x 384) into them, sheet i into slot
    // 539 + i. Returns the number of slots loaded.
    static int LoadThemeTextures(const QStringList &folders);

    // LoadTexture for a file that must hold exactly width x height RGB48 pixels: a file of
    // another length is refused and the slot left empty, as an operator that indexes the
    // brush by its layout would otherwise paint with black texels or half of another shape.
    // A picture standing in for the file is rescaled to the slot and taken.
    static bool LoadTextureOfSize(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                                  bool reduceToRGB24, const QStringList &folders);
    static bool LoadTextureOfSize(const QString &name, int slot, int width, int height, int kind,
                                  const QStringList &folders)
    {
        return LoadTextureOfSize(name, slot, width, height, 6, kind, false, folders);
    }

    // Marks the brush slots of the brush-stroke operators as needed and loads them with
    // LoadTextureOfSize: "2d_pbrush01.dat" to "2d_pbrush32.dat" (64 x 64) into slots 440 to
    // 471 and "2d_Aquarell01.dat" to "2d_Aquarell16.dat" (128 x 128) into slots 770 to 785.
    // Returns the number of slots loaded.
    static int LoadBrushTextures(const QStringList &folders);

    // Marks slot 32 as needed and loads the snow sheet "nat_snow.dat" (576 x 640) into it.
    // Returns whether the slot holds it.
    static bool LoadSnowTexture(const QStringList &folders);

    // Marks slots 40 to 45 as needed and loads the bubble pictures "2d_bubble1.dat" to
    // "2d_bubble6.dat" (128 x 128) into them with LoadTextureOfSize, picture i into slot
    // 39 + i: the bubbles index all six by the size of the first, so a file of another size
    // leaves its slot empty (and the bubbles then draw none). Returns the number of slots
    // loaded.
    static int LoadBubbleTextures(const QStringList &folders);

    // Marks slot 2 as needed and loads the glass structure "2d_structure.dat" (993 x 993)
    // into it with LoadTextureOfSize: the glass pane tiles the texture by its size, so a
    // file of another size leaves the slot empty. Returns whether the slot holds it.
    static bool LoadStructureTexture(const QStringList &folders);

    // Marks slot 3 as needed and loads the cube picture "2d_cubes.dat" (512 x 512) into it
    // with LoadTextureOfSize: the cube operator reads its bands of 64 rows by their place,
    // so a file of another size leaves the slot empty. Returns whether the slot holds it.
    static bool LoadCubesTexture(const QStringList &folders);

    // Loads the file `name` into `slot` as 8-bit RGB (3 bytes a pixel, rows from the top, no
    // header) with the thumbnail kind `kind`, when the slot is marked as needed. The file
    // must hold exactly width x height pixels, either in that 8-bit form or as a texture
    // file of 16-bit RGB (6 bytes a pixel, the form addons bring), which is reduced to its
    // high bytes: a file of another size is refused and the slot left empty, as is a slot
    // whose file is not found. A picture standing in for the file is rescaled to the slot
    // and reduced to 8-bit RGB. Returns whether the slot holds the file's pixels.
    static bool LoadTexture8(const QString &name, int slot, int width, int height, int kind,
                             const QStringList &folders);

    // Marks slots 510 to 513 as needed and loads the chalk papers "2d_chalk01.dat" to
    // "2d_chalk04.dat" (512 x 512, 8-bit RGB) into them, paper i into slot 509 + i.
    // Returns the number of slots loaded.
    static int LoadChalkTextures(const QStringList &folders);

    // Marks the overlay slots as needed and loads them with LoadTexture8 (8-bit RGB, exact
    // size): the flags "cd0_flag01.dat" to "cd0_flag32.dat" (64 x 48) into slots 360 to 391,
    // the football motifs "cd0_motiv_01.dat" to "cd0_motiv_10.dat" (96 x 72) into slots 420
    // to 429 and the Halloween motifs "cd2_hwmotiv01.dat" to "cd2_hwmotiv18.dat" (96 x 96)
    // into slots 480 to 497. Returns the number of slots loaded.
    static int LoadOverlayTextures(const QStringList &folders);

    // Marks the slots of the toned structure overlays as needed and loads their sets: the
    // tone patterns "an_tone01.dat" to "an_tone32.dat" (128 x 128, RGB16) into slots 140 to
    // 171 and the light patterns "an_light01.dat" to "an_light30.dat" (96 x 96, RGB16) into
    // slots 110 to 139 with LoadTextureOfSize, and the second exposures "an_double01.dat" to
    // "an_double12.dat" (176 x 176, 8-bit RGB) into slots 280 to 291 with LoadTexture8. The
    // sizes are the program's own choice; the overlays read each texture's size from its
    // slot, and a file of another size leaves its slot empty. Returns the number of slots
    // loaded.
    static int LoadStructureToneTextures(const QStringList &folders);
    // Marks the slots of the light-shape overlays as needed and loads their sets with
    // LoadTexture8 (8-bit RGB, exact size 128 x 128, the program's own choice; the overlays
    // read each texture's size from its slot): the glows "li_glow01.dat" to "li_glow24.dat"
    // into slots 600 to 623, the light frames "li_border01.dat" to "li_border24.dat" into
    // 630 to 653, the light leaks "li_lierr01.dat" to "li_lierr10.dat" into 680 to 689, the
    // window lights "li_window01.dat" to "li_window10.dat" into 790 to 799 and the laser
    // beams "li_laser01.dat" to "li_laser12.dat" into 930 to 941. Returns the number of
    // slots loaded.
    static int LoadLightShapeTextures(const QStringList &folders);

    // Marks the slots of the film frame and projection overlays as needed and loads their
    // sets with LoadTexture8 (8-bit RGB, exact size): the film frames "an_frame01.dat" to
    // "an_frame30.dat" (160 x 160) into slots 300 to 329 and the rooms "an_obscura01.dat" to
    // "an_obscura06.dat" (128 x 128; thumbnails grey from red and green) into slots 340 to
    // 345. The sizes are the program's own choice; the overlays read each texture's size
    // from its slot, and a file of another size leaves its slot empty. Returns the number of
    // slots loaded.
    static int LoadStructureFilmTextures(const QStringList &folders);

    // Marks the slots of the embossed material overlays as needed and loads their sets with
    // LoadTexture8 (8-bit RGB, exact size, all 128 x 128): the fabrics "2d_Fabric01.dat" to
    // "2d_Fabric07.dat" into slots 4 to 10, the cracks "2d_crack01.dat" to "2d_crack07.dat"
    // into 11 to 17, the papers "2d_paper01.dat" to "2d_paper07.dat" into 18 to 24, the
    // linens "2d_linen01.dat" to "2d_linen07.dat" into 46 to 52 and the stones
    // "an_stone01.dat" to "an_stone28.dat" into 200 to 227. The size is the program's own
    // choice; the overlays read each texture's size from its slot, and a file of another size
    // leaves its slot empty. Returns the number of slots loaded.
    static int LoadStructureEmbossTextures(const QStringList &folders);

    // Marks the slots of the dust overlay as needed and loads its atlases "an_Staub01.dat" to
    // "an_Staub07.dat" (512 x 512, RGB16, 4 x 4 tiles of 128 x 128: the overlay places its
    // tiles at fixed steps, so the atlases keep that size) into slots 61 to 67 with
    // LoadTextureOfSize; a file of another size leaves its slot empty. Returns the number of
    // slots loaded.
    static int LoadStructureDustTextures(const QStringList &folders);

    // Marks the slots of the spot overlay as needed and loads its pictures "li_spot01.dat"
    // to "li_spot24.dat" into slots 740 to 763: files of 150 x 150 8-bit RGB (our own size,
    // small enough to ship), each enlarged four times (bilinear) to the 600 x 600 texels the
    // overlay places on its canvas. A file of another size leaves its slot empty. Returns the
    // number of slots loaded.
    static int LoadStructureSpotTextures(const QStringList &folders);
    // Loads one spot picture, an 8-bit RGB file of a quarter of MP_STRUCTURE_SPOT_SIZE on a
    // side, into `slot` enlarged to MP_STRUCTURE_SPOT_SIZE squared, when the slot is marked
    // as needed. A texture file of 16-bit RGB at the full size (6 bytes a pixel) is reduced
    // to its high bytes instead, and a picture standing in for it is rescaled to the slot;
    // a file of another size leaves the slot empty. Returns whether the slot holds it.
    static bool LoadSpotTexture(const QString &name, int slot, int kind, const QStringList &folders);
    // Marks the slots of the firework overlay as needed and loads its pictures
    // "li_firework01.dat" to "li_firework18.dat" (128 x 128, 8-bit RGB: our own size; the
    // overlay reads each picture's size from its slot) into slots 720 to 737 with
    // LoadTexture8; a file of another size leaves its slot empty. Returns the number of
    // slots loaded.
    static int LoadStructureFireworkTextures(const QStringList &folders);
    // Marks the slots of the lit relief overlays as needed and loads their sets with
    // LoadTexture8 (8-bit RGB, exact size; the sizes are our own, small enough to ship, and
    // the overlays read each texture's size from its slot): the metals "2d_metal01.dat" to
    // "2d_metal07.dat" (160 x 160) into slots 25 to 31, the waves "2d_wave01.dat" to
    // "2d_wave04.dat" (192 x 192) into slots 400 to 403 and the puzzles "2d_puzzle1.dat" to
    // "2d_puzzle7.dat" (192 x 144, 144 x 192, 128 x 128, 192 x 192, 192 x 144, 144 x 192,
    // 128 x 128) into slots 33 to 39. A file of another size leaves its slot empty. Returns
    // the number of slots loaded.
    static int LoadStructureReliefTextures(const QStringList &folders);
    // Marks the slots of the structure vignette as needed and loads its shapes
    // "an_vignette01.dat" to "an_vignette21.dat" (128 x 128, 8-bit RGB: our own size; the
    // overlay reads each picture's size from its slot) into slots 240 to 260 with
    // LoadTexture8; a file of another size leaves its slot empty. Returns the number of slots
    // loaded.
    static int LoadStructureVignetteTextures(const QStringList &folders);
    // Marks slots 1000 to 1055 as needed and loads the eight micro-structure sets with
    // LoadTexture8 (8-bit RGB, 128 x 128: our own size, the same for all seven of a set, as
    // the pass reads them all with the size of the set's first): "st_port00.dat" to
    // "st_port06.dat" into slots 1000 to 1006, then "st_land", "st_tech", "st_animal",
    // "st_arch", "st_flower", "st_mount" and "st_paper", 00 to 06 each, set j into slots
    // 1000 + 7 j to 1006 + 7 j. A file of another size leaves its slot empty. Returns the
    // number of slots loaded.
    static int LoadMicroStructureTextures(const QStringList &folders);
    // Marks the nature pictures' slots as needed and loads them with LoadTexture8 (8-bit RGB,
    // exact size): the moon "nat_moon.dat" (1000 x 1000) into slot 1 and the fog structures
    // "nat_fog01.dat" to "nat_fog08.dat" (512 x 512) into slots 520 to 527, structure i into
    // slot 519 + i. Returns the number of slots loaded.
    static int LoadNatureTextures(const QStringList &folders);

    // The resource folder of the compiled-in textures.
    static QString ResourceFolder();
};
