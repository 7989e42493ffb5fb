#pragma once
// The crop window: the user marks a rectangle on the picture of the current series, by
// dragging over it or in the four pixel fields, and the window hands back the selection
// as fractions of the image. The window only chooses; whoever opened it crops.

#include "files/crop_caption_stage.h"

#include <QDialog>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <vector>

class CShortcutManager;
class QLabel;
class QPushButton;
class QSpinBox;

// The crop window's description of a selection: the writer's crop, caption and scale
// values (the selection as fractions of the image) with whether crop and scale are used.
struct SCropData : SCropCaptionScale {
    bool bCropUsed = false;
    bool bScaleUsed = false;
};

struct SCropWindowResult {
    enum { eAccepted = 0, eRejected = 1, eClosedUnderControl = 2 };
    int iDialogResult = eRejected;
    SCropData CropData;
};

// The picture with the selection in colour and the rest dimmed grey; a drag marks a new
// selection.
class CCropSelectionArea : public QWidget
{
    Q_OBJECT
public:
    explicit CCropSelectionArea(QWidget *parent);

    void SetPicture(const QPixmap &picture, QSize imageSize);
    // In pixels of the full image.
    void SetSelection(const QRect &selection);
    QRect Selection() const { return m_Selection; }

signals:
    void selectionDragged(const QRect &selection);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Where the picture lies in the widget, and the mapping of widget points to image pixels.
    QRect PictureRect() const;
    QPoint ToImage(QPoint point) const;

    std::vector<uint16_t> m_Pixels; // the shown picture, RGB48
    QSize m_PictureSize;
    QSize m_ImageSize;
    QRect m_Selection;
    QPoint m_DragStart;
};

class CCropWindow : public QDialog
{
    Q_OBJECT
public:
    // Show modes: choosing what a saved result keeps, and cropping the source images.
    enum { eModeSave = 0, eModeCrop = 1 };

    explicit CCropWindow(QWidget *parent);

    // Shows the window modally over the current series' picture and returns the choice;
    // without a series the result is rejected with the reset selection.
    SCropWindowResult Show(int mode);
    // resetData: the whole picture is selected again. The window takes the current
    // image's proportions unless it is being created.
    void Reset(bool resetData, bool creation);
    // The arrow keys of category "CropWindow" move the selection by 1 pixel, with Shift
    // by 10 and with Ctrl by 100.
    void ReadShortcuts(CShortcutManager *manager);

    const SCropData &CropData() const { return m_CropData; }

private:
    void SetSelection(const QRect &selection);
    void FieldsChanged();
    void MoveSelection(int dx, int dy);
    void Accept();

    CCropSelectionArea *m_pArea = nullptr;
    QSpinBox *m_pLeft = nullptr;
    QSpinBox *m_pTop = nullptr;
    QSpinBox *m_pRight = nullptr;
    QSpinBox *m_pBottom = nullptr;
    QLabel *m_pSizeLabel = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    SCropData m_CropData;
    QSize m_ImageSize;
    int m_iMode = eModeSave;
    bool m_bUpdating = false;
};
