/*
 * Paints, picks and fills the selected mask and then has the engine recalculate the result image
 * from all masks. Init copies the current image and SetActive chooses the mode; after that each
 * edit is a block of Begin, any number of edits, and End. For the brush, PrepareDab computes the
 * stamp at a position and PaintDab applies it to the mask. The End calls go through CalcResult,
 * which refills the shared parameter block with PrepareData before calling the engine. Mode and
 * block state guard the steps, so a call out of order returns without editing.
 */
#include "selectivepainter/painter.h"

#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/main_window_hooks.h"
#include "masks/brush_paint.h"
#include "masks/create_mask_buffer.h"
#include "masks/mask_fill.h"
#include "masks/pick_masks.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/type_param.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{

// A stored relative value r (0..1) as the value lo + (hi - lo) r of its setting, held to
// lo..hi; a NaN counts as lo.
float painterMapRel(float rel, float lo, float hi)
{
    // Tested apart because std::clamp passes a NaN through: both of its comparisons are false.
    if (std::isnan(rel))
        return lo;
    const float value = lo + (hi - lo) * rel;
    // The bounds are sorted since std::clamp requires low <= high, which a descending range would
    // break. In 0.5..1.5 a value of 0.5 gives 1.0, and 1.2 gives 1.7, held to 1.5.
    return std::clamp(value, std::min(lo, hi), std::max(lo, hi));
}

// Slot ranges of the composite and texture settings.
struct SPainterRange {
    float lo;
    float hi;
};
// A relative 0.5 lands on the middle of each range: zoom, aspect and both luminances 1, shift 0,
// texture scale 10.5, specularity 128.5.
constexpr SPainterRange kPainterOpacity{0.0f, 1.0f};
constexpr SPainterRange kPainterZoom{0.5f, 1.5f};
constexpr SPainterRange kPainterShift{-1.0f, 1.0f};
constexpr SPainterRange kPainterCompositeLuminance{0.1f, 1.9f};
constexpr SPainterRange kPainterUnit{0.0f, 1.0f};
constexpr SPainterRange kPainterAspect{0.1f, 1.9f};
constexpr SPainterRange kPainterTextureScale{1.0f, 20.0f};
constexpr SPainterRange kPainterTextureLuminance{0.0f, 2.0f};
constexpr SPainterRange kPainterSpecularity{1.0f, 256.0f};
constexpr SPainterRange kPainterStructure{0.0f, 2.0f};

float painterMap(float rel, SPainterRange range)
{
    return painterMapRel(rel, range.lo, range.hi);
}

// Used for the log only; any code besides 0, -1 and -2 takes the default name.
const char *painterResultName(int result)
{
    switch (result) {
    case 0:
        return "MP_SUCCESS";
    case -1:
        return "MP_OUTOFMEMORY";
    case -2:
        return "MP_ZEROPOINTER";
    default:
        return "___UNKNOWN___";
    }
}

// How far the calling thread's stamp reaches from its centre: the largest row or column
// distance of a weight above 0 (a soft rim reaches beyond half the brush's diameter); -1
// for a stamp without weights. Only the stamp's box can hold weights, and the scan stops
// at the first row and column from each side that holds one.
int painterStampReach()
{
    const uint16_t *shape = MP_GetSPBrushShapeBuffer();
    int top = 0, bottom = 0, left = 0, right = 0;
    // Bottom and right are exclusive, as the loops and the final distances below assume.
    MP_GetSPBrushShapeBox(&top, &bottom, &left, &right);
    if (!shape || bottom <= top || right <= left)
        return -1;
    // Captures by reference, as does columnHolds, so both see the box as it shrinks.
    const auto rowHolds = [&](int row) {
        const uint16_t *values = shape + size_t(row) * MP_SPBRUSH_SIZE;
        unsigned any = 0;
        for (int column = left; column < right; ++column)
            any |= values[column];
        return any != 0;
    };
    // Rows are trimmed before columns, so the column test, which strides through memory, runs over
    // the fewest rows.
    while (top < bottom && !rowHolds(top))
        ++top;
    while (bottom > top && !rowHolds(bottom - 1))
        --bottom;
    // The rows met without finding a weight. Past this point at least one weight exists, so the
    // column loops stop while the box still has width.
    if (top >= bottom)
        return -1;
    const auto columnHolds = [&](int column) {
        for (int row = top; row < bottom; ++row)
            if (shape[size_t(row) * MP_SPBRUSH_SIZE + size_t(column)] != 0)
                return true;
        return false;
    };
    while (left < right && !columnHolds(left))
        ++left;
    while (right > left && !columnHolds(right - 1))
        --right;
    // The exclusive ends lose 1 to become the last row and column held. Rows from 10 above to 12
    // below the centre, with columns no further out, give a reach of 12.
    return std::max({MP_SPBRUSH_CENTER - top, bottom - 1 - MP_SPBRUSH_CENTER, MP_SPBRUSH_CENTER - left,
                     right - 1 - MP_SPBRUSH_CENTER});
}

