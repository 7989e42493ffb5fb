/*
 * Builds the three bars of the crop window and turns their input into changes of the window's
 * working record. Toggles, help lines and caption settings are written through cropRecord() and
 * followed by SigUpdate(3); aspect choices go to the window's SetAspect(), and the bottom bar's
 * buttons call the window's slots directly. In the other direction, SetFromCropData() and
 * UpdateControls() set the widgets from the record and from the label's selection. Since toggled,
 * textChanged, valueChanged and currentIndexChanged also fire for changes made in code, these
 * paths block signals where the slots must not answer.
 */
#include "tools/crop_controls.h"

#include "files/crop_data.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/hide_capsules.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/main_window_hooks.h"
#include "tools/crop_label.h"
#include "tools/crop_window.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>

namespace
{

// Makes a square icon button that belongs to its Qt parent, so callers can keep a plain pointer.
// QIcon::fromTheme gives an empty icon for a name the theme lacks, and no text is set here to
// stand in for it.
QPushButton *cropIconButton(QWidget *parent, const char *name, const char *icon, const QString &tooltip, int size,
                            bool checkable)
{
    auto *button = new GUI::CPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    button->setToolTip(GUI::ToolTipHtml(tooltip));
    button->setFixedSize(size, size);
    button->setCheckable(checkable);
    return button;
}

// The record the bars write into.
SCropData &cropRecord(CCropWindow *window)
{
    return window->EditableCropData();
}

} // namespace

// ---- Top bar

