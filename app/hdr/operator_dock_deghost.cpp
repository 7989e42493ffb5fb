// The de-ghosting group of the HDR operator dock: whether ghosts of moving objects are
// removed, with local reference bitmaps or not (and by which kind of motif), strength and
// blend, panorama wrap-around, and the gradient that weakens the correction towards parts
// of the frame, with a picture of it. The RAW development settings carry the same values,
// and the de-ghosting reads them there: every change is handed over before the main
// window is asked to recalculate, and the values are taken back when the window changes
// them.

#include "hdr/operator_dock.h"

#include "hdr/deghost_controls.h"
#include "hdr/dock_metrics.h"
#include "hdr/hdr_dock_host.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/hdr_slider.h"
#include "foundation/thread_safe_pixmap.h"
#include "model/raw_import_settings.h"

#include "hdr/deghost_weights.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace
{

// The eight gradient shapes, as their buttons show them, in button order; button n is
// direction bit 1 << (n - 1) of the gradient weight.
const char *const kGradientToolTips[8] = {
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton1"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton2"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton3"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton4"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton5"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton6"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton7"),
    QT_TRANSLATE_NOOP("HDROperatorDockWidget", "tooltip deGhostGradientButton8"),
};

// Eleven stops whose gaps shrink from 0.17 at the left to 0.05 at the right, alternating between
// dark and white. The stripes therefore grow narrower towards the end of the sharpness slider
// labelled "scharf".
const QString kStrengthStops = QStringLiteral(
    "stop:0 #3f3f3f, stop:0.17 #ffffff, stop:0.32 #3f3f3f, stop:0.44 #ffffff, stop:0.55 #3f3f3f, stop:0.65 #ffffff, "
    "stop:0.74 #3f3f3f, stop:0.82 #ffffff, stop:0.89 #3f3f3f, stop:0.95 #ffffff, stop:1.00 #3f3f3f");
// The stops stand at the same positions as in kStrengthStops, but here the contrast grows too: the
// first pair differs by 0x30 (7f to af), the last by 0xC0 (ff to 3f).
const QString kGradientStops = QStringLiteral(
    "stop:0 #7f7f7f, stop:0.17 #afafaf, stop:0.32 #7f7f7f, stop:0.44 #cfcfcf, stop:0.55 #7f7f7f, stop:0.65 #efefef, "
    "stop:0.74 #6f6f6f, stop:0.82 #ffffff, stop:0.89 #5f5f5f, stop:0.95 #ffffff, stop:1.00 #3f3f3f");

} // namespace

// Brings the picture up to date before the base class paints it. The update may call setPixmap,
// which schedules one more paint; that paint finds the settings unchanged and draws nothing new,
// so the chain ends there.
void gradientQLabel::paintEvent(QPaintEvent *event)
{
    // The label draws the gradient of the dock it stands in; a label outside a dock falls
    // back to the program's one dock.
    HDROperatorDockWidget *dock = g_pHDROperatorDock;
    // Climbs from the label through the group box and the content widget to the dock. The global
    // pointer alone would not do, as it is null until the dock's construction has ended.
    for (QObject *up = parent(); up; up = up->parent())
        if (auto *own = qobject_cast<HDROperatorDockWidget *>(up)) {
            dock = own;
            break;
        }
    // Without any dock the label simply paints what it already holds.
    if (dock)
        dock->deGhostGradientLabelUpdate();
    QLabel::paintEvent(event);
}