// Relies on the brush modes being consecutive, from eModeAdd to eModeSmooth; a mode numbered
// between them would count as a brush.
bool painterIsBrushMode(int mode)
{
    return mode >= CSePa_Painter::eModeAdd && mode <= CSePa_Painter::eModeSmooth;
}

// The description of the mask at a display position of a type, (-1, -1) when that slot is
// not enabled.
CSePa_MaskDescription painterListedMask(int type, int slot)
{
    // A negative sub type is rejected before sIsEnabled is asked about it.
    const int subType = CSePa_MaskDescription::sGetSubType(CSePa_MaskDescription::EType(type), slot);
    if (subType < 0 || !CSePa_MaskDescription::sIsEnabled(type, subType))
        return CSePa_MaskDescription();
    return CSePa_MaskDescription(type, subType);
}

// The layer state of a mask: its plane when it is active (zeroed on first use), its flag
// and its opacity.
struct SPainterLayer {
    // Stays null for an inactive layer, which callers use as the sign to leave out its image as
    // well.
    uint16_t *mask = nullptr;
    int32_t active = 0;
    float opacity = 0.0f;
    int32_t layerFx = 0;
};

SPainterLayer painterLayer(TSePa_MaskBuffer &buffer)
{
    const SSePa_MaskBufferParam &param = *buffer.GetParam();
    SPainterLayer layer;
    // HandleClearPolicy is not called for an inactive mask, so merely collecting parameters does
    // not touch its plane.
    if (param.bActive)
        layer.mask = buffer.HandleClearPolicy();
    layer.active = param.bActive ? 1 : 0;
    layer.opacity = painterMap(param.fIntensityRel, kPainterOpacity);
    layer.layerFx = param.iLayerFX;
    return layer;
}

} // namespace

CSePa_Painter::CSePa_Painter(ISePa_PainterHost &host, QObject *parent, IMainWindowHooks *images)
    : QObject(parent), m_Host(host), m_pImages(images)
{
    ResetParams(m_Params);
    m_CurrentDab.Reset();
}

CSePa_Painter::~CSePa_Painter()
{
    ReleaseImages();
}

// The hooks given to the constructor win over the global ones. The global pointer is read on each
// call and may be null, so callers test the result.
IMainWindowHooks *CSePa_Painter::painterImages() const
{
    return m_pImages ? m_pImages : g_MainWindowHooks;
}

// Reports either a usable image with positive sizes or null with 0 x 0, so callers need only test
// the pointer.
uint16_t *CSePa_Painter::painterCurrentImage(int *width, int *height) const
{
    *width = 0;
    *height = 0;
    IMainWindowHooks *images = painterImages();
    uint16_t *data = images ? images->GetCurrentImage(width, height) : nullptr;
    if (!data || *width <= 0 || *height <= 0) {
        *width = 0;
        *height = 0;
        return nullptr;
    }
    return data;
}

void CSePa_Painter::ResetParams(SPEffectParams &params)
{
    MP_ResetSPEffectParams(&params);
}

void CSePa_Painter::ReleaseImages()
{
    // Both dabs show the stamp buffer.
    m_CurrentDab.Reset();
    // Each dab's QImage points into the stamp buffer without owning its memory, so both are
    // dropped before that buffer is destroyed below.
    m_LastDab.Reset();
    m_ResultImage.Destroy();
    m_StampBuffer.Destroy();
    // Without this, PrepareDab could take the destroyed buffer for a finished drawing; the emptied
    // box likewise says there is nothing left to clear.
    m_bStampDrawn = false;
    std::fill(std::begin(m_StampDrawnBox), std::end(m_StampDrawnBox), 0);
}

// Starts a session and must precede the editing blocks, since their recalculation writes into the
// result image made here. It throws when the masks are unavailable or when the series and current
// image are missing or differ in size.
void CSePa_Painter::Init(int allowedTypes)
{
    PrepareData(false);
    MP_UI_ReleaseCreateMaskBuffer();
    ReleaseImages();
    m_iMode = eModeNone;
    m_iBlockState = eBlockNone;
    m_bMaskWasInactive = false;
    m_uDabCount = 0;
    m_iAllowedTypes = 0;
    m_iDataId = -1;
    m_LastDabPos = QPoint(-1, -1);
    m_CurrentDab.Reset();
    m_LastDab.Reset();
    ResetParams(m_Params);
    m_iAllowedTypes = allowedTypes;

    // All state has been reset by now, so an exception from here on leaves the painter in mode
    // none with no block open.
    if (!m_Host.GetMaskContainer().IsAvailable())
        throw CSePa_ExceptionMasksNotAvailable();
    IMainWindowHooks *images = painterImages();
    int seriesWidth = 0, seriesHeight = 0, width = 0, height = 0;
    const uint16_t *series = images ? images->GetSeriesImage(&seriesWidth, &seriesHeight) : nullptr;
    const uint16_t *current = images ? images->GetCurrentImage(&width, &height) : nullptr;
    if (!series || !current || width <= 0 || height <= 0 || seriesWidth != width || seriesHeight != height)
        throw Helper::CExceptionInvalidImageMetric();
    // Created without clearing because the copy that follows writes the whole image.
    m_ResultImage.Create(QSize(width, height), Helper::eCP_NO_CLEAR);
    // In bands on the engine's threads: the new memory is taken in page by page as it is
    // first written, which one thread alone does slowly for a large picture.
    MP_MT_CopyRGB16(current, m_ResultImage.HandleClearPolicy(), width, height);
}

