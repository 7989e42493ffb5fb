#pragma once
// Acting on a modal window from inside its event loop. Keep the returned object alive
// around the modal call: it polls until a modal widget is active and runs the action
// once; if that window is still open two seconds after the action it rejects it, so a
// test can fail but never hang. Destroying it stops everything, so nothing leaks into the next
// test.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace qm_test
{

// Whether the window is the question the save and export dialogs ask before a file is
// replaced (after the file dialog has closed, about the final name).
inline bool IsOverwriteQuestion(const QWidget *modal)
{
    return modal && modal->objectName() == QLatin1String("saveOverwriteQuestion");
}

// How many OverwriteQuestionAnswer objects live: while one does, it alone answers the
// question, and the other modal watchers pass it over.
inline int &OverwriteAnswersAlive()
{
    static int alive = 0;
    return alive;
}

// The modal window a test acts on: the one shown now, unless it is the progress window,
// which a slow run (a sanitizer build) shows over a long calculation and which answers
// nothing; the action waits for the window it was meant for instead.
inline QWidget *ActiveModalToActOn()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (OverwriteAnswersAlive() > 0 && IsOverwriteQuestion(modal))
        return nullptr;
    return modal && modal->isVisible() && !modal->inherits("HDRProgressWindow") ? modal : nullptr;
}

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
        QWidget *modal = ActiveModalToActOn();
        if (!m_bDone && modal) {
            m_bDone = true;
            m_Target = modal;
            m_Clock.restart();
            // A dialog shown again later (the same object) is another showing: once this
            // one ends, the action has nothing more to guard.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                QObject::connect(dialog, &QDialog::finished, &m_Timer, [this] { m_Timer.stop(); });
            m_Action(modal);
            return;
        }
        // The two seconds count from the action: on a loaded machine the window may take
        // longer than that to come, and one that came after the polling ended was left
        // open for good. Without any modal window the polling ends after a minute.
        if (m_Clock.elapsed() > (m_bDone ? 2000 : 60000)) {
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

// Acts on every modal window that shows while it is alive, once each, in the order they
// come; a window still open two seconds after it was acted on is rejected.
class EachModalAction
{
public:
    explicit EachModalAction(std::function<void(QWidget *)> action) : m_Action(std::move(action))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }
    int Count() const { return m_iCount; }

private:
    void Poll()
    {
        QWidget *modal = ActiveModalToActOn();
        if (modal && modal != m_Last) {
            m_Last = modal;
            m_Clock.start();
            ++m_iCount;
            m_Action(modal);
            return;
        }
        if (modal && modal == m_Last && m_Clock.isValid() && m_Clock.elapsed() > 2000)
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                dialog->reject();
    }

    std::function<void(QWidget *)> m_Action;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    QPointer<QWidget> m_Last;
    int m_iCount = 0;
};

[[nodiscard]] inline std::unique_ptr<EachModalAction> WhenEachModalShows(std::function<void(QWidget *)> action)
{
    return std::make_unique<EachModalAction>(std::move(action));
}

// While this lives, a timer of its own answers every question before a save replaces a
// file: "Ja" (replace) or "Nein" (the file dialog then shows again, for another name). The
// questions' texts are kept in order.
class OverwriteQuestionAnswer
{
public:
    explicit OverwriteQuestionAnswer(bool replace = true)
    {
        ++OverwriteAnswersAlive();
        QObject::connect(&m_Timer, &QTimer::timeout, [this, replace] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !IsOverwriteQuestion(box))
                return;
            m_Questions << box->text();
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == (replace ? QMessageBox::YesRole : QMessageBox::NoRole)) {
                    button->click();
                    return;
                }
        });
        m_Timer.start(10);
    }
    ~OverwriteQuestionAnswer() { --OverwriteAnswersAlive(); }
    OverwriteQuestionAnswer(const OverwriteQuestionAnswer &) = delete;
    OverwriteQuestionAnswer &operator=(const OverwriteQuestionAnswer &) = delete;

    const QStringList &Questions() const { return m_Questions; }

private:
    QTimer m_Timer;
    QStringList m_Questions;
};

// The suites that only ever replace.
using FileDialogOverwriteYes = OverwriteQuestionAnswer;

// The texts of a message box: its text and informative text, joined by a new line.
inline QString MessageBoxText(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return QString();
    return box->informativeText().isEmpty() ? box->text() : box->text() + QLatin1Char('\n') + box->informativeText();
}

// Answers a file dialog with a file name in a folder (an empty name cancels it) and a
// message box with the button of the caption (its first button when none has it); the
// box's texts go to `messages`. False for any other window.
inline bool AnswerFileDialogOrMessageBox(QWidget *modal, const QString &folder, const QString &fileName,
                                         const QString &caption, QStringList *messages)
{
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        if (fileName.isEmpty()) {
            static_cast<QDialog *>(dialog)->reject();
            return true;
        }
        dialog->setDirectory(folder);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileName);
        static_cast<QDialog *>(dialog)->accept();
        return true;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return false;
    if (messages)
        *messages << MessageBoxText(modal);
    for (QAbstractButton *button : box->buttons())
        if (button->text() == caption) {
            button->click();
            return true;
        }
    box->buttons().front()->click();
    return true;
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
