// The RAW module dialog on a stand-in main window: its window and lower bar, the hand-over
// on "Anwenden" (the value part only) and none on "Schließen", the apply button that
// follows the difference from the defaults, the reset to defaults, and the input capture
// that locks the window and keeps it open.

#include "raw/raw_module.h"

#include "app/foundation/fake_main_window.h"
#include "app/shell/modal_script.h"

#include "core/engine_state.h"
#include "foundation/desktop_queries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace raw_module_test
{

using V = SRawModuleData;

// The main window's side: the number of exposures and the blocks handed over.
struct RawModuleHost : qm_test::FakeMainWindow {
    // Tests set this to 0 to make Show() refuse; the default lets the window open.
    int exposures = 2;
    // Holds copies, one for each hand-over, so later changes to the module's block do not alter
    // them and the size tells how often the module called.
    std::vector<V> applied;
    int CurrentExposureCount() const override { return exposures; }
    void ApplyRawModuleData(const V &values) override { applied.push_back(values); }
};

// Counts the mouse and key events that reach it.
class RawModuleEventCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int mouse = 0, keys = 0;

protected:
    // The base class is not called. QWidget's own handler would ignore the event and let it travel
    // on to the parent; here it stays accepted and is counted once.
    void mousePressEvent(QMouseEvent *) override { ++mouse; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

// Each test gets a fresh module that is a child of m_Host, so the host deletes it. Members are
// destroyed in reverse order, which means the host and its module go while m_Options is still in
// force.
class RawModule : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine must run before the module is built. The width of 1920 is also what gives the
        // column its 430 pixels in the first test.
        qm_test::StartEngineWithScreenWidth(1920);
        testing::internal::CaptureStdout();
        m_pModule = new CRawModule(&m_Host);
        testing::internal::GetCapturedStdout();
    }

    // Looks the button up by object name and returns null when no child has it, so renaming a
    // button in the module breaks these tests at run time, not at compile time.
    QPushButton *Button(const char *name) const { return m_pModule->findChild<QPushButton *>(QLatin1String(name)); }

    // Runs the module with one step for its window; the result of Show.
    bool Run(std::function<void(QWidget *)> step)
    {
        // The script has to be in place before Show() is called, because the step runs while
        // Show() is still blocking.
        qm_test::ModalScript script({std::move(step)});
        testing::internal::CaptureStdout();
        const bool result = m_pModule->Show();
        testing::internal::GetCapturedStdout();
        // Copied out because the script ends with this function, while the tests look at the
        // windows seen afterwards.
        m_Seen = script.m_Seen;
        return result;
    }

    qm_test::ScopedOptions m_Options;
    RawModuleHost m_Host;
    // Owned by m_Host through the Qt parent, so there is no delete in a tear-down.
    CRawModule *m_pModule = nullptr;
    QStringList m_Seen;
};

