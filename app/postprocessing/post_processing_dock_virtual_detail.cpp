// The virtual detail area ("Virtual Detail") of the post-processing dock: artificial fine
// structure of chosen materials (portrait, landscape, technic, animal, architecture,
// flower, mountain, document), its strength, weights by hue range and a protection
// mask, with 24 presets that set all of them in one step. The pipeline adds the
// structure early in a run, once per checked material.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iterator>

namespace
{

// One strength slider plus seven hue weights. The same count and order run through kSliders, the
// preset positions and the output list of getVirtualDetailValues, so a new slider has to be
// entered at the same place in all of them.
constexpr int kSliderCount = 8;
// The number of a material is at once its row in kDetailCategories, its index in
// m_pVirtualDetailCatButtons and its bit in the category mask; reordering one of these changes
// what the stored preset masks select.
constexpr int kCategoryCount = 8;

// By bit: the title key and icon of each material button.
const struct {
    // Only marked for translation here; tr() looks it up when the area is built. It appears in the
    // tool tip alone, as the buttons carry an icon and no caption.
    const char *title;
    // A name in the icon theme. The lookup falls back to an empty QIcon, so a name the theme lacks
    // leaves the button without a picture.
    const char *icon;
} kDetailCategories[kCategoryCount] = {
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type01 Portrait"), "VD_mat01_Portrait"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type02 Landscape"), "VD_mat02_landscape"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type03 Technic"), "VD_mat03_technic"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type04 Animal"), "VD_mat04_animal"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type05 Architecture"), "VD_mat05_architecture"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type06 Flower"), "VD_mat06_flower"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type07 Mountain"), "VD_mat07_mountain"},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Type08 Dokument"), "VD_mat08_document"},
};
// The two rows of material buttons, by bit.
const int kCategoryRows[2][4] = {{1, 5, 6, 3}, {4, 2, 0, 7}};

// In the order the pipeline receives the values: strength, then the hue weights.
const struct {
    // Becomes the Qt object name of the slider.
    const char *name;
    const char *caption;
    // Upper end of the slider's range, which starts at 0, and the divisor that turns a preset
    // position into a relative value: position 100 is 0.5 for the strength but 1.0 for a hue
    // weight.
    int maximum;
    // Gradient stops handed to the slider for its groove, running from a dark to a light tone of
    // the hue the slider weights.
    const char *groove;
    const char *toolTip;
} kSliders[kSliderCount] = {
    {"m_pVirtualDetailStrengthSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Stärke"), 200,
     "stop:0 #0f0f0f, stop:1.0 #efefef",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Strength Slider")},
    {"m_pVirtualDetailGreySlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Grau"), 100,
     "stop:0 #4f4f4f, stop:1.0 #afafaf",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Grey Slider")},
    {"m_pVirtualDetailRedSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Rot"), 100,
     "stop:0 #4f2f2f, stop:1.0 #bf7f7f",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Red Slider")},
    {"m_pVirtualDetailYellowSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Gelb"), 100,
     "stop:0 #4f4f2f, stop:1.0 #bfbf7f",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Yellow Slider")},
    {"m_pVirtualDetailGreenSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Grün"), 100,
     "stop:0 #2f4f2f, stop:1.0 #7fbf7f",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Green Slider")},
    {"m_pVirtualDetailCyanSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Cyan"), 100,
     "stop:0 #2f4f4f, stop:1.0 #7fbfbf",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Cyan Slider")},
    {"m_pVirtualDetailBlueSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blau"), 100,
     "stop:0 #2f2f4f, stop:1.0 #7f7fbf",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Blue Slider")},
    {"m_pVirtualDetailPurpleSlider", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Violett"), 100,
     "stop:0 #4f2f4f, stop:1.0 #bf7fbf",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip VirtualDetail Purple Slider")},
};

// The preset list; a null text is a separator, which carries no preset number.
const struct {
    const char *text;
    // Row of kPresets, stored as the item's user data. It differs from the index in the list
    // because separators take up rows too: "Architektur - Gering" is preset 7 but stands at index
    // 9.
    int preset;
} kPresetRows[] = {
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Benutzer"), 0},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Gering"), 1},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Stark"), 2},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Intensiv"), 3},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Berge"), 4},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Blumen"), 5},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Landschaft - Tropisch"), 6},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Architektur - Gering"), 7},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Architektur - Stark"), 8},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Architektur - Intensiv"), 9},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Architektur - vorwiegend Beton"), 10},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Architektur - vorwiegend Holz"), 11},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Portrait - Gering"), 12},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Portrait - Stark"), 13},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Portrait - Intensiv"), 14},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Portrait - Haustiere"), 15},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Portrait - Wildtiere"), 16},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Technologie - Gering"), 17},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Technologie - Stark"), 18},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Technologie - Intensiv"), 19},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Dokumente - Gering"), 20},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Dokumente - Stark"), 21},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Dokumente - Intensiv"), 22},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Dokumente - vergilbtes Papier"), 23},
    {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "VD Preset: Dokumente - altes Dokument"), 24},
};

