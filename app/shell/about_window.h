#pragma once
// The about window: the product name, edition and version over three texts (legal notes
// and links, credits, licences), built once with the main window and shown modally on
// each request. Its texts are fixed at construction.

#include "foundation/dialog_bases.h"

class QPushButton;

class HDRAboutWindow : public HDRInfoDialog
{
    Q_OBJECT

public:
    // homepageCode replaces every "CODE_HOMEPAGEURL" in the texts.
    explicit HDRAboutWindow(QWidget *parent, const QString &homepageCode = QString());

public slots:
    void confirmClicked();
    // Only ends the dialog, as a plain dialog does.
    void done(int r) override;

private:
    QPushButton *m_pOkButton = nullptr;
};
