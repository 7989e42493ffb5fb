#pragma once
// Driving kit widgets offscreen: a scrollable panel to host a control, a real (spontaneous)
// wheel event that travels to the parent when ignored, and stdout capture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <string>

namespace qm_test
{

// A shown scroll area whose content is much taller than the view, with the control near the
// top; a line edit above it holds the focus so that the control starts unfocused.
class ScrollPanel
{
public:
    ScrollPanel()
    {
        area = std::make_unique<QScrollArea>();
        content = new QWidget;
        layout = new QVBoxLayout(content);
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->resize(400, 200);
        focusHolder = new QLineEdit;
        layout->addWidget(focusHolder);
    }
    template <typename W> W *Add(W *widget)
    {
        layout->insertWidget(layout->count(), widget);
        return widget;
    }
    void Show()
    {
        layout->addSpacing(2000);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        area->activateWindow();
        QApplication::setActiveWindow(area.get());
        focusHolder->setFocus();
    }
    int ScrollPosition() const { return area->verticalScrollBar()->value(); }

    std::unique_ptr<QScrollArea> area;
    QWidget *content;
    QVBoxLayout *layout;
    QLineEdit *focusHolder;
};

// One notch down (negative delta) or up, delivered as the window system would.
inline void Wheel(QWidget *target, int notches = -1, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// Runs f and returns what it printed.
template <typename F> std::string Printed(F &&f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace qm_test
