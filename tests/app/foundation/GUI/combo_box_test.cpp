/*
 * Sends wheel, key, mouse and context menu events to the kit's combo box and line edit, and checks
 * the resulting index, text, signals and printed messages. The event tests put the widgets in a
 * window that is shown first, because focus and the position of list rows depend on it. Signal
 * spies are attached before the action they count, so a missing report and a doubled one both
 * show. The colour test needs no shown window, but a fake main window must exist to resolve the
 * style tags.
 */
#include "foundation/GUI/combo_box.h"

#include "../fake_main_window.h"
#include "kit_test_support.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace combo_box_test {

using GUI::CComboBox;
using GUI::CLineEdit;

// Qt makes the first row current when items are added to an empty combo box, so the tests start
// from index 0.
void AddItems(QComboBox *combo)
{
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
}

// A window that is exposed and activated once the constructor is done, which keyboard focus
// requires. Widgets created with it as parent are deleted with it, so tests can use plain new.
struct ShownWindow {
    ShownWindow()
    {
        window.resize(300, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
};

TEST(GuiComboBox, WheelAndArrowKeysRespectFocusAndTheOwnersChoice)
{
    qm_test::ScrollPanel panel;
    auto *combo = panel.Add(new CComboBox);
    AddItems(combo);
    panel.Show();

    // The combo box has no focus yet, so the wheel must leave its index at 0 and scroll the
    // surrounding panel instead.
    const std::string printed = qm_test::Printed([&] { qm_test::Wheel(combo); });
    EXPECT_EQ(printed, "GUI::CComboBox::wheelEvent -> Ignored.\n");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_GT(panel.ScrollPosition(), 0);

    combo->setFocus();
    // The same wheel step with focus moves the index from 0 to 1.
    qm_test::Printed([&] { qm_test::Wheel(combo); });
    EXPECT_EQ(combo->currentIndex(), 1);

    // With the flag off, the arrow keys must change neither the index nor the panel's position.
    // Once it is on again, Down moves from 1 to 2.
    combo->m_bArrowKeysPass = false;
    const int scrolled = panel.ScrollPosition();
    qm_test::Printed([&] {
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Up);
    });
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(panel.ScrollPosition(), scrolled);
    combo->m_bArrowKeysPass = true;
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST(GuiComboBox, RightClickInTheOpenListReportsTheRowAndKeepsTheList)
{
    ShownWindow shown;
    auto *combo = new CComboBox(&shown.window);
    AddItems(combo);
    QSignalSpy menu(combo, &CComboBox::SigContextMenu), closed(combo, &CComboBox::SigListClosed);
    QSignalSpy chosen(combo, &QComboBox::currentIndexChanged);

    combo->showPopup();
    QWidget *viewport = combo->view()->viewport();
    ASSERT_TRUE(viewport->isVisible());
    // visualRect() answers in viewport coordinates and needs the list laid out, so it is asked
    // after showPopup(). The events below go to the viewport and use the same coordinates.
    const QPoint onRow1 = combo->view()->visualRect(combo->model()->index(1, 0)).center();

    const std::string printed = qm_test::Printed([&] {
        QTest::mousePress(viewport, Qt::RightButton, {}, onRow1);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, onRow1);
        // The context menu event is sent by hand after the right click, so the test controls the
        // exact point it carries.
        QContextMenuEvent onItem(QContextMenuEvent::Mouse, onRow1, viewport->mapToGlobal(onRow1));
        QApplication::sendEvent(viewport, &onItem);
        // 40 pixels below the viewport's lower edge there is no row. This second event must not be
        // reported, which is why the menu count stays at 1.
        const QPoint below(onRow1.x(), viewport->height() + 40);
        QContextMenuEvent onNothing(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
        QApplication::sendEvent(viewport, &onNothing);
    });
    EXPECT_NE(printed.find("GUI::CComboBox::eventFilter() -> RightButton."), std::string::npos) << printed;
    EXPECT_TRUE(viewport->isVisible());
    // The right click must neither choose the row under the mouse nor close the list.
    EXPECT_EQ(chosen.count(), 0);
    ASSERT_EQ(menu.count(), 1);
    // The signal carries the row first and the global position second.
    EXPECT_EQ(menu.at(0).at(0).toInt(), 1);
    EXPECT_EQ(menu.at(0).at(1).toPoint(), combo->view()->mapToGlobal(onRow1));

    combo->hidePopup();
    // The list is already closed at the second call, so just one closing is reported.
    combo->hidePopup();
    EXPECT_EQ(closed.count(), 1);
}

TEST(GuiComboBox, CurrentItemColourAndUnselectableItems)
{
    // Has to exist before the combo box colours a row, since the select colour comes from its
    // style.
    qm_test::FakeMainWindow mainWindow;
    CComboBox combo(nullptr, true);
    AddItems(&combo);
    const QColor select(mainWindow.ReplaceStyleTags(QStringLiteral("#STYLE_SELECTCOLOR")));
    // An unresolved tag is no colour name and would give an invalid QColor, making the comparisons
    // below meaningless.
    ASSERT_TRUE(select.isValid());

    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.itemData(1, Qt::ForegroundRole).value<QColor>(), select);
    combo.setCurrentIndex(2);
    // The row that is no longer current loses its colour entry altogether, rather than being given
    // a normal colour.
    EXPECT_FALSE(combo.itemData(1, Qt::ForegroundRole).isValid());
    EXPECT_EQ(combo.itemData(2, Qt::ForegroundRole).value<QColor>(), select);

    EXPECT_EQ(combo.CountSelectableItems(), 3);
    // Row 2 drops out of the count, 3 to 2, and turns italic. Making it selectable again removes
    // the font entry instead of storing an upright font.
    combo.SetItemSelectable(2, false);
    combo.SetItemSelectable(9, false); // ignored
    EXPECT_EQ(combo.CountSelectableItems(), 2);
    EXPECT_TRUE(combo.itemData(2, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(combo.itemData(0, Qt::FontRole).isValid());
    combo.SetItemSelectable(2, true);
    EXPECT_FALSE(combo.itemData(2, Qt::FontRole).isValid());

    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    // With true the index changes without a signal. Index 5 does not exist among three rows and
    // must leave the current one alone; Qt's own setCurrentIndex() would clear the selection to
    // -1.
    combo.SetCurrentIndex(0, true);
    combo.SetCurrentIndex(5, false);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    // A silent change must not leave the signals blocked for later ones.
    EXPECT_FALSE(combo.signalsBlocked());
}

TEST(GuiLineEdit, EditingEndsOnlyWhenTheUserConfirms)
{
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto *edit = new CLineEdit(0, QString(), &dialog);
    auto *other = new QLineEdit(&dialog);
    // There is no layout, so the fields are moved apart by hand; otherwise they would overlap and
    // the mouse click could hit the wrong one.
    edit->move(0, 40);
    other->move(0, 80);
    dialog.resize(300, 140);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    QSignalSpy finished(edit, &CLineEdit::SigEditingFinished);

    struct Case {
        const char *name;
        // The action that ends the edit, and below it how many SigEditingFinished signals it
        // should cause.
        std::function<void()> end;
        int reports;
    };
    const Case cases[] = {
        {"focus moves away", [&] { QTest::mouseClick(other, Qt::LeftButton); }, 0},
        {"Return", [&] { QTest::keyClick(edit, Qt::Key_Return); }, 1},
        {"Enter", [&] { QTest::keyClick(edit, Qt::Key_Enter); }, 1},
        {"Tab", [&] { QTest::keyClick(edit, Qt::Key_Tab); }, 1},
        {"Backtab", [&] { QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier); }, 0},
        {"Shift+Tab", [&] { QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier); }, 0},
    };
    for (const Case &c : cases) {
        // Reset per case so counts do not add up. The focus is set again too, because cases such
        // as Tab may have moved it.
        finished.clear();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("x"));
        c.end();
        EXPECT_EQ(finished.count(), c.reports) << c.name;
    }
    QTest::keyRelease(edit, Qt::Key_Shift);
    EXPECT_TRUE(dialog.isVisible()); // Return never reached the default button
}

