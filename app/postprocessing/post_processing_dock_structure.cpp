// The structure assistant ("Struktur-Assistent"): a material class (landscape, old town,
// ... or sharpness, brightness, colour), four component weights of that class, a shared
// smoothing and a show-detection switch, handed to the settings of every preset box. The
// dock keeps the four weights per class so that returning to a class brings them back.
// The area is built hidden and no editing mode shows it; the batch window and the
// project reader set its class.

#include "postprocessing/post_processing_dock.h"

#include "postprocessing/presets_dock_link.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

// One row describes one class. The index i links a component's caption, groove end and colour with
// slider i. The strings in ends are hex digits without the leading #, which setStructureType adds,
// and they tint the slider only. The numbers in colours are a separate set that goes to the
// presets, so changing one does not change the other.
struct SStructureClass {
    const char *icon;
    const char *toolTip;
    const char *captions[4];
    const char *ends[4]; // groove end colours; null leaves the groove as it is
    uint32_t colours[4];
};

// The row index is the class number. It also selects the button in m_pStructureTypeButtons and the
// row in m_StructureRecoverValues, so a row can't be moved on its own. Rows 8 to 10 sit last
// because setStructureType hides the fourth slider for numbers above 7. QT_TRANSLATE_NOOP only
// marks the texts for extraction; the translation happens in the later tr() calls, whose context
// is the class name given here.
const SStructureClass kStructureClasses[11] = {
    {nullptr,
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ keiner"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer")},
     {nullptr, nullptr, nullptr, nullptr},
     {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {"StrukturTyp_01_Wiese",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Landschaft"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "organisch"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "blauer Himmel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Wolken/Nebel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"7fdf7f", "7f7fdf", "dfdfdf", "df7fdf"},
     {0x1FDF1F, 0x1F1FDF, 0xDFDFDF, 0xDF1FDF}},
    {"StrukturTyp_02_Altstadt",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Altstadt"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Himmel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Holz/Steine"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Beton/Wolken"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"7f7fdf", "dfaf7f", "dfdfdf", "df7fdf"},
     {0x1F1FDF, 0xDFAF1F, 0xDFDFDF, 0xDF1FDF}},
    {"StrukturTyp_03_Strand",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Strand"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Sand"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Wasser/Himmel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Wolken/Gischt"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"dfbf7f", "7f7fdf", "dfdfdf", "df7fdf"},
     {0xDFBF1F, 0x1F1FDF, 0xDFDFDF, 0xDF1FDF}},
    {"StrukturTyp_04_Blume",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Blumen"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Himmel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Blüten"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "organisch"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"7f7fdf", "df7f7f", "7fdf7f", "df7fdf"},
     {0x1F1FDF, 0xDF1F1F, 0x1FDF1F, 0xDF1FDF}},
    {"StrukturTyp_05_Wald",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Wald"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "grünes Laub"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Herbstlaub"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Himmel/Wolken"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"7fdf7f", "df9f7f", "7f7fdf", "df7fdf"},
     {0x1FDF1F, 0xDF5F1F, 0x1F1FDF, 0xDF1FDF}},
    {"StrukturTyp_06_Wuste",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Wüste"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Sand/Steine"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "organisch"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Himmel/Wolken"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"dfaf7f", "7fdf7f", "7f7fdf", "df7fdf"},
     {0xDF8F1F, 0x1FDF1F, 0x1F1FDF, 0xDF1FDF}},
    {"StrukturTyp_07_Schneeberg",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Schneeberge"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Schnee/Wolken"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "blauer Himmel"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "organisch"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "andere")},
     {"dfdfdf", "7f7fdf", "7fdf7f", "df7fdf"},
     {0xDFDFDF, 0x1F1FDF, 0x1FDF1F, 0xDF1FDF}},
    {"StrukturTyp_08_Sharpness",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Schärfe"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "hohe Schärfe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "mittlere Schärfe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "geringe Schärfe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer")},
     {"df7f7f", "7fdf7f", "7f7fdf", "dfdfdf"},
     {0xDF1F1F, 0x1FDF1F, 0x1F1FDF, 0x0F0F0F}},
    {"StrukturTyp_09_Luminanz",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Helligkeit"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Lichter"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Mitteltöne"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Schatten"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer")},
     {"dfdf7f", "bfbfbf", "7f7fdf", "dfdfdf"},
     {0xDFDF7F, 0xBFBFBF, 0x1F1F7F, 0x0F0F0F}},
    {"StrukturTyp_10_Saturation",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip Struktur Typ Farbe"),
     {QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "kräftige Farbe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "normale Farbe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "gringe Farbe"),
      QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "leer")},
     {"df7f7f", "afaf5f", "afafaf", "dfdfdf"},
     {0xDF1F1F, 0xDFDF7F, 0xAFAFAF, 0x0F0F0F}},
};

} // namespace

