// The parameter pages of the catalogue operators, and the values of the stack entries:
// a new entry takes the defaults of its operator's controls, selecting a row loads its
// entry into them, a change of a control is written back into the selected entry, and a
// reset puts both back to the defaults. All rows of one operator share its page.

#include "postprocessing/post_processing_dock.h"

#include "foundation/blend_mode_choice.h"

#include "postprocessing/operator_lists.h"
#include "postprocessing/position_picker.h"

#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomElement>
#include <QDomNodeList>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The attribute text itself is the translation key in the "PPOperators.xml" context. Qt gives the
// key back when no translation is loaded, so an untranslated operator shows the text of its
// catalogue.
QString Translated(const QDomElement &element, const char *attribute)
{
    return QCoreApplication::translate("PPOperators.xml",
                                       element.attribute(QLatin1String(attribute)).toUtf8().constData());
}

// An element without a "version" reads as 0 and passes, while one without "visible" is hidden. A
// hidden element still gets its controls, because their place in the lists decides which parameter
// record belongs to them.
bool Shown(const QDomElement &element)
{
    return element.attribute(QStringLiteral("visible")) == QLatin1String("1") &&
           element.attribute(QStringLiteral("version")).toInt() <= 2;
}

// A missing or malformed attribute gives 0, since toFloat reports failure that way, and the
// decimal point is read the same in any system language.
float Number(const QDomElement &element, const char *attribute)
{
    return element.attribute(QLatin1String(attribute)).toFloat();
}

// elementsByTagName walks the whole subtree of the operator in document order. That order becomes
// the order of the controls and so of the parameter records, so reordering elements of one name in
// a catalogue changes which record each control edits.
QList<QDomElement> ElementsNamed(const QDomElement &op, const char *name)
{
    QList<QDomElement> elements;
    const QDomNodeList nodes = op.elementsByTagName(QLatin1String(name));
    for (int i = 0; i < nodes.size(); ++i)
        elements.append(nodes.at(i).toElement());
    return elements;
}

// A picker's 256 values differ from the record's first `count` values; NaN differs.
bool PickerValuesDiffer(const float *table, const float *values, int count)
{
    // The comparison is exact, without the tolerance the slider and the layer effect use, so the
    // smallest move of a point counts as a change.
    for (int i = 0; i < count; ++i)
        if (!(table[i] == values[i]))
            return true;
    return false;
}

} // namespace

void HDRPostProcessingDockWidget::fillBlendModeComboBox(QComboBox *combo)
{
    FillBlendModeComboBox(combo);
}

// ---- Building the pages

void HDRPostProcessingDockWidget::AddParameterPage(const SPPOperator &record, const QDomElement &op,
                                                   SCatalogueTimings &timings)
{
    // The page is only an empty box here; its controls are made by BuildParameterControls when
    // ParameterWidgets first asks for them. The two lists grow together, and the same index also
    // picks the record in m_OperatorCatalogue, so pages must be added in catalogue order.
    auto *page = new QGroupBox(record.Name);
    m_pParameterStack->addWidget(page);
    m_ParameterPages.append({page, op, false});
    m_ParameterWidgets.append(SParameterWidgets());
    static const char *const names[SCatalogueTimings::eKinds] = {"combo", "geometry", "slider", "spline",
                                                                 "line",  "position", "color"};
    // The counts come from the elements, not from controls, as no control exists yet. The names
    // are indexed by kind and must keep the order of the enumeration.
    for (int kind = 0; kind < SCatalogueTimings::eKinds; ++kind)
        timings.counts[kind] += int(ElementsNamed(op, names[kind]).size());
    // The texture loader loads what a texture slider may choose, whether or not its page
    // is ever shown. Addon catalogues may give any range: only the slots that exist are
    // walked.
    for (const QDomElement &element : ElementsNamed(op, "slider")) {
        if (element.attribute(QStringLiteral("hastexture")) != QLatin1String("1"))
            continue;
        // With min -3 and max 5 the slots 0 to 5 are marked. A max beyond the table ends at
        // MP_TEXTURE_SLOTS - 1, a missing max reads as 0, and a min above the max marks nothing.
        const int lastSlot = std::min(element.attribute(QStringLiteral("max")).toInt(), MP_TEXTURE_SLOTS - 1);
        for (int slot = std::max(element.attribute(QStringLiteral("min")).toInt(), 0); slot <= lastSlot; ++slot)
            MP_UI_SetTextureNeeded(slot, 1);
    }
}