// The mode set here gates the rest: the Begin, paint, pick, fill and End calls compare it with
// their own and return when it does not fit. Mode none ignores the given data id and stores -1.
void CSePa_Painter::SetActive(int mode, int dataId)
{
    std::printf("CSePa_Painter::SetActive() -> Mode: %d - DataId: %d\n", mode, dataId);
    std::fflush(stdout);
    if (mode != eModeNone) {
        m_iMode = mode;
        m_iDataId = dataId;
    } else {
        m_iMode = eModeNone;
        m_iDataId = -1;
    }
}

// ---- The calculation block

void CSePa_Painter::PrepareData(bool internalUse)
{
    SPEffectParams &p = m_Params;
    // Fields not filled below keep the engine's reset values; that includes the image pointers
    // when the block is prepared for external use.
    ResetParams(p);
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    CSePa_ImageContainer &images = m_Host.GetImageContainer();
    if (masks.IsCreated()) {
        p.mask_width = uint32_t(masks.Size().width());
        p.mask_height = uint32_t(masks.Size().height());
    }

    // For the standard effects the engine index is the sub type itself, with no display order
    // between them. A disabled effect is looked up with the empty description, so GetMask and
    // GetTypeParam have to answer for that one too: their results are used unchecked, here and in
    // the loops below.
    for (int n = 0; n < SPEffectParams::kEffectMasks; ++n) {
        const CSePa_MaskDescription mask = CSePa_MaskDescription::sIsEnabled(0, n)
                                               ? CSePa_MaskDescription(0, n)
                                               : CSePa_MaskDescription();
        const SPainterLayer layer = painterLayer(masks.GetMask(mask));
        p.effect_mask[n] = layer.mask;
        p.effect_active[n] = layer.active;
        p.effect_opacity[n] = layer.opacity;
        p.effect_smart[n] = masks.GetTypeParam(mask).bSTD_SmartMode ? 1 : 0;
    }

    for (int i = 0; i < SPEffectParams::kCompositeMasks; ++i) {
        // The host turns engine layer i into a display slot, and the slot is then turned into the
        // mask's sub type. The image below is fetched by slot, not by i, so mask and picture stay
        // together when the order changes.
        const int slot = m_Host.GetSubTypeIndex(CSePa_MaskDescription::eComposite, i);
        const CSePa_MaskDescription mask = painterListedMask(CSePa_MaskDescription::eComposite, slot);
        const SPainterLayer layer = painterLayer(masks.GetMask(mask));
        // Only an active layer has a plane, so an inactive one gets no image either.
        if (layer.mask) {
            p.composite_mask[i] = layer.mask;
            TSePa_ImageBuffer *image = &images.GetImage(slot);
            // A slot without a picture of its own shows the background; when the image container
            // has not been created, the entry at index -1 stands in.
            if (!image->GetParam()->bOccupied)
                image = images.IsCreated() ? &images.GetBackground() : &images.GetImage(-1);
            p.composite_image[i] = image->HandleClearPolicy();
        }
        p.composite_active[i] = layer.active;
        p.composite_opacity[i] = layer.opacity;
        p.composite_layer_fx[i] = layer.layerFx;
        const SSePa_TypeParam &t = masks.GetTypeParam(mask);
        p.composite_zoom[i] = painterMap(t.fCOM_ZoomRel, kPainterZoom);
        p.composite_scroll_h[i] = painterMap(t.fCOM_ScrollHRel, kPainterShift);
        p.composite_scroll_v[i] = painterMap(t.fCOM_ScrollVRel, kPainterShift);
        p.composite_tiling[i] = t.bCOM_Tiling ? 1 : 0;
        p.composite_luminance[i] = painterMap(t.fCOM_LuminanceRel, kPainterCompositeLuminance);
        p.composite_contrast[i] = painterMap(t.fCOM_ContrastRel, kPainterUnit);
        p.composite_saturation[i] = painterMap(t.fCOM_SaturationRel, kPainterUnit);
        p.composite_temperature[i] = painterMap(t.fCOM_TemperaturRel, kPainterUnit);
        p.composite_auto_aspect[i] = t.bCOM_AutoAspect ? 1 : 0;
        p.composite_aspect[i] = painterMap(t.fCOM_AspectRel, kPainterAspect);
        // The original size is handed over in its stored unit, unlike the relative values around
        // it.
        p.composite_width[i] = t.iCOM_OriginalWidth;
        p.composite_height[i] = t.iCOM_OriginalHeight;
    }

    for (int i = 0; i < SPEffectParams::kTextureMasks; ++i) {
        // The same mapping as for the composites: i is the engine's layer, slot the display
        // position.
        const int slot = m_Host.GetSubTypeIndex(CSePa_MaskDescription::eTexture, i);
        const CSePa_MaskDescription mask = painterListedMask(CSePa_MaskDescription::eTexture, slot);
        const SPainterLayer layer = painterLayer(masks.GetMask(mask));
        p.texture_mask[i] = layer.mask;
        p.texture_active[i] = layer.active;
        p.texture_opacity[i] = layer.opacity;
        p.texture_layer_fx[i] = layer.layerFx;
        const SSePa_TypeParam &t = masks.GetTypeParam(mask);
        p.texture_index[i] = t.iTXT_TextureIdx;
        p.texture_quality[i] = t.iTXT_TextureQuality;
        p.texture_scale[i] = painterMap(t.fTXT_ScaleRel, kPainterTextureScale);
        p.texture_scale_h[i] = painterMap(t.fTXT_ScaleHRel, kPainterShift);
        p.texture_scale_v[i] = painterMap(t.fTXT_ScaleVRel, kPainterShift);
        p.texture_offset_h[i] = painterMap(t.fTXT_OffsetHRel, kPainterShift);
        p.texture_offset_v[i] = painterMap(t.fTXT_OffsetVRel, kPainterShift);
        p.texture_perspective_h[i] = painterMap(t.fTXT_PerspectiveHRel, kPainterShift);
        p.texture_perspective_v[i] = painterMap(t.fTXT_PerspectiveVRel, kPainterShift);
        p.texture_specularity[i] = painterMap(t.fTXT_SpecularityRel, kPainterSpecularity);
        p.texture_luminance[i] = painterMap(t.fTXT_LuminanceRel, kPainterTextureLuminance);
        // Texture contrast runs over -1..1, so a relative 0.5 is neutral 0, whereas composite
        // contrast runs over 0..1.
        p.texture_contrast[i] = painterMap(t.fTXT_ContrastRel, kPainterShift);
        p.texture_gamma_r[i] = painterMap(t.fTXT_GammaRRel, kPainterUnit);
        p.texture_gamma_g[i] = painterMap(t.fTXT_GammaGRel, kPainterUnit);
        p.texture_gamma_b[i] = painterMap(t.fTXT_GammaBRel, kPainterUnit);
        p.texture_structure[i] = painterMap(t.fTXT_ImageStructureRel, kPainterStructure);
        p.texture_distort_h[i] = painterMap(t.fTXT_DistortHRel, kPainterShift);
        p.texture_distort_v[i] = painterMap(t.fTXT_DistortVRel, kPainterShift);
        p.texture_color_source[i] = painterMap(t.fTXT_ColorSourceRel, kPainterUnit);
    }

    // The colour filters keep their slot order: entry i is hue position i.
    for (int i = 0; i < SPEffectParams::kColorFilterMasks; ++i) {
        const CSePa_MaskDescription mask = painterListedMask(CSePa_MaskDescription::eColorFilter, i);
        const SPainterLayer layer = painterLayer(masks.GetMask(mask));
        p.filter_mask[i] = layer.mask;
        p.filter_active[i] = layer.active;
        p.filter_opacity[i] = layer.opacity;
    }

    for (int i = 0; i < SPEffectParams::kColorizeMasks; ++i) {
        // Again a display slot from the host, so the colours and the mask of entry i come from the
        // same reordered layer.
        const int slot = m_Host.GetSubTypeIndex(CSePa_MaskDescription::eColorize, i);
        const CSePa_MaskDescription mask = painterListedMask(CSePa_MaskDescription::eColorize, slot);
        const SPainterLayer layer = painterLayer(masks.GetMask(mask));
        p.colorize_mask[i] = layer.mask;
        p.colorize_active[i] = layer.active;
        p.colorize_opacity[i] = layer.opacity;
        p.colorize_layer_fx[i] = layer.layerFx;
        const SSePa_TypeParam &t = masks.GetTypeParam(mask);
        // QColor's float channels already lie in 0..1, and the three values after them are stored
        // as absolute numbers, so nothing here goes through painterMap.
        p.colorize_red[i] = float(t.ColCOLORIZE_DstColor.redF());
        p.colorize_green[i] = float(t.ColCOLORIZE_DstColor.greenF());
        p.colorize_blue[i] = float(t.ColCOLORIZE_DstColor.blueF());
        p.colorize_luminance[i] = t.fCOLORIZE_Luminance;
        p.colorize_brightness[i] = t.fCOLORIZE_Brightness;
        p.colorize_contrast[i] = t.fCOLORIZE_Contrast;
    }

    if (internalUse) {
        IMainWindowHooks *hooks = painterImages();
        int seriesWidth = 0, seriesHeight = 0, width = 0, height = 0;
        uint16_t *series = hooks ? hooks->GetSeriesImage(&seriesWidth, &seriesHeight) : nullptr;
        uint16_t *current = hooks ? hooks->GetCurrentImage(&width, &height) : nullptr;
        // The result image is the copy made of the current image at the start; a current
        // image of another size since then would be written past its end.
        const QSize result = m_ResultImage.Size();
        // When any test fails, the image pointers and output size keep their reset values while
        // the mask part of the block stays filled in.
        if (series && current && seriesWidth > 0 && seriesHeight > 0 && seriesWidth == width &&
            seriesHeight == height && result == QSize(width, height) && m_ResultImage.HandleClearPolicy()) {
            p.unprocessed = series;
            p.source = current;
            p.destination = m_ResultImage.HandleClearPolicy();
            p.out_width = uint32_t(result.width());
            p.out_height = uint32_t(result.height());
        }
        std::printf("CSePa_Painter::PrepareData() -> Prepared for internal use.\n");
    } else {
        std::printf("CSePa_Painter::PrepareData() -> Prepared for external use.\n");
    }
    std::fflush(stdout);
}