CCropTopControls::CCropTopControls(CCropWindow *window) : GUI::CGlobalSectionFrame(window), m_pCropWindow(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    const int small = GUI::ScaledSize(22, 1.0f), large = GUI::ScaledSize(26, 1.0f);
    // This stretch and the one at the end of the row share the spare width, which keeps the
    // controls in the middle.
    layout->addStretch(1);
    m_pAspectReset = cropIconButton(this, "CropAspectReset", "CropFormatReset",
                                    tr("tooltip Crop Window Reset Aspect Ratio"), small, false);
    connect(m_pAspectReset, &QPushButton::clicked, this, &CCropTopControls::OnAspectReset);
    layout->addWidget(m_pAspectReset);
    m_pAspectCombo = new GUI::CComboBox(this);
    m_pAspectCombo->setObjectName(QStringLiteral("CropAspectCombo"));
    m_pAspectCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pAspectCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pAspectCombo->setMaxVisibleItems(30);
    m_pAspectCombo->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window Aspect Ratio")));
    // Connected while the list is still empty. Whoever fills it must block signals, because the
    // first item added to an empty combo box becomes current and fires this.
    connect(m_pAspectCombo, &QComboBox::currentIndexChanged, this, &CCropTopControls::OnAspectSelected);
    layout->addWidget(m_pAspectCombo);
    const QString valueTips[2] = {tr("tooltip Crop Window Aspect Ratio Value A"),
                                  tr("tooltip Crop Window Aspect Ratio Value B")};
    for (int i = 0; i < 2; ++i) {
        auto *value = new GUI::CDoubleSpinBox(this);
        value->setObjectName(i == 0 ? QStringLiteral("CropAspectValueA") : QStringLiteral("CropAspectValueB"));
        // The range comes before the connection below: raising the default value 0 to the minimum
        // 1 emits valueChanged, and the slot reads both boxes, of which the second does not exist
        // yet in the first round.
        value->setRange(1.0, 999.99);
        value->setDecimals(2);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Every keystroke that forms a number takes effect at once.
        value->setKeyboardTracking(true);
        value->setContextMenuPolicy(Qt::NoContextMenu);
        // Arrow buttons of zero size leave a plain number field, just wide enough for A or B.
        value->setStyleSheet(QStringLiteral("QDoubleSpinBox::up-button { width: 0px; height: 0px; } "
                                            "QDoubleSpinBox::down-button { width: 0px; height: 0px; }"));
        value->setFixedHeight(small);
        value->setToolTip(GUI::ToolTipHtml(valueTips[i]));
        // Both boxes share one slot. The captured index tells it which side was typed and so which
        // side has to follow.
        connect(value, &QDoubleSpinBox::valueChanged, this, [this, i] { OnAspectValueChanged(i); });
        m_apAspectValue[size_t(i)] = value;
        if (i == 1) {
            // The colon is added in the second round before box B, which gives the row A, colon,
            // B.
            m_pAspectColon = new QLabel(QStringLiteral(":"), this);
            layout->addWidget(m_pAspectColon);
        }
        layout->addWidget(value);
    }
    layout->addSpacing(GUI::PixelMetric(20));
    m_pCenterCrop =
        cropIconButton(this, "CropCenterCrop", "CropMode_Center", tr("tooltip Crop Window Center Crop"), large, true);
    connect(m_pCenterCrop, &QPushButton::toggled, this, &CCropTopControls::OnCenterCrop);
    layout->addWidget(m_pCenterCrop);
    layout->addSpacing(GUI::PixelMetric(75));
    m_pHelperGroup = new QButtonGroup(this);
    m_pHelperGroup->setExclusive(true);
    static const char *const kCropHelperIcons[4] = {"CropHelplines_None", "CropHelplines_GoldenerSchnitt",
                                                    "CropHelplines_Drittel", "CropHelplines_GoldenSpiral"};
    const QString helperTips[4] = {
        tr("tooltip Crop Window Helplines None"), tr("tooltip Crop Window Helplines GoldenerSchnitt"),
        tr("tooltip Crop Window Helplines Drittel"), tr("tooltip Crop Window Helplines GoldenSpiral")};
    for (int id = 0; id < 4; ++id) {
        QPushButton *button = cropIconButton(this, "", kCropHelperIcons[id], helperTips[id], large, true);
        button->setObjectName(QStringLiteral("CropHelper%1").arg(id));
        // Replaces the square size set by cropIconButton(): with a large size of 26 the button
        // becomes 35 wide (1.36 * 26 = 35.36) and 26 high.
        button->setFixedSize(Helper::Round(1.36f * float(large)), large);
        m_pHelperGroup->addButton(button, id);
        m_apHelperButton[size_t(id)] = button;
        layout->addWidget(button);
    }
    // idPressed comes from a button press, not from setChecked(), so code can show another help
    // line button without changing the record. The toggles connected below use toggled, which
    // fires in both cases.
    connect(m_pHelperGroup, &QButtonGroup::idPressed, this, &CCropTopControls::OnHelperChanged);
    layout->addSpacing(GUI::PixelMetric(20));
    m_pCenterMarking = cropIconButton(this, "CropCenterMarking", "CropHelpLines_Center",
                                      tr("tooltip Crop Window Center Marking"), large, true);
    connect(m_pCenterMarking, &QPushButton::toggled, this, &CCropTopControls::OnEnableCenter);
    layout->addWidget(m_pCenterMarking);
    m_pHelperFlipX = cropIconButton(this, "CropHelperFlipX", "CropHelplines_flipX",
                                    tr("tooltip Crop Window Helplines GoldenSpiral FlipX"), large, true);
    connect(m_pHelperFlipX, &QPushButton::toggled, this, &CCropTopControls::OnHelperFlipX);
    layout->addWidget(m_pHelperFlipX);
    m_pHelperFlipY = cropIconButton(this, "CropHelperFlipY", "CropHelplines_flipY",
                                    tr("tooltip Crop Window Helplines GoldenSpiral FlipY"), large, true);
    connect(m_pHelperFlipY, &QPushButton::toggled, this, &CCropTopControls::OnHelperFlipY);
    layout->addWidget(m_pHelperFlipY);
    layout->addStretch(1);
}