// Builds the widgets in the state of class 0: its button checked, the helper buttons disabled,
// sliders and separators hidden. The other structure functions use the button and slider pointers
// without checking them, so this has to run before any of them.
void HDRPostProcessingDockWidget::InitializeStructureDetection()
{
    // Read once while building, so the button sizes chosen from it stay fixed afterwards.
    const bool large = IsLargeScreen();
    auto *layout = new QVBoxLayout();
    m_pStructureGroupBox = new QGroupBox(tr("Struktur-Assistent"), this);
    m_pStructureGroupBox->setObjectName(QStringLiteral("m_pStructureGroupBox"));
    AddAreaBox(m_pStructureGroupBox);
    m_pStructureGroupBox->setToolTip(ToolTipText(tr("tooltip Struktur-Assistent")));
    // The box owns the layout from here on. Widgets added to it become children of the box,
    // although the separators and sliders are created with the dock as parent, so hiding the box
    // hides them too.
    m_pStructureGroupBox->setLayout(layout);

    const auto newButton = [this](const char *name, const char *icon, const QString &toolTip) {
        GUI::CPushButton *button = NewIconButton(icon, toolTip);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    // Makes the button for class n and files it under the same index, which is how the slot later
    // turns the sender back into a class number. Row 0 has no icon, so it passes an empty name and
    // shows a dash instead.
    const auto newClassButton = [&](int n) {
        const SStructureClass &c = kStructureClasses[n];
        GUI::CPushButton *button = NewIconButton(c.icon ? c.icon : "", tr(c.toolTip));
        button->setObjectName(QStringLiteral("m_pStructureTypeButton%1").arg(n));
        if (n == 0) {
            button->setText(tr("-"));
            button->setFixedSize(20, large ? 28 : 22);
        } else {
            button->setFixedHeight(large ? 32 : 22);
        }
        button->setCheckable(true);
        // Class 0 is the starting choice, so getStructureType has a checked button to find from
        // the beginning.
        button->setChecked(n == 0);
        // The clicked signal comes from a user's click or click(), not from setChecked(). That
        // lets setStructureType check and uncheck these buttons without running the slot again.
        connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::structureTypButtonClicked);
        m_pStructureTypeButtons[n] = button;
        return button;
    };

    auto *firstRow = new QHBoxLayout();
    firstRow->setAlignment(Qt::AlignVCenter);
    layout->addLayout(firstRow);
    for (int n = 0; n <= 5; ++n)
        firstRow->addWidget(newClassButton(n));
    m_pStructureShowButton =
        newButton("m_pStructureShowButton", "StructureShowDetection", tr("tooltip Struktur anzeigen"));
    m_pStructureShowButton->setFixedSize(20, large ? 28 : 22);
    m_pStructureShowButton->setCheckable(true);
    // Stays disabled until setStructureType gets a class other than 0, since class 0 has no
    // components to show.
    m_pStructureShowButton->setEnabled(false);
    // Shares the slot of the class buttons; the slot tells them apart by the sender.
    connect(m_pStructureShowButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::structureTypButtonClicked);
    firstRow->addWidget(m_pStructureShowButton);

    auto *secondRow = new QHBoxLayout();
    secondRow->setAlignment(Qt::AlignBottom);
    layout->addLayout(secondRow);
    m_pStructureToZeroButton =
        newButton("m_pStructureToZeroButton", "StrukturSetValue", tr("tooltip Struktur Typ Zero"));
    m_pStructureToFullButton =
        newButton("m_pStructureToFullButton", "StrukturSetValue", tr("tooltip Struktur Typ Full"));
    // Plain push buttons that trigger an action and hold no state. Like the show button they wait
    // for a class other than 0.
    for (GUI::CPushButton *button : {m_pStructureToZeroButton, m_pStructureToFullButton}) {
        button->setFixedSize(20, large ? 24 : 18);
        button->setCheckable(false);
        button->setEnabled(false);
    }
    connect(m_pStructureToZeroButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::structureTypToZeroButtonClicked);
    connect(m_pStructureToFullButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::structureTypToFullButtonClicked);
    secondRow->addWidget(m_pStructureToZeroButton);
    for (int n = 6; n <= 10; ++n)
        secondRow->addWidget(newClassButton(n));
    secondRow->addWidget(m_pStructureToFullButton);

    const auto newSeparator = [&] {
        auto *separator = new QWidget(this);
        layout->addWidget(separator);
        separator->setFixedHeight(2);
        separator->hide();
        separator->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("border: 1px solid #STYLE_BORDERCOLOR+1;")));
        return separator;
    };
    // Creates a slider, appends it to the layout and connects it to the common slot, so the order
    // of the calls below is the order on screen. The labels run from 0% to 100%, while the rest of
    // this code reads and writes relative values such as 0.25 or 1.0.
    const auto newSlider = [&](const QString &caption, const QString &gradient, const QString &toolTip) {
        auto *slider = new HDRSlider(this, caption, tr("0%"), tr("100%"), QStringLiteral("%"), 0, 100, 10, 1, false,
                                     gradient, false, 1);
        slider->setToolTip(ToolTipText(toolTip));
        layout->addWidget(slider);
        SetKeyInterval(slider);
        connect(slider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::structureSliderChanged);
        return slider;
    };

    m_pStructureSeparator1 = newSeparator();
    // The blank caption and grey gradient are placeholders; setStructureType replaces both when a
    // class is set.
    for (int i = 0; i < 4; ++i) {
        HDRSlider *slider = newSlider(QStringLiteral(" "), QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"),
                                      tr("tooltip Struktur Slider"));
        slider->setObjectName(QStringLiteral("m_pStructureValueSlider%1").arg(i + 1));
        slider->SetRelativeValue(1.0f);
        slider->hide();
        m_pStructureValueSliders[i] = slider;
    }
    m_pStructureSeparator2 = newSeparator();
    m_pStructureSmoothSlider =
        newSlider(tr("Glättung"),
                  QStringLiteral("stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #3f3f3f, stop:0.18 #bfbfbf, stop:0.26 "
                                 "#3f3f3f, stop:0.35 #bfbfbf, stop:0.45 #3f3f3f, stop:0.56 #bfbfbf, stop:0.68 "
                                 "#3f3f3f, stop:0.82 #bfbfbf, stop:1 #3f3f3f"),
                  tr("tooltip Struktur Glättung Slider"));
    m_pStructureSmoothSlider->setObjectName(QStringLiteral("m_pStructureSmoothSlider"));
    // Start value and default are set to the same 0.25. Smoothing is shared by the classes, so it
    // has no place in m_StructureRecoverValues.
    m_pStructureSmoothSlider->SetRelativeValue(0.25f);
    m_pStructureSmoothSlider->SetDefaultValueRel(0.25f);
    m_pStructureSmoothSlider->hide();

    // A class that has not been visited yet therefore opens with its four weights at full, the
    // same as the sliders' start value.
    for (auto &row : m_StructureRecoverValues)
        for (float &value : row)
            value = 1.0f;
    // The same value as the colours of class 0 in the table, so the parameters agree with the
    // checked button even before setStructureType has run.
    for (uint32_t &colour : m_StructureColors)
        colour = 0xFFFFFF;
    m_pStructureGroupBox->hide();
}

