#pragma once
// Acting on a modal window from inside its event loop. Keep the returned object alive
// around the modal call: it polls until a modal widget is active and runs the action
// once; if a modal window is still open two seconds later it rejects it, so a test can
// fail but never hang. Destroying it stops everything, so nothing leaks into the next
// test.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace qm_test
{

class ModalAction
{
public:
    explicit ModalAction(std::function<void(QWidget *)> action) : m_Action(std::move(action))
    {
        m_Clock.start();
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_bDone && modal && modal->isVisible()) {
            m_bDone = true;
            m_Target = modal;
            m_Action(modal);
            return;
        }
        if (m_Clock.elapsed() > 2000) {
            // Only the window this action was meant for, or one nobody acted on.
            QWidget *stuck = m_bDone ? m_Target.data() : modal;
            if (auto *dialog = qobject_cast<QDialog *>(stuck); dialog && dialog->isVisible())
                dialog->reject();
            m_Timer.stop();
        }
    }

    std::function<void(QWidget *)> m_Action;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    bool m_bDone = false;
    QPointer<QWidget> m_Target;
};

[[nodiscard]] inline std::unique_ptr<ModalAction> WhenModalShows(std::function<void(QWidget *)> action)
{
    return std::make_unique<ModalAction>(std::move(action));
}

// Clicks the message box button with the given text.
[[nodiscard]] inline std::unique_ptr<ModalAction> ClickMessageBoxButton(const QString &caption)
{
    return WhenModalShows([caption](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons())
            if (button->text() == caption) {
                button->click();
                return;
            }
    });
}

} // namespace qm_test