// Builds the group in three stages: the controls with their starting values, then hiding, then the
// connections. The connections must stay last. The slots read all the controls through
// HandDeGhostValuesOver, so a signal during the build would reach pointers that are still null,
// and would ask the host for a calculation nobody wanted.
void HDROperatorDockWidget::BuildDeGhostGroup()
{
    // Additional width taken from the screen; half of it goes to the method combo, so an extra of
    // 40 would make it 130 + 20 = 150 pixels wide.
    const int extra = HDRDocks::ScreenExtra();

    // Qt's parent chain owns everything made here: the group belongs to the content widget, the
    // controls to the group. The members are plain pointers and must not be deleted separately.
    m_pDeGhostGroupBox = new QGroupBox(tr("Geisterbildkorrektur"), m_pContent);
    m_pDeGhostGroupBox->setObjectName(QStringLiteral("m_pDeGhostGroupBox"));
    m_pContentLayout->addWidget(m_pDeGhostGroupBox);
    auto *layout = new QVBoxLayout(m_pDeGhostGroupBox);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Checkable groups start checked: de-ghosting is on.
    m_pDeGhostGroupBox->setCheckable(true);
    m_pDeGhostGroupBox->setToolTip(HDRDocks::ToolTipText(tr("RAW DeGhost Groupbox")));

    auto *localRow = new QHBoxLayout;
    m_pDeGhostLocalCheckBox = new QCheckBox(tr("use local MTB"), m_pDeGhostGroupBox);
    m_pDeGhostLocalCheckBox->setObjectName(QStringLiteral("m_pDeGhostLocalCheckBox"));
    m_pDeGhostLocalCheckBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip use local MTB")));
    m_pDeGhostLocalCheckBox->setChecked(false);
    localRow->addWidget(m_pDeGhostLocalCheckBox);
    m_pDeGhostLocalComboBox = new GUI::CComboBox(m_pDeGhostGroupBox, false);
    m_pDeGhostLocalComboBox->setObjectName(QStringLiteral("m_pDeGhostLocalComboBox"));
    m_pDeGhostLocalComboBox->setFixedSize(extra / 2 + 130, HDRDocks::BySize(24, 24, 32));
    m_pDeGhostLocalComboBox->setToolTip(HDRDocks::ToolTipText(tr("LocalMTB Method")));
    // The position in this list is what HandDeGhostValuesOver passes on as localMethod, so
    // reordering the entries changes the meaning of the index. QT_TR_NOOP only marks the texts for
    // translation; tr() looks them up when they are added.
    for (const char *entry : {QT_TR_NOOP("Landschaft/Himmel"), QT_TR_NOOP("Straßen/Gebäude"),
                              QT_TR_NOOP("Menschen/Tiere"), QT_TR_NOOP("Sportwagen/Feuer")})
        m_pDeGhostLocalComboBox->addItem(tr(entry));
    m_pDeGhostLocalComboBox->setMaxVisibleItems(4);
    // Starts on "Menschen/Tiere". The combo is disabled below because "use local MTB" starts
    // unchecked; the two states have to agree.
    m_pDeGhostLocalComboBox->setCurrentIndex(2);
    m_pDeGhostLocalComboBox->setEnabled(false);
    localRow->addWidget(m_pDeGhostLocalComboBox, 0, Qt::AlignRight);
    layout->addLayout(localRow);

    m_pDeGhostBlendSlider =
        new HDRSlider(m_pDeGhostGroupBox, tr("Intensität"), tr("schwach"), tr("stark"), QStringLiteral("%"), 0, 200, 5,
                      1, false, QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"), false, 1);
    m_pDeGhostBlendSlider->setObjectName(QStringLiteral("m_pDeGhostBlendSlider"));
    // Only its reset value is set: the slider stands at 0 until it is reset, loaded or
    // copied in.
    m_pDeGhostBlendSlider->SetDefaultValueRel(0.5f);
    m_pDeGhostBlendSlider->SetValueQuiet(0);
    m_pDeGhostBlendSlider->setToolTip(HDRDocks::ToolTipText(tr("RAW DeGhost Slider Intensität")));
    layout->addWidget(m_pDeGhostBlendSlider);

    // Unlike the intensity slider, this one is moved to its default at once, so a new dock starts
    // with the middle sharpness.
    m_pDeGhostSlider = new HDRSlider(m_pDeGhostGroupBox, tr("Schärfe"), tr("weich"), tr("scharf"), QStringLiteral("%"),
                                     1, 100, 5, 1, false, kStrengthStops, false, 1);
    m_pDeGhostSlider->setObjectName(QStringLiteral("m_pDeGhostSlider"));
    m_pDeGhostSlider->SetDefaultValueRel(0.5f);
    m_pDeGhostSlider->ResetToDefault();
    m_pDeGhostSlider->setToolTip(HDRDocks::ToolTipText(tr("RAW DeGhost Slider Schärfe")));
    layout->addWidget(m_pDeGhostSlider);

    m_pDeGhostPanoramaCheckBox = new QCheckBox(tr("panorama checkbox"), m_pDeGhostGroupBox);
    m_pDeGhostPanoramaCheckBox->setObjectName(QStringLiteral("m_pDeGhostPanoramaCheckBox"));
    m_pDeGhostPanoramaCheckBox->setToolTip(HDRDocks::ToolTipText(tr("tooltip panorama checkbox")));
    m_pDeGhostPanoramaCheckBox->setChecked(false);
    layout->addWidget(m_pDeGhostPanoramaCheckBox);

    auto *titleRow = new QHBoxLayout;
    m_pDeGhostGradientResetButton = new GUI::CPushButton(m_pDeGhostGroupBox);
    m_pDeGhostGradientResetButton->setObjectName(QStringLiteral("m_pDeGhostGradientResetButton"));
    m_pDeGhostGradientResetButton->setIcon(QIcon::fromTheme(QStringLiteral("Reset"), QIcon()));
    m_pDeGhostGradientResetButton->setFixedSize(22, HDRDocks::BySize(22, 22, 26));
    m_pDeGhostGradientResetButton->setCheckable(false);
    m_pDeGhostGradientResetButton->setToolTip(HDRDocks::ToolTipText(tr("Tooltip DeGhostGradientResetButton")));
    titleRow->addWidget(m_pDeGhostGradientResetButton);
    m_pDeGhostGradientTitleLabel = new QLabel(tr("Verläufe"), m_pDeGhostGroupBox);
    m_pDeGhostGradientTitleLabel->setObjectName(QStringLiteral("m_pDeGhostGradientTitleLabel"));
    titleRow->addWidget(m_pDeGhostGradientTitleLabel);
    layout->addLayout(titleRow);

    auto *gradientRow = new QHBoxLayout;
    for (int column = 0; column < 4; ++column) {
        auto *pair = new QVBoxLayout;
        // Fills the grid column by column, two buttons each: column 1 holds n = 2 and 3, which are
        // the buttons named 3 and 4 with direction bits 4 and 8.
        for (int n = column * 2; n < column * 2 + 2; ++n) {
            auto *button = new GUI::CPushButton(m_pDeGhostGroupBox);
            button->setObjectName(QStringLiteral("m_pDeGhostGradientButton%1").arg(n + 1));
            // The fallback is an empty icon, so a theme that lacks the picture leaves the button
            // blank instead of failing.
            button->setIcon(QIcon::fromTheme(QStringLiteral("DeGhostGradient0%1").arg(n + 1), QIcon()));
            button->setToolTip(HDRDocks::ToolTipText(tr(kGradientToolTips[n])));
            button->setFixedHeight(HDRDocks::BySize(34, 34, 42));
            button->setCheckable(true);
            button->setChecked(false);
            // The array index is the bit number that DeGhostGradientFlags shifts by, so it must
            // follow n and not the order on screen.
            m_pDeGhostGradientButtons[size_t(n)] = button;
            pair->addWidget(button);
        }
        gradientRow->addLayout(pair);
    }
    // Made without a parent; the row's layout gives it the group.
    m_pDeGhostGradientLabel = new gradientQLabel();
    m_pDeGhostGradientLabel->setObjectName(QStringLiteral("m_pDeGhostGradientLabel"));
    // The picture is drawn pixel for pixel at the label's size, which is why the size is fixed and
    // scaling stays off.
    m_pDeGhostGradientLabel->setFixedSize(HDRDocks::BySize(74, 74, 90), HDRDocks::BySize(77, 77, 93));
    m_pDeGhostGradientLabel->setAlignment(Qt::AlignCenter);
    m_pDeGhostGradientLabel->setScaledContents(false);
    // A single arg() replaces all three %1, giving rgb(46,46,46). The border colour tag is
    // resolved afterwards by ReplaceStyleTags.
    m_pDeGhostGradientLabel->setStyleSheet(GUI::ReplaceStyleTags(
        QStringLiteral("border-style: inset; border-width: 2px; border-color: #STYLE_BORDERCOLOR; "
                       "background: rgb(%1,%1,%1);")
            .arg(46)));
    m_pDeGhostGradientLabel->setToolTip(HDRDocks::ToolTipText(tr("tooltip m_pDeGhostGradientLabel")));
    gradientRow->addWidget(m_pDeGhostGradientLabel);
    layout->addLayout(gradientRow);

    m_pDeGhostGradientSlider = new HDRSlider(m_pDeGhostGroupBox, tr("Gradientengröße"), tr("klein"), tr("groß"),
                                             QStringLiteral("%"), 1, 100, 5, 1, false, kGradientStops, false, 1);
    m_pDeGhostGradientSlider->setObjectName(QStringLiteral("m_pDeGhostGradientSlider"));
    m_pDeGhostGradientSlider->SetDefaultValueRel(0.5f);
    m_pDeGhostGradientSlider->ResetToDefault();
    m_pDeGhostGradientSlider->setToolTip(HDRDocks::ToolTipText(tr("RAW DeGhost Gradient Slider")));
    layout->addWidget(m_pDeGhostGradientSlider);

    m_pDeGhostGradientMinimumSlider = new HDRSlider(
        m_pDeGhostGroupBox, tr("Gradientenuntergrenze"), tr("gering"), tr("hoch"), QStringLiteral("%"), 0, 100, 5, 1,
        false, QStringLiteral("stop:0 #0f0f0f, stop:0.33 #2f2f2f, stop:0.66 #7f7f7f, stop:1.00 #efefef"), false, 1);
    m_pDeGhostGradientMinimumSlider->setObjectName(QStringLiteral("m_pDeGhostGradientMinimumSlider"));
    m_pDeGhostGradientMinimumSlider->SetDefaultValue(0);
    m_pDeGhostGradientMinimumSlider->ResetToDefault();
    m_pDeGhostGradientMinimumSlider->setToolTip(HDRDocks::ToolTipText(tr("RAW DeGhost GradientMinimum Slider")));
    layout->addWidget(m_pDeGhostGradientMinimumSlider);

    // Each control is hidden on its own, not just through the group. Qt keeps an explicitly hidden
    // child hidden when its parent is shown, so showing the group alone would not bring the
    // controls back.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_pDeGhostGradientResetButton, m_pDeGhostGradientTitleLabel,
                                                            m_pDeGhostGradientLabel, m_pDeGhostGradientSlider,
                                                            m_pDeGhostGradientMinimumSlider})
        widget->hide();
    for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
        button->hide();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_pDeGhostLocalCheckBox, m_pDeGhostLocalComboBox, m_pDeGhostBlendSlider,
                                          m_pDeGhostSlider, m_pDeGhostPanoramaCheckBox, m_pDeGhostGroupBox})
        widget->hide();

    // The group and the buttons are connected through clicked, which setChecked does not emit.
    // Code can therefore set their state without starting a calculation, but must then hand the
    // values over itself.
    connect(m_pDeGhostGroupBox, &QGroupBox::clicked, this, &HDROperatorDockWidget::deGhostGroupBoxClicked);
    connect(m_pDeGhostLocalCheckBox, &QCheckBox::clicked, this, &HDROperatorDockWidget::deGhostLocalCheckBoxClicked);
    // Unlike clicked, this signal also fires when code changes the index. Whoever sets the method
    // without wanting a recalculation has to block the combo's signals.
    connect(m_pDeGhostLocalComboBox, &QComboBox::currentIndexChanged, this,
            &HDROperatorDockWidget::deGhostLocalComboBoxIndexChanged);
    connect(m_pDeGhostBlendSlider, &HDRSlider::valueUpdated, this,
            &HDROperatorDockWidget::deGhostBlendSliderValueChanged);
    connect(m_pDeGhostSlider, &HDRSlider::valueUpdated, this, &HDROperatorDockWidget::deGhostSliderValueChanged);
    connect(m_pDeGhostPanoramaCheckBox, &QCheckBox::clicked, this,
            &HDROperatorDockWidget::deGhostPanoramaCheckBoxClicked);
    connect(m_pDeGhostGradientResetButton, &QPushButton::clicked, this,
            &HDROperatorDockWidget::deGhostGradientResetButtonClicked);
    for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
        connect(button, &QPushButton::clicked, this, &HDROperatorDockWidget::deGhostGradientButtonClicked);
    connect(m_pDeGhostGradientSlider, &HDRSlider::valueUpdated, this,
            &HDROperatorDockWidget::deGhostGradientSliderValueChanged);
    connect(m_pDeGhostGradientMinimumSlider, &HDRSlider::valueUpdated, this,
            &HDROperatorDockWidget::deGhostGradientMinimumSliderValueChanged);
}

