// The user's operator stack: every active operator in list order, with the runs its
// flags ask for around it (a softening run before, an end-point stretch after), the
// selection-mask workflow of the mask operators, the multi-run schedules of the noise
// reduction and tone-mapping operators, progress, and the upload and read-back flags
// that keep consecutive graphics-card runs on the card.

#include "post_processing.h"

#include "kernel_call.h"
#include "pipeline_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/kernel_info.h"
#include "core/option_bits_scope.h"
#include "core/params.h"
#include "core/types.h"
#include "masks/grey16_masks.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr const char *kSmoothKernel = "MP_calcPixelLocalContrast";
constexpr const char *kBWPointKernel = "MP_calcPixelbwpoint";
constexpr int kProgressStep = 5;

bool cpuOnly(const char *kernel)
{
    return MP_IsCPUOnlyKernel(kernel) != 0;
}

// v held to lowest..highest, NaN to lowest.
float stackClamped(float v, float lowest, float highest)
{
    return v >= lowest ? std::min(v, highest) : lowest;
}

void copyParameterRows(const SPPOperator &op, MP_Params &record)
{
    const int rows = std::min<int>(int(op.Parameters.size()), MP_MAX_PARAMETER);
    for (int i = 0; i < rows; ++i) {
        std::memcpy(record.p[i], op.Parameters[i].pfValues, sizeof(record.p[i]));
        // The operators take their controls' values within the ranges the controls give;
        // a stack from elsewhere (a preset written by hand, another version) may hold any.
        PP_HoldToControlRange(op.Parameters[i].eType, record.p[i]);
    }
}

void clearRows(MP_Params &record)
{
    std::memset(record.p, 0, sizeof(record.p));
}

void setRow(MP_Params &record, int row, const float *values)
{
    std::memcpy(record.p[row], values, sizeof(record.p[row]));
}

bool isHDKernel(const QByteArray &k)
{
    return k == "MP_calcPixelDeNoiseLumHD" || k == "MP_calcPixelDeNoiseHD";
}

// The second kernel of a UHD or U2HD noise reduction, with the first run's share of the
// progress range; null when the kernel is neither.
const char *ultraHDSecondKernel(const QByteArray &k, float *share)
{
    if (k == "MP_calcPixelDeNoiseLumUHD" || k == "MP_calcPixelDeNoiseUHD") {
        *share = 0.75f;
        return k == "MP_calcPixelDeNoiseLumUHD" ? "MP_calcPixelDeNoiseLumHD" : "MP_calcPixelDeNoiseHD";
    }
    if (k == "MP_calcPixelDeNoiseLumU2HD" || k == "MP_calcPixelDeNoiseU2HD") {
        *share = 0.85f;
        return k == "MP_calcPixelDeNoiseLumU2HD" ? "MP_calcPixelDeNoiseLumHD" : "MP_calcPixelDeNoiseHD";
    }
    return nullptr;
}

// Layer modes 37 to 42 survive into the first runs of a noise-reduction schedule; every
// other mode is applied by the last run only.
void keepOnlyPreservedLayerMode(float &mode)
{
    if (!(mode >= 37.0f && mode <= 42.0f))
        mode = 0.0f;
}

// One operator's runs with its progress window and its outer flags.
struct StackRun {
    uint16_t *image;
    uint16_t *unprocessed;
    int width;
    int height;
    bool thumbnail;
    float offset; // R
    float range;  // P
    bool upload;
    bool readBack;

    int run(const char *kernel, MP_Params &record, float runOffset, float runScale, bool up, bool back) const
    {
        if (thumbnail)
            return PP_RunKernel(kernel, width, height, image, image, &record, -1, 0.0f, 0.0f, up, back);
        return PP_RunKernel(kernel, width, height, image, image, &record, kProgressStep, runOffset, runScale, up, back);
    }
};

