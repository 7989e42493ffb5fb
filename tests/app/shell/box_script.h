#pragma once
// Answers a run of message boxes as a user would: each box that shows is recorded (its
// text and informative text) and answered with the next caption of the script; a box
// beyond the script, or one without the scripted button, is rejected, so that a test
// fails instead of hanging. Other modal windows (progress) are passed over. Keep the
// object alive around the call that opens the boxes.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace qm_test
{

class BoxScript
{
public:
    explicit BoxScript(QStringList captions) : m_Captions(std::move(captions))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }

    // One entry per box: "text | informative text".
    QStringList Shown() const { return m_Shown; }

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_Last)
            return;
        m_Last = box;
        m_Shown << box->text() + QStringLiteral(" | ") + box->informativeText();
        if (!m_Captions.isEmpty()) {
            const QString caption = m_Captions.takeFirst();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == caption) {
                    button->click();
                    return;
                }
        }
        box->reject();
    }

    QStringList m_Captions;
    QStringList m_Shown;
    QTimer m_Timer;
    QPointer<QMessageBox> m_Last;
};

} // namespace qm_test
