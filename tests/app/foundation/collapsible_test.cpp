/*
 * Tests a section that folds its registered parts away under a header, and the store that
 * remembers by key whether a section is open. SetExpanded and a click on the header both change
 * the state and emit collapse, while SetCollapsible(false) holds the section open until folding is
 * allowed again. The store is tested apart from the widget, through an INI file in the user
 * folder.
 */
#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"

#include "foundation/Helper/user_folder.h"

#include "fake_main_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace collapsible_test {

TEST(Collapsible, FoldsOnlyTheRegisteredPartsAndRestoresLayoutMargins)
{
    HDRCollapsible section;
    auto *stays = new QLabel(QStringLiteral("stays"));
    auto *folds = new QLabel(QStringLiteral("folds"));
    auto *nested = new QHBoxLayout;
    nested->setContentsMargins(6, 6, 6, 6);
    auto *inNested = new QLabel(QStringLiteral("nested"));
    nested->addWidget(inNested);
    // The last argument registers a widget for folding; this one is added without it and must stay
    // visible.
    section.AddWidget(stays, true, false);
    section.AddWidget(folds, true, true);
    section.AddLayout(nested, true);
    // The label already sits in the nested layout, so it is just registered for folding and not
    // added again.
    section.AddCollapsibleWidget(inNested);
    // isVisible is true only while the parents are shown too, so without this the visibility
    // checks would fail.
    section.show();
    QSignalSpy collapsed(&section, &HDRCollapsible::collapse);

    for (int round = 0; round < 2; ++round) {
        for (int fold = 0; fold < 2; ++fold) { // folding a folded section changes nothing new
            section.SetExpanded(false);
            EXPECT_FALSE(section.IsExpanded());
            EXPECT_TRUE(stays->isVisible());
            EXPECT_FALSE(folds->isVisible());
            EXPECT_FALSE(inNested->isVisible());
            EXPECT_EQ(nested->contentsMargins(), QMargins(0, 0, 0, 0));
            // Folding also shrinks the section's own bottom margin, from 11 to 2.
            EXPECT_EQ(section.layout()->contentsMargins(), QMargins(11, 2, 11, 2));
        }
        QTest::mouseClick(section.Header(), Qt::LeftButton);
        EXPECT_TRUE(section.IsExpanded());
        EXPECT_TRUE(folds->isVisible());
        EXPECT_EQ(nested->contentsMargins(), QMargins(6, 6, 6, 6));
        EXPECT_EQ(section.layout()->contentsMargins(), QMargins(11, 2, 11, 11));
    }
    // Two rounds with two calls of SetExpanded and one click each make 6, so folding an already
    // folded section emits the signal too.
    EXPECT_EQ(collapsed.count(), 6);
}

TEST(Collapsible, ForbiddingCollapseUnfoldsAndAllowingReturnsToTheRememberedState)
{
    HDRCollapsible section;
    auto *content = new QLabel(QStringLiteral("content"));
    section.AddWidget(content, true, true);
    section.show();
    // Folded before the spy exists, so this signal is not counted. It is also the state that has
    // to come back at the end.
    section.SetExpanded(false);
    QSignalSpy collapsed(&section, &HDRCollapsible::collapse);

    section.SetCollapsible(false);
    EXPECT_TRUE(section.IsExpanded());
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(section.ArrowLabel()->isHidden());
    EXPECT_EQ(collapsed.count(), 1);

    // Header clicks and SetExpanded do nothing now; a second SetCollapsible(false) neither.
    QTest::mouseClick(section.Header(), Qt::LeftButton);
    section.SetExpanded(false);
    section.SetCollapsible(false);
    EXPECT_TRUE(section.IsExpanded());
    EXPECT_EQ(collapsed.count(), 1);

    // Allowing it again folds the section by itself, which gives the second signal.
    section.SetCollapsible(true);
    EXPECT_FALSE(section.IsExpanded());
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(section.ArrowLabel()->isHidden());
    EXPECT_EQ(collapsed.count(), 2);
}

TEST(Collapsible, TitleToolTipAndCaptionWidthByScreenClass)
{
    for (const auto &[screenWidth, width] : {std::pair{1920, 254}, {2560, 326}, {3840, 425}}) {
        // A new section is built after each start, so the width is read from one that has known no
        // other screen.
        qm_test::StartEngineWithScreenWidth(screenWidth);
        EXPECT_EQ(HDRCollapsible().CaptionLabel()->width(), width) << screenWidth;
    }
    // Goes back to the first width, so that what follows does not run with the 3840 setting.
    qm_test::StartEngineWithScreenWidth(1920);

    HDRCollapsible section;
    section.SetTitle(QStringLiteral("Radar"));
    section.setToolTip(QStringLiteral("tip"));
    // Moves the tip that is set at this moment, so setToolTip has to come first; the section's own
    // tip is empty afterwards.
    section.MoveToolTipToHeader();
    EXPECT_EQ(section.CaptionLabel()->text(), QStringLiteral("Radar"));
    EXPECT_EQ(section.CaptionLabel()->toolTip(), QStringLiteral("tip"));
    EXPECT_TRUE(section.toolTip().isEmpty());
}

TEST(CollapsibleState, StoredPerKeyInTheUserFolder)
{
    const QString path = Helper::UserFilePath(QStringLiteral("collapsibles.ini"));
    // A file left by an earlier run would already hold keys and spoil the checks for missing ones.
    QFile::remove(path);
    // A key with nothing stored counts as expanded; HasCollapsibleState tells this default from a
    // stored true.
    EXPECT_TRUE(LoadCollapsibleState(QStringLiteral("PostProcessingDock/Radar")));
    EXPECT_FALSE(HasCollapsibleState(QStringLiteral("PostProcessingDock/Radar")));
    // An empty key is ignored: nothing is written, and loading it gives the default.
    SaveCollapsibleState(QString(), false);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(LoadCollapsibleState(QString()));
    EXPECT_FALSE(HasCollapsibleState(QString()));

    SaveCollapsibleState(QStringLiteral("PostProcessingDock/Radar"), false);
    // Both keys end in Radar and get opposite values, so the part before the slash must keep them
    // apart.
    SaveCollapsibleState(QStringLiteral("SelectivePainter/Radar"), true);
    EXPECT_TRUE(HasCollapsibleState(QStringLiteral("PostProcessingDock/Radar")));
    EXPECT_FALSE(LoadCollapsibleState(QStringLiteral("PostProcessingDock/Radar")));
    EXPECT_TRUE(LoadCollapsibleState(QStringLiteral("SelectivePainter/Radar")));
    EXPECT_FALSE(HasCollapsibleState(QStringLiteral("PostProcessingDock/ColorTones")));

    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("PostProcessingDock"));
    // The part before the slash is an INI group. Asking for ColorTones above has not added a key
    // to it.
    EXPECT_EQ(file.childKeys(), QStringList{QStringLiteral("Radar")});
}

} // namespace collapsible_test
