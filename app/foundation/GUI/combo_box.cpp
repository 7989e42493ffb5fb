/*
 * Extends Qt's combo box and line edit for use in panels. The combo box takes the wheel only when
 * focused, can hold back the arrow keys, reports right-clicks in its list and the closing of the
 * list, and can widen itself to its longest entry. The line edit makes room for an icon and a
 * clear button inside its frame and tells a confirmation by key from a mere loss of focus. For
 * that it records the focus state before the base class handles the focus event, an order that
 * must be kept.
 */
#include "foundation/GUI/combo_box.h"

#include "foundation/GUI/kit_log.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/style_tags.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace GUI
{

// --- CComboBox

CComboBox::CComboBox(QWidget *parent, bool colorCurrentItem) : QComboBox(parent), m_bColorCurrentItem(colorCurrentItem)
{
    // Strong focus comes by Tab or click but not by the wheel. With wheel focus, scrolling over
    // the box would focus it first and defeat the test in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(ScaledSize(24, 1.25f));
    // The list's mouse events arrive at its viewport, not at the view, so the filter has to sit
    // there.
    view()->viewport()->installEventFilter(this);
    view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view(), &QWidget::customContextMenuRequested, this, &CComboBox::OnContextMenu);
    if (m_bColorCurrentItem)
        connect(this, &QComboBox::currentIndexChanged, this, &CComboBox::OnCurrentIndexChanged);
}

void CComboBox::SetCurrentIndex(int index, bool blockSignals)
{
    if (index < 0 || index >= count())
        return;
    // The earlier blocking state is restored rather than cleared, so a block set by the caller
    // outlasts this call.
    const bool wasBlocked = this->blockSignals(blockSignals);
    setCurrentIndex(index);
    this->blockSignals(wasBlocked);
}

int FindComboBoxIndexByData(const QComboBox *combo, int data)
{
    // A null combo ends the loop at once and gives -1, as does data that no entry holds.
    for (int row = 0; combo && row < combo->count(); ++row) {
        const QVariant value = combo->itemData(row, Qt::UserRole);
        // An entry without data would convert to 0, so without the validity test a search for 0
        // would find it.
        if (value.isValid() && value.toInt() == data)
            return row;
    }
    return -1;
}

void CComboBox::SetItemSelectable(int index, bool selectable)
{
    // Selectability is a property of the standard item model's items; with another kind of model
    // the call does nothing.
    auto *itemModel = qobject_cast<QStandardItemModel *>(model());
    if (!itemModel || index < 0 || index >= count())
        return;
    QStandardItem *item = itemModel->itemFromIndex(itemModel->index(index, modelColumn(), rootModelIndex()));
    if (!item || item->isSelectable() == selectable)
        return;
    item->setSelectable(selectable);
    RefreshItemFonts();
    update();
}

int CComboBox::CountSelectableItems() const
{
    auto *itemModel = qobject_cast<QStandardItemModel *>(model());
    if (!itemModel)
        return 0;
    int selectable = 0;
    for (int i = 0; i < count(); ++i) {
        const QStandardItem *item = itemModel->itemFromIndex(itemModel->index(i, modelColumn(), rootModelIndex()));
        if (item && item->isSelectable())
            ++selectable;
    }
    return selectable;
}

void CComboBox::RefreshItemFonts()
{
    auto *itemModel = qobject_cast<QStandardItemModel *>(model());
    if (!itemModel)
        return;
    QFont italic = font();
    italic.setStyle(QFont::StyleItalic);
    for (int i = 0; i < count(); ++i) {
        const QStandardItem *item = itemModel->itemFromIndex(itemModel->index(i, modelColumn(), rootModelIndex()));
        // An empty QVariant removes the font set earlier, so an entry made selectable again
        // returns to the normal font.
        setItemData(i, item && !item->isSelectable() ? QVariant(italic) : QVariant(), Qt::FontRole);
    }
}

void CComboBox::OnCurrentIndexChanged(int iIndex)
{
    // The signal does not tell which entry was current before, so the colour is taken off all of
    // them.
    for (int i = 0; i < count(); ++i)
        setItemData(i, QVariant(), Qt::ForegroundRole);
    if (iIndex < 0 || iIndex >= count())
        return;
    bool ok = false;
    // The tag has to yield bare hex digits: "FF8000" splits into 255, 128 and 0. If it does not
    // parse as hex, the entry keeps the default colour.
    const uint rgb = ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR")).toUInt(&ok, 16);
    if (ok)
        setItemData(iIndex, QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)),
                    Qt::ForegroundRole);
}

void CComboBox::OnContextMenu(const QPoint &rPos)
{
    const QModelIndex index = view()->indexAt(rPos);
    // A click below the last entry hits no index and is not reported.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return;
    KitLog(QStringLiteral("GUI::CComboBox::OnContextMenu() -> Index: %1").arg(index.row()));
    emit SigContextMenu(index.row(), view()->mapToGlobal(rPos));
}