// Recalculates the result image. A valid dab limits the work to the square round it; callers pass
// a reset dab to ask for the whole picture.
void CSePa_Painter::CalcResult(const SSePa_BrushDab &dab)
{
    if (painterIsBrushMode(m_iMode))
        std::printf("CSePa_Painter::CalcResult() -> Brush area only: %s\n", dab.IsValid() ? "Yes" : "No");
    // Has to run before the brush fields are set, because it resets the whole block.
    PrepareData(true);
    m_Params.brush_x = dab.ImagePos.x();
    m_Params.brush_y = dab.ImagePos.y();
    m_Params.brush_scale = dab.fScale;
    // The square recalculated round a dab reaches int(scale x 707) pixels from its centre
    // (the far edge excluded); it is widened to the whole of what the stamp reached.
    if (dab.IsValid() && dab.iReach >= 0 && int(dab.fScale * 707.0f) <= dab.iReach)
        m_Params.brush_scale = (float(dab.iReach + 1) + 0.5f) / 707.0f;
    const int result = MP_UI_CalcSPEffects(&m_Params, unsigned(m_iAllowedTypes));
    std::printf("CSePa_Painter::CalcResult() -> Calculation: %s\n", painterResultName(result));
    std::fflush(stdout);
}

// ---- Brush