// Gives the controls of one catalogue index, building them on the first request, so any reader may
// be the one that pays for the page. The reference points into m_ParameterWidgets and should not
// be kept across AddParameterPage, which appends to that list.
const SParameterWidgets &HDRPostProcessingDockWidget::ParameterWidgets(int index) const
{
    // Building fills a cache and leaves the catalogue as it is, which is why a const method may
    // start it; NewStackEntry, itself const, depends on this.
    if (!m_ParameterPages[index].Built)
        const_cast<HDRPostProcessingDockWidget *>(this)->BuildParameterControls(index);
    return m_ParameterWidgets[index];
}

// Turns the operator's elements into controls, one kind after the other, and records them in lists
// by kind. The position in such a list is what ties a control to its parameter record, so hidden
// elements get controls as well. It is meant to run once per page, through ParameterWidgets.
void HDRPostProcessingDockWidget::BuildParameterControls(int index)
{
    SParameterPage &entry = m_ParameterPages[index];
    // Set before any control exists: a ParameterWidgets call for this page during the build then
    // gets the still empty set instead of starting a second build. A page that is gone is not
    // tried again either and keeps the empty set.
    entry.Built = true;
    QGroupBox *page = entry.Page;
    if (!page)
        return;
    const QDomElement op = entry.Element;
    SCatalogueTimings &timings = m_LateControlTimings;
    const int extra = ExtraWidth();
    const bool large = IsLargeScreen();
    const int screenWidth = MP_UI_GetScreenWidth();
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The top margin is 0 below a screen width of 2560, 4 from 2560 on and 8 from 3840 on, as each
    // of the two tests adds one step of 4.
    layout->setContentsMargins(9, 4 * ((screenWidth >= 2560 ? 1 : 0) + (screenWidth >= 3840 ? 1 : 0)), 10, 11);
    layout->addSpacing(5);
    SParameterWidgets widgets;

    // Each element name is built and timed as a whole, in this order.
    const auto timed = [&](int kind, const char *name, const auto &build) {
        // The time of a kind includes the search for its elements. It goes into
        // m_LateControlTimings, apart from the timings AddParameterPage was given.
        const double stamp = MP_GetTimeStamp();
        for (const QDomElement &element : ElementsNamed(op, name)) {
            build(element, Shown(element));
            ++timings.counts[kind];
        }
        timings.ms[kind] += MP_GetElapsedMs(stamp);
    };
    // Makes what all picker kinds have in common and leaves the default values to the caller,
    // because each kind reads other attributes. A picker that is not shown is also disabled, but
    // stays in the layout and in its list.
    const auto newPicker = [&](int mode, const QDomElement &element, bool shown, int group = 0) {
        auto *picker = new HDRPositionPicker(mode, Translated(element, "name"), page, group);
        picker->setFixedWidth(extra + 230);
        layout->addWidget(picker);
        picker->setToolTip(ToolTipText(Translated(element, "tooltip")));
        picker->setVisible(shown);
        picker->setEnabled(shown);
        connect(picker, &HDRPositionPicker::valueUpdated, this, &HDRPostProcessingDockWidget::parameterValueChanged);
        return picker;
    };

    // Only these two kinds need a flag for the note at the end. For the others a control in the
    // list is enough to suppress the note, even a hidden one.
    bool comboShown = false;
    bool geometryShown = false;
    timed(SCatalogueTimings::eCombo, "combo", [&](const QDomElement &element, bool shown) {
        comboShown = comboShown || shown;
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        const int height = large ? 32 : 24;
        // The browser button exists only for a shown element, while the combo box and the opacity
        // box are made in any case, as they stand for a record.
        if (shown) {
            GUI::CPushButton *browser = NewIconButton("HDRBrowser", tr("Tooltip LayerMode Browser Button"));
            browser->setFixedSize(32, large ? 32 : 26);
            browser->setFlat(true);
            browser->setObjectName(QStringLiteral("layerModeBrowserButton"));
            connect(browser, &QPushButton::clicked, this,
                    &HDRPostProcessingDockWidget::layermodeTypBrowserButtonClicked);
            row->addWidget(browser);
        }
        auto *combo = new GUI::CComboBox(page);
        auto *opacity = new GUI::CDoubleSpinBox(page);
        row->addWidget(combo);
        row->addWidget(opacity);
        // A hidden combo box stays without rows, so its currentData is invalid and reads as mode
        // 0, and loading an entry walks over no rows.
        if (shown) {
            fillBlendModeComboBox(combo);
            combo->setToolTip(ToolTipText(Translated(element, "tooltip")));
            combo->setMaxVisibleItems(combo->count());
            // The product is formed before the division, since 45 / 60 alone would be 0 in
            // integers. An extra width of 60 gives the combo box 45 + 136 = 181 and the opacity
            // box 13 + 55 = 68.
            combo->setFixedSize(extra * 45 / 60 + 136, height);
            combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            opacity->setToolTip(ToolTipText(tr("Tooltip LayerEffekt SpinBox")));
            opacity->setFixedSize(extra * 13 / 60 + 55, height);
            opacity->setDecimals(0);
            opacity->setRange(0.0, 100.0);
            opacity->setSingleStep(10.0);
            opacity->setAccelerated(true);
            opacity->setValue(100.0);
            opacity->setSuffix(QStringLiteral("%"));
            opacity->setContextMenuPolicy(Qt::NoContextMenu);
            // Without keyboard tracking, typing 50 reports one change when the input is finished,
            // instead of a first one for 5 that would ask for a result of its own.
            opacity->setKeyboardTracking(false);
        } else {
            combo->hide();
            opacity->hide();
        }
        // Connected after the rows and the 100 % are set, so that filling the controls does not
        // run the slots and write into the selected entry.
        connect(combo, &QComboBox::currentIndexChanged, this, &HDRPostProcessingDockWidget::parameterValueChanged);
        connect(opacity, &QDoubleSpinBox::valueChanged, this, &HDRPostProcessingDockWidget::opactiySpinBoxValueChanged);
        // Both lists grow in the same step: the combo box and the opacity box at one index edit
        // the same record, and the readers use one index for both.
        widgets.BlendModeCombos.append(combo);
        widgets.OpacitySpinBoxes.append(opacity);
    });
    timed(SCatalogueTimings::eGeometry, "geometry", [&](const QDomElement &element, bool shown) {
        geometryShown = geometryShown || shown;
        HDRPositionPicker *picker = newPicker(HDRPositionPicker::eGeometry, element, shown);
        // Shapes are edited in the geometry painter; the page shows only the buttons.
        picker->hide();
        // 128 points of x and y make up the 256 values of a geometry record, the same layout
        // LoadEntryIntoControls reads back.
        for (unsigned n = 0; n < 128; ++n)
            picker->setStoredPosition(0.0f, 0.0f, n);
        picker->applyPositions(false);
        widgets.GeometryPickers.append(picker);
        // For a hidden element the pointers stay null but are appended all the same, which keeps
        // the button lists at the same index as GeometryPickers. Code that walks the button lists
        // has to allow for null.
        QPushButton *buttons[5] = {};
        if (shown) {
            auto *row = new QHBoxLayout();
            layout->addLayout(row);
            const int height = large ? 40 : 32;
            const struct {
                const char *icon;
                QString toolTip;
                int width;
                Qt::Alignment alignment;
            } specs[5] = {
                {"GeometryEdit", tr("Tooltip GeometryButton Select"), extra / 8 + 52, Qt::AlignLeft},
                {"GeometryCopy", tr("Tooltip GeometryButtonCopy Select"), extra / 8 + 32, Qt::AlignRight},
                {"GeometryPaste", tr("Tooltip GeometryButtonPaste Select"), extra / 8 + 32, Qt::AlignLeft},
                {"GeometryPreset", tr("Tooltip GeometryButtonPreset Select"), extra / 8 + 32, Qt::AlignHCenter},
                {"GeometryDelete", tr("Tooltip GeometryButtonClear Select"), extra / 8 + 40, Qt::AlignRight},
            };
            // The five buttons share one slot and differ in their object name, which is the icon
            // name from the table.
            for (int b = 0; b < 5; ++b) {
                buttons[b] = NewIconButton(specs[b].icon, specs[b].toolTip);
                buttons[b]->setParent(page);
                buttons[b]->setFixedSize(specs[b].width, height);
                row->addWidget(buttons[b], 0, specs[b].alignment | Qt::AlignVCenter);
                buttons[b]->setObjectName(QLatin1String(specs[b].icon));
                connect(buttons[b], &QPushButton::clicked, this, &HDRPostProcessingDockWidget::geometryButtonPressed);
            }
            // The page may be built after a shape was copied, so the paste button takes over the
            // present state rather than starting disabled.
            buttons[2]->setEnabled(m_bGeometryCopied);
        }
        widgets.GeometryEditButtons.append(buttons[0]);
        widgets.GeometryCopyButtons.append(buttons[1]);
        widgets.GeometryPasteButtons.append(buttons[2]);
        widgets.GeometryPresetButtons.append(buttons[3]);
        widgets.GeometryDeleteButtons.append(buttons[4]);
    });
    timed(SCatalogueTimings::eSlider, "slider", [&](const QDomElement &element, bool shown) {
        auto *row = new QHBoxLayout();
        layout->addLayout(row);
        const int buttonWidth = large ? 22 : 14;
        const bool texture = element.attribute(QStringLiteral("hastexture")) == QLatin1String("1");
        const int minimum = element.attribute(QStringLiteral("min")).toInt();
        const int maximum = element.attribute(QStringLiteral("max")).toInt();
        GUI::CPushButton *button = nullptr;
        if (texture) {
            button = NewIconButton(large ? "TextureSelect_150"
                                         : (screenWidth >= 2560 ? "TextureSelect_100" : "TextureSelect_050"),
                                   tr("Tooltip SliderButton Texture Select"));
            button->setFixedHeight(large ? 48 : 40);
            button->setObjectName(QStringLiteral("textureButton"));
            connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::textureButtonPressed);
        } else {
            button = NewIconButton("Play", tr("Tooltip SliderButton Realtime Preview"));
            button->setFixedSize(buttonWidth, large ? 22 : 18);
            button->setObjectName(QStringLiteral("playButton"));
            connect(button, &QPushButton::clicked, this, &HDRPostProcessingDockWidget::sliderButtonPressed);
        }
        button->setParent(page);
        button->setVisible(shown);
        row->addWidget(button);
        // The grating is raised to at least 0 before the cast, as -1 would otherwise turn into
        // 4294967295. The text "min" and "max" hold the range in the slider's unit, whereas
        // "default" below is relative.
        auto *slider =
            new HDRSlider(page, Translated(element, "name"), Translated(element, "low"), Translated(element, "high"),
                          element.attribute(QStringLiteral("unit")), minimum, maximum, 5,
                          unsigned(std::max(0, element.attribute(QStringLiteral("grating")).toInt())), false,
                          Translated(element, "style"), false, 1);
        // The slider gives up the width of a play button, so both together take extra + 224: with
        // no extra width and a button of 14 the slider gets 210.
        slider->setFixedWidth(extra - buttonWidth + 224);
        slider->setToolTip(ToolTipText(Translated(element, "tooltip")));
        // A texture slider only carries the chosen texture number; its button stands in.
        slider->setVisible(shown && !texture);
        // The fraction is set twice for two readers: the relative value is what the slider shows
        // now, the default is what NewStackEntry and resetOperator fetch later, after the user may
        // have moved the slider.
        const float fraction = Number(element, "default");
        slider->SetRelativeValue(fraction);
        slider->SetDefaultValueRel(fraction);
        // LoadEntryIntoControls reports this flag to its caller when the slider receives a value.
        slider->m_bIsRadius = element.attribute(QStringLiteral("isradius")) == QLatin1String("1");
        row->addWidget(slider);
        connect(slider, &HDRSlider::valueUpdated, this, &HDRPostProcessingDockWidget::parameterValueChanged);
        widgets.Sliders.append(slider);
        widgets.SliderButtons.append(button);
    });
    timed(SCatalogueTimings::eLine, "line", [&](const QDomElement &element, bool shown) {
        HDRPositionPicker *picker = newPicker(HDRPositionPicker::eLine, element, shown);
        // The ends of the line are points 0 and 1, which a record holds as its values 0 to 3.
        picker->setStoredPosition(Number(element, "x1"), Number(element, "y1"), 0);
        picker->setStoredPosition(Number(element, "x2"), Number(element, "y2"), 1);
        picker->applyPositions(false);
        widgets.LinePickers.append(picker);
    });
    timed(SCatalogueTimings::ePosition, "position", [&](const QDomElement &element, bool shown) {
        HDRPositionPicker *picker = newPicker(HDRPositionPicker::ePoint, element, shown);
        picker->setPositionType(int(element.attribute(QStringLiteral("type")).toUInt()));
        picker->setStoredPosition(Number(element, "x"), Number(element, "y"), 0);
        picker->applyPositions(false);
        widgets.PositionPickers.append(picker);
    });
    timed(SCatalogueTimings::eSpline, "spline", [&](const QDomElement &element, bool shown) {
        const int group = int(element.attribute(QStringLiteral("category")).toUInt());
        HDRPositionPicker *picker = newPicker(HDRPositionPicker::eCurve, element, shown, group);
        // A missing "default" or "category" reads as 0, so such a spline starts with preset 0 of
        // group 0.
        picker->setCurvePreset(group, int(element.attribute(QStringLiteral("default")).toUInt()));
        picker->setCurveColor(int(element.attribute(QStringLiteral("color")).toUInt()));
        widgets.SplinePickers.append(picker);
    });
    timed(SCatalogueTimings::eColor, "color", [&](const QDomElement &element, bool shown) {
        HDRPositionPicker *picker = newPicker(HDRPositionPicker::eColor, element, shown);
        picker->setDefaultColor(Number(element, "r"), Number(element, "g"), Number(element, "b"));
        picker->applyPositions(false);
        widgets.ColorPickers.append(picker);
    });

    if (widgets.Sliders.isEmpty() && widgets.LinePickers.isEmpty() && widgets.PositionPickers.isEmpty() &&
        widgets.SplinePickers.isEmpty() && widgets.ColorPickers.isEmpty() && !comboShown && !geometryShown) {
        auto *note = new QLabel(tr("keine Parameter verfügbar"), page);
        note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        note->setStyleSheet(QStringLiteral("font: italic"));
        note->setFixedSize(extra + 233, 15);
        layout->addWidget(note);
    }
    // The pickers that show the image follow its size, as those built before did when
    // the set was given; colours have no image.
    if (m_bPickersFollowImage)
        for (const auto *pickers :
             {&widgets.PositionPickers, &widgets.LinePickers, &widgets.SplinePickers, &widgets.GeometryPickers})
            for (HDRPositionPicker *picker : *pickers) {
                picker->fitToImage();
                picker->setPostProcessing(m_pPostProcessing);
            }
    // The set is stored in one piece at the end, so other code sees either no controls of this
    // page or all of them.
    m_ParameterWidgets[index] = widgets;
}

