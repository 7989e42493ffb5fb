/*
 * Checks the capture that CGlobalState puts in front of the application's mouse and key events. A
 * receiver answers each such event: false holds it back and keeps the capture going, true delivers
 * it and ends the capture. The tests send input to a real line edit and compare two things, the
 * text that arrived there and the receiver's journal. They also cover a capture replaced from
 * outside and one replaced from within the filter call.
 */
#include "foundation/global_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace global_state_test {

// Answers each event with the next planned answer (false once the plan is used up).
class Receiver : public IGlobalStateReceiver
{
public:
    explicit Receiver(std::string name) : m_Name(std::move(name)) {}
    void BeginCapture() override { journal.push_back(m_Name + " begin"); }
    void EndCapture() override { journal.push_back(m_Name + " end"); }
    bool FilterEvent(QObject *, QEvent *event) override
    {
        journal.push_back(m_Name + " " + std::to_string(int(event->type())));
        // Runs before the answer is taken from the plan, so the callback can start another capture
        // while this receiver still owes its answer for the event.
        if (onFilter)
            onFilter();
        if (plan.empty())
            return false;
        const bool answer = plan.front();
        plan.erase(plan.begin());
        return answer;
    }
    std::vector<bool> plan;
    std::vector<std::string> journal;
    std::function<void()> onFilter;

private:
    std::string m_Name;
};

// Keys need a shown, active window with a focused field. Otherwise an empty text would not prove
// that the receiver held the key back.
struct Window {
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        edit = new QLineEdit;
        layout->addWidget(edit);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QApplication::setActiveWindow(&widget);
        edit->setFocus();
    }
    QWidget widget;
    QLineEdit *edit;
};

std::string Type(QEvent::Type type, const char *name)
{
    return std::string(name) + " " + std::to_string(int(type));
}

class GlobalState : public testing::Test
{
protected:
    // The capture is global and outlasts a test body: the second test ends with one still running,
    // which must not filter the next test's input.
    void TearDown() override { CGlobalState::Release(); }
};

TEST_F(GlobalState, ReceiverSeesClicksAndKeysUntilItLetsOneThrough)
{
    Window window;
    Receiver picker("picker");
    CGlobalState::Start(&picker);
    EXPECT_EQ(picker.journal, (std::vector<std::string>{"picker begin"}));
    picker.journal.clear();

    // Moves and paints pass untouched.
    QTest::mouseMove(window.edit, QPoint(5, 5));
    window.edit->repaint();
    EXPECT_TRUE(picker.journal.empty());

    // A rejected key never reaches the focused field.
    picker.plan = {false, false};
    // keyClick sends a press and a release, so each takes one false from the plan.
    QTest::keyClick(window.edit, Qt::Key_A);
    EXPECT_EQ(window.edit->text(), QString());
    EXPECT_EQ(picker.journal,
              (std::vector<std::string>{Type(QEvent::KeyPress, "picker"), Type(QEvent::KeyRelease, "picker")}));
    picker.journal.clear();

    // The accepted one ends the capture and is delivered; later keys are not seen.
    picker.plan = {true};
    QTest::keyPress(window.edit, Qt::Key_B);
    EXPECT_EQ(window.edit->text(), QStringLiteral("b"));
    EXPECT_EQ(picker.journal, (std::vector<std::string>{Type(QEvent::KeyPress, "picker"), "picker end"}));
    picker.journal.clear();
    QTest::keyRelease(window.edit, Qt::Key_B);
    QTest::keyClick(window.edit, Qt::Key_C);
    EXPECT_EQ(window.edit->text(), QStringLiteral("bc"));
    EXPECT_TRUE(picker.journal.empty());
}

TEST_F(GlobalState, SecondCaptureReplacesTheFirst)
{
    Window window;
    Receiver first("first"), second("second");
    CGlobalState::Start(&first);
    CGlobalState::Start(&second);
    EXPECT_EQ(first.journal, (std::vector<std::string>{"first begin"})); // no end for a replaced capture

    // With an empty plan both halves of the click are answered false, so second keeps the capture
    // for the key that follows.
    QTest::mouseClick(window.edit, Qt::LeftButton);
    EXPECT_EQ(first.journal.size(), 1u);
    EXPECT_EQ(second.journal, (std::vector<std::string>{"second begin", Type(QEvent::MouseButtonPress, "second"),
                                                        Type(QEvent::MouseButtonRelease, "second")}));

    // A receiver may hand over to a new capture while it looks at an event.
    Receiver third("third");
    second.onFilter = [&third] { CGlobalState::Start(&third); };
    // This answer is given after third has taken over. It lets the press through but must not end
    // the new capture, so the release still goes to third.
    second.plan = {true};
    QTest::keyClick(window.edit, Qt::Key_X);
    EXPECT_EQ(second.journal.back(), Type(QEvent::KeyPress, "second")); // replaced: no end
    EXPECT_EQ(window.edit->text(), QStringLiteral("x"));                // the accepted press is delivered
    ASSERT_GE(third.journal.size(), 2u);
    EXPECT_EQ(third.journal.front(), "third begin");
    EXPECT_EQ(third.journal.back(), Type(QEvent::KeyRelease, "third"));
    // Runs the pending deleteLater calls now. Cleaning up after the replaced captures must leave
    // g_GlobalState pointing to the one of third.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_GlobalState->Receiver(), &third);
}

} // namespace global_state_test