void CSePa_Painter::PrepareDab(const QPoint &widgetPos, const QPoint &imagePos)
{
    // Reset first, so each early return leaves an invalid dab that PaintDab will refuse.
    m_CurrentDab.Reset();
    if (!painterIsBrushMode(m_iMode))
        return;
    int width = 0, height = 0;
    const uint16_t *image = painterCurrentImage(&width, &height);
    // This is where negative positions are turned away; PaintDab later checks only the upper
    // edges, against the mask.
    if (!image || imagePos.x() < 0 || imagePos.y() < 0 || imagePos.x() >= width || imagePos.y() >= height)
        return;
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    const SSePa_PaintSettings brush = m_Host.GetBrushSettings(masks.GetSelectedMask());
    // The stamp depends on the picture round the position as well as on the brush, so it is
    // computed anew for each position. It lands in the engine's own buffer, from which PaintDab
    // paints.
    MP_CalcSPBrushShape(brush.iBrushType, imagePos.x(), imagePos.y(), width, height, image, brush.fSizeFraction,
                        brush.fOpacity, brush.fEdgeDetect, brush.fSoftness);
    const uint16_t *shape = MP_GetSPBrushShapeBuffer();
    if (!shape)
        return;
    const QSize stampSize(MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE);
    const QColor color = m_Host.GetMaskColor();
    const uint64_t generation = MP_GetSPBrushShapeGeneration();
    quint32 *stamp = nullptr;
    // The coloured drawing is reused while the stamp's generation, the mask colour and the buffer
    // size are the same; a change in one of them forces a redraw.
    if (m_bStampDrawn && generation == m_uStampGeneration && color.rgb() == m_StampColor &&
        m_StampBuffer.Size() == stampSize) {
        stamp = m_StampBuffer.HandleClearPolicy();
    } else {
        // Cleared until the drawing is complete, so a failed buffer creation cannot leave an old
        // drawing marked as current.
        m_bStampDrawn = false;
        // A newly made buffer is all transparent.
        if (m_StampBuffer.Create(stampSize, Helper::eCP_ON_CREATE))
            std::fill(std::begin(m_StampDrawnBox), std::end(m_StampDrawnBox), 0);
        stamp = m_StampBuffer.HandleClearPolicy();
        if (!stamp)
            return;
        // Weights outside the stamp's box are 0, which draws as transparent: only the box
        // and what the last drawing covered (to clear it) are drawn.
        int top = 0, bottom = 0, left = 0, right = 0;
        MP_GetSPBrushShapeBox(&top, &bottom, &left, &right);
        int drawLeft = left, drawTop = top, drawRight = right, drawBottom = bottom;
        const int *drawn = m_StampDrawnBox;
        // Draws the union of the old and new boxes. If columns 100..200 were drawn and the new box
        // is 150..260, then 100..260 is drawn and the zero weights in 100..150 wipe the old rim.
        // With an empty new box the old one alone is redrawn, to clear it.
        if (drawn[2] > drawn[0] && drawn[3] > drawn[1]) {
            if (right > left && bottom > top) {
                drawLeft = std::min(left, drawn[0]);
                drawTop = std::min(top, drawn[1]);
                drawRight = std::max(right, drawn[2]);
                drawBottom = std::max(bottom, drawn[3]);
            } else {
                drawLeft = drawn[0], drawTop = drawn[1], drawRight = drawn[2], drawBottom = drawn[3];
            }
        }
        // The weights are passed whole together with the box, while the target pointer is already
        // moved to the box's top left corner; the two must be changed together.
        if (drawRight > drawLeft && drawBottom > drawTop)
            MP_MT_RenderMono16ToARGB32(MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE, drawLeft, drawTop, drawRight, drawBottom,
                                       MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE - drawTop, shape,
                                       stamp + size_t(drawTop) * MP_SPBRUSH_SIZE + size_t(drawLeft), 1, 0.25f,
                                       color.red(), color.green(), color.blue());
        // Remembers the stamp's own box, not the larger union: what lies outside it has just been
        // cleared.
        m_StampDrawnBox[0] = left, m_StampDrawnBox[1] = top, m_StampDrawnBox[2] = right, m_StampDrawnBox[3] = bottom;
        m_bStampDrawn = true;
        m_uStampGeneration = generation;
        m_StampColor = color.rgb();
    }
    if (!stamp)
        return;
    m_CurrentDab.WidgetPos = widgetPos;
    m_CurrentDab.ImagePos = imagePos;
    m_CurrentDab.iSize = brush.iBrushSize;
    m_CurrentDab.fScale = brush.fSizeFraction;
    // Wraps the stamp buffer without copying, with 4 bytes per pixel. A copied dab such as
    // m_LastDab shares that memory, so its picture changes with the next redraw while its position
    // and scale stay.
    m_CurrentDab.Stamp = QImage(reinterpret_cast<const uchar *>(stamp), MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE,
                                MP_SPBRUSH_SIZE * 4, QImage::Format_ARGB32);
    // Set last, once position, scale and stamp are all in place.
    m_CurrentDab.bValid = true;
}