// Builds the list once and then returns early until ResetControls() clears the flag. It reads the
// selection's enabled state, so that state must be settled before the call.
void CCropTopControls::SetUpAspectRatios()
{
    if (m_bAspectsSetUp)
        return;
    const bool enabled = m_pCropWindow->Label()->Selection()->m_bEnabled;
    {
        // The blocker covers clearing and filling only. Without it, clear() and the first
        // addItem() would each change the current index and run OnAspectSelected() on a half-built
        // list.
        const QSignalBlocker blocker(m_pAspectCombo);
        m_pAspectCombo->clear();
        m_vecAspectIds.clear();
        m_vecAspectIndices.clear();
        // An image too small for a selection offers only the free entry.
        for (int id = 0; id < int(CAspectRatio::eRATIO_COUNT); ++id) {
            if (!enabled && id != 0)
                continue;
            if (CAspectRatio::HasSeparatorBefore(id))
                m_pAspectCombo->insertSeparator(m_pAspectCombo->count());
            // Separators take up rows of their own, so ids and rows drift apart. With a single
            // separator before id 5, that id sits in row 6. The two vectors run in parallel and
            // let SetFromCropData() find the row for an id.
            m_vecAspectIds.append(id);
            m_vecAspectIndices.append(m_pAspectCombo->count());
            m_pAspectCombo->addItem(CAspectRatio::TranslatedLabel(id), QVariant::fromValue(CAspectRatio::ERatios(id)));
        }
    }
    std::printf("CCropTopControls::SetUpAspectRatios(): %d Item(s) available.\n", m_pAspectCombo->count());
    std::fflush(stdout);
    // With signals: a fresh list starts on the image's own ratio, which the change from
    // the first entry applies.
    m_pAspectCombo->setCurrentIndex(enabled ? 1 : 0);
    // A list for a small image is filled again by the next call.
    if (enabled)
        m_bAspectsSetUp = true;
}

// Brings the enabled states and the shown numbers in line with the selection and the record. It
// writes nothing back, so it can run after any change.
void CCropTopControls::UpdateControls(bool bReleaseFocus)
{
    const CCropLabel::CSelection &selection = *m_pCropWindow->Label()->Selection();
    m_pAspectCombo->setEnabled(selection.m_bEnabled);
    const Helper::CBoundedRect &bounds = selection.m_rectBounds;
    // Bounds are empty after a reset until the label has laid out the next picture. The reset
    // button stays available in that state, as it does once the frame differs from its initial
    // place.
    const bool boundsEmpty = bounds.Right() - bounds.Left() <= 0 || bounds.Bottom() - bounds.Top() <= 0;
    const Helper::CBoundedRect &now = selection.m_rectSelection, &initial = selection.m_rectInitial;
    const bool moved = now.Left() != initial.Left() || now.Top() != initial.Top() || now.Right() != initial.Right() ||
                       now.Bottom() != initial.Bottom();
    m_pAspectReset->setEnabled(selection.m_bEnabled && (boundsEmpty || moved));
    const bool spiral = cropRecord(m_pCropWindow).iHelperMode == 2;
    const CAspectRatio &aspect = cropRecord(m_pCropWindow).aspectRatio;
    // Numbers are shown and can be edited for every ratio except the free one and id 1.
    const bool typed = aspect.eRatio != CAspectRatio::eFREE && aspect.eRatio != 1;
    for (int i = 0; i < 2; ++i) {
        GUI::CDoubleSpinBox *value = m_apAspectValue[size_t(i)];
        // Showing the record's numbers must not count as typing. Otherwise OnAspectValueChanged()
        // would switch the list to row 2 and set the aspect again.
        const QSignalBlocker blocker(value);
        if (typed) {
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A spin box shows its special text in place of the minimum. It has to be cleared
            // here, or a ratio of 1:1 would appear as dashes, since 1.00 is the minimum of both
            // boxes.
            value->setSpecialValueText(QString());
            value->setValue(double(i == 0 ? aspect.fA : aspect.fB));
        } else {
            // The minimum shows as "----".
            value->setAlignment(Qt::AlignCenter);
            value->setSpecialValueText(QStringLiteral("----"));
            value->setValue(value->minimum());
        }
        value->setEnabled(typed);
    }
    m_pAspectColon->setEnabled(typed);
    m_pHelperFlipX->setEnabled(spiral);
    m_pHelperFlipY->setEnabled(spiral);
    // Hands the keyboard focus from a value box to the list, and only if a value box has it, so
    // that focus elsewhere is left alone.
    if (bReleaseFocus && selection.m_bEnabled)
        for (GUI::CDoubleSpinBox *value : m_apAspectValue)
            if (value->hasFocus())
                m_pAspectCombo->setFocus();
}

