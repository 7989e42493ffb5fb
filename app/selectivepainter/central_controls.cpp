/*
 * Switches the centre of the window between the canvas and the pages laid over it, and carries a
 * perspective pick from request to result. The shown page, the Escape shortcut and the pick mode
 * are the shared state: the open and pick slots set them and ask for painting to stop, while
 * Escape and the pages' close signals lead to one slot that takes them all back. An open slot does
 * nothing until its page has been handed over.
 */
#include "selectivepainter/central_controls.h"

#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/texture_selector.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

CSePa_CentralControls::CSePa_CentralControls(QWidget *parent, const ISePa_ImageHost *host) : QWidget(parent)
{
    setObjectName(QStringLiteral("SePa_CentralControls"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("SePa_CentralStack"));
    layout->addWidget(m_pStack);
    m_pCanvas = new CSePa_Image(m_pStack, host);
    // The first widget added gets index 0 and becomes the current page, so the canvas has to come
    // first for the stack to match EPage.
    m_pStack->addWidget(m_pCanvas);
    // Stand-ins until the selector and the colour wheel take their places.
    m_pStack->addWidget(new QWidget(m_pStack));
    m_pStack->addWidget(new QWidget(m_pStack));

    m_pCloseShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With the window as context, Escape works wherever the keyboard focus is in it. The disabled
    // start leaves the key to others until a page or a pick needs it.
    m_pCloseShortcut->setContext(Qt::WindowShortcut);
    m_pCloseShortcut->setEnabled(false);
    connect(m_pCloseShortcut, &QShortcut::activated, this, &CSePa_CentralControls::OnCloseCentralControls);
}

void CSePa_CentralControls::Init()
{
    EnableCloseShortcut(false);
    m_pStack->setCurrentIndex(ePageCanvas);
    m_pCanvas->ReleaseImage();
    m_pCanvas->Reset();
    m_iPickPerspectiveMode = 0;
}

void CSePa_CentralControls::SetPage(EPage index, QWidget *page)
{
    if (index == ePageCanvas || !page)
        return;
    // The old page is fetched first, because after the insert this index belongs to the new one.
    // The insert moves the old page up by one, and taking it out gives the later pages their
    // numbers back.
    QWidget *old = m_pStack->widget(index);
    // The canvas alone sizes the centre: a page's grid or wheel takes what room it gets.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pStack->insertWidget(index, page);
    if (old) {
        m_pStack->removeWidget(old);
        // removeWidget() leaves the page alive as a child of the stack, so it still has to be
        // deleted.
        old->deleteLater();
    }
}

void CSePa_CentralControls::ShowPage(EPage index)
{
    m_pStack->setCurrentIndex(index);
}

int CSePa_CentralControls::GetCurrentPage() const
{
    return m_pStack->currentIndex();
}

bool CSePa_CentralControls::IsCloseShortcutEnabled() const
{
    return m_pCloseShortcut->isEnabled();
}

void CSePa_CentralControls::EnableCloseShortcut(bool on)
{
    m_pCloseShortcut->setEnabled(on);
}

// Both halves fall as v grows, with a jump in the middle: 0.2 gives 0.25 - 0.05 = 0.2, just under
// 0.5 gives about 0.125, 0.5 gives 0.875, and 0.8 gives 0.875 - 0.075 = 0.8. The clamps hold
// positions outside 0 to 1 at the ends, so -1 gives 0.25 and 3 gives 0.75.
float CSePa_CentralControls::PerspectiveFromPosition(float v)
{
    // A position that is no number counts as the image's near edge.
    if (std::isnan(v))
        v = 0.0f;
    if (v < 0.5f)
        return std::clamp(0.25f - 0.25f * v, 0.125f, 0.25f);
    return std::clamp(0.875f - 0.25f * (v - 0.5f), 0.75f, 0.875f);
}

void CSePa_CentralControls::SetSelector(CSePa_Selector *selector)
{
    m_pSelector = selector;
    SetPage(ePageSelector, selector);
    connect(selector, &CSePa_Selector::SigClose, this, &CSePa_CentralControls::OnCloseCentralControls);
}

void CSePa_CentralControls::SetColorWheel(CSePa_ColorWheel *wheel)
{
    m_pColorWheel = wheel;
    SetPage(ePageColorWheel, wheel);
    connect(wheel, &CSePa_ColorWheel::SigClose, this, &CSePa_CentralControls::OnCloseCentralControls);
}

void CSePa_CentralControls::OnOpenSelector(int iSelectedTextureIdx)
{
    if (!m_pSelector)
        return;
    m_pSelector->SetSelectedSlot(iSelectedTextureIdx);
    m_pSelector->Update();
    EnableCloseShortcut(true);
    ShowPage(ePageSelector);
    emit SigStopPainting();
    emit SigUpdate(0);
}

void CSePa_CentralControls::OnResetSelector()
{
    std::printf("CSePa_CentralControls::OnResetSelector()\n");
    std::fflush(stdout);
    if (m_pSelector)
        m_pSelector->HideThumbnailButtons();
}

void CSePa_CentralControls::OnOpenColorWheel(int iColorId, QColor colCurrent)
{
    if (!m_pColorWheel)
        return;
    m_pColorWheel->SetColor(iColorId, colCurrent);
    EnableCloseShortcut(true);
    ShowPage(ePageColorWheel);
    emit SigStopPainting();
    emit SigUpdate(0);
}

void CSePa_CentralControls::OnPickPerspective(int iMode)
{
    // Asking again for the running mode must not stop painting and reset the zoom a second time. A
    // change from 1 straight to 2 does run through.
    if (iMode == m_iPickPerspectiveMode)
        return;
    // Any other value ends a pick: a mode the canvas does not know would leave it ignoring
    // the zoom with no line to pick.
    m_iPickPerspectiveMode = iMode == 1 || iMode == 2 ? iMode : 0;
    if (iMode == 1 || iMode == 2) {
        EnableCloseShortcut(true);
        emit SigStopPainting();
        emit SigZoomMin();
    } else {
        EnableCloseShortcut(false);
    }
}

void CSePa_CentralControls::OnSetPerspective(float fPosRel)
{
    // Copied because the member is cleared before the signal goes out: a slot of
    // SigPerspectiveChosen finds no pick running and can start the next one.
    const int mode = m_iPickPerspectiveMode;
    if (mode != 1 && mode != 2)
        return;
    // The picked direction takes the position; the other one goes back to neutral.
    const float perspective = PerspectiveFromPosition(fPosRel);
    if (m_pPerspectiveHost) {
        if (SSePa_TypeParam *param = m_pPerspectiveHost->SelectedTypeParam()) {
            param->fTXT_PerspectiveHRel = mode == 1 ? perspective : SePaMaskRange::TXT_PerspectiveH.DefaultRel();
            param->fTXT_PerspectiveVRel = mode == 2 ? perspective : SePaMaskRange::TXT_PerspectiveV.DefaultRel();
            m_pPerspectiveHost->RecalculateResult();
        }
    }
    m_iPickPerspectiveMode = 0;
    EnableCloseShortcut(false);
    emit SigPerspectiveChosen(mode, perspective);
}

// Also cancels a pick on the canvas page, where the page switch changes nothing. The mask keeps
// its perspective and SigPerspectiveChosen is not sent.
void CSePa_CentralControls::OnCloseCentralControls()
{
    EnableCloseShortcut(false);
    m_pStack->setCurrentIndex(ePageCanvas);
    m_iPickPerspectiveMode = 0;
    emit SigUpdate(0);
}