// By preset number: the material bits and the slider positions (strength 0..200, the
// hue weights 0..100). Preset 0 turns everything off.
const struct {
    // One bit per material, so a preset can combine several: 0x22 has bits 1 and 5 set, which are
    // landscape and flower.
    unsigned categories;
    // In the order of kSliders and in slider units, not relative values.
    int positions[kSliderCount];
} kPresets[] = {
    {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},          {0x02, {100, 25, 25, 25, 25, 0, 0, 25}}, // Landschaft - Gering
    {0x02, {100, 40, 40, 50, 50, 0, 0, 50}},                                            // Landschaft - Stark
    {0x02, {100, 60, 75, 80, 75, 0, 0, 75}},                                            // Landschaft - Intensiv
    {0x40, {120, 50, 50, 40, 35, 25, 25, 50}},                                          // Landschaft - Berge
    {0x20, {100, 25, 55, 45, 25, 0, 0, 55}},                                            // Landschaft - Blumen
    {0x22, {90, 20, 40, 60, 60, 10, 10, 25}},                                           // Landschaft - Tropisch
    {0x10, {100, 25, 25, 25, 10, 10, 10, 10}},                                          // Architektur - Gering
    {0x10, {100, 50, 40, 40, 20, 20, 20, 20}},                                          // Architektur - Stark
    {0x10, {100, 70, 60, 60, 30, 30, 30, 30}},                                          // Architektur - Intensiv
    {0x10, {100, 60, 10, 10, 10, 10, 10, 10}}, // Architektur - vorwiegend Beton
    {0x10, {100, 20, 60, 60, 10, 10, 10, 10}}, // Architektur - vorwiegend Holz
    {0x01, {100, 10, 30, 20, 0, 0, 0, 15}},    // Portrait - Gering
    {0x01, {100, 15, 50, 40, 0, 0, 0, 20}},    // Portrait - Stark
    {0x01, {100, 25, 65, 50, 0, 0, 0, 30}},    // Portrait - Intensiv
    {0x08, {100, 25, 50, 40, 35, 0, 0, 10}},   // Portrait - Haustiere
    {0x08, {100, 50, 65, 50, 5, 10, 10, 15}},  // Portrait - Wildtiere
    {0x04, {100, 30, 10, 10, 10, 20, 20, 15}}, // Technologie - Gering
    {0x04, {100, 50, 20, 20, 20, 40, 40, 30}}, // Technologie - Stark
    {0x04, {100, 65, 30, 30, 30, 55, 55, 45}}, // Technologie - Intensiv
    {0x80, {100, 40, 10, 5, 5, 5, 10, 15}},    // Dokumente - Gering
    {0x80, {100, 60, 25, 10, 10, 10, 20, 25}}, // Dokumente - Stark
    {0x80, {100, 75, 40, 20, 20, 20, 30, 35}}, // Dokumente - Intensiv
    {0x80, {100, 65, 15, 90, 0, 10, 10, 15}},  // Dokumente - vergilbtes Papier
    {0x80, {100, 85, 75, 70, 0, 0, 0, 0}},     // Dokumente - altes Dokument
};
// Taken from the table, so the bounds check in virtualDetailComboBoxChanged follows when a preset
// is added. The 25 rows give the valid numbers 0 to 24.
constexpr int kPresetCount = int(std::size(kPresets));

} // namespace