// Prints one line for each kind after the two lines for reading the catalogue. The labels are
// indexed by kind and the order table sets the sequence of the lines.
void HDRPostProcessingDockWidget::PrintCatalogueTimings(const SCatalogueTimings &timings, double initMs, int examined,
                                                        double baseMs, int accepted)
{
    static const char *const labels[SCatalogueTimings::eKinds] = {" eCOMBO  ", " eGEO    ", " eSLIDER ", " eSPLINE ",
                                                                  " eLINE   ", " ePOS    ", " eCOLOR  "};
    static const int order[SCatalogueTimings::eKinds] = {
        SCatalogueTimings::eCombo, SCatalogueTimings::eGeometry, SCatalogueTimings::eSlider, SCatalogueTimings::eSpline,
        SCatalogueTimings::eLine,  SCatalogueTimings::ePosition, SCatalogueTimings::eColor};
    std::printf(" init    %d ms (%d)\n", int(initMs), examined);
    std::printf(" base    %d ms (%d)\n", int(baseMs), accepted);
    double total = initMs + baseMs;
    for (int kind : order) {
        std::printf("%s%d ms (%d)\n", labels[kind], int(timings.ms[kind]), timings.counts[kind]);
        // The total adds the unrounded times while each line cuts off its fraction. Two kinds of
        // 0.6 ms each print 0 and 0 but add 1.2 to the total, so the lines need not sum up to it.
        total += timings.ms[kind];
    }
    std::printf(" total   %d ms\n", int(total));
    // Output to a file or pipe is buffered, and without the flush the table could appear much
    // later.
    std::fflush(stdout);
}

