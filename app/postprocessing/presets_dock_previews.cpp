// The presets' pictures: rendered in the background on a reduced copy of the current
// image, the checked category first, a few queued at a time from a 20 ms timer, so that
// a restart soon reorders what is still to come. Every change of the image or of the
// settings makes all pictures stale: a calculation stops the previews first and lets
// them go on afterwards, and an image calculated anew is noticed by its generation.

#include "postprocessing/presets_dock.h"

#include "foundation/main_window_hooks.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace
{

// Pictures queued ahead of the one being rendered; more would only be dropped by the
// next restart.
constexpr int kQueueDepth = 2;

int TokenOf(const HDRPresetGroupBox *box)
{
    return box->property("previewToken").toInt();
}

} // namespace

void HDRPresetsDockWidget::CancelRenderer()
{
    m_Renderer.Cancel();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (m_InFlight.contains(TokenOf(box)))
            box->isPreviewDone = false;
    m_InFlight.clear();
}

HDRPresetGroupBox *HDRPresetsDockWidget::BoxOfToken(int token) const
{
    for (HDRPresetGroupBox *box : m_PresetBoxes)
        if (TokenOf(box) == token)
            return box;
    return nullptr;
}

void HDRPresetsDockWidget::stopPreviews()
{
    m_PreviewTimer.stop();
    // The renderer finishes the picture it is on (a small one) before the caller may
    // use the engine; giving up earlier would let two calculations share it.
    CancelRenderer();
}

void HDRPresetsDockWidget::pausePreviews()
{
    if (m_iPauseCount++ == 0)
        stopPreviews();
}

void HDRPresetsDockWidget::resumePreviews()
{
    // An end without a pause (the tests' way to let the previews go on) counts as the
    // last end.
    if (m_iPauseCount > 0 && --m_iPauseCount > 0)
        return;
    const int pending = m_iPendingRestart;
    m_iPendingRestart = 0;
    if (pending != 0)
        restartPreviews(pending == 2);
    else
        m_PreviewTimer.start(20);
}

void HDRPresetsDockWidget::invalidatePreviews()
{
    CancelRenderer();
    m_Renderer.ClearSource();
    m_pSourceImage = nullptr;
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->isPreviewDone = false;
}

void HDRPresetsDockWidget::restartPreviews(bool restartTimer)
{
    stopPreviews();
    if (previewsPaused()) {
        m_iPendingRestart = std::max(m_iPendingRestart, restartTimer ? 2 : 1);
        return;
    }
    bool anyCalculated = false;
    for (int i = int(m_PresetBoxes.size()) - 1; i >= 0; --i)
        if (m_PresetBoxes[i]->isCalculated) {
            m_PresetBoxes[i]->setHighlighted(true);
            anyCalculated = true;
        }
    if (!anyCalculated)
        for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
            if (box->isVisible) {
                box->setHighlighted(true);
                break;
            }
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->isPreviewDone = false;
    if (m_PresetBoxes.isEmpty())
        return;

    HDRPresetGroupBox *selected = m_PresetBoxes.first();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isHighlighted())
            selected = box;
    // The main window applies the selected preset first (it stops the previews around
    // its calculation), then its picture is the first to render.
    emit updatePostProcessing(selected->postProcessing, selected, false);
    // Applying the preset may have begun a pause that is still held (a window it opened).
    if (previewsPaused()) {
        m_iPendingRestart = std::max(m_iPendingRestart, restartTimer ? 2 : 1);
        return;
    }
    if (PrepareSource())
        QueuePreview(selected);
    if (restartTimer)
        m_PreviewTimer.start(20);

    if (m_iPendingScrollVer >= 0) {
        m_pScrollArea->verticalScrollBar()->setValue(m_iPendingScrollVer);
        m_iPendingScrollVer = -1;
    }
    if (m_iPendingScrollHor >= 0) {
        m_pScrollArea->horizontalScrollBar()->setValue(m_iPendingScrollHor);
        m_iPendingScrollHor = -1;
    }
    if (g_MainWindowHooks)
        g_MainWindowHooks->ClearGreyPreview();
}

void HDRPresetsDockWidget::resetCalculatedStates()
{
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->isCalculated = false;
}

