/*
 * Builds the context menus of the three operator lists and turns the chosen entry into a signal.
 * Actions are created once in the constructors; contextMenuEvent() puts those that fit the row
 * under the cursor into a temporary menu. The item is kept in m_pContextItem before the menu runs,
 * because contextClick() is called while exec() is still running and finds the entry by comparing
 * sender() with the action members. The stack list also moves rows itself, by menu or by drop;
 * both ways compare the row order before and after, fill g_StackRowOrder and then emit
 * orderChanged().
 */
#include "postprocessing/operator_lists.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

// Filled by ReportOrder() before orderChanged() goes out, so a directly connected slot already
// reads the new order. It is one global, overwritten by the next menu move or drop.
QVector<int> g_StackRowOrder;

namespace
{

// A name the theme lacks gives an empty icon, and the action then shows its text alone.
QIcon ThemeIcon(const char *name)
{
    return QIcon::fromTheme(QLatin1String(name), QIcon());
}

// Without an icon name the action gets its icon when the menu opens.
QAction *NewAction(QObject *owner, const char *icon, const QString &text)
{
    // The owner becomes the action's QObject parent, so the actions die with their list and need
    // no deletion.
    return new QAction(icon ? ThemeIcon(icon) : QIcon(), text, owner);
}

// The checked or unchecked picture of a category; a missing toggle counts as unchecked.
QIcon CategoryIcon(const QPushButton *button, const char *active, const char *inactive)
{
    return ThemeIcon(button && button->isChecked() ? active : inactive);
}

} // namespace

// ---- HDRTonemappingListWidget

HDRTonemappingListWidget::HDRTonemappingListWidget(QWidget *parent) : QListWidget(parent)
{
    m_pAddAct = NewAction(this, "KontextMenuTMadd", tr("hinzufügen"));
    // contextClick() is virtual, so in a derived list this same connection runs the override. A
    // derived class must not connect m_pAddAct again, or one click would emit contextItemAdd()
    // twice.
    connect(m_pAddAct, &QAction::triggered, this, &HDRTonemappingListWidget::contextClick);
}

void HDRTonemappingListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Null over empty space; this list then opens no menu, as its one entry needs an item.
    m_pContextItem = itemAt(event->pos());
    if (m_pContextItem) {
        QMenu menu(this);
        menu.addAction(m_pAddAct);
        menu.exec(event->globalPos());
    }
    QListWidget::contextMenuEvent(event);
}

void HDRTonemappingListWidget::contextClick()
{
    if (sender() == m_pAddAct)
        emit contextItemAdd(m_pContextItem);
}

// ---- HDRPostProcessListWidget

HDRPostProcessListWidget::HDRPostProcessListWidget(QWidget *parent) : HDRTonemappingListWidget(parent)
{
    m_pFilterAllAct = NewAction(this, "FilterListAllActive", tr("m_pFilterAllAct"));
    m_pFilterEnhanceAct = NewAction(this, nullptr, tr("m_pFilterEnhanceAct"));
    m_pFilterGeometryAct = NewAction(this, nullptr, tr("m_pFilterGeometryAct"));
    m_pFilterExposureAct = NewAction(this, nullptr, tr("m_pFilterExposureAct"));
    m_pFilterColorizeAct = NewAction(this, nullptr, tr("m_pFilterColorizeAct"));
    m_pFilterSmoothAct = NewAction(this, nullptr, tr("m_pFilterSmoothAct"));
    m_pFilterArtisticAct = NewAction(this, nullptr, tr("m_pFilterArtisticAct"));
    m_pFilterMaskAct = NewAction(this, nullptr, tr("m_pFilterMaskAct"));
    m_pFilterPanoramaAct = NewAction(this, nullptr, tr("m_pFilterPanoramaAct"));
    m_pFilterNoneAct = NewAction(this, "FilterListAllInActive", tr("m_pFilterNoneAct"));
    // m_pAddAct is left out of the loop because the base constructor has already connected it.
    for (QAction *action :
         {m_pFilterAllAct, m_pFilterEnhanceAct, m_pFilterGeometryAct, m_pFilterExposureAct, m_pFilterColorizeAct,
          m_pFilterSmoothAct, m_pFilterArtisticAct, m_pFilterMaskAct, m_pFilterPanoramaAct, m_pFilterNoneAct})
        connect(action, &QAction::triggered, this, &HDRPostProcessListWidget::contextClick);
}