// Shows a stored record in the bar. Aspect and toggles change under blockers, and the help line
// buttons need none because their group reports presses only. A combination of mode and ratio that
// matches no branch leaves the checked help line button as it was.
void CCropTopControls::SetFromCropData(const SCropData &crop)
{
    if (m_vecAspectIds.size() == m_vecAspectIndices.size() && !m_vecAspectIds.isEmpty()) {
        // An id that is not in the list, as when a small image offers only the free entry, gives
        // -1 and the current row stays.
        const int position = int(m_vecAspectIds.indexOf(crop.aspectRatio.eRatio));
        if (position >= 0 && m_vecAspectIndices[position] < m_pAspectCombo->count()) {
            const QSignalBlocker blocker(m_pAspectCombo);
            m_pAspectCombo->setCurrentIndex(m_vecAspectIndices[position]);
        }
    }
    // The exact stored ratios tell the golden section from the thirds.
    if (crop.iHelperMode == 0)
        m_apHelperButton[0]->setChecked(true);
    else if (crop.iHelperMode == 1 && crop.fHelperRatio == 0.38196602f)
        m_apHelperButton[1]->setChecked(true);
    else if (crop.iHelperMode == 1 && crop.fHelperRatio == 0.33333334f)
        m_apHelperButton[2]->setChecked(true);
    else if (crop.iHelperMode == 2)
        m_apHelperButton[3]->setChecked(true);
    const std::pair<QPushButton *, bool> toggles[4] = {{m_pCenterMarking, crop.bEnableCenter},
                                                       {m_pCenterCrop, crop.bCenterCrop},
                                                       {m_pHelperFlipX, crop.bHelperFlipX},
                                                       {m_pHelperFlipY, crop.bHelperFlipY}};
    // Blocked, because each toggled slot would write the record and ask for a refresh of its own;
    // the single refresh comes from the call at the end.
    for (const auto &[button, state] : toggles) {
        const QSignalBlocker blocker(button);
        button->setChecked(state);
    }
    // Same effect as a press on the reset button: the frame is dropped, to be laid out again with
    // the next picture rectangle, and SigUpdate(3) is sent.
    OnAspectReset();
}

// The toggles are changed without blockers, so each one that was on runs its slot, which clears
// the flag in the record and sends SigUpdate(3). Checking the first help line button does not
// touch the record, as its group listens to presses only.
void CCropTopControls::ResetControls()
{
    m_bAspectsSetUp = false;
    m_apHelperButton[0]->setChecked(true);
    for (QPushButton *button : {m_pCenterMarking, m_pCenterCrop, m_pHelperFlipX, m_pHelperFlipY})
        button->setChecked(false);
}

// Runs for choices by the user and also for the unblocked setCurrentIndex() in
// SetUpAspectRatios(), which is how a new list applies its starting ratio.
void CCropTopControls::OnAspectSelected(int iIdx)
{
    std::printf("CCropTopControls::OnAspectSelected(): %d\n", iIdx);
    std::fflush(stdout);
    // The index is -1 when no entry is current. Rows whose data gives no known id are turned away
    // by the second check.
    if (iIdx < 0 || iIdx >= m_pAspectCombo->count())
        return;
    const int id = CAspectRatio::IdFromVariant(m_pAspectCombo->itemData(iIdx));
    if (id < 0 || id >= int(CAspectRatio::eRATIO_COUNT))
        return;
    m_pCropWindow->SetAspect(CAspectRatio::ERatios(id));
}

