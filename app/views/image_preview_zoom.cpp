// The image view's picture, zoom and scroll position, and the frame around the picture.

#include "views/image_preview.h"

#include "views/preview_label.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/hdr_slider.h"

#include "views/display_conversion.h"

#include <QScrollBar>

#include <algorithm>

void HDRImagePreview::setPixmap(const QPixmap &pixmap)
{
    QScrollBar *horizontal = m_pScrollArea->horizontalScrollBar();
    QScrollBar *vertical = m_pScrollArea->verticalScrollBar();
    // Both have to be read before resizeLabel(false) below, which gives the label its new size and
    // centres the scroll bars.
    const QSize formerLabelSize = m_pLabel->size();
    const int formerX = horizontal->value();
    const int formerY = vertical->value();

    m_iPictureWidth = pixmap.width();
    m_iPictureHeight = pixmap.height();
    m_pLabel->setPixmap(pixmap);
    // updateFrameColor() builds its sheet from this copy, so the copy has to be refreshed first.
    m_AmbientColor[0] = g_AmbientColor.red;
    m_AmbientColor[1] = g_AmbientColor.green;
    m_AmbientColor[2] = g_AmbientColor.blue;
    updateFrameColor(m_bAmbientFrame);
    resizeLabel(false);
    if (m_pLabel->size() == formerLabelSize) {
        horizontal->setValue(formerX);
        vertical->setValue(formerY);
    }
    // Only the flag is cleared; the fit button keeps its state. A setFitToScreen(true) meant for
    // this picture therefore has to come after setPixmap().
    m_bFitToScreen = false;
}

void HDRImagePreview::clearPicture()
{
    m_pLabel->clear();
    m_pLabel->adjustSize();
    m_pZoomSlider->ResetToDefault();
    setFitChecked(false);
}

void HDRImagePreview::saveViewState()
{
    m_fSavedZoom = m_pZoomSlider->GetRelativeValue();
    m_fSavedScrollX = float(m_pScrollArea->horizontalScrollBar()->value());
    m_fSavedScrollY = float(m_pScrollArea->verticalScrollBar()->value());
}

// The order matters: the zoom decides the label's size, and the size decides the scroll bars'
// ranges. Only then can the saved pixel positions be set without being cut to the former range.
// They replace the proportional position that resizeLabel(true) leaves.
void HDRImagePreview::restoreViewState()
{
    m_pZoomSlider->SetRelativeValue(m_fSavedZoom);
    setFitChecked(false);
    resizeLabel(true);
    m_pScrollArea->horizontalScrollBar()->setValue(int(m_fSavedScrollX));
    m_pScrollArea->verticalScrollBar()->setValue(int(m_fSavedScrollY));
}

// A change in either direction refits the picture; repeating the current value leaves zoom and
// scroll position alone. The fit button isn't touched.
void HDRImagePreview::setFitToScreen(bool b)
{
    if (b != m_bFitToScreen)
        fitToScreenClicked();
    m_bFitToScreen = b;
}

void HDRImagePreview::enableFitToScreen()
{
    fitToScreenClicked();
    m_pFitButton->setChecked(true);
}

void HDRImagePreview::setFitChecked(bool checked)
{
    m_pFitButton->setChecked(checked);
}

void HDRImagePreview::zoomInClicked()
{
    const int v = m_pZoomSlider->GetValue();
    // Goes to the next multiple of 25: 100 gives 125, and so does 110, because the integer
    // division drops the remainder.
    m_pZoomSlider->SetValueQuiet((v / 25 + 1) * 25);
    setFitChecked(false);
    resizeLabel(true);
}

void HDRImagePreview::zoomOutClicked()
{
    const int v = m_pZoomSlider->GetValue();
    int n = (v / 25) * 25;
    // A value already on a multiple of 25 goes down a whole step (100 to 75); others drop to the
    // multiple below (110 to 100).
    if (n == v)
        n -= 25;
    m_pZoomSlider->SetValueQuiet(n);
    setFitChecked(false);
    resizeLabel(true);
}

void HDRImagePreview::actualSizeClicked()
{
    m_pZoomSlider->ResetToDefault();
    setFitChecked(false);
    resizeLabel(true);
}

void HDRImagePreview::fitToScreenClicked()
{
    const float areaWidth = float(m_pScrollArea->width());
    const float areaHeight = float(m_pScrollArea->height());
    const float w = float(m_iPictureWidth);
    const float h = float(m_iPictureHeight);
    // 99 % of the fitting scale. Without a picture the slider's minimum follows.
    float s = 0.0f;
    // The tighter direction decides. For an area of 1000 x 800 and a picture of 4000 x 2000, 1.25
    // is less than 2, so the width limits: s is 0.25, and 0.25 * 99 is cut to a zoom of 24.
    if (w > 0.0f && h > 0.0f)
        s = areaWidth / areaHeight >= w / h ? areaHeight / h : areaWidth / w;
    // A change that reached sliderValueUpdated() would uncheck the fit button and so end the
    // fitting.
    m_pZoomSlider->SetValueQuiet(int(s * 99.0f));
    resizeLabel(false);
}