// Derives the class from the buttons; there is no separate member for it. With no button checked
// the result is 0, and with several checked the highest number wins. During a click from class 5
// to class 2 both are checked and this returns 5, which is why the click slot goes by the sender
// instead.
int HDRPostProcessingDockWidget::getStructureType() const
{
    int checked = 0;
    for (int n = 0; n < kStructureClassCount; ++n)
        if (m_pStructureTypeButtons[n]->isChecked())
            checked = n;
    return checked;
}

// Switches the display to class n: checked button, enabled helpers, visible sliders, captions,
// grooves and m_StructureColors. It neither loads or stores weights nor informs the presets nor
// recalculates, so a caller that needs those has to do them itself.
void HDRPostProcessingDockWidget::setStructureType(int n)
{
    // Exclusive choice is kept by hand here. It also covers a click on the class already chosen:
    // the click unchecks that button, and it is checked again below.
    for (GUI::CPushButton *button : m_pStructureTypeButtons)
        button->setChecked(false);
    // A number outside the table leaves every class button unchecked and the sliders, colours and
    // helper buttons as they were. getStructureType then reports 0.
    if (n < 0 || n >= kStructureClassCount)
        return;
    const SStructureClass &c = kStructureClasses[n];
    const bool chosen = n != 0;
    // The button is disabled for class 0, so a checked state left over from the previous class
    // could not be switched off by the user and would still be handed on.
    if (!chosen)
        m_pStructureShowButton->setChecked(false);
    for (GUI::CPushButton *button : {m_pStructureShowButton, m_pStructureToZeroButton, m_pStructureToFullButton})
        button->setEnabled(chosen);
    m_pStructureTypeButtons[n]->setChecked(true);
    m_pStructureSeparator1->setVisible(chosen);
    m_pStructureSeparator2->setVisible(chosen);
    m_pStructureSmoothSlider->setVisible(chosen);
    for (int i = 0; i < 4; ++i) {
        // The sharpness, brightness and colour classes have three components.
        m_pStructureValueSliders[i]->setVisible(chosen && (i < 3 || n <= 7));
        // Also done for hidden sliders, so caption and groove match the class whenever a slider is
        // shown. For the first component of class 1 the gradient becomes "stop:0 #3f3f3f, stop:1
        // #7fdf7f".
        m_pStructureValueSliders[i]->SetLabelText(tr(c.captions[i]));
        m_pStructureValueSliders[i]->SetGrooveGradient(
            c.ends[i] ? QStringLiteral("stop:0 #3f3f3f, stop:1 #%1").arg(QLatin1String(c.ends[i])) : QString());
        // HandOnStructureParameters reads these, so this function has to run before the new class
        // is handed on.
        m_StructureColors[i] = c.colours[i];
    }
}