// ---- Values of the stack entries

SPPOperator HDRPostProcessingDockWidget::NewStackEntry(int index) const
{
    // Copies the catalogue record and replaces its parameters with one record per control:
    // sliders, positions, lines, splines, colours, layer effects, geometries.
    // parameterValueChanged finds a record by counting in exactly this order, so a change here has
    // to be made there too.
    SPPOperator entry = m_OperatorCatalogue[index];
    entry.bActive = true;
    entry.Parameters.clear();
    const SParameterWidgets &widgets = ParameterWidgets(index);
    // The reference is good only until the next append, which may move the records; the callers
    // below use it up within one statement.
    const auto append = [&entry](uint32_t kind) -> SPPParameter & {
        entry.Parameters.append(SPPParameter());
        entry.Parameters.back().eType = kind;
        return entry.Parameters.back();
    };
    for (HDRSlider *slider : widgets.Sliders)
        append(eSLIDER).pfValues[0] = slider->GetDefaultValueRel();
    const struct {
        const SParameterWidgets::List<HDRPositionPicker> &pickers;
        uint32_t kind;
    } pickerKinds[] = {{widgets.PositionPickers, ePOS},
                       {widgets.LinePickers, eLINE},
                       {widgets.SplinePickers, eSPLINE},
                       {widgets.ColorPickers, eCOLOR}};
    for (const auto &k : pickerKinds)
        for (HDRPositionPicker *picker : k.pickers)
            picker->copyPositions(append(k.kind).pfValues);
    // Value 0 of a layer effect is the mode and value 1 the opacity in percent, so a new entry
    // starts fully opaque.
    for (int i = 0; i < widgets.BlendModeCombos.size(); ++i)
        append(eCOMBO).pfValues[1] = 100.0f;
    for (HDRPositionPicker *picker : widgets.GeometryPickers)
        picker->copyPositions(append(eGEO).pfValues);
    // Held as a preset or project file holds them, as the controls' edits are, so that a
    // saved file or undo point gives back the result shown now.
    for (SPPParameter &parameter : entry.Parameters)
        for (float &value : parameter.pfValues)
            value = PP_DecodePresetValue(PP_EncodePresetValue(value));
    return entry;
}