// Builds the widgets first by their number and then places them, because the order on screen
// differs from the order of bits and sliders. The signals are connected along the way, and the
// closing reset brings the finished area into its inactive state without starting a calculation.
void HDRPostProcessingDockWidget::InitializeVirtualDetailArea()
{
    const bool large = IsLargeScreen();
    m_pVirtualDetailGroupBox = new QGroupBox(tr("Virtual Detail"), this);
    m_pVirtualDetailGroupBox->setObjectName(QStringLiteral("m_pVirtualDetailGroupBox"));
    m_pVirtualDetailGroupBox->setToolTip(ToolTipText(tr("tooltip VirtualDetail Area")));
    AddAreaBox(m_pVirtualDetailGroupBox);
    auto *layout = new QVBoxLayout(m_pVirtualDetailGroupBox);

    auto *presetRow = new QHBoxLayout();
    layout->addLayout(presetRow);
    m_pVirtualDetailResetButton = NewIconButton("ResetVirtualDetail", tr("Tooltip VirtualDetail Reset"));
    m_pVirtualDetailResetButton->setObjectName(QStringLiteral("m_pVirtualDetailResetButton"));
    m_pVirtualDetailResetButton->setFixedSize(18, large ? 22 : 18);
    m_pVirtualDetailResetButton->setFlat(true);
    connect(m_pVirtualDetailResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::virtualDetailResetButtonClicked);
    presetRow->addWidget(m_pVirtualDetailResetButton);
    m_pVirtualDetailComboBox = new GUI::CComboBox(this);
    m_pVirtualDetailComboBox->setObjectName(QStringLiteral("m_pVirtualDetailComboBox"));
    m_pVirtualDetailComboBox->setToolTip(ToolTipText(tr("Tooltip VirtualDetail ComboBox")));
    // Each preset carries its number as user data, from which the slot later finds the table row,
    // so rows can be regrouped here without touching the slot.
    for (const auto &row : kPresetRows) {
        if (row.text)
            m_pVirtualDetailComboBox->addItem(tr(row.text), row.preset);
        else
            m_pVirtualDetailComboBox->insertSeparator(m_pVirtualDetailComboBox->count());
    }
    m_pVirtualDetailComboBox->setCurrentIndex(0);
    // The 25 presets and 5 separators make 30 rows, so the limit of 40 leaves room for the whole
    // list.
    m_pVirtualDetailComboBox->setMaxVisibleItems(40);
    m_pVirtualDetailComboBox->setStyleSheet(large ? QStringLiteral("font: 16px;") : QStringLiteral("font: 13px;"));
    m_pVirtualDetailComboBox->setFixedHeight(large ? 32 : 24);
    // Connected only after the list is filled: the first item added to an empty combo box becomes
    // current and emits this signal, and the slot would then read material buttons that do not
    // exist yet.
    connect(m_pVirtualDetailComboBox, &QComboBox::currentIndexChanged, this,
            &HDRPostProcessingDockWidget::virtualDetailComboBoxChanged);
    presetRow->addWidget(m_pVirtualDetailComboBox);

    for (int bit = 0; bit < kCategoryCount; ++bit) {
        auto *button = new GUI::CPushButton(this);
        button->SetId(0);
        // The object names count from 1 while the bits count from 0, so bit 0 is
        // m_pVirtualDetailCat1Button.
        button->setObjectName(QStringLiteral("m_pVirtualDetailCat%1Button").arg(bit + 1));
        button->setIcon(QIcon::fromTheme(QLatin1String(kDetailCategories[bit].icon), QIcon()));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QStringLiteral("<H4><p>") + tr(kDetailCategories[bit].title) + QStringLiteral("<br/><br/>") +
                           tr("Tooltip VD Material Button") + QStringLiteral("</p></H4><p></p>"));
        button->setFixedHeight(large ? 40 : 32);
        button->setCheckable(true);
        button->setFlat(true);
        // The signal clicked comes from user action and not from setChecked, so presets and the
        // reset can set the buttons without entering this slot.
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::virtualDetailCatButtonClicked);
        m_pVirtualDetailCatButtons[bit] = button;
    }
    // Decides the placement only. The first row shows landscape, flower, mountain and animal; the
    // index in the button array stays the bit.
    for (const auto &bits : kCategoryRows) {
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        for (int bit : bits)
            row->addWidget(m_pVirtualDetailCatButtons[bit]);
    }

    for (int i = 0; i < kSliderCount; ++i) {
        auto *slider = new HDRSlider(this, tr(kSliders[i].caption), tr("-"), tr("+"), QStringLiteral("%"), 0,
                                     kSliders[i].maximum, 10, 1, false, QLatin1String(kSliders[i].groove), false, 1);
        slider->setObjectName(QLatin1String(kSliders[i].name));
        slider->setToolTip(ToolTipText(tr(kSliders[i].toolTip)));
        // The middle of the range: 100 of 200 for the strength, 50 of 100 for a hue weight. It is
        // set both as the present value and as the default that resetVirtualDetail goes back to,
        // and before the connect, so it cannot reach the slot.
        slider->SetRelativeValue(0.5f);
        slider->SetDefaultValueRel(0.5f);
        SetKeyInterval(slider);
        // The slot puts the preset list back to its first row, and virtualDetailComboBoxChanged
        // moves the sliders with their signals unblocked. A chosen preset therefore stays shown
        // only as long as SetRelativeValue does not emit valueUpdated.
        connect(slider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::virtualDetailSliderChanged);
        m_pVirtualDetailSliders[i] = slider;
    }
    // The strength stands alone at the top; the protection mask follows, and the seven hue
    // weights, sliders 1 to 7, come below their own heading.
    layout->addWidget(m_pVirtualDetailSliders[0]);
    m_pVirtualDetailSpacerLabels[0] = NewSpacerLabel(16);
    layout->addWidget(m_pVirtualDetailSpacerLabels[0]);
    m_pVirtualDetailProtectLabel = NewHeadingLabel(tr("VD: Bereiche schützen"), 16);
    layout->addWidget(m_pVirtualDetailProtectLabel);
    m_pVirtualDetailProtectComboBox =
        NewProtectComboBox("m_pVirtualDetailProtectComboBox", tr("Tooltip VirtualDetailProtect Combobox"),
                           &HDRPostProcessingDockWidget::virtualDetailProtectComboBoxChanged);
    layout->addWidget(m_pVirtualDetailProtectComboBox);
    m_pVirtualDetailSpacerLabels[1] = NewSpacerLabel(16);
    layout->addWidget(m_pVirtualDetailSpacerLabels[1]);
    m_pVirtualDetailColorLabel = NewHeadingLabel(tr("VD: Farbtone maskieren"), 16);
    layout->addWidget(m_pVirtualDetailColorLabel);
    for (int i = 1; i < kSliderCount; ++i)
        layout->addWidget(m_pVirtualDetailSliders[i]);

    // Has to come last, since it touches the buttons, sliders, labels and both lists created
    // above.
    resetVirtualDetail();
}

