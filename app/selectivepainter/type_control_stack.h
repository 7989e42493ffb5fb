#pragma once
// Building blocks of the selective painter's mask panel column:
// - CSePa_ScrollArea: the panel's scroll area, which finds its vertical position again
//   after the panel was disabled and enabled;
// - CSePa_TypeControlStack: the controls of the current mask type, one page per type
//   (page t + 1 for type t) after an empty page 0;
// - CSePa_TypeControlStack::CNestedTypeControl: a page, whose background continues the
//   slice of the panel's gradient that lies behind it;
// - CSePa_NestedControlWidget: a hidden, see-through container that a page shows or hides
//   as a whole.
// GUI thread only.

#include "foundation/GUI/section_frames.h"

#include <QStackedWidget>
#include <QWidget>

class QEnterEvent;
class QEvent;
class QResizeEvent;
class QShowEvent;

class CSePa_ScrollArea : public GUI::CScrollArea
{
    Q_OBJECT
public:
    explicit CSePa_ScrollArea(QWidget *parent = nullptr);

    // The owner stores the vertical bar's value here when it disables itself; -1 for none.
    void SetRememberedPosition(int position) { m_iRememberedPosition = position; }
    int RememberedPosition() const { return m_iRememberedPosition; }

    // Puts the vertical bar back to the remembered position, when there is one and it
    // lies within the bar's range. The position stays remembered until the range changes.
    void RestoreVisibleRegion();

public slots:
    // The content changed its height: the remembered position no longer means anything.
    void VerticalRangeChanged(int iMin, int iMax);

private:
    int m_iRememberedPosition = -1;
};

class CSePa_TypeControlStack : public QStackedWidget
{
    Q_OBJECT
public:
    class CNestedTypeControl;

    // The type the 3D page belongs to: only over it the stack reports entering and leaving.
    static constexpr int kDepthMapType = 3;

    // Creates the empty page 0; the panel adds the type pages in type order.
    explicit CSePa_TypeControlStack(QWidget *parent = nullptr);

    // The mask type shown by the panel, 0..5; -1 until the panel selects one.
    void SetCurrentType(int type) { m_iCurrentType = type; }
    int CurrentType() const { return m_iCurrentType; }

    // Shows the current type's page, or the empty page when show is false (or the type has
    // no page). Only the shown page counts for the stack's height.
    void ShowCurrentType(bool show);

signals:
    void SigEnter();
    void SigLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_iCurrentType = -1;
};

class CSePa_TypeControlStack::CNestedTypeControl : public QWidget
{
    Q_OBJECT
public:
    // reference: the widget whose top-to-bottom gradient the page continues; null for none.
    explicit CNestedTypeControl(QWidget *reference, QWidget *parent = nullptr);

    // Sets the page's background to the slice of the reference's gradient behind the page,
    // 15 % darker. Nothing without a reference, a reference of no height, or style colours
    // that cannot be read.
    void UpdateBackground();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_pReference;
};

class CSePa_NestedControlWidget : public QWidget
{
    Q_OBJECT
public:
    // Hidden, with a translucent background and a vertical layout.
    explicit CSePa_NestedControlWidget(QWidget *parent = nullptr);
};
