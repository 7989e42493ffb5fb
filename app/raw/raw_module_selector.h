#pragma once
// The category selector of the RAW adjustment module: a bar of icon buttons above the group
// panel, one for all groups and one per available group. A press tells the panel which
// group to show (a negative id: all). Categories that do not apply to the current image
// are hidden; a category whose group holds changed values carries a border.

#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/section_frames.h"

#include <QList>

class CRawModuleGroupButton : public GUI::CPushButton
{
    Q_OBJECT
public:
    explicit CRawModuleGroupButton(QWidget *parent = nullptr) : GUI::CPushButton(parent) {}

    int m_iGroup = -1; // -1: all groups
};

class CRawModuleSelector : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CRawModuleSelector(QWidget *parent);

    // Shows the buttons of the active groups (and the all-groups button), hides the rest.
    void EnableSelectors();
    // Checks the all-groups button, announces all groups, then refreshes the shown buttons.
    void ResetSelection();
    // The border of every group whose box in the panel holds changed values.
    void UpdateChangedMarks();

    const QList<CRawModuleGroupButton *> &Buttons() const { return m_Buttons; }

signals:
    void SigGroupSelected(int iGroup);

private slots:
    void OnSelection(int iGroup);

private:
    QList<CRawModuleGroupButton *> m_Buttons;
};