// Builds the mask from the buttons' current state on each call; nothing is cached. Buttons 1 and 4
// checked give 1 | 8 = 9, none gives 0, all eight give 255.
int HDROperatorDockWidget::DeGhostGradientFlags() const
{
    int flags = 0;
    for (size_t n = 0; n < m_pDeGhostGradientButtons.size(); ++n)
        if (m_pDeGhostGradientButtons[n]->isChecked())
            flags |= 1 << n;
    return flags;
}

// Reads the whole group every time, whichever control changed, so the settings receive one
// consistent set. Callers must have put all controls into their final state first. It needs the
// finished group; only the picture label may be missing. It starts no calculation, which is left
// to the calling slot.
void HDROperatorDockWidget::HandDeGhostValuesOver()
{
    SRawDeGhostValues values;
    values.enabled = m_pDeGhostGroupBox->isChecked();
    values.local = m_pDeGhostLocalCheckBox->isChecked();
    values.localMethod = m_pDeGhostLocalComboBox->currentIndex();
    // The sliders are handed over as relative positions, not as the percentages they show, so
    // changing a slider's range does not alter what the settings expect.
    values.intensity = m_pDeGhostBlendSlider->GetRelativeValue();
    values.sharpness = m_pDeGhostSlider->GetRelativeValue();
    values.panorama = m_pDeGhostPanoramaCheckBox->isChecked();
    values.gradient = m_pDeGhostGradientSlider->GetRelativeValue();
    values.gradientMinimum = m_pDeGhostGradientMinimumSlider->GetRelativeValue();
    values.gradientFlags = DeGhostGradientFlags();
    HandDeGhostValuesToRawImport(values);
    // The picture follows the gradient settings the next time it paints.
    if (m_pDeGhostGradientLabel)
        m_pDeGhostGradientLabel->update();
}

