#pragma once
// The system texture catalogue: the fixed, ordered list of texture families that fills the
// engine's texture table once per run, on first need. Each family is a run of numbered
// files ("2d_crack01.dat" to "2d_crack07.dat") going into consecutive slots; the slot
// numbers are the values of the operators' texture parameters. A row is loaded only when
// its slot is marked as needed: the post-processing dock marks the ranges of its texture
// sliders while the main window is built, and the catalogue marks the slots of the
// operators that have no texture slider (moon, glass, cubes, snow, bubbles, grain and the
// micro structures) just before their rows.

#include <QString>
#include <QStringList>

#include <vector>

class CAddonTable;

// How the files of a family are read into their slots.
enum class ETextureFileForm {
    eRGB48,         // 16-bit RGB as the file or picture gives it, of any length
    eRGB48OfSize,   // 16-bit RGB, and the file must hold exactly the slot's pixels
    eRGB48Reduced,  // 16-bit RGB reduced to 8-bit RGB in the slot
    eRGB24OfSize,   // an 8-bit RGB file of exactly the slot's pixels (or a 16-bit one, reduced)
    eRGB24Enlarged, // an 8-bit RGB file of a quarter of the side, enlarged four times (or a
                    // 16-bit one of the whole side, reduced)
};

// Which addon texture category a family needs; the program's own families load always.
enum class ETextureCatalogueCondition { eAlways, eAn, eCd0, eCd2 };

struct STextureCatalogueFamily {
    const char *prefix;
    int digits;      // digits of the file numbers
    int firstNumber; // the number of the first file
    int count;       // files, and slots from firstSlot on
    int firstSlot;
    int width;
    int height;
    int kind; // thumbnail kind 0..3
    ETextureFileForm form;
    ETextureCatalogueCondition condition;

    QString FileName(int index) const;
};

struct STextureCategories {
    bool an = false;
    bool cd0 = false;
    bool cd2 = false;
};

class CTextureCatalogue
{
public:
    // The families in load order.
    static const std::vector<STextureCatalogueFamily> &Families();

    // The categories that the active addons turn on; inactive records count for nothing,
    // whatever their flags say.
    static STextureCategories Categories(const CAddonTable &addons);

    // Loads every family whose condition the categories meet, in table order, into the
    // slots that are marked as needed, marking the catalogue's own slots first. Slots
    // filled twice (the addon papers over the program's, the program's light leaks over
    // the addon's) keep the later row. Every row advances the progress step 1 and lets
    // queued interface events run. The selective painter's slots are not part of it.
    static void LoadAll(const STextureCategories &categories, const QStringList &folders);

    // Loads one row of a family into its slot, when that slot is marked as needed.
    static void LoadRow(const STextureCatalogueFamily &family, int index, const QStringList &folders);
};
