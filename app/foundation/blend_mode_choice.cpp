/*
 * Fills a combo box with the translated blend modes from one constant table. The table alone
 * decides the order, the grouping, the texts and the numbers; the function walks it once from top
 * to bottom and keeps nothing between calls. Every named entry carries its mode number as item
 * data, because its position in the box says nothing about the mode: separators take up positions
 * too, and the numbers do not rise with the rows. Code that reads or sets the choice therefore has
 * to go through the item data and not through the index.
 */
#include "foundation/blend_mode_choice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>

namespace
{

// The blend modes in the order the user picks them; a null text is a separator. The
// number is what the engine's layer blend understands and what the entries store.
const struct {
    // The German text is the lookup key and also what the user sees when no translation is found.
    // QT_TRANSLATE_NOOP only marks it for the translation tools and leaves the literal as it is,
    // so the actual lookup happens while the box is being filled. The context in the macro must
    // equal the one passed to translate below, and changing even one letter of a text cuts it off
    // from its existing translations. The umlauts need this source to be compiled as UTF-8, the
    // encoding in which translate reads the key.
    const char *text;
    // Rows can be moved freely, but changing a number changes which blend the entry selects. The
    // numbers follow no row order: "Blendmode Durchschnitt" with 4 stands ahead of "Blendmode
    // Multiplizieren" with 3. Among the named rows each number occurs once, so a search by data
    // finds one entry at most; a new row must keep that. Separator rows also hold 0, the number of
    // "Blendmode Normal", so only the null text tells them apart.
    int mode;
} g_BlendModes[] = {
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Normal"), 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Aufhellen"), 1},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Abdunkeln"), 2},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Durchschnitt"), 4},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Addieren"), 45},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode begrenzt Addieren"), 46},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Differenz Addieren"), 47},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Multiplizieren"), 3},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Länge"), 5},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Doppelte Stärke"), 6},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Kubisch"), 26},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Euklidisch"), 27},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Überblenden"), 30},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Differenz"), 7},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Negation"), 8},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Ausschluss"), 10},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Invers Addieren"), 31},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Negativ Multiplizieren"), 9},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Weiches Licht"), 12},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Hartes Licht"), 13},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Lineares Licht"), 18},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Strahlendes Licht"), 19},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Lichtpunkt"), 20},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Linear abwedeln"), 16},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Linear nachbelichten"), 17},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Reflektieren"), 22},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Leuchten"), 23},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Harte Mischung"), 21},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Quadratische Division"), 11},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Phoenix"), 24},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Division"), 25},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode tiefe Schatten"), 43},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Schatten dominieren"), 32},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Schatten/Midtone dominieren"), 82},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Mitteltöne dominieren"), 33},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Midtone/Lichter dominieren"), 83},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Lichter dominieren"), 34},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode helle Lichter"), 44},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Rotkanal"), 37},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Grünkanal"), 38},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Blaukanal"), 39},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode kein Rotkanal"), 40},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode kein Grünkanal"), 41},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode kein Blaukanal"), 42},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Farbton"), 50},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Sättigung"), 51},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Farbe"), 52},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Luminanz"), 53},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Geometrisch"), 54},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Minimum Luminanz"), 55},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Maximum Luminanz"), 56},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Minimum Farbe"), 57},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSV Maximum Farbe"), 58},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Farbton"), 60},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Sättigung"), 61},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Farbe"), 62},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Luminanz"), 63},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Geometrisch"), 64},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Minimum Luminanz"), 65},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Maximum Luminanz"), 66},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Minimum Farbe"), 67},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode HSL Maximum Farbe"), 68},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Neutralgrau erhalten"), 71},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Luminanzdifferenz begrenzen"), 69},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Sättigungsdifferenz begrenzen"), 70},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode RGB Differenz begrenzen"), 72},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Rot Differenz begrenzen"), 73},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Grün Differenz begrenzen"), 74},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Blau Differenz begrenzen"), 75},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Warme Töne schützen"), 76},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Nur warme Töne"), 77},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Kühle Töne schützen"), 78},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Nur Kühle Töne"), 79},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Organisches Grün schützen"), 80},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blendmode Nur Organisches Grün"), 81},
};

} // namespace

// Appends to whatever the box already holds, so a second call without clearing doubles the list.
// In an empty box the first four modes get indexes 0 to 3, the separator takes 4, and "Blendmode
// Addieren" lands on 5 with data 45; findData(45) then returns 5. Adding the first item to an
// empty box makes it current and emits the index signals, so connect handlers afterwards or block
// signals if they must not react. The texts are fixed at this moment: a later change of language
// needs a cleared and refilled box.
void FillBlendModeComboBox(QComboBox *combo)
{
    if (!combo)
        return;
    for (const auto &mode : g_BlendModes) {
        // The test also keeps a null key away from translate. Named rows store their number under
        // the default user role, where currentData() finds it. A separator is inserted at count(),
        // meaning behind the last item so far, and gets no data: itemData() on it is an invalid
        // QVariant whose toInt() is 0, the same as "Blendmode Normal". The user cannot pick a
        // separator, but code that sets the index by position could land on one.
        if (mode.text)
            combo->addItem(QIcon(), QCoreApplication::translate("HDRPostProcessingDockWidget", mode.text), mode.mode);
        else
            combo->insertSeparator(combo->count());
    }
}