bool CComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        KitLog(QStringLiteral("GUI::CComboBox::eventFilter() -> MouseButtonRelease."));
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::RightButton) {
            KitLog(QStringLiteral("GUI::CComboBox::eventFilter() -> RightButton."));
            return true; // the list stays open and nothing is chosen
        }
        if (button == Qt::LeftButton)
            KitLog(QStringLiteral("GUI::CComboBox::eventFilter() -> LeftButton."));
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus()) {
        KitLog(QStringLiteral("GUI::CComboBox::wheelEvent -> Proceed."));
        QComboBox::wheelEvent(event);
    } else {
        KitLog(QStringLiteral("GUI::CComboBox::wheelEvent -> Ignored."));
        event->ignore(); // scrolls the surrounding panel
    }
}

bool CComboBox::DropArrowKey(QKeyEvent *event)
{
    // Both press and release come through here. A dropped key never reaches QComboBox, so it
    // cannot change the entry, and accepting it keeps it from the parent.
    if (m_bArrowKeysPass || (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up))
        return false;
    KitLog(QStringLiteral("GUI::CComboBox::CheckKeyEvent() -> Qt::Key_Down or Qt::Key_Up not passed to parent."));
    event->accept();
    return true;
}

void CComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!DropArrowKey(event))
        QComboBox::keyPressEvent(event);
}

void CComboBox::keyReleaseEvent(QKeyEvent *event)
{
    if (!DropArrowKey(event))
        QComboBox::keyReleaseEvent(event);
}

void CComboBox::showEvent(QShowEvent *event)
{
    if (m_bWidthFromHint) {
        const QSize hint = minimumSizeHint();
        if (hint.width() >= 0 && hint.height() >= 0)
            setMinimumWidth(hint.width() + 10);
    }
    if (m_bWidenForEntries)
        FitWidthToEntries();
    QComboBox::showEvent(event);
}

void CComboBox::WidenForEntries()
{
    // The flag is set and its old value tested in one step, so a second call cannot connect the
    // model's signals twice.
    if (std::exchange(m_bWidenForEntries, true))
        return;
    const auto fit = [this] {
        // A hidden box is left alone here, because showEvent measures it anyway.
        if (isVisible())
            FitWidthToEntries();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, fit);
    connect(model(), &QAbstractItemModel::dataChanged, this, fit);
    connect(model(), &QAbstractItemModel::modelReset, this, fit);
    FitWidthToEntries();
}

void CComboBox::FitWidthToEntries()
{
    int content = 0;
    for (int entry = 0; entry < count(); ++entry) {
        // The icon counts with a gap of 4: a text 120 wide beside an icon 16 wide needs 140.
        const int icon = itemIcon(entry).isNull() ? 0 : iconSize().width() + 4;
        content = std::max(content, fontMetrics().horizontalAdvance(itemText(entry)) + icon);
    }
    // With no entries, or only blank ones, there is nothing to fit and the width stays.
    if (content == 0)
        return;
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = isEditable();
    // The style adds its frame and arrow to the bare content width, so the result holds for
    // whatever style is set.
    const int needed = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(content, height()), this).width();
    // The box only grows: removing the longest entry does not narrow it again.
    if (needed <= width())
        return;
    // Equal limits mean a fixed width, where both have to move together; otherwise raising the
    // minimum leaves the layout free to give more.
    if (minimumWidth() == maximumWidth())
        setFixedWidth(needed);
    else
        setMinimumWidth(needed);
}

void CComboBox::showPopup()
{
    m_bPopupOpen = true;
    // Reports the current entry as highlighted on opening, so a listener has an entry before the
    // mouse or a key moves.
    if (currentIndex() >= 0 && currentIndex() < count())
        emit highlighted(currentIndex());
    QComboBox::showPopup();
}

void CComboBox::hidePopup()
{
    // hidePopup can be called with no list open; the flag limits SigListClosed to one per opening.
    // The signal is sent before the base class hides the list.
    if (m_bPopupOpen) {
        m_bPopupOpen = false;
        emit SigListClosed();
    }
    QComboBox::hidePopup();
}

// --- CLineEdit

