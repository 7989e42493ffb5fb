/*
 * Builds the side panel in which a mask of the selective painter is chosen and edited, and turns
 * its controls into changes of the records and masks that the host keeps. A type button sets the
 * current page of the type stack; that refills the sub-type list, whose chosen row becomes the
 * selected slot and is passed on to the host. Later edits look up the record of that slot anew,
 * change it in place, refresh the controls, let the host recalculate and then signal the update.
 * The controls are a view of the records: UpdateTypeControls() writes them back from there after a
 * change. The two thumbnails are the exception, being re-read when an update carries the flag 16.
 */
#include "selectivepainter/mask_controls.h"

#include "selectivepainter/gradient_dialog.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/thumbnails.h"

#include "files/image_file_reading.h"
#include "foundation/GUI/message_helpers.h"

#include "foundation/GUI/check_box.h"
#include "foundation/GUI/color_element.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The operation row 0..5: the container operation (0 erode, 1 dilate, 2 intensity) and
// its strength (passes, or gamma x 1000: 1.16 decreases, 0.84 increases the intensity).
struct SMaskControlsOperation {
    int operation;
    int strength;
};
// The index is the button id given out in CreateOperationControls(), so the rows must stay in the
// order of operationIcons and operationTips there. Id 3, for example, is a dilation with 5 passes,
// and id 4 is the intensity operation with strength 1160. OnOperation() hands the pair to
// PerformOperation().
constexpr SMaskControlsOperation kMaskControlsOperations[6] = {{0, 1}, {0, 5}, {1, 1}, {1, 5}, {2, 1160}, {2, 840}};

// The standard sub-types whose effect has a smart variant.
constexpr unsigned kMaskControlsSmartSubTypes[] = {1, 2, 3, 4, 10, 11, 6, 8, 9, 13};

// These constants are colour stop lists for SetGrooveGradient(), positions running from 0 at one
// end of the slider to 1 at the other. Here a plain ramp from dark to light grey.
constexpr const char *kMaskControlsPlainGroove = "stop:0 #3f3f3f, stop:1 #bfbfbf";
// Pairs of stops with the same colour, followed 0.001 later by the next colour, give hard-edged
// bands instead of a ramp: 0 to 0.2 is one grey, 0.201 to 0.4 the next. The bands lie further and
// further apart in brightness towards the right end.
constexpr const char *kMaskControlsContrastGroove =
    "stop:0 #7f7f7f, stop:0.2 #7f7f7f, stop:0.201 #737373, stop:0.4 #737373, stop:0.401 #8f8f8f, stop:0.6 #8f8f8f, "
    "stop:0.601 #5f5f5f, stop:0.8 #5f5f5f, stop:0.801 #afafaf, stop:1.0 #afafaf";
// Dark and light alternate at shrinking distances (0.18, then 0.14, 0.12 and so on down to 0.05),
// so the stripes become narrower towards the right end.
constexpr const char *kMaskControlsScaleGroove =
    "stop:0 #3f3f3f, stop:0.18 #bfbfbf, stop:0.32 #3f3f3f, stop:0.44 #bfbfbf, stop:0.55 #3f3f3f, stop:0.65 #bfbfbf, "
    "stop:0.74 #3f3f3f, stop:0.82 #bfbfbf, stop:0.89 #3f3f3f, stop:0.95 #bfbfbf, stop:1 #3f3f3f";
// The tint flips from reddish to greenish between 0.24 and 0.25 and back between 0.75 and 0.76,
// which marks off the middle half of the slider from its two outer quarters.
constexpr const char *kMaskControlsPerspectiveGroove =
    "stop:0 #3f2f2f, stop:0.24 #bfafaf, stop:0.25 #afbfaf, stop:0.5 #3f4f3f, stop:0.75 #afbfaf, stop:0.76 #bfafaf, "
    "stop:1 #3f2f2f";
// Symmetrical about 0.5, so the darkest point marks the middle of the slider.
constexpr const char *kMaskControlsOffsetGroove = "stop:0 #bfbfbf, stop:0.5 #5f5f5f, stop:1 #bfbfbf";

// The colorize page's target id when it opens the colour wheel.
constexpr int kMaskControlsColorWheelTarget = 3;

// The spacer asks for one pixel but may grow in width, so several gaps in one row share the free
// space between them and push the button groups apart. The layout takes ownership of the item.
void maskControlsAddGap(QBoxLayout *layout)
{
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
}

// Free functions have no tr() of their own. Going through the class keeps the translation context
// the same as that of the keys marked with QT_TR_NOOP inside its methods; another context would
// leave the keys untranslated.
QString maskControlsTr(const char *text)
{
    return CSePa_MaskControls::tr(text);
}

// The width of the panel's group box, which the page thumbnails are sized from.
int maskControlsGroupWidth()
{
    // The first two terms repeat the fixed width set in the constructor, so a change there has to
    // be made here too. The thumbnails of the composite and texture pages are sized from the
    // result.
    return 300 + GUI::ScreenExtra() - GUI::ScaledSize(20, 1.0f) - GUI::ScaledSize(10, 1.0f);
}

// A small filled square used as the mark in front of a list entry. The transparent one has the
// same size as the green one, so an entry does not shift when its mark changes.
QIcon maskControlsItemIcon(const QColor &color)
{
    QPixmap pixmap(5, 5);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

// The order of the steps matters. The lists are reset while the selector does not exist yet, so
// ResetTypes() leaves the filling out, and the type stack comes last, so CurrentType() is -1 while
// the other controls are built. Slots that fire during construction therefore find no selected
// record and return.
CSePa_MaskControls::CSePa_MaskControls(ISePa_MaskControlsHost *host, QWidget *parent, const FillLayerFX &fillLayerFX)
    : CSePa_ScrollArea(parent), m_pHost(host)
{
    setObjectName(QStringLiteral("SePaMaskControls"));
    // The lists of the host take the place of the panel's own, so reordering and renaming here act
    // on the host's lists. This has to precede ResetTypes(), which works through m_pSubTypes.
    if (host && host->SubTypeLists())
        m_pSubTypes = host->SubTypeLists();
    // No type has a selected slot yet. While an entry holds kNoSubType, SelectedDescription()
    // returns a default description for that type and the edits do nothing.
    m_SelectedSubType.fill(CSePa_SubTypeLists::kNoSubType);
    m_EmptyItemIcon = maskControlsItemIcon(Qt::transparent);
    m_OccupiedItemIcon = maskControlsItemIcon(Qt::green);
    ResetTypes();
    m_pGradientDialog = new CGradientDialog(this);

    setFixedWidth(300 + GUI::ScreenExtra());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is kept visible permanently because the width of the group box below is computed
    // with the bar subtracted; a bar that came and went would leave a gap or cover the controls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The group box keeps the height of its contents (the pages measure their slice of its
    // gradient against it) and fills the width beside the scroll bar.
    m_pGroupBox = new QGroupBox(tr("Mask control"));
    // Both frame edges are subtracted as well as the bar, so the box fits the visible width
    // exactly. Nothing may be wider, since the horizontal scroll bar is switched off.
    m_pGroupBox->setFixedWidth(width() - verticalScrollBar()->sizeHint().width() - 2 * frameWidth());
    auto *layout = new QVBoxLayout(m_pGroupBox);
    CreateTypeButtons(layout);
    layout->addSpacing(10);
    CreateSelectionControls(m_pGroupBox);
    CreateIntensityControls(m_pGroupBox);
    // The callback can run only once CreateIntensityControls() has made the box. Adding the first
    // entry changes the current index and so reaches OnLayerFXSelected(), which returns without
    // effect because no type is current yet. The test is needed because calling an empty
    // std::function throws.
    if (fillLayerFX) {
        fillLayerFX(m_pLayerFX);
        m_pLayerFX->setMaxVisibleItems(50);
    }
    CreateOperationControls(m_pGroupBox);
    layout->addSpacing(10);
    CreateTypeControlStack(layout, m_pGroupBox);
    setWidget(m_pGroupBox);
}

CSePa_MaskControls::~CSePa_MaskControls()
{
    // The dialog is also a child of the panel. Deleting it here takes it out of the parent's child
    // list, so the base class destructor does not delete it a second time.
    delete m_pGradientDialog;
    m_pGradientDialog = nullptr;
}

// One slider of the composite or texture page: title, end captions, groove colours,
// tooltip key, the record field it edits and its range. An entry without a title stands
// for a gap of 20 pixels.
struct CSePa_MaskControls::SPageSliderEntry {
    const char *title;
    // The initialisers allow a gap to be written as {nullptr}. Captions are passed through tr() by
    // AddPageSliderRow(), so they may be translation keys as well as plain signs such as "-" and
    // "+".
    const char *left = nullptr, *right = nullptr, *grooveStops = nullptr, *tooltip = nullptr;
    // A pointer to member lets the same table row serve both directions: OnPageSlider() writes the
    // field through it and UpdateTypeControls() reads it back into the slider.
    float CSePa_MaskParam::*field = nullptr;
    SSePa_SliderRange range{};
};

// Makes a square button whose theme icon name doubles as its object name; callers that swap the
// icon later set a name of their own. The tooltip is given as an untranslated key and translated
// here. With withDisabledIcon set, the theme is also asked for the same name with "_disabled"
// appended.
GUI::CPushButton *CSePa_MaskControls::MakeIconButton(const QString &icon, const char *tooltipKey, bool withDisabledIcon)
{
    const int side = GUI::ScaledSize(26, 1.0f);
    auto *button = new GUI::CPushButton(this, true);
    button->setObjectName(icon);
    button->setFixedSize(side, side);
    const QIcon normal = QIcon::fromTheme(icon);
    if (withDisabledIcon)
        button->SetIcons(normal, QIcon::fromTheme(icon + QStringLiteral("_disabled")));
    else
        button->setIcon(normal);
    if (tooltipKey)
        button->setToolTip(GUI::ToolTipHtml(maskControlsTr(tooltipKey)));
    return button;
}

// ---- Building

void CSePa_MaskControls::CreateTypeButtons(QVBoxLayout *layout)
{
    // Indexed by the type number, not by the position in the row; the same holds for the tooltips.
    // Only rowOrder decides where a button stands, so the row can be rearranged without touching
    // these tables.
    static const char *const icons[CSePa_SubTypeLists::kTypeCount] = {
        "SP_ModeEffects", "SP_ModeComposite", "SP_ModeTexture", "SP_Mode3D", "SP_ModeColorFilter", "SP_ModeColorize"};
    static const char *const tooltips[CSePa_SubTypeLists::kTypeCount] = {
        QT_TR_NOOP("tooltip Selective Painter Window Type Select Standard"),
        QT_TR_NOOP("tooltip Selective Painter Window Type Select Composite"),
        QT_TR_NOOP("tooltip Selective Painter Window Type Select Texture"),
        QT_TR_NOOP("tooltip Selective Painter Window Type Select 3D"),
        QT_TR_NOOP("tooltip Selective Painter Window Type Colorfilter"),
        QT_TR_NOOP("tooltip Selective Painter Window Type Colorize")};
    // Standard, colour filter, colorize, composite, texture, 3D.
    static const int rowOrder[CSePa_SubTypeLists::kTypeCount] = {0, 4, 5, 1, 2, 3};

    m_pTypeRow = new QWidget(this);
    m_pTypeRow->setObjectName(QStringLiteral("SePaMaskTypeRow"));
    auto *row = new QHBoxLayout(m_pTypeRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_pTypeGroup = new GUI::CButtonGroup(false, this);
    const int side = GUI::ScaledSize(26, 1.0f);
    for (int type : rowOrder) {
        auto *button = new GUI::CPushButton(this, true);
        button->setObjectName(QString::fromLatin1(icons[type]));
        button->setCheckable(true);
        // With a side of 26 the width is 26 x 1.55 = 40.3, rounded to 40. The type buttons are
        // thus wider than the square operation buttons.
        button->setFixedSize(int(std::lround(float(side) * 1.55f)), side);
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(icons[type])));
        button->setToolTip(GUI::ToolTipHtml(tr(tooltips[type])));
        // Hidden until SetOfferedTypes() decides which types this opening offers.
        button->hide();
        // The button id is the type number, so what the group reports can go straight to
        // OnTypeSelected().
        m_pTypeGroup->AddButton(button, type);
        m_TypeButtons[size_t(type)] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    // A type counts as available when it has at least one sub-type. The first available one is the
    // lowest type number, not the leftmost button: with types 1 and 4 present it is 1, although
    // the button of type 4 stands further left.
    for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type) {
        if (CSePa_MaskDescription::sGetSubTypes(type).empty())
            continue;
        ++m_iAvailableTypes;
        if (m_iFirstAvailableType < 0)
            m_iFirstAvailableType = type;
    }
    // SetOfferedTypes() shows the row again once there is more than one type to choose from.
    m_pTypeRow->hide();
    connect(m_pTypeGroup, &GUI::CButtonGroup::SigButtonPressed, this, [this](int id) { OnTypeSelected(id); });
    layout->addWidget(m_pTypeRow);
}

