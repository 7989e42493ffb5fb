/*
 * Builds three composite rows of the RAW panel and keeps their widgets in step with the values
 * behind them. Each constructor lays out its widgets and connects its buttons at the end. An edit
 * of a colour or angle control leaves its row as SigControlUpdate, while the circle and grid
 * settings are fields of the row itself and are announced by SigUpdate with eUPDATE_CONTROLS. In
 * the other direction UpdateControl writes the state back into the widgets, and the pick buttons
 * follow OnPickColor and OnPickRotate, which pass on only what the button itself sent.
 */
#include "raw/raw_module_custom_controls.h"

#include "raw/raw_module.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/desktop_queries.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>

#include <cstdio>

namespace
{

GUI::CPushButton *rawCustomButton(QWidget *parent, const char *icon, const QString &toolTip, bool checkable)
{
    auto *button = new GUI::CPushButton(parent);
    const int side = GUI::ScaledSize(26, 1.0f);
    button->setFixedSize(side, side);
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setFlat(true);
    button->setCheckable(checkable);
    button->setChecked(false);
    button->setToolTip(GUI::ToolTipHtml(toolTip));
    return button;
}

// Follows the state without a signal of its own.
void rawCustomFollow(GUI::CPushButton *button, bool state)
{
    // The blocker ends with this block, so later clicks emit toggled again. Without it setChecked
    // would emit toggled and run the slot connected to the button as if the user had pressed it.
    if (button->isChecked() != state) {
        const QSignalBlocker blocker(button);
        button->setChecked(state);
    }
}

// The order matches the components arrays in OnSetColor and UpdateControl, where index 0, 1 and 2
// stand for red, green and blue.
constexpr int kRawColorItems[3] = {1, 2, 3}; // red, green, blue

} // namespace

// ---- Colour picker ------------------------------------------------------------------------

CRawModuleColorPicker::CRawModuleColorPicker(CRawModuleControls *panel, int group,
                                             const SRawModuleCustomControlDesc &desc)
    : CRawModuleCustomControl(panel, group, desc), m_pPanel(panel), m_Pixmap(4, 4)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Farbe"), this), 1, Qt::AlignLeft);

    m_pPickButton = rawCustomButton(this, "Pipette", tr("tooltip Raw Adjust Window Weißabgleich Farbe Pipette"), true);
    m_pPickButton->setObjectName(QStringLiteral("raw_module_color_pick"));
    layout->addWidget(m_pPickButton, 0, Qt::AlignRight);
    layout->addSpacing(22);
    m_pResetButton =
        rawCustomButton(this, "Reset", tr("tooltip Raw Adjust Window Weißabgleich Farbe Zurücksetzen"), false);
    m_pResetButton->setObjectName(QStringLiteral("raw_module_color_reset"));
    layout->addWidget(m_pResetButton, 0, Qt::AlignRight);
    layout->addSpacing(10);
    for (int item : kRawColorItems) {
        // A colour the panel makes no spin box for is left out of the row; the other methods test
        // each lookup for null in the same way.
        CRawModuleSpinBox *spinBox = panel->CreateSpinBox(item, group);
        if (!spinBox)
            continue;
        layout->addWidget(spinBox, 0, Qt::AlignRight);
        connect(spinBox, &GUI::CSpinBoxExt::SigValueChanged, this, &CRawModuleColorPicker::OnControlUpdated);
    }
    layout->addSpacing(5);

    m_pSwatch = new QLabel(this);
    m_pSwatch->setObjectName(QStringLiteral("raw_module_color_swatch"));
    const int swatch = GUI::ScaledSize(20, 1.0f);
    m_pSwatch->setFixedSize(swatch, swatch);
    m_pSwatch->setScaledContents(true);
    m_pSwatch->setStyleSheet(
        GUI::ReplaceStyleTags(QStringLiteral("border: 2px solid; border-color: #STYLE_BACKGROUND+1;")));
    // m_Color and the pixmap must start out equal, because UpdateControl repaints the swatch only
    // when the new colour differs from m_Color. Without this first fill a black value would leave
    // the 4 x 4 pixmap uninitialised.
    m_Color = QColor(0, 0, 0);
    m_Pixmap.fill(m_Color);
    m_pSwatch->setPixmap(m_Pixmap);
    layout->addWidget(m_pSwatch);
    // Tab reaches the reset button before the pick button, the reverse of their order in the row.
    setTabOrder(m_pResetButton, m_pPickButton);

    connect(m_pPickButton, &QPushButton::toggled, this, &CRawModuleColorPicker::OnPickColor);
    connect(m_pResetButton, &QPushButton::clicked, this, &CRawModuleColorPicker::OnResetColor);
}

