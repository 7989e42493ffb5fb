/*
 * Lets the user pick a program for an editor slot, from a list of image applications or through a
 * file dialog, and stores it in the options. Both ways put their result in m_sChosen before
 * closing the dialog, and SelectExternalProgram reads it after exec returns. Cancelling leaves
 * m_sChosen empty and the options untouched.
 */
#include "options/external_program_chooser.h"

#include "options/options_messages.h"
#include "options/options_model.h"

#include "platform/desktop_applications.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CExternalProgramChooser::CExternalProgramChooser(QWidget *parent, const QString &currentProgram)
    : QDialog(parent), m_sCurrent(currentProgram)
{
    setObjectName(QStringLiteral("external_program_chooser"));
    setWindowTitle(tr("Programm auswählen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Anwendungen für Bilder:"), this));

    m_pApplications = new QListWidget(this);
    m_pApplications->setObjectName(QStringLiteral("image_applications"));
    for (const qm::platform::DesktopApplication &application : qm::platform::imageApplications()) {
        auto *item = new QListWidgetItem(application.name, m_pApplications);
        // The item shows only the name; accept reads the path back from this role.
        item->setData(Qt::UserRole, application.entryPath);
        item->setToolTip(application.entryPath);
        // Preselects the slot's application. A program that was picked as a file matches no entry
        // path.
        if (application.entryPath == currentProgram)
            m_pApplications->setCurrentItem(item);
    }
    layout->addWidget(m_pApplications);
    connect(m_pApplications, &QListWidget::itemDoubleClicked, this, &CExternalProgramChooser::accept);

    auto *browse = new QPushButton(tr("Programmdatei wählen..."), this);
    browse->setObjectName(QStringLiteral("browse_button"));
    // Push buttons in a dialog are auto-default, so without this the Enter key could open the file
    // dialog.
    browse->setAutoDefault(false);
    layout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, &CExternalProgramChooser::browseClicked);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok_button"));
    buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExternalProgramChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExternalProgramChooser::reject);
}

void CExternalProgramChooser::accept()
{
    // Without a chosen application the chooser stays open.
    const QListWidgetItem *item = m_pApplications->currentItem();
    if (!item)
        return;
    m_sChosen = item->data(Qt::UserRole).toString();
    QDialog::accept();
}

void CExternalProgramChooser::browseClicked()
{
    const QFileInfo current(m_sCurrent);
    // Starts in the current program's folder, which for a desktop entry is the folder of that
    // entry.
    QFileDialog dialog(this, tr("Programm auswählen"),
                       m_sCurrent.isEmpty() ? QStringLiteral("/usr/bin") : current.absolutePath());
    dialog.setObjectName(QStringLiteral("program_file_dialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Programs here have no extension to filter by: the dialog lists executable files.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // AllDirs keeps folders visible whatever the other filters say, so the user can still
    // navigate.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // Checks the result itself, since the filter only governs what is listed. A refused file
    // leaves the chooser open.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isExecutable())
        return;
    m_sChosen = file;
    // Calls the base class on purpose: the override would replace the picked file with the list's
    // current item, or not close at all without one.
    QDialog::accept();
}

bool SelectExternalProgram(QWidget *parent, COptionsModel &options, int slot)
{
    // Must precede the chooser, because slot indexes editorPaths directly.
    if (slot < 0 || slot >= OptionValues::kSlotCount)
        return false;
    CExternalProgramChooser chooser(parent, options.Values().editorPaths[slot]);
    if (chooser.exec() != QDialog::Accepted || chooser.ChosenProgram().isEmpty())
        return false;
    // A false result means the path was refused, so the user is warned and the caller sees no
    // change.
    if (!options.SetEditorPath(slot, QDir::toNativeSeparators(chooser.ChosenProgram()))) {
        WarnOwnProgram(parent);
        return false;
    }
    return true;
}
