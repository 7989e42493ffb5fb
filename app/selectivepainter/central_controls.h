#pragma once
// The centre of the selective painter: a stack whose page 0 is the canvas, page 1 the
// texture selector and page 2 the colour wheel. Escape returns from pages 1 and 2 and ends
// a perspective pick; the shortcut is live only then.
//
// A perspective pick (mode 1 horizontal: the user picks an x position; mode 2 vertical: a
// y position) stops painting and returns the canvas to the fitted view. The position the
// canvas reports is mapped into the selected texture mask's perspective (the other
// direction goes back to neutral), the whole result is recalculated, the choice is
// announced with SigPerspectiveChosen and the pick ends.

#include <QColor>
#include <QWidget>

class CSePa_ColorWheel;
class CSePa_Image;
class CSePa_Selector;
class ISePa_ImageHost;
class QShortcut;
class QStackedWidget;
struct SSePa_TypeParam;

// What a perspective pick writes to: the window's mask container and painter.
class ISePa_PerspectiveHost
{
public:
    virtual ~ISePa_PerspectiveHost() = default;
    // The selected mask's type-page settings; null when there are none to write.
    virtual SSePa_TypeParam *SelectedTypeParam() = 0;
    // Recalculates the whole result image (no brush area).
    virtual void RecalculateResult() = 0;
};

class CSePa_CentralControls : public QWidget
{
    Q_OBJECT
public:
    enum EPage { ePageCanvas = 0, ePageSelector = 1, ePageColorWheel = 2 };

    // The canvas reads the painter through host (which may be null).
    CSePa_CentralControls(QWidget *parent, const ISePa_ImageHost *host);

    // Start of work on an image: the canvas without picture in the fitted view, no pick.
    void Init();
    // Where a finished pick writes its perspective (may be null: the pick is then only
    // announced).
    void SetPerspectiveHost(ISePa_PerspectiveHost *host) { m_pPerspectiveHost = host; }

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
    static float PerspectiveFromPosition(float v);

public slots:
    void OnPickPerspective(int iMode);
    void OnSetPerspective(float fPosRel);
    void OnCloseCentralControls();
    // Opens the texture selector with iSelectedTextureIdx marked, or the colour wheel for the
    // colour target iColorId with colCurrent marked; painting stops while either is shown.
    void OnOpenSelector(int iSelectedTextureIdx);
    // The selector back in its start state (no overlay buttons shown), at every showing.
    void OnResetSelector();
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
    ISePa_PerspectiveHost *m_pPerspectiveHost = nullptr;
    int m_iPickPerspectiveMode = 0;
};
