// The painter over tiny images: the calculation block filled from the masks and their
// settings (display order, ranges, inactive and never-enabled slots, the composite
// background), the result recalculated in a dab's square or in full, and the draw, pick and
// fill blocks with one undo step each.

#include "selectivepainter/painter.h"

#include "core/image_conversion.h"
#include "masks/brush_paint.h"

#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/type_param.h"

#include "../foundation/fake_main_window.h"

#include "foundation/main_window_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace painter_test
{

using Desc = CSePa_MaskDescription;

// The main window's two images: the series image and the current image, mid grey.
class PainterFakeImages : public IMainWindowHooks
{
public:
    PainterFakeImages(int width, int height) { Resize(width, height, width, height); }
    QWidget *MainWindowWidget() override { return nullptr; }
    QAction *InfoAction() override { return nullptr; }
    void Resize(int width, int height, int seriesWidth, int seriesHeight)
    {
        m_Width = width;
        m_Height = height;
        m_SeriesWidth = seriesWidth;
        m_SeriesHeight = seriesHeight;
        m_Current.assign(size_t(width) * size_t(height) * 3, 20000);
        m_Series.assign(size_t(seriesWidth) * size_t(seriesHeight) * 3, 30000);
    }
    uint16_t *GetCurrentImage(int *width, int *height) const override
    {
        *width = m_Width;
        *height = m_Height;
        return const_cast<uint16_t *>(m_Current.data());
    }
    uint16_t *GetSeriesImage(int *width, int *height) const override
    {
        *width = m_SeriesWidth;
        *height = m_SeriesHeight;
        return const_cast<uint16_t *>(m_Series.data());
    }

private:
    int m_Width = 0, m_Height = 0, m_SeriesWidth = 0, m_SeriesHeight = 0;
    std::vector<uint16_t> m_Current, m_Series;
};

// The window's share: created containers, a display order per type and one brush.
class PainterFakeHost : public ISePa_PainterHost
{
public:
    CSePa_MaskContainer masks;
    CSePa_ImageContainer images;
    std::vector<int> order[6]; // slot index per display position; empty: the slot order
    SSePa_PaintSettings brush;

    CSePa_MaskContainer &GetMaskContainer() override { return masks; }
    CSePa_ImageContainer &GetImageContainer() override { return images; }
    int GetSubTypeIndex(int type, int position) const override
    {
        const std::vector<int> &list = order[type];
        if (list.empty())
            return position < int(Desc::sGetNumSubTypes(type)) ? position : -1;
        return position < int(list.size()) ? list[size_t(position)] : -1;
    }
    SSePa_PaintSettings GetBrushSettings(const CSePa_MaskDescription &) override { return brush; }
    QColor GetMaskColor() const override { return color; }
    QColor color = Qt::red;
};

class Painter : public testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    template <typename F> static std::string Printed(F &&action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    void SetUp() override
    {
        m_Host.brush.iBrushSize = 8;
        m_Host.brush.fSizeFraction = 8.0f / 1414.0f;
        m_Host.brush.fOpacity = 1.0f;
        m_Host.brush.fTolerance = 0.5f;
        Printed([&] {
            m_Host.masks.tCreateMasks(QSize(kWidth, kHeight));
            m_Host.masks.SetAvailable();
            m_Host.images.tCreateImages(QSize(kWidth, kHeight));
            m_Host.images.Init();
            m_Painter.Init(-1);
        });
    }

    static Desc Slot(int type, int slot) { return Desc(type, Desc::sGetSubType(type, slot)); }

    // Activates a mask with every value at `value`.
    TSePa_MaskBuffer &Activate(const Desc &mask, quint16 value, float intensity = 1.0f)
    {
        TSePa_MaskBuffer &buffer = m_Host.masks.GetMask(mask);
        EXPECT_TRUE(buffer.HasData());
        quint16 *data = buffer.HandleClearPolicy();
        std::fill(data, data + size_t(buffer.Width()) * size_t(buffer.Height()), value);
        buffer.GetParam()->bActive = true;
        buffer.GetParam()->fIntensityRel = intensity;
        return buffer;
    }

    void Select(const Desc &mask)
    {
        Printed([&] { m_Host.masks.OnSelectMask(mask); });
    }

    std::vector<uint16_t> Result()
    {
        Helper::CRGB48Buffer &result = m_Painter.GetResultImage();
        const uint16_t *data = result.HandleClearPolicy();
        return data ? std::vector<uint16_t>(data, data + size_t(kWidth) * size_t(kHeight) * 3)
                    : std::vector<uint16_t>();
    }
    static bool Changed(const std::vector<uint16_t> &before, const std::vector<uint16_t> &after, int x, int y)
    {
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
        return before[at] != after[at] || before[at + 1] != after[at + 1] || before[at + 2] != after[at + 2];
    }

    static SSePa_BrushDab Dab(QPoint imagePos, float scale)
    {
        SSePa_BrushDab dab;
        dab.Set(QPoint(0, 0), imagePos, int(scale * 1414.0f), scale, QImage(1, 1, QImage::Format_ARGB32));
        return dab;
    }

    PainterFakeImages m_Images{kWidth, kHeight};
    PainterFakeHost m_Host;
    CSePa_Painter m_Painter{m_Host, nullptr, &m_Images};
};

TEST_F(Painter, TheBlockCarriesEveryGroupInItsOrderWithTheSettingsMappedToTheirRanges)
{
    CSePa_MaskContainer &masks = m_Host.masks;

    // Effects: an active one points at its plane; an inactive one has no plane but its
    // opacity and smart mode; slots 7, 12 and 14 stay off even when marked active.
    TSePa_MaskBuffer &expose = Activate(Desc(0, 2), 65535, 0.75f);
    masks.GetTypeParam(Desc(0, 2)).bSTD_SmartMode = true;
    masks.GetMaskParam(Desc(0, 6)).fIntensityRel = 0.25f;
    masks.GetTypeParam(Desc(0, 6)).bSTD_SmartMode = true;
    for (int never : {7, 12, 14})
        masks.GetMaskParam(Desc(0, never)).bActive = true;

    // Composite: displayed as slots 2, 0, 1; slot 2 holds an image, slot 0 has none and
    // takes the background. Odd relative values are held to their ranges.
    m_Host.order[Desc::eComposite] = {2, 0, 1};
    TSePa_MaskBuffer &composite2 = Activate(Slot(1, 2), 40000);
    TSePa_MaskBuffer &composite0 = Activate(Slot(1, 0), 40000);
    m_Host.images.GetImage(2).GetParam()->bOccupied = true;
    SSePa_TypeParam &com = masks.GetTypeParam(Slot(1, 2));
    com.fCOM_ZoomRel = 0.25f;
    com.fCOM_LuminanceRel = 2.0f;
    com.fCOM_ScrollHRel = std::numeric_limits<float>::quiet_NaN();
    com.fCOM_AspectRel = -1.0f;
    com.iCOM_OriginalWidth = 123;
    com.bCOM_Tiling = true;
    masks.GetMaskParam(Slot(1, 2)).iLayerFX = 3;

    // Texture: displayed in reverse; its settings mapped, no texture chosen keeps -1.
    for (int i = 0; i < 16; ++i)
        m_Host.order[Desc::eTexture].push_back(15 - i);
    TSePa_MaskBuffer &texture15 = Activate(Slot(2, 15), 1000);
    SSePa_TypeParam &txt = masks.GetTypeParam(Slot(2, 15));
    txt.fTXT_SpecularityRel = 0.5f;
    txt.fTXT_ScaleRel = 1.0f;
    txt.fTXT_ContrastRel = 0.25f;
    txt.iTXT_TextureQuality = 2;

    // Colour filters keep their slot order whatever the host's list says.
    m_Host.order[Desc::eColorFilter] = {3, 2, 1, 0};
    TSePa_MaskBuffer &filter1 = Activate(Slot(4, 1), 500);

    // Colorize: its colour as 0..1 components, its three values copied unchanged.
    m_Host.order[Desc::eColorize] = {4};
    Activate(Slot(5, 4), 700);
    SSePa_TypeParam &col = masks.GetTypeParam(Slot(5, 4));
    col.ColCOLORIZE_DstColor = QColor(255, 0, 51);
    col.fCOLORIZE_Luminance = 7.5f;

    const std::string log = Printed([&] { m_Painter.PrepareData(false); });
    EXPECT_NE(log.find("CSePa_Painter::PrepareData() -> Prepared for external use."), std::string::npos);
    const SPEffectParams &p = m_Painter.GetCalcParameters();

    EXPECT_EQ(p.mask_width, uint32_t(kWidth));
    EXPECT_EQ(p.mask_height, uint32_t(kHeight));
    EXPECT_EQ(p.source, nullptr);
    EXPECT_EQ(p.destination, nullptr);
    EXPECT_EQ(p.unprocessed, nullptr);
    EXPECT_EQ(p.out_width, 0u);
    EXPECT_EQ(p.brush_x, -1);

    EXPECT_EQ(p.effect_mask[2], expose.HandleClearPolicy());
    EXPECT_EQ(p.effect_active[2], 1);
    EXPECT_FLOAT_EQ(p.effect_opacity[2], 0.75f);
    EXPECT_EQ(p.effect_smart[2], 1);
    EXPECT_EQ(p.effect_mask[6], nullptr);
    EXPECT_EQ(p.effect_active[6], 0);
    EXPECT_FLOAT_EQ(p.effect_opacity[6], 0.25f);
    EXPECT_EQ(p.effect_smart[6], 1);
    for (int never : {7, 12, 14}) {
        EXPECT_EQ(p.effect_mask[never], nullptr) << never;
        EXPECT_EQ(p.effect_active[never], 0) << never;
    }

    EXPECT_EQ(p.composite_mask[0], composite2.HandleClearPolicy());
    EXPECT_EQ(p.composite_image[0], m_Host.images.GetImage(2).HandleClearPolicy());
    EXPECT_EQ(p.composite_mask[1], composite0.HandleClearPolicy());
    EXPECT_EQ(p.composite_image[1], m_Host.images.GetBackground().HandleClearPolicy());
    EXPECT_NE(p.composite_image[1], nullptr);
    EXPECT_EQ(p.composite_mask[2], nullptr) << "slot 1 is inactive";
    EXPECT_EQ(p.composite_image[2], nullptr) << "an inactive composite takes no image";
    EXPECT_EQ(p.composite_active[2], 0);
    EXPECT_FLOAT_EQ(p.composite_zoom[0], 0.75f);
    EXPECT_FLOAT_EQ(p.composite_luminance[0], 1.9f);
    EXPECT_FLOAT_EQ(p.composite_scroll_h[0], -1.0f);
    EXPECT_FLOAT_EQ(p.composite_aspect[0], 0.1f);
    EXPECT_EQ(p.composite_width[0], 123);
    EXPECT_EQ(p.composite_tiling[0], 1);
    EXPECT_EQ(p.composite_layer_fx[0], 3);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(p.composite_active[i], 0) << "no slot is listed at position " << i;

    EXPECT_EQ(p.texture_mask[0], texture15.HandleClearPolicy());
    EXPECT_EQ(p.texture_active[0], 1);
    EXPECT_EQ(p.texture_index[0], -1);
    EXPECT_EQ(p.texture_quality[0], 2);
    EXPECT_FLOAT_EQ(p.texture_specularity[0], 128.5f);
    EXPECT_FLOAT_EQ(p.texture_scale[0], 20.0f);
    EXPECT_FLOAT_EQ(p.texture_contrast[0], -0.5f);
    EXPECT_EQ(p.texture_active[15], 0);

    EXPECT_EQ(p.filter_mask[1], filter1.HandleClearPolicy());
    EXPECT_EQ(p.filter_active[1], 1);
    EXPECT_EQ(p.filter_active[2], 0);

    EXPECT_EQ(p.colorize_active[0], 1);
    EXPECT_FLOAT_EQ(p.colorize_red[0], 1.0f);
    EXPECT_FLOAT_EQ(p.colorize_green[0], 0.0f);
    EXPECT_FLOAT_EQ(p.colorize_blue[0], 0.2f);
    EXPECT_FLOAT_EQ(p.colorize_luminance[0], 7.5f);
    EXPECT_EQ(p.colorize_active[1], 0);
}

TEST_F(Painter, InternalUseTakesTheImagesOnlyWhenTheirSizesAgree)
{
    Printed([&] { m_Painter.PrepareData(true); });
    const SPEffectParams &p = m_Painter.GetCalcParameters();
    int width = 0, height = 0;
    EXPECT_EQ(p.source, m_Images.GetCurrentImage(&width, &height));
    EXPECT_EQ(p.unprocessed, m_Images.GetSeriesImage(&width, &height));
    EXPECT_EQ(p.destination, m_Painter.GetResultImage().HandleClearPolicy());
    EXPECT_EQ(p.out_width, uint32_t(kWidth));
    EXPECT_EQ(p.out_height, uint32_t(kHeight));

    // The series image of another size: no images, and the calculation is refused
    // without touching the result.
    Activate(Desc(0, 2), 65535);
    const std::vector<uint16_t> before = Result();
    m_Images.Resize(kWidth, kHeight, kWidth, kHeight - 1);
    std::string log = Printed([&] { m_Painter.PrepareData(true); });
    EXPECT_NE(log.find("Prepared for internal use."), std::string::npos);
    EXPECT_EQ(p.source, nullptr);
    EXPECT_EQ(p.destination, nullptr);
    EXPECT_EQ(p.out_width, 0u);
    log = Printed([&] { m_Painter.CalcResult(SSePa_BrushDab()); });
    EXPECT_NE(log.find("CSePa_Painter::CalcResult() -> Calculation: MP_ZEROPOINTER"), std::string::npos) << log;
    EXPECT_EQ(Result(), before);

    // A current image that grew since the start would be written past the result's end.
    m_Images.Resize(kWidth + 8, kHeight, kWidth + 8, kHeight);
    Printed([&] { m_Painter.PrepareData(true); });
    EXPECT_EQ(p.destination, nullptr);
}

TEST_F(Painter, ADabRecalculatesItsSquareAndAnEmptyDabTheWholeImage)
{
    Activate(Desc(0, 2), 65535); // Expose everywhere
    const std::vector<uint16_t> start = Result();
    ASSERT_FALSE(start.empty());

    // A dab at the corner: a clipped square of half-side trunc(0.02 * 707) = 14.
    std::string log = Printed([&] { m_Painter.CalcResult(Dab(QPoint(0, 0), 0.02f)); });
    EXPECT_NE(log.find("Calculation: MP_SUCCESS"), std::string::npos) << log;
    const std::vector<uint16_t> corner = Result();
    EXPECT_TRUE(Changed(start, corner, 0, 0));
    EXPECT_TRUE(Changed(start, corner, 10, 10));
    for (const QPoint outside : {QPoint(20, 0), QPoint(0, 20), QPoint(30, 30), QPoint(kWidth - 1, kHeight - 1)})
        EXPECT_FALSE(Changed(start, corner, outside.x(), outside.y())) << outside.x() << "," << outside.y();

    Printed([&] { m_Painter.CalcResult(SSePa_BrushDab()); });
    const std::vector<uint16_t> whole = Result();
    for (const QPoint anywhere : {QPoint(0, 0), QPoint(30, 30), QPoint(kWidth - 1, kHeight - 1)})
        EXPECT_TRUE(Changed(start, whole, anywhere.x(), anywhere.y())) << anywhere.x() << "," << anywhere.y();
    EXPECT_EQ(m_Painter.GetCalcParameters().brush_x, -1);
}

TEST_F(Painter, TheDabSpacingFollowsTheBrushSize)
{
    const struct {
        int size;
        int spacing;
    } cases[] = {{0, 1}, {2, 1}, {8, 2}, {12, 3}, {20, 5}, {400, 5}};
    for (const auto &c : cases) {
        m_Host.brush.iBrushSize = c.size;
        EXPECT_EQ(m_Painter.GetDabSpacing(), c.spacing) << c.size;
    }
}

TEST_F(Painter, ADrawBlockCommitsDabsAndRecalculatesTheSquareOnlyForOneDabOnAnActiveMask)
{
    const Desc expose(0, 2);
    Select(expose);
    Printed([&] { m_Painter.SetActive(CSePa_Painter::eModeAdd, -1); });

    // A press without a dab on the image commits nothing.
    std::string log = Printed([&] {
        m_Painter.PrepareDab(QPoint(5, 5), QPoint(-1, -1));
        m_Painter.BeginDrawBlock();
        m_Painter.PaintDab();
        EXPECT_FALSE(m_Painter.EndDrawBlock());
    });
    EXPECT_NE(log.find("0 Brush(es) has/have been committed."), std::string::npos) << log;
    EXPECT_EQ(m_Painter.GetBlockState(), CSePa_Painter::eBlockNone);

    // One dab on an inactive mask activates it and recalculates everything.
    log = Printed([&] {
        m_Painter.PrepareDab(QPoint(5, 5), QPoint(20, 20));
        ASSERT_TRUE(m_Painter.GetCurrentDab().IsValid());
        m_Painter.BeginDrawBlock();
        m_Painter.PaintDab();
        EXPECT_TRUE(m_Painter.EndDrawBlock());
    });
    EXPECT_NE(log.find("Mask needs to be enabled."), std::string::npos) << log;
    EXPECT_NE(log.find("Brush area only: No"), std::string::npos) << log;
    EXPECT_TRUE(m_Host.masks.GetMaskParam(expose).bActive);
    EXPECT_GT(m_Host.masks.GetMask(expose).HandleClearPolicy()[20 * kWidth + 20], 0);

    // Now active: one dab recalculates its square only; two moves closer than the
    // spacing (2 for a diameter of 8) commit one dab.
    log = Printed([&] {
        m_Painter.PrepareDab(QPoint(5, 5), QPoint(40, 30));
        m_Painter.BeginDrawBlock();
        m_Painter.PaintDab();
        m_Painter.PrepareDab(QPoint(6, 5), QPoint(41, 30));
        m_Painter.PaintDab();
        EXPECT_EQ(m_Painter.GetDabCount(), 1u);
        EXPECT_TRUE(m_Painter.EndDrawBlock());
    });
    EXPECT_NE(log.find("Brush area only: Yes"), std::string::npos) << log;
    // The square is the committed dab's, not that of the cursor after it.
    EXPECT_EQ(m_Painter.GetCalcParameters().brush_x, 40);

    // Two dabs apart: the whole image.
    log = Printed([&] {
        m_Painter.PrepareDab(QPoint(5, 5), QPoint(10, 10));
        m_Painter.BeginDrawBlock();
        m_Painter.PaintDab();
        m_Painter.PrepareDab(QPoint(9, 5), QPoint(14, 10));
        m_Painter.PaintDab();
        EXPECT_TRUE(m_Painter.EndDrawBlock());
    });
    EXPECT_NE(log.find("2 Brush(es) has/have been committed."), std::string::npos) << log;
    EXPECT_NE(log.find("Brush area only: No"), std::string::npos) << log;

    // Each press took one undo step, the empty one too: an undo brings back the mask of
    // the last press.
    EXPECT_EQ(m_Host.masks.UndoCount(), 4);
    TSePa_MaskBuffer &mask = m_Host.masks.GetMask(expose);
    EXPECT_GT(mask.HandleClearPolicy()[10 * kWidth + 10], 0);
    Printed([&] { m_Host.masks.UndoRedo(0); });
    EXPECT_EQ(mask.HandleClearPolicy()[10 * kWidth + 10], 0);
    EXPECT_GT(mask.HandleClearPolicy()[30 * kWidth + 40], 0);
}

// Without edge detection the stamp depends on the brush alone: a dab that only moves keeps
// the drawn stamp, which is the drawing a fresh painter makes; another colour draws anew.
TEST_F(Painter, ADabThatOnlyMovesKeepsTheStampDrawing)
{
    Select(Desc(0, 2));
    Printed([&] { m_Painter.SetActive(CSePa_Painter::eModeAdd, -1); });
    const auto stampAt = [](CSePa_Painter &painter, QPoint at) {
        Printed([&] { painter.PrepareDab(QPoint(5, 5), at); });
        EXPECT_TRUE(painter.GetCurrentDab().IsValid());
        return painter.GetCurrentDab().Stamp.copy();
    };
    const QImage first = stampAt(m_Painter, QPoint(20, 20));
    ASSERT_FALSE(first.isNull());
    const QImage moved = stampAt(m_Painter, QPoint(30, 25));
    EXPECT_EQ(moved, first);

    CSePa_Painter fresh(m_Host, nullptr, &m_Images);
    Printed([&] {
        fresh.Init(-1);
        fresh.SetActive(CSePa_Painter::eModeAdd, -1);
    });
    EXPECT_EQ(stampAt(fresh, QPoint(30, 25)), moved) << "the kept drawing is what a new one gives";

    m_Host.color = Qt::blue;
    const QImage blue = stampAt(m_Painter, QPoint(30, 25));
    EXPECT_NE(blue, moved);
    EXPECT_EQ(blue, stampAt(fresh, QPoint(30, 25)));
}

// A new stamp redraws only its own box and the one drawn before it: after a larger stamp
// no pixel of the old drawing is left, and each drawing is the engine's whole stamp plane
// drawn in the mask colour.
TEST_F(Painter, ASmallerStampLeavesNothingOfTheLargerOneDrawnBefore)
{
    Select(Desc(0, 2));
    Printed([&] { m_Painter.SetActive(CSePa_Painter::eModeAdd, -1); });
    const struct {
        int size;
        float softness;
    } brushes[] = {{300, 1.0f}, {8, 0.0f}, {60, 0.5f}, {500, 0.0f}, {2, 0.0f}};
    for (const auto &brush : brushes) {
        m_Host.brush.iBrushSize = brush.size;
        m_Host.brush.fSizeFraction = float(brush.size) / 1414.0f;
        m_Host.brush.fSoftness = brush.softness;
        Printed([&] { m_Painter.PrepareDab(QPoint(5, 5), QPoint(20, 20)); });
        ASSERT_TRUE(m_Painter.GetCurrentDab().IsValid());
        QImage whole(MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE, QImage::Format_ARGB32);
        MP_MT_RenderMono16ToARGB32(MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE, 0, 0, MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE,
                                   MP_SPBRUSH_SIZE, MP_SPBRUSH_SIZE, MP_GetSPBrushShapeBuffer(),
                                   reinterpret_cast<uint32_t *>(whole.bits()), 1, 0.25f, 255, 0, 0);
        EXPECT_EQ(m_Painter.GetCurrentDab().Stamp, whole) << "brush " << brush.size;
    }
}

TEST_F(Painter, FillAndPickChangeTheSelectedMaskOrThePreviewOverlay)
{
    const Desc details(0, 8);
    Select(details);
    TSePa_MaskBuffer &mask = m_Host.masks.GetMask(details);

    // Fill: off the image only a log line, and the block still ends with a recalculation.
    Printed([&] { m_Painter.SetActive(CSePa_Painter::eModeFill, -1); });
    std::string log = Printed([&] {
        m_Painter.BeginFillBlock();
        m_Painter.Fill(QPoint(-1, -1));
        m_Painter.Fill(QPoint(kWidth, 0));
        EXPECT_TRUE(m_Painter.EndFillBlock());
    });
    EXPECT_NE(log.find("CSePa_Painter::Fill() -> Position isn't within image."), std::string::npos) << log;
    EXPECT_NE(log.find("CSePa_Painter::CalcResult() -> Calculation:"), std::string::npos) << log;
    EXPECT_FALSE(mask.GetParam()->bActive);
    Printed([&] {
        m_Painter.BeginFillBlock();
        m_Painter.Fill(QPoint(3, 3));
        EXPECT_TRUE(m_Painter.EndFillBlock());
    });
    EXPECT_TRUE(mask.GetParam()->bActive);
    // A flat mask fills from edge to edge.
    const quint16 filled = mask.HandleClearPolicy()[3 * kWidth + 3];
    EXPECT_GT(filled, 60000);
    EXPECT_EQ(mask.HandleClearPolicy()[0], filled);
    EXPECT_EQ(mask.HandleClearPolicy()[kWidth * kHeight - 1], filled);
    EXPECT_FALSE(m_Painter.EndFillBlock()) << "an end without a block changes nothing";

    // Pick preview: over the image the overlay fills, off the image it empties.
    Printed([&] { m_Painter.SetActive(CSePa_Painter::eModePick, -1); });
    TSePa_MaskBuffer &overlay = m_Host.masks.GetOverlayMask();
    Printed([&] { m_Painter.Pick(QPoint(10, 10), true); });
    EXPECT_TRUE(overlay.GetParam()->bOccupied);
    EXPECT_GT(overlay.HandleClearPolicy()[10 * kWidth + 10], 0);
    Printed([&] { m_Painter.Pick(QPoint(-1, 10), true); });
    EXPECT_FALSE(overlay.GetParam()->bOccupied);
    EXPECT_EQ(overlay.HandleClearPolicy()[10 * kWidth + 10], 0);

    // A pick outside a block changes nothing; inside one it commits to the mask.
    const int undoBefore = m_Host.masks.UndoCount();
    std::fill(mask.HandleClearPolicy(), mask.HandleClearPolicy() + kWidth * kHeight, quint16(0));
    Printed([&] { m_Painter.Pick(QPoint(10, 10), false); });
    EXPECT_EQ(mask.HandleClearPolicy()[10 * kWidth + 10], 0);
    Printed([&] {
        m_Painter.BeginPickBlock();
        m_Painter.Pick(QPoint(10, 10), false);
        EXPECT_TRUE(m_Painter.EndPickBlock());
    });
    EXPECT_GT(mask.HandleClearPolicy()[10 * kWidth + 10], 0);
    EXPECT_EQ(m_Host.masks.UndoCount(), undoBefore + 1);
}

} // namespace painter_test
