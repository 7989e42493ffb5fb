/*
 * Checks which events the application holds back while the engine is busy, and how the text shown
 * after a crash is put together. The event filter is called directly, without a receiver, and
 * reads its state from engine flags that live outside the test, so these are set before each round
 * and returned to 0 at the end. It also writes one: a swallowed Escape press is recorded there.
 * The crash text depends on its arguments alone and is compared as a whole.
 */
#include "shell/application.h"

#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <memory>

namespace application_test {

TEST(HDRApplication, InputIsSwallowedOnlyWhileTheEngineIsBusy)
{
    const QPointF at(5, 5);
    const auto mouse = [&](QEvent::Type type) {
        return std::make_unique<QMouseEvent>(type, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    };
    // Swallowed in the busy states and let through in the others. The release of a key belongs
    // here, although its press passes.
    std::unique_ptr<QEvent> events[] = {
        mouse(QEvent::MouseButtonPress),
        mouse(QEvent::MouseMove),
        std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                      false),
        std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier),
        std::make_unique<QEvent>(QEvent::FocusIn),
    };
    // Windows keep painting, and timers and queued calls (which worker threads wait for)
    // keep running; other key presses pass as well.
    std::unique_ptr<QEvent> passing[] = {
        std::make_unique<QPaintEvent>(QRect(0, 0, 10, 10)),
        std::make_unique<QTimerEvent>(1),
        std::make_unique<QEvent>(QEvent::MetaCall),
        std::make_unique<QEvent>(QEvent::UpdateRequest),
        std::make_unique<QEvent>(QEvent::DeferredDelete),
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier),
    };
    // Kept apart from both lists because it is the one key press that is swallowed, and it leaves
    // a mark in the engine state.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);

    // Either flag at 1 is enough to be busy. A realtime preview of 2 is not, so testing for
    // non-zero would fail the last row.
    const struct {
        int realtimePreview;
        int browseMode;
        bool busy;
    } states[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 0, false}};
    for (const auto &state : states) {
        SCOPED_TRACE(testing::Message() << state.realtimePreview << " " << state.browseMode);
        MP_UI_SetRealtimePreview(state.realtimePreview);
        MP_UI_SetBrowseMode(state.browseMode);
        // Cleared in each round, or the 1 left by a busy state would still be there for the idle
        // last row, which expects 0.
        MP_UI_SetEscapePressed(0);
        for (const auto &event : events)
            EXPECT_EQ(HDRApplication::SwallowWhileBusy(event.get()), state.busy) << event->type();
        for (const auto &event : passing)
            EXPECT_FALSE(HDRApplication::SwallowWhileBusy(event.get())) << event->type();
        EXPECT_EQ(HDRApplication::SwallowWhileBusy(&escape), state.busy);
        EXPECT_EQ(MP_UI_GetEscapePressed(), state.busy ? 1 : 0);
    }
    MP_UI_SetRealtimePreview(0);
    MP_UI_SetBrowseMode(0);
    MP_UI_SetEscapePressed(0);
}

TEST(HDRApplication, CrashMessageNamesWhatHappenedAndWhatWasSaved)
{
    // Handed in as an argument, so the expected text does not depend on the machine running the
    // test.
    const QString os = QStringLiteral("Betriebssystem: Linux");
    const QString head = QStringLiteral("Client Version: V7.23.03822 (64-Bit)\n") + os + QStringLiteral("\n\n");
    const QString saved = QStringLiteral("Eine Projektdatei wurde gespeichert - dieses Projekt wird mit dem nächsten "
                                         "regulären Programmstart automatisch geladen.\n\n");
    const QString detail = QStringLiteral("Error std::bad_alloc sending event 5 to object view (7QWidget)");

    // The first flag picks the sentence for a memory error, the second adds the paragraph about
    // the saved project.
    EXPECT_EQ(HDRApplication::CrashMessage(true, os, true, detail),
              head + QStringLiteral("Ein schwerwiegender Speicherfehler ist aufgetreten\n\n") + saved + detail);
    EXPECT_EQ(HDRApplication::CrashMessage(true, os, false, detail),
              head + QStringLiteral("Ein schwerwiegender Speicherfehler ist aufgetreten\n\n") + detail);
    // Without the memory error the detail is left out, even though it is passed in.
    EXPECT_EQ(HDRApplication::CrashMessage(false, os, false, detail),
              head + QStringLiteral("Ein schwerwiegender Fehler ist aufgetreten\n\n"));
    EXPECT_TRUE(HDRApplication::OperatingSystemText().startsWith(QStringLiteral("Betriebssystem: ")));
}

} // namespace application_test
