// The protection masks of the post-processing dock: one fixed list of numbered mask
// presets (skin, sky, green, smooth areas, details, colours, tones, centre, borders and
// pairs of them). The colour tones, film grain, virtual detail and optimizer passes each
// have a combo box of it; a pass builds the mask of the chosen code from the picture
// before its effect and mixes the unprocessed copy back where the mask protects.
//
// The dock's combo boxes are stored in projects by row position, separators counted, so
// the order of the rows is part of the project format.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"

#include <QIcon>

namespace
{

// A null text is a separator.
const struct {
    // German source text of the row, only marked for translation here: QT_TRANSLATE_NOOP yields
    // the plain literal, and tr() looks up the translation when a combo box is filled. The context
    // named in each entry has to stay the class name, because the class's tr() searches under it;
    // with another context the row would show up untranslated.
    const char *text;
    // Number of the mask preset, kept as the row's item data. The codes of the text rows run from
    // 0 to 108 without a duplicate, but not in row order: rows 2 to 4 hold codes 1 to 3, row 6
    // holds 20, row 8 holds 4, and the last row, 145, holds 100. Code and row are therefore not
    // interchangeable. The 0 in a separator entry is a filler that is not put into the combo box.
    int code;
    // Name of the icon in the icon theme, plain ASCII so that QLatin1String can wrap it without a
    // copy. It is null just for the separators, which are skipped before the icon is looked up.
    const char *icon;
} kProtectionMasks[] = {
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: None"), 0, "SharpenProtectMaskNone"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne leicht schützen"), 1, "SharpenProtectMaskSkin1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne schützen"), 2, "SharpenProtectMaskSkin2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne intensiv schützen"), 3, "SharpenProtectMaskSkin3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: nur Hauttöne zulassen"), 20, "SharpenProtectMaskAllowSkin1"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Blauen Himmel leicht schützen"), 4, "SharpenProtectMaskSky1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Blauen Himmel schützen"), 5, "SharpenProtectMaskSky2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Blauen Himmel intensiv schützen"), 6, "SharpenProtectMaskSky3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: nur blauen Himmel zulassen"), 21, "SharpenProtectMaskAllowSky1"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Organisches Grün leicht schützen"), 17, "SharpenProtectMaskOrganic1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Organisches Grün schützen"), 18, "SharpenProtectMaskOrganic2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Organisches Grün intensiv schützen"), 19, "SharpenProtectMaskOrganic3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: nur organisches Grün zulassen"), 22, "SharpenProtectMaskAllowOrganic1"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: 25% Glatte B. minimal"), 103, "SharpenProtectMaskSoft_25"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: 50% Glatte B. minimal"), 104, "SharpenProtectMaskSoft_50"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: 75% Glatte B. minimal"), 105, "SharpenProtectMaskSoft_75"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche minimal schützen"), 101, "SharpenProtectMaskSoft0"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche leicht schützen"), 7, "SharpenProtectMaskSoft1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche schützen"), 8, "SharpenProtectMaskSoft2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche stark schützen"), 9, "SharpenProtectMaskSoft3"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche intensiv schützen"), 102, "SharpenProtectMaskSoft4"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Details leicht schützen"), 10, "SharpenProtectMaskDetail1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Details schützen"), 11, "SharpenProtectMaskDetail2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Details stark schützen"), 12, "SharpenProtectMaskDetail3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Farben leicht schützen"), 23, "SharpenProtectMaskSaturation1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Farben schützen"), 24, "SharpenProtectMaskSaturation2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Farben intensiv schützen"), 25, "SharpenProtectMaskSaturation3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Grautöne leicht schützen"), 26, "SharpenProtectMaskGrey1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Grautöne schützen"), 27, "SharpenProtectMaskGrey2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Grautöne intensiv schützen"), 28, "SharpenProtectMaskGrey3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Schatten schützen"), 13, "SharpenProtectMaskShadow"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Mitteltöne schützen"), 14, "SharpenProtectMaskMidtones"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Lichter schützen"), 15, "SharpenProtectMaskLight"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Schatten + Lichter schützen"), 16, "SharpenProtectMaskShadowLight"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Zentrum leicht schützen"), 29, "SharpenProtectMaskCenter1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Zentrum schützen"), 30, "SharpenProtectMaskCenter2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Zentrum intensiv schützen"), 31, "SharpenProtectMaskCenter3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Randbereiche leicht schützen"), 32, "SharpenProtectMaskBorder1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Randbereiche schützen"), 33, "SharpenProtectMaskBorder2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Randbereiche intensiv schützen"), 34, "SharpenProtectMaskBorder3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Oberen Bildrand leicht schützen"), 35, "SharpenProtectMaskTop1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Oberen Bildrand schützen"), 36, "SharpenProtectMaskTop2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Oberen Bildrand intensiv schützen"), 37, "SharpenProtectMaskTop3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Unteren Bildrand leicht schützen"), 38, "SharpenProtectMaskBottom1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Unteren Bildrand schützen"), 39, "SharpenProtectMaskBottom2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Unteren Bildrand intensiv schützen"), 40, "SharpenProtectMaskBottom3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Linken Bildrand leicht schützen"), 41, "SharpenProtectMaskLeft1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Linken Bildrand schützen"), 42, "SharpenProtectMaskLeft2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Linken Bildrand intensiv schützen"), 43, "SharpenProtectMaskLeft3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Rechten Bildrand leicht schützen"), 44, "SharpenProtectMaskRight1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Rechten Bildrand schützen"), 45, "SharpenProtectMaskRight2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Rechten Bildrand intensiv schützen"), 46, "SharpenProtectMaskRight3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Hauttöne leicht schützen"), 47, "SharpenProtectMaskSoftSkin1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Hauttöne schützen"), 48, "SharpenProtectMaskSoftSkin2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Hauttöne stark schützen"), 49, "SharpenProtectMaskSoftSkin3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Himmelblau leicht schützen"), 59, "SharpenProtectMaskSoftSky1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Himmelblau schützen"), 60, "SharpenProtectMaskSoftSky2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Himmelblau stark schützen"), 61, "SharpenProtectMaskSoftSky3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Organisches Grün leicht schützen"), 50, "SharpenProtectMaskSoftOrganic1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Organisches Grün schützen"), 51, "SharpenProtectMaskSoftOrganic2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Organisches Grün stark schützen"), 52, "SharpenProtectMaskSoftOrganic3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Zentrum leicht schützen"), 53, "SharpenProtectMaskSoftCenter1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Zentrum schützen"), 54, "SharpenProtectMaskSoftCenter2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Zentrum stark schützen"), 55, "SharpenProtectMaskSoftCenter3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Randbereiche leicht schützen"), 56, "SharpenProtectMaskSoftBorder1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Randbereiche schützen"), 57, "SharpenProtectMaskSoftBorder2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Randbereiche stark schützen"), 58, "SharpenProtectMaskSoftBorder3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Schatten leicht schützen"), 62, "SharpenProtectMaskSoftShadow1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Schatten schützen"), 63, "SharpenProtectMaskSoftShadow2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Schatten stark schützen"), 64, "SharpenProtectMaskSoftShadow3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Lichter leicht schützen"), 65, "SharpenProtectMaskSoftLight1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Lichter schützen"), 66, "SharpenProtectMaskSoftLight2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Lichter stark schützen"), 67, "SharpenProtectMaskSoftLight3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Details leicht schützen"), 106, "SharpenProtectMaskSoftDetail1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Details schützen"), 107, "SharpenProtectMaskSoftDetail2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Glatte Bereiche + Details stark schützen"), 108, "SharpenProtectMaskSoftDetail3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Himmelblau leicht schützen"), 68, "SharpenProtectMaskSkinSky1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Himmelblau schützen"), 69, "SharpenProtectMaskSkinSky2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Himmelblau stark schützen"), 70, "SharpenProtectMaskSkinSky3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Organisches Grün leicht schützen"), 71, "SharpenProtectMaskSkinOrganic1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Organisches Grün schützen"), 72, "SharpenProtectMaskSkinOrganic2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Organisches Grün stark schützen"), 73, "SharpenProtectMaskSkinOrganic3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Zentrum leicht schützen"), 74, "SharpenProtectMaskSkinCenter1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Zentrum schützen"), 75, "SharpenProtectMaskSkinCenter2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Zentrum stark schützen"), 76, "SharpenProtectMaskSkinCenter3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Randbereiche leicht schützen"), 77, "SharpenProtectMaskSkinBorder1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Randbereiche schützen"), 78, "SharpenProtectMaskSkinBorder2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Randbereiche stark schützen"), 79, "SharpenProtectMaskSkinBorder3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Schatten leicht schützen"), 80, "SharpenProtectMaskSkinShadow1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Schatten schützen"), 81, "SharpenProtectMaskSkinShadow2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Schatten stark schützen"), 82, "SharpenProtectMaskSkinShadow3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Lichter leicht schützen"), 83, "SharpenProtectMaskSkinLight1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Lichter schützen"), 84, "SharpenProtectMaskSkinLight2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Hauttöne + Lichter stark schützen"), 85, "SharpenProtectMaskSkinLight3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Organisches Grün leicht schützen"), 86, "SharpenProtectMaskSkyOrganic1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Organisches Grün schützen"), 87, "SharpenProtectMaskSkyOrganic2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Organisches Grün stark schützen"), 88, "SharpenProtectMaskSkyOrganic3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Schatten leicht schützen"), 89, "SharpenProtectMaskSkyShadow1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Schatten schützen"), 90, "SharpenProtectMaskSkyShadow2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Schatten stark schützen"), 91, "SharpenProtectMaskSkyShadow3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Lichter leicht schützen"), 92, "SharpenProtectMaskSkyLight1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Lichter schützen"), 93, "SharpenProtectMaskSkyLight2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Lichter stark schützen"), 94, "SharpenProtectMaskSkyLight3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Details leicht schützen"), 95, "SharpenProtectMaskSkyDetail1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Details schützen"), 96, "SharpenProtectMaskSkyDetail2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Details stark schützen"), 97, "SharpenProtectMaskSkyDetail3"},
    {nullptr, 0, nullptr},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Oben leicht schützen"), 98, "SharpenProtectMaskSkyTop1"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Oben schützen"), 99, "SharpenProtectMaskSkyTop2"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "ShProt: Himmelblau + Oben stark schützen"), 100, "SharpenProtectMaskSkyTop3"},
};

} // namespace

