/*
 * Supplies test doubles for the interfaces and global pointers through which foundation code
 * reaches the rest of the program. Constructors publish the objects in those globals and
 * destructors reset them to null, so only one of each kind should be alive at a time. Tests steer
 * the doubles through public fields and read the recorded calls back in order.
 */
#pragma once
// A stand-in main window for foundation tests: registers itself as the main-window
// hooks and the info dock, and records which style-switch refresh steps ran.

#include "foundation/dock_widgets.h"
#include "foundation/options_access.h"
#include "hdr/operator_dock_style.h"
#include "foundation/dock_style_interfaces.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

namespace qm_test
{

// Sets the screen width the kit scales by; the engine start-up's printout is dropped.
inline void StartEngineWithScreenWidth(int width)
{
    static bool started = false;
    // The first call initialises whatever width is reported; later ones do so only on a change.
    // Calls with 1920, 1920 and 2560 initialise twice.
    if (started && MP_UI_GetScreenWidth() == width)
        return;
    started = true;
    // GoogleTest allows one stdout capture at a time, so callers must not hold their own capture
    // across this call.
    testing::internal::CaptureStdout();
    MP_UI_Init("", 1, width, 1080);
    testing::internal::GetCapturedStdout();
}

// Plain fields back the queries, so a change made after registration shows at the next query.
struct FakeOptions : IOptionSwitches {
    bool securityQueries = true;
    bool information = true;
    QString projectFolder;
    bool AlwaysShowSecurityQueries() const override { return securityQueries; }
    bool AlwaysShowInformation() const override { return information; }
    QString GetProjectFolder() const override { return projectFolder; }
};

// Registers the options for the life of the object.
struct ScopedOptions {
    FakeOptions options;
    ScopedOptions() { g_OptionSwitches = &options; }
    // Sets null, not the previous pointer, so nested scopes would leave no options registered.
    ~ScopedOptions() { g_OptionSwitches = nullptr; }
};

// The style window: SetStyle commits and shows the given pair; userChoice, when set,
// is what the user confirms while the window runs.
struct FakeStyleSelectWindow : IStyleSelectWindow {
    int committedColor = 0;
    bool committedBorder = false;
    std::function<void(int &color, bool &rounded)> userChoice;
    void SetStyle(int color, bool rounded) override
    {
        committedColor = color;
        committedBorder = rounded;
    }
    void RunModal() override
    {
        // No event loop runs here. The callback gets references to the committed values, so what
        // it writes is what CommittedColor() and CommittedRoundedCorners() return; without a
        // callback the pair stays as SetStyle() left it.
        if (userChoice)
            userChoice(committedColor, committedBorder);
    }
    int CommittedColor() const override { return committedColor; }
    bool CommittedRoundedCorners() const override { return committedBorder; }
};

class FakeMainWindow : public QMainWindow, public IMainWindowHooks
{
public:
    std::vector<std::string> calls;
    QAction *infoAction = nullptr;
    HDRInfoDockWidget *infoDock = nullptr;
    FakeStyleSelectWindow styleWindow;
    bool hasImageView = true;
    bool hasSeries = true;

    struct OperatorDock : IOperatorDockStyle {
        // Points to the window's own list, set in its constructor, so operator dock and window
        // steps share one sequence.
        std::vector<std::string> *calls;
        bool visible = true;
        void RefreshPanelStyle() override { calls->push_back("operator panel"); }
        void RefreshButtonStyles() override { calls->push_back("operator buttons"); }
        bool IsDockVisible() const override { return visible; }
    } operatorDock;

    FakeMainWindow()
    {
        // Set before the info dock is built, so the hooks are already available during its
        // construction.
        g_MainWindowHooks = this;
        operatorDock.calls = &calls;
        infoAction = new QAction(QStringLiteral("Info"), this);
        infoAction->setCheckable(true);
        infoDock = new HDRInfoDockWidget(QStringLiteral("Info"), this);
        addDockWidget(Qt::RightDockWidgetArea, infoDock);
        g_InfoDock = infoDock;
        setGeometry(100, 100, 1200, 800);
    }
    ~FakeMainWindow() override
    {
        // This body runs before the base class deletes the child widgets, so the globals are
        // cleared while the dock still exists.
        g_MainWindowHooks = nullptr;
        g_InfoDock = nullptr;
    }

    QWidget *MainWindowWidget() override { return this; }
    QAction *InfoAction() override { return infoAction; }
    IOperatorDockStyle *OperatorDockStyle() override { return &operatorDock; }
    bool HasImageView() const override { return hasImageView; }
    bool HasCurrentExposureSeries() const override { return hasSeries; }
    void UpdateImageViewFrameColor() override { calls.push_back("frame"); }
    bool UpdateCompareDockIfVisible() override
    {
        calls.push_back("compare");
        // Answers as if the compare dock were visible.
        return true;
    }
    // The flag selects the entry: true records "swap source", false "swap result".
    void OnSwapImage(bool source) override { calls.push_back(source ? "swap source" : "swap result"); }

protected:
    IStyleSelectWindow *StyleSelectWindow() override { return &styleWindow; }
    QString UpdateStartPage() override
    {
        calls.push_back("start page");
        return QStringLiteral("<p>start</p>");
    }
};

} // namespace qm_test
