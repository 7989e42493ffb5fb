/*
 * Exercises the push button, the button group, the context menu button and the capsules that show
 * one control out of several. Input is simulated with mouse clicks, wheel notches and directly
 * sent hover or context menu events, and signal spies count what is reported. The tests look at
 * both sides of a rule: what must be reported or changed, and what must stay silent or untouched.
 */
#include "foundation/GUI/hide_capsules.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"

#include "kit_test_support.h"

#include <QContextMenuEvent>
#include <QHoverEvent>
#include <QSignalSpy>

namespace push_buttons_test {

using GUI::CButtonGroup;
using GUI::CPushButton;
using GUI::CSlider;

// One flat colour, so that a single pixel is enough to tell which icon a button carries.
QIcon SolidIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Reads a pixel at the middle of the icon, at the same 16 by 16 size SolidIcon paints.
QColor IconColor(const QAbstractButton &button)
{
    return button.icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

TEST(GuiButtonGroup, ClicksFollowTheMayBeEmptyRule)
{
    // The first two clicks must behave alike in both modes; only the third click, on the button
    // already checked, tells them apart.
    for (const bool mayBeEmpty : {false, true}) {
        CButtonGroup group(mayBeEmpty);
        CPushButton a, b;
        for (CPushButton *button : {&a, &b})
            button->setCheckable(true);
        group.AddButton(&a, 3);
        group.AddButton(&b, 4);
        QSignalSpy pressed(&group, &CButtonGroup::SigButtonPressed);

        QTest::mouseClick(&a, Qt::LeftButton);
        QTest::mouseClick(&b, Qt::LeftButton);
        EXPECT_FALSE(a.isChecked());
        EXPECT_TRUE(b.isChecked());
        ASSERT_EQ(pressed.count(), 2);
        // Second emission, first argument: the id 4 given to b, not its position 1 in the group.
        EXPECT_EQ(pressed.at(1).at(0).toInt(), 4);

        // Clicking the checked button again.
        QTest::mouseClick(&b, Qt::LeftButton);
        // With mayBeEmpty the click unchecks b and reports -1 for "no button". Without it b stays
        // checked and the count stays at 2, so the click is not reported.
        EXPECT_EQ(b.isChecked(), !mayBeEmpty) << mayBeEmpty;
        if (mayBeEmpty) {
            ASSERT_EQ(pressed.count(), 3);
            EXPECT_EQ(pressed.at(2).at(0).toInt(), -1);
        } else {
            EXPECT_EQ(pressed.count(), 2);
        }
    }
}

TEST(GuiButtonGroup, AddingAndCheckingByIdIgnoreBadEntries)
{
    CButtonGroup group(false);
    CPushButton a, b, c;
    for (CPushButton *button : {&a, &b, &c})
        button->setCheckable(true);
    group.AddButton(&a, 1);
    group.AddButton(&b, -1);     // negative id
    group.AddButton(&c, 1);      // id in use
    group.AddButton(&a, 2);      // button in use
    group.AddButton(nullptr, 5); // null
    // The index is the position in the group and not the id: a has id 1 but index 0.
    EXPECT_EQ(group.IndexOfButton(&a), 0);
    EXPECT_EQ(group.IndexOfButton(&b), -1);
    EXPECT_EQ(group.IndexOfButton(&c), -1);
    // The refused second entry for a must not have taken id 2, which b uses next.
    EXPECT_EQ(group.IndexOfId(2), -1);
    group.AddButton(&b, 2);

    QSignalSpy pressed(&group, &CButtonGroup::SigButtonPressed);
    QSignalSpy toggled(&a, &QAbstractButton::toggled);
    // With true as second argument the change is silent for the group as well as for the button.
    group.SetCheckedButton(1, true);
    EXPECT_TRUE(a.isChecked());
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(toggled.count(), 0); // set with the button's signals blocked

    // No button has id 7, yet the call is not ignored: a is unchecked although the group may not
    // be emptied by clicks, and 7 is reported as given.
    group.SetCheckedButton(7, false);
    EXPECT_FALSE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 7);

    group.SetEnabled(false);
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());
    // c was refused when it was added, so disabling the group must not reach it.
    EXPECT_TRUE(c.isEnabled());
}

TEST(GuiPushButton, IconsAndTextFollowTheEnabledState)
{
    CPushButton button(QStringLiteral("Save"));
    button.SetIcons(SolidIcon(Qt::green), SolidIcon(Qt::gray));
    button.setEnabled(false);
    EXPECT_EQ(IconColor(button), QColor(Qt::gray));
    // A button with an icon gets two spaces before its text. The same check after enabling again
    // shows that they do not pile up with every change of state.
    EXPECT_EQ(button.text(), QStringLiteral("  Save"));
    button.setEnabled(true);
    EXPECT_EQ(IconColor(button), QColor(Qt::green));
    EXPECT_EQ(button.text(), QStringLiteral("  Save"));

    // Without a normal icon nothing is swapped, and without an icon the text stays.
    CPushButton plain(QStringLiteral(" Open "));
    plain.SetIcons(QIcon(), SolidIcon(Qt::gray));
    plain.setEnabled(false);
    EXPECT_TRUE(plain.icon().isNull());
    EXPECT_EQ(plain.text(), QStringLiteral(" Open "));
    // Neither default nor auto default, so Return in a dialog does not press this button by
    // itself.
    EXPECT_FALSE(plain.isDefault());
    EXPECT_FALSE(plain.autoDefault());

    button.SetHighlightColor(QColor(0xab, 0xcd, 0xef));
    button.SetHighlighted(true);
    EXPECT_EQ(button.styleSheet(), QStringLiteral("QPushButton { border: 2px solid #abcdef; }"));
    button.SetHighlighted(false);
    EXPECT_EQ(button.styleSheet(), QString());
}

