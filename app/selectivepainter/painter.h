#pragma once
// The painter: the brush, the pick and the fill of the selective painter, and the
// calculation block that carries every mask and its settings to the local-effects
// composite.
//
// Each tool works in blocks: a block begins at the mouse press with one undo step of the
// selected mask, changes the mask, and ends at the release with a recalculation of the
// painter's result image (its copy of the current image with every active layer applied).
// A single brush dab recalculates only its square; anything larger the whole image.
//
// The block holds no ownership: its pointers lead into the mask and image containers and
// into the images of the main window, so every user prepares it again before use.

#include "foundation/Helper/image_buffers.h"
#include "masks/sp_effects.h"
#include "selectivepainter/brush_dab.h"
#include "selectivepainter/paint_param.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>

class CSePa_ImageContainer;
class CSePa_MaskContainer;
class CSePa_MaskDescription;
class IMainWindowHooks;

// What the painter reaches through its window.
class ISePa_PainterHost
{
public:
    virtual ~ISePa_PainterHost() = default;
    virtual CSePa_MaskContainer &GetMaskContainer() = 0;
    virtual CSePa_ImageContainer &GetImageContainer() = 0;
    // The slot index shown at a position of a type's mask list (its display order); -1
    // when the position shows none.
    virtual int GetSubTypeIndex(int type, int position) const = 0;
    // The brush settings of a mask slot.
    virtual SSePa_PaintSettings GetBrushSettings(const CSePa_MaskDescription &mask) = 0;
    // The colour masks and brush stamps are drawn in.
    virtual QColor GetMaskColor() const = 0;
};

class CSePa_Painter : public QObject
{
    Q_OBJECT
public:
    enum EPaintMode {
        eModeNone = 0,
        eModeAdd = 1,
        eModeAddClip = 2,
        eModeSubtract = 3,
        eModeSubtractClip = 4,
        eModeSmooth = 5,
        eModePick = 6,
        eModeFill = 8,
    };
    enum EBlockState { eBlockNone = 0, eBlockDraw = 1, eBlockPick = 2, eBlockFill = 4 };

    // The main window's images come from hooks; null takes the program's main window.
    CSePa_Painter(ISePa_PainterHost &host, QObject *parent = nullptr, IMainWindowHooks *images = nullptr);
    ~CSePa_Painter() override;

    // Every field off: no sizes, no pointers, the brush centre (-1, -1), every texture -1.
    static void ResetParams(SPEffectParams &params);

    // Before every showing: the block prepared for the pipeline, then the painting state,
    // the dab and the block reset, and the result image made a copy of the current image.
    // Throws CSePa_ExceptionMasksNotAvailable when the masks are not available and
    // Helper::CExceptionInvalidImageMetric when the series and current images are missing
    // or differ in size.
    void Init(int allowedTypes);
    // Frees the result image and the stamp (the end of a showing).
    void ReleaseImages();

    void SetActive(int mode, int dataId);
    int GetMode() const { return m_iMode; }
    int GetDataId() const { return m_iDataId; }
    int GetBlockState() const { return m_iBlockState; }
    int GetAllowedTypes() const { return m_iAllowedTypes; }
    quint32 GetDabCount() const { return m_uDabCount; }

    // Fills the block from every mask and its settings; internal use adds the images
    // (the series image, the current image, the result image as destination).
    void PrepareData(bool internalUse);
    // Recalculates the result image: the dab's square when the dab is valid, else all.
    void CalcResult(const SSePa_BrushDab &dab);

    // The dab under the cursor in the brush modes (empty elsewhere or off the image).
    void PrepareDab(const QPoint &widgetPos, const QPoint &imagePos);
    const SSePa_BrushDab &GetCurrentDab() const { return m_CurrentDab; }

    void BeginDrawBlock();
    void PaintDab();
    // True when the block recalculated the result.
    bool EndDrawBlock();
    void BeginPickBlock();
    void Pick(const QPoint &imagePos, bool preview);
    bool EndPickBlock();
    void BeginFillBlock();
    void Fill(const QPoint &imagePos);
    bool EndFillBlock();

    // A new dab is committed only this far (1..5 image pixels) from the last one.
    bool IsDabDistanceReached(const QPoint &imagePos);
    int GetDabSpacing();

    const SPEffectParams &GetCalcParameters() const { return m_Params; }
    SPEffectParams &GetCalcParametersForUpdate() { return m_Params; }
    Helper::CRGB48Buffer &GetResultImage() { return m_ResultImage; }

signals:
    void SigUpdate(quint32 flags);
    void SigRestoreEditFocus();

private:
    bool painterBeginBlock(int mode, int state, const char *name, const char *inactiveLine);
    bool painterEndBlock(int mode, int state, const char *name);
    uint16_t *painterCurrentImage(int *width, int *height) const;
    IMainWindowHooks *painterImages() const;

    ISePa_PainterHost &m_Host;
    IMainWindowHooks *m_pImages = nullptr;
    int m_iMode = eModeNone;
    int m_iBlockState = eBlockNone;
    bool m_bMaskWasInactive = false;
    quint32 m_uDabCount = 0;
    int m_iAllowedTypes = 0;
    int m_iDataId = -1;
    QPoint m_LastDabPos = QPoint(-1, -1);
    SPEffectParams m_Params{};
    SSePa_BrushDab m_CurrentDab;
    // The dab last committed to the mask: a stroke of one dab recalculates its square,
    // which may lie away from the cursor's dab when the mouse moved less than the spacing.
    SSePa_BrushDab m_LastDab;
    Helper::CRGB48Buffer m_ResultImage;
    Helper::CARGB32Buffer m_StampBuffer;
    // What the stamp buffer shows: the engine's stamp of that generation in that colour; a
    // dab whose stamp did not change (only the position moved) keeps the drawing.
    bool m_bStampDrawn = false;
    uint64_t m_uStampGeneration = 0;
    QRgb m_StampColor = 0;
    // The part of the stamp buffer that may hold drawn pixels (left, top, right, bottom, end
    // exclusive; empty when all of it is transparent): a new stamp redraws this part and its
    // own box, and the rest stays transparent.
    int m_StampDrawnBox[4] = {0, 0, 0, 0};
};