// Unlike the base list this one opens its menu over empty space too, since the filter entries need
// no item; just the add entry depends on one.
void HDRPostProcessListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_pContextItem = itemAt(event->pos());
    const SCategoryFilterButtons &b = m_FilterButtons;
    QMenu menu(this);
    if (m_pContextItem) {
        menu.addAction(m_pAddAct);
        menu.addSeparator();
    }
    menu.addAction(m_pFilterAllAct);
    menu.addAction(m_pFilterNoneAct);
    menu.addSeparator();
    // The mask operators come first in the menu, though their toggle follows All.
    const struct {
        QAction *action;
        const QPushButton *button;
        const char *active;
        const char *inactive;
    } categories[] = {
        {m_pFilterMaskAct, b.Mask, "FilterListMaskActive", "FilterListMaskInActive"},
        {m_pFilterEnhanceAct, b.Enhance, "FilterListEnhanceActive", "FilterListEnhanceInActive"},
        {m_pFilterGeometryAct, b.Geometry, "FilterListGeometryActive", "FilterListGeometryInActive"},
        {m_pFilterExposureAct, b.Exposure, "FilterListLuminanceActive", "FilterListLuminanceInActive"},
        {m_pFilterColorizeAct, b.Colorize, "FilterListColorActive", "FilterListColorInActive"},
        {m_pFilterSmoothAct, b.Smooth, "FilterListSmoothActive", "FilterListSmoothInActive"},
        {m_pFilterArtisticAct, b.Artistic, "FilterListArtisticActive", "FilterListArtisticInActive"},
    };
    // The icons are chosen at each opening, so the menu follows the toggles without being told of
    // their changes.
    for (const auto &category : categories) {
        category.action->setIcon(CategoryIcon(category.button, category.active, category.inactive));
        menu.addAction(category.action);
    }
    menu.addSeparator();
    m_pFilterPanoramaAct->setIcon(CategoryIcon(b.Panorama, "FilterListPanoramaActive", "FilterListPanoramaInActive"));
    menu.addAction(m_pFilterPanoramaAct);
    menu.exec(event->globalPos());
    // Goes to QListWidget directly: the handler of the immediate base class would open a second
    // menu with the add entry.
    QListWidget::contextMenuEvent(event);
}

// Replaces the base slot without calling it, hence the repeated add branch. The filter branches
// just emit; the toggles are not switched here.
void HDRPostProcessListWidget::contextClick()
{
    const QObject *action = sender();
    if (action == m_pAddAct)
        emit contextItemAdd(m_pContextItem);
    else if (action == m_pFilterAllAct)
        emit contextFilterAll();
    else if (action == m_pFilterEnhanceAct)
        emit contextFilterEnhance();
    else if (action == m_pFilterGeometryAct)
        emit contextFilterGeometry();
    else if (action == m_pFilterExposureAct)
        emit contextFilterExposure();
    else if (action == m_pFilterColorizeAct)
        emit contextFilterColorize();
    else if (action == m_pFilterSmoothAct)
        emit contextFilterSmooth();
    else if (action == m_pFilterArtisticAct)
        emit contextFilterArtistic();
    else if (action == m_pFilterMaskAct)
        emit contextFilterMask();
    else if (action == m_pFilterPanoramaAct)
        emit contextFilterPanorama();
    else if (action == m_pFilterNoneAct)
        emit contextFilterNone();
}

// ---- _QListWidget

_QListWidget::_QListWidget(QWidget *parent) : QListWidget(parent)
{
    // The icon names follow the row's present state and the texts what the click does: a checked
    // row is offered the deactivate action with the "Active" icon.
    m_pActivateAct = NewAction(this, "KontextMenuInactive", tr("aktivieren"));
    m_pDeactivateAct = NewAction(this, "KontextMenuActive", tr("deaktivieren"));
    m_pFilterAllActivateAct = NewAction(this, "StacklistAllActive", tr("m_pFilterAllActivateAct"));
    m_pFilterAllToggleAct = NewAction(this, "StacklistUptothis", tr("m_pFilterAllToggleAct"));
    m_pFilterAllSingleAct = NewAction(this, "StacklistOnlythis", tr("m_pFilterAllSingleAct"));
    m_pFilterAllDeactivateAct = NewAction(this, "StacklistAllInActive", tr("m_pFilterAllDeactivateAct"));
    m_pCopyAct = NewAction(this, "KontextMenuDuplicate", tr("kopieren"));
    m_pResetAct = NewAction(this, "KontextMenuToDefault", tr("zurücksetzen"));
    m_pTopAct = NewAction(this, "KontextMenuTop", tr("zum Listenanfang"));
    m_pBottomAct = NewAction(this, "KontextMenuBottom", tr("zum Listenende"));
    m_pRemoveAct = NewAction(this, "KontextMenuDelete", tr("entfernen"));
    m_pRemoveAllAct = NewAction(this, "KontextMenuDeleteAll", tr("alle entfernen"));
    for (QAction *action :
         {m_pActivateAct, m_pDeactivateAct, m_pFilterAllActivateAct, m_pFilterAllToggleAct, m_pFilterAllSingleAct,
          m_pFilterAllDeactivateAct, m_pCopyAct, m_pResetAct, m_pTopAct, m_pBottomAct, m_pRemoveAct, m_pRemoveAllAct})
        connect(action, &QAction::triggered, this, &_QListWidget::contextClick);
}

QListWidgetItem **_QListWidget::getItems() const
{
    auto **items = new QListWidgetItem *[size_t(count())];
    for (int row = 0; row < count(); ++row)
        items[row] = item(row);
    return items;
}

