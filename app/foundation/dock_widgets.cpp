/*
 * Sets up docks around a scroll area and runs the one dock that displays their help. When a dock
 * is highlighted, it asks its own GetHelpText() for the text and passes it to g_InfoDock, if there
 * is one. The info dock sizes its browser by hand at each resize, in one of two layouts chosen by
 * the fill mode. Its optional size limits depend on whether it floats and on the area it is docked
 * in, and they are applied only while it is visible.
 */
#include "foundation/dock_widgets.h"

#include "foundation/GUI/metrics.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

HDRInfoDockWidget *g_InfoDock = nullptr;

namespace
{


} // namespace

int HDRDockWidget::DockWidth()
{
    switch (GUI::CurrentScreenClass()) {
    case GUI::EScreenClass::Large:
        return 282 + 250;
    case GUI::EScreenClass::Medium:
        return 282 + 140;
    default:
        return 282 + 60;
    }
}

HDRDockWidget::HDRDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Read once here, so the dock keeps the width of the screen class that was current when it was
    // built.
    const int width = DockWidth();
    setFixedWidth(width);
    m_sTitle = title;

    m_pContent = new QWidget();
    // The content is 10 pixels narrower than the dock, for example 332 in a dock of 342. The
    // horizontal scroll bar is off, so wider content would be cut off with no bar to reach it.
    m_pContent->setFixedWidth(width - 10);
    m_pScrollArea = new QScrollArea();
    m_pScrollArea->setWidget(m_pContent);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pScrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    m_pContentLayout = new QVBoxLayout(m_pContent);
    setWidget(m_pScrollArea);

    m_pSpareLayout = new QVBoxLayout();
    m_pSpareLayout->setContentsMargins(4, 5, 4, 5);
    setWindowTitle(m_sTitle);
}

// A layout gets a parent once it is set on a widget or added to another layout, and Qt then
// deletes it with that parent. Deleting it here as well would free it twice.
HDRDockWidget::~HDRDockWidget()
{
    // The spare layout belongs to whoever placed it; unplaced, it is ours.
    if (m_pSpareLayout && !m_pSpareLayout->parent())
        delete m_pSpareLayout;
}

void HDRDockWidget::SetHighlighted(bool active)
{
    if (!active) {
        // Both titles are built from the stored plain title, so repeated highlighting never piles
        // up the markers. A title changed through SetPlainTitle() reaches the window at the next
        // call of this method.
        setWindowTitle(m_sTitle);
        return;
    }
    setWindowTitle(QStringLiteral(">> ") + m_sTitle + QStringLiteral(" <<"));
    QString text;
    // A dock without help leaves the text empty, which clears the info dock rather than keeping
    // the help of the dock before it.
    GetHelpText(text);
    if (g_InfoDock)
        g_InfoDock->SetInfoText(text);
}

HDRInfoDockWidget::HDRInfoDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_pTextBrowser = new QTextBrowser();
    m_pTextBrowser->setReadOnly(true);
    m_pTextBrowser->setOpenExternalLinks(true);
    m_pTextBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    m_pContentLayout->addWidget(m_pTextBrowser);
}

void HDRInfoDockWidget::SetInfoText(const QString &html)
{
    m_sText = html;
    m_pTextBrowser->setHtml(html);
}

QString HDRInfoDockWidget::GetInfoText() const
{
    return m_pTextBrowser->toHtml();
}

void HDRInfoDockWidget::SetFixedDockSize(bool on)
{
    m_bFixedDockSize = on;
    if (on) {
        ApplySizeLimits();
        return;
    }
    // Besides the limits set below, this lifts the fixed width that the base constructor gave the
    // dock.
    setMinimumWidth(1);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setMinimumHeight(1);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void HDRInfoDockWidget::ApplySizeLimits()
{
    // On a hidden dock SetFixedDockSize(true) only sets the flag; showEvent() calls this again,
    // when the dock already counts as visible.
    if (!m_bFixedDockSize || !isVisible())
        return;
    if (isFloating()) {
        setMinimumWidth(282);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setMinimumHeight(200);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // With a parent that is not a QMainWindow the area stays at none, and the dock gets the limits
    // of a side dock.
    Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
        area = window->dockWidgetArea(this);
    // Along the top or bottom edge the height is fixed and the width is free; at the sides it is
    // the other way round.
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
        setMinimumWidth(1);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(188);
    } else {
        setFixedWidth(282);
        setMinimumHeight(200);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void HDRInfoDockWidget::CentreAndHideScrollBars()
{
    // Puts the middle of the content in view: a bar with a maximum of 400 goes to 200. Switching
    // the bars off hides them but keeps the scroll position.
    for (QScrollBar *bar : {m_pTextBrowser->horizontalScrollBar(), m_pTextBrowser->verticalScrollBar()})
        bar->setValue(bar->maximum() / 2);
    m_pTextBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HDRInfoDockWidget::showEvent(QShowEvent *event)
{
    if (m_bFillMode)
        CentreAndHideScrollBars();
    ApplySizeLimits();
    HDRDockWidget::showEvent(event);
}

void HDRInfoDockWidget::resizeEvent(QResizeEvent *event)
{
    // A dock of 300 x 200 gets content of 290 x 190 and a browser of 290 x 192 in fill mode,
    // otherwise content of 290 x 170 and a browser of 280 x 170. The lower bound of 0 matters for
    // tiny docks, as Qt does not accept negative widget sizes.
    const int contentWidth = std::max(0, width() - 10);
    if (m_bFillMode) {
        const int contentHeight = std::max(0, height() - 10);
        m_pContent->setFixedSize(contentWidth, contentHeight);
        m_pTextBrowser->setFixedSize(contentWidth, contentHeight + 2);
        // The new size changes the range of the scroll bars, so the middle has to be found again.
        CentreAndHideScrollBars();
    } else {
        const int contentHeight = std::max(0, height() - 30);
        m_pContent->setFixedSize(contentWidth, contentHeight);
        m_pTextBrowser->setFixedSize(std::max(0, contentWidth - 10), contentHeight);
    }
    HDRDockWidget::resizeEvent(event);
}

void HDRInfoDockWidget::closeEvent(QCloseEvent *event)
{
    // Emitted for every close event, so a close() from code sends it too, while hide() does not.
    emit closeClicked();
    HDRDockWidget::closeEvent(event);
}