// Takes the typed side as given, limits the other to what the selection allows, and sends both to
// SetAspect(). The limits come from SetImageRect() in the label; after a reset both are 1 until it
// has run.
void CCropTopControls::OnAspectValueChanged(int iIdx)
{
    std::printf("CCropTopControls::OnAspectValueChanged(): %d\n", iIdx);
    std::fflush(stdout);
    const CCropLabel::CSelection &selection = *m_pCropWindow->Label()->Selection();
    const float minAspect = selection.m_fMinAspect, maxAspect = selection.m_fMaxAspect;
    if (!(minAspect > 0.0f) || !(maxAspect > 0.0f))
        return;
    float a = float(m_apAspectValue[0]->value());
    float b = float(m_apAspectValue[1]->value());
    // The side not typed in follows, so that A:B stays within what a selection can have.
    if (iIdx == 0) {
        // A / B must lie between the two limits, so B lies between A / max and A / min. With
        // limits 0.25 and 4 and A = 16, B may be 4 to 64, and a B of 1 becomes 4. The pair is
        // sorted because std::clamp needs its lower bound first, and on a small image the minimum
        // aspect can exceed the maximum.
        const float first = a / maxAspect, second = a / minAspect;
        b = Helper::RoundToDecimals(std::clamp(b, std::min(first, second), std::max(first, second)), 2);
    } else if (iIdx == 1) {
        // Here B is given and A lies between B * min and B * max. With limits 0.25 and 4 and B =
        // 2, A may be 0.5 to 8, so 16 becomes 8.
        const float first = b * minAspect, second = b * maxAspect;
        a = Helper::RoundToDecimals(std::clamp(a, std::min(first, second), std::max(first, second)), 2);
    } else {
        return;
    }
    // Typing moves the list to row 2. The blocker keeps OnAspectSelected() from setting that
    // entry's aspect just before the typed pair is set below.
    if (m_pAspectCombo->currentIndex() != 2) {
        const QSignalBlocker blocker(m_pAspectCombo);
        m_pAspectCombo->setCurrentIndex(2);
    }
    m_pCropWindow->SetAspect(a, b);
}

// Empties the label's selection and image rectangle. The frame comes back when SetImageRect() next
// runs, fitted to the current ratio.
void CCropTopControls::OnAspectReset()
{
    std::printf("CCropTopControls::OnAspectReset()\n");
    std::fflush(stdout);
    m_pCropWindow->Label()->ResetView();
    emit SigUpdate(3);
}

// Buttons 1 and 2 share mode 1, lines at a ratio and at its complement, and differ only in that
// ratio: golden section or thirds. Button 3 is the spiral, which cuts at the golden section too.
void CCropTopControls::OnHelperChanged(int iButtonId)
{
    SCropData &crop = cropRecord(m_pCropWindow);
    switch (iButtonId) {
    case 1:
        crop.iHelperMode = 1;
        crop.fHelperRatio = 0.381966f;
        break;
    case 2:
        crop.iHelperMode = 1;
        crop.fHelperRatio = 1.0f / 3.0f;
        break;
    case 3:
        crop.iHelperMode = 2;
        crop.fHelperRatio = 0.381966f;
        break;
    default:
        // No help lines. The negative ratio also fails the tests for a ratio above zero in the
        // label's drawing code.
        crop.iHelperMode = 0;
        crop.fHelperRatio = -1.0f;
        break;
    }
    emit SigUpdate(3);
}