bool CSePa_Painter::painterBeginBlock(int mode, int state, const char *name, const char *inactiveLine)
{
    // eModeAdd stands for all five brush modes here; pick and fill must match exactly.
    const bool modeFits = mode == eModeAdd ? painterIsBrushMode(m_iMode) : m_iMode == mode;
    if (!modeFits)
        return false;
    std::printf("%s\n", name);
    std::fflush(stdout);
    emit SigRestoreEditFocus();
    m_iBlockState = state;
    m_bMaskWasInactive = false;
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    // Noted before anything is painted, because EndDrawBlock needs to know the state from before
    // the stroke.
    if (!masks.GetMask(masks.GetSelectedMask()).GetParam()->bActive) {
        std::printf("%s\n", inactiveLine);
        std::fflush(stdout);
        m_bMaskWasInactive = true;
    }
    // Taken before the first edit, so the undo step holds the mask as it was when the block began.
    masks.StoreUndo(true);
    return true;
}

void CSePa_Painter::BeginDrawBlock()
{
    // Tested here as well as in painterBeginBlock, so that a call in another mode does not wipe
    // the stroke data below.
    if (!painterIsBrushMode(m_iMode))
        return;
    m_uDabCount = 0;
    // (-1, -1) means no dab yet, which lets the first dab through whatever the distance.
    m_LastDabPos = QPoint(-1, -1);
    m_LastDab.Reset();
    painterBeginBlock(eModeAdd, eBlockDraw, "CSePa_Painter::BeginDrawBlock()",
                      "CSePa_Painter::BeginDrawBlock() -> Mask needs to be enabled.");
}

// A quarter of the diameter, held to 1..5 pixels: a brush of 2 gives 1, one of 12 gives 3, and
// from 20 upwards it stays 5.
int CSePa_Painter::GetDabSpacing()
{
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    const SSePa_PaintSettings brush = m_Host.GetBrushSettings(masks.GetSelectedMask());
    return std::clamp(brush.iBrushSize / 4, 1, 5);
}

