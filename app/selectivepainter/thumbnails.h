#pragma once
// The selective painter's thumbnail buttons: the image and texture selectors of the mask
// panel (CSePa_Thumbnail) and the slots of the texture selector's grid
// (CSePa_TextureThumbnail), which draws small load, save and delete buttons over its
// corners. GUI thread only.

#include "foundation/GUI/push_buttons.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

class QMouseEvent;
class QPainter;
class QTimer;

// What a thumbnail button shows: a texture slot (-1 none) with or without the selection
// frame, or a view of someone else's 16-bit RGB picture (empty when there is none). The
// selector uses bExtra for its own purposes.
struct SSePa_ThumbnailParam {
    bool bSelected = false;
    bool bExtra = false;
    int iTextureIdx = -1;
    const quint16 *pImageData = nullptr;
    int iImageWidth = 0;
    int iImageHeight = 0;

    void Reset() { *this = SSePa_ThumbnailParam(); }
    bool HasImage() const { return pImageData && iImageWidth > 0 && iImageHeight > 0; }
};

class CSePa_Thumbnail : public GUI::COpacityPushButton
{
    Q_OBJECT
public:
    // Icon modes; 0 stands for "nothing applied yet" and renders again on the next call.
    enum EIconMode { eIM_NONE = 1, eIM_CHESSBOARD = 2, eIM_IMAGE = 3, eIM_TEXTURE = 4 };

    // With chessboardWhenEmpty a cleared thumbnail shows the chessboard instead of no icon.
    explicit CSePa_Thumbnail(QWidget *parent = nullptr, bool chessboardWhenEmpty = false);
    // Releases the icon scratch buffers that all thumbnails share; the next icon makes them anew.
    ~CSePa_Thumbnail() override;

    // Nothing for a target without positive sides; otherwise the button takes the target
    // (each side at least 20) as its fixed size and an icon 10 pixels smaller each way, and
    // draws the picture it is due.
    void SetThumbnailSize(const QSize &target);
    void Clear();
    // An RGB48 image (rows packed) that the caller keeps alive while the thumbnail may
    // render it; a missing image or a size without positive sides clears the thumbnail.
    void SetImage(const uint16_t *pixels, int width, int height);
    // A slot of the engine's texture table; below 0 clears the thumbnail. The icon is
    // rendered anew also for the same slot, whose texture may have been replaced.
    void SetTexture(int slot, bool selected = false);

    // Turns the requested mode into the icon; nothing when it is already applied. An icon
    // below 10 pixels a side draws nothing and leaves the mode unapplied, for a later call
    // to draw. Throws Helper::CExceptionInvalidParameter for an image that fits the icon
    // with no pixel on one side (the mode then stays unapplied).
    void SetIconMode();

    int AppliedIconMode() const { return m_iAppliedMode; }
    int RequestedIconMode() const { return m_iRequestedMode; }
    int TextureSlot() const { return m_iTextureSlot; }
    bool IsSelected() const { return m_bSelected; }

private:
    // Each says whether it made the icon.
    bool RenderChessboard();
    bool RenderImage();
    bool RenderTexture();

    bool m_bChessboardWhenEmpty;
    bool m_bSelected = false;
    int m_iTextureSlot = -1;
    const uint16_t *m_pImage = nullptr;
    int m_iImageWidth = 0;
    int m_iImageHeight = 0;
    int m_iAppliedMode = 0;
    int m_iRequestedMode = eIM_NONE;
};

// A button drawn over a thumbnail: not a widget, the owner paints it and hands it the
// pointer. A delayed button appears only after the pointer rested 500 ms.
class CSePa_ThumbnailButton : public QObject
{
    Q_OBJECT
public:
    enum EState { eS_NORMAL = 0, eS_HOVER = 1, eS_PRESSED = 2 };

    CSePa_ThumbnailButton(QWidget *owner, bool delayed);

    void SetButtonSize(int side);
    void MoveTo(const QPoint &topLeft);
    void SetIcon(const QIcon &icon) { m_Icon = icon; }
    void SetText(const QString &text) { m_sText = text; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

    void Show();
    void Hide();
    // Hover follows the pointer strictly inside the square; the tooltip comes with it.
    void UpdateHover(const QPoint &position);
    // Back to the normal state without the tooltip.
    void ResetState();
    void HandleRelease(QMouseEvent *event);
    void Paint(QPainter &painter) const;

    bool IsEnabled() const { return m_bEnabled; }
    bool IsShown() const { return m_bShown; }
    bool IsWaiting() const;
    int State() const { return m_iState; }
    void SetState(int state) { m_iState = state; }
    const QRect &Rect() const { return m_Rect; }
    const QRect &IconRect() const { return m_IconRect; }
    const QString &Text() const { return m_sText; }

signals:
    void SigPressed();

private slots:
    void OnShowTimer();

private:
    void RepaintOwner() const;

    QWidget *m_pOwner;
    bool m_bDelayed;
    bool m_bEnabled = false;
    bool m_bShown = false;
    bool m_bTooltipShown = false;
    int m_iInset = 0;
    QIcon m_Icon;
    QString m_sText;
    QRect m_Rect;
    QRect m_IconRect;
    int m_iState = eS_NORMAL;
    QTimer *m_pTimer;
};

class CSePa_TextureThumbnail : public CSePa_Thumbnail
{
    Q_OBJECT
public:
    enum EButton { eB_OPEN = 0, eB_CLOSE = 1, eB_LOAD = 2, eB_SAVE = 3, eB_DELETE = 4, eB_COUNT = 5 };

    explicit CSePa_TextureThumbnail(QWidget *parent = nullptr);
    ~CSePa_TextureThumbnail() override;

    // Whether the slot holds a texture: the delete button is usable only then (from the
    // next paint on, which this asks for).
    void SetHasTexture(bool has)
    {
        m_bHasTexture = has;
        update();
    }
    bool HasTexture() const { return m_bHasTexture; }
    // Hides every overlay button and stops the timers of those on their way.
    void ResetButtons();
    const CSePa_ThumbnailButton *Button(int index) const { return m_Buttons[size_t(index)]; }

    void LayoutButtons();

signals:
    void SigLoad();
    void SigSave();
    void SigDelete();

public slots:
    void OnOpenPresssed();
    void OnClosePresssed();
    void OnLoadPresssed();
    void OnSavePressed();
    void OnDeletePresssed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The extra buttons are closed while the close button is neither shown nor on its way.
    bool ExtraButtonsClosed() const;

    std::array<CSePa_ThumbnailButton *, eB_COUNT> m_Buttons{};
    bool m_bHasTexture = false;
};
