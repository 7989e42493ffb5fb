#pragma once
// The settings of one colour layer: which source colours it selects (a hue range, a
// saturation range, a value threshold, a softness and an invert switch) and where it
// moves them (a destination hue, saturation and value with two contrasts). Hues are
// fractions of a turn (0 red); a hue range whose minimum lies above its maximum wraps
// through red. Positions are relative image positions (0..1) of the picked pixel,
// (-1, -1) for none.

#include <QPointF>

class QColor;
class QSettings;

namespace ColorModule
{

// The bits of every SigUpdate(uint) / OnUpdate(uint) of the colour module: what the
// module window refreshes.
enum UpdateFlag : unsigned {
    kUpdateResult = 1,       // recalculate the result image
    kUpdateViewPicture = 2,  // rebuild the zoom view's picture
    kUpdateViewRepaint = 4,  // repaint the zoom view
    kUpdateOverview = 8,     // rebuild the overview picture
    kUpdateLayerWheel = 16,  // rebuild the open layer's colour-wheel pictures
    kUpdateHistogram = 32,   // rebuild the histogram picture
    kUpdateMaskOverlay = 64, // rebuild the zoom view's mask overlay
    kUpdateViewWheel = 128,  // rebuild the zoom view's colour wheel
};

// A hue moved into 0..1 by whole turns (exactly 1 is 0 again); a NaN becomes 0.
float WrapHue(float hue);

} // namespace ColorModule

struct SColorLayerData {
    SColorLayerData() { Init(); }

    bool m_bActive;
    bool m_bSrcFirstSet;
    bool m_bDstFirstSet;
    bool m_bShowModifiedMask;
    bool m_bShowSrcBaseCtrls;
    QPointF m_pntSrcImagePosRel;
    QPointF m_pntDstImagePosRel;
    // The colour settings: the invert flag and the 19 floats below.
    bool m_bInverted;
    float m_fSrcHue;
    float m_fSrcHueMin;
    float m_fSrcHueMax;
    float m_fSrcHueReset;
    float m_fSrcSat;
    float m_fSrcSatMin; // 0.1..1
    float m_fSrcSatMax; // 0.1..1
    float m_fSrcSatReset;
    float m_fSrcVal;
    float m_fSrcValReset;
    float m_fSrcSoftness;
    float m_fDstHue;
    float m_fDstHueReset;
    float m_fDstSat;
    float m_fDstSatReset;
    float m_fDstVal;
    float m_fDstValReset;
    float m_fDstSatContrast; // 0.5 neutral
    float m_fDstValContrast; // 0.5 neutral

    // A new record: pure red as the source colour, the destination equal to the source.
    void Init();
    // The source range around (hue, saturation, value) with the given offsets of its ends.
    void SetSrcRange(float hue, float saturation, float value, float hueMinOffset, float hueMaxOffset,
                     float satMinOffset, float satMaxOffset);
    void SetSrcColor(const QColor &color, const QPointF &posRel);
    // Hue and saturation of the colour; the destination value stays.
    void SetDstColor(const QColor &color, const QPointF &posRel);
    // The hue and saturation centres after a range end moved.
    void UpdateSrcCenter();
    float GetSrcHueLowerWidth() const;
    float GetSrcHueUpperWidth() const;
    bool ColorsEqual(const SColorLayerData &other) const;
    // The 25 members as keys of the current group of `settings`. Load keeps a member's
    // value where its key is missing and holds every value to its range.
    void Save(QSettings &settings) const;
    void Load(QSettings &settings);
};
