/*
 * Checks the kit's size scaling, dialog results, message boxes, check box and separator line.
 * Calls that open a modal window block until it closes, so the tests arm a closer first, which
 * then acts from inside the modal loop. Where a message is expected, standard output is captured
 * around the call and compared. Screen width, option switches and main window are surroundings
 * that the code under test looks up for itself, so tests set them up before the call.
 */
#include "foundation/GUI/check_box.h"
#include "foundation/GUI/dialog.h"
#include "foundation/GUI/line.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/Helper/exceptions.h"

#include "../fake_main_window.h"
#include "../modal_helpers.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QSignalSpy>
#include <QTest>

namespace kit_basics_test {

using qm_test::ClickMessageBoxButton;
using qm_test::WhenModalShows;

TEST(GuiMetrics, ScaledSizeByScreenClass)
{
    struct Case {
        int screenWidth, size;
        float weight;
        int expected;
        float maxZoom;
    };
    // The larger class begins at exactly 2560: there 12 becomes 14, while at 2559 it stays 12.
    // Negative sizes grow away from zero, so -12 becomes -15 at 3840.
    for (const Case &c :
         {Case{3840, 12, 1.5f, 17, 20.0f}, Case{2560, 12, 1.5f, 14, 15.0f}, Case{2559, 12, 1.5f, 12, 10.0f},
          Case{1920, 12, 1.5f, 12, 10.0f}, Case{3840, -12, 1.0f, -15, 20.0f}}) {
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        EXPECT_EQ(GUI::ScaledSize(c.size, c.weight), c.expected) << c.screenWidth;
        EXPECT_EQ(GUI::MaxZoom(), c.maxZoom) << c.screenWidth;
    }
    EXPECT_EQ(GUI::PixelMetric(33), 33);
    EXPECT_EQ(GUI::MinZoom(), 1.0f);
    // The last case leaves the engine at 3840; this puts the width back to 1920.
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST(GuiDialog, ShowReportsHowTheDialogEnded)
{
    // One dialog serves all the cases, so a result left over from an earlier run would show up as
    // a wrong one in the next.
    GUI::CDialog dialog;
    struct Case {
        std::function<void(QDialog *)> close;
        GUI::CDialog::EResult expected;
        const char *name;
    };
    const Case cases[] = {
        {[](QDialog *d) { d->accept(); }, GUI::CDialog::eACCEPTED, "eACCEPTED"},
        {[](QDialog *d) { d->reject(); }, GUI::CDialog::eREJECTED, "eREJECTED"},
        {[](QDialog *d) { d->done(5); }, GUI::CDialog::eCONTROLLED_CLOSED, "eCONTROLLED_CLOSED"},
        {[&dialog](QDialog *) { dialog.CloseControlled(); }, GUI::CDialog::eCONTROLLED_CLOSED, "eCONTROLLED_CLOSED"},
    };
    for (const Case &c : cases) {
        // Armed before Show(), which does not return until something closes the dialog. done(5) is
        // neither Qt's accepted (1) nor its rejected (0) and is reported as a controlled close.
        const auto closer1 = WhenModalShows([&c](QWidget *w) { c.close(qobject_cast<QDialog *>(w)); });
        testing::internal::CaptureStdout();
        EXPECT_EQ(dialog.Show(), c.expected);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(std::string("GUI::CDialog::Show() -> Return value: ") + c.name), std::string::npos) << log;
    }

    // On a hidden dialog a controlled close does nothing, and the next Show starts clean.
    testing::internal::CaptureStdout();
    // If this call left a mark behind, the accept below would be reported as a controlled close.
    dialog.CloseControlled();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const auto closer2 = WhenModalShows([](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(dialog.Show(), GUI::CDialog::eACCEPTED);
    // Ends the capture even though the text is not needed, as gtest allows one capture of standard
    // output at a time.
    testing::internal::GetCapturedStdout();
}

// A tool window that refuses to close while work of its own runs (Escape and the program's
// close alike).
class CBusyDialog : public GUI::CDialog
{
public:
    bool m_bBusy = true;
    // QDialog handles Escape through reject(), so returning without calling the base keeps the
    // window open. accept() is not affected by the busy flag.
    void reject() override
    {
        if (!m_bBusy)
            GUI::CDialog::reject();
    }
};

TEST(GuiDialog, ARefusedControlledCloseLeavesTheUsersOutcomeAlone)
{
    // The program's close comes while the window works; the user then leaves it himself.
    for (const bool userAccepts : {true, false}) {
        SCOPED_TRACE(userAccepts ? "accepted" : "rejected");
        CBusyDialog dialog;
        // Starts as true so that the check after Show() fails if the closer never ran.
        bool closed = true;
        const auto closer = WhenModalShows([&](QWidget *) {
            closed = dialog.CloseControlled();
            EXPECT_TRUE(dialog.isVisible());
            // Must come before the key press: while the dialog is busy Escape is swallowed, and
            // Show() would not return.
            dialog.m_bBusy = false;
            if (userAccepts)
                dialog.accept();
            else
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        });
        testing::internal::CaptureStdout();
        const GUI::CDialog::EResult result = dialog.Show();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(closed);
        // Only what happened is logged.
        EXPECT_NE(log.find("GUI::CDialog::CloseControlled() -> Window refused to close.\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Window closed."), std::string::npos) << log;
        // The refused attempt must be forgotten, or the user's own accept or reject would come
        // back as eCONTROLLED_CLOSED.
        EXPECT_EQ(result, userAccepts ? GUI::CDialog::eACCEPTED : GUI::CDialog::eREJECTED);
    }
}

TEST(GuiMessages, SecurityQueryHonoursTheOptions)
{
    const QString yes = QStringLiteral("Ja"), no = QStringLiteral("Nein");
    qm_test::ScopedOptions options;

    // show = false answers yes even with the switch on.
    EXPECT_TRUE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no, false));

    options.options.securityQueries = false;
    testing::internal::CaptureStdout();
    // No closer is armed here, because a suppressed question answers yes without opening a box.
    EXPECT_TRUE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GUI::SecurityQuery() -> Security query suppressed.\n");

    // Not suppressible: asked anyway.
    const auto closer3 = ClickMessageBoxButton(no);
    // The last argument makes the question ignore the switch, which is still off at this point, so
    // the box appears and no is a real answer.
    EXPECT_FALSE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no, true, false));

    options.options.securityQueries = true;
    const auto closer4 = ClickMessageBoxButton(yes);
    EXPECT_TRUE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no));
    const auto closer5 = ClickMessageBoxButton(no);
    EXPECT_FALSE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no));
    // Leaving the box with Escape counts as no, never as consent.
    const auto closer6 = WhenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), yes, no));
}

