#pragma once
// Capsules put several controls on the same spot of a window and show at most one of them;
// the others stay disabled. Page 0 is an empty placeholder, the control at list index i is
// page i + 1. The capsule takes the size limits of its first control and keeps the size it
// asked for at its first layout, so the window layout does not move when the shown control
// changes.

#include "foundation/GUI/kit_log.h"

#include <QList>
#include <QPushButton>
#include <QSize>
#include <QStackedWidget>

namespace GUI
{

class CSlider;

template <typename Control> class CHideCapsuleBase : public QStackedWidget
{
public:
    explicit CHideCapsuleBase(QWidget *parent = nullptr) : QStackedWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    virtual void SetObjectEnabled(int index, bool enabled) = 0;
    virtual bool IsObjectEnabled(int index) const = 0;

    // The control's list index (its first one when added twice); -1 for null.
    int AddObject(Control *control)
    {
        if (!control)
            return -1;
        if (!m_Controls.contains(control)) {
            const QSizePolicy policy = control->sizePolicy();
            const QSize minimum = control->minimumSize(), maximum = control->maximumSize();
            if (count() == 0) {
                setSizePolicy(policy);
                setMinimumSize(minimum);
                setMaximumSize(maximum);
                auto *placeholder = new QWidget(this);
                placeholder->setAttribute(Qt::WA_NoSystemBackground);
                placeholder->setAttribute(Qt::WA_TranslucentBackground);
                placeholder->setSizePolicy(policy);
                placeholder->setMinimumSize(minimum);
                placeholder->setMaximumSize(maximum);
                placeholder->setVisible(true);
                addWidget(placeholder);
            }
            m_Controls.append(control);
            control->setVisible(true);
            addWidget(control);
            m_PlannedSize = QSize();
        }
        return int(m_Controls.indexOf(control));
    }

    // The size the layout plans with stays what it was when the capsule was first laid out
    // (the largest of its controls'): neither the control shown nor the values it shows
    // then move the controls beside the capsule.
    QSize sizeHint() const override
    {
        if (!this->testAttribute(Qt::WA_WState_Polished))
            return QStackedWidget::sizeHint();
        if (!m_PlannedSize.isValid())
            m_PlannedSize = QStackedWidget::sizeHint();
        return m_PlannedSize;
    }

    // Null, with a log line, for an index outside the list.
    Control *GetObject(int index) const
    {
        if (index < 0 || index >= m_Controls.size()) {
            KitLog(QStringLiteral("GUI::CHideCapsuleBase::GetObject() -> Index out of range!"));
            return nullptr;
        }
        return m_Controls[index];
    }

    // An invalid index shows the placeholder and disables every control.
    void SelectObject(int index)
    {
        for (int i = 0; i < m_Controls.size(); ++i)
            if ((i == index) != IsObjectEnabled(i))
                SetObjectEnabled(i, i == index);
        const int page = index >= 0 && index < m_Controls.size() ? index + 1 : 0;
        if (page != currentIndex() && page < count())
            setCurrentIndex(page);
    }

    int ObjectCount() const { return int(m_Controls.size()); }

protected:
    QList<Control *> m_Controls;

private:
    mutable QSize m_PlannedSize;
};

class CSliderHideCapsule : public CHideCapsuleBase<CSlider>
{
public:
    using CHideCapsuleBase<CSlider>::CHideCapsuleBase;
    void SetObjectEnabled(int index, bool enabled) override;
    bool IsObjectEnabled(int index) const override;
};

class CPushButtonHideCapsule : public CHideCapsuleBase<QPushButton>
{
public:
    using CHideCapsuleBase<QPushButton>::CHideCapsuleBase;
    void SetObjectEnabled(int index, bool enabled) override;
    bool IsObjectEnabled(int index) const override;
};

} // namespace GUI
