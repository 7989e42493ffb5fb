#pragma once
// One operator of a post-processing stack and its parameter records. The layout and the
// value encoding are shared by the operator catalogue, the preset files and the
// pipeline: parameter record i of an entry becomes parameter row p[i] of the engine's
// MP_Params when the operator runs.

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>

// Kinds of parameter records, numbered as stored in preset files.
enum EPPParameterType : uint32_t {
    eSLIDER = 0, // [0] relative slider position 0..1
    ePOS = 1,    // [0] x, [1] y
    eSPLINE = 2, // six curve points as x, y pairs
    eCOLOR = 3,  // [0], [1] wheel position, [2..4] red, green, blue
    eLINE = 4,   // [0] x1, [1] y1, [2] x2, [3] y2
    eCOMBO = 5,  // layer effect: [0] blend-mode code, [1] opacity in percent
    eGEO = 6,    // 32 geometry sets of 8 values; entry 8k is the direction of set k (0 unused)
};

constexpr int PP_PARAMETER_VALUES = 256;

// Holds the values of a record of the given kind to what its control can set: a slider's
// fraction, a point's and a line's coordinates, curve points and colours within 0..1, a
// layer effect's blend-mode code within 0..1000 and its opacity within 0..100 %. NaN
// takes the lower end. Geometry sets may lie partly off the picture, and the geometry
// preparation takes any value: they stay as they are. Returns how many values changed.
inline int PP_HoldToControlRange(uint32_t kind, float *values)
{
    int changed = 0;
    const auto hold = [&changed, values](int first, int end, float lowest, float highest) {
        for (int i = first; i < end; ++i) {
            const float v = values[i];
            const float held = v >= lowest ? std::min(v, highest) : lowest;
            if (!(held == v))
                ++changed;
            values[i] = held;
        }
    };
    switch (kind) {
    case eSLIDER:
        hold(0, 1, 0.0f, 1.0f);
        break;
    case ePOS:
        hold(0, 2, 0.0f, 1.0f);
        break;
    case eSPLINE:
        hold(0, 12, 0.0f, 1.0f);
        break;
    case eCOLOR:
        hold(0, 5, 0.0f, 1.0f);
        break;
    case eLINE:
        hold(0, 4, 0.0f, 1.0f);
        break;
    case eCOMBO:
        hold(0, 1, 0.0f, 1000.0f);
        hold(1, 2, 0.0f, 100.0f);
        break;
    default:
        break;
    }
    return changed;
}

struct SPPParameter {
    uint32_t eType = eSLIDER;
    float pfValues[PP_PARAMETER_VALUES] = {};
};

// Operator categories of the catalogue's "type" attribute.
enum EPPOperatorType : int32_t {
    ePP_TONEMAPPING = 0,
    ePP_ENHANCE = 1,
    ePP_GEOMETRY = 2,
    ePP_EXPOSURE = 3,
    ePP_COLOR = 4,
    ePP_SMOOTH = 5,
    ePP_ARTWORK = 6,
    ePP_MASK = 7,
};

struct SPPOperator {
    QString Kernel;        // MP_calcPixel..., the key by which the operator runs
    uint32_t uiId = 0;     // qHash(Kernel); in memory only
    QString Name;          // shown in the progress window while the operator runs
    int32_t eType = 0;
    bool bActive = true;
    int32_t iprecalcSmooth = 0; // > 0: a softening run precedes the operator
    bool bReadBWPoint = false;  // the operator needs the image's luminance range
    bool bCalcBW = false;       // an end-point stretch follows the operator
    bool bCalcGradation = false;
    bool bPano = false;
    QVarLengthArray<SPPParameter, 256> Parameters;
};

// The operator id of a kernel, as the catalogue and the preset files compute it.
inline uint32_t PP_OperatorId(const QString &kernel)
{
    return uint32_t(qHash(kernel));
}