TEST(GuiPushButton, DisabledButtonPassesTheWheelAndHoverIsReportedWhenEnabled)
{
    qm_test::ScrollPanel panel;
    auto *passing = panel.Add(new CPushButton(QStringLiteral("a"), nullptr, true));
    panel.Show();
    passing->setEnabled(false);
    // One notch down over the disabled button must move the panel around it.
    qm_test::Wheel(passing);
    EXPECT_GT(panel.ScrollPosition(), 0);

    QSignalSpy enter(passing, &CPushButton::SigEnter), leave(passing, &CPushButton::SigLeave);
    QHoverEvent in(QEvent::HoverEnter, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
    QHoverEvent out(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(2, 2));
    QApplication::sendEvent(passing, &in);
    // The enter event sent while disabled is not reported, which is why the final count is 1
    // although two enter events were sent.
    EXPECT_EQ(enter.count(), 0);
    passing->setEnabled(true);
    QApplication::sendEvent(passing, &in);
    QApplication::sendEvent(passing, &out);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);
}

TEST(GuiContextMenuPushButton, ReportsOnlyWithIdEnabledAndCheckedWhenAsked)
{
    GUI::CContextMenuPushButton button;
    button.setCheckable(true);
    QSignalSpy menu(&button, &GUI::CContextMenuPushButton::SigContextMenu);
    // The local position (3, 4) and the global one (103, 204) differ, so the last check can tell
    // that the global one is reported.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 4), QPoint(103, 204));
        QApplication::sendEvent(&button, &event);
    };
    rightClick(); // id -1
    button.SetId(9);
    button.SetOnlyWhenChecked(true);
    rightClick(); // unchecked
    button.setChecked(true);
    button.setEnabled(false);
    rightClick(); // disabled
    // Each of the three clicks so far failed exactly one condition: no id, not checked, not
    // enabled.
    EXPECT_EQ(menu.count(), 0);
    button.setEnabled(true);
    rightClick();
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toInt(), 9);
    EXPECT_EQ(menu.at(0).at(1).toPoint(), QPoint(103, 204));
}

TEST(GuiHideCapsule, ShowsOneControlAndDisablesTheOthers)
{
    GUI::CSliderHideCapsule capsule;
    CSlider *sliders[3];
    for (CSlider *&slider : sliders) {
        slider = new CSlider(nullptr, "t", "", "");
        slider->setFixedSize(180, 50);
    }
    sliders[0]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    EXPECT_EQ(capsule.AddObject(nullptr), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(capsule.AddObject(sliders[i]), i);
    // Adding a known slider returns its old index and creates no second page, so the count is 4:
    // three sliders and the placeholder.
    EXPECT_EQ(capsule.AddObject(sliders[1]), 1);
    EXPECT_EQ(capsule.count(), 4);
    EXPECT_EQ(capsule.currentIndex(), 0); // the empty placeholder
    EXPECT_EQ(capsule.minimumSize(), QSize(180, 50));
    EXPECT_EQ(capsule.maximumSize(), QSize(180, 50));
    EXPECT_EQ(capsule.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    capsule.SelectObject(1);
    // Page 0 is the placeholder, so object 1 sits on page 2.
    EXPECT_EQ(capsule.currentIndex(), 2);
    EXPECT_FALSE(sliders[0]->IsEnabled());
    EXPECT_TRUE(sliders[1]->IsEnabled());
    EXPECT_FALSE(sliders[2]->IsEnabled());

    // -1 goes back to the placeholder and leaves no slider enabled.
    capsule.SelectObject(-1);
    EXPECT_EQ(capsule.currentIndex(), 0);
    for (CSlider *slider : sliders)
        EXPECT_FALSE(slider->IsEnabled());

    EXPECT_EQ(capsule.GetObject(2), sliders[2]);
    // 3 is one past the last object; the answer is null together with a printed message.
    std::string printed = qm_test::Printed([&] { EXPECT_EQ(capsule.GetObject(3), nullptr); });
    EXPECT_EQ(printed, "GUI::CHideCapsuleBase::GetObject() -> Index out of range!\n");

    GUI::CPushButtonHideCapsule buttons;
    auto *first = new QPushButton, *second = new QPushButton;
    buttons.AddObject(first);
    buttons.AddObject(second);
    buttons.SelectObject(0);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
}

} // namespace push_buttons_test