void CCropTopControls::OnEnableCenter(bool bState)
{
    cropRecord(m_pCropWindow).bEnableCenter = bState;
    emit SigUpdate(3);
}

// Besides storing the flag, this changes how later drags work: the label then mirrors each dragged
// edge about the centre of the frame.
void CCropTopControls::OnCenterCrop(bool bState)
{
    cropRecord(m_pCropWindow).bCenterCrop = bState;
    emit SigUpdate(3);
}

void CCropTopControls::OnHelperFlipX(bool bState)
{
    cropRecord(m_pCropWindow).bHelperFlipX = bState;
    emit SigUpdate(3);
}

void CCropTopControls::OnHelperFlipY(bool bState)
{
    cropRecord(m_pCropWindow).bHelperFlipY = bState;
    emit SigUpdate(3);
}

// ---- Caption bar

CCropSubtitleControls::CCropSubtitleControls(CCropWindow *window) : QWidget(window), m_pCropWindow(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    auto *caption = new QLabel(tr("Texteingabe"), this);
    caption->setFixedWidth(GUI::PixelMetric(90));
    layout->addWidget(caption);
    auto *edit = new GUI::CLineEdit(0, QString(), this);
    m_pTextEdit = edit;
    m_pTextEdit->setObjectName(QStringLiteral("CropSubtitleEdit"));
    m_pTextEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Half the window's width at the time of construction. The width is fixed, so a later change
    // of the window's size does not alter it.
    m_pTextEdit->setFixedWidth(window->width() / 2);
    m_pTextEdit->setMaxLength(1000);
    m_pTextEdit->setToolTip(GUI::ToolTipHtml(tr("tooltip Crop Window SubTitle")));
    // textChanged also fires for setText() and clear(), so code that fills the field has to block
    // signals if the record must stay as it is.
    connect(m_pTextEdit, &QLineEdit::textChanged, this, &CCropSubtitleControls::OnSubTitleChanged);
    layout->addWidget(m_pTextEdit);
    layout->addStretch(1);
    const int size = GUI::ScaledSize(26, 1.0f);
    m_pBackground = cropIconButton(this, "CropTextBackground", "CropTextBackground",
                                   tr("tooltip Crop Window Background"), size, true);
    connect(m_pBackground, &QPushButton::toggled, this, &CCropSubtitleControls::OnBackgroundChanged);
    layout->addWidget(m_pBackground);
    layout->addSpacing(50);

    auto *sizes = new QButtonGroup(this);
    sizes->setExclusive(true);
    static const char *const kCropSizeNames[3] = {"CropTextSmall", "CropTextMedium", "CropTextLarge"};
    const QString sizeTips[3] = {tr("tooltip Crop Window Font Small"), tr("tooltip Crop Window Font Normal"),
                                 tr("tooltip Crop Window Font Large")};
    for (int id = 0; id < 3; ++id) {
        m_apSizeButton[size_t(id)] =
            cropIconButton(this, kCropSizeNames[id], kCropSizeNames[id], sizeTips[id], size, true);
        // The button id is the value stored as iTextSize: 0 small, 1 medium, 2 large.
        sizes->addButton(m_apSizeButton[size_t(id)], id);
        layout->addWidget(m_apSizeButton[size_t(id)]);
    }
    connect(sizes, &QButtonGroup::idPressed, this, &CCropSubtitleControls::OnSizeChanged);
    layout->addSpacing(50);
    auto *positions = new QButtonGroup(this);
    positions->setExclusive(true);
    static const char *const kCropPositionNames[2] = {"CropTextBottom", "CropTextTop"};
    const QString positionTips[2] = {tr("tooltip Crop Window Position Bottom"), tr("tooltip Crop Window Position Top")};
    for (int id = 0; id < 2; ++id) {
        m_apPositionButton[size_t(id)] =
            cropIconButton(this, kCropPositionNames[id], kCropPositionNames[id], positionTips[id], size, true);
        // Id 0 stands for the bottom and id 1 for the top; OnPositionChanged() and the two methods
        // that restore the buttons rely on this order.
        positions->addButton(m_apPositionButton[size_t(id)], id);
        layout->addWidget(m_apPositionButton[size_t(id)]);
    }
    connect(positions, &QButtonGroup::idPressed, this, &CCropSubtitleControls::OnPositionChanged);
}

