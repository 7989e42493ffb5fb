#pragma once
// A section of a long tool panel that the user folds away by clicking its header. Only the
// widgets and layouts registered as collapsible disappear when it folds.

#include <QGroupBox>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

class HDRCollapsibleHeader : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class HDRCollapsible : public QGroupBox
{
    Q_OBJECT
public:
    // The window flags are accepted for callers that pass them; a section has none.
    explicit HDRCollapsible(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void SetTitle(const QString &title);
    // The tip then shows over the caption only.
    void MoveToolTipToHeader();
    void AddWidget(QWidget *widget, bool addToLayout, bool collapsible);
    // For widgets that sit in a nested layout.
    void AddCollapsibleWidget(QWidget *widget);
    // A collapsible layout has its contents margins zeroed while folded.
    void AddLayout(QLayout *layout, bool collapsible);
    void AddSpacing(int height, bool addToLayout, bool collapsible);

    bool IsExpanded() const { return m_bExpanded; }
    // Does nothing while collapsing is forbidden; otherwise always emits collapse().
    void SetExpanded(bool expanded);
    // Marks that the section holds values changed from their defaults (arrow icon).
    void SetChanged(bool changed);
    bool IsChanged() const { return m_bChanged; }
    // Forbidding unfolds the section and remembers its state; allowing returns to it.
    void SetCollapsible(bool collapsible);
    bool IsCollapsible() const { return m_bCollapsible; }

    QLabel *CaptionLabel() const { return m_pCaption; }
    QLabel *ArrowLabel() const { return m_pArrow; }
    HDRCollapsibleHeader *Header() const { return m_pHeader; }

signals:
    void collapse();

public slots:
    void collapseClicked();

private:
    void UpdateArrow();
    void SetCaptionStyle(bool hoverDims);

    QVBoxLayout *m_pMainLayout = nullptr;
    HDRCollapsibleHeader *m_pHeader = nullptr;
    QLabel *m_pCaption = nullptr;
    QLabel *m_pArrow = nullptr;
    bool m_bExpanded = true;
    bool m_bChanged = false;
    bool m_bCollapsible = true;
    bool m_bRememberedExpanded = true;
    QList<QWidget *> m_HiddenWidgets;  // not owned
    QList<QLayout *> m_Layouts;        // not owned
    QList<QMargins> m_LayoutMargins;   // as registered, one per layout
};
