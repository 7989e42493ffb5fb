// The smaller windows of the main window: the benchmark, the shortcut overview, the
// interface style, the style preset choice and the welcome page. Each is built once with
// the window and kept for the whole run.

#include "shell/main_window.h"

#include "foundation/timed_steps.h"

#include "batch/benchmark_window.h"
#include "options/shortcut_window.h"
#include "options/style_select_window.h"
#include "options/tmstyle_window.h"
#include "options/welcome_window.h"

#include <initializer_list>

void HDRMainWindow::CreateInfoWindows()
{
    RunTimedStep("createBenchmarkWindow", [this] {
        m_pBenchmarkWindow = new HDRBenchmarkWindow(this);
        m_pBenchmarkWindow->setObjectName(QStringLiteral("benchmark_window"));
    });
    RunTimedStep("createShortcutWindow", [this] {
        m_pShortcutWindow = new HDRShortcutWindow(this);
        m_pShortcutWindow->setObjectName(QStringLiteral("shortcut_window"));
        m_pTMStyleWindow = new HDRTMStyleWindow(this);
        m_pTMStyleWindow->setObjectName(QStringLiteral("tmstyle_window"));
        m_pStyleSelectWindow = new HDRStyleSelectWindow(this);
        m_pStyleSelectWindow->setObjectName(QStringLiteral("styleseelect_window"));
        m_pWelcomeWindow = new HDRWelcomeWindow(m_sWelcomeText, m_sUserDataPath, this);
        m_pWelcomeWindow->setObjectName(QStringLiteral("m_pWelcomeWindow"));
    });
}

void HDRMainWindow::CloseInfoWindows()
{
    if (m_pBenchmarkWindow && m_pBenchmarkWindow->isVisible())
        m_pBenchmarkWindow->exitClicked();
    for (QDialog *window :
         std::initializer_list<QDialog *>{m_pShortcutWindow, m_pTMStyleWindow, m_pStyleSelectWindow, m_pWelcomeWindow})
        if (window && window->isVisible())
            window->close();
}

IStyleSelectWindow *HDRMainWindow::StyleSelectWindow()
{
    return m_pStyleSelectWindow;
}

void HDRMainWindow::shortcut()
{
    if (m_pShortcutWindow)
        m_pShortcutWindow->exec();
}

void HDRMainWindow::benchmark()
{
    if (!m_pBenchmarkWindow)
        return;
    addStatistic(QStringLiteral("m_iBenchmarkOpened"), 1);
    ReportUsageEvent(QStringLiteral("0580_Benchmark"));
    RunWithPreviewsPaused([this] { m_pBenchmarkWindow->exec(); });
}

void HDRMainWindow::showWelcomeWindow()
{
    // At most once a run, and never over a document the user opened at start-up.
    if (m_bWelcomeShown || !m_pWelcomeWindow)
        return;
    m_bWelcomeShown = true;
    m_pWelcomeWindow->show();
}