// Puts given relative values into the five sliders without side effects. The weights are not
// copied to m_StructureRecoverValues, and neither the presets nor the calculation hear of them;
// that is left to the caller.
void HDRPostProcessingDockWidget::setStructureSliders(float smoothing, float value1, float value2, float value3,
                                                      float value4)
{
    const float values[4] = {value1, value2, value3, value4};
    {
        // Without the blocker, valueUpdated could run structureSliderChanged while the other
        // sliders still hold old values, and so store and hand on a mixture. The blocker ends with
        // its scope, so later changes by the user are reported again.
        const QSignalBlocker blocker(m_pStructureSmoothSlider);
        m_pStructureSmoothSlider->SetRelativeValue(smoothing);
    }
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker blocker(m_pStructureValueSliders[i]);
        m_pStructureValueSliders[i]->SetRelativeValue(values[i]);
    }
}

// Saves the four weights under the given class. The index is not checked and has to lie within the
// class range, as the results of getStructureType do. A hidden fourth slider is saved as well.
void HDRPostProcessingDockWidget::StoreStructureValues(int structureClass)
{
    for (int i = 0; i < 4; ++i)
        m_StructureRecoverValues[structureClass][i] = m_pStructureValueSliders[i]->GetRelativeValue();
}

// Collects the parameters from the widgets and m_StructureColors, while the class comes from the
// argument. They fit together only if setStructureType was last called with that same class. The
// table's colours have at most 24 bits, so 0xFFFFFF becomes 16777215 and the conversion to int
// loses nothing.
void HDRPostProcessingDockWidget::HandOnStructureParameters(int structureClass)
{
    // Without a presets dock there is no receiver, and the values simply stay in the sliders.
    if (!m_pPresetsDock)
        return;
    m_pPresetsDock->setStructureParameters(
        structureClass, m_pStructureSmoothSlider->GetRelativeValue(), m_pStructureValueSliders[0]->GetRelativeValue(),
        m_pStructureValueSliders[1]->GetRelativeValue(), m_pStructureValueSliders[2]->GetRelativeValue(),
        m_pStructureValueSliders[3]->GetRelativeValue(), m_pStructureShowButton->isChecked(), int(m_StructureColors[0]),
        int(m_StructureColors[1]), int(m_StructureColors[2]), int(m_StructureColors[3]));
}

