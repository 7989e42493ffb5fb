#pragma once
// The supported-camera window: the cameras whose RAW files the program reads, grouped by
// maker as rich text, with a filter for one maker and a button that writes the same text
// as "rawformat.html" into the user data folder and opens it in the desktop's browser.

#include "foundation/dialog_bases.h"
#include "raw/cameras/camera_table.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QShowEvent;
class QTextBrowser;

namespace GUI
{
class CComboBox;
}

// The fixed size of the window's text browser on a screen of the given size: 70 % of the
// screen width, half as high, made smaller in steps of 5 % while it would not fit.
QSize RawformatBrowserSize(int screenWidth, int screenHeight);

class HDRRawformatWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    // The cameras are the RAW reader's list unless the caller gives its own.
    explicit HDRRawformatWindow(QWidget *parent, const QStringList &cameras = RawCameras::CameraTable());
    ~HDRRawformatWindow() override;

    const QString &PageText() const { return m_sPageText; }
    const QStringList &Cameras() const { return m_CameraList; }
    const QStringList &Makers() const { return m_MakerList; }

public slots:
    void browserClicked();
    void confirmClicked();
    void producerSelected(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillLists(const QStringList &cameras);
    void BuildPage();

    QLabel *m_pMakerLabel = nullptr;
    GUI::CComboBox *m_pMakerCombo = nullptr;
    QTextBrowser *m_pTextBrowser = nullptr;
    QPushButton *m_pBrowserButton = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QString m_sPageText;
    int m_iBrowserWidth = 0;
    int m_iBrowserHeight = 0;
    QStringList m_CameraList;
    QStringList m_MakerList;
};
