#pragma once
// The preset combine window: a new user preset made of two presets A and B, running A's
// operator stack and then B's. Both presets and the combination are shown as pictures on
// the current image; the combination is written at once to the next free user preset
// file, which is kept only when the user confirms it with a name.
//
// While the window is open the user folder holds "_tempA.ini" and "_tempB.ini" (A and B
// as they stand in memory, unsaved changes included) and the result file; closing the
// window, however it is closed, removes the temporary files and an unconfirmed result.

#include "foundation/dialog_bases.h"

#include <QString>

class HDRPresetGroupBox;
class HDRPresetsDockWidget;
class QPushButton;
class QTabWidget;
namespace GUI
{
class CComboBox;
} // namespace GUI

class HDRPresetCombineWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    HDRPresetCombineWindow(QWidget *parent, HDRPresetsDockWidget *presetsDock);

    // The file the combination is written to while the window is open.
    QString ResultFilePath() const { return resultFilePath; }
    static QString TempFilePath(char which);

public slots:
    void confirmClicked();
    void cancelClicked();
    void tabChanged(int index);
    void presetSelected(int index);
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    HDRPresetGroupBox *NewBox(QWidget *page, const QString &toolTip);

    HDRPresetsDockWidget *presetsDock = nullptr;
    QPushButton *combineButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QTabWidget *tabWidget = nullptr;
    GUI::CComboBox *presetComboA = nullptr;
    GUI::CComboBox *presetComboB = nullptr;
    HDRPresetGroupBox *presetBoxA = nullptr;
    HDRPresetGroupBox *presetBoxB = nullptr;
    HDRPresetGroupBox *resultBox = nullptr;
    QString resultFilePath;
    bool isConfirmed = false;
};
