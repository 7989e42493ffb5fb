/*
 * Shows one colour, m_Color, in up to three number fields and an optional colour patch. SetColor
 * writes the colour into the fields and the patch; an edit goes the other way, from the fields
 * through OnComponentChanged into m_Color, then to the patch and out as SigValueChanged. Either
 * part may be absent, depending on the mode, the field size and the main window hooks, so the
 * methods that touch them check for them first.
 */
#include "foundation/GUI/color_element.h"

#include "foundation/GUI/kit_log.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/main_window_hooks.h"

#include <QEvent>
#include <QHBoxLayout>

namespace GUI
{

namespace
{

const QColor &StartColor()
{
    static const QColor black(0, 0, 0, 255);
    return black;
}

QString BorderRule(int mode, int component)
{
    if (mode == CColorElement::eRGB) {
        // The table holds plain RGB values; name() turns the first into "#bf2f2f" for the style
        // sheet.
        static const QRgb colors[3] = {0xBF2F2F, 0x1F6F1F, 0x3F3FDF};
        return QStringLiteral("QSpinBox:enabled { border-color: %1; }").arg(QColor(colors[component]).name());
    }
    switch (component) {
    case 0:
        return QStringLiteral("QSpinBox:enabled { border-color: qlineargradient(x1: 0.0, y1: 0.5, x2: 0.5, y2: 1.0, "
                              "stop: 0.00 #2f2faf, stop: 0.50 #2faf2f, stop: 1.00 #af2f2f); }");
    case 1:
        return QStringLiteral("QSpinBox:enabled { border-color: qlineargradient(x1: 0.0, y1: 0.0, x2: 0.0, y2: 1.0, "
                              "stop: 0.00 #3f3f3f, stop: 0.33 #3f3f7f, stop: 0.66 #3f7f3f, stop:1.00 #7f1f1f); }");
    default:
        return QStringLiteral("QSpinBox:enabled { border-color: qlineargradient(x1: 0.0, y1: 0.5, x2: 0.5, y2: 1.0, "
                              "stop: 0.00 #3f3f3f, stop: 1.00 #bfbfbf); }");
    }
}

} // namespace

CColorElement::CColorElement(int mode, bool withColorField, QWidget *parent) : QWidget(parent), m_iMode(mode)
{
    const int side = ScaledSize(20, 1.0f);
    Build(withColorField ? QSize(side, side) : QSize(0, 0));
}

CColorElement::CColorElement(int mode, const QSize &fieldSize, QWidget *parent) : QWidget(parent), m_iMode(mode)
{
    Build(fieldSize);
}

void CColorElement::Build(const QSize &fieldSize)
{
    m_Color = StartColor();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // In the field-only mode this block is skipped and the three pointers stay null, which
    // HasAllFields relies on. Hue is an angle and ends at 359; the other components end at 255.
    if (m_iMode == eRGB || m_iMode == eHSL) {
        const int maxima[3] = {m_iMode == eRGB ? 255 : 359, 255, 255};
        for (int i = 0; i < 3; ++i) {
            auto *field = new CSpinBoxExt(this, 0, maxima[i]);
            field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            field->SetBaseStyle(QStringLiteral("QSpinBox::up-button { width: 0px; height: 0px; }"
                                               "QSpinBox::down-button { width: 0px; height: 0px; }"
                                               "QSpinBox { border-style: solid; border-width: 2px; }") +
                                BorderRule(m_iMode, i));
            layout->addWidget(field);
            connect(field, &CSpinBoxExt::SigValueChanged, this, &CColorElement::OnComponentChanged);
            m_pFields[i] = field;
        }
        // Has to come after the loop, as ShowComponents does nothing until all three fields exist.
        ShowComponents();
    }

    if (fieldSize != QSize(0, 0)) {
        if (m_iMode != eFieldOnly)
            layout->addSpacing(5);
        // The field's border takes the style colours, which need the main window.
        if (g_MainWindowHooks) {
            // One pixel is enough: the label stretches its contents to the field size, so a change
            // of colour only refills this pixel.
            m_FieldPixmap = QPixmap(1, 1);
            m_pColorField = new CNestedColorFieldLabel(this);
            m_pColorField->setFixedSize(fieldSize);
            m_pColorField->setScaledContents(true);
            layout->addWidget(m_pColorField);
            RefreshColorField();
        }
    }
}

CSpinBoxExt *CColorElement::ComponentField(int index) const
{
    return index >= 0 && index < 3 ? m_pFields[index] : nullptr;
}

void CColorElement::SetColor(const QColor &color)
{
    // QColor's comparison takes the colour model into account, so the same look given once as RGB
    // and once as HSL counts as a change.
    if (color == m_Color)
        return;
    m_Color = color;
    ShowComponents();
    RefreshColorField();
}

void CColorElement::SetReadOnly(bool readOnly)
{
    // Without the three fields there is nothing to lock, so the call has no effect in the
    // field-only mode.
    if ((m_iMode != eRGB && m_iMode != eHSL) || !HasAllFields())
        return;
    for (CSpinBoxExt *field : m_pFields)
        field->setReadOnly(readOnly);
}

void CColorElement::ShowComponents()
{
    if (!HasAllFields())
        return;
    if (m_iMode == eRGB) {
        m_pFields[0]->SetValue(m_Color.red(), true);
        m_pFields[1]->SetValue(m_Color.green(), true);
        m_pFields[2]->SetValue(m_Color.blue(), true);
    } else if (m_iMode == eHSL) {
        // A grey colour has hue -1, which the field clamps to 0.
        m_pFields[0]->SetValue(m_Color.hue(), true);
        m_pFields[1]->SetValue(m_Color.saturation(), true);
        m_pFields[2]->SetValue(m_Color.lightness(), true);
    }
}

void CColorElement::RefreshColorField()
{
    if (!m_pColorField || m_FieldPixmap.isNull())
        return;
    // A disabled element shows black, but m_Color is kept, so the colour returns when changeEvent
    // sees the element enabled again.
    m_FieldPixmap.fill(isEnabled() ? m_Color : QColor(Qt::black));
    m_pColorField->setPixmap(m_FieldPixmap);
}

void CColorElement::OnComponentChanged()
{
    KitLog(QStringLiteral("GUI::CColorElement::OnComponentChanged()"));
    if (HasAllFields()) {
        // The order matches ShowComponents. A hue of 300 read as red would exceed 255 and give an
        // invalid colour. The alpha is set to 255, so an edit makes a translucent colour opaque.
        const int a = m_pFields[0]->value(), b = m_pFields[1]->value(), c = m_pFields[2]->value();
        // The fields of an HSL element hold hue, saturation and lightness, so they are read
        // back as such rather than as red, green and blue.
        m_Color = m_iMode == eHSL ? QColor::fromHsl(a, b, c, 255) : QColor(a, b, c, 255);
    }
    // The patch is refreshed before the signal, so a receiver finds both it and GetColor up to
    // date.
    RefreshColorField();
    emit SigValueChanged();
}

void CColorElement::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        RefreshColorField();
    QWidget::changeEvent(event);
}

void CColorElement::CNestedColorFieldLabel::showEvent(QShowEvent *event)
{
    // The colour tags are replaced at each show, not once at construction, so the border follows
    // the style colours in force at that time.
    setStyleSheet(ReplaceStyleTags(QStringLiteral("border: 2px solid; border-color: #STYLE_BACKGROUND+1;")));
    QLabel::showEvent(event);
}

} // namespace GUI