void CSePa_MaskControls::CreateSelectionControls(QGroupBox *box)
{
    auto *row = new QHBoxLayout;
    m_pActivate = MakeIconButton(QStringLiteral("SP_MaskInActive"),
                                 QT_TR_NOOP("tooltip Selective Painter Window Activate Mask"), false);
    // Replaces the name MakeIconButton() derived from the icon. The icon of this button changes
    // with the state of the mask, so its name must not depend on it.
    m_pActivate->setObjectName(QStringLiteral("SP_MaskActivate"));
    m_pActivate->setCheckable(true);
    m_pActivate->setChecked(false);
    // The signal clicked comes from user actions and not from setChecked(), so writing the state
    // back in UpdateTypeControls() cannot lead into OnActivate() again.
    connect(m_pActivate, &QPushButton::clicked, this, &CSePa_MaskControls::OnActivate);
    row->addWidget(m_pActivate, 0, Qt::AlignLeft);

    m_pSubTypeSelector = new GUI::CComboBox(nullptr, false);
    m_pSubTypeSelector->setObjectName(QStringLiteral("SePaSubTypeSelector"));
    m_pSubTypeSelector->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pSubTypeSelector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pSubTypeSelector->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Subtype Selector")));
    // currentIndexChanged is also emitted for changes made by code. FillSubTypeSelector()
    // therefore blocks the signals of the box while it rebuilds the list and calls
    // OnSubTypeSelected() itself.
    connect(m_pSubTypeSelector, &QComboBox::currentIndexChanged, this, &CSePa_MaskControls::OnSubTypeSelected);
    connect(m_pSubTypeSelector, &GUI::CComboBox::SigContextMenu, this, &CSePa_MaskControls::OnSubTypeContextMenu);
    row->addWidget(m_pSubTypeSelector);

    m_pRemove = MakeIconButton(QStringLiteral("SP_RemoveMask"),
                               QT_TR_NOOP("tooltip Selective Painter Window Remove Mask"), false);
    connect(m_pRemove, &QPushButton::clicked, this, &CSePa_MaskControls::OnRemove);
    row->addWidget(m_pRemove, 0, Qt::AlignRight);
    // The cast relies on the constructor having given the box a QVBoxLayout before this call.
    // Adding the row there makes the box the parent of the widgets in it, including the selector,
    // which was created without a parent.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
}

void CSePa_MaskControls::CreateIntensityControls(QGroupBox *box)
{
    auto *column = new QVBoxLayout;
    m_pIntensity = new GUI::CSlider(this, tr("Intensity"), QStringLiteral("-"), QStringLiteral("+"));
    m_pIntensity->setObjectName(QStringLiteral("SePaMaskIntensity"));
    // The stops are written out here, so a change of kMaskControlsPlainGroove does not reach this
    // slider.
    m_pIntensity->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"));
    m_pIntensity->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    m_pIntensity->SetDefaultValueRel(SePaMaskRange::MaskIntensity.DefaultRel());
    m_pIntensity->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Mask Intensity")));
    connect(m_pIntensity, &GUI::CSlider::SigValueChanged, this, &CSePa_MaskControls::OnIntensity);
    column->addWidget(m_pIntensity);

    // Created empty. The constructor has it filled through the callback it was given, and the data
    // of each entry is the effect number that OnLayerFXSelected() stores in the record.
    m_pLayerFX = new GUI::CComboBox(this, false);
    m_pLayerFX->setObjectName(QStringLiteral("SePaLayerFX"));
    m_pLayerFX->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pLayerFX->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pLayerFX->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Layer FX Selector")));
    connect(m_pLayerFX, &QComboBox::currentIndexChanged, this, &CSePa_MaskControls::OnLayerFXSelected);
    column->addWidget(m_pLayerFX);
    static_cast<QVBoxLayout *>(box->layout())->addLayout(column);
}

// Builds three rows: history, smoothing, invert and clear; the six table-driven operations; copy,
// paste, gradient and files. Which buttons are usable is not decided here but in
// UpdateOperationButtons(), so a new button has to be added there as well.
void CSePa_MaskControls::CreateOperationControls(QGroupBox *box)
{
    auto *outer = static_cast<QVBoxLayout *>(box->layout());
    outer->addSpacing(10);
    auto *column = new QVBoxLayout;

    auto *row1 = new QHBoxLayout;
    m_pUndo = MakeIconButton(QStringLiteral("SP_Undo"), QT_TR_NOOP("tooltip Selective Painter Window Undo"), true);
    m_pRedo = MakeIconButton(QStringLiteral("SP_Redo"), QT_TR_NOOP("tooltip Selective Painter Window Redo"), true);
    m_pSmoothLight = MakeIconButton(QStringLiteral("SP_SmoothLight"),
                                    QT_TR_NOOP("tooltip Selective Painter Window Smooth Mask Light"), true);
    m_pSmoothStrong = MakeIconButton(QStringLiteral("SP_SmoothStrong"),
                                     QT_TR_NOOP("tooltip Selective Painter Window Smooth Mask Strong"), true);
    m_pSmoothVeryStrong = MakeIconButton(QStringLiteral("SP_SmoothVeryStrong"),
                                         QT_TR_NOOP("tooltip Selective Painter Window Smooth Mask Very Strong"), true);
    m_pInvert = MakeIconButton(QStringLiteral("SP_MaskInvert"),
                               QT_TR_NOOP("tooltip Selective Painter Window Invert Mask"), true);
    m_pClear =
        MakeIconButton(QStringLiteral("SP_MaskClear"), QT_TR_NOOP("tooltip Selective Painter Window Clear Mask"), true);
    connect(m_pUndo, &QPushButton::clicked, this, &CSePa_MaskControls::OnUndo);
    connect(m_pRedo, &QPushButton::clicked, this, &CSePa_MaskControls::OnRedo);
    connect(m_pSmoothLight, &QPushButton::clicked, this, &CSePa_MaskControls::OnSmoothLight);
    connect(m_pSmoothStrong, &QPushButton::clicked, this, &CSePa_MaskControls::OnSmoothStrong);
    connect(m_pSmoothVeryStrong, &QPushButton::clicked, this, &CSePa_MaskControls::OnSmoothVeryStrong);
    connect(m_pInvert, &QPushButton::clicked, this, &CSePa_MaskControls::OnInvert);
    connect(m_pClear, &QPushButton::clicked, this, &CSePa_MaskControls::OnClear);
    row1->addWidget(m_pUndo, 0, Qt::AlignLeft);
    row1->addWidget(m_pRedo, 0, Qt::AlignLeft);
    maskControlsAddGap(row1);
    row1->addWidget(m_pSmoothLight, 0, Qt::AlignLeft);
    row1->addWidget(m_pSmoothStrong, 0, Qt::AlignLeft);
    row1->addWidget(m_pSmoothVeryStrong, 0, Qt::AlignLeft);
    maskControlsAddGap(row1);
    row1->addWidget(m_pInvert, 0, Qt::AlignRight);
    row1->addWidget(m_pClear, 0, Qt::AlignRight);
    column->addLayout(row1);

    static const char *const operationIcons[6] = {"SP_ErodeSmall",  "SP_ErodeLarge",        "SP_DilateSmall",
                                                  "SP_DilateLarge", "SP_IntensityDecrease", "SP_IntensityIncrease"};
    static const char *const operationTips[6] = {QT_TR_NOOP("tooltip Selective Painter Window Erode Mask Light"),
                                                 QT_TR_NOOP("tooltip Selective Painter Window Erode Mask Strong"),
                                                 QT_TR_NOOP("tooltip Selective Painter Window Dilate Mask Light"),
                                                 QT_TR_NOOP("tooltip Selective Painter Window Dilate Mask Strong"),
                                                 QT_TR_NOOP("tooltip Selective Painter Window Decrease"),
                                                 QT_TR_NOOP("tooltip Selective Painter Window Increase")};
    auto *row2 = new QHBoxLayout;
    // The id is at once the index of the icon, of the tooltip and of the row in
    // kMaskControlsOperations. The gaps before 2 and 4 separate the pairs for eroding, dilating
    // and intensity.
    for (int id = 0; id < 6; ++id) {
        if (id == 2 || id == 4)
            maskControlsAddGap(row2);
        auto *button = MakeIconButton(QString::fromLatin1(operationIcons[id]), operationTips[id], true);
        // The id is captured by value; a reference to the loop variable would be dangling by the
        // time the button is pressed.
        connect(button, &QPushButton::clicked, this, [this, id] { OnOperation(id); });
        m_OperationButtons[size_t(id)] = button;
        row2->addWidget(button);
    }
    column->addLayout(row2);

    auto *row3 = new QHBoxLayout;
    m_pCopy =
        MakeIconButton(QStringLiteral("SP_MaskCopy"), QT_TR_NOOP("tooltip Selective Painter Window Copy Mask"), true);
    connect(m_pCopy, &QPushButton::clicked, this, &CSePa_MaskControls::OnCopy);
    row3->addWidget(m_pCopy, 0, Qt::AlignLeft);
    // Half a button width sets the copy button apart from the paste buttons.
    row3->addSpacing(GUI::ScaledSize(26, 1.0f) / 2);
    static const char *const pasteIcons[4] = {"SP_MaskPaste", "SP_MaskPaste_Max", "SP_MaskPaste_Min",
                                              "SP_MaskPaste_MaxSubMin"};
    static const char *const pasteTips[4] = {QT_TR_NOOP("tooltip Selective Painter Window Paste Mask"),
                                             QT_TR_NOOP("tooltip Selective Painter Window Paste Mask Max"),
                                             QT_TR_NOOP("tooltip Selective Painter Window Paste Mask Min"),
                                             QT_TR_NOOP("tooltip Selective Painter Window Paste Mask MaxSubMin")};
    // The loop index is the copy mode passed on by OnPaste(): 0 replaces, 1 to 3 combine with what
    // the mask holds. Plain paste goes into a list of its own because it is enabled under a
    // different rule from the combining modes.
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = MakeIconButton(QString::fromLatin1(pasteIcons[mode]), pasteTips[mode], true);
        connect(button, &QPushButton::clicked, this, [this, mode] { OnPaste(mode); });
        (mode == 0 ? m_PastePlain : m_PasteVariants).append(button);
        row3->addWidget(button, 0, Qt::AlignLeft);
    }
    maskControlsAddGap(row3);
    m_pAddGradient = MakeIconButton(QStringLiteral("SP_AddGradient"),
                                    QT_TR_NOOP("tooltip Selective Painter Window Add Gradient"), true);
    connect(m_pAddGradient, &QPushButton::clicked, this, &CSePa_MaskControls::OnAddGradient);
    row3->addWidget(m_pAddGradient);
    maskControlsAddGap(row3);
    m_pSave =
        MakeIconButton(QStringLiteral("SP_save_mask"), QT_TR_NOOP("tooltip Selective Painter Window Save Mask"), true);
    m_pLoad =
        MakeIconButton(QStringLiteral("SP_load_mask"), QT_TR_NOOP("tooltip Selective Painter Window Load Mask"), true);
    connect(m_pSave, &QPushButton::clicked, this, &CSePa_MaskControls::OnSave);
    connect(m_pLoad, &QPushButton::clicked, this, &CSePa_MaskControls::OnLoad);
    row3->addWidget(m_pSave, 0, Qt::AlignRight);
    row3->addWidget(m_pLoad, 0, Qt::AlignRight);
    column->addLayout(row3);
    outer->addLayout(column);
}

void CSePa_MaskControls::CreateTypeControlStack(QVBoxLayout *layout, QGroupBox *box)
{
    m_pTypeStack = new CSePa_TypeControlStack(box);
    m_pTypeStack->setObjectName(QStringLiteral("SePaTypeControlStack"));
    // A page is added for each type, even when it stays empty, so that the position of a page in
    // the stack equals its type number. Leaving out the empty ones would shift the pages behind
    // them.
    for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type) {
        auto *page = new CSePa_TypeControlStack::CNestedTypeControl(box);
        page->setObjectName(QStringLiteral("TypeControl"));
        auto *pageLayout = new QVBoxLayout(page);
        switch (type) {
        case CSePa_MaskDescription::eStandard:
            CreateStandardControls(pageLayout);
            break;
        case CSePa_MaskDescription::eComposite:
            CreateCompositeControls(pageLayout);
            break;
        case CSePa_MaskDescription::eTexture:
            CreateTextureControls(pageLayout);
            break;
        case CSePa_MaskDescription::eColorize:
            CreateColorizeControls(pageLayout);
            break;
        default: // 3D and colour filter have no controls of their own
            break;
        }
        m_pTypeStack->addWidget(page);
    }
    layout->addWidget(m_pTypeStack);
}

// Adds the button below the controls already in the layout and connects it to the slot. Without a
// slot there is no button and null comes back; UpdateTypeControls() checks for null before it uses
// an entry of m_DefaultsButtons, as pages without controls have none.
GUI::CPushButton *CSePa_MaskControls::CreateDefaultsButton(QBoxLayout *layout, void (CSePa_MaskControls::*slot)())
{
    if (!slot)
        return nullptr;
    // The distance is left out when the button is the first thing in its layout.
    if (layout->count() > 0)
        layout->addSpacing(20);
    auto *row = new QHBoxLayout;
    auto *button =
        MakeIconButton(QStringLiteral("SP_ToDefault"), QT_TR_NOOP("tooltip Selective Painter Window Defaults"), false);
    connect(button, &QPushButton::clicked, this, slot);
    row->addWidget(button, 0, Qt::AlignLeft);
    layout->addLayout(row);
    return button;
}

// Creates the slider and registers it with its record field, but does not connect it: the callers
// do, since the colorize page uses slots of its own. The position in m_PageSliders is the index
// OnPageSlider() expects, so the order of the calls is part of the contract.
GUI::CSlider *CSePa_MaskControls::AddPageSlider(QVBoxLayout *layout, int type, const QString &title,
                                                const QString &left, const QString &right,
                                                float CSePa_MaskParam::*field, float defaultRel)
{
    auto *slider = new GUI::CSlider(this, title, left, right);
    slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    slider->SetDefaultValueRel(defaultRel);
    layout->addWidget(slider);
    m_PageSliders[size_t(type)].append({slider, field});
    return slider;
}