// Appends the whole mask table to the combo box, one row for each entry, so that the row number
// equals the index in the table. That holds only for an empty combo box: nothing is cleared here,
// and a second call on the same box would add the list again below the first one. The texts are
// translated at this moment, so a later change of language does not reach a box that is already
// filled.
void HDRPostProcessingDockWidget::fillSharpenProtectComboBox(QComboBox *combo)
{
    // A missing combo box is accepted and leaves nothing to do.
    if (!combo)
        return;
    // The loop keeps the table order, which is what the stored row positions rely on. A preset put
    // in after row 4 would move code 20 from row 6 to row 7, and a project that stored 6 would
    // land on a separator and read code 0. A new preset at the end of the table moves no existing
    // row.
    for (const auto &mask : kProtectionMasks) {
        // The test must come before the text and icon are used, since both are null in a separator
        // entry. The continue below then goes straight to the next entry.
        if (!mask.text) {
            // Inserting at count() means appending. The separator takes a row of its own, which
            // the user cannot pick but which counts in every index after it: with None in row 0
            // and the separator in row 1, the first skin preset gets row 2.
            combo->insertSeparator(combo->count());
            continue;
        }
        // Read before the item is added: the count of the rows so far is the index that the new
        // row will have, and the icon is set by that index afterwards.
        const int row = combo->count();
        // Without a role of its own addItem files the code under Qt::UserRole, the role that
        // CurrentCode reads. The passes can thus ask for the preset by its number, whatever the
        // language of the text or the position of the row.
        combo->addItem(tr(mask.text), mask.code);
        // The empty QIcon is the fallback for a theme that lacks the name: the row then shows its
        // text alone and stays usable.
        combo->setItemIcon(row, QIcon::fromTheme(QLatin1String(mask.icon), QIcon()));
    }
    // The table has 146 rows, 109 presets and 37 separators, so a popup limited to 80 rows still
    // has to scroll to reach the rest. The limit concerns the display only and not which rows
    // exist or how they are numbered.
    combo->setMaxVisibleItems(80);
}

