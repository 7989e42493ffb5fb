#pragma once
// How a result is cut, captioned and scaled when it leaves the program: the selection as
// fractions of the image, the aspect to keep, the help lines shown while choosing, the
// caption and the scale of the scale-and-save step. The crop window edits one of these
// and hands a copy back; the image writer and the crop of the exposure series read it.
// The records are plain values and are never stored in a file or a project.

#include "foundation/Helper/bounded_values.h"

#include <QMetaType>
#include <QString>

// The aspect ratio the selection keeps: one of 72 entries (free, the image's own ratio, a
// ratio the user types, and 69 presets), as A:B with A the width part.
class CAspectRatio
{
public:
    enum ERatios {
        eFREE = 0,          // no ratio
        eFREE_AB_FIXED = 1, // the image's own ratio
        eFREE_AB = 2,       // a ratio typed by the user
        eFOTO_10x7,
        eFOTO_7x10,
        eFOTO_13x9,
        eFOTO_9x13,
        eFOTO_13x10,
        eFOTO_10x13,
        eFOTO_15x10,
        eFOTO_10x15,
        eFOTO_18x13,
        eFOTO_13x18,
        eFOTO_19x13,
        eFOTO_13x19,
        eFOTO_24x18,
        eFOTO_18x24,
        eFOTO_30x20,
        eFOTO_20x30,
        eMEDIUM_SMALLEST, // 19
        eMEDIUM_SMALLEST_UPRIGHT,
        eMEDIUM_CLASSIC,
        eMEDIUM_RECTANGULAR,
        eMEDIUM_RECTANGULAR_UPRIGHT,
        eMEDIUM_LARGE,
        eMEDIUM_LARGE_UPRIGHT,
        ePOCKET_FILM, // 26
        ePOCKET_FILM_UPRIGHT,
        eINSTAMATIC_FILM,
        eHALF_FRAME,
        eMINOX_FILM,
        eMINOX_FILM_UPRIGHT,
        ePORTRAIT_2x1, // 32
        ePORTRAIT_1x2,
        ePORTRAIT_3x2,
        ePORTRAIT_2x3,
        ePORTRAIT_4x3,
        ePORTRAIT_3x4,
        eDIN_A4, // 38
        eDIN_A4_UPRIGHT,
        eDIN_B4,
        eDIN_B4_UPRIGHT,
        eDIN_C4,
        eDIN_C4_UPRIGHT,
        eDIN_D4,
        eDIN_D4_UPRIGHT,
        eGOLDEN_SECTION, // 46
        eGOLDEN_SECTION_UPRIGHT,
        ePOSTCARD, // 48
        ePOSTCARD_UPRIGHT,
        ePOSTCARD_LARGE,
        ePOSTCARD_LARGE_UPRIGHT,
        ePOSTCARD_US,
        ePOSTCARD_US_UPRIGHT,
        ePOSTCARD_US_LARGE,
        ePOSTCARD_US_LARGE_UPRIGHT,
        eMONITOR_3x2, // 56
        eMONITOR_2x3,
        eMONITOR_4x3,
        eMONITOR_3x4,
        eMONITOR_5x3,
        eMONITOR_3x5,
        eMONITOR_5x4,
        eMONITOR_4x5,
        eMONITOR_16x9,
        eMONITOR_9x16,
        eMONITOR_16x10,
        eMONITOR_10x16,
        eMONITOR_17x10,
        eMONITOR_10x17,
        eMONITOR_25x16,
        eMONITOR_16x25,
        eRATIO_COUNT // 72
    };

    static constexpr float kMinTerm = 1.0f;
    static constexpr float kMaxTerm = 999.99f;

    CAspectRatio();

    // Stores a and b held to 1..999.99 and the id.
    void Set(float a, float b, int id);
    // Takes the ratio of entry id (the image's own for eFREE_AB_FIXED); an id outside the
    // table leaves fA = fB = -1 and the id as it was.
    void SetRatio(int id);

    // The entry's label: translation keys joined by SpaceToken(), translated part by part
    // in the context "CCropTopControls" when shown.
    static const QString &Label(int id);
    static QString TranslatedLabel(int id);
    static const QString &SpaceToken();
    // The combo box shows a separator before this entry.
    static bool HasSeparatorBefore(int id);
    // Reads an id back from a combo entry's item data; 0 when it holds none.
    static int IdFromVariant(const QVariant &data);

    int eRatio = eFREE;
    float fUserA = 1.0f; // the image's own ratio, its smaller side 1
    float fUserB = 1.0f;
    float fA = 1.0f;
    float fB = 1.0f;
};

Q_DECLARE_METATYPE(CAspectRatio::ERatios)

struct SCropData {
    SCropData();
    // Every field to its reset value; the image's own ratio (fUserA:fUserB) is kept.
    void Reset();

    // The selection as the fractions (left, top, right, bottom) of the image, with the
    // range 0..1 on every edge.
    void SetCrop(float left, float top, float right, float bottom);

    bool bCropUsed = false;
    Helper::CBoundedRectF rectCrop;
    float fAspect = -1.0f;      // width / height kept; not above 0 is free
    float fHelperRatio = -1.0f; // 0.381966 golden section and spiral, 1/3 thirds
    bool bEnableCenter = false;
    bool bCenterCrop = false;
    bool bHelperFlipX = false;
    bool bHelperFlipY = false;
    int iHelperMode = 0; // 0 none, 1 lines at fHelperRatio, 2 golden spiral
    CAspectRatio aspectRatio;
    bool bTextBottom = true;
    bool bTextBackground = false;
    bool bScaleUsed = false;
    float fScaleFactor = 1.0f;
    int iScalePreset = -1;
    int iSourceWidth = -1; // the cropped full-size image
    int iSourceHeight = -1;
    int iTargetWidth = -1; // the saved image; below 1 means no scaling
    int iTargetHeight = -1;
    int iUserWidth = -1;
    int iUserHeight = -1;
    int iTextSize = 1; // 0 small, 1 medium, 2 large
    QString strText;   // empty: no caption
    QString strFont = QStringLiteral("Arial");
};

struct SCropWindowResult {
    // False only when the dialog ended accepted.
    bool bCancelled = true;
    SCropData cropData;
};

// A rectangle of image pixels; right and bottom are exclusive.
struct SCropRect {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The selection of crop in pixels of a width x height image: each product in single
// precision, truncated and held inside the image, then narrowed about its centre to
// fAspect when one is set (within 0.001 of 1 square on the shorter side) and shifted
// back into the image; with the image's own ratio (eFREE_AB_FIXED) the ratio is that of
// width x height itself, so that the whole image stays whole. A description that leaves
// less than one pixel on a side (edges that are not numbers, crossed or outside the
// image) stands for the whole image, so a description from elsewhere never yields an
// empty or inverted rectangle. Empty only for an empty image.
SCropRect CalcCropRect(const SCropData &crop, int width, int height);

// Whether the save action hands the record to the writer: a crop, a caption or a scale.
bool CropDataHasWork(const SCropData &crop);