// Delegates to the shared set of controls, so that the rule for the combo stands in one place.
void HDROperatorDockWidget::UpdateLocalMethodEnabled()
{
    DeGhostControls().UpdateLocalMethodEnabled();
}

// Returns a bundle of pointers by value; the dock's widgets stay where they are and keep their
// owners. The members are filled by position. The two check boxes share a type, as do the four
// sliders, so swapping two of them would compile and silently exchange their values.
SDeGhostControls HDROperatorDockWidget::DeGhostControls() const
{
    return {m_pDeGhostGroupBox,        m_pDeGhostLocalCheckBox,   m_pDeGhostLocalComboBox,
            m_pDeGhostBlendSlider,     m_pDeGhostSlider,          m_pDeGhostPanoramaCheckBox,
            m_pDeGhostGradientButtons, m_pDeGhostGradientSlider,  m_pDeGhostGradientMinimumSlider};
}

// The opposite direction of HandDeGhostValuesOver. If the settings arrive with gradient flags 9,
// the dock ends with no button checked, so the values go back once to bring the flags there to 0
// as well. With flags 0 both sides already agree and a repaint is enough.
void HDROperatorDockWidget::SetDeGhostValuesFromRAWDevelopment()
{
    const SRawDeGhostValues values = RawImportSettings().GetDeGhostValues();
    // Must come before any handing over: HandDeGhostValuesOver reads the controls, and would
    // otherwise overwrite the settings with the dock's old values.
    DeGhostControls().Show(values);
    // The settings hold no gradient shape of their own: the unchecked buttons are what
    // the next de-ghosting uses.
    if (values.gradientFlags != 0)
        HandDeGhostValuesOver();
    else if (m_pDeGhostGradientLabel)
        m_pDeGhostGradientLabel->update();
}