void runToneMapping(const char *kernel, MP_Params &A, const MP_Params &O, const StackRun &s)
{
    const int m = MP_UI_GetTonemappingMultiple();
    const int t = MP_UI_GetTM3d();
    const float S = s.range / float(2 * t + 21);
    const float a3 = std::max(A.p[3][0], A.p[4][0]);
    if (m > 0) {
        const float v = A.p[1][0];
        A.p[1][0] = v * (std::pow(v, 2.71f) + 1.0f - v);
    }
    s.run(kernel, A, s.offset, float(20 - m) * S, s.upload, t == 0 && m == 0 && s.readBack);

    const int optionBits = MP_UI_GetOptionBits();
    const bool f = optionBits != 0;
    {
        // The repeats run without the colour map, for this calculation only: the setting
        // stays as the user left it for every other one.
        const MP_OptionBitsScope withoutColourMap(0);
        for (int j = 0; j < m; ++j) {
            A.p[0][0] = 0.0f;
            A.p[1][0] = A.p[1][0] * 0.5f + 0.25f;
            A.p[3][0] = 0.0f;
            A.p[4][0] = 0.0f;
            setRow(A, 7, O.p[7]);
            s.run(kernel, A, s.offset + float(20 - m + j) * S, S, f, f || (j == m - 1 && t == 0 && s.readBack));
        }
    }

    for (int j = 1; j <= t; ++j) {
        A.p[0][0] = a3;
        A.p[1][0] = float(j) / ((1.7f - float(t - 2) / 18.0f) * float(t));
        setRow(A, 2, O.p[7]);
        s.run("MP_calcPixelSubSharpen", A, s.offset + float(18 + 2 * j) * S, S, f, f);
        setRow(A, 2, O.p[7]);
        s.run("MP_calcPixelSubDeNoiseAverage", A, s.offset + float(19 + 2 * j) * S, S, f, f);
    }
    if (t > 0) {
        setRow(A, 2, O.p[7]);
        s.run("MP_calcPixelSubSharpen", A, s.offset + float(2 * t + 21) * S, S, f, f || s.readBack);
    }
}

void runHD(const char *kernel, MP_Params &A, const StackRun &s)
{
    const auto B = std::make_unique<MP_Params>(A);
    keepOnlyPreservedLayerMode(A.p[3][0]);
    s.run(kernel, A, s.offset, 0.75f * s.range, s.upload, false);
    A = *B;
    A.p[0][0] = A.p[0][0] * 0.33333f;
    A.p[1][0] = A.p[1][0] * 0.5f;
    s.run(kernel, A, s.offset + 0.75f * s.range, 0.25f * s.range, false, s.readBack);
}

void runUltraHD(const char *first, const char *second, float share, MP_Params &A, const StackRun &s)
{
    const bool x = cpuOnly(first) != cpuOnly(second);
    const auto B = std::make_unique<MP_Params>(A);
    keepOnlyPreservedLayerMode(A.p[3][0]);
    s.run(first, A, s.offset, share * s.range, s.upload, x);
    A = *B;
    A.p[0][0] = A.p[0][0] * 0.33333f;
    A.p[1][0] = std::clamp(A.p[1][0], 0.0f, 1.0f) * 0.8f + 0.2f;
    s.run(second, A, s.offset + share * s.range, (1.0f - share) * s.range, x, s.readBack);
}

void runIterativeHD(const char *kernel, MP_Params &A, const StackRun &s)
{
    const auto start = std::make_unique<MP_Params>(A);
    // 1 to 200 runs as the "Iterationen" slider gives them, whatever the row holds.
    const int limit = int(stackClamped(A.p[2][0], 0.0f, 1.0f) * 199.0f + 1.0f);
    const float s0 = A.p[0][0];
    const float q0 = A.p[1][0];
    // Iterations stop once the sharpness would fall to 0.001.
    int n = 1;
    for (int k = 1; k <= limit; ++k)
        if (s0 * std::pow(0.9659f, float(k - 1)) > 0.001f)
            n = k;
    const float scale = s.range / float(n + 1);
    for (int j = 1; j <= n; ++j) {
        A = *start;
        A.p[0][0] = s0 * std::pow(0.9659f, float(j - 1));
        A.p[1][0] = q0 * std::pow(0.5f, float(j - 1));
        if (j < n)
            keepOnlyPreservedLayerMode(A.p[4][0]);
        const float runOffset = s.offset + float(j) * scale;
        s.run(kernel, A, runOffset, scale, j == 1 && s.upload, j == n && s.readBack);
        if (!s.thumbnail)
            PP_Host().setProgress(kProgressStep, runOffset);
    }
}

} // namespace

bool CPostProcessing::IsOperatorEffective(const SPPOperator &op)
{
    const auto record = std::make_unique<MP_Params>();
    std::memset(record.get(), 0, sizeof(MP_Params));
    copyParameterRows(op, *record);
    const QByteArray kernel = op.Kernel.toLatin1();
    return MP_IsKernelActive(kernel.constData(), record.get()) != 0;
}