void HDRImagePreview::fitToScreenResize()
{
    // The button decides here, not m_bFitToScreen. That is why the other zoom actions uncheck it:
    // otherwise the next resize would undo them.
    if (m_pFitButton->isChecked())
        fitToScreenClicked();
}

void HDRImagePreview::sliderValueUpdated()
{
    setFitChecked(false);
    resizeLabel(true);
}

void HDRImagePreview::wheelZoom(qint32 iDelta, QPoint iPos)
{
    const int v = m_pZoomSlider->GetValue();
    const float d = float(iDelta) / 120.0f;
    int n = v;
    // Only the sign of d counts, not its size: from 100, one call goes to 90 or to 110.
    if (d < 0.0f) {
        n = int(float(v) * 0.9090909f);
        if (n == v)
            n = v - 1;
    } else if (d > 0.0f) {
        n = int(float(v) * 1.101f);
        // Below 10 the factor is lost in the cut to int (9 * 1.101 = 9.9, so 9 again); the step of
        // 1 keeps the zoom from sticking there.
        if (n == v)
            n = v + 1;
    }
    m_pZoomSlider->SetValueQuiet(n);
    setFitChecked(false);
    resizeLabel(true);
    moveMagnifier(iPos);
}

void HDRImagePreview::cursorDrag(qint32 iDeltaX, qint32 iDeltaY, quint32 uiScrollStartX, quint32 uiScrollStartY)
{
    // Counts from the scroll position at the start of the drag, so repeated calls don't add up.
    // The start is cast to int first, so that a negative delta gives a negative sum, which the
    // scroll bar limits to its minimum.
    m_pScrollArea->horizontalScrollBar()->setValue(int(uiScrollStartX) + iDeltaX);
    m_pScrollArea->verticalScrollBar()->setValue(int(uiScrollStartY) + iDeltaY);
}

void HDRImagePreview::doubleClick()
{
    // Clicking the buttons instead of calling the slots also changes the fit button's check state,
    // which fitToScreenClicked() leaves alone.
    if (m_pFitButton->isChecked())
        m_pActualSizeButton->click();
    else
        m_pFitButton->click();
}

void HDRImagePreview::resizeLabel()
{
    resizeLabel(true);
}

void HDRImagePreview::resizeLabel(bool bKeepScrollBarPos)
{
    QScrollBar *horizontal = m_pScrollArea->horizontalScrollBar();
    QScrollBar *vertical = m_pScrollArea->verticalScrollBar();
    float fx = 0.5f;
    float fy = 0.5f;
    // The position is kept as a fraction of the range and read before the resize changes that
    // range: 300 of 1200 is 0.25 and becomes 500 of 2000. A direction without scroll range stays
    // at 0.5, the centre.
    if (bKeepScrollBarPos) {
        if (horizontal->maximum() > 0)
            fx = float(horizontal->value()) / float(horizontal->maximum());
        if (vertical->maximum() > 0)
            fy = float(vertical->value()) / float(vertical->maximum());
    }
    const float z = float(m_pZoomSlider->GetValue()) / 100.0f;
    // Without a picture the stored size is -1, hence the lower limit of 0.
    m_pLabel->resize(std::max(0, int(float(m_iPictureWidth) * z)), std::max(0, int(float(m_iPictureHeight) * z)));
    horizontal->setValue(int(float(horizontal->maximum()) * fx));
    vertical->setValue(int(float(vertical->maximum()) * fy));
}

void HDRImagePreview::updateFrameColor(bool bAmbient)
{
    const QString sheet =
        bAmbient ? QStringLiteral("QScrollArea { border: 2px inset #STYLE_BORDERCOLOR; background-color: rgb(%1, %2, "
                                  "%3); }")
                       .arg(m_AmbientColor[0])
                       .arg(m_AmbientColor[1])
                       .arg(m_AmbientColor[2])
                 : QStringLiteral("QScrollArea { border: 2px inset #STYLE_BORDERCOLOR; background-color: "
                                  "#STYLE_BACKGROUND; }");
    // Setting a sheet restyles the scroll area and its children: only when it changed.
    // Without a main window to expand the colour placeholders the frame stays as it is.
    const QString expanded = GUI::ReplaceStyleTags(sheet);
    if (expanded != m_sFrameStyle && !expanded.contains(QLatin1String("STYLE_"))) {
        m_sFrameStyle = expanded;
        m_pScrollArea->setStyleSheet(expanded);
    }
    // Kept even when no sheet was set, so that the next setPixmap() tries again with this choice.
    m_bAmbientFrame = bAmbient;
}
