#pragma once
// The widgets of the transfer window, which takes an image or a mask produced elsewhere
// (the engine's transfer buffer) and puts it into one of the selective painter's masks
// or composite images, or opens the painter at a chosen mask.
//
// Every mask is shown by an element: its picture (page 0, and an optional second picture
// shown while the pointer hovers it) with a column of buttons to paste the incoming
// picture, to combine an incoming mask with the mask (maximum, minimum, difference) and
// to open the painter there. The top bar shows the incoming picture, the scroll area one
// element per mask, four to a row, and the bottom bar the close button. The dialog that
// holds them is SelectivePainterTransfer::CTransfer (transfer_dialog.h).
//
// Pictures handed to the elements are 16-bit RGB, three values per pixel, rows packed.

#include "selectivepainter/mask_param.h"

#include "foundation/GUI/section_frames.h"
#include "foundation/Helper/image_buffers.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QStackedWidget>

#include <array>
#include <cstdint>

class QLayout;
class QVBoxLayout;

namespace GUI
{
class CPushButton;
}

namespace SelectivePainterTransfer
{

class CTransfer;

// One page of an element: the picture centred on a dark ground.
class CElementImage : public QLabel
{
    Q_OBJECT
public:
    explicit CElementImage(QWidget *parent = nullptr);

    QSize pictureSize = QSize(-1, -1);
    bool hasImage = false;
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CElement : public QWidget
{
    Q_OBJECT
public:
    // Hovering it shows the element's second page, leaving it the first.
    class CNestedStackedWidget : public QStackedWidget
    {
    public:
        explicit CNestedStackedWidget(CElement *owner);

    protected:
        void enterEvent(QEnterEvent *event) override;
        void leaveEvent(QEvent *event) override;

    private:
        CElement *element;
    };

    // type and index -1 for the top bar's element. The object name is
    // "transferElement_<type>_<index>".
    CElement(QWidget *parent, int type, int index, bool withHeading, bool listed);
    ~CElement() override;

    // kind 0 offers nothing (no buttons), 1 an image, 2 a mask. second may be null. False
    // (nothing changed) for a missing first picture or a size that is not positive.
    bool SetContent(const uint16_t *first, const uint16_t *second, const QSize &size, int kind, bool openAllowed);
    // As SetContent with a black picture of that size (a mask never painted), without
    // scaling one.
    bool SetBlackContent(const QSize &size, int kind, bool openAllowed);
    void UpdateButtons();
    void SetHeading(const QString &text);
    void ShowImage(int page);

    int Type() const { return type; }
    int Index() const { return index; }
    int Kind() const { return kind; }
    QSize PictureSize() const { return pictureSize; }

signals:
    void SigPaste(int type, int index);
    void SigPasteMax(int type, int index);
    void SigPasteMin(int type, int index);
    void SigPasteMaxSubMin(int type, int index);
    void SigOpenPainter(int type, int index);

public slots:
    void OnPaste();
    void OnPasteMax();
    void OnPasteMin();
    void OnPasteMaxSubMin();
    void OnOpenPainter();

protected:
    void showEvent(QShowEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // False (nothing changed) when the picture's fitted size is empty or cannot be had.
    bool PrepareContent(const QSize &size, int kind, bool openAllowed);
    // A null picture shows black.
    bool ShowPicture(CElementImage *page, const uint16_t *picture, const QSize &size);
    // The page shows nothing and cannot be hovered to.
    void ClearPage(CElementImage *page);

    int type;
    int index;
    bool listed;
    bool openAllowed = false;
    int kind = 0;
    std::array<CElementImage *, 2> pages{};
    CNestedStackedWidget *stack = nullptr;
    QWidget *buttonColumn = nullptr;
    GUI::CPushButton *pasteButton = nullptr;
    GUI::CPushButton *pasteMaxButton = nullptr;
    GUI::CPushButton *pasteMinButton = nullptr;
    GUI::CPushButton *pasteMaxSubMinButton = nullptr;
    GUI::CPushButton *openButton = nullptr;
    Helper::CRGB48Buffer scaled;
    Helper::CARGB32Buffer display;
    QLabel *heading = nullptr;
    QSize pictureSize = QSize(-1, -1);
};

// The top bar: the incoming picture without buttons.
class CTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CTopControls(CTransfer *dialog);
    ~CTopControls() override;

    // Captions the picture by the transfer mode (1 an image, 2 a mask) and shows it; false
    // for a missing picture or a size that cannot be shown.
    bool SetCurrent(int mode, const uint16_t *picture, const QSize &size);
    CElement *Element() const { return element; }

private:
    CElement *element;
};

// One element per listed mask of every offered mask type, in the order of the painter's
// mask lists, four to a row; a gap between the groups. No group for the 3D mask.
class CMainControls : public GUI::CScrollArea
{
    Q_OBJECT
public:
    static constexpr int eMaxElements = 32;
    static constexpr int eTypes = CSePa_MaskDescription::eTypeCount;

    explicit CMainControls(CTransfer *dialog);
    ~CMainControls() override;

    // Hides every element and gap, then shows what the mode offers (Update).
    bool Init(int mode, int allowedTypes, bool direct);
    // Mode 1 the composite images, mode 2 every offered mask; false once an element could
    // not show its picture.
    bool Update();
    bool FillGroup(int type, int count);
    bool FillCompositeImages();

    // type is a mask type (CSePa_MaskDescription::EType), position the row of its mask list.
    CElement *Element(int type, int position) const;
    QWidget *Gap(int type) const;

    // The image a mask is made into for its element: a full-size RGB48 picture, kept from
    // element to element while the dialog fills, freed when it closes.
    const Helper::CRGB48Buffer &WorkImage() const { return thumbnail; }
    void ReleaseWorkImage() { thumbnail.Destroy(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AddGroup(QVBoxLayout *column, int type, int count);

    CTransfer *dialog;
    std::array<std::array<CElement *, eMaxElements>, eTypes> elements{};
    std::array<QWidget *, eTypes> gaps{};
    Helper::CRGB48Buffer thumbnail;
    int mode = 0;
    int offeredTypes = 0;
    bool direct = false;
};

// The bottom bar with the close button ("transferClose").
class CPageControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CPageControls(CTransfer *dialog);
};

} // namespace SelectivePainterTransfer