bool CSePa_Painter::IsDabDistanceReached(const QPoint &imagePos)
{
    if (m_LastDabPos.x() < 0 || m_LastDabPos.y() < 0)
        return true;
    // Compares squares, which saves the root, in 64 bits so that they cannot overflow. At spacing
    // 5 a step of (3, 4) gives 25 and paints; (4, 2) gives 20 and does not.
    const qint64 dx = imagePos.x() - m_LastDabPos.x();
    const qint64 dy = imagePos.y() - m_LastDabPos.y();
    const qint64 spacing = GetDabSpacing();
    return dx * dx + dy * dy >= spacing * spacing;
}

// Applies the dab made by the last PrepareDab to the selected mask. The engine calls receive no
// stamp, so they rely on the one PrepareDab left in the engine's buffer; computing another stamp
// in between would paint the wrong shape.
void CSePa_Painter::PaintDab()
{
    if (!painterIsBrushMode(m_iMode) || m_iBlockState != eBlockDraw || !m_CurrentDab.IsValid())
        return;
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    if (!masks.IsMaskSelected())
        return;
    TSePa_MaskBuffer &mask = masks.GetMask(masks.GetSelectedMask());
    if (!mask.HasData())
        return;
    // The stamp lies at the dab's position; a dab outside the mask would be painted at
    // another place (the mask may have been created at another size).
    const QPoint pos = m_CurrentDab.ImagePos;
    if (pos.x() >= mask.Width() || pos.y() >= mask.Height())
        return;
    if (!IsDabDistanceReached(pos))
        return;
    const SSePa_PaintSettings brush = m_Host.GetBrushSettings(masks.GetSelectedMask());
    // Opacity 0 gives level 0 and opacity 1 gives 65535. Only the two clip modes take it; plain
    // add and subtract get their opacity through the stamp.
    const int level = Helper::Interpolate(quint16(0), quint16(65535), brush.fOpacity);
    uint16_t *data = mask.HandleClearPolicy();
    switch (m_iMode) {
    case eModeAdd:
        MP_UI_SPPaintAdd(pos.x(), pos.y(), mask.Width(), mask.Height(), data);
        break;
    case eModeAddClip:
        MP_UI_SPPaintAddClip(pos.x(), pos.y(), mask.Width(), mask.Height(), data, level);
        break;
    case eModeSubtract:
        MP_UI_SPPaintSub(pos.x(), pos.y(), mask.Width(), mask.Height(), data);
        break;
    case eModeSubtractClip:
        MP_UI_SPPaintSubClip(pos.x(), pos.y(), mask.Width(), mask.Height(), data, level);
        break;
    // Only eModeSmooth arrives here, since the test at the top lets through brush modes alone.
    default:
        MP_ApplySPBrushSmooth(pos.x(), pos.y(), mask.Width(), mask.Height(), data);
        break;
    }
    // Only a stroke of one dab recalculates no more than its square (EndDrawBlock); the
    // reach is measured for that dab alone and the later dabs of a stroke skip the scan.
    m_CurrentDab.iReach = m_uDabCount == 0 ? painterStampReach() : -1;
    // Comes after the reach is set, so the container receives the finished dab.
    masks.SetSelectedMaskPainted(m_CurrentDab);
    ++m_uDabCount;
    // Moves only when a dab was painted, so short moves add up: at spacing 5, steps of 2 pixels
    // are skipped at 2 and 4 and painted at 6.
    m_LastDabPos = pos;
    // Keeps position, scale and reach for EndDrawBlock, as PrepareDab may reset the current dab
    // before the stroke ends.
    m_LastDab = m_CurrentDab;
}

// Returns true only when the result was recalculated; a stroke without a painted dab closes the
// block and returns false.
bool CSePa_Painter::EndDrawBlock()
{
    if (!painterIsBrushMode(m_iMode) || m_iBlockState != eBlockDraw)
        return false;
    std::printf("CSePa_Painter::EndDrawBlock() -> %u Brush(es) has/have been committed.\n", m_uDabCount);
    std::fflush(stdout);
    if (m_uDabCount == 0) {
        m_iBlockState = eBlockNone;
        return false;
    }
    m_Host.GetMaskContainer().RefreshMaskImage();
    // The small square is enough only for a single dab on a mask that was already active. A mask
    // that was inactive may hold earlier content elsewhere, and several dabs reach beyond the last
    // one's square, so both cases recalculate everything.
    if (!m_bMaskWasInactive && m_uDabCount == 1) {
        CalcResult(m_LastDab);
    } else {
        SSePa_BrushDab whole;
        whole.Reset();
        CalcResult(whole);
    }
    m_iBlockState = eBlockNone;
    return true;
}

// ---- Pick and fill