CLineEdit::CLineEdit(int mode, const QString &iconName, QWidget *parent)
    : QLineEdit(parent), m_iMode(mode), m_sIconName(iconName)
{
    setFixedHeight(ScaledSize(24, 1.0f));
    // The mode is a set of bits, so the clear button can be combined with others.
    const bool withClearButton = (m_iMode & eClearButton) != 0;
    if (!m_sIconName.isEmpty() || withClearButton) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!m_sIconName.isEmpty()) {
            layout->addSpacing(4);
            m_pIconLabel = new QLabel(this);
            m_pIconLabel->setPixmap(QIcon::fromTheme(m_sIconName).pixmap(20, 20));
            layout->addWidget(m_pIconLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (withClearButton) {
            layout->addStretch();
            m_pClearButton = new QToolButton(this);
            m_pClearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
            m_pClearButton->setIcon(QIcon::fromTheme(QStringLiteral("LineeditClear")));
            m_pClearButton->setCursor(Qt::ArrowCursor);
            m_pClearButton->setToolTip(QStringLiteral("<H4><p>") +
                                       QCoreApplication::translate("GUI", "tooltip LineEdit Clear Button") +
                                       QStringLiteral("</p></H4><p></p>"));
            // The field starts empty, so the button starts hidden; OnUpdateClearBtn shows it with
            // the first text.
            m_pClearButton->setEnabled(false);
            m_pClearButton->hide();
            layout->addWidget(m_pClearButton, 0, Qt::AlignRight | Qt::AlignVCenter);
            connect(m_pClearButton, &QToolButton::clicked, this, &CLineEdit::OnClearBtn);
            connect(this, &QLineEdit::textChanged, this, &CLineEdit::OnUpdateClearBtn);
            layout->addSpacing(2);
        }
    }
    connect(this, &QLineEdit::editingFinished, this, &CLineEdit::OnEditingFinished);
}

void CLineEdit::FitDecorations()
{
    // Sizes follow the height: at 24 the icon and the button are 22 square, and the text is padded
    // by 30 on the left and 26 on the right so that it does not run beneath them.
    const int h = height();
    QString leftPadding, rightPadding;
    if (m_pIconLabel) {
        leftPadding = QStringLiteral("padding-left: %1px;").arg(h + 6);
        if (m_pIconLabel->size() != QSize(h - 2, h - 2))
            m_pIconLabel->setFixedSize(h - 2, h - 2);
    }
    if (m_pClearButton) {
        rightPadding = QStringLiteral("padding-right: %1px;").arg(h + 2);
        if (m_pClearButton->size() != QSize(h - 2, h - 2))
            m_pClearButton->setFixedSize(h - 2, h - 2);
    }
    if (!leftPadding.isEmpty() || !rightPadding.isEmpty()) {
        const QString style = QStringLiteral("QLineEdit {") + leftPadding + rightPadding + QStringLiteral("}");
        // Setting a style sheet can lead to another resize and so back into this method; skipping
        // an unchanged one ends that circle.
        if (style != styleSheet())
            setStyleSheet(style);
    }
}

void CLineEdit::showEvent(QShowEvent *event)
{
    KitLog(QStringLiteral("GUI::CLineEdit::showEvent()"));
    FitDecorations();
    QLineEdit::showEvent(event);
}

void CLineEdit::resizeEvent(QResizeEvent *event)
{
    KitLog(QStringLiteral("GUI::CLineEdit::resizeEvent()"));
    FitDecorations();
    QLineEdit::resizeEvent(event);
}

void CLineEdit::OnUpdateClearBtn(const QString &rStr)
{
    if (!m_pClearButton)
        return;
    // Typing, clear() and setText all emit textChanged, so the button follows the text however it
    // was changed.
    m_pClearButton->setEnabled(!rStr.isEmpty());
    m_pClearButton->setVisible(!rStr.isEmpty());
}

void CLineEdit::OnClearBtn()
{
    KitLog(QStringLiteral("GUI::CLineEdit::OnClearBtn()"));
    clear();
}

void CLineEdit::focusInEvent(QFocusEvent *event)
{
    m_bFocusLost = false;
    QLineEdit::focusInEvent(event);
}

void CLineEdit::focusOutEvent(QFocusEvent *event)
{
    // Must be set before the base class runs, since that emits editingFinished from within its
    // focus handling and OnEditingFinished reads the flag there.
    m_bFocusLost = true;
    QLineEdit::focusOutEvent(event);
}

void CLineEdit::OnEditingFinished()
{
    // A plain loss of focus also ends editing; only a confirmation is passed on.
    if (!m_bFocusLost)
        emit SigEditingFinished();
}

bool CLineEdit::event(QEvent *event)
{
    // The base class goes first. For Enter it emits editingFinished while the focus is still here,
    // so OnEditingFinished has already passed the confirmation on.
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        // Shift+Tab may arrive as Tab with Shift; like Backtab it does not confirm.
        if (key == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier)) {
            // Tab normally moves the focus away, which OnEditingFinished does not pass on, so the
            // confirmation is sent from here.
            emit SigEditingFinished();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept(); // keeps it from a dialog's default button
            return true;
        }
    }
    return handled;
}

} // namespace GUI