TEST(GuiMessages, QuestionsAreAskedWithoutOptions)
{
    // This test needs the state without any options object. A null pointer must lead to the
    // question being asked, not to suppression.
    ASSERT_EQ(g_OptionSwitches, nullptr);
    const auto closer7 = ClickMessageBoxButton(QStringLiteral("Nein"));
    EXPECT_FALSE(GUI::SecurityQuery(nullptr, QStringLiteral("T"), QStringLiteral("Q?"), QStringLiteral("Ja"),
                                    QStringLiteral("Nein")));
}

TEST(GuiMessages, NoticesShowOneButton)
{
    qm_test::ScopedOptions options;
    // Starts at a count no box can have, so reading 1 later proves that the box was inspected.
    int buttons = -1;
    QString text;
    // Reads the box and then clicks its first button, which ends the modal call that is waiting.
    auto inspect = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        buttons = int(box->buttons().size());
        text = box->text();
        box->buttons().first()->click();
    };
    const auto closer8 = WhenModalShows(inspect);
    GUI::Information(nullptr, QStringLiteral("T"), QStringLiteral("Done."), QStringLiteral("Ok"));
    EXPECT_EQ(buttons, 1);

    options.options.information = false;
    testing::internal::CaptureStdout();
    GUI::Information(nullptr, QStringLiteral("T"), QStringLiteral("Done."), QStringLiteral("Ok"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GUI::Information() -> Information suppressed.\n");

    // Critical boxes ignore the switch.
    const auto closer9 = WhenModalShows(inspect);
    GUI::ShowSystemError(Helper::CExceptionIOFailure());
    EXPECT_EQ(buttons, 1);
    // The text is a fixed opening followed by the exception's own message.
    EXPECT_EQ(text, QStringLiteral("A system error has occurred: Failure during IO process detected"));
}

TEST(GuiMessages, GetTextReturnsNullWhenCancelled)
{
    const auto closer10 = WhenModalShows([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    const QString cancelled = GUI::GetText(nullptr, QStringLiteral("T"), QStringLiteral("Name"),
                                           QStringLiteral("start"), QStringLiteral("OK"), QStringLiteral("Abbrechen"));
    // Cancelling gives a null string, neither the start text nor an empty one, so a caller can
    // tell it apart from an emptied field.
    EXPECT_TRUE(cancelled.isNull());

    const auto closer11 = WhenModalShows([](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        input->setTextValue(QStringLiteral("Neuer Name"));
        input->accept();
    });
    EXPECT_EQ(GUI::GetText(nullptr, QStringLiteral("T"), QStringLiteral("Name"), QStringLiteral("start"),
                           QStringLiteral("OK"), QStringLiteral("Abbrechen")),
              QStringLiteral("Neuer Name"));
}

TEST(GuiCheckBox, ReportsEachNewStateOnce)
{
    GUI::CCheckBox box(QStringLiteral("Option"));
    QSignalSpy changed(&box, &GUI::CCheckBox::SigValueChanged);

    // The second argument is the silent switch: true changes the state without a signal. A new box
    // is unchecked, so this call changes nothing.
    box.SetChecked(false, false); // same state: nothing
    EXPECT_EQ(changed.count(), 0);
    box.click();
    EXPECT_EQ(changed.count(), 1);
    box.SetChecked(true, false); // already reported
    EXPECT_EQ(changed.count(), 1);
    box.SetChecked(false, true); // silent
    EXPECT_EQ(changed.count(), 1);
    // The silent change above still counts as the current state, so checking the box again is a
    // new state and is reported.
    box.SetChecked(true, false);
    EXPECT_EQ(changed.count(), 2);
}

TEST(GuiCheckBox, MarksStatesThatDifferFromTheDefault)
{
    GUI::CCheckBox box;
    QSignalSpy changed(&box, &GUI::CCheckBox::SigValueChanged);
    box.SetMarkChanges(true);
    box.SetDefaultState(true);
    box.SetMarkColor(QColor(0x12, 0x34, 0x56));
    // The three setters leave the style sheet alone; it is rebuilt on the next SetChecked().
    EXPECT_EQ(box.styleSheet(), QString()); // stored only until the next change
    // The box was already unchecked, yet the call still refreshes the marking: false differs from
    // the default true, so both indicators get the colour.
    box.SetChecked(false, true);
    EXPECT_EQ(box.styleSheet(), QStringLiteral("QCheckBox::indicator:checked { background: #123456; }"
                                               "QCheckBox::indicator:unchecked { background: #123456; }"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(box.IsDefaultState());
    box.SetChecked(true, true);
    // Back at the default state the sheet is emptied, not set to another colour.
    EXPECT_EQ(box.styleSheet(), QString());
    EXPECT_TRUE(box.IsDefaultState());
    box.SetMarkChanges(false);
    // With marking switched off the answer is false although the state equals the default, so this
    // is not a plain comparison of the two.
    EXPECT_FALSE(box.IsDefaultState());
}

TEST(GuiLine, TakesTheStyleColoursWhenShown)
{
    qm_test::StartEngineWithScreenWidth(1920);
    GUI::CLine unstyled;
    unstyled.show(); // without a main window the sheet stays as written
    EXPECT_TRUE(unstyled.styleSheet().contains(QStringLiteral("#STYLE_BOXCOLOR")));

    qm_test::FakeMainWindow window;
    testing::internal::CaptureStdout();
    // Fixes the base colour so that the tags resolve to known values. It has to happen before the
    // line is shown, because that is when the tags are replaced.
    window.StyleToFolderSettings(2, 0x676767, false, 2, QString());
    testing::internal::GetCapturedStdout();
    GUI::CLine line;
    line.show();
    EXPECT_EQ(line.styleSheet(), QStringLiteral("#CLine { background-color:#323232; color:#191919; }"));
}

} // namespace kit_basics_test