void CSePa_Painter::BeginPickBlock()
{
    painterBeginBlock(eModePick, eBlockPick, "CSePa_Painter::BeginPickBlock()",
                      "CSePa_Painter::BeginPickBlock() -> Mask needs to be anabled.");
}

// A preview goes to the overlay mask and needs neither an open block nor a selected mask. A real
// pick writes to the selected mask and needs both.
void CSePa_Painter::Pick(const QPoint &imagePos, bool preview)
{
    if (m_iMode != eModePick)
        return;
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    if (!preview && (m_iBlockState != eBlockPick || !masks.IsMaskSelected()))
        return;
    TSePa_MaskBuffer &target = preview ? masks.GetOverlayMask() : masks.GetMask(masks.GetSelectedMask());
    if (!target.HasData())
        return;
    int width = 0, height = 0;
    const uint16_t *image = painterCurrentImage(&width, &height);
    if (!image)
        return;
    // The pick reads the image with the mask's size: both must agree.
    const bool inside = imagePos.x() >= 0 && imagePos.y() >= 0 && imagePos.x() < width && imagePos.y() < height;
    if (inside && target.Width() == width && target.Height() == height) {
        // In a preview the selected mask may be none, so the host has to supply brush settings for
        // that case too.
        const SSePa_PaintSettings brush = m_Host.GetBrushSettings(masks.GetSelectedMask());
        MP_UI_CreateMaskAtPos(brush.iPickMode, preview ? 0 : 1, imagePos.x(), imagePos.y(), width, height,
                              target.HandleClearPolicy(), image, brush.fTolerance);
        if (preview) {
            masks.SetOverlayMaskPainted();
        } else {
            // A pick can change the mask anywhere, so it is reported with a reset dab instead of
            // an area.
            SSePa_BrushDab whole;
            whole.Reset();
            masks.SetSelectedMaskPainted(whole);
        }
    } else if (!inside && preview) {
        // Takes away the old preview once the cursor leaves the image. A cursor inside the image
        // with a mask of another size changes nothing.
        masks.ClearOverlayMask();
    }
}

bool CSePa_Painter::painterEndBlock(int mode, int state, const char *name)
{
    // Mode and block state must both fit, so an End call without its Begin, or a second one,
    // returns false without recalculating.
    if (m_iMode != mode || m_iBlockState != state)
        return false;
    std::printf("%s\n", name);
    std::fflush(stdout);
    SSePa_BrushDab whole;
    whole.Reset();
    // Recalculates the whole picture even if no pick or fill took place in the block; unlike
    // EndDrawBlock, nothing is counted here.
    CalcResult(whole);
    m_iBlockState = eBlockNone;
    return true;
}

bool CSePa_Painter::EndPickBlock()
{
    return painterEndBlock(eModePick, eBlockPick, "CSePa_Painter::EndPickBlock()");
}

void CSePa_Painter::BeginFillBlock()
{
    painterBeginBlock(eModeFill, eBlockFill, "CSePa_Painter::BeginFillBlock()",
                      "CSePa_Painter::BeginFillBlock() -> Mask needs to be anabled.");
}

// Fills from a position in the selected mask, with the brush opacity as the level; needs a block
// opened by BeginFillBlock.
void CSePa_Painter::Fill(const QPoint &imagePos)
{
    if (m_iMode != eModeFill || m_iBlockState != eBlockFill)
        return;
    CSePa_MaskContainer &masks = m_Host.GetMaskContainer();
    if (!masks.IsMaskSelected())
        return;
    TSePa_MaskBuffer &mask = masks.GetMask(masks.GetSelectedMask());
    int width = 0, height = 0;
    // The image is consulted only for its size; the fill itself works on the mask alone.
    if (!mask.HasData() || !painterCurrentImage(&width, &height))
        return;
    const SSePa_PaintSettings brush = m_Host.GetBrushSettings(masks.GetSelectedMask());
    const int level = Helper::Interpolate(quint16(0), quint16(65535), brush.fOpacity);
    // Checked against both sizes because mask and image may differ: the image decides whether the
    // position is valid, the mask whether it can be written.
    if (imagePos.x() >= 0 && imagePos.y() >= 0 && imagePos.x() < width && imagePos.y() < height &&
        imagePos.x() < mask.Width() && imagePos.y() < mask.Height()) {
        MP_UI_FillMaskAtPos(imagePos.x(), imagePos.y(), mask.Width(), mask.Height(), mask.HandleClearPolicy(),
                            level);
        SSePa_BrushDab whole;
        whole.Reset();
        masks.SetSelectedMaskPainted(whole);
    } else {
        // The mask is neither changed nor reported as painted, and the block stays open for
        // another try.
        std::printf("CSePa_Painter::Fill() -> Position isn't within image.\n");
        std::fflush(stdout);
    }
}

bool CSePa_Painter::EndFillBlock()
{
    return painterEndBlock(eModeFill, eBlockFill, "CSePa_Painter::EndFillBlock()");
}
