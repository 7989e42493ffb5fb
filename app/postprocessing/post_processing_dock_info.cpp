// The information assistant ("Informations-Assistent") of the post-processing dock. In
// the expert mode the special areas are hidden; the assistant lists the ones that act on
// the image, one row each, with a button back to the finishing mode and a button that
// resets the area at once.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

// Shows which special functions are active by polling the widgets of the other areas, and clears
// one by clicking that area's own button. Everything is tied together by the row index: this table
// gives the icons and texts, RecalcExpertInfoArea a condition, and infoAreaClearButtonClicked a
// button to click. The three lists must keep the same order and match kInfoRowCount; row 4, for
// example, is HSL blending in each of them. The rows are built visible, so RecalcExpertInfoArea
// has to run before the display means something, and only once the areas it reads have been built.
const struct {
    const char *indicatorIcon;
    const char *text;
    const char *indicatorToolTip;
    const char *clearIcon;
    const char *clearToolTip;
} kInfoRows[] = {
    {"InfoArea_FarbSpektrum", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Farbempfindlichkeit aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea Farbspektrum Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea ColorSpektrum Clear Button")},
    {"InfoArea_Farbfilter", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Farbfilter aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea ColorFilter Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea ColorFilter Clear Button")},
    {"InfoArea_Fotofilm", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Fotofilm aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea FilmType Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea FilmType Clear Button")},
    {"InfoArea_Optimizer", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Optimierungs-Assistent aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea Optimizer Button"), "InfoArea_Clear",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea Optimizer Clear Button")},
    {"InfoArea_HSLBlend", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "X Color aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea HSLBlend Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea HSLBlend Clear Button")},
    {"InfoArea_Farbtonung", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Farbtonung aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea ColorTone Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea ColorTone Clear Button")},
    {"InfoArea_VirtualDetail", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Virtual Detail aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea VirtualDetail Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea VirtualDetail Clear Button")},
    {"InfoArea_Grain", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Natürliches Korn aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea GrainAnalog Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea GrainAnalog Clear Button")},
    {"InfoArea_GrainFraktal", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Fraktales Korn aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea GrainFraktal Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea GrainFraktal Clear Button")},
    {"InfoArea_FocusPeaking", QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "Focus-Peaking aktiv"),
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea FocusPeaking Button"), "InfoArea_Default",
     QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "tooltip InfoArea FocusPeaking Clear Button")},
};

} // namespace

void HDRPostProcessingDockWidget::InitializeExpertInfoArea()
{
    const bool large = IsLargeScreen();
    m_pExpertInfoGroupBox = new QGroupBox(tr("Informations-Assistent"), this);
    m_pExpertInfoGroupBox->setObjectName(QStringLiteral("m_pExpertInfoGroupBox"));
    m_pExpertInfoGroupBox->setToolTip(ToolTipText(tr("tooltip Informations-Assistent")));
    AddAreaBox(m_pExpertInfoGroupBox);
    auto *layout = new QVBoxLayout(m_pExpertInfoGroupBox);
    layout->setContentsMargins(6, large ? 12 : 6, 6, 6);
    layout->setSpacing(4);

    const QSize buttonSize = large ? QSize(28, 28) : QSize(20, 20);
    // The table has ten entries. If kInfoRowCount were larger, this loop would read past its end,
    // so a new row needs the constant, the table and both lists further down changed together.
    for (int row = 0; row < kInfoRowCount; ++row) {
        const auto &texts = kInfoRows[row];
        const auto newButton = [&](const char *icon, const char *toolTip, const QString &name) -> QPushButton * {
            // The first row's buttons are plain push buttons, the others the kit's.
            QPushButton *button = row == 0 ? new QPushButton(this) : NewIconButton(icon, QString());
            // Name, icon and tooltip are set here for both kinds of button, which is why the icon
            // button above is created with an empty tooltip.
            button->setObjectName(name);
            button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
            button->setToolTip(ToolTipText(tr(toolTip)));
            button->setFlat(true);
            button->setCheckable(false);
            button->setFixedSize(buttonSize);
            return button;
        };
        auto *line = new QHBoxLayout();
        layout->addLayout(line);
        // Object names count from 1 while the arrays count from 0: index 0 becomes
        // m_pInfoIndicatorButton1 and index 9 m_pInfoIndicatorButton10.
        m_pInfoIndicatorButtons[row] = newButton(texts.indicatorIcon, texts.indicatorToolTip,
                                                 QStringLiteral("m_pInfoIndicatorButton%1").arg(row + 1));
        // The indicators of all rows share one slot, so the click leads to the finishing mode
        // whichever row it came from.
        connect(m_pInfoIndicatorButtons[row], &QPushButton::clicked, this,
                &HDRPostProcessingDockWidget::finishModeButtonClicked);
        line->addWidget(m_pInfoIndicatorButtons[row]);
        // The table marks its texts with the class name as translation context because it stands
        // outside the class; tr looks them up here under that same context.
        m_pInfoLabels[row] = new QLabel(tr(texts.text), this);
        m_pInfoLabels[row]->setObjectName(QStringLiteral("m_pInfoLabel%1").arg(row + 1));
        line->addWidget(m_pInfoLabels[row]);
        m_pInfoClearButtons[row] =
            newButton(texts.clearIcon, texts.clearToolTip, QStringLiteral("m_pInfoClearButton%1").arg(row + 1));
        // The clear buttons share one slot too, but that slot finds the row by comparing the
        // sender with this array, so the pointers stored here must stay those of the connected
        // buttons.
        connect(m_pInfoClearButtons[row], &QPushButton::clicked, this,
                &HDRPostProcessingDockWidget::infoAreaClearButtonClicked);
        line->addWidget(m_pInfoClearButtons[row]);
    }
    auto *last = new QHBoxLayout();
    layout->addLayout(last);
    m_pInfoNoneLabel = new QLabel(tr("keine Sonderfunktionen aktiv"), this);
    m_pInfoNoneLabel->setObjectName(QStringLiteral("m_pInfoNoneLabel"));
    last->addWidget(m_pInfoNoneLabel);
}

// Recomputes every row from the current widget states and remembers nothing between calls. It has
// to be called again after a change in one of the areas for the list to be right.
void HDRPostProcessingDockWidget::RecalcExpertInfoArea()
{
    // Colour toning has no single switch to ask: one checked type button is enough to make the row
    // active.
    bool colourTones = false;
    for (const GUI::CPushButton *button : m_pColorTonesTypButtons)
        colourTones = colourTones || button->isChecked();
    // The areas signal activity in different ways: an enabled reset button, an intensity of at
    // least 0.001, a combo box off row 0, or a checked button. For HSL blending only the intensity
    // counts, so choosing model 2 at intensity 0 enables that area's reset button but shows no row
    // here. The order must follow kInfoRows.
    const bool active[kInfoRowCount] = {
        m_pColorSpectrumResetButton->isEnabled(),
        m_pGreyScaleIntensitySlider->GetRelativeValue() >= 0.001f,
        m_pFilmTypComboBox->currentIndex() != 0,
        m_pOptimizeAllActiveButton->isChecked(),
        m_pHSLBlendSlider->GetRelativeValue() >= 0.001f,
        colourTones,
        isVirtualDetailActive(),
        m_pGrainAnalogResetButton->isEnabled(),
        m_pGrainFraktalResetButton->isEnabled(),
        m_pFocusPeakingResetButton->isEnabled(),
    };
    bool any = false;
    for (int row = 0; row < kInfoRowCount; ++row) {
        // Indicator, label and clear button are switched together, so an inactive row disappears
        // as a whole and cannot be cleared from here.
        m_pInfoIndicatorButtons[row]->setVisible(active[row]);
        m_pInfoLabels[row]->setVisible(active[row]);
        m_pInfoClearButtons[row]->setVisible(active[row]);
        any = any || active[row];
    }
    // The substitute text appears exactly when all rows are hidden, so the box never stands empty.
    m_pInfoNoneLabel->setVisible(!any);
}

// Going through the areas' own buttons reuses their slots, so whatever a reset does there, such as
// recalculating, also happens from here. Row 3 has no reset button; the optimizer is ended through
// its inactive button instead.
void HDRPostProcessingDockWidget::infoAreaClearButtonClicked()
{
    // What resets each row's area, clicked as the user would.
    QAbstractButton *const resets[kInfoRowCount] = {
        m_pColorSpectrumResetButton,  m_pColorFilterResetButton, m_pFilmTypResetButton,
        m_pOptimizeAllInActiveButton, m_pHSLBlendResetButton,    m_pColorTonesResetButton,
        m_pVirtualDetailResetButton,  m_pGrainAnalogResetButton, m_pGrainFraktalResetButton,
        m_pFocusPeakingResetButton,
    };
    for (int row = 0; row < kInfoRowCount; ++row)
        if (sender() == m_pInfoClearButtons[row]) {
            // QAbstractButton::click does nothing on a disabled button, so a reset works only
            // while its area keeps the button enabled.
            resets[row]->click();
            break;
        }
    // Refreshes the list after the click, so that a row whose area has been reset disappears. It
    // also runs when no button matched the sender.
    RecalcExpertInfoArea();
}
