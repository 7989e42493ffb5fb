/*
 * Exercises the message box, input dialog, info dialog and dock base classes by building them,
 * mostly on a fake main window, and reading back sizes, captions and visibility. A modal dialog
 * blocks in exec(), so each such test first installs a callback that acts once the dialog is
 * showing, and checks the outcome after exec() returns. Pixel sizes depend on the engine's screen
 * width, which outlives a test, so tests that rely on it set it before they create widgets.
 */
#include "foundation/dialog_bases.h"
#include "foundation/dock_widgets.h"

#include "fake_main_window.h"
#include "modal_helpers.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

namespace dialog_bases_test {

class TestDock : public HDRDockWidget
{
public:
    using HDRDockWidget::HDRDockWidget;
    QString help = QStringLiteral("<p>Hilfe zum Dock</p>");
    // Hands out the member instead of a constant, so a test can change the help between two
    // highlights.
    void GetHelpText(QString &text) override { text = help; }
};

class TestInfoDialog : public HDRInfoDialog
{
public:
    explicit TestInfoDialog(QWidget *parent) : HDRInfoDialog(parent)
    {
        // The fixed 200 pixel width is the yardstick for the mirror test: a dialog wider than 300
        // must have more in it than this label.
        auto *label = new QLabel(QStringLiteral("Inhalt"), this);
        label->setFixedSize(200, 100);
        MainLayout()->addWidget(label);
        CreateInfoArea();
    }
};

TEST(DialogBases, MessageBoxWithoutYesCaption)
{
    HDRMessageBox box(nullptr, QMessageBox::Information, QStringLiteral("T"), QStringLiteral("Text"), QString(),
                      QStringLiteral("Ok"));
    // An empty Yes caption leaves that button out. With one button left, QMessageBox treats it as
    // the escape button, so the Escape key below can close the box.
    EXPECT_EQ(box.buttons().size(), 1);
    const auto closer1 = qm_test::WhenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    box.exec();
    EXPECT_FALSE(box.IsYesClicked());

    HDRMessageBox question(nullptr, QMessageBox::Question, QStringLiteral("T"), QStringLiteral("?"),
                           QStringLiteral("Ja"), QStringLiteral("Nein"));
    // The No button is the default until SetYesButtonDefault() moves it.
    EXPECT_EQ(question.defaultButton()->text(), QStringLiteral("Nein"));
    question.SetYesButtonDefault();
    EXPECT_EQ(question.defaultButton()->text(), QStringLiteral("Ja"));
    const auto closer2 = qm_test::ClickMessageBoxButton(QStringLiteral("Ja"));
    question.exec();
    EXPECT_TRUE(question.IsYesClicked());
}

TEST(DialogBases, InputDialogWidensItsLabel)
{
    HDRInputDialog dialog(nullptr, QStringLiteral("T"), QStringLiteral("Name"), QStringLiteral("x"),
                          QStringLiteral("OK"), QStringLiteral("Abbrechen"));
    // The label gets 50 trailing spaces, so "Name" becomes 54 characters; the value and the button
    // caption pass through unchanged.
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Name") + QString(50, QLatin1Char(' ')));
    EXPECT_EQ(dialog.textValue(), QStringLiteral("x"));
    EXPECT_EQ(dialog.okButtonText(), QStringLiteral("OK"));
}

TEST(DockBases, WidthFollowsTheScreenClass)
{
    struct Case {
        int screenWidth, dock, content;
    };
    // The content is 10 pixels narrower than the dock in each case, for example 342 - 332. Equal
    // minimum and maximum make the dock's width fixed.
    for (const Case &c : {Case{1920, 342, 332}, Case{2560, 422, 412}, Case{3840, 532, 522}}) {
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        TestDock dock(QStringLiteral("Dock"));
        EXPECT_EQ(dock.minimumWidth(), c.dock) << c.screenWidth;
        EXPECT_EQ(dock.maximumWidth(), c.dock) << c.screenWidth;
        EXPECT_EQ(dock.ContentWidget()->minimumWidth(), c.content) << c.screenWidth;
        EXPECT_EQ(dock.ScrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // Puts the usual width back, since 3840 would otherwise stay in force for later tests in the
    // process.
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST(DockBases, HighlightingShowsHelpInTheInfoDock)
{
    qm_test::StartEngineWithScreenWidth(1920);
    qm_test::FakeMainWindow window;
    TestDock dock(QStringLiteral("Presets"), &window);
    dock.SetHighlighted(true);
    // The second call must not add a second pair of markers around the title.
    dock.SetHighlighted(true);
    EXPECT_EQ(dock.windowTitle(), QStringLiteral(">> Presets <<"));
    EXPECT_TRUE(window.infoDock->GetInfoText().contains(QStringLiteral("Hilfe zum Dock")));

    window.infoDock->SetInfoText(QStringLiteral("<p>andere</p>"));
    // The title changes while the dock is highlighted, so switching off has to show the new plain
    // title, not the "Presets" it was built with.
    dock.SetPlainTitle(QStringLiteral("Presets (Experte)"));
    dock.SetHighlighted(false);
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Presets (Experte)"));
    EXPECT_TRUE(window.infoDock->GetInfoText().contains(QStringLiteral("andere"))); // untouched

    dock.help.clear();
    dock.SetHighlighted(true); // an empty help text is shown too
    EXPECT_FALSE(window.infoDock->GetInfoText().contains(QStringLiteral("andere")));
}

TEST(DockBases, InfoDockSizeLimits)
{
    qm_test::StartEngineWithScreenWidth(1920);
    qm_test::FakeMainWindow window;
    // Moves the dock from the right area, where the fake window puts it, to the bottom, where the
    // height is what gets fixed.
    window.removeDockWidget(window.infoDock);
    window.addDockWidget(Qt::BottomDockWidgetArea, window.infoDock);
    window.infoDock->show();
    window.show();
    QSignalSpy closed(window.infoDock, &HDRInfoDockWidget::closeClicked);

    window.infoDock->SetFixedDockSize(true);
    EXPECT_EQ(window.infoDock->minimumHeight(), 188);
    EXPECT_EQ(window.infoDock->maximumHeight(), 188);
    EXPECT_EQ(window.infoDock->minimumWidth(), 1);

    window.infoDock->setFloating(true);
    window.infoDock->hide();
    window.infoDock->show(); // the rules apply at every show
    // Floating swaps the rules: the height is no longer pinned to 188 but runs from 200 up to
    // 16777215, Qt's value for no limit, and the width gets a real minimum.
    EXPECT_EQ(window.infoDock->minimumWidth(), 282);
    EXPECT_EQ(window.infoDock->minimumHeight(), 200);
    EXPECT_EQ(window.infoDock->maximumHeight(), 16777215);

    // Releasing the fixed size works at once, without another show, even though the dock still
    // floats.
    window.infoDock->SetFixedDockSize(false);
    EXPECT_EQ(window.infoDock->minimumWidth(), 1);
    EXPECT_EQ(window.infoDock->maximumWidth(), 16777215);

    window.infoDock->close();
    // The spy has been listening since before the hide() above, so a count of 1 also shows that
    // hiding does not report a close.
    EXPECT_EQ(closed.count(), 1);
}

TEST(DialogBases, InfoDialogMirrorsTheInfoDock)
{
    qm_test::StartEngineWithScreenWidth(1920);
    qm_test::FakeMainWindow window;
    window.show();
    window.infoDock->SetInfoText(QStringLiteral("<p>Dock-Text</p>"));

    // Info action unchecked: no panel, and the dock stays hidden after closing.
    {
        TestInfoDialog dialog(&window);
        // Both flags start at the opposite of what is expected, so a callback that never ran fails
        // the test.
        bool panelVisible = true, dockHidden = false;
        // Panel and dock are in this state only while the dialog is open, so they are sampled
        // here. accept() then ends exec(), which would otherwise keep waiting.
        const auto closer3 = qm_test::WhenModalShows([&](QWidget *) {
            panelVisible = dialog.InfoPanel()->isVisible();
            dockHidden = window.infoDock->isHidden();
            dialog.accept();
        });
        dialog.exec();
        EXPECT_FALSE(panelVisible);
        EXPECT_TRUE(dockHidden);
        EXPECT_TRUE(window.infoDock->isHidden());
    }

    // Checked: the panel shows the dock's text while the dock is hidden; afterwards the
    // dock comes back.
    window.infoAction->setChecked(true);
    // Shown by hand so that the dialog has a visible dock to hide and bring back.
    window.infoDock->show();
    {
        TestInfoDialog dialog(&window);
        bool panelVisible = false, dockHidden = false;
        QString panelText;
        int wideWidth = 0;
        const auto closer4 = qm_test::WhenModalShows([&](QWidget *) {
            panelVisible = dialog.InfoPanel()->isVisible();
            dockHidden = window.infoDock->isHidden();
            panelText = dialog.InfoPanel()->toPlainText();
            wideWidth = dialog.width();
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(panelVisible);
        EXPECT_TRUE(dockHidden);
        EXPECT_EQ(panelText, QStringLiteral("Dock-Text"));
        EXPECT_GT(wideWidth, 300);
        EXPECT_TRUE(window.infoAction->isChecked());
        EXPECT_FALSE(window.infoDock->isHidden());
    }

    // The help button hides the panel and tells the main window.
    {
        // Builds on the state the previous block leaves: action checked, dock visible. The click
        // unchecks the action, and so the dock is not brought back on closing.
        TestInfoDialog dialog(&window);
        const auto closer5 = qm_test::WhenModalShows([&](QWidget *) {
            dialog.HelpButton()->click();
            dialog.accept();
        });
        dialog.exec();
        EXPECT_FALSE(window.infoAction->isChecked());
        EXPECT_TRUE(window.infoDock->isHidden());
    }
}

} // namespace dialog_bases_test