// Builds one ready protection combo box: filled, set to None and connected to the given slot of
// this dock. The slot receives the row index from the signal, not the mask code, so a slot that
// needs the preset has to go through CurrentCode. Each call fills a list of its own from the
// shared table, which gives all these boxes the same row numbering.
GUI::CComboBox *HDRPostProcessingDockWidget::NewProtectComboBox(const char *name, const QString &toolTip,
                                                               void (HDRPostProcessingDockWidget::*slot)(int))
{
    // The dock is the parent and deletes the box with itself. A layout that takes the box in later
    // may change the parent, but the caller never has to delete it.
    auto *combo = new GUI::CComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setToolTip(ToolTipText(toolTip));
    // Filling comes before the connect below. Qt makes the first row added to an empty combo box
    // the current one and signals the change, which would otherwise call the slot while the dock
    // is still being built.
    fillSharpenProtectComboBox(combo);
    // Row 0 is the None entry with code 0, so a new box starts without a protection mask. Setting
    // it here keeps that start independent of what filling the list selected.
    combo->setCurrentIndex(0);
    // A fixed height, 32 pixels on a large screen and 26 otherwise, keeps the row from growing
    // with the layout.
    combo->setFixedHeight(IsLargeScreen() ? 32 : 26);
    // From here on the slot runs on each change of the current row, made by the user or by a
    // setCurrentIndex in the program. Setting the row that is already current sends no signal.
    // Code that must change the row silently has to block the box's signals.
    connect(combo, &QComboBox::currentIndexChanged, this, slot);
    // The box is not in a layout yet; placing it is left to the caller.
    return combo;
}

// Turns the current row of a protection combo box into its mask code. Every case without a preset
// ends in 0, the code of None: a null combo box, a box without a current row, and a separator row,
// whose item data is empty and converts to 0.
int HDRPostProcessingDockWidget::CurrentCode(const QComboBox *combo)
{
    // Row 3 gives 2 and row 6 gives 20, while row 5, a separator, gives 0. The role has to match
    // the one used in fillSharpenProtectComboBox, otherwise every row would read as 0.
    return combo ? combo->currentData(Qt::UserRole).toInt() : 0;
}
