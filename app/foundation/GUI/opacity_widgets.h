#pragma once
// Widgets that paint with an opacity, for fading parts of the tool windows.

#include <QGroupBox>
#include <QLabel>
#include <QString>

namespace GUI
{

template <typename Widget> class COpacityBase : public Widget
{
public:
    using Widget::Widget;

    // Repaints at once (not deferred) when the value changes.
    void SetOpacity(float opacity)
    {
        if (opacity == m_fOpacity)
            return;
        m_fOpacity = opacity;
        this->repaint();
    }
    float Opacity() const { return m_fOpacity; }

protected:
    float m_fOpacity = 1.0f; // 1 opaque, 0 invisible
};

class COpacityLabel : public COpacityBase<QLabel>
{
public:
    explicit COpacityLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // Becomes the style sheet at the next show; owners give labels their font size only
    // once they appear.
    void SetStyleSheetOnShow(const QString &styleSheet) { m_sStyleSheetOnShow = styleSheet; }

protected:
    void showEvent(QShowEvent *event) override;
    // Draws the text only: no frame, pixmap or alignment.
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_sStyleSheetOnShow;
};

class COpacityGroupBox : public COpacityBase<QGroupBox>
{
public:
    explicit COpacityGroupBox(QWidget *parent = nullptr);

protected:
    // Frame and title fade; child widgets are not affected.
    void paintEvent(QPaintEvent *event) override;
};

} // namespace GUI