TEST_F(RawModule, AFixedToolWindowModalToTheMainWindowWithItsLowerBar)
{
    EXPECT_EQ(m_pModule->parent(), &m_Host);
    EXPECT_EQ(g_pRawModule, m_pModule);
    EXPECT_EQ(m_pModule->objectName(), QStringLiteral("raw_adjust_window"));
    EXPECT_EQ(m_pModule->windowTitle(), QCoreApplication::translate("CRawModule", "Raw Adjust Window"));
    EXPECT_EQ(m_pModule->windowModality(), Qt::WindowModal);
    const Qt::WindowFlags flags = m_pModule->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    const QRect screen = Helper::GetScreenGeometry();
    // Nine tenths of each screen side, as a float product cut to int. Other arithmetic, such as
    // double or rounding, could come out one pixel off.
    EXPECT_EQ(m_pModule->minimumSize(), QSize(int(float(screen.width()) * 0.9f), int(float(screen.height()) * 0.9f)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(m_pModule->maximumSize(), m_pModule->minimumSize());

    // The pairs stand on both sides of the two steps: 2559 still gives 430 and 2560 gives 510,
    // 3839 still gives 510 and 3840 gives 620.
    const struct {
        int screen, width;
    } widths[] = {{1920, 430}, {2559, 430}, {2560, 510}, {3839, 510}, {3840, 620}, {7680, 620}};
    for (const auto &c : widths)
        EXPECT_EQ(CRawModuleLowerControls::ColumnWidth(c.screen), c.width) << c.screen;
    EXPECT_EQ(m_pModule->LowerControls()->width(), 430);

    QPushButton *apply = Button("m_pApplyButton");
    QPushButton *close = Button("m_pCloseButton");
    ASSERT_TRUE(apply && close);
    EXPECT_EQ(apply->text(), QCoreApplication::translate("CRawModuleLowerControls", "Anwenden"));
    EXPECT_EQ(close->text(), QCoreApplication::translate("CRawModuleLowerControls", "Schließen"));
    EXPECT_EQ(apply->size(), close->size());
    EXPECT_TRUE(apply->toolTip().startsWith(QStringLiteral("<H4><p>")));
    // A new module starts at its defaults.
    EXPECT_TRUE(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()));
}

// The cases share one module, so what one case writes is still there when the next one opens the
// window.
TEST_F(RawModule, AnwendenHandsOverTheValuePartAndEveryOtherWayOutNothing)
{
    // Without exposures nothing is shown.
    m_Host.exposures = 0;
    // The step is empty because no window comes up to run it; the empty m_Seen below proves that.
    EXPECT_FALSE(Run([](QWidget *) {}));
    EXPECT_TRUE(m_Seen.isEmpty());
    m_Host.exposures = 2;

    const struct {
        const char *how;
        std::function<void(CRawModule *)> leave;
        bool handed;
    } cases[] = {
        {"Schließen", [](CRawModule *m) { m->findChild<QPushButton *>("m_pCloseButton")->click(); }, false},
        {"Escape", [](CRawModule *m) { QTest::keyClick(m, Qt::Key_Escape); }, false},
        {"controlled close", [](CRawModule *m) { m->CloseControlled(); }, false},
        {"Anwenden", [](CRawModule *m) { m->findChild<QPushButton *>("m_pApplyButton")->click(); }, true},
    };
    float exposure = 0.9f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Gives 0.8, 0.7, 0.6 and 0.5 in turn, so a value left over from the case before cannot
        // pass for the current one.
        exposure -= 0.1f;
        m_Host.applied.clear();
        const bool result = Run([&](QWidget *modal) {
            // A failing ASSERT returns from this lambda alone; the test goes on after Run().
            ASSERT_EQ(modal, m_pModule);
            // As a profile and a control would leave it.
            m_pModule->CurrentData().strName = QStringLiteral("Sensor One");
            m_pModule->CurrentData().iType = 1;
            m_pModule->CurrentData().SetFloat(V::eEXPOSE_EV, exposure);
            m_pModule->CurrentData().SetBool(V::ePANORAMA_MODE, true);
            // The block was written directly, past the controls, so the module has to be told.
            // This brings the apply button in line with the changed values, and click() does
            // nothing on a disabled button.
            m_pModule->OnUpdate(CRawModule::eUPDATE_CONTROLS);
            c.leave(m_pModule);
        });
        EXPECT_EQ(m_Seen, QStringList{"CRawModule"});
        EXPECT_EQ(result, c.handed);
        EXPECT_FALSE(m_pModule->isVisible());
        // An ASSERT, since front() below must not be called on an empty vector.
        ASSERT_EQ(m_Host.applied.size(), c.handed ? 1u : 0u);
        if (c.handed) {
            const V &handed = m_Host.applied.front();
            EXPECT_EQ(handed.GetFloat(V::eEXPOSE_EV), exposure);
            EXPECT_TRUE(handed.GetBool(V::ePANORAMA_MODE));
            // The module's block still carries "Sensor One" and type 1, but the copy handed over
            // has a blank header.
            EXPECT_TRUE(handed.strName.isEmpty());
            EXPECT_EQ(handed.iType, 0);
        }
        // Closing restores nothing: the values stay for the next opening.
        EXPECT_EQ(m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV), exposure);
    }
}