// Matches by kind: the k-th record of a kind goes to the k-th control of that kind, whatever
// records of other kinds lie between. Surplus records are ignored, and controls without a record
// keep what they showed. The result is true when a radius slider received a value.
bool HDRPostProcessingDockWidget::LoadEntryIntoControls(int index, const SPPOperator &entry)
{
    const SParameterWidgets &widgets = ParameterWidgets(index);
    int counters[7] = {};
    bool hasRadius = false;
    for (const SPPParameter &parameter : entry.Parameters) {
        // A type past eGEO has neither a counter nor a control and must be left out before it is
        // used as an index into the counters.
        if (parameter.eType > eGEO)
            continue;
        const int k = counters[parameter.eType]++;
        const float *v = parameter.pfValues;
        const auto picker = [k](const SParameterWidgets::List<HDRPositionPicker> &list) {
            return k < list.size() ? list[k] : nullptr;
        };
        switch (parameter.eType) {
        case eSLIDER:
            if (k < widgets.Sliders.size()) {
                widgets.Sliders[k]->InitRelativeValue(v[0]);
                hasRadius = hasRadius || widgets.Sliders[k]->m_bIsRadius;
            }
            break;
        case ePOS:
            if (HDRPositionPicker *p = picker(widgets.PositionPickers)) {
                p->setPosition(v[0], v[1], 0);
                p->updateLabel();
            }
            break;
        case eSPLINE:
            if (HDRPositionPicker *p = picker(widgets.SplinePickers)) {
                // Six points of x and y, the 12 values that parameterValueChanged compares for a
                // spline.
                for (unsigned n = 0; n < 6; ++n)
                    p->setPosition(v[2 * n], v[2 * n + 1], n);
                p->updateLabel();
                p->syncPresetComboBox();
            }
            break;
        case eCOLOR:
            if (HDRPositionPicker *p = picker(widgets.ColorPickers)) {
                // The colour lies in values 2 to 4 of the record, behind a pair of values that is
                // not used here. This is why five values are compared for a colour.
                p->setColor(v[2], v[3], v[4]);
                p->updateLabel();
            }
            break;
        case eLINE:
            if (HDRPositionPicker *p = picker(widgets.LinePickers)) {
                p->setPosition(v[0], v[1], 0);
                p->setPosition(v[2], v[3], 1);
                p->updateLabel();
            }
            break;
        case eCOMBO:
            if (k < widgets.BlendModeCombos.size()) {
                GUI::CComboBox *combo = widgets.BlendModeCombos[k];
                {
                    // A stored mode no row carries leaves the last row current.
                    const QSignalBlocker blocker(combo);
                    // The signals must stay blocked while the rows are tried. Otherwise each step
                    // would reach parameterValueChanged, which writes the mode of that row into
                    // the selected entry; if that is the entry being loaded, v[0] changes under
                    // the search and row 0 would match.
                    for (int row = 0; row < combo->count(); ++row) {
                        combo->setCurrentIndex(row);
                        if (combo->itemData(row, Qt::UserRole).toInt() == int(v[0]))
                            break;
                    }
                }
                combo->repaint();
                // A shown box has no decimals, so a stored 33.4 appears as 33. With the signal
                // blocked the entry keeps its 33.4 until the user edits the value.
                const QSignalBlocker blocker(widgets.OpacitySpinBoxes[k]);
                widgets.OpacitySpinBoxes[k]->setValue(v[1]);
            }
            break;
        case eGEO:
            if (HDRPositionPicker *p = picker(widgets.GeometryPickers)) {
                for (unsigned n = 0; n < 128; ++n)
                    p->setPosition(v[2 * n], v[2 * n + 1], n);
                p->updateLabel();
            }
            break;
        }
    }
    return hasRadius;
}