CRawModuleSpinBox *CRawModuleColorPicker::SpinBox(int item) const
{
    // dynamic_cast turns both a missing control and one of another type into null, so callers need
    // just one test.
    return dynamic_cast<CRawModuleSpinBox *>(m_pPanel->FindControlByItem(item));
}

void CRawModuleColorPicker::OnPickColor(bool bState)
{
    // After a click the button already has bState and this does nothing; it matters when the slot
    // is run from elsewhere.
    rawCustomFollow(m_pPickButton, bState);
    // Only the user's click asks for picking; the panel's echo only moves the button.
    if (sender() == m_pPickButton)
        emit SigPickColor(bState);
}

void CRawModuleColorPicker::OnSetColor(QColor Color)
{
    const int components[3] = {Color.red(), Color.green(), Color.blue()};
    for (int i = 0; i < 3; ++i)
        if (CRawModuleSpinBox *spinBox = SpinBox(kRawColorItems[i]))
            spinBox->SetValue(components[i], true);
    // Sent once after the loop, so a receiver that reads the boxes finds the three components of
    // the new colour and not a mix of old and new.
    emit SigControlUpdate();
}

void CRawModuleColorPicker::OnResetColor()
{
    for (int item : kRawColorItems)
        if (CRawModuleSpinBox *spinBox = SpinBox(item))
            spinBox->ResetToDefault(true);
    emit SigControlUpdate();
}

void CRawModuleColorPicker::OnControlUpdated()
{
    emit SigControlUpdate();
}

void CRawModuleColorPicker::UpdateControl()
{
    // A colour without a spin box counts as 0 and as being at its default. With boxes at 240, 247
    // and 247 the swatch becomes QColor(240, 247, 247); a single box off its default is enough to
    // enable the reset button.
    int components[3] = {0, 0, 0};
    bool atDefault = true;
    for (int i = 0; i < 3; ++i) {
        if (const CRawModuleSpinBox *spinBox = SpinBox(kRawColorItems[i])) {
            components[i] = spinBox->value();
            atDefault = atDefault && spinBox->IsAtDefault();
        }
    }
    const QColor color(components[0], components[1], components[2], 255);
    if (color != m_Color) {
        m_Pixmap.fill(color);
        m_pSwatch->setPixmap(m_Pixmap);
        m_Color = color;
    }
    m_pResetButton->setEnabled(!atDefault);
}

// ---- Rotate picker ------------------------------------------------------------------------

CRawModuleRotatePicker::CRawModuleRotatePicker(CRawModuleControls *panel, int group,
                                               const SRawModuleCustomControlDesc &desc)
    : CRawModuleCustomControl(panel, group, desc), m_pPanel(panel)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pPickButton =
        rawCustomButton(this, "RAWhorizon", tr("tooltip Raw Adjust Window Verzeichnung Drehung Picker"), true);
    m_pPickButton->setObjectName(QStringLiteral("raw_module_rotate_pick"));
    layout->addWidget(m_pPickButton, 0, Qt::AlignLeft);
    layout->addSpacing(15);
    if (CRawModuleSlider *slider = panel->CreateSlider(71, group)) {
        layout->addWidget(slider);
        connect(slider, &GUI::CSlider::SigValueChanged, this, &CRawModuleRotatePicker::OnControlUpdated);
    }
    layout->addSpacing(15);
    m_pCircleButton = rawCustomButton(this, "RAWShowAngle",
                                      tr("tooltip Raw Adjust Window Verzeichnung Drehung Picker Rotate-Circle"), true);
    m_pCircleButton->setObjectName(QStringLiteral("raw_module_rotate_circle"));
    layout->addWidget(m_pCircleButton, 0, Qt::AlignRight);

    connect(m_pPickButton, &QPushButton::toggled, this, &CRawModuleRotatePicker::OnPickRotate);
    connect(m_pCircleButton, &QPushButton::toggled, this, &CRawModuleRotatePicker::OnRotateCircle);
}

void CRawModuleRotatePicker::SetDefaults()
{
    bRotateCircle = true;
    const QRect screen = Helper::GetScreenGeometry();
    // Both sides must exceed the limit for the wide line: 2560 x 1440 gives 3, while 1920 x 1080
    // and 2560 x 1080 give 1.
    iLineWidth = screen.width() > 1920 && screen.height() > 1080 ? 3 : 1;
}

void CRawModuleRotatePicker::UpdateControl()
{
    // Only the circle button is restored here; the pick button gets its state through
    // OnPickRotate.
    rawCustomFollow(m_pCircleButton, bRotateCircle);
}

void CRawModuleRotatePicker::OnPickRotate(bool bState)
{
    rawCustomFollow(m_pPickButton, bState);
    if (sender() == m_pPickButton)
        emit SigPickRotate(bState);
}