TEST(GuiLineEdit, ClearButtonFollowsTheText)
{
    ShownWindow shown;
    auto *edit = new CLineEdit(CLineEdit::eClearButton, QStringLiteral("edit-find"), &shown.window);
    edit->resize(200, edit->height());
    edit->show();
    QToolButton *clear = edit->ClearButton();
    ASSERT_NE(clear, nullptr);
    // isHidden() looks at the button's own hide flag, so the answer does not depend on whether its
    // parents are visible.
    EXPECT_TRUE(clear->isHidden());
    // The expected sizes follow from the height: for 24 pixels the padding is 30 left and 26
    // right, and the button is a 22 pixel square that fits into the right padding.
    const int h = edit->height();
    EXPECT_EQ(edit->styleSheet(),
              QStringLiteral("QLineEdit {padding-left: %1px;padding-right: %2px;}").arg(h + 6).arg(h + 2));
    EXPECT_EQ(clear->size(), QSize(h - 2, h - 2));

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_FALSE(clear->isHidden());
    EXPECT_TRUE(clear->isEnabled());
    // Emptying the text by the button hides the button as well, just as typing the first letter
    // showed it.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(clear->isHidden());

    // Without the flag neither a button nor a layout is created, so ClearButton() can be null and
    // callers have to check.
    CLineEdit bare;
    EXPECT_EQ(bare.ClearButton(), nullptr);
    EXPECT_EQ(bare.layout(), nullptr);
}

} // namespace combo_box_test