// One slot serves the controls of all pages. It takes the selected row's entry, finds the sending
// control in that operator's lists, writes its value into the matching record and then asks for a
// new result if the row is checked.
void HDRPostProcessingDockWidget::parameterValueChanged()
{
    const int row = m_pStackList->currentRow();
    QVector<SPPOperator> *entries = StackEntries();
    if (m_pStackList->count() == 0 || row < 0 || !entries || row >= entries->size() || m_OperatorCatalogue.size() == 0)
        return;
    const int index = operatorIndexOfRow(row);
    const SParameterWidgets &widgets = ParameterWidgets(index);
    SPPOperator &entry = (*entries)[row];
    const QObject *control = sender();

    // The record of the sending control: the controls before it in the parameter order,
    // kind by kind, each kind in control order.
    int record = 0;
    bool changed = false;
    bool layerChanged = false;
    bool found = false;
    // An entry can hold fewer records than the page has controls. The control then counts as
    // found, but nothing is written and changed stays false.
    const auto recordAt = [&](int p) -> SPPParameter * {
        return p < entry.Parameters.size() ? &entry.Parameters[p] : nullptr;
    };
    for (int k = 0; k < widgets.Sliders.size() && !found; ++k, ++record) {
        if (widgets.Sliders[k] != control)
            continue;
        found = true;
        if (SPPParameter *parameter = recordAt(record)) {
            // Kept as a preset or project file holds it, so that what is shown now is
            // what a saved file gives again.
            const float value =
                PP_DecodePresetValue(std::llround(double(widgets.Sliders[k]->GetRelativeValue()) * 1000.0));
            changed = std::fabs(parameter->pfValues[0] - value) >= 0.0002f;
            parameter->pfValues[0] = value;
        }
    }
    // The number is how many leading values decide whether something changed: x and y for a
    // position, two points for a line, six for a spline, and five values for a colour. All values
    // are copied regardless.
    const struct {
        const SParameterWidgets::List<HDRPositionPicker> &pickers;
        int meaningful;
    } pickerKinds[] = {
        {widgets.PositionPickers, 2}, {widgets.LinePickers, 4}, {widgets.SplinePickers, 12}, {widgets.ColorPickers, 5}};
    const auto matchPicker = [&](const SParameterWidgets::List<HDRPositionPicker> &pickers, int meaningful) {
        for (int k = 0; k < pickers.size() && !found; ++k, ++record) {
            if (pickers[k] != control)
                continue;
            found = true;
            if (SPPParameter *parameter = recordAt(record)) {
                float table[PP_PARAMETER_VALUES];
                pickers[k]->copyCurrentPositions(table);
                // The comparison has to come before the copy, after which both sides would be
                // equal.
                changed = PickerValuesDiffer(table, parameter->pfValues, meaningful);
                std::copy(table, table + PP_PARAMETER_VALUES, parameter->pfValues);
            }
        }
    };
    for (const auto &k : pickerKinds)
        matchPicker(k.pickers, k.meaningful);
    for (int k = 0; k < widgets.BlendModeCombos.size() && !found; ++k, ++record) {
        // Either control of the pair may have sent the signal; both are read, so the record ends
        // up matching what the two show together.
        if (widgets.BlendModeCombos[k] != control && widgets.OpacitySpinBoxes[k] != control)
            continue;
        found = layerChanged = true;
        if (SPPParameter *parameter = recordAt(record)) {
            const int mode = widgets.BlendModeCombos[k]->currentData(Qt::UserRole).toInt();
            const float opacity = float(widgets.OpacitySpinBoxes[k]->value());
            changed = std::fabs(parameter->pfValues[0] - float(mode)) >= 0.002f ||
                      std::fabs(parameter->pfValues[1] - opacity) >= 0.001f;
            parameter->pfValues[0] = float(mode);
            parameter->pfValues[1] = opacity;
        }
    }
    matchPicker(widgets.GeometryPickers, PP_PARAMETER_VALUES);
    // A sender that is not a control of the selected row's operator changes nothing and asks for
    // no result.
    if (!found)
        return;

    const bool checked = m_pStackList->item(row)->checkState() == Qt::Checked;
    // The flag is raised before the signal below, so that a directly connected receiver already
    // finds it set.
    if (changed && checked && m_pPostProcessing)
        m_pPostProcessing->settingsChanged = true;
    if (layerChanged)
        decorateOperatorItems();
    // A checked row asks for a result even when the value stayed: the main window decides.
    if (checked && m_pPostProcessing)
        emit updateCurrentPostProcessing();
}