// Turns a table entry into a connected slider. A gap is not registered, so indices count sliders
// and not entries: on the composite page Luminance is the sixth entry, after the gap, but has
// index 4.
void CSePa_MaskControls::AddPageSliderRow(QVBoxLayout *layout, int type, const SPageSliderEntry &entry)
{
    if (!entry.title) {
        layout->addSpacing(20);
        return;
    }
    // Read before AddPageSlider() appends, so it is the index the new slider is about to get.
    // Taken afterwards it would be one too high.
    const int index = int(m_PageSliders[size_t(type)].size());
    auto *slider = AddPageSlider(layout, type, tr(entry.title), tr(entry.left), tr(entry.right), entry.field,
                                 entry.range.DefaultRel());
    // The untranslated title keeps the name independent of the interface language. Titles such as
    // Luminance and Contrast occur on more than one page, so a search by name has to start from
    // the page.
    slider->setObjectName(QString::fromLatin1(entry.title));
    slider->SetGrooveGradient(QString::fromLatin1(entry.grooveStops));
    slider->setToolTip(GUI::ToolTipHtml(tr(entry.tooltip)));
    connect(slider, &GUI::CSlider::SigValueChanged, this, [this, type, index] { OnPageSlider(type, index); });
}

// The smart mode box and the defaults button sit together in a nested widget, so
// UpdateTypeControls() can hide both at once for a standard mask without a smart variant.
void CSePa_MaskControls::CreateStandardControls(QVBoxLayout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    m_pSTD_Nested = new CNestedControlWidget(this);
    m_pSTD_Nested->setObjectName(QStringLiteral("SePaStandardNested"));
    layout->addWidget(m_pSTD_Nested);
    // CNestedControlWidget is expected to bring its own vertical layout; the cast and the
    // additions below depend on it.
    auto *nestedLayout = static_cast<QVBoxLayout *>(m_pSTD_Nested->layout());
    m_pSTD_SmartMode = new GUI::CCheckBox(tr("Smart Mode"), this);
    m_pSTD_SmartMode->setObjectName(QStringLiteral("SePaSmartMode"));
    m_pSTD_SmartMode->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Standard Smart Mode")));
    connect(m_pSTD_SmartMode, &GUI::CCheckBox::SigValueChanged, this, &CSePa_MaskControls::STD_OnSmartMode);
    nestedLayout->addWidget(m_pSTD_SmartMode);
    m_DefaultsButtons[CSePa_MaskDescription::eStandard] =
        CreateDefaultsButton(nestedLayout, &CSePa_MaskControls::Common_OnDefaults);
}
void CSePa_MaskControls::CreateCompositeControls(QVBoxLayout *layout)
{
    constexpr int type = CSePa_MaskDescription::eComposite;
    m_pCOM_Image = new CSePa_Thumbnail(this, true);
    m_pCOM_Image->setObjectName(QStringLiteral("SePaCompositeImage"));
    // Three quarters of the group's width, in the proportion 4 : 3.
    const int thumbnailWidth = 3 * maskControlsGroupWidth() / 4;
    // The integer divisions round down. A group width of 240, for example, gives a thumbnail of
    // 180 x 135.
    m_pCOM_Image->SetThumbnailSize(QSize(thumbnailWidth, 3 * thumbnailWidth / 4));
    m_pCOM_Image->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Composite Image Selector")));
    connect(m_pCOM_Image, &QPushButton::clicked, this, &CSePa_MaskControls::COM_OnImageClicked);
    layout->addWidget(m_pCOM_Image, 0, Qt::AlignHCenter);

    // Tiling and automatic aspect are record flags; mirror and flip act on the picture.
    static const char *const icons[4] = {"SP_Tiling", "SP_AspectLock", "SP_ComposingMirror", "SP_ComposingFlip"};
    static const char *const tooltips[4] = {
        QT_TR_NOOP("tooltip Selective Painter Window Composite Image Tiling"),
        QT_TR_NOOP("tooltip Selective Painter Window Composite Image Auto Aspect"),
        QT_TR_NOOP("tooltip Selective Painter Window Composite Image Flip Horizontally"),
        QT_TR_NOOP("tooltip Selective Painter Window Composite Image Flip Vertically")};
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    for (int i = 0; i < 4; ++i) {
        auto *button = MakeIconButton(QString::fromLatin1(icons[i]), tooltips[i], false);
        m_COM_Buttons[size_t(i)] = button;
        // The additional space separates the two record flags from the two buttons that change the
        // picture itself.
        if (i == 2)
            row->addSpacing(GUI::ScaledSize(26, 1.0f) / 2);
        row->addWidget(button, 0, Qt::AlignLeft);
    }
    // The first two buttons hold a state and are bound to a flag of the record through a pointer
    // to member, so a single slot, OnPageToggle(), serves both. The index order is relied on again
    // in UpdateTypeControls(), where button 0 shows tiling and button 1 the automatic aspect.
    for (int i = 0; i < 2; ++i) {
        m_COM_Buttons[size_t(i)]->setCheckable(true);
        bool CSePa_MaskParam::*field = i == 0 ? &CSePa_MaskParam::bCOM_Tiling : &CSePa_MaskParam::bCOM_AutoAspect;
        connect(m_COM_Buttons[size_t(i)], &QPushButton::toggled, this,
                [this, field](bool state) { OnPageToggle(field, state); });
    }
    // Mirror and flip are single actions without a pressed state, hence clicked instead of
    // toggled.
    connect(m_COM_Buttons[2], &QPushButton::clicked, this, &CSePa_MaskControls::COM_OnImageFlipX);
    connect(m_COM_Buttons[3], &QPushButton::clicked, this, &CSePa_MaskControls::COM_OnImageFlipY);
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    layout->addLayout(row);

    // The order of the rows is the order on the page and fixes the slider indices. Each row names
    // both the record field and its range, and the two have to belong together, since the default
    // position of the slider is taken from the range.
    const SPageSliderEntry sliders[] = {
        {QT_TR_NOOP("Aspect"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Aspect"), &CSePa_MaskParam::fCOM_AspectRel,
         SePaMaskRange::COM_Aspect},
        {QT_TR_NOOP("Zoom"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Zoom"), &CSePa_MaskParam::fCOM_ZoomRel,
         SePaMaskRange::COM_Zoom},
        {QT_TR_NOOP("Scroll horizontal"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Scroll Horizontal"),
         &CSePa_MaskParam::fCOM_ScrollHRel, SePaMaskRange::COM_ScrollH},
        {QT_TR_NOOP("Scroll vertical"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Scroll Vertical"),
         &CSePa_MaskParam::fCOM_ScrollVRel, SePaMaskRange::COM_ScrollV},
        {nullptr},
        {QT_TR_NOOP("Luminance"), QT_TR_NOOP("dunkel"), QT_TR_NOOP("hell"), "stop:0 #2f2f2f, stop:1 #cfcfcf",
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Luminance"), &CSePa_MaskParam::fCOM_LuminanceRel,
         SePaMaskRange::COM_Luminance},
        {QT_TR_NOOP("Contrast"), QT_TR_NOOP("gering"), QT_TR_NOOP("hoch"), kMaskControlsContrastGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Contrast"), &CSePa_MaskParam::fCOM_ContrastRel,
         SePaMaskRange::COM_Contrast},
        {QT_TR_NOOP("Saturation"), QT_TR_NOOP("grau"), QT_TR_NOOP("bunt"),
         "stop:0 #7f7f7f, stop:0.5 #7f7fdf, stop:0.75 #7fdf7f, stop:1 #df2f2f",
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Saturation"),
         &CSePa_MaskParam::fCOM_SaturationRel, SePaMaskRange::COM_Saturation},
        {QT_TR_NOOP("Temperatur"), QT_TR_NOOP("kuehl"), QT_TR_NOOP("warm"),
         "stop:0 #a0d0f0, stop:0.16 #a0d0ff, stop:0.33 #ffffff, stop:0.67 #ffc090, stop:1 #e04002",
         QT_TR_NOOP("tooltip Selective Painter Window Composite Image Color Temperatur"),
         &CSePa_MaskParam::fCOM_TemperaturRel, SePaMaskRange::COM_Temperatur},
    };
    for (const SPageSliderEntry &entry : sliders)
        AddPageSliderRow(layout, type, entry);
    m_DefaultsButtons[type] = CreateDefaultsButton(layout, &CSePa_MaskControls::Common_OnDefaults);
}

void CSePa_MaskControls::CreateTextureControls(QVBoxLayout *layout)
{
    constexpr int type = CSePa_MaskDescription::eTexture;
    m_pTXT_Texture = new CSePa_Thumbnail(this, true);
    m_pTXT_Texture->setObjectName(QStringLiteral("SePaTextureSelector"));
    // Nine sixteenths is three quarters of three quarters, so this square is as tall as the 4 : 3
    // thumbnail of the composite page, apart from rounding. A group width of 240 gives 135 for
    // both.
    const int textureSide = 9 * maskControlsGroupWidth() / 16;
    m_pTXT_Texture->SetThumbnailSize(QSize(textureSide, textureSide));
    m_pTXT_Texture->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Texture Selector")));
    connect(m_pTXT_Texture, &QPushButton::clicked, this, &CSePa_MaskControls::TXT_OnTextureClicked);
    layout->addWidget(m_pTXT_Texture, 0, Qt::AlignHCenter);

    m_pTXT_Quality = new GUI::CComboBox(this, false);
    m_pTXT_Quality->setObjectName(QStringLiteral("SePaTextureQuality"));
    m_pTXT_Quality->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pTXT_Quality->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_pTXT_Quality->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Texture Quality")));
    static const char *const qualities[] = {QT_TR_NOOP("Texture quality 0"), QT_TR_NOOP("Texture quality 1"),
                                            QT_TR_NOOP("Texture quality 2"), QT_TR_NOOP("Texture quality 3"),
                                            QT_TR_NOOP("Texture quality 4")};
    // The level is the number of texture samples per pixel: 1, 5, 9, 13 or 21.
    for (int quality = 0; quality <= SePaMaskRange::TXT_QualityMax && quality < 5; ++quality)
        m_pTXT_Quality->addItem(QIcon(), tr(qualities[quality]), quality);
    // Connected only after the entries are in. The first entry moves the current index from -1 to
    // 0, which would otherwise run the slot during construction. The slot takes the index as the
    // quality level, which holds because the levels are added in rising order from 0.
    connect(m_pTXT_Quality, &QComboBox::currentIndexChanged, this, &CSePa_MaskControls::OnTextureQuality);
    layout->addSpacing(10);
    layout->addWidget(m_pTXT_Quality);

    // The texture sliders are split over three tables because the perspective ones need buttons
    // beside them, but all go into the same list. The indices run on: 0 to 2 for the scales, 3 and
    // 4 for the perspective, 5 and up for the tone table.
    const SPageSliderEntry scaleSliders[] = {
        {QT_TR_NOOP("Scale"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture Scale"), &CSePa_MaskParam::fTXT_ScaleRel,
         SePaMaskRange::TXT_Scale},
        {QT_TR_NOOP("ScaleH"), "-", "+", kMaskControlsScaleGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture ScaleH"), &CSePa_MaskParam::fTXT_ScaleHRel,
         SePaMaskRange::TXT_ScaleH},
        {QT_TR_NOOP("ScaleV"), "-", "+", kMaskControlsScaleGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture ScaleV"), &CSePa_MaskParam::fTXT_ScaleVRel,
         SePaMaskRange::TXT_ScaleV},
        {nullptr},
    };
    for (const SPageSliderEntry &entry : scaleSliders)
        AddPageSliderRow(layout, type, entry);

    // Each perspective slider sits between its pick button and its help-line button.
    const struct {
        SPageSliderEntry slider;
        const char *pickIcon, *pickTooltip, *helperIcon, *helperTooltip;
    } perspectiveRows[] = {
        {{QT_TR_NOOP("PerspectiveH"), QT_TR_NOOP("Links"), QT_TR_NOOP("Rechts"), kMaskControlsPerspectiveGroove,
          QT_TR_NOOP("tooltip Selective Painter Window Texture PerspectiveH"), &CSePa_MaskParam::fTXT_PerspectiveHRel,
          SePaMaskRange::TXT_PerspectiveH},
         "SP_PickVerHorizon",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Pick PerspectiveH"),
         "SP_ShowVerHorizon",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Pick PerspectiveH Helper")},
        {{QT_TR_NOOP("PerspectiveV"), QT_TR_NOOP("Oben"), QT_TR_NOOP("Unten"), kMaskControlsPerspectiveGroove,
          QT_TR_NOOP("tooltip Selective Painter Window Texture PerspectiveV"), &CSePa_MaskParam::fTXT_PerspectiveVRel,
          SePaMaskRange::TXT_PerspectiveV},
         "SP_PickHorHorizon",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Pick PerspectiveV"),
         "SP_ShowHorHorizon",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Pick PerspectiveV Helper")},
    };
    // In the order pick and help line for H, then pick and help line for V. UpdateTypeControls()
    // uses the same order for its checked states and takes an even index for a pick button.
    static void (CSePa_MaskControls::*const perspectiveSlots[4])(bool) = {
        &CSePa_MaskControls::TXT_OnPickPerspectiveH, &CSePa_MaskControls::TXT_OnPickPerspectiveHelperH,
        &CSePa_MaskControls::TXT_OnPickPerspectiveV, &CSePa_MaskControls::TXT_OnPickPerspectiveHelperV};
    for (int r = 0; r < 2; ++r) {
        const auto &entry = perspectiveRows[r];
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (int side = 0; side < 2; ++side) {
            // Row and side give the button index: the second row (r = 1) with its left side (0) is
            // 2, the pick button for V.
            const int i = 2 * r + side;
            auto *button = MakeIconButton(QString::fromLatin1(side == 0 ? entry.pickIcon : entry.helperIcon),
                                          side == 0 ? entry.pickTooltip : entry.helperTooltip, false);
            button->setCheckable(true);
            // The help lines are shown after a reset.
            button->setChecked(side == 1);
            // Connected after the initial state is set, so checking the help-line buttons above
            // does not already emit an update while the panel is being built.
            connect(button, &QPushButton::toggled, this, perspectiveSlots[i]);
            m_TXT_PerspectiveButtons[size_t(i)] = button;
            // By now the left pass has added the pick button and the slider, so the help-line
            // button ends up on the right of both.
            if (side == 1) {
                row->addWidget(button, 0, Qt::AlignRight);
                continue;
            }
            row->addWidget(button, 0, Qt::AlignLeft);
            row->addSpacing(15);
            // AddPageSliderRow() needs a vertical layout, so the slider gets a column of its own
            // inside the horizontal row. The stretch of 1 gives it the width the two buttons leave
            // over.
            auto *sliderColumn = new QVBoxLayout;
            sliderColumn->setContentsMargins(0, 0, 0, 0);
            AddPageSliderRow(sliderColumn, type, entry.slider);
            row->addLayout(sliderColumn, 1);
            row->addSpacing(15);
        }
        layout->addLayout(row);
    }

    const SPageSliderEntry toneSliders[] = {
        {QT_TR_NOOP("OffsetH"), "-", "+", kMaskControlsOffsetGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture OffsetH"), &CSePa_MaskParam::fTXT_OffsetHRel,
         SePaMaskRange::TXT_OffsetH},
        {QT_TR_NOOP("OffsetV"), "-", "+", kMaskControlsOffsetGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture OffsetV"), &CSePa_MaskParam::fTXT_OffsetVRel,
         SePaMaskRange::TXT_OffsetV},
        {nullptr},
        {QT_TR_NOOP("Luminance"), "-", "+", "stop:0 #2f2f2f, stop:1 #dfdfdf",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Luminance"), &CSePa_MaskParam::fTXT_LuminanceRel,
         SePaMaskRange::TXT_Luminance},
        {QT_TR_NOOP("Contrast"), "-", "+", "stop:0 #1f1f1f, stop:0.49 #6f6f6f, stop:0.51 #8f8f8f, stop:1 #efefef",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Contrast"), &CSePa_MaskParam::fTXT_ContrastRel,
         SePaMaskRange::TXT_Contrast},
        {QT_TR_NOOP("GammaR"), "-", "+", "stop:0 #5fafaf, stop:1 #af5f5f",
         QT_TR_NOOP("tooltip Selective Painter Window Texture GammaR"), &CSePa_MaskParam::fTXT_GammaRRel,
         SePaMaskRange::TXT_GammaR},
        {QT_TR_NOOP("GammaG"), "-", "+", "stop:0 #af5faf, stop:1 #5faf5f",
         QT_TR_NOOP("tooltip Selective Painter Window Texture GammaG"), &CSePa_MaskParam::fTXT_GammaGRel,
         SePaMaskRange::TXT_GammaG},
        {QT_TR_NOOP("GammaB"), "-", "+", "stop:0 #afaf5f, stop:1 #5f5faf",
         QT_TR_NOOP("tooltip Selective Painter Window Texture GammaB"), &CSePa_MaskParam::fTXT_GammaBRel,
         SePaMaskRange::TXT_GammaB},
        {QT_TR_NOOP("Color source"), "-", "+",
         "stop:0 #8f7f7f, stop:0.125 #7f8f7f, stop:0.249 #7f7f8f, stop:0.25 #af7f7f, stop:0.375 #7faf7f, "
         "stop:0.499 #7f7faf, stop:0.5 #cf7f7f, stop:0.625 #7fcf7f, stop:0.749 #7f7fcf, stop:0.75 #ef7f7f, "
         "stop:0.875 #7fef7f, stop:1 #7f7fef",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Color source"), &CSePa_MaskParam::fTXT_ColorSourceRel,
         SePaMaskRange::TXT_ColorSource},
        {nullptr},
        {QT_TR_NOOP("Specularity"), "-", "+", "stop:0 #0f0f0f, stop:0.25 #2f2f2f, stop:0.75 #dfdfdf, stop:1 #efefef",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Specularity"), &CSePa_MaskParam::fTXT_SpecularityRel,
         SePaMaskRange::TXT_Specularity},
        {QT_TR_NOOP("Image structure"), "-", "+",
         "stop:0 #7f7f7f, stop:0.11 #7f7f7f, stop:0.111 #6f6f6f, stop:0.22 #6f6f6f, stop:0.221 #8f8f8f, "
         "stop:0.33 #8f8f8f, stop:0.331 #5f5f5f, stop:0.44 #5f5f5f, stop:0.441 #9f9f9f, stop:0.55 #9f9f9f, "
         "stop:0.551 #4f4f4f, stop:0.66 #4f4f4f, stop:0.661 #afafaf, stop:0.77 #afafaf, stop:0.771 #3f3f3f, "
         "stop:0.88 #3f3f3f, stop:0.881 #bfbfbf, stop:1.0 #bfbfbf",
         QT_TR_NOOP("tooltip Selective Painter Window Texture Image Structure"),
         &CSePa_MaskParam::fTXT_ImageStructureRel, SePaMaskRange::TXT_ImageStructure},
        {QT_TR_NOOP("Distortion horizontal"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture Distortion Horizontal"),
         &CSePa_MaskParam::fTXT_DistortHRel, SePaMaskRange::TXT_DistortH},
        {QT_TR_NOOP("Distortion vertical"), "-", "+", kMaskControlsPlainGroove,
         QT_TR_NOOP("tooltip Selective Painter Window Texture Distortion Vertical"), &CSePa_MaskParam::fTXT_DistortVRel,
         SePaMaskRange::TXT_DistortV},
    };
    for (const SPageSliderEntry &entry : toneSliders)
        AddPageSliderRow(layout, type, entry);
    m_DefaultsButtons[type] = CreateDefaultsButton(layout, &CSePa_MaskControls::Common_OnDefaults);
}

// Unlike the other pages this one connects a separate slot to each slider, because those slots
// also log the value. It therefore uses AddPageSlider() directly and sets name, groove and tooltip
// itself.
void CSePa_MaskControls::CreateColorizeControls(QVBoxLayout *layout)
{
    constexpr int type = CSePa_MaskDescription::eColorize;
    auto *row = new QHBoxLayout;
    m_pCOLORIZE_PickColor =
        MakeIconButton(QStringLiteral("SP_3D_ColorPick"),
                       QT_TR_NOOP("tooltip Selective Painter Window Colorize Pick Destination Color"), false);
    connect(m_pCOLORIZE_PickColor, &QPushButton::clicked, this, &CSePa_MaskControls::COLORIZE_OnPickDstColor);
    row->addWidget(m_pCOLORIZE_PickColor, 0, Qt::AlignLeft);
    maskControlsAddGap(row);
    auto *colorRow = new QHBoxLayout;
    colorRow->setSpacing(0);
    m_pCOLORIZE_DstColor = new GUI::CColorElement(GUI::CColorElement::eRGB, true, this);
    m_pCOLORIZE_DstColor->setObjectName(QStringLiteral("SePaColorizeDstColor"));
    m_pCOLORIZE_DstColor->setToolTip(
        GUI::ToolTipHtml(tr("tooltip Selective Painter Window Colorize Destination Color")));
    connect(m_pCOLORIZE_DstColor, &GUI::CColorElement::SigValueChanged, this,
            &CSePa_MaskControls::COLORIZE_OnDstColorChanged);
    colorRow->addWidget(m_pCOLORIZE_DstColor);
    row->addLayout(colorRow);
    maskControlsAddGap(row);
    m_pCOLORIZE_ResetColor =
        MakeIconButton(QStringLiteral("Reset"),
                       QT_TR_NOOP("tooltip Selective Painter Window Colorize Reset Destination Color"), false);
    // Overrides the name taken from the icon, which is too general to find this button by.
    m_pCOLORIZE_ResetColor->setObjectName(QStringLiteral("SePaColorizeReset"));
    connect(m_pCOLORIZE_ResetColor, &QPushButton::clicked, this, &CSePa_MaskControls::COLORIZE_OnResetDstColor);
    row->addWidget(m_pCOLORIZE_ResetColor, 0, Qt::AlignRight);
    layout->addLayout(row);

    // The rows must stay in this order: COLORIZE_OnLuminanceChanged(),
    // COLORIZE_OnBrightnessChanged() and COLORIZE_OnContrastChanged() address their sliders by the
    // fixed indices 0, 1 and 2.
    const struct {
        const char *title, *left, *right, *stops, *tooltip;
        float CSePa_MaskParam::*field;
        // A position on the slider between 0 and 1, written as a number here and not taken from a
        // range as on the other pages.
        float defaultRel;
        void (CSePa_MaskControls::*slot)();
    } sliders[] = {
        {QT_TR_NOOP("Opakness"), QT_TR_NOOP("opak"), QT_TR_NOOP("luminance"), "stop:0 #7f7f7f, stop:1 #ffffff",
         QT_TR_NOOP("tooltip Selective Painter Window Colorize Opakness"), &CSePa_MaskParam::fCOLORIZE_Luminance, 1.0f,
         &CSePa_MaskControls::COLORIZE_OnLuminanceChanged},
        {QT_TR_NOOP("Helligkeit"), QT_TR_NOOP("dunkel"), QT_TR_NOOP("hell"), "stop:0 #2f2f2f, stop:1 #cfcfcf",
         QT_TR_NOOP("tooltip Selective Painter Window Colorize Helligkeit"), &CSePa_MaskParam::fCOLORIZE_Brightness,
         0.5f, &CSePa_MaskControls::COLORIZE_OnBrightnessChanged},
        {QT_TR_NOOP("Kontrast"), QT_TR_NOOP("gering"), QT_TR_NOOP("hoch"),
         "stop:0 #7f7f7f, stop:0.2 #7f7f7f, stop:0.201 #737373, stop:0.4 #737373, stop:0.401 #8f8f8f, stop:0.6 "
         "#8f8f8f, stop:0.601 #5f5f5f, stop:0.8 #5f5f5f, stop:0.801 #afafaf, stop:1.0 #afafaf",
         QT_TR_NOOP("tooltip Selective Painter Window Colorize Kontrast"), &CSePa_MaskParam::fCOLORIZE_Contrast, 0.5f,
         &CSePa_MaskControls::COLORIZE_OnContrastChanged},
    };
    bool first = true;
    for (const auto &entry : sliders) {
        auto *slider = AddPageSlider(layout, type, tr(entry.title), tr(entry.left), tr(entry.right), entry.field,
                                     entry.defaultRel);
        slider->setObjectName(QString::fromLatin1(entry.title));
        slider->SetGrooveGradient(QString::fromLatin1(entry.stops));
        slider->setToolTip(GUI::ToolTipHtml(tr(entry.tooltip)));
        connect(slider, &GUI::CSlider::SigValueChanged, this, entry.slot);
        // One gap, after the first slider, sets it apart from brightness and contrast.
        if (first)
            layout->addSpacing(20);
        first = false;
    }
    m_DefaultsButtons[type] = CreateDefaultsButton(layout, &CSePa_MaskControls::Common_OnDefaults);
}

// ---- State

void CSePa_MaskControls::ResetTypes()
{
    std::printf("CSePa_MaskControls::ResetTypes()\n");
    std::fflush(stdout);
    m_pSubTypes->ResetTypes();
    if (m_pSubTypeSelector && CurrentType() >= 0)
        FillSubTypeSelector();
}

// UpdateTypeControls() passes the slot number held in m_SelectedSubType, so the table is compared
// with slots and not with the sub-type value inside a mask description.
bool CSePa_MaskControls::IsSmartModeSubType(unsigned key)
{
    for (unsigned smart : kMaskControlsSmartSubTypes)
        if (smart == key)
            return true;
    return false;
}

// Returns -1 while the type stack has not been created. Callers use that as "no type" and must
// check it before indexing the arrays that are kept per type.
int CSePa_MaskControls::CurrentType() const
{
    return m_pTypeStack ? m_pTypeStack->CurrentType() : -1;
}

// Shows the buttons of the types that are both requested by the flags and have sub-types, and
// opens the lowest type number among them. With types 2 and 4 offered, type 2 opens, even though
// the button of type 4 stands before it. When nothing is offered, the current type stays.
void CSePa_MaskControls::SetOfferedTypes(quint32 typeFlags)
{
    int offered = 0;
    int first = -1;
    for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type) {
        const bool shown = (typeFlags & CSePa_SubTypeLists::GetTypeFlag(type)) != 0 &&
                           !CSePa_MaskDescription::sGetSubTypes(type).empty();
        m_TypeButtons[size_t(type)]->setVisible(shown);
        if (shown) {
            ++offered;
            if (first < 0)
                first = type;
        }
    }
    // A single type leaves nothing to choose, so the row is hidden.
    m_pTypeRow->setVisible(offered > 1);
    // Counted anew for each opening: the constructor counted every type with a mask.
    m_iAvailableTypes = offered;
    m_iFirstEnabledType = first;
    if (first >= 0) {
        // The forced call is needed because the type may already be the current one, in which case
        // OnTypeSelected() would return before filling the list.
        m_pTypeGroup->SetCheckedButton(first, true);
        OnTypeSelected(first, true);
    }
}

void CSePa_MaskControls::SetPanelEnabled(bool enabled)
{
    // Update() calls this on each refresh. Without the early return, a repeated call with false
    // would store the scroll position again and a repeated call with true would move the view back
    // while the user scrolls.
    if (enabled == isEnabled())
        return;
    std::printf("CSePa_ScrollArea::setEnabled(): %d\n", enabled ? 1 : 0);
    std::fflush(stdout);
    // The position is noted before the panel is disabled, and RestoreVisibleRegion() runs after
    // the switch, so the user finds the same part of the panel again.
    if (!enabled)
        SetRememberedPosition(verticalScrollBar()->value());
    setEnabled(enabled);
    RestoreVisibleRegion();
}

void CSePa_MaskControls::tSave(QSettings &settings) const
{
    std::printf("CSePa_MaskControls::tSave()\n");
    std::fflush(stdout);
    m_pSubTypes->SaveData(settings);
}

// After loading, the current type is selected again by force, because order and names in the
// visible list may have changed. Without a current type there is nothing to refresh; the list is
// then filled when a type is first selected.
void CSePa_MaskControls::tLoad(QSettings &settings)
{
    std::printf("CSePa_MaskControls::tLoad()\n");
    std::fflush(stdout);
    m_pSubTypes->LoadData(settings);
    if (CurrentType() >= 0)
        OnTypeSelected(CurrentType(), true);
}

void CSePa_MaskControls::showEvent(QShowEvent *event)
{
    // The requested mask is honoured on the first showing alone. It is cleared only after
    // InitTypeSelector() has used it; if it stayed set, each later refill of the list for its type
    // would jump back to that mask.
    if (m_bFirstShow) {
        m_bFirstShow = false;
        InitTypeSelector();
        m_OpenDescription = CSePa_MaskDescription();
    }
    CSePa_ScrollArea::showEvent(event);
}

// Builds the description from the current type and the slot stored for it, so it reflects the
// panel's own choice and not the host's. Without a type or a slot the result is a default
// description, which the record lookups below turn into null.
CSePa_MaskDescription CSePa_MaskControls::SelectedDescription() const
{
    const int type = CurrentType();
    if (type < 0 || m_SelectedSubType[size_t(type)] == CSePa_SubTypeLists::kNoSubType)
        return CSePa_MaskDescription();
    return CSePa_MaskDescription(type, CSePa_MaskDescription::sGetSubType(type, int(m_SelectedSubType[size_t(type)])));
}

// The record belongs to the host and is looked up anew for each use instead of being kept. Null
// means that there is no host, no selected mask or no record; a result other than null implies
// that m_pHost is set, which the callers rely on.
SSePa_MaskBufferParam *CSePa_MaskControls::SelectedBufferParam() const
{
    const CSePa_MaskDescription mask = SelectedDescription();
    return m_pHost && mask.iType >= 0 ? m_pHost->MaskBufferParam(mask) : nullptr;
}

CSePa_MaskParam *CSePa_MaskControls::SelectedMaskParam() const
{
    const CSePa_MaskDescription mask = SelectedDescription();
    return m_pHost && mask.iType >= 0 ? m_pHost->MaskParam(mask) : nullptr;
}

// Rebuilds the list of the current type in the user's order and selects a row: that of the mask to
// open if it belongs to this type, otherwise the first. Changing to another type and back thus
// lands on the first row again, not on the mask selected before.
void CSePa_MaskControls::FillSubTypeSelector()
{
    const int type = CurrentType();
    const int open = m_OpenDescription.iType == type
                         ? CSePa_MaskDescription::sGetSubTypeIndex(m_OpenDescription.iType, m_OpenDescription.iSubType)
                         : -1;
    std::printf("CSePa_MaskControls::InitSubTypeSelector() -> Open index: %d\n", open);
    std::fflush(stdout);

    // Clearing and adding entries changes the current index, and each change would select a mask
    // in the host and recalculate. The signals stay blocked to the end, which is why
    // OnSubTypeSelected() is called directly below.
    const QSignalBlocker blocker(m_pSubTypeSelector);
    m_pSubTypeSelector->clear();
    if (type < 0 || type >= CSePa_SubTypeLists::kTypeCount)
        return;
    const int slotCount = int(CSePa_MaskDescription::sGetNumSubTypes(type));
    m_pSubTypeSelector->setMaxVisibleItems(std::max(slotCount, 1));
    for (int position = 0; position < slotCount; ++position) {
        // The position is the place in the user's order, the slot the fixed number of the mask.
        // They differ as soon as the list has been rearranged.
        const int slot = GetSubTypeIndex(type, position);
        if (slot < 0 || !CSePa_MaskDescription::sIsEnabled(type, CSePa_MaskDescription::sGetSubType(type, slot)))
            continue;
        // The slot is kept as the data of the entry, because the row does not identify the mask.
        // With the order 2, 0, 1 and slot 0 disabled, the rows 0 and 1 carry the slots 2 and 1.
        // The mark starts out empty; Update() sets it from the records.
        m_pSubTypeSelector->addItem(m_EmptyItemIcon, GetSubTypeName(type, slot), unsigned(slot));
    }
    int row = open >= 0 ? m_pSubTypeSelector->findData(unsigned(open)) : -1;
    if (row < 0 && m_pSubTypeSelector->count() > 0)
        row = 0;
    if (row >= 0) {
        m_pSubTypeSelector->setCurrentIndex(row);
        OnSubTypeSelected(row);
    } else {
        // An empty list leaves the type without a slot, so SelectedDescription() gives a default
        // description and the editing slots do nothing.
        m_SelectedSubType[size_t(type)] = CSePa_SubTypeLists::kNoSubType;
    }
}

void CSePa_MaskControls::InitTypeSelector()
{
    std::printf("CSePa_MaskControls::InitTypeSelector() -> Num available type(s): %d - First available index: %d - "
                "First enabled index: %d - Open index: %d\n",
                m_iAvailableTypes, m_iFirstAvailableType, m_iFirstEnabledType, m_OpenDescription.iType);
    std::fflush(stdout);
    // The type of the requested mask comes first; without a valid one the first type found by
    // SetOfferedTypes() is used. When there is neither, the panel stays without a choice.
    int type = m_OpenDescription.iType;
    if (type < 0 || type >= CSePa_SubTypeLists::kTypeCount)
        type = m_iFirstEnabledType;
    if (type < 0 || type >= CSePa_SubTypeLists::kTypeCount)
        return;
    // The opening has chosen this type and its mask already (each choice recalculates the
    // whole result, which takes its time on a large picture).
    const CSePa_MaskDescription shown = SelectedDescription();
    // The selection is skipped only when the panel and the host agree on a valid mask of this type
    // and the request is either absent or names this very mask. In any other case it is made again
    // by force.
    if (type == CurrentType() && shown.IsValid() && m_pHost && m_pHost->SelectedMask() == shown &&
        (!m_OpenDescription.IsValid() || m_OpenDescription == shown))
        return;
    m_pTypeGroup->SetCheckedButton(type, true);
    OnTypeSelected(type, true);
}

void CSePa_MaskControls::InitTypeControls()
{
    UpdateTypeControls();
    std::printf("CSePa_MaskControls::InitTypeControls() -> Num available layer FX: %d\n",
                m_pLayerFX->CountSelectableItems());
    std::fflush(stdout);
}

// Inactive masks can be chosen too, as this is the way to activate them. Whether a mask is active
// is shown by its icon and not by locking the row.
void CSePa_MaskControls::UpdateSubTypeSelectable()
{
    for (int row = 0; row < m_pSubTypeSelector->count(); ++row)
        m_pSubTypeSelector->SetItemSelectable(row, true);
}

// Derives the usable buttons from the record and the host. A null record counts as inactive and
// empty, which leaves invert, the history and whatever needs a filled mask disabled.
void CSePa_MaskControls::UpdateOperationButtons(const SSePa_MaskBufferParam *buffer)
{
    const bool act = buffer && buffer->bActive;
    const bool filled = act && buffer->bOccupied;
    const bool copied = m_pHost && m_pHost->HasCopiedMask();
    const bool copiedSelected = m_pHost && m_pHost->IsCopiedMaskSelected();
    m_pCopy->setEnabled(filled);
    // Plain paste needs nothing but a copied mask, so it also works on an empty or inactive one.
    // The other modes combine the copy with present values and therefore ask for a filled mask
    // that is not itself the copied one.
    for (GUI::CPushButton *button : m_PastePlain)
        button->setEnabled(copied);
    for (GUI::CPushButton *button : m_PasteVariants)
        button->setEnabled(filled && copied && !copiedSelected);
    // The history number is 0 for undo and 1 for redo.
    m_pUndo->setEnabled(act && m_pHost && m_pHost->IsUndoRedoAvailable(0));
    m_pRedo->setEnabled(act && m_pHost && m_pHost->IsUndoRedoAvailable(1));
    for (GUI::CPushButton *button : m_OperationButtons)
        button->setEnabled(filled);
    m_pInvert->setEnabled(act);
    m_pClear->setEnabled(filled);
    m_pSmoothLight->setEnabled(filled);
    m_pSmoothStrong->setEnabled(filled);
    m_pSmoothVeryStrong->setEnabled(filled);
    // Loading and adding a gradient stay enabled even for an inactive or empty mask, since they
    // bring content of their own.
    m_pLoad->setEnabled(true);
    m_pSave->setEnabled(filled);
    m_pAddGradient->setEnabled(true);
}

// Brings the panel up to date with the host. The bit 16 asks for the previews to be read again: 16
// and 17 contain it, 0 and 1 do not, so an ordinary slider change leaves the thumbnails alone.
void CSePa_MaskControls::Update(quint32 flags)
{
    if (flags & 16) {
        UpdateImageParam();
        UpdateTextureParam();
    }
    const int type = CurrentType();
    if (type >= 0 && type < CSePa_SubTypeLists::kTypeCount && m_pHost) {
        const unsigned slotCount = CSePa_MaskDescription::sGetNumSubTypes(type);
        for (int row = 0; row < m_pSubTypeSelector->count(); ++row) {
            // Rows are matched to masks through the slot in the entry data. A slot beyond the
            // type's count becomes sub-type -1 and is left out unless that counts as enabled.
            const unsigned slot = m_pSubTypeSelector->itemData(row).toUInt();
            const int subType = slot < slotCount ? CSePa_MaskDescription::sGetSubType(type, int(slot)) : -1;
            if (!CSePa_MaskDescription::sIsEnabled(type, subType))
                continue;
            const SSePa_MaskBufferParam *param = m_pHost->MaskBufferParam(CSePa_MaskDescription(type, subType));
            m_pSubTypeSelector->setItemIcon(row, param && param->bActive ? m_OccupiedItemIcon : m_EmptyItemIcon);
        }
    }
    // Has to follow the reading of the previews, because the thumbnails are drawn from them in
    // this call.
    UpdateTypeControls();
    SetPanelEnabled(!m_pHost || m_pHost->IsPanelUsable());
}

// Writes the state of the selected mask into the controls and decides which of them are visible
// and usable. It changes no record and starts no recalculation, so it can be called after each
// edit. Both records may be null; the panel then shows an inactive mask with the default
// intensity.
void CSePa_MaskControls::UpdateTypeControls()
{
    const SSePa_MaskBufferParam *buffer = SelectedBufferParam();
    const CSePa_MaskParam *param = SelectedMaskParam();
    const bool active = buffer && buffer->bActive;

    GUI::SetChecked(m_pActivate, active, true);
    m_pActivate->setIcon(
        QIcon::fromTheme(active ? QStringLiteral("SP_MaskActive") : QStringLiteral("SP_MaskInActive")));
    m_pActivate->setEnabled(true);
    m_pIntensity->SetRelativeValue(buffer ? buffer->fIntensityRel : SePaMaskRange::MaskIntensity.DefaultRel(), true);
    m_pRemove->setEnabled(active);
    UpdateSubTypeSelectable();
    m_pTypeStack->ShowCurrentType(active);
    m_pIntensity->SetEnabled(active);
    m_pLayerFX->setEnabled(active);
    if (buffer) {
        // The record holds the effect number, not a row, so the row is searched by the entry data.
        // For a number missing from the list the box keeps its present row.
        const int row = GUI::FindComboBoxIndexByData(m_pLayerFX, buffer->iLayerFX);
        if (row >= 0)
            m_pLayerFX->SetCurrentIndex(row, true);
    }
    UpdateOperationButtons(buffer);

    // The intensity belongs to every type but 3D, the layer effect to the image-like ones.
    const int type = CurrentType();
    m_pIntensity->setVisible(type != CSePa_MaskDescription::e3D);
    m_pLayerFX->setVisible(type == CSePa_MaskDescription::eComposite || type == CSePa_MaskDescription::eTexture ||
                           type == CSePa_MaskDescription::eColorize);
    if (param && type >= 0) {
        for (const SPageSlider &slider : m_PageSliders[size_t(type)])
            slider.pSlider->SetRelativeValue(param->*slider.pField, true);
        // A control is usable only where it acts: the composite page's with a picture (the
        // aspect not while it follows the picture), the texture page's with a texture, the
        // help lines only on a picture shown large enough for them, the colour reset away
        // from grey; each defaults button while the page differs from its defaults.
        bool pageUsable = active;
        switch (type) {
        case CSePa_MaskDescription::eComposite: {
            GUI::SetChecked(m_COM_Buttons[0], param->bCOM_Tiling, true);
            GUI::SetChecked(m_COM_Buttons[1], param->bCOM_AutoAspect, true);
            // A composite mask without a picture path has nothing to adjust, so its sliders and
            // buttons are disabled. The thumbnail stays usable, as it depends on the active state
            // alone and is the way to get a picture.
            pageUsable = active && !param->strCOM_ImagePath.isEmpty();
            for (const SPageSlider &slider : m_PageSliders[size_t(type)])
                slider.pSlider->SetEnabled(
                    pageUsable && (slider.pField != &CSePa_MaskParam::fCOM_AspectRel || !param->bCOM_AutoAspect));
            for (GUI::CPushButton *button : m_COM_Buttons)
                button->setEnabled(pageUsable);
            break;
        }
        case CSePa_MaskDescription::eTexture: {
            m_pTXT_Quality->SetCurrentIndex(param->iTXT_TextureQuality, true);
            pageUsable = active && param->iTXT_TextureIdx >= 0;
            for (const SPageSlider &slider : m_PageSliders[size_t(type)])
                slider.pSlider->SetEnabled(pageUsable);
            m_pTXT_Quality->setEnabled(pageUsable);
            // The pressed pick button follows the mode reported by the host (1 for H, 2 for V,
            // else none), so the two can never appear pressed together. The help-line states are
            // kept in the panel itself.
            const int pickMode = m_pHost ? m_pHost->PerspectivePickMode() : 0;
            const bool helpLinesFit = m_pHost && m_pHost->CanvasImageShortSide() > 300;
            const bool checked[4] = {pickMode == 1, m_bPerspectiveHelperH, pickMode == 2, m_bPerspectiveHelperV};
            for (size_t i = 0; i < m_TXT_PerspectiveButtons.size(); ++i) {
                GUI::SetChecked(m_TXT_PerspectiveButtons[i], checked[i], true);
                // Odd indices are the help-line buttons. They also need the short side of the
                // shown picture to exceed 300: at exactly 300 they stay disabled, at 301 they can
                // be used.
                m_TXT_PerspectiveButtons[i]->setEnabled(pageUsable && (i % 2 == 0 || helpLinesFit));
            }
            break;
        }
        case CSePa_MaskDescription::eColorize: {
            m_pCOLORIZE_DstColor->SetColor(param->ColCOLORIZE_DstColor);
            const int grey = SePaMaskRange::COLORIZE_DstGrey;
            // qRgb() gives a fully opaque colour, so the comparison includes the alpha value. The
            // button is disabled when the colour already is what a reset would set.
            m_pCOLORIZE_ResetColor->setEnabled(active && param->ColCOLORIZE_DstColor.rgba() != qRgb(grey, grey, grey));
            break;
        }
        default:
            // The defaults button of a standard mask does not depend on the mask being active. The
            // other types that end up here have no such button.
            pageUsable = true;
            break;
        }
        if (GUI::CPushButton *defaults = m_DefaultsButtons[size_t(type)]) {
            // Resetting a copy shows whether Reset() would change anything. Fields that Reset()
            // leaves alone are equal on both sides and do not enable the button.
            CSePa_MaskParam reset(*param);
            reset.Reset();
            defaults->setEnabled(pageUsable && *param != reset);
        }
    }
    // These two ask for an active mask only and not for a picture or texture, because the first
    // one is chosen through them.
    m_pCOM_Image->setEnabled(active);
    m_pTXT_Texture->setEnabled(active);
    UpdateThumbnails();
    const bool smart = type == CSePa_MaskDescription::eStandard && param &&
                       IsSmartModeSubType(m_SelectedSubType[CSePa_MaskDescription::eStandard]);
    // A missing record hides the nested controls as well, so the smart mode box is not shown with
    // a state that belongs to no mask.
    m_pSTD_Nested->setVisible(smart);
    if (smart)
        m_pSTD_SmartMode->SetChecked(param->bSTD_SmartMode, true);
}

// ---- Slots

void CSePa_MaskControls::OnTypeSelected(int iTypeIdx, bool bForce)
{
    if (iTypeIdx < 0 || iTypeIdx >= CSePa_SubTypeLists::kTypeCount || (!bForce && iTypeIdx == CurrentType()))
        return;
    std::printf("CSePa_MaskControls::OnTypeSelected() -> %d - Forced: %s\n", iTypeIdx, bForce ? "Yes" : "No");
    std::fflush(stdout);
    // The stack comes first, because CurrentType() reads it and the two calls below work on
    // whatever type it reports.
    m_pTypeStack->SetCurrentType(iTypeIdx);
    FillSubTypeSelector();
    InitTypeControls();
    // The flag 16 is sent since another mask is selected now, so both previews have to be read
    // again.
    emit SigUpdate(16);
}

// Translates a row into a mask: the row gives the slot, the slot the sub-type. If the slot is out
// of range or the sub-type not enabled, a default description goes to the host, which amounts to
// selecting nothing.
void CSePa_MaskControls::OnSubTypeSelected(int iCBIdx)
{
    const int type = CurrentType();
    if (type < 0 || type >= CSePa_SubTypeLists::kTypeCount || iCBIdx < 0 || iCBIdx >= m_pSubTypeSelector->count())
        return;
    const unsigned slot = m_pSubTypeSelector->itemData(iCBIdx).toUInt();
    const int subType =
        slot < CSePa_MaskDescription::sGetNumSubTypes(type) ? CSePa_MaskDescription::sGetSubType(type, int(slot)) : -1;
    const bool enabled = CSePa_MaskDescription::sIsEnabled(type, subType);
    const CSePa_MaskDescription mask = enabled ? CSePa_MaskDescription(type, subType) : CSePa_MaskDescription();
    std::printf("OCSePa_MaskControls::OnSubTypeSelected() -> Type: %d   Index: %d\n", mask.iType,
                enabled ? int(slot) : -1);
    std::fflush(stdout);
    // Stored before the host is told, because selecting there triggers a refresh and the panel's
    // lookups must find the new slot by then.
    m_SelectedSubType[size_t(type)] = enabled ? slot : CSePa_SubTypeLists::kNoSubType;
    // The host selects the mask in the container, which redraws it, recalculates and
    // signals the window's refresh.
    if (m_pHost)
        m_pHost->SelectMask(mask);
    UpdateTypeControls();
    // Sent last, when the panel and the host already agree on the mask. Painting is stopped so
    // that a stroke begun on the previous mask does not carry on in this one.
    emit SigSelected(mask);
    emit SigStopPainting();
}

// Recalculates first and signals second, so that whoever redraws on the signal finds the new
// result. The flag 1 leaves the previews untouched.
void CSePa_MaskControls::RecalculateAndUpdate()
{
    if (m_pHost)
        m_pHost->Recalculate();
    emit SigUpdate(1);
}

void CSePa_MaskControls::OnActivate()
{
    SSePa_MaskBufferParam *buffer = SelectedBufferParam();
    // Without a record there is nothing to activate; the click has already toggled the button, so
    // it is set back.
    if (!buffer) {
        GUI::SetChecked(m_pActivate, false, true);
        return;
    }
    // Not part of the undo history: only the flag changes.
    buffer->bActive = m_pActivate->isChecked();
    // No test of the host is needed: SelectedBufferParam() returns a record only when there is
    // one.
    m_pHost->RefreshMaskImage();
    UpdateTypeControls();
    RecalculateAndUpdate();
}

void CSePa_MaskControls::OnLayerFXSelected(int iCBIdx)
{
    SSePa_MaskBufferParam *buffer = SelectedBufferParam();
    // The data is invalid for an index without an entry, such as the -1 reported when the box is
    // empty. The record is then left as it is.
    const QVariant data = m_pLayerFX->itemData(iCBIdx);
    if (!buffer || !data.isValid())
        return;
    buffer->iLayerFX = data.toInt();
    m_pHost->Recalculate();
    emit SigUpdate(1);
}

void CSePa_MaskControls::OnIntensity()
{
    SSePa_MaskBufferParam *buffer = SelectedBufferParam();
    if (!buffer)
        return;
    // The clamp keeps the stored value within 0 to 1 whatever the slider reports. The controls are
    // not refreshed here, as the slider already shows the value.
    buffer->fIntensityRel = std::clamp(m_pIntensity->GetRelativeValue(), 0.0f, 1.0f);
    m_pHost->Recalculate();
    emit SigUpdate(1);
}

// Common path of the mask operations: the host works on the mask, then the controls are refreshed
// whatever the result, because copying, for example, leaves the mask alone but enables the paste
// buttons. Returns false without a host or a selected mask, otherwise what the host reports.
// Recalculating is left to the caller.
bool CSePa_MaskControls::RunOperation(ESePa_MaskOperation operation, int argument)
{
    if (!m_pHost || SelectedDescription().iType < 0)
        return false;
    const bool changed = m_pHost->RunMaskOperation(operation, argument);
    UpdateTypeControls();
    return changed;
}

void CSePa_MaskControls::PerformOperation(int operation, int strength)
{
    // Indexed by the operation number of kMaskControlsOperations: 0 erode, 1 dilate, 2 intensity.
    // Both tables have to change together.
    static constexpr ESePa_MaskOperation kinds[3] = {ESePa_MaskOperation::eErode, ESePa_MaskOperation::eDilate,
                                                     ESePa_MaskOperation::eIntensity};
    if (operation < 0 || operation > 2)
        return;
    // Unlike invert, clear and smooth, these operations recalculate only when the mask has
    // changed.
    if (RunOperation(kinds[operation], strength))
        RecalculateAndUpdate();
}

// Asks both the host and the panel for a selected mask before it puts the question, so the user
// does not confirm a removal that cannot take place. Any answer but yes leaves everything as it
// was.
void CSePa_MaskControls::OnRemove()
{
    if (!m_pHost || !m_pHost->SelectedMask().IsValid() || SelectedDescription().iType < 0)
        return;
    if (!GUI::SecurityQuery(this, tr("Maske Löschen"),
                            tr("Soll die Maske inklusive aller Einstellungen gelöscht werden?"), tr("Ja"), tr("Nein")))
        return;
    // Done before the operation, because RunOperation() refreshes the controls and the thumbnails
    // with them. With the previews already empty, the removed mask's picture is not drawn again.
    ResetSelectionState();
    RunOperation(ESePa_MaskOperation::eRemove, 0);
    RecalculateAndUpdate();
}

// When there is nothing to undo the result is unchanged, so the costly recalculation is left out
// and a signal without flags is sent. OnRedo() works the same way.
void CSePa_MaskControls::OnUndo()
{
    std::printf("CSePa_MaskControls::OnUndo()\n");
    std::fflush(stdout);
    if (RunOperation(ESePa_MaskOperation::eUndo, 0))
        RecalculateAndUpdate();
    else
        emit SigUpdate(0);
}

void CSePa_MaskControls::OnRedo()
{
    std::printf("CSePa_MaskControls::OnRedo()\n");
    std::fflush(stdout);
    if (RunOperation(ESePa_MaskOperation::eRedo, 0))
        RecalculateAndUpdate();
    else
        emit SigUpdate(0);
}

void CSePa_MaskControls::OnOperation(int iIdx)
{
    // Guards the table access below; the ids from the buttons are 0 to 5.
    if (iIdx < 0 || iIdx >= 6)
        return;
    PerformOperation(kMaskControlsOperations[iIdx].operation, kMaskControlsOperations[iIdx].strength);
}

void CSePa_MaskControls::OnInvert()
{
    // Recalculated even when nothing changed; the result then stays as it was.
    RunOperation(ESePa_MaskOperation::eInvert, 0);
    RecalculateAndUpdate();
}

// Recalculates whether or not the host reports a change, like OnInvert(). Only the content is
// cleared here; removing a mask with its settings is the task of OnRemove().
void CSePa_MaskControls::OnClear()
{
    RunOperation(ESePa_MaskOperation::eClear, 0);
    RecalculateAndUpdate();
}

// The three smoothing slots differ only in the level they pass on, 0, 1 or 2. All of them
// recalculate without looking at the result of the operation.
void CSePa_MaskControls::OnSmoothLight()
{
    std::printf("CSePa_MaskControls::OnSmoothLight()\n");
    std::fflush(stdout);
    RunOperation(ESePa_MaskOperation::eSmooth, 0);
    RecalculateAndUpdate();
}

void CSePa_MaskControls::OnSmoothStrong()
{
    std::printf("CSePa_MaskControls::OnSmoothStrong()\n");
    std::fflush(stdout);
    RunOperation(ESePa_MaskOperation::eSmooth, 1);
    RecalculateAndUpdate();
}

void CSePa_MaskControls::OnSmoothVeryStrong()
{
    std::printf("CSePa_MaskControls::OnSmoothVeryStrong()\n");
    std::fflush(stdout);
    RunOperation(ESePa_MaskOperation::eSmooth, 2);
    RecalculateAndUpdate();
}

// Copying does not alter the selected mask, so there is nothing to recalculate. The paste buttons
// have already been refreshed by RunOperation().
void CSePa_MaskControls::OnCopy()
{
    RunOperation(ESePa_MaskOperation::eCopy, 0);
    emit SigUpdate(0);
}

void CSePa_MaskControls::OnPaste(int iCopyMode)
{
    // Only the four copy modes of the paste buttons; anything else leaves the mask alone.
    if (iCopyMode >= 0 && iCopyMode <= 3 && RunOperation(ESePa_MaskOperation::ePaste, iCopyMode))
        RecalculateAndUpdate();
    else
        emit SigUpdate(0);
}

// The order is: check for a mask, stop painting, ask, run. The check comes first so that the
// dialog does not open when its choice could not be applied, and painting stops before the dialog
// takes over the input. Closing the dialog without accepting changes nothing.
void CSePa_MaskControls::OnAddGradient()
{
    std::printf("CSePa_MaskControls::OnAddGradient()\n");
    std::fflush(stdout);
    if (!m_pHost || SelectedDescription().iType < 0)
        return;
    emit SigStopPainting();
    if (m_pGradientDialog->Show() != GUI::CDialog::eACCEPTED)
        return;
    const int gradient = m_pGradientDialog->GetChosenGradient();
    if (RunOperation(ESePa_MaskOperation::eAddGradient, gradient)) {
        RecalculateAndUpdate();
        return;
    }
    // The mask is as it was, and no undo step was taken for it.
    GUI::Critical(this, tr("Verlauf hinzufügen"), tr("Der Verlauf %1 konnte nicht erzeugt werden.").arg(gradient),
                  tr("OK"));
    emit SigUpdate(0);
}

// Writing the file leaves the mask as it is, so the update carries no flags and nothing is
// recalculated.
void CSePa_MaskControls::OnSave()
{
    RunOperation(ESePa_MaskOperation::eSave, 0);
    emit SigUpdate(0);
}

// A false result covers a cancelled choice as well as an unreadable picture. In both cases the
// mask is as before, so recalculating would be wasted.
void CSePa_MaskControls::OnLoad()
{
    if (RunOperation(ESePa_MaskOperation::eLoad, 0))
        RecalculateAndUpdate();
    else
        emit SigUpdate(0);
}

// Common path for changes of a mask's settings: edit the record in place, show it, recalculate,
// signal. Without a selected record the edit function is not called at all. These changes are not
// entered in the undo history. updateFlags must contain 16 when the picture or the texture
// changes, otherwise the thumbnails keep the old one.
void CSePa_MaskControls::EditMaskParam(const std::function<void(CSePa_MaskParam &)> &edit, quint32 updateFlags)
{
    CSePa_MaskParam *param = SelectedMaskParam();
    if (!param)
        return;
    edit(*param);
    UpdateTypeControls();
    m_pHost->Recalculate();
    emit SigUpdate(updateFlags);
}

void CSePa_MaskControls::OnPageSlider(int type, int sliderIdx)
{
    // A slider reports its type along with its index. A report from a page that is not current is
    // dropped, because its value would otherwise be written into the record of the mask selected
    // now.
    if (type != CurrentType() || sliderIdx < 0 || sliderIdx >= m_PageSliders[size_t(type)].size())
        return;
    const SPageSlider slider = m_PageSliders[size_t(type)][sliderIdx];
    EditMaskParam([&](CSePa_MaskParam &param) { param.*slider.pField = slider.pSlider->GetRelativeValue(); });
}

// One slot for all two-state buttons of a page; the pointer to member says which flag is meant.
void CSePa_MaskControls::OnPageToggle(bool CSePa_MaskParam::*field, bool state)
{
    EditMaskParam([&](CSePa_MaskParam &param) { param.*field = state; });
}

void CSePa_MaskControls::OnTextureQuality(int quality)
{
    // The index of the box equals the quality level. The test also drops the -1 reported when the
    // box has no current entry.
    if (quality < 0 || quality > SePaMaskRange::TXT_QualityMax)
        return;
    EditMaskParam([&](CSePa_MaskParam &param) { param.iTXT_TextureQuality = quality; });
}

void CSePa_MaskControls::STD_OnSmartMode()
{
    EditMaskParam([&](CSePa_MaskParam &param) { param.bSTD_SmartMode = m_pSTD_SmartMode->isChecked(); });
}

// Passes the present colour to the colour wheel with this page's target id. Nothing is changed
// here; the answer is accepted in COLORIZE_OnDstColorPicked().
void CSePa_MaskControls::COLORIZE_OnPickDstColor()
{
    std::printf("CSePa_MaskControls::COLORIZE_OnPickDstColor()\n");
    std::fflush(stdout);
    if (const CSePa_MaskParam *param = SelectedMaskParam())
        emit SigOpenColorWheel(kMaskControlsColorWheelTarget, param->ColCOLORIZE_DstColor);
}

void CSePa_MaskControls::COLORIZE_OnDstColorChanged()
{
    std::printf("CSePa_MaskControls::COLORIZE_OnDstColorChanged()\n");
    std::fflush(stdout);
    const QColor color = m_pCOLORIZE_DstColor->GetColor();
    EditMaskParam([&](CSePa_MaskParam &param) { param.ColCOLORIZE_DstColor = color; });
}

void CSePa_MaskControls::COLORIZE_OnDstColorPicked(int iTargetId, QColor color)
{
    std::printf("CSePa_MaskControls::COLORIZE_OnDstColorPicked(): %08x\n", unsigned(color.rgba()));
    std::fflush(stdout);
    // Answers carrying another target id are meant for someone else. An invalid colour is ignored
    // too, so the stored one stays.
    if (iTargetId != kMaskControlsColorWheelTarget || !color.isValid())
        return;
    EditMaskParam([&](CSePa_MaskParam &param) { param.ColCOLORIZE_DstColor = color; });
}

void CSePa_MaskControls::COLORIZE_OnResetDstColor()
{
    std::printf("CSePa_MaskControls::COLORIZE_OnResetDstColor()\n");
    std::fflush(stdout);
    const int grey = SePaMaskRange::COLORIZE_DstGrey;
    // The same grey is compared in UpdateTypeControls(), which runs inside this call, so the reset
    // button disables itself at once.
    EditMaskParam([&](CSePa_MaskParam &param) { param.ColCOLORIZE_DstColor = QColor(grey, grey, grey); });
}

// The index 0 is the position of this slider in the table of CreateColorizeControls(); brightness
// and contrast follow with 1 and 2. The size test protects the log output only, as OnPageSlider()
// checks the index itself.
void CSePa_MaskControls::COLORIZE_OnLuminanceChanged()
{
    const QList<SPageSlider> &sliders = m_PageSliders[CSePa_MaskDescription::eColorize];
    if (0 < sliders.size()) {
        std::printf("CSePa_MaskControls::COLORIZE_OnLuminanceChanged(): %f\n",
                    double(sliders[0].pSlider->GetRelativeValue()));
        std::fflush(stdout);
    }
    OnPageSlider(CSePa_MaskDescription::eColorize, 0);
}

void CSePa_MaskControls::COLORIZE_OnBrightnessChanged()
{
    const QList<SPageSlider> &sliders = m_PageSliders[CSePa_MaskDescription::eColorize];
    if (1 < sliders.size()) {
        std::printf("CSePa_MaskControls::COLORIZE_OnBrightnessChanged(): %f\n",
                    double(sliders[1].pSlider->GetRelativeValue()));
        std::fflush(stdout);
    }
    OnPageSlider(CSePa_MaskDescription::eColorize, 1);
}

void CSePa_MaskControls::COLORIZE_OnContrastChanged()
{
    const QList<SPageSlider> &sliders = m_PageSliders[CSePa_MaskDescription::eColorize];
    if (2 < sliders.size()) {
        std::printf("CSePa_MaskControls::COLORIZE_OnContrastChanged(): %f\n",
                    double(sliders[2].pSlider->GetRelativeValue()));
        std::fflush(stdout);
    }
    OnPageSlider(CSePa_MaskDescription::eColorize, 2);
}

void CSePa_MaskControls::Common_OnDefaults()
{
    std::printf("CSePa_MaskControls::Common_OnDefaults()\n");
    std::fflush(stdout);
    // Checked before the question, so the user is not asked about a mask that does not exist.
    if (!SelectedMaskParam())
        return;
    if (!GUI::SecurityQuery(this, tr("Einstellungen zurücksetzen"),
                            tr("Sollen die Einstellungen für diesen Bereich wirklich zurückgesetzt werden?"), tr("Ja"),
                            tr("Nein")))
        return;
    // The picture, its placement flags and size and the chosen texture are no settings of
    // the page's sliders: they stay.
    EditMaskParam([](CSePa_MaskParam &param) { param.Reset(); });
}

// Hands out the present texture index and changes nothing itself; the choice is stored by
// TXT_OnSelect(). Painting is stopped first, because the selection takes the input away from the
// canvas.
void CSePa_MaskControls::TXT_OnTextureClicked()
{
    if (const CSePa_MaskParam *param = SelectedMaskParam()) {
        emit SigStopPainting();
        emit SigSelectTexture(param->iTXT_TextureIdx);
    }
}

void CSePa_MaskControls::TXT_OnSelect(int iTextureIdx)
{
    std::printf("CSePa_MaskControls::TXT_OnSelect() -> Index: %d\n", iTextureIdx);
    std::fflush(stdout);
    // The number is stored as chosen; the engine leaves a texture it does not have out.
    EditMaskParam([&](CSePa_MaskParam &param) { param.iTXT_TextureIdx = iTextureIdx; }, 17);
}

void CSePa_MaskControls::COM_OnImageClicked()
{
    // When no picture was loaded there is nothing to show or recalculate. Otherwise the edit below
    // is empty on purpose: it is called for the refresh, the recalculation and the signal. Its
    // flags 17 are 16 for the previews plus 1.
    if (!LoadImage())
        return;
    // The refresh re-reads the preview and shows the new picture.
    EditMaskParam([](CSePa_MaskParam &) {}, 17);
}

void CSePa_MaskControls::COM_OnImageFlipX()
{
    std::printf("CSePa_MaskControls::COM_OnImageFlipX()\n");
    std::fflush(stdout);
    COM_FlipImage(true);
}

void CSePa_MaskControls::COM_OnImageFlipY()
{
    std::printf("CSePa_MaskControls::COM_OnImageFlipY()\n");
    std::fflush(stdout);
    COM_FlipImage(false);
}

// Turns the picture stored for the selected composite mask. Since the pixels themselves are
// rearranged, mirroring twice brings the first state back, and the mask's settings stay as they
// are.
void CSePa_MaskControls::COM_FlipImage(bool mirror)
{
    const CSePa_MaskDescription mask = SelectedDescription();
    if (mask.iType != CSePa_MaskDescription::eComposite || !mask.IsValid())
        return;
    // The refresh lies inside the block too, so it is skipped when turning the picture throws; the
    // user then gets the error message instead.
    try {
        // The stored picture itself turns (an empty slot stays empty); no setting records it.
        if (CSePa_ImageContainer *images = m_pHost->ImageContainer(); images && images->IsCreated()) {
            if (mirror)
                images->Mirror(mask.GetSubTypeIndex());
            else
                images->Flip(mask.GetSubTypeIndex());
        }
        EditMaskParam([](CSePa_MaskParam &) {}, 17);
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

void CSePa_MaskControls::UpdateImageParam()
{
    // Cleared first, so that each early return leaves an empty preview, which UpdateThumbnails()
    // shows as an empty thumbnail. UpdateTextureParam() follows the same pattern.
    m_ImagePreview.Reset();
    const CSePa_MaskDescription mask = SelectedDescription();
    if (!m_pHost || !mask.IsValid() || mask.iType != CSePa_MaskDescription::eComposite)
        return;
    std::printf("CSePa_MaskControls::UpdateImageParam()\n");
    std::fflush(stdout);
    const CSePa_MaskParam *param = SelectedMaskParam();
    if (!param || param->strCOM_ImagePath.isEmpty())
        return;
    if (CSePa_ImageContainer *images = m_pHost->ImageContainer()) {
        TSePa_ImageBuffer &image = images->GetImage(mask.GetSubTypeIndex());
        const quint16 *pixels = image.GetDataAccess(); // applies the buffer's clear policy
        if (pixels && image.Width() > 0 && image.Height() > 0) {
            // The preview points into the container's buffer and holds no copy. It is usable only
            // as long as that buffer stays as it is, so it has to be read again, through the flag
            // 16, after the picture has been replaced, turned or removed.
            m_ImagePreview.pImageData = pixels;
            m_ImagePreview.iImageWidth = image.Width();
            m_ImagePreview.iImageHeight = image.Height();
        }
    }
    // Tells UpdateThumbnails() that this preview has not been drawn yet.
    m_bImagePreviewShown = false;
}

void CSePa_MaskControls::UpdateTextureParam()
{
    m_TexturePreview.Reset();
    const CSePa_MaskDescription mask = SelectedDescription();
    if (!m_pHost || !mask.IsValid() || mask.iType != CSePa_MaskDescription::eTexture)
        return;
    std::printf("CSePa_MaskControls::UpdateTextureParam()\n");
    std::fflush(stdout);
    const CSePa_MaskParam *param = SelectedMaskParam();
    // A negative index stands for no texture; the preview then stays empty.
    if (!param || param->iTXT_TextureIdx < 0)
        return;
    m_bTexturePreviewShown = false;
    m_TexturePreview.iTextureIdx = param->iTXT_TextureIdx;
}

// Draws a preview once and then leaves the thumbnail alone until the preview is read again.
// UpdateTypeControls() calls this on each refresh, also while a slider is moved, and scaling the
// picture each time would slow that down.
void CSePa_MaskControls::UpdateThumbnails()
{
    if (!m_ImagePreview.HasImage()) {
        m_pCOM_Image->Clear();
    } else if (!m_bImagePreviewShown) {
        // Set before the attempt and not after it, so a picture that cannot be shown is not tried
        // again, and logged again, on each refresh.
        m_bImagePreviewShown = true;
        try {
            m_pCOM_Image->SetImage(m_ImagePreview.pImageData, m_ImagePreview.iImageWidth, m_ImagePreview.iImageHeight);
        } catch (const std::exception &error) {
            // A picture too narrow to show at this size: the thumbnail stays empty.
            m_pCOM_Image->Clear();
            std::printf("CSePa_MaskControls::UpdateThumbnails() -> %s\n", error.what());
            std::fflush(stdout);
        }
    }
    if (m_TexturePreview.iTextureIdx < 0) {
        m_pTXT_Texture->Clear();
    } else if (!m_bTexturePreviewShown) {
        m_bTexturePreviewShown = true;
        m_pTXT_Texture->SetTexture(m_TexturePreview.iTextureIdx, m_TexturePreview.bSelected);
    }
}

// The help lines are a display setting of the panel and not of the mask. The state is kept here,
// no record is changed and nothing is recalculated.
void CSePa_MaskControls::TXT_OnPickPerspectiveHelperH(bool bState)
{
    std::printf("CSePa_MaskControls::TXT_OnPickPerspectiveHelperH(): %d\n", bState ? 1 : 0);
    std::fflush(stdout);
    m_bPerspectiveHelperH = bState;
    emit SigUpdate(0);
}

void CSePa_MaskControls::TXT_OnPickPerspectiveHelperV(bool bState)
{
    std::printf("CSePa_MaskControls::TXT_OnPickPerspectiveHelperV(): %d\n", bState ? 1 : 0);
    std::fflush(stdout);
    m_bPerspectiveHelperV = bState;
    emit SigUpdate(0);
}

// Passes the wish on as 1 for H, or 0 when the button is released; V uses 2. The mode is not
// stored here: UpdateTypeControls() sets the buttons from what the host reports, so choosing one
// releases the other.
void CSePa_MaskControls::TXT_OnPickPerspectiveH(bool bState)
{
    std::printf("CSePa_MaskControls::TXT_OnPiclPerspectiveH(): %d\n", bState ? 1 : 0);
    std::fflush(stdout);
    emit SigPickPerspective(bState ? 1 : 0);
    emit SigUpdate(0);
}

void CSePa_MaskControls::TXT_OnPickPerspectiveV(bool bState)
{
    std::printf("CSePa_MaskControls::TXT_OnPickPerspectiveV(): %d\n", bState ? 1 : 0);
    std::fflush(stdout);
    emit SigPickPerspective(bState ? 2 : 0);
    emit SigUpdate(0);
}

// ---- Sub-type list: order, names and activation

int CSePa_MaskControls::GetSubTypeIndex(int iTypeIdx, int iPosition) const
{
    const unsigned slot = m_pSubTypes->GetSubTypeAt(iTypeIdx, iPosition);
    return slot == CSePa_SubTypeLists::kNoSubType ? -1 : int(slot);
}

// The name is looked up by slot and not by position, so it stays with its mask when the list is
// rearranged. An unknown type gives a placeholder text, a negative slot an empty one.
QString CSePa_MaskControls::GetSubTypeName(int iTypeIdx, int iSlot) const
{
    if (iTypeIdx < 0 || iTypeIdx >= CSePa_SubTypeLists::kTypeCount)
        return QStringLiteral("___UNKNOWN___");
    return iSlot < 0 ? QString() : m_pSubTypes->GetSubTypeName(iTypeIdx, unsigned(iSlot));
}

// Moves an entry by one place; only the sign of the direction counts, positive being down. The
// visible list is not touched, so the caller has to refill it.
bool CSePa_MaskControls::ShiftSubTypeItem(int iTypeIdx, int iRow, int iDirection)
{
    std::printf("CSePa_MaskControls::ShiftSubTypeItem() - Type idx: %d   SubType idx: %d   Dir: %d\n", iTypeIdx, iRow,
                iDirection);
    std::fflush(stdout);
    if (iDirection == 0)
        return false;
    return m_pSubTypes->MoveSubType(iTypeIdx, iRow,
                                    iDirection > 0 ? CSePa_SubTypeLists::eMoveDown : CSePa_SubTypeLists::eMoveUp);
}

bool CSePa_MaskControls::SetSubTypeItemPos(int iTypeIdx, int iSource, int iDestination)
{
    std::printf("CSePa_MaskControls::SetSubTypeItemPos() - Type idx: %d   Source SubType idx: %d   Dest SubType idx: "
                "%d\n",
                iTypeIdx, iSource, iDestination);
    std::fflush(stdout);
    const int length = int(m_pSubTypes->GetOrder(iTypeIdx).size());
    if (iSource < 0 || iSource >= length || iDestination < 0 || iDestination >= length || iSource == iDestination)
        return false;
    // Taking the entry out and inserting it at the destination is a walk of single steps.
    const CSePa_SubTypeLists::EMove step =
        iDestination < iSource ? CSePa_SubTypeLists::eMoveUp : CSePa_SubTypeLists::eMoveDown;
    // The entry moves one place per step and is then found at the next position. From 3 to 0 in A
    // B C D the steps start at 3, 2 and 1 and give D A B C; the others keep their order, which
    // swapping the two ends would not do. A step that fails ends the walk, with the steps before
    // it kept.
    for (int position = iSource; position != iDestination; position += iDestination < iSource ? -1 : 1)
        if (!m_pSubTypes->MoveSubType(iTypeIdx, position, step))
            return false;
    return true;
}

// Names are stored by slot, so the row is translated first and the slot checked against the number
// of names. The dialog opens with the present name. True is returned only when the new name was
// accepted by the lists.
bool CSePa_MaskControls::RenameSubItem(int iTypeIdx, int iRow)
{
    const int slot = GetSubTypeIndex(iTypeIdx, iRow);
    std::printf("CSePa_MaskControls::RenameSubItem() - Type idx: %d   SubType: %d\n", iTypeIdx, slot);
    std::fflush(stdout);
    if (iTypeIdx < 0 || iTypeIdx >= CSePa_SubTypeLists::kTypeCount || slot < 0 ||
        slot >= m_pSubTypes->GetNames(iTypeIdx).size())
        return false;
    const QString name = GUI::GetText(this, tr("Maske umbenennen"), tr("Vergeben sie einen neuen Namen:"),
                                      GetSubTypeName(iTypeIdx, slot), tr("OK"), tr("Abbrechen"));
    // An empty answer or a cancel keeps the old name.
    return !name.isEmpty() && m_pSubTypes->RenameSubType(iTypeIdx, unsigned(slot), name);
}

// Calls visit for the masks of one type in the user's order, with the slot and the record itself,
// which the visitor may change in place. Masks without a record are passed over, and without a
// host nothing is visited. Recalculating and refreshing are left to the caller.
void CSePa_MaskControls::ForEachListedMask(int iTypeIdx,
                                           const std::function<void(unsigned, SSePa_MaskBufferParam &)> &visit) const
{
    if (!m_pHost)
        return;
    for (unsigned slot : m_pSubTypes->GetOrder(iTypeIdx)) {
        const CSePa_MaskDescription mask(iTypeIdx, CSePa_MaskDescription::sGetSubType(iTypeIdx, int(slot)));
        if (SSePa_MaskBufferParam *param = m_pHost->MaskBufferParam(mask))
            visit(slot, *param);
    }
}

// Activates the mask in the given row and deactivates the others of the same type; other types
// keep their state. With 1 and 3 active and 3 chosen, 3 alone remains. Whether the mask has
// content is not asked here but in CanActivateThisOnly(), which governs the menu entry.
bool CSePa_MaskControls::ActivateThisOnly(int iTypeIdx, int iRow)
{
    const int chosen = GetSubTypeIndex(iTypeIdx, iRow);
    std::printf("CSePa_MaskControls::ActivateThisOnly() - Type idx: %d   SubType: %d\n", iTypeIdx, chosen);
    std::fflush(stdout);
    if (chosen < 0 || chosen >= m_pSubTypes->GetNames(iTypeIdx).size())
        return false;
    std::printf("CSePa_MaskControls::ActivateThisOnly() - Size: %d\n", int(m_pSubTypes->GetOrder(iTypeIdx).size()));
    std::fflush(stdout);
    ForEachListedMask(iTypeIdx,
                      [chosen](unsigned slot, SSePa_MaskBufferParam &param) { param.bActive = int(slot) == chosen; });
    return true;
}

// Makes the active flag follow the content: occupied masks become active and empty ones inactive.
// The row serves only as a check that the call came from a valid entry; the result is the same for
// each valid row.
bool CSePa_MaskControls::ActivateAll(int iTypeIdx, int iRow)
{
    const int chosen = GetSubTypeIndex(iTypeIdx, iRow);
    std::printf("CSePa_MaskControls::ActivateAll() - Type idx: %d   SubType: %d\n", iTypeIdx, chosen);
    std::fflush(stdout);
    if (chosen < 0 || chosen >= m_pSubTypes->GetNames(iTypeIdx).size())
        return false;
    std::printf("CSePa_MaskControls::ActivateAll() - Size: %d\n", int(m_pSubTypes->GetOrder(iTypeIdx).size()));
    std::fflush(stdout);
    ForEachListedMask(iTypeIdx, [](unsigned, SSePa_MaskBufferParam &param) { param.bActive = param.bOccupied; });
    return true;
}

// True when ActivateThisOnly() would change something and the mask has content.
bool CSePa_MaskControls::CanActivateThisOnly(int iTypeIdx, int iRow) const
{
    const int chosen = GetSubTypeIndex(iTypeIdx, iRow);
    if (chosen < 0 || chosen >= m_pSubTypes->GetNames(iTypeIdx).size())
        return false;
    bool chosenOccupied = false, chosenActive = false, otherActive = false;
    ForEachListedMask(iTypeIdx, [&](unsigned slot, SSePa_MaskBufferParam &param) {
        if (int(slot) == chosen) {
            chosenOccupied = param.bOccupied;
            chosenActive = param.bActive;
        } else if (param.bActive) {
            otherActive = true;
        }
    });
    // An occupied mask qualifies if it is inactive itself or if another one of its type is active.
    // If it is already the only active one, the command would do nothing and the entry is
    // disabled.
    return chosenOccupied && (!chosenActive || otherActive);
}

// True as soon as one listed mask has an active flag that differs from its content, which is what
// ActivateAll() would put right. With all flags in step the entry is disabled.
bool CSePa_MaskControls::CanActivateAll(int iTypeIdx, int iRow) const
{
    const int chosen = GetSubTypeIndex(iTypeIdx, iRow);
    if (chosen < 0 || chosen >= m_pSubTypes->GetNames(iTypeIdx).size())
        return false;
    bool differs = false;
    ForEachListedMask(iTypeIdx, [&differs](unsigned, SSePa_MaskBufferParam &param) {
        differs = differs || param.bActive != param.bOccupied;
    });
    return differs;
}

// Puts the panel's own state back to that of a new panel: help lines on, no previews, empty
// thumbnails. The selected slots stay, so the mask remains selected. The tests allow a call before
// the pages have been built.
void CSePa_MaskControls::ResetSelectionState()
{
    m_bPerspectiveHelperH = true;
    m_bPerspectiveHelperV = true;
    m_ImagePreview.Reset();
    m_TexturePreview.Reset();
    m_bImagePreviewShown = false;
    m_bTexturePreviewShown = false;
    if (m_pCOM_Image)
        m_pCOM_Image->Clear();
    if (m_pTXT_Texture)
        m_pTXT_Texture->Clear();
}

void CSePa_MaskControls::OnSubTypeContextMenu(int iCBIdx, QPoint GlobalPos)
{
    std::printf("CSePa_MaskControls::OnSubTypeContextMenu() -> iCBIdx: %d\n", iCBIdx);
    std::fflush(stdout);
    const int type = CurrentType();
    // Masks of the 3D type get no menu.
    if (type < 0 || type >= CSePa_SubTypeLists::kTypeCount || type == CSePa_MaskDescription::e3D)
        return;
    std::printf("CSePa_MaskControls::OnSubTypeContextMenu() -> TypeIdx: %d\n", type);
    std::fflush(stdout);
    const int rows = m_pSubTypeSelector->count();
    if (iCBIdx < 0 || iCBIdx >= rows)
        return;

    // Moving and renaming are offered for editable types only. For the others these entries are
    // hidden, while the two for activation remain.
    const bool editable = CSePa_SubTypeLists::IsSubTypeEditable(type);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("SePaSubTypeMenu"));
    // The id is stored as the data of the action and read back in the switch below, so the two
    // places have to agree. The ids need not follow the order in the menu: 5 and 6 stand at the
    // top.
    const auto addAction = [&menu](int id, const char *label, const char *icon, const char *name, bool visible,
                                   bool enabled) {
        QAction *action = menu.addAction(QIcon::fromTheme(QString::fromLatin1(icon)), CSePa_MaskControls::tr(label));
        action->setObjectName(QString::fromLatin1(name));
        action->setData(id);
        action->setVisible(visible);
        action->setEnabled(enabled);
    };
    addAction(5, QT_TR_NOOP("Nur diese Maske aktivieren"), "SP_KontextMenuActivateThis", "ActivateOnlyThis", true,
              CanActivateThisOnly(type, iCBIdx));
    addAction(6, QT_TR_NOOP("Alle belegte Maske aktivieren"), "SP_KontextMenuActivateAll", "ActivateAllOccupied", true,
              CanActivateAll(type, iCBIdx));
    // Moving up needs an entry above and moving down one below, so the first row has both upward
    // entries disabled and the last row both downward ones.
    addAction(0, QT_TR_NOOP("Position Anfang"), "SP_KontextMenu_First", "MoveToTop", editable, editable && iCBIdx > 0);
    addAction(1, QT_TR_NOOP("Position Hoch"), "SP_KontextMenu_Up", "MoveUp", editable, editable && iCBIdx > 0);
    addAction(2, QT_TR_NOOP("Position Runter"), "SP_KontextMenu_Down", "MoveDown", editable,
              editable && iCBIdx < rows - 1);
    addAction(3, QT_TR_NOOP("Position Ende"), "SP_KontextMenu_Last", "MoveToEnd", editable,
              editable && iCBIdx < rows - 1);
    addAction(4, QT_TR_NOOP("Umbenennen"), "SP_KontextMenu_Rename", "Rename", editable, editable);

    // The menu opens above the pointer.
    menu.adjustSize();
    // The pointer marks the lower left corner: the height is subtracted from its position, which
    // requires the menu to have been given its size just before. The call blocks until the menu
    // closes and returns null when nothing was chosen.
    QAction *chosen = menu.exec(QPoint(GlobalPos.x(), GlobalPos.y() - menu.height()));
    if (!chosen)
        return;
    menu.hide();
    // The open list is closed before the command runs, because renaming opens a dialog and the
    // list is rebuilt afterwards.
    m_pSubTypeSelector->hidePopup();
    switch (chosen->data().toInt()) {
    case 0:
        SetSubTypeItemPos(type, iCBIdx, 0);
        break;
    case 1:
        ShiftSubTypeItem(type, iCBIdx, -1);
        break;
    case 2:
        ShiftSubTypeItem(type, iCBIdx, 1);
        break;
    case 3:
        // The last place is the length of the order minus one; SetSubTypeItemPos() refuses a move
        // onto the place the entry already has.
        SetSubTypeItemPos(type, iCBIdx, int(m_pSubTypes->GetOrder(type).size()) - 1);
        break;
    case 4:
        RenameSubItem(type, iCBIdx);
        break;
    case 5:
        ActivateThisOnly(type, iCBIdx);
        break;
    case 6:
        ActivateAll(type, iCBIdx);
        break;
    default:
        break;
    }
    // The list shows the new order, names and marks; its first row is selected, and with
    // it the container recalculates.
    OnTypeSelected(type, true);
}