// Serves the class buttons and the show button. Going from class 2 to class 5, the click has
// already checked button 5 while button 2 is still checked: the weights are stored in row 2, row 5
// is loaded into the sliders, and setStructureType(5) unchecks button 2. The show button skips all
// that and only hands on its new state.
void HDRPostProcessingDockWidget::structureTypButtonClicked()
{
    QObject *clicked = sender();
    // Final for the show button, which leaves the class alone. For a class button it is replaced
    // below by the index of the sender.
    int newClass = getStructureType();
    int previousClass = -1;
    for (int n = 0; n < kStructureClassCount; ++n)
        if (m_pStructureTypeButtons[n] != clicked && m_pStructureTypeButtons[n]->isChecked())
            previousClass = n;
    if (previousClass < 0)
        previousClass = newClass;

    // Storing has to come before loading, because both use the same four sliders and loading
    // overwrites the weights of the class being left.
    if (clicked != m_pStructureShowButton) {
        StoreStructureValues(previousClass);
        for (int n = 0; n < kStructureClassCount; ++n)
            if (m_pStructureTypeButtons[n] == clicked)
                newClass = n;
        for (int i = 0; i < 4; ++i)
            m_pStructureValueSliders[i]->SetRelativeValue(m_StructureRecoverValues[newClass][i]);
        setStructureType(newClass);
    }
    // Comes last because it reads the sliders and colours that the steps above have just changed.
    HandOnStructureParameters(newClass);
    // While the detection is shown, every change is seen at once.
    RecalculateAfterChange(m_pStructureShowButton->isChecked() ? ERecalculation::Unpaused : ERecalculation::Paused);
}

// Runs for the four weights and for the smoothing slider alike. Storing on each change keeps the
// row of the current class up to date; for the smoothing slider it merely writes the same weights
// again.
void HDRPostProcessingDockWidget::structureSliderChanged()
{
    const int structureClass = getStructureType();
    StoreStructureValues(structureClass);
    HandOnStructureParameters(structureClass);
    RecalculateAfterChange(ERecalculation::Paused);
}

// Moves the four weights together and leaves the smoothing alone. The new weights are not stored
// explicitly here; leaving for another class saves them from the sliders.
void HDRPostProcessingDockWidget::SetStructureValuesTo(float position)
{
    // Avoids a recalculation when nothing would change. Weights of 1, 1, 0.4 and 1 with position 1
    // fail at the third, so all four are set. For position 0 the test has to be equality, since
    // any weight from 0 upwards would pass "at least 0". A hidden fourth slider counts too.
    bool allThere = true;
    for (const HDRSlider *slider : m_pStructureValueSliders)
        allThere = allThere &&
                   (position > 0.0f ? slider->GetRelativeValue() >= position : slider->GetRelativeValue() == position);
    if (allThere)
        return;
    for (HDRSlider *slider : m_pStructureValueSliders)
        slider->SetRelativeValue(position);
    HandOnStructureParameters(getStructureType());
    RecalculateAfterChange(ERecalculation::Paused);
}

// The button is enabled only while a class other than 0 is set, so a click here applies to the
// weights of that class.
void HDRPostProcessingDockWidget::structureTypToZeroButtonClicked()
{
    SetStructureValuesTo(0.0f);
}

void HDRPostProcessingDockWidget::structureTypToFullButtonClicked()
{
    SetStructureValuesTo(1.0f);
}