void HDRPostProcessingDockWidget::opactiySpinBoxValueChanged()
{
    // While a run reads the entries, the change is dropped.
    if (MP_UI_GetPostProcessingBusy() == 1)
        return;
    // A plain call within the running slot leaves sender() pointing to the opacity box, which
    // parameterValueChanged needs to find the record.
    parameterValueChanged();
}

// Writes the defaults into the entry and shows them. Sliders and layer effects are set on both
// sides in the loop; pickers only hand their defaults to the entry, and the load after the loop
// brings them into view. Records are matched to controls by kind, as in LoadEntryIntoControls.
void HDRPostProcessingDockWidget::resetOperator(QListWidgetItem *pListWidgetItem)
{
    const int row = m_pStackList->row(pListWidgetItem);
    QVector<SPPOperator> *entries = StackEntries();
    if (!entries || row < 0 || row >= entries->size() || m_OperatorCatalogue.size() == 0)
        return;
    const int index = operatorIndexOfRow(row);
    const SParameterWidgets &widgets = ParameterWidgets(index);
    SPPOperator &entry = (*entries)[row];
    int counters[7] = {};
    for (SPPParameter &parameter : entry.Parameters) {
        if (parameter.eType > eGEO)
            continue;
        const int k = counters[parameter.eType]++;
        float *v = parameter.pfValues;
        const SParameterWidgets::List<HDRPositionPicker> *pickers = nullptr;
        switch (parameter.eType) {
        case eSLIDER:
            if (k < widgets.Sliders.size()) {
                v[0] = widgets.Sliders[k]->GetDefaultValueRel();
                widgets.Sliders[k]->InitRelativeValue(v[0]);
            }
            // Goes on with the next record and so skips the picker code below the switch, for
            // which no list has been chosen here.
            continue;
        case eCOMBO:
            if (k < widgets.BlendModeCombos.size()) {
                GUI::CComboBox *combo = widgets.BlendModeCombos[k];
                GUI::CDoubleSpinBox *opacity = widgets.OpacitySpinBoxes[k];
                {
                    // Unblocked, the two settings would run parameterValueChanged for the selected
                    // row, which need not be the one being reset, and could ask for a result
                    // before the loop is done.
                    const QSignalBlocker comboBlocker(combo);
                    const QSignalBlocker opacityBlocker(opacity);
                    combo->setCurrentIndex(0);
                    opacity->setValue(100.0);
                }
                // The values are read back from the controls, so the entry gets the mode that row
                // 0 carries rather than an assumed 0.
                v[0] = float(combo->currentData(Qt::UserRole).toInt());
                v[1] = float(opacity->value());
            }
            continue;
        case ePOS:
            pickers = &widgets.PositionPickers;
            break;
        case eSPLINE:
            pickers = &widgets.SplinePickers;
            break;
        case eCOLOR:
            pickers = &widgets.ColorPickers;
            break;
        case eLINE:
            pickers = &widgets.LinePickers;
            break;
        // Geometry is the one kind left: larger types were skipped above and the others have their
        // own case.
        default:
            pickers = &widgets.GeometryPickers;
            break;
        }
        if (k < pickers->size())
            (*pickers)[k]->copyPositions(v);
    }
    // The pickers show the defaults as loading a row shows any entry.
    LoadEntryIntoControls(index, entry);
    // An unchecked row asks for no new result, but its decoration and the list header are still
    // refreshed.
    if (pListWidgetItem->checkState() == Qt::Checked)
        RecalculateAfterChange(ERecalculation::OperatorListEdit);
    decorateOperatorItems();
    updateListHeader();
}