bool HDRPresetsDockWidget::PrepareSource()
{
    const CExposureSeries *series = g_pCurrentExposureSeries;
    const uint16_t *image = nullptr;
    QSize size;
    if (series) {
        const bool preview = series->m_pImagePrev && series->m_iWidthPrev > 0 && series->m_iHeightPrev > 0;
        image = preview ? series->m_pImagePrev : series->m_pImage;
        size = preview ? QSize(int(series->m_iWidthPrev), int(series->m_iHeightPrev))
                       : QSize(int(series->m_iWidth), int(series->m_iHeight));
    }
    if (!image || size.isEmpty()) {
        if (m_Renderer.HasSource())
            invalidatePreviews();
        return false;
    }
    // The buffer and its size stay the same when the image is calculated again in place
    // (an exposure deleted or added, the panorama switch): only the generation tells.
    const uint64_t generation = series->ImageGeneration();
    if (m_Renderer.HasSource() && image == m_pSourceImage && size == m_SourceSize && generation == m_uSourceGeneration)
        return true;
    invalidatePreviews();
    m_Renderer.SetSource(image, size, QSize(int(series->m_iWidth), int(series->m_iHeight)),
                         HDRPresetGroupBox::PictureSize());
    m_pSourceImage = image;
    m_SourceSize = size;
    m_uSourceGeneration = generation;
    return m_Renderer.HasSource();
}

void HDRPresetsDockWidget::QueuePreview(HDRPresetGroupBox *box)
{
    box->isPreviewDone = true;
    m_InFlight.insert(TokenOf(box));
    m_Renderer.Render(TokenOf(box), *box->postProcessing);
}

bool HDRPresetsDockWidget::QueueFirstOutstanding(const QString &category)
{
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
        if (box->isPreviewDone || (!category.isEmpty() && box->postProcessing->GetCategory() != category))
            continue;
        QueuePreview(box);
        return true;
    }
    return false;
}

void HDRPresetsDockWidget::createOnePreview()
{
    if (previewsPaused()) {
        m_PreviewTimer.stop();
        return;
    }
    // Hidden, or behind another dock's tab: nothing is rendered, the timer goes on.
    if (!QWidget::isVisible())
        return;
    if (!PrepareSource() || m_Renderer.Pending() >= kQueueDepth)
        return;
    QString category;
    for (int i = 1; i < m_FilterButtons.size(); ++i)
        if (m_FilterButtons[i]->isChecked()) {
            category = m_FilterButtons[i]->m_sKey;
            break;
        }
    // The checked category's pictures come first; hidden and unloadable presets get
    // theirs too, in their turn.
    if (!category.isEmpty())
        QueueFirstOutstanding(category);
    QueueFirstOutstanding(QString());
}

void HDRPresetsDockWidget::previewRendered(int token, const QPixmap &picture)
{
    m_InFlight.remove(token);
    if (HDRPresetGroupBox *box = BoxOfToken(token))
        box->setPreviewPixmap(picture);
}

void HDRPresetsDockWidget::setFilterValues(float hue, float strength)
{
    for (int i = int(m_PresetBoxes.size()) - 1; i >= 0; --i) {
        m_PresetBoxes[i]->postProcessing->SetFilterHue(hue);
        m_PresetBoxes[i]->postProcessing->SetFilterStrength(strength);
    }
}

void HDRPresetsDockWidget::setFilmType(int filmType)
{
    for (int i = int(m_PresetBoxes.size()) - 1; i >= 0; --i)
        m_PresetBoxes[i]->postProcessing->SetFilmType(filmType);
}

void HDRPresetsDockWidget::setStructureParameters(int type, float smoothing, float value1, float value2, float value3,
                                                  float value4, bool active, int colour1, int colour2, int colour3,
                                                  int colour4)
{
    for (int i = int(m_PresetBoxes.size()) - 1; i >= 0; --i)
        m_PresetBoxes[i]->postProcessing->SetStructureDetection(type, smoothing, value1, value2, value3, value4, active,
                                                                uint32_t(colour1), uint32_t(colour2), uint32_t(colour3),
                                                                uint32_t(colour4));
}