// Text and background are set under blockers, as their signals would write the record and ask for
// a refresh. The size and position groups listen to presses only and need none.
void CCropSubtitleControls::SetFromCropData(const SCropData &crop)
{
    {
        const QSignalBlocker blocker(m_pTextEdit);
        m_pTextEdit->setText(crop.strText);
    }
    {
        const QSignalBlocker blocker(m_pBackground);
        m_pBackground->setChecked(crop.bTextBackground);
    }
    m_apPositionButton[crop.bTextBottom ? 0 : 1]->setChecked(true);
    // A stored size outside 0 to 2 matches no button, and the one checked before stays checked.
    for (int i = 0; i < 3; ++i)
        if (i == crop.iTextSize)
            m_apSizeButton[size_t(i)]->setChecked(true);
}

// Empties the text field and shows the record's other settings. The record has to hold its reset
// values before this call, since they are read from it here.
void CCropSubtitleControls::Reset()
{
    {
        // With the signal blocked, clearing the field does not write strText in the record.
        const QSignalBlocker blocker(m_pTextEdit);
        m_pTextEdit->clear();
    }
    const SCropData &crop = cropRecord(m_pCropWindow);
    // Not blocked, but the value comes from the record, so the slot writes back what is already
    // there. A change of state does send SigUpdate(3).
    m_pBackground->setChecked(crop.bTextBackground);
    m_apPositionButton[crop.bTextBottom ? 0 : 1]->setChecked(true);
    if (crop.iTextSize >= 0 && crop.iTextSize <= 2)
        m_apSizeButton[size_t(crop.iTextSize)]->setChecked(true);
}

void CCropSubtitleControls::OnSubTitleChanged(const QString &strSubTitle)
{
    cropRecord(m_pCropWindow).strText = strSubTitle;
    emit SigUpdate(3);
}

void CCropSubtitleControls::OnBackgroundChanged(bool bState)
{
    cropRecord(m_pCropWindow).bTextBackground = bState;
    emit SigUpdate(3);
}

void CCropSubtitleControls::OnSizeChanged(int iButtonId)
{
    if (iButtonId >= 0 && iButtonId <= 2)
        cropRecord(m_pCropWindow).iTextSize = iButtonId;
    emit SigUpdate(3);
}

void CCropSubtitleControls::OnPositionChanged(int iButtonId)
{
    // Other ids leave the record alone, though the refresh is still sent.
    if (iButtonId == 0 || iButtonId == 1)
        cropRecord(m_pCropWindow).bTextBottom = iButtonId == 0;
    emit SigUpdate(3);
}

// ---- Bottom bar