// Qt has already toggled the box when this runs, so isChecked() is the state the user wants, not
// the previous one. The new state is handed over first and taken back if the question is answered
// with no.
void HDROperatorDockWidget::deGhostGroupBoxClicked()
{
    HandDeGhostValuesOver();
    UpdateLocalMethodEnabled();
    // While the group is hidden, a call only passes the values on: no question appears and the
    // host is not asked for anything.
    if (!m_pDeGhostGroupBox->isVisible())
        return;
    const bool on = m_pDeGhostGroupBox->isChecked();
    const bool confirmed =
        on ? GUI::SecurityQuery(this, tr("automatische Geisterbildkorrektur aktivieren?"),
                                tr("Sollen die aktuellen Gewichte wirklich gelöscht und die automatische "
                                   "Geisterbildkorrektur aktiviert werden?"),
                                tr("Ja"), tr("Nein"))
           : GUI::SecurityQuery(this, tr("automatische Geisterbildkorrektur deaktivieren?"),
                                tr("Sollen die aktuellen Gewichte wirklich gelöscht und die Geisterbildkorrektur "
                                   "deaktiviert werden?"),
                                tr("Ja"), tr("Nein"));
    if (!confirmed) {
        // setChecked does not emit clicked, so this does not enter the slot again. For the same
        // reason the combo's state and the handed-over values, both already changed above, have to
        // be restored explicitly.
        m_pDeGhostGroupBox->setChecked(!on);
        UpdateLocalMethodEnabled();
        HandDeGhostValuesOver();
        return;
    }
    if (!m_pHost)
        return;
    // Switching on has the host find the corrections anew; switching off has it reset them.
    if (on)
        m_pHost->RecalcDeGhosting(true);
    else
        m_pHost->ResetDeGhosting(true);
}