bool CPostProcessing::IsPreviousKernelCPUOnly(int k) const
{
    for (int i = std::min(k, int(m_Operators.size())) - 1; i >= 0; --i) {
        const SPPOperator &op = m_Operators.at(i);
        if (!op.bActive)
            continue;
        if (op.bCalcBW)
            return cpuOnly(kBWPointKernel);
        if (IsOperatorEffective(op))
            return cpuOnly(op.Kernel.toLatin1().constData());
        if (op.iprecalcSmooth > 0)
            return cpuOnly(kSmoothKernel);
    }
    return true;
}

bool CPostProcessing::IsNextKernelCPUOnly(int k) const
{
    for (int i = std::max(k + 1, 0); i < int(m_Operators.size()); ++i) {
        const SPPOperator &op = m_Operators.at(i);
        if (!op.bActive)
            continue;
        if (op.iprecalcSmooth > 0)
            return cpuOnly(kSmoothKernel);
        if (IsOperatorEffective(op))
            return cpuOnly(op.Kernel.toLatin1().constData());
        if (op.bCalcBW)
            return cpuOnly(kBWPointKernel);
    }
    return true;
}

void CPostProcessing::ProcessOperatorStack(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width,
                                           int height, uint16_t *unprocessed)
{
    IPostProcessingHost &host = PP_Host();
    int active = 0;
    for (const SPPOperator &op : std::as_const(m_Operators))
        active += op.bActive ? 1 : 0;
    const float total = float(std::max(1, active));
    int count = 0;
    int masksSeen = 0;
    int openMasks = 0;
    static uint16_t emptyDepthMap[3] = {0, 0, 0};

    const auto A = std::make_unique<MP_Params>();
    const auto O = std::make_unique<MP_Params>();
    for (int k = 0; k < int(m_Operators.size()); ++k) {
        const SPPOperator &op = m_Operators.at(k);
        if (!op.bActive)
            continue;
        const QByteArray kernelName = op.Kernel.toLatin1();
        const char *kernel = kernelName.constData();
        const bool effective = IsOperatorEffective(op);
        const bool maskKernel = MP_IsMaskKernel(kernel) != 0;

        // 1. Fresh record, the geometry row and the untouched parameter values.
        InitParams(*A, fullWidth, fullHeight, width, height);
        const int g = MP_GetGeometryParamIndex(kernel);
        std::memset(O.get(), 0, sizeof(MP_Params));
        copyParameterRows(op, *O);
        if (op.bReadBWPoint)
            MP_GetLuminanceMinMax(width, height, image, &A->lummin, &A->lummax);

        // 2. A mask operator starts (or refines) the selection; from here on the stack
        // runs on the processor, where the mask buffers live.
        if (maskKernel) {
            // The set keeps the size it was allocated for, and the blend below needs the
            // image's: a set left from a larger image is replaced rather than reused.
            if (MP_UI_GetMaskOriginalBuffer() != nullptr &&
                (MP_UI_GetMaskBufferWidth() != width || MP_UI_GetMaskBufferHeight() != height))
                MP_UI_ReleaseMaskBuffers(1);
            MP_UI_AllocMaskBuffers(width, height, openMasks == 0 ? 1 : 0);
            // Without the set the operators after it would act on the whole picture.
            if (MP_UI_GetMaskOriginalBuffer() == nullptr)
                PP_NoteRunFailure();
            // The run's own mode when it has one (Process restores it after the stack);
            // the engine-wide one only for a stack run by itself.
            if (MP_CalcModes *own = MP_UI_GetThreadCalcModes())
                own->calcForceMode = MP_CALCMODE_CPU;
            else
                MP_UI_SetCalcForceMode(MP_CALCMODE_CPU);
            ++masksSeen;
            ++openMasks;
        }

        // 3. Softening run.
        const bool smoothed = op.iprecalcSmooth > 0;
        const float H = smoothed ? 0.5f : 0.0f;
        if (smoothed) {
            const bool up = IsPreviousKernelCPUOnly(k);
            const bool back = effective ? cpuOnly(kernel) : (op.bCalcBW ? cpuOnly(kBWPointKernel) : IsNextKernelCPUOnly(k));
            clearRows(*A);
            A->p[0][0] = 0.05f;
            A->p[1][0] = 0.0f;
            const float curve[12] = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 1.0f};
            std::copy(curve, curve + 12, A->p[2]);
            A->p[3][0] = 0.0f;
            A->p[3][1] = g >= 1 ? O->p[g - 1][1] : 100.0f;
            if (g >= 0 && g < MP_MAX_PARAMETER)
                setRow(*A, 4, O->p[g]);
            if (thumbnail)
                PP_RunKernel(kSmoothKernel, width, height, image, image, A.get(), -1, 0.0f, 0.0f, up, back);
            else
                PP_RunKernel(kSmoothKernel, width, height, image, image, A.get(), kProgressStep, float(count) / total,
                             0.5f / total, up, back);
        }

        // 4. The operator's own rows.
        copyParameterRows(op, *A);
        const float R = (float(count) + H) / total;
        const float P = (1.0f - H) / total;
        if (!thumbnail)
            host.addProgressMessage(kProgressStep, op.Name, 0, R);

        // 6. Outer flags of the operator's runs.
        StackRun s{image, unprocessed, width, height, thumbnail, R, P, false, false};
        s.upload = smoothed ? cpuOnly(kSmoothKernel) : IsPreviousKernelCPUOnly(k);
        s.readBack = op.bCalcBW ? cpuOnly(kBWPointKernel) : IsNextKernelCPUOnly(k);

        // 7. Depth map.
        int depthWidth = 1, depthHeight = 1;
        void *depthData = emptyDepthMap;
        if (m_pExposureSeries == nullptr || !host.depthMap(m_pExposureSeries, &depthWidth, &depthHeight, &depthData)) {
            depthWidth = 1;
            depthHeight = 1;
            depthData = emptyDepthMap;
        }
        A->depthmapwidth = depthWidth;
        A->depthmapheight = depthHeight;
        A->depthmap = depthData;

        // 8. The operator's runs by schedule.
        float ultraShare = 0.0f;
        const char *secondKernel = ultraHDSecondKernel(kernelName, &ultraShare);
        if (MP_IsToneMappingKernel(kernel)) {
            runToneMapping(kernel, *A, *O, s);
        } else if (MP_NeedsInputCopy(kernel)) {
            if (thumbnail)
                PP_RunKernel(kernel, width, height, unprocessed, image, A.get(), -1, 0.0f, 0.0f, s.upload, s.readBack);
            else
                PP_RunKernel(kernel, width, height, unprocessed, image, A.get(), kProgressStep, R, P, s.upload,
                             s.readBack);
        } else if (!thumbnail && isHDKernel(kernelName)) {
            runHD(kernel, *A, s);
        } else if (!thumbnail && secondKernel != nullptr) {
            runUltraHD(kernel, secondKernel, ultraShare, *A, s);
        } else if (!thumbnail && kernelName == "MP_calcPixelDeNoiseLumIterHD") {
            runIterativeHD(kernel, *A, s);
        } else {
            s.run(kernel, *A, R, P, s.upload, s.readBack);
        }

        // 9. End-point stretch from the luminance range the operator left.
        if (op.bCalcBW) {
            const bool up = effective ? cpuOnly(kernel) : (smoothed ? cpuOnly(kSmoothKernel) : IsPreviousKernelCPUOnly(k));
            const bool back = IsNextKernelCPUOnly(k);
            clearRows(*A);
            MP_GetLuminanceMinMax(width, height, image, &A->lummin, &A->lummax);
            PP_RunKernel(kBWPointKernel, width, height, image, image, A.get(), -1, 0.0f, 0.0f, up, back);
        }

        if (!thumbnail)
            host.setProgress(kProgressStep, (float(count) + 1.0f) / total);

        // 11./12. Selection masks: limit the operator to the mask, then make its result
        // the image the next operator is blended against.
        uint16_t *before = MP_UI_GetMaskOriginalBuffer();
        const bool masksFit = before != nullptr && MP_UI_GetMaskBufferWidth() == width &&
                              MP_UI_GetMaskBufferHeight() == height;
        if (masksSeen > 0 && masksFit && !maskKernel && MP_UI_GetMaskBuffer() != nullptr)
            MP_MT_BlendRGB16ByGrey16Mask(width, height, before, image, MP_UI_GetMaskBuffer());
        before = MP_UI_GetMaskOriginalBuffer();
        if (openMasks > 0 && before != nullptr && MP_UI_GetMaskBufferWidth() == width &&
            MP_UI_GetMaskBufferHeight() == height)
            MP_MT_CopyRGB16(image, before, width, height);
        if (MP_IsMaskRemoveKernel(kernel))
            openMasks = 0;
        ++count;
    }
}