// ---- What the pipeline reads

unsigned HDRPostProcessingDockWidget::getVirtualDetailCategories() const
{
    // Inverse of the unpacking in virtualDetailComboBoxChanged: with only landscape and flower
    // checked the result is 0x02 | 0x20 = 0x22, and with no button checked it is 0.
    unsigned categories = 0;
    for (int bit = 0; bit < kCategoryCount; ++bit)
        if (m_pVirtualDetailCatButtons[bit]->isChecked())
            categories |= 1u << bit;
    return categories;
}

// Delivers the relative slider values, so a strength of 100 % arrives as 0.5 because its range
// ends at 200. A null pointer skips that value. The sliders are read even while they are hidden,
// so the caller has to look at the categories to know whether the values apply.
void HDRPostProcessingDockWidget::getVirtualDetailValues(float *strength, float *grey, float *red, float *yellow,
                                                         float *green, float *cyan, float *blue, float *purple) const
{
    // Must stay in the order of kSliders, as the index alone links a pointer to its slider.
    float *const out[kSliderCount] = {strength, grey, red, yellow, green, cyan, blue, purple};
    for (int i = 0; i < kSliderCount; ++i)
        if (out[i])
            *out[i] = m_pVirtualDetailSliders[i]->GetRelativeValue();
}

// The same values with the hue weights in one array, from grey at index 0 to purple at index 6.
// The array must hold seven floats; the strength pointer may be null.
void HDRPostProcessingDockWidget::getVirtualDetailValues(float *strength, float colours[7]) const
{
    getVirtualDetailValues(strength, &colours[0], &colours[1], &colours[2], &colours[3], &colours[4], &colours[5],
                           &colours[6]);
}

int HDRPostProcessingDockWidget::getVirtualDetailProtectCode() const
{
    // Returned whether or not a material is checked, just like the slider values.
    return CurrentCode(m_pVirtualDetailProtectComboBox);
}

// ---- State of the area

bool HDRPostProcessingDockWidget::isVirtualDetailActive() const
{
    // The materials alone decide. The strength is no sign of activity, because its default is 0.5
    // even when nothing is switched on.
    return getVirtualDetailCategories() != 0;
}