void HDROperatorDockWidget::deGhostLocalCheckBoxClicked()
{
    HandDeGhostValuesOver();
    // Looks at the check box alone. That suffices for a click, since Qt disables the children of
    // an unchecked group box and the user can then not reach it.
    m_pDeGhostLocalComboBox->setEnabled(m_pDeGhostLocalCheckBox->isChecked());
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

// The index argument is ignored because HandDeGhostValuesOver reads the combo itself.
void HDROperatorDockWidget::deGhostLocalComboBoxIndexChanged(int /*index*/)
{
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

void HDROperatorDockWidget::deGhostPanoramaCheckBoxClicked()
{
    // Handing over comes before the request here as in the other slots, since the de-ghosting
    // reads the settings and not the dock; the other way round it could calculate with the
    // previous value.
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

void HDROperatorDockWidget::deGhostSliderValueChanged()
{
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

void HDROperatorDockWidget::deGhostBlendSliderValueChanged()
{
    // The blend weighs the corrections in the fusion; they need not be found again.
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->ForceOperatorUpdate();
}

void HDROperatorDockWidget::deGhostGradientSliderValueChanged()
{
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

void HDROperatorDockWidget::deGhostGradientMinimumSliderValueChanged()
{
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

// Sets all the controls first and hands over afterwards, so the settings end with flags 0 and both
// sliders at their defaults. Unchecking the buttons emits no clicked, so the eight changes do not
// each start a calculation.
void HDROperatorDockWidget::deGhostGradientResetButtonClicked()
{
    for (GUI::CPushButton *button : m_pDeGhostGradientButtons)
        button->setChecked(false);
    m_pDeGhostGradientSlider->ResetToDefault();
    m_pDeGhostGradientMinimumSlider->ResetToDefault();
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

// Serves all eight buttons and does not ask which was pressed, as the mask is read from all of
// them. The shapes combine: with button 1 checked, pressing button 2 gives flags 3.
void HDROperatorDockWidget::deGhostGradientButtonClicked()
{
    HandDeGhostValuesOver();
    if (m_pHost)
        m_pHost->RecalcDeGhosting(true);
}

// Called from the label's paintEvent, so it has to be cheap when nothing has changed: it compares
// flags, exponent, floor and size with those of the last drawing and returns early if they match.
void HDROperatorDockWidget::deGhostGradientLabelUpdate()
{
    // The same slider position gives the same float again, which is why the exact comparison with
    // the stored values below is sufficient.
    const float exponent = MP_CalcDeGhostGradientPower(m_pDeGhostGradientSlider->GetRelativeValue());
    const float floor = MP_CalcDeGhostGradientGamma(m_pDeGhostGradientMinimumSlider->GetRelativeValue());
    if (!m_pDeGhostGradientLabel)
        return;
    const int flags = DeGhostGradientFlags();
    const QSize size = m_pDeGhostGradientLabel->size();
    // Setting the picture asks for another paint: it is drawn only when it changes.
    if (flags == m_DrawnGradient.flags && exponent == m_DrawnGradient.exponent && floor == m_DrawnGradient.floor &&
        size == m_DrawnGradient.size)
        return;
    // Stored before drawing, so that the paint which setPixmap asks for already finds a match. The
    // initial flags of -1 lie outside the possible 0 to 255, so the first call gets past the
    // comparison.
    m_DrawnGradient = {flags, exponent, floor, size};
    const int width = size.width(), height = size.height();
    if (width <= 0 || height <= 0)
        return;
    // This format takes 32 bits per pixel, matching QRgb, so each scan line can be written as an
    // array of QRgb.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Turns the weight into a grey level, cutting off the fraction: 0.5 gives 127, 1.0
            // gives 255. Nothing is clamped, so the weight is expected between 0 and 1.
            const int grey =
                int(MP_CalcDeGhostGradientWeight(flags, exponent, floor, float(x), float(y), width, height) * 255.0f);
            row[x] = qRgba(grey, grey, grey, 0xFF);
        }
    }
    // Receives the address of the local image, which must stay alive until the pixmap has been
    // created from it.
    CThreadSafePixmap pixmap(&picture);
    CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
    // The label keeps its own implicitly shared copy, so the local wrapper may go out of scope
    // afterwards.
    m_pDeGhostGradientLabel->setPixmap(pixmap.m_Pixmap);
}
