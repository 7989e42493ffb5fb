/*
 * A group box whose content folds away under a clickable header with arrow and caption. Widgets
 * and layouts are registered as collapsible when they are added; a press on the header reaches
 * collapseClicked, which flips the state through SetExpanded. That method hides or shows the
 * registered widgets, adjusts margins, redraws the arrow and emits collapse. SetCollapsible can
 * lock the box open and later bring back the state it had before.
 */
#include "foundation/collapsible.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/style_tags.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

constexpr int kSideMargin = 11;
constexpr int kTopMargin = 2;
constexpr int kBottomMarginExpanded = 11;
constexpr int kBottomMarginFolded = 2;

int CaptionWidth()
{
    int extra = 60;
    switch (GUI::CurrentScreenClass()) {
    case GUI::EScreenClass::Large:
        extra = 250;
        break;
    case GUI::EScreenClass::Medium:
        extra = 140;
        break;
    case GUI::EScreenClass::Normal:
        break;
    }
    // Gives 254 for Normal, 326 for Medium and 425 for Large. Multiplying before dividing matters,
    // as 9 / 10 alone is 0 in integers.
    return 200 + extra * 9 / 10;
}

} // namespace

void HDRCollapsibleHeader::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit clicked();
}

HDRCollapsible::HDRCollapsible(QWidget *parent, Qt::WindowFlags) : QGroupBox(parent)
{
    m_HiddenWidgets.reserve(256);
    m_Layouts.reserve(256);
    m_LayoutMargins.reserve(256);

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setAlignment(Qt::AlignTop);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMarginExpanded);

    m_pHeader = new HDRCollapsibleHeader(this);
    m_pMainLayout->addWidget(m_pHeader);
    auto *headerLayout = new QHBoxLayout(m_pHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_pHeader, &HDRCollapsibleHeader::clicked, this, &HDRCollapsible::collapseClicked);

    // Adding the label to headerLayout makes the header its parent, so it belongs to the clickable
    // area.
    m_pArrow = new QLabel(this);
    m_pArrow->setFixedSize(22, 22);
    m_pArrow->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_pArrow);
    UpdateArrow();

    m_pCaption = new QLabel(this);
    m_pCaption->setFixedWidth(CaptionWidth());
    m_pCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headerLayout->addWidget(m_pCaption);
    SetCaptionStyle(true);
}

void HDRCollapsible::SetCaptionStyle(bool hoverDims)
{
    m_pCaption->setStyleSheet(GUI::ReplaceStyleTags(
        hoverDims ? QStringLiteral("QLabel { font-size: STYLE_FONTSIZEHEADLINE; font-weight: bold; } "
                                   "QLabel:hover { color: #STYLE_TEXTCOLOR-4; }")
                  : QStringLiteral("QLabel { font-size: STYLE_FONTSIZEHEADLINE; font-weight: bold; } "
                                   "QLabel:hover { color: #STYLE_TEXTCOLOR-1; }")));
}

void HDRCollapsible::SetTitle(const QString &title)
{
    m_pCaption->setText(title);
}

// Call this after setToolTip. The text then shows only over the caption and not over the whole
// content; a repeated call without a new text empties it.
void HDRCollapsible::MoveToolTipToHeader()
{
    m_pCaption->setToolTip(toolTip());
    setToolTip(QString());
}

// The two flags are independent: a widget already placed in some other layout can be registered
// for folding alone.
void HDRCollapsible::AddWidget(QWidget *widget, bool addToLayout, bool collapsible)
{
    if (!widget)
        return;
    if (addToLayout)
        m_pMainLayout->addWidget(widget);
    if (collapsible)
        m_HiddenWidgets.append(widget);
}

void HDRCollapsible::AddCollapsibleWidget(QWidget *widget)
{
    if (widget)
        m_HiddenWidgets.append(widget);
}

void HDRCollapsible::AddLayout(QLayout *layout, bool collapsible)
{
    if (!layout)
        return;
    m_pMainLayout->addLayout(layout);
    if (collapsible) {
        // Both lists grow together and share an index. The margins are recorded now, so later
        // changes to them are lost on the next expansion.
        m_Layouts.append(layout);
        m_LayoutMargins.append(layout->contentsMargins());
    }
}

void HDRCollapsible::AddSpacing(int height, bool addToLayout, bool collapsible)
{
    auto *spacer = new QWidget(this);
    spacer->setFixedHeight(height);
    spacer->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("background: transparent;")));
    AddWidget(spacer, addToLayout, collapsible);
}

void HDRCollapsible::SetExpanded(bool expanded)
{
    if (!m_bCollapsible)
        return;
    for (QWidget *widget : std::as_const(m_HiddenWidgets))
        widget->setVisible(expanded);
    // Hidden widgets take no space but the margins of their layout still would, so folding sets
    // them to 0. Widgets inside such a layout are not hidden by this; they need
    // AddCollapsibleWidget.
    for (int i = 0; i < m_Layouts.size(); ++i)
        m_Layouts[i]->setContentsMargins(expanded ? m_LayoutMargins[i] : QMargins(0, 0, 0, 0));
    m_bExpanded = expanded;
    UpdateArrow();
    m_pMainLayout->setContentsMargins(kSideMargin, kTopMargin, kSideMargin,
                                      expanded ? kBottomMarginExpanded : kBottomMarginFolded);
    // Emitted for folding and unfolding alike, even when the state was already the requested one.
    emit collapse();
}

void HDRCollapsible::collapseClicked()
{
    if (m_bCollapsible)
        SetExpanded(!m_bExpanded);
}

void HDRCollapsible::SetChanged(bool changed)
{
    if (changed == m_bChanged)
        return;
    m_bChanged = changed;
    UpdateArrow();
}

void HDRCollapsible::SetCollapsible(bool collapsible)
{
    if (collapsible == m_bCollapsible)
        return;
    if (!collapsible) {
        // Must be saved before SetExpanded(true) overwrites it.
        m_bRememberedExpanded = m_bExpanded;
        SetExpanded(true);
        // Cleared only after expanding, because SetExpanded does nothing once the flag is false.
        // For the same reason the other branch sets it first.
        m_bCollapsible = false;
        m_pArrow->hide();
        SetCaptionStyle(false);
    } else {
        m_bCollapsible = true;
        m_pArrow->show();
        SetExpanded(m_bRememberedExpanded);
        SetCaptionStyle(true);
    }
}

// Picks one of four theme icons: up when expanded, down when folded, each with a "_Changed"
// variant.
void HDRCollapsible::UpdateArrow()
{
    QString name = m_bExpanded ? QStringLiteral("CollapsableArrowUp") : QStringLiteral("CollapsableArrowDown");
    if (m_bChanged)
        name += QStringLiteral("_Changed");
    m_pArrow->setPixmap(QIcon::fromTheme(name).pixmap(16, 16));
}