// Header and protect fields do not count as a difference; one changed float or switch is enough.
// The switch case inverts the current value because the default of that switch is already on, so
// setting it to true would change nothing.
TEST_F(RawModule, ApplyIsOfferedOnlyForValuesOtherThanTheDefaults)
{
    QPushButton *apply = Button("m_pApplyButton");
    const struct {
        const char *what;
        void (*change)(V &);
        bool enabled;
    } cases[] = {
        {"defaults", [](V &) {}, false},
        {"protect area alone", [](V &b) { b.values.iProtectEffect = 3, b.values.iProtectShow = 1; }, false},
        {"header alone", [](V &b) { b.strName = QStringLiteral("Profile"); }, false},
        {"a float", [](V &b) { b.SetFloat(V::eDETAIL_CLARITY, 0.4f); }, true},
        {"a switch", [](V &b) { b.SetBool(V::eDISTORTION_AUTOFIT, !b.GetBool(V::eDISTORTION_AUTOFIT)); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole block is replaced, header and protect fields included, so changes from the
        // cases do not add up.
        m_pModule->CurrentData() = m_pModule->DefaultData();
        c.change(m_pModule->CurrentData());
        // Passing 0 sets no update flag, and the apply button must follow the values all the same.
        m_pModule->OnUpdate(0);
        EXPECT_EQ(apply->isEnabled(), c.enabled);
    }
}

TEST_F(RawModule, ResetToDefaultsAsksAndKeepsTheHeader)
{
    const struct {
        bool queries;
        const char *answer; // null: no question
        bool reset;
    } cases[] = {{true, "Nein", false}, {true, "Ja", true}, {false, nullptr, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.queries);
        m_Options.options.securityQueries = c.queries;
        // Set again in each pass, because the passes that reset have put the value back to its
        // default.
        m_pModule->CurrentData().SetFloat(V::eCOLOR_HUE, 0.8f);
        m_pModule->CurrentData().strName = QStringLiteral("Profile");
        qm_test::ModalScript script({[&](QWidget *modal) {
            // Runs only when a question appears. In the pass without security queries the null
            // answer is therefore not used.
            qm_test::ClickButton(modal, QCoreApplication::translate("CRawModule", c.answer));
        }});
        testing::internal::CaptureStdout();
        m_pModule->OnResetToDefaults();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(script.m_Seen.size(), c.answer ? 1 : 0);
        EXPECT_EQ(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()), c.reset);
        EXPECT_EQ(m_pModule->CurrentData().strName, QStringLiteral("Profile"));
        // The test makes no OnUpdate() call of its own: the button that was enabled after "Nein"
        // must be disabled by the reset itself after "Ja".
        EXPECT_EQ(Button("m_pApplyButton")->isEnabled(), !c.reset);
    }
}

TEST_F(RawModule, AnInputCaptureLocksTheWindowAndKeepsItOpen)
{
    // Both counters are created before show(), so they become visible with the window; a child
    // added to a visible parent would stay hidden.
    auto *target = new RawModuleEventCounter(m_pModule);
    auto *other = new RawModuleEventCounter(m_pModule);
    m_pModule->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pModule));

    // Without a target the capture swallows the input of both widgets. With one, mouse events
    // reach that target, but its key events are still held back.
    for (QObject *captureTarget : {static_cast<QObject *>(nullptr), static_cast<QObject *>(target)}) {
        SCOPED_TRACE(captureTarget ? "with target" : "without target");
        // The same two widgets serve both passes, so their counts have to start again at 0.
        target->mouse = target->keys = other->mouse = other->keys = 0;
        ASSERT_TRUE(m_pModule->BeginInputCapture(captureTarget));
        EXPECT_TRUE(m_pModule->IsCapturing());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        // A second capture is refused and leaves the first in force.
        EXPECT_FALSE(m_pModule->BeginInputCapture(other));

        QTest::mouseClick(target, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_A);
        EXPECT_EQ(target->mouse, captureTarget ? 1 : 0);
        EXPECT_EQ(other->mouse, 0);
        EXPECT_EQ(target->keys, 0);

        // No way out closes the window while it is locked.
        m_pModule->findChild<QPushButton *>("m_pCloseButton")->click();
        // reject() is the way Escape takes in a dialog, while close() sends a close event; the
        // lock has to stop both as well as the button.
        m_pModule->reject();
        m_pModule->close();
        EXPECT_TRUE(m_pModule->isVisible());

        m_pModule->EndInputCapture();
        EXPECT_FALSE(m_pModule->IsCapturing());
        // Qt keeps override cursors on a stack, and null means it is empty: what the capture
        // pushed has been taken off again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(other->mouse, 1);
    }
    // With the capture ended the same call that was refused above closes the window.
    m_pModule->reject();
    EXPECT_FALSE(m_pModule->isVisible());
}

// A module that goes while it holds the input gives the application back its input and
// cursor.
TEST_F(RawModule, AModuleDestroyedDuringACaptureReleasesTheApplication)
{
    // A child of the host and not of the module, so it outlives the delete below and can show that
    // input flows again.
    auto *outside = new RawModuleEventCounter(&m_Host);
    m_Host.show();
    ASSERT_TRUE(m_pModule->BeginInputCapture(nullptr));
    // Deleting the module also takes it out of the host's children, so the host will not delete it
    // a second time. The fixture's pointer is dangling from here on.
    delete m_pModule;
    EXPECT_EQ(g_pRawModule, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(outside->mouse, 1);
}

} // namespace raw_module_test