void CRawModuleRotatePicker::OnSetRotate(int iRotate)
{
    // The slider holds the angle to its range.
    if (auto *slider = dynamic_cast<CRawModuleSlider *>(m_pPanel->FindControlByItem(71)))
        slider->SetValue(iRotate, true);
    // Emitted even when the row has no slider and no value was set.
    emit SigControlUpdate();
}

void CRawModuleRotatePicker::OnRotateCircle(bool bState)
{
    std::printf("CRawModuleRotatePicker::OnRotateCircle: %d\n", bState ? 1 : 0);
    std::fflush(stdout);
    // Stored before the signal, since a receiver that calls UpdateControl would otherwise set the
    // button back to the old state.
    bRotateCircle = bState;
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleRotatePicker::OnControlUpdated()
{
    emit SigControlUpdate();
}

// ---- Grid ---------------------------------------------------------------------------------

CRawModuleGridControl::CRawModuleGridControl(CRawModuleControls *panel, int group,
                                             const SRawModuleCustomControlDesc &desc)
    : CRawModuleCustomControl(panel, group, desc)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttonColumn = new QVBoxLayout();
    auto *sliderColumn = new QVBoxLayout();
    layout->addLayout(buttonColumn);
    layout->addLayout(sliderColumn);

    m_pGridButton = rawCustomButton(this, "RAWadjust_grid", tr("tooltip Raw Adjust Window Grid"), true);
    m_pGridButton->setObjectName(QStringLiteral("raw_module_grid_button"));
    const int side = GUI::ScaledSize(26, 1.0f);
    m_pGridButton->setFixedSize(side, 2 * side); // beside both sliders
    buttonColumn->addWidget(m_pGridButton, 0, Qt::AlignLeft | Qt::AlignVCenter);

    // Sets a slider to its middle position and places it in a row of its own. The connections
    // follow after both calls, so these first values do not reach OnGridSize or OnGridOpacity.
    const auto makeSlider = [&](const QString &caption, const QString &toolTip, const char *name) {
        auto *row = new QHBoxLayout();
        row->addSpacing(12);
        auto *slider = new GUI::CSlider(this, caption, QStringLiteral("-"), QStringLiteral("+"));
        slider->setObjectName(QLatin1String(name));
        slider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"));
        slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
        slider->SetDefaultValueRel(0.5f);
        slider->SetRelativeValue(0.5f, true);
        slider->SetTracking(true);
        slider->setToolTip(GUI::ToolTipHtml(toolTip));
        row->addWidget(slider);
        sliderColumn->addLayout(row);
        return slider;
    };
    m_pSizeSlider = makeSlider(tr("Größe"), tr("tooltip Raw Adjust Window Grid Size"), "raw_module_grid_size");
    m_pOpacitySlider =
        makeSlider(tr("Sichtbarkeit"), tr("tooltip Raw Adjust Window Grid Visibility"), "raw_module_grid_opacity");

    connect(m_pGridButton, &QPushButton::toggled, this, &CRawModuleGridControl::OnGridEnable);
    connect(m_pSizeSlider, &GUI::CSlider::SigValueChanged, this, &CRawModuleGridControl::OnGridSize);
    connect(m_pOpacitySlider, &GUI::CSlider::SigValueChanged, this, &CRawModuleGridControl::OnGridOpacity);
}

void CRawModuleGridControl::SetDefaults()
{
    // Changes just the fields; the button and sliders show the defaults after the next
    // UpdateControl.
    bGridEnabled = false;
    fGridSize = 0.5f;
    fGridOpacity = 0.5f;
}

void CRawModuleGridControl::UpdateControl()
{
    // The fields are the source and the widgets the copy. With the grid off the sliders are
    // disabled but still take fGridSize and fGridOpacity, so their positions are right when it is
    // switched on.
    rawCustomFollow(m_pGridButton, bGridEnabled);
    m_pSizeSlider->SetEnabled(bGridEnabled);
    m_pOpacitySlider->SetEnabled(bGridEnabled);
    m_pSizeSlider->SetRelativeValue(fGridSize, true);
    m_pOpacitySlider->SetRelativeValue(fGridOpacity, true);
}

void CRawModuleGridControl::OnGridEnable(bool bState)
{
    bGridEnabled = bState;
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleGridControl::OnGridSize()
{
    // The field is updated before the signal because UpdateControl writes it back into the slider;
    // the old value would undo the user's drag.
    fGridSize = m_pSizeSlider->GetRelativeValue();
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleGridControl::OnGridOpacity()
{
    fGridOpacity = m_pOpacitySlider->GetRelativeValue();
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}
