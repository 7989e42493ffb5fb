/*
 * Builds the modal warnings about the options. WarnOwnProgram and WarnOptionsNotSaved only put
 * their text together; ShowOptionsWarning shows it and returns once the user has closed the box.
 */
#include "options/options_messages.h"

#include "options/options_model.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"

#include <QCoreApplication>
#include <QDir>

void ShowOptionsWarning(QWidget *parent, const QString &text)
{
    HDRMessageBox box(parent, QMessageBox::Warning, QString(), text, QString(),
                      QCoreApplication::translate("HDROptionsWindow", "Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

void WarnOwnProgram(QWidget *parent)
{
    ShowOptionsWarning(parent,
                       QCoreApplication::translate("HDROptionsWindow", "Unzulässiger Export exe Pfad gefunden"));
}

void WarnOptionsNotSaved(QWidget *parent, const COptionsModel &options)
{
    // Call this right after applyClicked() returned false: a later successful write clears the
    // reason that WriteProblem() gives.
    ShowOptionsWarning(
        parent, QCoreApplication::translate("HDROptionsWindow", "Die Einstellungen konnten nicht gespeichert werden:") +
                    QStringLiteral("\n\n") +
                    QDir::toNativeSeparators(Helper::FileWrittenFor(COptionsModel::FilePath())) + QStringLiteral("\n") +
                    options.WriteProblem());
}
