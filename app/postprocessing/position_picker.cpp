/*
 * Shows and edits points in the unit square: one position, a line, three points, a six-point
 * curve, a colour on a wheel, or geometry values without a picture. The mode given to the
 * constructor decides which controls exist. Every edit ends in m_Positions: floats 0 to 255 are
 * the current values, 256 to 511 the defaults, and in colour mode floats 2 to 4 hold the RGB.
 * updateLabel() draws from it, and valueUpdated() reports edits by the user; values set by the
 * program reach the controls with signals blocked. Picking in the image view runs from
 * CaptureButtonClicked() through BeginCapture(), FilterEvent() and EndCapture().
 */
#include "postprocessing/position_picker.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/application_cursors.h"
#include "views/color_wheel.h"
#include "views/position_picker_rendering.h"
#include "views/preview_label.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/GUI/style_tags.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Six x, y pairs with rising x, y counting upwards. The ends lie at x 0 and 1 and neighbours are
// more than 0.05 apart, which constrainPosition() also demands of dragged points; a new preset
// should keep to this.
struct SCurvePreset {
    // A translation key: the macro marks it for the class's context, and the constructor
    // translates it with tr() when it fills the combo box.
    const char *text;
    float points[12];
};

// Index 0 of each group is "custom" and loads nothing.
const SCurvePreset g_GradationPresets[12] = {
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation custom"), {}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation linear"), {0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation over exposed"), {0, 0, 0.2f, 0.27f, 0.4f, 0.52f, 0.6f, 0.74f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation under exposed"), {0, 0, 0.2f, 0.08f, 0.4f, 0.2f, 0.6f, 0.39f, 0.8f, 0.7f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation compress"), {0, 0, 0.2f, 0.26f, 0.4f, 0.45f, 0.6f, 0.55f, 0.8f, 0.75f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation expand"), {0, 0, 0.2f, 0.1f, 0.4f, 0.35f, 0.6f, 0.65f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation compress intense"), {0, 0, 0.2f, 0.4f, 0.4f, 0.49f, 0.6f, 0.51f, 0.8f, 0.6f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation overexpand"), {0, 0.2f, 0.2f, 0, 0.4f, 0.3f, 0.6f, 0.7f, 0.8f, 1, 1, 0.8f}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation bright light"), {0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.65f, 0.8f, 0.88f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation deep shadow"), {0, 0, 0.2f, 0.12f, 0.4f, 0.35f, 0.6f, 0.6f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation Artwork"), {0, 0, 0.2f, 0.16f, 0.27f, 0.33f, 0.73f, 0.67f, 0.8f, 0.84f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplGradation inverted"), {0, 1, 0.2f, 0.8f, 0.4f, 0.6f, 0.6f, 0.4f, 0.8f, 0.2f, 1, 0}},
};

// The place in the table is the preset's index, in the combo box as in setCurvePreset();
// reordering entries changes what a given index loads.
const SCurvePreset g_EffectPresets[12] = {
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect custom"), {}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect flat"), {0, 1, 0.2f, 1, 0.4f, 1, 0.6f, 1, 0.8f, 1, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect lights"), {0, 0, 0.2f, 0.02f, 0.4f, 0.04f, 0.6f, 0.2f, 0.8f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect midtones"), {0, 0, 0.2f, 0.15f, 0.4f, 0.85f, 0.6f, 0.85f, 0.8f, 0.15f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect shadows"), {0, 1, 0.2f, 0.8f, 0.4f, 0.2f, 0.6f, 0.04f, 0.8f, 0.02f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect extremes"), {0, 1, 0.15f, 0.8f, 0.3f, 0.3f, 0.7f, 0.3f, 0.85f, 0.8f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect constant low"), {0, 0, 0.2f, 0.1f, 0.4f, 0.35f, 0.6f, 0.65f, 0.8f, 0.9f, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect cut extremes"), {0, 1, 0.2f, 0.9f, 0.4f, 0.65f, 0.6f, 0.35f, 0.8f, 0.1f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect light"), {0, 1, 0.2f, 1, 0.4f, 1, 0.6f, 1, 0.8f, 0.8f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect shadow"), {0, 0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 1, 0.8f, 1, 1, 1}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect protect light&shadow"), {0, 0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 1, 0.8f, 0.8f, 1, 0}},
    {QT_TRANSLATE_NOOP("HDRPositionPicker", "eSplEffect centered"), {0, 0.5f, 0.2f, 0.9f, 0.4f, 1, 0.6f, 1, 0.8f, 0.9f, 1, 0.5f}},
};

// Group 0 is the gradation table, every other number the effect table. updateLabel() makes the
// same distinction for the renderer.
const SCurvePreset *PresetsOf(int group)
{
    return group == 0 ? g_GradationPresets : g_EffectPresets;
}

// E + 233: 293, 373 or 483 pixels by screen class.
int PictureWidth()
{
    // The limits belong to the larger class: a screen 2560 wide already gets 140 + 233 = 373.
    const int screenWidth = MP_UI_GetScreenWidth();
    return (screenWidth < 2560 ? 60 : (screenWidth < 3840 ? 140 : 250)) + 233;
}

} // namespace

// ---- The picture label

void HDRPositionPickerLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    const QPointF at = Fraction(event);
    emit mousePress(f32(at.x()), f32(at.y()));
}

void HDRPositionPickerLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    const QPointF at = Fraction(event);
    emit mouseRelease(f32(at.x()), f32(at.y()));
}

void HDRPositionPickerLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    const QPointF at = Fraction(event);
    // Moving with just another button held counts as hovering and so chooses a point anew.
    if (event->buttons() & Qt::LeftButton)
        emit mouseDrag(f32(at.x()), f32(at.y()));
    else
        emit mouseMove(f32(at.x()), f32(at.y()));
}

// While a button is held the label keeps receiving positions outside its area; clamping turns them
// into the nearest edge, so x 350 on a label 293 wide gives 1.0. The max() avoids a division by
// zero.
QPointF HDRPositionPickerLabel::Fraction(const QMouseEvent *event) const
{
    const float fx = float(event->position().x()) / float(std::max(1, width()));
    const float fy = float(event->position().y()) / float(std::max(1, height()));
    return {std::clamp(fx, 0.0f, 1.0f), std::clamp(fy, 0.0f, 1.0f)};
}

// ---- Building the picker

HDRPositionPicker::HDRPositionPicker(int mode, const QString &title, QWidget *parent, int presetGroup)
    : QWidget(parent), m_iPresetGroup(presetGroup)
{
    // Controls are built for this mode alone. setMode() uses the number fields, labels and buttons
    // of its mode without testing for null, so a later change of mode works just between modes
    // whose controls were built here.
    const int screenWidth = MP_UI_GetScreenWidth();
    const bool large = screenWidth >= 3840;
    const auto wrapped = [](const QString &text) {
        return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
    };

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps the picker at its size hint, so that it follows when the control stack is hidden or
    // fitToImage() changes the picture's height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *headRow = new QHBoxLayout();
    headRow->setSpacing(0);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(headRow);

    if (mode != eGeometry) {
        m_pTitle = new QLabel(title, this);
        m_pTitle->setObjectName(QStringLiteral("titleLabel"));
        m_pTitle->setStyleSheet(large ? QStringLiteral("font-size: 18px;") : QStringLiteral("font-size: 14px;"));
        headRow->addWidget(m_pTitle, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Page 0 holds the pick buttons and the number fields, page 1 the curve presets.
    m_pControlStack = new QStackedWidget(this);
    m_pControlStack->setObjectName(QStringLiteral("controlStack"));
    m_pControlStack->setMaximumWidth(large ? 220 : 120);
    headRow->addWidget(m_pControlStack, 2);
    m_pControlPage = new QWidget(m_pControlStack);
    m_pControlPage->setObjectName(QStringLiteral("controlPage"));
    auto *controls = new QHBoxLayout(m_pControlPage);
    controls->setSpacing(0);
    controls->setContentsMargins(2, 2, 2, 2);
    controls->setAlignment(Qt::AlignRight);
    m_pControlStack->addWidget(m_pControlPage);

    // Both buttons are created hidden, and setMode() shows the one its mode uses: the position
    // button for a point, the pipette for a colour.
    if (mode != eCurve && mode != eGeometry) {
        const auto pickButton = [&](const char *icon, const QString &toolTip, const char *name) {
            auto *button = new GUI::CPushButton(m_pControlPage);
            button->setObjectName(QLatin1String(name));
            button->setToolTip(wrapped(toolTip));
            // The checked state is the request for a pick: CaptureButtonClicked() starts a capture
            // by it, and BeginCapture() reads from it which kind was asked for.
            button->setCheckable(true);
            button->hide();
            button->setFixedSize(large ? QSize(30, 30) : QSize(22, 22));
            button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
            controls->addWidget(button);
            return button;
        };
        m_pPipetteButton = pickButton("Pipette", tr("Pipette"), "pipetteButton");
        m_pPositionButton =
            pickButton("PositionPicker", tr("tooltip Position Picker Position Pick Button"), "positionButton");
        connect(m_pPipetteButton, &QPushButton::clicked, this, &HDRPositionPicker::pipetteButtonClicked);
        connect(m_pPositionButton, &QPushButton::clicked, this, &HDRPositionPicker::OnPositionButtonClicked);
    }

    if (mode == ePoint || mode == eColor) {
        for (int c = 0; c < 3; ++c) {
            m_pChannelLabels[c] = new QLabel(QStringLiteral("#:"), m_pControlPage);
            m_pChannelLabels[c]->setFixedWidth(20);
            m_pChannelLabels[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            controls->addWidget(m_pChannelLabels[c]);
            auto *box = new GUI::CSpinBox(m_pControlPage);
            box->setFixedWidth(large ? 50 : 40);
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            // Right for colour channels; in point mode fitToImage() replaces the maximum of the
            // first two fields by the image size.
            box->setRange(0, 255);
            box->setContextMenuPolicy(Qt::NoContextMenu);
            // Typing is reported once it is finished; with tracking on, entering 120 would set the
            // values 1, 12 and 120 in turn.
            box->setKeyboardTracking(false);
            controls->addWidget(box);
            connect(box, &QSpinBox::valueChanged, this, &HDRPositionPicker::spinboxEditingFinished);
            m_pSpinBoxes[c] = box;
        }
    }

    if (mode == eCurve) {
        auto *combo = new GUI::CComboBox(m_pControlStack);
        combo->setObjectName(presetGroup == 0 ? QStringLiteral("gradationPresets") : QStringLiteral("effectPresets"));
        for (int k = 0; k < 12; ++k)
            combo->addItem(tr(PresetsOf(presetGroup)[k].text));
        // Adding items has selected the first one. With -1 the first setCurvePreset() finds a
        // different index in the combo box and therefore loads the preset's points. The signal is
        // connected afterwards, so filling the box reports nothing.
        combo->setCurrentIndex(-1);
        combo->setMaxVisibleItems(12);
        if (large)
            combo->setFixedHeight(32);
        connect(combo, &QComboBox::currentIndexChanged, this, &HDRPositionPicker::comboBoxIndexChanged);
        m_pControlStack->addWidget(combo);
        m_pPresetCombo = combo;
    }

    if (mode != eGeometry) {
        m_pPicture = new HDRPositionPickerLabel(this);
        m_pPicture->setObjectName(QStringLiteral("pictureLabel"));
        // Moves must arrive without a pressed button, because hovering is what chooses the point
        // for the next drag.
        m_pPicture->setMouseTracking(true);
        m_pPicture->setFixedSize(PictureWidth(), PictureWidth());
        m_pPicture->setScaledContents(false);
        layout->addWidget(m_pPicture);
        connect(m_pPicture, &HDRPositionPickerLabel::mouseMove, this, &HDRPositionPicker::mouseMove);
        connect(m_pPicture, &HDRPositionPickerLabel::mouseDrag, this, &HDRPositionPicker::mouseDrag);
        connect(m_pPicture, &HDRPositionPickerLabel::mousePress, this, &HDRPositionPicker::mousePress);
        connect(m_pPicture, &HDRPositionPickerLabel::mouseRelease, this, &HDRPositionPicker::mouseRelease);
    }

    if (mode == eCurve) {
        // Clipboard on the left, mirrors in the middle, curve files on the right.
        auto *buttonRow = new QHBoxLayout();
        layout->addLayout(buttonRow);
        const struct {
            const char *icon;
            const char *toolTip;
            const char *name;
            void (HDRPositionPicker::*slot)();
        } curveButtons[] = {
            {"Spline_toClipboard", QT_TR_NOOP("tooltip SplineToClipboard"), "toClipboardButton",
             &HDRPositionPicker::toClipboardButtonClicked},
            {"Spline_fromClipboard", QT_TR_NOOP("tooltip SplineFromClipboard"), "fromClipboardButton",
             &HDRPositionPicker::fromClipboardButtonClicked},
            {"Spline_MirrorHir", QT_TR_NOOP("tooltip HorMirror Button"), "horMirrorButton",
             &HDRPositionPicker::horMirrorButtonClicked},
            {"Spline_MirrorVer", QT_TR_NOOP("tooltip VerMirror Button"), "verMirrorButton",
             &HDRPositionPicker::verMirrorButtonClicked},
            {"Spline_save", QT_TR_NOOP("tooltip SaveSpline"), "saveButton", &HDRPositionPicker::saveButtonClicked},
            {"Spline_load", QT_TR_NOOP("tooltip LoadSpline"), "loadButton", &HDRPositionPicker::loadButtonClicked},
        };
        const Qt::Alignment groupAlignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // Group g takes the entries 2g and 2g + 1 of the table, so group 1 holds the two mirrors.
        // The order of the table thus decides the layout, and the test for i >= 4 relies on the
        // curve files being last.
        for (int g = 0; g < 3; ++g) {
            auto *group = new QHBoxLayout();
            group->setSpacing(2);
            for (int i = 2 * g; i < 2 * g + 2; ++i) {
                const auto &b = curveButtons[i];
                auto *button = new GUI::CPushButton(this);
                button->setObjectName(QLatin1String(b.name));
                button->setIcon(QIcon::fromTheme(QLatin1String(b.icon), QIcon()));
                button->setToolTip(wrapped(tr(b.toolTip)));
                const bool file = i >= 4;
                button->setFixedSize(large ? QSize(40, file ? 32 : 34) : QSize(30, 24));
                connect(button, &QPushButton::clicked, this, b.slot);
                group->addWidget(button);
            }
            buttonRow->addLayout(group);
            group->setAlignment(groupAlignments[g]);
            if (g < 2)
                buttonRow->addStretch(1);
        }
    }

    // Comes last, since it shows, hides and labels the controls built above. The first showEvent()
    // then fits the widget to what is visible.
    setMode(mode);
    m_bShownOnce = false;
}

void HDRPositionPicker::setMode(int mode)
{
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    static const QString arrowsHidden = QStringLiteral(
        "QSpinBox::up-button { width: 0px; height: 0px; } QSpinBox::down-button { width: 0px; height: 0px; }");
    switch (mode) {
    case ePoint:
        for (int c = 0; c < 3; ++c) {
            m_pSpinBoxes[c]->setStyleSheet(arrowsHidden);
            m_pChannelLabels[c]->setStyleSheet(large ? QStringLiteral("font-size: 14px;")
                                                     : QStringLiteral("font-size: 11px;"));
        }
        m_pControlStack->setCurrentIndex(0);
        m_pChannelLabels[0]->setText(QStringLiteral(" X:"));
        m_pChannelLabels[1]->setText(QStringLiteral(" Y:"));
        m_pChannelLabels[2]->hide();
        m_pSpinBoxes[2]->hide();
        m_pPositionButton->show();
        // The button and both fields side by side are wider than the stack's usual width:
        // cut, the Y field's number could not be read.
        m_pControlStack->setMinimumWidth(m_pControlPage->sizeHint().width());
        break;
    case eLine:
    case eThreePoints:
    case eGeometry:
        m_pControlStack->hide();
        break;
    case eCurve:
        m_pControlStack->setCurrentIndex(1);
        break;
    case eColor: {
        m_pControlStack->setCurrentIndex(0);
        // More than the 120 the constructor allows on smaller screens; where the two conflict, Qt
        // lets the minimum win.
        m_pControlStack->setMinimumWidth(180);
        m_pPipetteButton->show();
        m_pChannelLabels[0]->setText(QStringLiteral(" "));
        m_pChannelLabels[0]->setStyleSheet(QStringLiteral("font-size: 11px;"));
        m_pChannelLabels[1]->hide();
        m_pChannelLabels[2]->hide();
        // The fields carry no letters, the border colour tells the channel. The order must match
        // setColorRGB(), which takes the fields 0, 1, 2 as red, green, blue.
        const char *const borders[3] = {"red", "green", "blue"};
        for (int c = 0; c < 3; ++c)
            m_pSpinBoxes[c]->setStyleSheet(
                QStringLiteral("QSpinBox { border-style: solid; border-width: 2px; border-color: %1; } ")
                    .arg(QLatin1String(borders[c])) +
                arrowsHidden);
        break;
    }
    default:
        break;
    }
    m_iMode = mode;
}

void HDRPositionPicker::showEvent(QShowEvent *event)
{
    // The colour tag is resolved anew at each show, while the size is adjusted just at the first
    // one.
    m_pControlPage->setStyleSheet(
        GUI::ReplaceStyleTags(QStringLiteral(".QWidget { background-color: #STYLE_BOXCOLOR+1; }")));
    if (!m_bShownOnce) {
        m_bShownOnce = true;
        adjustSize();
    }
    QWidget::showEvent(event);
}

HDRPositionPicker::~HDRPositionPicker()
{
    // A running capture must not outlive its receiver.
    if (g_GlobalState && g_GlobalState->Receiver() == this) {
        CGlobalState::Release();
        // Puts back the cursor and g_PickerPickMode. The buttons still exist here, because QWidget
        // deletes its children after this body. A repeated call restores no second cursor, as the
        // buttons are unchecked by then.
        EndCapture();
    }
}

int HDRPositionPicker::ValuePoints() const
{
    switch (m_iMode) {
    case eLine:
        return 2;
    case eThreePoints:
        return 3;
    case eCurve:
        return 6;
    case eGeometry:
        // All pairs of the current half: 32 geometry records of four points each.
        return 128;
    default:
        return 1;
    }
}

// Stores the point and updates the number fields, but neither constrains it, redraws nor emits;
// callers do that as needed. In colour mode n is ignored and the RGB is worked out from the wheel
// position.
void HDRPositionPicker::setPosition(float x, float y, unsigned n)
{
    if (m_iMode == eColor) {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        MP_UI_ColorWheelToRGB(x, y, &r, &g, &b);
        Point(0)[0] = x;
        Point(0)[1] = y;
        // Cut to whole channel values before storing, so that the stored colour equals what the
        // fields show: 0.5 becomes 127 and is kept as 127 / 255. Floats 2 to 4 are free for it
        // because a colour uses one point.
        const int channels[3] = {int(255.0f * r), int(255.0f * g), int(255.0f * b)};
        for (int c = 0; c < 3; ++c) {
            m_Positions[2 + c] = float(channels[c]) / 255.0f;
            const QSignalBlocker blocker(m_pSpinBoxes[c]);
            m_pSpinBoxes[c]->setValue(channels[c]);
        }
        return;
    }
    // Points 0 to 127 are current values; from 128 on an index writes into the defaults.
    if (n >= 256)
        return;
    Point(n)[0] = x;
    Point(n)[1] = y;
    if (m_iMode == ePoint && n == 0) {
        for (int c = 0; c < 2; ++c) {
            const QSignalBlocker blocker(m_pSpinBoxes[c]);
            // The + 1 makes truncation return the number the user typed. With a maximum of 4000,
            // typing 1000 stores 0.25, and 4001 * 0.25 = 1000.25 shows 1000 again. At 1.0 the
            // product is 4001, which the field limits to 4000.
            m_pSpinBoxes[c]->setValue(int(float(m_pSpinBoxes[c]->maximum() + 1) * (c == 0 ? x : y)));
        }
    }
}

// Touches the default half alone; the picker shows the value once applyPositions() copies it over.
void HDRPositionPicker::setDefaultPosition(float x, float y, unsigned n)
{
    if (n < 128) {
        Point(128 + n)[0] = x;
        Point(128 + n)[1] = y;
    }
}

void HDRPositionPicker::applyPositions(bool redraw)
{
    if (m_iMode == eCurve) {
        // Curves return to their default through the preset. A drag, a mirror or a loaded file has
        // set the combo box to custom, so it differs from the remembered index and the preset's
        // points are loaded again.
        setCurvePreset(m_iPresetGroup, m_iPresetIndex);
        return;
    }
    if (m_iMode == eColor) {
        setPosition(Point(128)[0], Point(128)[1], 0);
        // The default colour itself, not the wheel's rendering of it.
        std::copy(m_Positions + 258, m_Positions + 261, m_Positions + 2);
    } else {
        for (int n = 0; n < ValuePoints(); ++n)
            setPosition(Point(128 + n)[0], Point(128 + n)[1], unsigned(n));
    }
    if (redraw)
        updateLabel();
}

void HDRPositionPicker::LoadCurvePreset(int index)
{
    // Index 0, "custom", and -1, no selection, leave the current points as they are.
    if (index < 1 || index > 11)
        return;
    const SCurvePreset &preset = PresetsOf(m_iPresetGroup)[index];
    // The points behind the sixth are zeroed, because syncPresetComboBox() compares all 256 floats
    // and expects zeros there.
    for (unsigned n = 0; n < 128; ++n)
        setPosition(n < 6 ? preset.points[2 * n] : 0.0f, n < 6 ? preset.points[2 * n + 1] : 0.0f, n);
}

void HDRPositionPicker::setCurvePreset(int group, int index)
{
    // Points are loaded just when the combo box shows another index and the group is the picker's
    // own. The blocker keeps comboBoxIndexChanged() from reporting this as an edit by the user.
    if (m_pPresetCombo && group == m_iPresetGroup && m_pPresetCombo->currentIndex() != index) {
        const QSignalBlocker blocker(m_pPresetCombo);
        m_pPresetCombo->setCurrentIndex(index);
        LoadCurvePreset(index);
    }
    m_iPresetGroup = group;
    m_iPresetIndex = index;
    // Whatever the current points are now becomes the default, also when nothing was loaded above.
    std::copy(m_Positions, m_Positions + 256, m_Positions + 256);
}

void HDRPositionPicker::syncPresetComboBox()
{
    if (m_iMode != eCurve || !m_pPresetCombo)
        return;
    // Stays 0, "custom", unless a preset fits; the lowest matching index wins. Each float may be
    // off by 0.05, so a linear curve with one y at 0.44 instead of 0.4 still shows as linear. The
    // points themselves are not changed.
    int match = 0;
    for (int k = 1; k <= 11 && match == 0; ++k) {
        const SCurvePreset &preset = PresetsOf(m_iPresetGroup)[k];
        bool equal = true;
        for (int i = 0; i < 256 && equal; ++i)
            equal = std::fabs((i < 12 ? preset.points[i] : 0.0f) - m_Positions[i]) <= 0.05f;
        match = equal ? k : 0;
    }
    const QSignalBlocker blocker(m_pPresetCombo);
    m_pPresetCombo->setCurrentIndex(match);
}

void HDRPositionPicker::ColorWheelFindRGB(float r, float g, float b, float *x, float *y)
{
    MP_UI_ColorWheelFindRGB(r, g, b, x, y);
}

void HDRPositionPicker::setColorRGB(int r, int g, int b)
{
    if (m_iMode != eColor)
        return;
    // Writes the wheel position directly instead of calling setPosition(), which would replace the
    // given colour by the wheel's own value for that spot.
    ColorWheelFindRGB(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, &Point(0)[0], &Point(0)[1]);
    const int channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        m_Positions[2 + c] = float(channels[c]) / 255.0f;
        const QSignalBlocker blocker(m_pSpinBoxes[c]);
        m_pSpinBoxes[c]->setValue(channels[c]);
    }
}

void HDRPositionPicker::setColor(float r, float g, float b)
{
    // Channels are given as fractions and cut to whole numbers, so 0.5 becomes 127.
    setColorRGB(int(r * 255.0f), int(g * 255.0f), int(b * 255.0f));
}

void HDRPositionPicker::setDefaultColor(float r, float g, float b)
{
    if (m_iMode != eColor)
        return;
    // Cut in the same way as in setColor(), so that the same colour given as value and as default
    // is stored with equal RGB floats. Those of the default start at 258, that is 256 + 2.
    const int channels[3] = {int(r * 255.0f), int(g * 255.0f), int(b * 255.0f)};
    ColorWheelFindRGB(float(channels[0]) / 255.0f, float(channels[1]) / 255.0f, float(channels[2]) / 255.0f,
                      &Point(128)[0], &Point(128)[1]);
    for (int c = 0; c < 3; ++c)
        m_Positions[258 + c] = float(channels[c]) / 255.0f;
}

void HDRPositionPicker::copyCurrentPositions(float *out) const
{
    // Current values; out must have room for 256 floats.
    std::copy(m_Positions, m_Positions + 256, out);
}

void HDRPositionPicker::copyPositions(float *out) const
{
    // The defaults, not the current values; out must have room for 256 floats here too.
    std::copy(m_Positions + 256, m_Positions + 512, out);
}

void HDRPositionPicker::getGeometry(float out[8], unsigned n) const
{
    // Record n takes the floats from 8n, so record 2 is floats 16 to 23. The index is not checked:
    // current records are 0 to 31.
    std::copy(m_Positions + 8 * n, m_Positions + 8 * n + 8, out);
}

void HDRPositionPicker::setGeometry(const float values[8], unsigned n)
{
    // Record n covers the points 4n to 4n + 3, matching getGeometry(). The test keeps an index
    // that is too large from writing behind the array.
    for (unsigned k = 0; k < 4; ++k)
        if (4 * n + k < 256)
            setPosition(values[2 * k], values[2 * k + 1], 4 * n + k);
}

// Changes a wished position to one the mode allows. Point n must still hold its old place, which
// is the fallback for refused moves, so this has to run before setPosition().
void HDRPositionPicker::constrainPosition(float *x, float *y, unsigned n) const
{
    const auto near = [&](unsigned other) {
        return std::hypot(*x - Point(other)[0], *y - Point(other)[1]) <= 0.05f;
    };
    switch (m_iMode) {
    case eColor: {
        // A place outside the wheel of radius 0.5 is pulled to the rim along the line to the
        // centre: 1.0, 1.0 lies 0.707 away and becomes about 0.854, 0.854.
        const float dx = *x - 0.5f, dy = *y - 0.5f, d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.5f)
            *x = 0.5f + 0.5f * dx / d, *y = 0.5f + 0.5f * dy / d;
        break;
    }
    case eLine:
    case eThreePoints: {
        // A place within 0.05 of another point is refused as a whole and the point stays where it
        // was; otherwise two handles could cover each other and no longer be told apart by the
        // mouse.
        bool refused = false;
        for (unsigned other = 0; other < unsigned(ValuePoints()); ++other)
            refused = refused || (other != n && near(other));
        if (refused)
            *x = Point(n)[0], *y = Point(n)[1];
        break;
    }
    case eCurve:
        // Coming closer than 0.05 to a neighbour refuses x alone, so y still follows the mouse.
        // This keeps the points in rising order of x. The end points are tested last and are
        // pinned to x 0 and 1 whatever came before.
        if (n > 0 && *x < Point(n - 1)[0] + 0.05f)
            *x = Point(n)[0];
        if (n < 5 && *x > Point(n + 1)[0] - 0.05f)
            *x = Point(n)[0];
        if (n == 0)
            *x = 0.0f;
        if (n == 5)
            *x = 1.0f;
        break;
    default:
        break;
    }
}

// Emits nothing; the caller reports the value when its edit is complete.
void HDRPositionPicker::movePosition(float x, float y, unsigned n)
{
    constrainPosition(&x, &y, n);
    setPosition(x, y, n);
    updateLabel();
}

// ---- Number fields and presets

void HDRPositionPicker::spinboxEditingFinished()
{
    // The picker's own settings come with signals blocked: this is the user's number.
    QObject *from = sender();
    if (m_iMode == ePoint) {
        // The fields count image pixels: the maximum is the image's width or height.
        if (from == m_pSpinBoxes[0]) {
            float x = float(m_pSpinBoxes[0]->value()) / float(std::max(1, m_pSpinBoxes[0]->maximum()));
            // The other coordinate comes from the stored point and not from its field, which shows
            // a truncated pixel number.
            float y = Point(0)[1];
            constrainPosition(&x, &y, 0);
            setPosition(x, y, 0);
            updateLabel();
        } else if (from == m_pSpinBoxes[1]) {
            movePosition(Point(0)[0], float(m_pSpinBoxes[1]->value()) / float(std::max(1, m_pSpinBoxes[1]->maximum())),
                         0);
        }
        emit valueUpdated();
    } else if (m_iMode == eColor) {
        if (from == m_pSpinBoxes[0] || from == m_pSpinBoxes[1] || from == m_pSpinBoxes[2]) {
            // The wheel position depends on all three channels, so a change of one reads the
            // others too.
            setColorRGB(m_pSpinBoxes[0]->value(), m_pSpinBoxes[1]->value(), m_pSpinBoxes[2]->value());
            updateLabel();
        }
        emit valueUpdated();
    }
}

void HDRPositionPicker::comboBoxIndexChanged(int index)
{
    if (m_iMode != eCurve)
        return;
    // Choosing "custom" loads nothing, yet the value is still redrawn and reported.
    if (sender() == m_pPresetCombo)
        LoadCurvePreset(index);
    updateLabel();
    emit valueUpdated();
}

// ---- The mouse on the picture

void HDRPositionPicker::mouseMove(f32 fx, f32 fy)
{
    // The point is chosen by hovering, so that it stays the same for a whole drag.
    m_iSelectedPoint = -1;
    if (!m_pPicture)
        return;
    // The reach is given in pixels and turned into a fraction for each axis, so the catch area
    // stays square on a picture that is not. A radius of 8 on a width of 373 gives 16 / 373, about
    // 0.043 to each side.
    const float reach = 2.0f * float(MP_UI_GetPickerRadius());
    const float rx = reach / float(std::max(1, m_pPicture->width()));
    const float ry = reach / float(std::max(1, m_pPicture->height()));
    for (int n = 0; n < ValuePoints(); ++n) {
        const float px = Point(unsigned(n))[0];
        // Curve values count upwards, the mouse position downwards.
        const float py = m_iMode == eCurve ? 1.0f - Point(unsigned(n))[1] : Point(unsigned(n))[1];
        if (px - rx < fx && fx < px + rx && py - ry < fy && fy < py + ry) {
            // Where catch areas overlap, the point with the lowest index is taken.
            m_iSelectedPoint = n;
            m_pPicture->unsetCursor();
            return;
        }
    }
}

void HDRPositionPicker::mousePress(f32 fx, f32 fy)
{
    // A point or a colour goes where the user clicks; other modes move only by dragging.
    if (m_iMode != ePoint && m_iMode != eColor)
        return;
    movePosition(fx, fy, 0);
    // Selects the point just placed, so that the same press can go on as a drag.
    mouseMove(fx, fy);
    // A click beyond the rim puts the handle on the rim, possibly out of reach of the cursor;
    // selecting it regardless lets the drag go on.
    if (m_iMode == eColor)
        m_iSelectedPoint = 0;
}

void HDRPositionPicker::mouseDrag(f32 fx, f32 fy)
{
    if (m_iSelectedPoint < 0)
        return;
    const unsigned n = unsigned(m_iSelectedPoint);
    float x = fx, y = m_iMode == eCurve ? 1.0f - fy : fy;
    constrainPosition(&x, &y, n);
    // Compared after constraining and before storing: a refused move leaves the preset name in the
    // combo box, a real one turns it into "custom".
    const bool moved = x != Point(n)[0] || y != Point(n)[1];
    setPosition(x, y, n);
    updateLabel();
    if (m_iMode == eCurve && moved)
        SetPresetToCustom();
}

void HDRPositionPicker::mouseRelease(f32, f32)
{
    // A drag reports its value once, when the button is let go.
    if (m_iSelectedPoint >= 0)
        emit valueUpdated();
}

void HDRPositionPicker::updateLabel()
{
    if (!m_pPicture)
        return;
    const int w = m_pPicture->width(), h = m_pPicture->height();
    if (w < 1 || h < 1)
        return;
    // Behind the marks the result shows in grey; the colour wheel and a picker without a
    // result get the plain fill.
    int imageWidth = 0, imageHeight = 0;
    const uint16_t *image = nullptr;
    if (m_iMode != eColor && g_MainWindowHooks)
        image = g_MainWindowHooks->GetPostProcessingResult(&imageWidth, &imageHeight);
    if (imageWidth < 1 || imageHeight < 1)
        image = nullptr;
    constexpr int kFill = 0x2E00;
    QImage picture(w, h, QImage::Format_ARGB32);
    // With 32 bits per pixel QImage adds no padding to its lines, so the renderer can treat the
    // buffer as w * h packed pixels.
    auto *dst = reinterpret_cast<uint32_t *>(picture.bits());
    const int result = MP_UI_RenderPositionPicker(
        imageWidth, imageHeight, image, w, h, dst, m_Positions, kFill, kFill, kFill, image ? 0 : 1, image ? 1 : 0,
        m_iMode == ePoint, m_iMode == eLine, m_iMode == eThreePoints, m_iMode == eCurve, m_iMode == eColor,
        m_iMarkerStyle, m_iCurveColor, m_iPresetGroup == 0 ? 1 : 0);
    // A new QImage has undefined pixels, so a rendering that fails needs the fill. 46 is the high
    // byte of kFill, 0x2E.
    if (result != 0)
        picture.fill(QColor(46, 46, 46));
    m_pPicture->setPixmap(QPixmap::fromImage(picture));
}

void HDRPositionPicker::fitToImage()
{
    // The number fields count the pixels of the full image, whatever size is shown.
    const QSize image = g_MainWindowHooks ? g_MainWindowHooks->CurrentSeriesSize(false) : QSize();
    // Without an image the fields keep their range and the picture its height.
    if (image.width() <= 0 || image.height() <= 0)
        return;
    if (m_iMode == ePoint) {
        m_pSpinBoxes[0]->setMaximum(image.width());
        m_pSpinBoxes[1]->setMaximum(image.height());
    }
    if (m_pPicture) {
        const float width = float(PictureWidth());
        // The height follows the image's proportions within 0.75 to 1 times the width. At a width
        // of 373, a 6000 x 4000 image would give 248 and is raised to 279; an upright image ends
        // at a square.
        const float height = std::clamp(float(int(float(image.height()) / float(image.width()) * width)),
                                        0.75f * width, width);
        m_pPicture->setFixedHeight(int(height));
    }
}

// ---- Curve files, the clipboard file and the mirrors

bool HDRPositionPicker::savePositions(const QString &file) const
{
    // The six points are written as x1, y1 to x6, y6, the keys loadPositions() looks for, and
    // echoed to the standard output.
    const bool written = GUI::UpdateSettingsFile(file, [&](QSettings &settings) {
        for (int k = 1; k <= 6; ++k) {
            const float x = Point(unsigned(k - 1))[0], y = Point(unsigned(k - 1))[1];
            settings.setValue(QStringLiteral("x%1").arg(k), x);
            settings.setValue(QStringLiteral("y%1").arg(k), y);
            std::printf("x%d: %f - y%d: %f\n", k, double(x), k, double(y));
        }
    });
    std::fflush(stdout);
    return written;
}

void HDRPositionPicker::loadPositions(const QString &file)
{
    // A missing file leaves the points alone, and a point lacking either key keeps its current
    // place. The preset becomes "custom" in each case. Redrawing and reporting are left to the
    // caller.
    if (QFile::exists(file)) {
        const QSettings settings(file, QSettings::IniFormat);
        for (int k = 1; k <= 6; ++k) {
            const QString xKey = QStringLiteral("x%1").arg(k), yKey = QStringLiteral("y%1").arg(k);
            if (!settings.contains(xKey) || !settings.contains(yKey))
                continue;
            setPosition(settings.value(xKey).toFloat(), settings.value(yKey).toFloat(), unsigned(k - 1));
        }
    }
    SetPresetToCustom();
}

void HDRPositionPicker::SetPresetToCustom()
{
    if (!m_pPresetCombo)
        return;
    // Blocked, since the callers report the change themselves. m_iPresetIndex is left as it was,
    // so applyPositions() can still go back to the preset.
    const QSignalBlocker blocker(m_pPresetCombo);
    m_pPresetCombo->setCurrentIndex(0);
}

void HDRPositionPicker::toClipboardButtonClicked()
{
    // The clipboard is one file in the user folder that each curve picker reads and writes, so a
    // curve can be carried from one picker to another; the next copy overwrites it.
    savePositions(Helper::UserFilePath(QStringLiteral("spline.ini")));
}

void HDRPositionPicker::fromClipboardButtonClicked()
{
    loadPositions(Helper::UserFilePath(QStringLiteral("spline.ini")));
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::horMirrorButtonClicked()
{
    // Reversed, so that the ends stay at x 0 and 1.
    float old[12];
    // The copy is needed because setPosition() overwrites points that are still to be read. Point
    // 1 at 0.2, 0.4 becomes point 4 at 0.8, 0.4, which keeps x rising.
    std::copy(m_Positions, m_Positions + 12, old);
    for (int i = 0; i < 6; ++i)
        setPosition(1.0f - old[2 * (5 - i)], old[2 * (5 - i) + 1], unsigned(i));
    SetPresetToCustom();
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::verMirrorButtonClicked()
{
    // Each point depends on itself alone, so no copy is needed; x and the order of the points
    // stay.
    for (unsigned i = 0; i < 6; ++i)
        setPosition(Point(i)[0], 1.0f - Point(i)[1], i);
    SetPresetToCustom();
    updateLabel();
    emit valueUpdated();
}

void HDRPositionPicker::saveButtonClicked()
{
    const QString file = g_MainWindowHooks ? g_MainWindowHooks->SelectCurveFileToSave() : QString();
    if (!file.isEmpty())
        savePositions(file);
}

void HDRPositionPicker::loadButtonClicked()
{
    const QString file = g_MainWindowHooks ? g_MainWindowHooks->SelectCurveFileToLoad() : QString();
    // No chosen file means no change, no redraw and no report.
    if (file.isEmpty())
        return;
    loadPositions(file);
    updateLabel();
    emit valueUpdated();
}

// ---- Picking from the image view

void HDRPositionPicker::pipetteButtonClicked()
{
    CaptureButtonClicked(m_pPipetteButton, &m_bPipetteUnderMouse);
}

void HDRPositionPicker::OnPositionButtonClicked()
{
    CaptureButtonClicked(m_pPositionButton, &m_bPositionUnderMouse);
}

// A second click on the button is meant to stop the pick. Its press ends the capture, where
// EndCapture() unchecks the button and sets the flag; the release then checks the button again and
// arrives here. The flag tells this from a new request, which would otherwise start the capture
// once more.
void HDRPositionPicker::CaptureButtonClicked(QPushButton *button, bool *underMouseAtEnd)
{
    if (*underMouseAtEnd) {
        // This very click ended the capture.
        *underMouseAtEnd = false;
        button->setChecked(false);
        return;
    }
    if (button->isChecked())
        CGlobalState::Start(this);
}

void HDRPositionPicker::BeginCapture()
{
    // Forgets a press from an earlier capture, whose release could otherwise be taken for one of
    // this capture.
    m_bPressedInImage = false;
    if (m_pPipetteButton && m_pPipetteButton->isChecked()) {
        QApplication::setOverrideCursor(g_CursorPipette.Get());
        g_PickerPickMode = 4;
    } else if (m_pPositionButton && m_pPositionButton->isChecked()) {
        QApplication::setOverrideCursor(g_CursorCross.Get());
        g_PickerPickMode = 0;
    }
}

void HDRPositionPicker::EndCapture()
{
    // The event that ends a capture may be the press on the capture's own button.
    const auto under = [&](const QPushButton *button) {
        return button && (button->underMouse() || m_pEndingTarget == button);
    };
    m_bPipetteUnderMouse = under(m_pPipetteButton);
    m_bPositionUnderMouse = under(m_pPositionButton);
    m_pEndingTarget = nullptr;
    bool hadCursor = false;
    // A checked button is the sign that BeginCapture() has set an override cursor. Unchecking it
    // here makes sure that the cursor is restored once and not again by a further call.
    for (QPushButton *button : {m_pPipetteButton, m_pPositionButton})
        if (button && button->isChecked()) {
            button->setChecked(false);
            hadCursor = true;
        }
    g_PickerPickMode = -1;
    if (hadCursor && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Returns false for a left press in the image view and for the release that follows it, so the
// user can pick repeatedly. Anything else passed in returns true, with its target noted for
// EndCapture().
bool HDRPositionPicker::FilterEvent(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<_QPreviewLabel *>(watched);
    if (event->type() == QEvent::MouseButtonPress && view) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            m_bPressedInImage = true;
            const QPointF at = mouse->position();
            if (m_iMode == eColor) {
                const QPixmap picture = view->pixmap();
                if (!picture.isNull() && view->width() > 0) {
                    // The view may show the picture scaled: with 2000 pixels on a view 1000 wide,
                    // x 300 reads pixel 600. The factor from the width serves for y as well, and
                    // the clamps keep the last row and column valid.
                    const float scale = float(picture.width()) / float(view->width());
                    const QImage image = picture.toImage();
                    const int px = std::clamp(int(float(at.x()) * scale), 0, image.width() - 1);
                    const int py = std::clamp(int(float(at.y()) * scale), 0, image.height() - 1);
                    const QRgb colour = image.pixel(px, py);
                    setColorRGB(qRed(colour), qGreen(colour), qBlue(colour));
                    updateLabel();
                    emit valueUpdated();
                }
            } else if (m_iMode == ePoint && view->width() > 0 && view->height() > 0) {
                // A point is stored as a fraction of the view, so the zoom does not matter here.
                const float fx = std::clamp(float(at.x()) / float(view->width()), 0.0f, 1.0f);
                const float fy = std::clamp(float(at.y()) / float(view->height()), 0.0f, 1.0f);
                movePosition(fx, fy, 0);
                emit valueUpdated();
            }
            return false;
        }
    }
    // The release belonging to a press in the image is passed over, wherever it happens; it would
    // otherwise count as an ending event.
    if (event->type() == QEvent::MouseButtonRelease && m_bPressedInImage) {
        m_bPressedInImage = false;
        return false;
    }
    m_pEndingTarget = watched;
    return true;
}
