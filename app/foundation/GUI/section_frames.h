#pragma once
// Frames of the tool windows' bars and panels in the interface style. The style is expanded
// at every show, so a frame shown after a style switch takes the new border colour.

#include <QFrame>
#include <QScrollArea>

namespace GUI
{

class CScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit CScrollArea(QWidget *parent = nullptr, bool bordered = false);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_bBordered;
};

// A sunken panel with a one-pixel border; the rule is bound to the name "LocalFrame".
class CLocalSectionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CLocalSectionFrame(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// The frame of a window's control bars; its look comes from the application style sheets
// through the name "GlobalFrame".
class CGlobalSectionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CGlobalSectionFrame(QWidget *parent = nullptr);
};

} // namespace GUI