// Copies the array of getItems() and releases it, so callers hold a plain list. The pointers serve
// as identities: an item keeps its address when it is taken out and inserted elsewhere.
QVector<QListWidgetItem *> _QListWidget::RowItems() const
{
    QListWidgetItem **items = getItems();
    QVector<QListWidgetItem *> rows(items, items + count());
    delete[] items;
    return rows;
}

void _QListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_pContextItem = itemAt(event->pos());
    QListWidgetItem *const contextItem = m_pContextItem;
    QMenu menu(this);
    if (contextItem) {
        menu.addAction(contextItem->checkState() == Qt::Checked ? m_pDeactivateAct : m_pActivateAct);
        menu.addSeparator();
    }
    menu.addAction(m_pFilterAllActivateAct);
    if (contextItem) {
        menu.addAction(m_pFilterAllToggleAct);
        menu.addAction(m_pFilterAllSingleAct);
    }
    menu.addAction(m_pFilterAllDeactivateAct);
    if (contextItem) {
        menu.addSeparator();
        menu.addAction(m_pCopyAct);
        menu.addAction(m_pResetAct);
        menu.addSeparator();
        // An end the row already occupies is not offered. With three rows, row 0 gets the bottom
        // entry, row 1 both and row 2 the top entry; a single row gets neither, and the separator
        // is dropped with them.
        const int itemRow = row(contextItem);
        const bool toTop = itemRow > 0 && count() > 1;
        const bool toBottom = itemRow != count() - 1;
        if (toTop)
            menu.addAction(m_pTopAct);
        if (toBottom)
            menu.addAction(m_pBottomAct);
        if (toTop || toBottom)
            menu.addSeparator();
        menu.addAction(m_pRemoveAct);
    } else {
        menu.addSeparator();
    }
    menu.addAction(m_pRemoveAllAct);
    menu.exec(event->globalPos());
    QListWidget::contextMenuEvent(event);
}

void _QListWidget::contextClick()
{
    const QObject *action = sender();
    QListWidgetItem *const contextItem = m_pContextItem;
    if (action == m_pActivateAct || action == m_pDeactivateAct) {
        // No signal of this class follows; the new check state is announced by QListWidget's own
        // itemChanged().
        if (contextItem)
            contextItem->setCheckState(action == m_pActivateAct ? Qt::Checked : Qt::Unchecked);
    } else if (action == m_pFilterAllActivateAct) {
        emit contextFilterAllActivate();
    } else if (action == m_pFilterAllToggleAct) {
        emit contextFilterAllToggle();
    } else if (action == m_pFilterAllSingleAct) {
        emit contextFilterAllSingle();
    } else if (action == m_pFilterAllDeactivateAct) {
        emit contextFilterAllDeactivate();
    } else if (action == m_pCopyAct) {
        emit itemContextCopyClicked(contextItem);
    } else if (action == m_pResetAct) {
        emit itemContextResetClicked(contextItem);
    } else if (action == m_pRemoveAct) {
        emit itemContextRemoveClicked(contextItem);
    } else if (action == m_pRemoveAllAct) {
        emit itemContextRemoveAllClicked();
    } else if ((action == m_pTopAct || action == m_pBottomAct) && contextItem) {
        const QVector<QListWidgetItem *> before = RowItems();
        {
            // The dock learns of the move by orderChanged() alone.
            const QSignalBlocker blocker(this);
            // Between takeItem() and insertItem() the list does not own the item. count() is read
            // after the removal, so it is the index behind the last row: of three rows two remain,
            // the item goes in at 2, and count() - 1 then selects row 2.
            takeItem(row(contextItem));
            insertItem(action == m_pTopAct ? 0 : count(), contextItem);
            setCurrentRow(action == m_pTopAct ? 0 : count() - 1);
        }
        // Must stay outside the block above: while the blocker lives, orderChanged() would be
        // swallowed as well.
        ReportOrder(before);
    }
}

// The rows are recorded before the base class moves them. A drop that leaves each item in its
// place emits no orderChanged().
void _QListWidget::dropEvent(QDropEvent *event)
{
    const QVector<QListWidgetItem *> before = RowItems();
    QListWidget::dropEvent(event);
    ReportOrder(before);
}

void _QListWidget::ReportOrder(const QVector<QListWidgetItem *> &before)
{
    const QVector<QListWidgetItem *> after = RowItems();
    g_StackRowOrder.resize(after.size());
    bool moved = false;
    for (int newRow = 0; newRow < after.size(); ++newRow) {
        // Dragging C to the top of A, B, C gives C, A, B and the entries 2, 0, 1. An item that was
        // not in the list before gets -1, which counts as moved. Without a move the entries are
        // simply 0, 1, 2.
        g_StackRowOrder[newRow] = int(before.indexOf(after[newRow]));
        moved = moved || g_StackRowOrder[newRow] != newRow;
    }
    if (moved)
        emit orderChanged();
}
