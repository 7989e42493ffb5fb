// The clickable thumbnail: its size by screen class, and what a press, a double click,
// the highlight switches and the border width do with the signals and the style.

#include "hdr/exposure_label.h"

#include "app/foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace exposure_label_test {

// Checks the thumbnail label through its public members, its signals and its style sheet text.
// Labels are built on the stack without a parent and get their events straight from QTest or
// sendEvent. The style sheet shows whether the highlight is drawn, while m_bHighlighted holds the
// remembered state; the two can differ, so tests look at both. The screen width set in the engine
// decides a label's size, so it has to be set before the label is built, and TearDown returns it
// to 1920 for the tests that follow.
class ExposureLabel : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }
    void TearDown() override { qm_test::StartEngineWithScreenWidth(1920); }

    // The width is the one written in the style, which is larger than m_iBorderWidth: a member
    // value of 3 appears as 5px. The gradient marks the normal border, so its absence is part of
    // the test.
    static bool ShowsHighlight(const HDRExposureLabel &label, int width)
    {
        return label.styleSheet().contains(QStringLiteral("border-width: %1px").arg(width)) &&
               !label.styleSheet().contains(QStringLiteral("qlineargradient"));
    }
    static bool ShowsNormalBorder(const HDRExposureLabel &label)
    {
        return label.styleSheet().contains(QStringLiteral("border-width: 1px")) &&
               label.styleSheet().contains(QStringLiteral("qlineargradient"));
    }
};

TEST_F(ExposureLabel, SizeFollowsTheScreenClass)
{
    // The widths sit on both sides of each step: 2559 still gives the small size and 2560 the
    // middle one, and likewise 3839 and 3840.
    const struct {
        int screenWidth;
        QSize size;
    } cases[] = {{1920, {134, 82}}, {2559, {134, 82}}, {2560, {174, 112}}, {3839, {174, 112}}, {3840, {229, 153}}};
    for (const auto &c : cases) {
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        HDRExposureLabel label;
        EXPECT_EQ(label.size(), c.size) << c.screenWidth;
        EXPECT_TRUE(label.styleSheet().isEmpty()) << "no style before the first highlight change";
    }
}

TEST_F(ExposureLabel, PressesToggleTheHighlightAfterReportingTheOldState)
{
    HDRExposureLabel label;
    std::vector<bool> seenByReceiver;
    // Copies the state at the moment of the signal, which shows that clicked is emitted before the
    // toggle: the receiver sees false on the press that switches the highlight on.
    QObject::connect(&label, &HDRExposureLabel::clicked, [&] { seenByReceiver.push_back(label.m_bHighlighted); });

    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(label.m_bHighlighted);
    EXPECT_TRUE(ShowsHighlight(label, 4));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_FALSE(label.m_bHighlighted);
    EXPECT_TRUE(ShowsNormalBorder(label));
    EXPECT_EQ(seenByReceiver, (std::vector<bool>{false, true}));

    // A receiver that clears the group's highlights still leaves the pressed label in
    // its new state.
    label.SetHighlighted(true);
    // The new state has to come from the one before the signal. Here it is true, the receiver
    // clears it, and the press ends at false; a toggle reading it after the signal would turn the
    // cleared false back to true.
    QObject::connect(&label, &HDRExposureLabel::clicked, [&] { label.SetHighlighted(false); });
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_FALSE(label.m_bHighlighted);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(label.m_bHighlighted);
}

TEST_F(ExposureLabel, MembersChangeWhatAPressDoes)
{
    // Kept highlight: presses never clear it, only SetHighlighted does.
    HDRExposureLabel kept;
    kept.m_bKeepHighlight = true;
    kept.m_iBorderWidth = 3;
    QSignalSpy keptClicks(&kept, &HDRExposureLabel::clicked);
    // The first press switches the highlight on and the second leaves it on, yet both are
    // reported.
    QTest::mouseClick(&kept, Qt::LeftButton);
    QTest::mouseClick(&kept, Qt::LeftButton);
    EXPECT_EQ(keptClicks.count(), 2);
    EXPECT_TRUE(kept.m_bHighlighted);
    EXPECT_TRUE(ShowsHighlight(kept, 5));
    kept.SetHighlighted(false);
    EXPECT_FALSE(kept.m_bHighlighted);

    // Highlighting off: presses still report, the owner's style stays.
    HDRExposureLabel plain;
    plain.m_bHighlightEnabled = false;
    plain.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    QSignalSpy plainClicks(&plain, &HDRExposureLabel::clicked);
    QTest::mouseClick(&plain, Qt::LeftButton);
    // The switch also blocks a direct SetHighlighted, so neither the state nor the owner's style
    // sheet changes.
    plain.SetHighlighted(true);
    EXPECT_EQ(plainClicks.count(), 1);
    EXPECT_FALSE(plain.m_bHighlighted);
    EXPECT_EQ(plain.styleSheet(), QStringLiteral("QLabel { color: red; }"));

    // Ignored clicks: a press reports and changes nothing; double clicks and the mouse
    // entering and leaving still report.
    HDRExposureLabel ignoring;
    ignoring.m_bIgnoreClicks = true;
    QSignalSpy ignoredClicks(&ignoring, &HDRExposureLabel::clicked);
    QSignalSpy doubleClicks(&ignoring, &HDRExposureLabel::doubleClicked);
    QSignalSpy entered(&ignoring, &HDRExposureLabel::entered);
    QSignalSpy left(&ignoring, &HDRExposureLabel::left);
    QTest::mouseClick(&ignoring, Qt::LeftButton);
    QTest::mouseDClick(&ignoring, Qt::LeftButton);
    // Enter and leave are built by hand because no real pointer is over the label. sendEvent
    // delivers them before it returns, so the spies can be read straight away.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&ignoring, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&ignoring, &leave);
    EXPECT_EQ(ignoredClicks.count(), 0);
    EXPECT_FALSE(ignoring.m_bHighlighted);
    EXPECT_TRUE(ignoring.styleSheet().isEmpty());
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(ExposureLabel, HighlightStyleAloneKeepsTheRememberedState)
{
    HDRExposureLabel label;
    label.SetHighlighted(true);
    // Changes the drawn border alone, so the label looks normal while m_bHighlighted stays true.
    label.SetHighlightStyle(false);
    EXPECT_TRUE(label.m_bHighlighted);
    EXPECT_TRUE(ShowsNormalBorder(label));
    // The next press goes from the remembered state: off.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_FALSE(label.m_bHighlighted);

    HDRExposureLabel kept;
    kept.m_bKeepHighlight = true;
    kept.SetHighlighted(true);
    kept.SetHighlightStyle(false);
    // The remembered state is already true and stays so, but the press must still draw the
    // highlight again, or the label would keep the normal border.
    QTest::mouseClick(&kept, Qt::LeftButton);
    EXPECT_TRUE(kept.m_bHighlighted);
    EXPECT_TRUE(ShowsHighlight(kept, 4));
}

} // namespace exposure_label_test
