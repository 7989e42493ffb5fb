#pragma once
// The magnifier's picture in the post-processing dock: a label that reports every mouse
// press, whatever the button, after the label's own handling.

#include <QLabel>

class _QRadarLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QLabel::mousePressEvent(event);
        emit clicked();
    }
};