// Shows the settings only while at least one material is checked. The preset list and the material
// buttons are left out on purpose, as they are the way to switch the area on. To be called after
// every change of the buttons.
void HDRPostProcessingDockWidget::updateVirtualDetailControls()
{
    const bool active = isVirtualDetailActive();
    m_pVirtualDetailResetButton->setEnabled(active);
    // The element type is spelled out because labels and combo box are different pointer types,
    // from which the loop could not deduce a common one.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_pVirtualDetailSpacerLabels[0], m_pVirtualDetailSpacerLabels[1], m_pVirtualDetailProtectLabel,
             m_pVirtualDetailColorLabel, m_pVirtualDetailProtectComboBox})
        widget->setVisible(active);
    // Hiding does not change the values, so they are back when a material is checked again.
    for (HDRSlider *slider : m_pVirtualDetailSliders)
        slider->setVisible(active);
}

// Restores the defaults without calculating: the area is also reset while it is being built, and a
// caller that wants a new picture asks for it afterwards.
void HDRPostProcessingDockWidget::resetVirtualDetail()
{
    {
        // Going from a preset back to index 0 would otherwise enter virtualDetailComboBoxChanged,
        // which starts a calculation in the middle of the reset.
        const QSignalBlocker blocker(m_pVirtualDetailComboBox);
        m_pVirtualDetailComboBox->setCurrentIndex(0);
    }
    for (GUI::CPushButton *button : m_pVirtualDetailCatButtons)
        button->setChecked(false);
    {
        // Blocked for the same reason: the slot of this list starts a calculation as well.
        const QSignalBlocker blocker(m_pVirtualDetailProtectComboBox);
        m_pVirtualDetailProtectComboBox->setCurrentIndex(0);
    }
    // Back to the middle position, unlike preset 0, which moves the sliders to 0. The next
    // material checked by hand thus shows an effect at once.
    for (HDRSlider *slider : m_pVirtualDetailSliders)
        slider->ResetToDefault();
    // Reads the buttons, so it has to follow their unchecking.
    updateVirtualDetailControls();
}

// ---- Slots

void HDRPostProcessingDockWidget::virtualDetailComboBoxChanged(int index)
{
    // Index 0, the user's own values, and -1 for no selection leave buttons and sliders as they
    // are; the update and the calculation below still run.
    if (index > 0) {
        // A separator made current reads as preset 0: everything off.
        const int preset = m_pVirtualDetailComboBox->currentData(Qt::UserRole).toInt();
        // A number outside the table falls back to row 0 instead of reading past its end.
        const auto &values = kPresets[preset >= 0 && preset < kPresetCount ? preset : 0];
        // Sets each button, checked or not, so that materials of the preset chosen before do not
        // remain.
        for (int bit = 0; bit < kCategoryCount; ++bit)
            m_pVirtualDetailCatButtons[bit]->setChecked((values.categories >> bit) & 1u);
        // Slider units become relative values by the slider's own maximum: for "Landschaft -
        // Berge" the strength is 120 / 200 = 0.6 and grey is 50 / 100 = 0.5.
        for (int i = 0; i < kSliderCount; ++i)
            m_pVirtualDetailSliders[i]->SetRelativeValue(float(values.positions[i]) / float(kSliders[i].maximum));
    }
    // Only now, as the visibility depends on the buttons just set.
    updateVirtualDetailControls();
    // One calculation for the whole preset.
    RecalculateAfterChange(ERecalculation::Paused);
}

// Common path for changes by hand, used by the sliders too. Unchecking the last material hides the
// settings but still calculates, because the structure has to leave the picture.
void HDRPostProcessingDockWidget::virtualDetailCatButtonClicked()
{
    // The values are the user's own now.
    {
        // Without the blocker the change of index would start a second calculation through
        // virtualDetailComboBoxChanged.
        const QSignalBlocker blocker(m_pVirtualDetailComboBox);
        m_pVirtualDetailComboBox->setCurrentIndex(0);
    }
    updateVirtualDetailControls();
    RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::virtualDetailSliderChanged()
{
    // Moving a slider departs from the preset just as a material button does, so the list has to
    // return to the user entry here too.
    virtualDetailCatButtonClicked();
}

// Leaves the preset list alone: presets hold no protection mask, so choosing one neither changes
// this setting nor is invalidated by it.
void HDRPostProcessingDockWidget::virtualDetailProtectComboBoxChanged(int)
{
    updateVirtualDetailControls();
    RecalculateAfterChange(ERecalculation::Paused);
}

// The button is enabled only while a material is checked. The reset itself blocks the signals of
// both lists, so the single calculation is the one requested here.
void HDRPostProcessingDockWidget::virtualDetailResetButtonClicked()
{
    resetVirtualDetail();
    RecalculateAfterChange(ERecalculation::Paused);
}