// ---- Row decoration by the entry's layer effect

void HDRPostProcessingDockWidget::decorateOperatorItem(QListWidgetItem *item, uint16_t status)
{
    if (!item)
        return;
    // The status 0xffff means that there is none. Otherwise bit 7 marks a selective effect and the
    // lower seven bits are the mode: 0x82 is mode 2, selective, with the icon
    // "Layer_02_lighten+selective". A mode above 4 keeps the impossible icon, just as a missing
    // status does.
    const bool selective = status != 0xffff && (status & 0x80) != 0;
    const int mode = status == 0xffff ? -1 : status & 0x7f;
    QString icon = QStringLiteral("Layer_xx_impossible");
    QString layer = tr("nicht verfügbar");
    if (mode >= 0 && mode <= 4) {
        static const char *const names[5] = {"Layer_00_normal", "Layer_01_lighten", "Layer_02_lighten",
                                             "Layer_03_lighten", "Layer_04_lighten"};
        icon = QLatin1String(names[mode]) + (selective ? QStringLiteral("+selective") : QString());
        layer = mode == 0 ? tr("normal") : tr("aktiv");
    }
    item->setIcon(QIcon::fromTheme(icon, QIcon()));
    item->setData(eLayerIconRole, icon);
    QString description;
    if (m_OperatorCatalogue.size() > 0) {
        // The description is looked up under "tooltip " followed by the kernel name. Without a
        // translation Qt returns this key, which then appears in the tooltip.
        const QByteArray key = (QStringLiteral("tooltip ") +
                                m_OperatorCatalogue[findOperatorRow(item->data(Qt::UserRole).toUInt())].Kernel)
                                   .toUtf8();
        description = QCoreApplication::translate("PPOperators.xml", key.constData());
    }
    item->setToolTip(ToolTipText(tr("Layer Effekt: ") + layer + QStringLiteral("<br/><br/>") + description));
}

void HDRPostProcessingDockWidget::decorateOperatorItems()
{
    if (!m_pPostProcessing)
        return;
    // Setting the icon, data and tooltip makes the list widget emit itemChanged for each of them.
    // Blocked, a pass over the rows does not look like edits to whoever listens to the list.
    const QSignalBlocker blocker(m_pStackList);
    // The row number is also the index of the marks, so the list and the stack must be in step
    // when this runs.
    for (int row = 0; row < m_pStackList->count(); ++row)
        decorateOperatorItem(m_pStackList->item(row), m_pPostProcessing->GetOperatorMarks(row));
}