CCropBottomControls::CCropBottomControls(CCropWindow *window) : GUI::CGlobalSectionFrame(window), m_pCropWindow(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->addSpacing(GUI::PixelMetric(6));
    // With a scaled size of 76 each button is 190 wide, which leaves room for the longer captions.
    const int width = int(2.5f * float(GUI::ScaledSize(76, 1.0f))), height = GUI::ScaledSize(34, 1.0f);
    const auto button = [&](const char *name, const QString &text, const QString &tooltip) {
        auto *made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setFixedSize(width, height);
        made->setToolTip(GUI::ToolTipHtml(tooltip));
        return made;
    };
    QPushButton *reset = button("CropResetButton", tr("Reset"), tr("tooltip Crop Window Reset"));
    connect(reset, &QPushButton::clicked, window, &CCropWindow::OnResetClicked);
    layout->addWidget(reset, 1, Qt::AlignLeft);
    m_pScaleAndSave = button("CropScaleAndSaveButton", tr("Skalieren und Speichern"),
                             tr("tooltip Crop Window Skalieren und Speichern"));
    // The hooks pointer may be null, in which case the buttons keep their default look.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pScaleAndSave);
    connect(m_pScaleAndSave, &QPushButton::clicked, window, &CCropWindow::OnScaleAndSave);
    // Starts hidden; UpdateControls() shows it in save mode.
    m_pScaleAndSave->hide();
    layout->addWidget(m_pScaleAndSave, 0, Qt::AlignRight);
    layout->addSpacing(width / 2);

    QPushButton *save = button("CropSaveButton", tr("Speichern"), tr("tooltip Crop Window Speichern"));
    QPushButton *apply =
        button("CropApplyButton", tr("Übernehmen"), tr("tooltip Crop Window Exposure Series Übernehmen"));
    QPushButton *cancel = button("CropCancelButton", tr("Abbrechen"), tr("tooltip Crop Window Abbrechen"));
    QPushButton *seriesCancel =
        button("CropSeriesCancelButton", tr("Abbrechen"), tr("tooltip Crop Window Exposure Series Abbrechen"));
    if (g_MainWindowHooks) {
        for (QPushButton *green : {save, apply})
            g_MainWindowHooks->SetGreenButtonStyle(green);
        for (QPushButton *red : {cancel, seriesCancel})
            g_MainWindowHooks->SetRedButtonStyle(red);
    }
    // Both accept buttons end in the same window slot and both cancel buttons in another. The
    // pairs differ here in caption and tooltip, not in what they call.
    for (QPushButton *accept : {save, apply})
        connect(accept, &QPushButton::clicked, window, &CCropWindow::OnAccept);
    for (QPushButton *reject : {cancel, seriesCancel})
        connect(reject, &QPushButton::clicked, window, &CCropWindow::OnReject);
    m_pAcceptCapsule = new GUI::CPushButtonHideCapsule(this);
    m_pRejectCapsule = new GUI::CPushButtonHideCapsule(this);
    // The capsules address their buttons by the index AddObject() returns, so the indices are kept
    // for SelectMode() and UpdateControls().
    m_iSaveIndex = m_pAcceptCapsule->AddObject(save);
    m_iApplyIndex = m_pAcceptCapsule->AddObject(apply);
    m_iCancelIndex = m_pRejectCapsule->AddObject(cancel);
    m_iSeriesCancelIndex = m_pRejectCapsule->AddObject(seriesCancel);
    layout->addWidget(m_pAcceptCapsule, 0, Qt::AlignRight);
    layout->addWidget(m_pRejectCapsule, 0, Qt::AlignRight);
    layout->addSpacing(GUI::PixelMetric(6));
}

// Every mode other than eModeSave gets the apply button and the cancel button of the exposure
// series.
void CCropBottomControls::SelectMode(int iMode)
{
    m_pAcceptCapsule->SelectObject(iMode == CCropWindow::eModeSave ? m_iSaveIndex : m_iApplyIndex);
    m_pRejectCapsule->SelectObject(iMode == CCropWindow::eModeSave ? m_iCancelIndex : m_iSeriesCancelIndex);
}

void CCropBottomControls::UpdateControls()
{
    // Saving is possible without a crop, whereas applying needs one. A mode that is neither of the
    // two changes nothing here.
    if (m_pCropWindow->Mode() == CCropWindow::eModeSave) {
        m_pAcceptCapsule->SetObjectEnabled(m_iSaveIndex, true);
        m_pScaleAndSave->show();
    } else if (m_pCropWindow->Mode() == CCropWindow::eModeCrop) {
        m_pAcceptCapsule->SetObjectEnabled(m_iApplyIndex, m_pCropWindow->Label()->Selection()->HasCrop());
        m_pScaleAndSave->hide();
    }
}
