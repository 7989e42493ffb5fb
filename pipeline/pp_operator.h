#pragma once
// One operator of a post-processing stack and its parameter records. The layout and the
// value encoding are shared by the operator catalogue, the preset files and the
// pipeline: parameter record i of an entry becomes parameter row p[i] of the engine's
// MP_Params when the operator runs.

#include <QHash>
#include <QString>
#include <QVarLengthArray>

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
