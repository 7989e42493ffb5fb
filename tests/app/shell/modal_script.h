#pragma once
// Answers the modal windows of a run as a user would: each one once, in the order they
// appear, with the step given for it; progress windows are passed over, and a window
// nobody expects is rejected, so that a test fails instead of hanging. Keep the object
// alive around the call that opens the windows.

#include "support/window_input.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <set>
#include <vector>

namespace qm_test
{

class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    explicit ModalScript(std::vector<Step> steps) : m_Steps(std::move(steps))
    {
        connect(&m_Timer, &QTimer::timeout, this, [this] { Poll(); });
        m_Timer.start(10);
    }
    size_t Answered() const { return m_iNext; }
    QStringList m_Seen; // the modal windows' texts or class names, in order

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Progress windows come and go by themselves.
        if (!modal || !modal->isVisible() || modal->inherits("HDRProgressWindow"))
            return;
        if (m_Handled.count(modal)) {
            // A step that failed left its window open: no input has reached any window
            // for a while. A step still typing into it (slowly, under the sanitizers) is
            // left to finish.
            if (m_iInputSeen != g_iInputSent) {
                m_iInputSeen = g_iInputSent;
                m_Clock.restart();
            }
            if (m_Clock.elapsed() > 3000)
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            return;
        }
        m_Handled.insert(modal);
        // A dialog made on the stack again later may take the same address: it is a new
        // window then.
        connect(modal, &QObject::destroyed, this, [this, modal] { m_Handled.erase(modal); });
        m_Clock.restart();
        auto *box = qobject_cast<QMessageBox *>(modal);
        m_Seen << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        if (m_iNext < m_Steps.size())
            m_Steps[m_iNext++](modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    std::vector<Step> m_Steps;
    size_t m_iNext = 0;
    std::set<QWidget *> m_Handled;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    int m_iInputSeen = 0;
};

// Polls while a call runs the event loop; the step runs once, when its condition holds.
class CWhen
{
public:
    CWhen(std::function<bool()> condition, std::function<void()> step)
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this, condition, step] {
            if (m_bDone || !condition())
                return;
            m_bDone = true;
            m_Timer.stop();
            step();
        });
        m_Timer.start(5);
    }
    bool Done() const { return m_bDone; }

private:
    QTimer m_Timer;
    bool m_bDone = false;
};

inline void ClickButton(QWidget *modal, const QString &caption)
{
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
        if (button->text() == caption) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

} // namespace qm_test
