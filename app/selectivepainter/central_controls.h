#pragma once
// The centre of the selective painter: a stack whose page 0 is the canvas, page 1 the
// texture selector and page 2 the colour wheel. Escape returns from pages 1 and 2 and ends
// a perspective pick; the shortcut is live only then.
//
// A perspective pick (mode 1 horizontal: the user picks an x position; mode 2 vertical: a
// y position) stops painting and returns the canvas to the fitted view. The position the
// canvas reports is mapped into the texture's perspective and handed on with
// SigPerspectiveChosen; the pick then ends.

#include <QColor>
#include <QWidget>

class CSePa_ColorWheel;
class CSePa_Image;
class CSePa_Selector;
class ISePa_ImageHost;
class QShortcut;
class QStackedWidget;

class CSePa_CentralControls : public QWidget
{
    Q_OBJECT
public:
    enum EPage { ePageCanvas = 0, ePageSelector = 1, ePageColorWheel = 2 };

    // The canvas reads the painter through host (which may be null).
    CSePa_CentralControls(QWidget *parent, const ISePa_ImageHost *host);

    // Start of work on an image: the canvas without picture in the fitted view, no pick.
    void Init();

    // Puts a page (the selector or the colour wheel) in place of its empty stand-in.
    void SetPage(EPage index, QWidget *page);
    // The texture selector and the colour wheel as pages 1 and 2; their close signals return
    // to the canvas.
    void SetSelector(CSePa_Selector *selector);
    void SetColorWheel(CSePa_ColorWheel *wheel);
    CSePa_Selector *GetSelector() const { return m_pSelector; }
    CSePa_ColorWheel *GetColorWheel() const { return m_pColorWheel; }
    void ShowPage(EPage index);
    int GetCurrentPage() const;

    CSePa_Image *GetCanvas() const { return m_pCanvas; }
    int GetPerspectivePickMode() const { return m_iPickPerspectiveMode; }
    bool IsCloseShortcutEnabled() const;

    // Below 0.5 into 0.25 .. 0.125, from 0.5 into 0.875 .. 0.75 (the two ends of the range
    // the texture's perspective takes for a pick on the near and the far half).
    static float MapPerspectivePos(float v);

public slots:
    void OnPickPerspective(int iMode);
    void OnSetPerspective(float fPosRel);
    void OnCloseCentralControls();
    // Opens the texture selector with iSelectedTextureIdx marked, or the colour wheel for the
    // colour target iColorId with colCurrent marked; painting stops while either is shown.
    void OnOpenSelector(int iSelectedTextureIdx);
    void OnOpenColorWheel(int iColorId, QColor colCurrent);

signals:
    void SigStopPainting();
    void SigUpdate(quint32 flags);
    void SigZoomMin();
    // A finished pick: mode 1 sets the texture's horizontal perspective, 2 its vertical one.
    void SigPerspectiveChosen(int iMode, float fPerspective);

private:
    void EnableCloseShortcut(bool on);

    CSePa_Image *m_pCanvas = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QShortcut *m_pCloseShortcut = nullptr;
    CSePa_Selector *m_pSelector = nullptr;
    CSePa_ColorWheel *m_pColorWheel = nullptr;
    int m_iPickPerspectiveMode = 0;
};
