#pragma once
// The program's selection list and text field. The wheel changes a combo box only while
// it has focus; a right click in the open list reports the item instead of choosing it; a
// line edit reports the end of editing only when the user confirms (Return, Enter, Tab),
// not when the focus merely moves away.

#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QString>

#include <climits>

class QLabel;
class QToolButton;

namespace GUI
{

class CComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CComboBox(QWidget *parent = nullptr, bool colorCurrentItem = false);

    // Ignored outside 0..count-1; restores the previous blocking state.
    void SetCurrentIndex(int index, bool blockSignals);
    // Unselectable items show in italics; needs a QStandardItemModel.
    void SetItemSelectable(int index, bool selectable);
    int CountSelectableItems() const;

    bool m_bArrowKeysPass = true;   // false keeps Up and Down from changing the choice
    bool m_bWidthFromHint = false;  // minimum width = minimum size hint + 10 when shown
    // From now on at least as wide as the longest entry needs, when shown and whenever the
    // entries change (never narrower than set): a width chosen for the German entries may
    // cut a translated one.
    void WidenForEntries();
    int m_iId = INT_MIN;            // an owner's tag

    void showPopup() override;
    void hidePopup() override;

signals:
    void SigListClosed();
    void SigContextMenu(int row, QPoint globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void OnCurrentIndexChanged(int iIndex);
    void OnContextMenu(const QPoint &rPos);

private:
    bool DropArrowKey(QKeyEvent *event);
    void FitWidthToEntries();
    void RefreshItemFonts();

    bool m_bColorCurrentItem;
    bool m_bWidenForEntries = false;
    bool m_bPopupOpen = false;
};

// The first row whose item data is valid and equals `data`; -1 when none has it. Rows
// without data (separators) are skipped, so a stored 0 never lands on a separator.
int FindComboBoxIndexByData(const QComboBox *combo, int data);

class CLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum { eClearButton = 1 };

    CLineEdit(int mode = 0, const QString &iconName = QString(), QWidget *parent = nullptr);

    QToolButton *ClearButton() const { return m_pClearButton; }

signals:
    void SigEditingFinished();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void OnEditingFinished();
    void OnClearBtn();
    void OnUpdateClearBtn(const QString &rStr);

private:
    void FitDecorations();

    bool m_bFocusLost = false;
    int m_iMode;
    QString m_sIconName;
    QToolButton *m_pClearButton = nullptr;
    QLabel *m_pIconLabel = nullptr;
};

} // namespace GUI
