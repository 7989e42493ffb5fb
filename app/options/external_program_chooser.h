#pragma once
// The options' program chooser for an external editor slot. On this system an editor is
// either one of the desktop's applications for images (its desktop entry is stored as
// the slot's program) or any executable file picked in a file dialog.

#include <QDialog>
#include <QString>

class COptionsModel;
class QListWidget;

class CExternalProgramChooser : public QDialog
{
    Q_OBJECT

public:
    // currentProgram: the slot's program so far; the file dialog starts at its folder.
    CExternalProgramChooser(QWidget *parent, const QString &currentProgram);

    // The desktop entry of the chosen application, or the chosen executable; empty
    // while nothing is chosen.
    QString ChosenProgram() const { return m_sChosen; }

public slots:
    void accept() override;
    // The file dialog on executable files; a chosen file closes the chooser.
    void browseClicked();

private:
    QListWidget *m_pApplications = nullptr;
    QString m_sCurrent;
    QString m_sChosen;
};

// Runs the chooser for slot 0..11 of the options; a chosen program goes into the slot's
// path with native separators. This program itself is refused with a warning over parent,
// and the slot keeps what it had. True when a program was put into the slot; nothing is
// written to the file here.
bool SelectExternalProgram(QWidget *parent, COptionsModel &options, int slot);
