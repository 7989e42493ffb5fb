// An image that FreeImage has read becomes a prepared exposure: its pixels become the
// exposure's 16-bit image, the import adjustments of the RAW development window are
// applied in their fixed order, and the preview is made.

#include "model/exposure.h"

#include "files/bitmap_conversion.h"
#include "model/raw_import_settings.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_estimates.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "operators/tone/colour_space_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// Requests of the combined pass.
constexpr int kDarkAreas = 1;
// Powers of two, collected by OR in Process: white balance and colour space together give 10,
// which differs from colour space alone.
constexpr int kWhiteBalance = 2;
constexpr int kDenoise = 4;
constexpr int kColourSpace = 8;

// The colour-space combo box's entries in the engine's table of working spaces.
constexpr int kColourSpaceEntries[MP_WORKING_SPACE_COUNT] = {0, 1,  2,  3,  4,  15, 8,  12, 13, 5,  6,  7,
                                                             9, 10, 11, 14, 16, 17, 18, 19, 20, 21, 22, 23};

// The white-balance temperature pivot, about 6485 K.
constexpr float kWhitePivot = 0.353851854801178f;

bool Checked(ERawCheck check)
{
    return RawImportSettings().IsChecked(check);
}

// Clears the block to its last byte, so that a slot a caller leaves unset reaches the kernel as 0.
std::unique_ptr<MP_Params> ZeroedParams()
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    return params;
}

// Loop step 1, full-size scaling, the kernel exponent and the luminance weights.
std::unique_ptr<MP_Params> ImportParams()
{
    auto params = ZeroedParams();
    params->loopstep = 1;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    return params;
}

// The flat curve at 1 in columns 0..11 of a row: (0, 1), (0.2, 1) .. (1, 1).
void SetFlatCurve(float *row)
{
    for (int i = 0; i < 6; ++i) {
        row[2 * i] = float(i) * 0.2f;
        row[2 * i + 1] = 1.0f;
    }
}

// Operators of the denoise family land with their own windows; until one is in the
// engine its step is left out rather than announced and skipped.
bool HasOperator(const char *name)
{
    for (const MP_KernelRow &row : MP_KernelTable())
        if (std::strcmp(row.name, name) == 0)
            return true;
    return false;
}

// The white-balance temperature mirrored around the pivot, so that 1000 K becomes 16500 K
// and the pivot stays; values outside 1000 .. 16500 (automatic: negative) pass unchanged.
float MirroredTemperature(float kelvin)
{
    if (kelvin < 1000.0f || kelvin >= 16500.0f)
        return kelvin;
    // d places the temperature between 0 and 1. The pivot does not lie in the middle, so each side
    // is stretched onto the other: 3000 K gives d = 0.129 and comes out near 12848 K, 10000 K
    // gives d = 0.581 and comes out near 4560 K. Both formulas meet at the pivot, so there is no
    // jump there.
    const float d = (kelvin - 1000.0f) / 15500.0f;
    const float mirrored = d < kWhitePivot ? (kWhitePivot - d) / kWhitePivot * (1.0f - kWhitePivot) + kWhitePivot
                                           : kWhitePivot - (d - kWhitePivot) / (1.0f - kWhitePivot) * kWhitePivot;
    return mirrored * 15500.0f + 1000.0f;
}

// A calculation with the panorama mode on for its lifetime; the engine-wide switch stays.
class CPanoramaOn
{
public:
    // The scope is a member, so the mode ends with this object; a kernel that needs it must run
    // before the enclosing block closes.
    CPanoramaOn() : m_Calculation(WithPanorama()) {}

private:
    static MP_CalcModes WithPanorama()
    {
        MP_CalcModes modes = MP_UI_GetCalcModes();
        modes.panoramaMode = 1;
        return modes;
    }
    MP_CalculationScope m_Calculation;
};

bool SameSize(FIBITMAP *bitmap, uint32_t width, uint32_t height)
{
    return FreeImage_GetWidth(bitmap) == width && FreeImage_GetHeight(bitmap) == height;
}

} // namespace

void CExposure::ReportMessage(uint32_t step, const QString &message, int severity) const
{
    HDRProgressThread::AddMessage(step, m_strFileName + QStringLiteral(": ") + message, severity);
}

// Frees both pictures and both weight planes and leaves null pointers, so that a second call frees
// nothing twice. The de-ghost planes are kept.
void CExposure::ReleaseImagesAndWeights()
{
    for (uint16_t **buffer : {&m_pImage, &m_pImagePrev, &m_pWeight, &m_pWeightPrev}) {
        std::free(*buffer);
        *buffer = nullptr;
    }
}

// Takes over path, name and sizes but no pixels; the bitmap stays with the caller. The checks come
// first, so a refused bitmap leaves the earlier path and sizes as they were. The preview size is
// cut to whole pixels, not rounded.
bool CExposure::TakeFileAndSize(const QString &filePath, FIBITMAP *bitmap, float previewMegapixels)
{
    if (!bitmap || !FreeImage_HasPixels(bitmap) || FreeImage_GetWidth(bitmap) == 0 || FreeImage_GetHeight(bitmap) == 0)
        return false;
    m_strFilePath = filePath;
    m_strFileName = FileNameFromPath(filePath);
    m_iWidth = FreeImage_GetWidth(bitmap);
    m_iHeight = FreeImage_GetHeight(bitmap);
    float width = 0.0f, height = 0.0f;
    MP_FitToMegapixels(int(m_iWidth), int(m_iHeight), previewMegapixels, &width, &height, nullptr);
    m_iWidthPrev = uint32_t(width);
    m_iHeightPrev = uint32_t(height);
    return true;
}

// Fixes the size that Prepare later holds the bitmap against, so it must run before Prepare.
bool CExposure::Load(const QString &filePath, FIBITMAP *bitmap)
{
    if (TakeFileAndSize(filePath, bitmap, MP_UI_GetPreviewSize()))
        return true;
    HDRProgressThread::AddMessage(
        ProgressSteps::kLoadImage,
        FileNameFromPath(filePath) + QStringLiteral(": ") + IExposure::tr("Datei konnte nicht geladen werden."), 2);
    return false;
}

// Takes over the bitmap: it is unloaded on success and on failure alike, so the caller must not
// use it afterwards. The average luminance is measured last, on the full image with the
// adjustments in it.
bool CExposure::Prepare(FIBITMAP *bitmap, float previewLuminance)
{
    const double stamp = MP_GetTimeStamp();
    if (!Allocate()) {
        FreeImage_Unload(bitmap);
        return false;
    }
    // Process has unloaded the bitmap on its failing paths too; doing so here would free it twice.
    if (!Process(bitmap, previewLuminance))
        return false;
    m_fAvgLuminance = MP_UI_GetAverageLuminance(int(m_iWidth), int(m_iHeight), m_pImage);
    if (MP_UI_GetLogOutput())
        std::printf("%11.4f ms - Prepare Exposure \r\n", MP_GetElapsedMs(stamp));
    return true;
}

// Works on m_pImage in place, so a kernel reads what the one before it left. Luminance denoising
// of quality 1 or 2 and hot pixel removal run as kernels of their own. Dark areas, white balance,
// quality 0 denoising and the colour space only fill one record and then share a single run over
// the image, so their order in the code is not an order of passes.
bool CExposure::Process(FIBITMAP *bitmap, float previewLuminance)
{
    ReleaseImagesAndWeights();
    // A bitmap of another size would not fit the buffers made for this exposure.
    if (!bitmap || !SameSize(bitmap, m_iWidth, m_iHeight)) {
        ReportMessage(ProgressSteps::kLoadImage, IExposure::tr("Datei konnte nicht geladen werden."), 2);
        FreeImage_Unload(bitmap);
        return false;
    }
    if (!Allocate()) {
        FreeImage_Unload(bitmap);
        return false;
    }
    const bool converted = ConvertFiBitmapToRGB48(bitmap, m_pImage, true);
    FreeImage_Unload(bitmap);
    if (!converted) {
        // An image type the program does not read: no image rather than undefined pixels.
        ReleaseImagesAndWeights();
        ReportMessage(ProgressSteps::kLoadImage, IExposure::tr("Datei konnte nicht geladen werden."), 2);
        return false;
    }
    // Comes before the other steps because the noise estimate and the white value below are
    // measured on the adjusted picture.
    ApplyRawImportAdjustments(previewLuminance);

    const IRawImportSettings &settings = RawImportSettings();
    const int width = int(m_iWidth), height = int(m_iHeight);
    OpenCLManager *manager = OpenCLManager::instance();
    const auto runInPlace = [&](const char *kernel, MP_Params *params) {
        manager->runKernel(kernel, width, height, m_pImage, m_pImage, 6, 6, params, -1, 0.0f, 0.0f, true, true);
    };
    const bool denoise = settings.IsChecked(ERawCheck::DenoiseGroup);
    const int quality = settings.GetDenoiseQuality();
    const float strength = settings.GetDenoiseStrength();

    // Quality 0 is served by the combined pass further down; a value outside 0 to 2 gets neither
    // kind of denoising.
    if (denoise && (quality == 1 || quality == 2) && HasOperator("MP_calcPixelDeNoiseLumHD")) {
        const float e = MP_EstimateDeNoise(width, height, m_pImage, 2);
        // With the dark option the exponent runs from 0.08 at average luminance 0 to 0.12 at 1 and
        // meets the fixed 0.1 at 0.5. For a strength below 1 the smaller exponent gives the larger
        // sigma, so a dark picture gets more of it.
        const float p = settings.IsChecked(ERawCheck::DenoiseDark)
                            ? 0.12f - (1.0f - MP_UI_GetAverageLuminance(width, height, m_pImage)) * 0.04f
                            : 0.1f;
        // Strength 0.5 and an estimate of 0.1 with p = 0.1 give 0.933 * 0.178, a sigma of about
        // 0.166.
        const float sigma = std::clamp(std::pow(strength, p) * std::pow(e, 0.75f), 0.0f, 1.0f);
        if (MP_UI_GetLogOutput())
            std::printf("DeNoiseLumHD -> sigma: %f -> %f\n", double(e), double(sigma));
        auto params = ImportParams();
        params->p[0][0] = sigma;
        params->p[1][0] = quality == 1 ? 0.112f : 0.445f;
        SetFlatCurve(params->p[2]);
        params->p[3][0] = 0.0f;
        params->p[3][1] = 100.0f;
        runInPlace("MP_calcPixelDeNoiseLumHD", params.get());
    }

    // One record serves the hot pixel step and the final pass. The slots p[0][0], p[1][0] and
    // p[2][0] to p[2][2] are set again after that step, so those assignments must not be moved
    // above it.
    auto record = ImportParams();
    int requests = 0;
    if (denoise && settings.IsChecked(ERawCheck::DenoiseHotPixel) && HasOperator("MP_calcPixelDeNoiseMedian")) {
        const CPanoramaOn panorama;
        ReportMessage(ProgressSteps::kPrepare, IExposure::tr("Hotpixel werden entfernt"), 0);
        record->p[0][0] = 1.0f;
        SetFlatCurve(record->p[1]);
        record->p[2][0] = 0.0f;
        record->p[2][1] = 100.0f;
        // The median gets a copy: an operator may write into its record.
        auto median = std::make_unique<MP_Params>(*record);
        runInPlace("MP_calcPixelDeNoiseMedian", median.get());
    }

    record->p[1][0] = 0.0f;
    if (settings.IsChecked(ERawCheck::OptimizeGroup) && settings.IsChecked(ERawCheck::OptimizeDarkGrey)) {
        ReportMessage(ProgressSteps::kPrepare, IExposure::tr("dunkle Bereiche werden optimiert"), 0);
        record->p[1][0] = 1.0f;
        requests |= kDarkAreas;
    }

    record->p[2][0] = record->p[2][1] = record->p[2][2] = 1.0f;
    if (settings.IsChecked(ERawCheck::WhiteBalanceGroup)) {
        ReportMessage(ProgressSteps::kPrepare, IExposure::tr("Weißabgleich wird berechnet"), 0);
        requests |= kWhiteBalance;
        const double stamp = MP_GetTimeStamp();
        const float kelvin = MirroredTemperature(settings.GetWhiteBalanceTemperature());
        // Measured before the combined pass runs, so the values reflect the denoising and hot
        // pixel steps already done but not the dark area step.
        MP_GetWhiteValue(kelvin, width, height, m_pImage, &record->p[2][0], &record->p[2][1], &record->p[2][2]);
        if (MP_UI_GetLogOutput())
            std::printf("%11.4f ms MP_GetWhiteValue (temp: %f) - r:%f g:%f b:%f\n", MP_GetElapsedMs(stamp),
                        double(kelvin), double(record->p[2][0]), double(record->p[2][1]), double(record->p[2][2]));
    }

    // A negative value marks denoising as not requested here; the root taken below cannot produce
    // one.
    record->p[0][0] = -1.0f;
    if (denoise && quality == 0) {
        ReportMessage(ProgressSteps::kPrepare, IExposure::tr("Entrauschen wird berechnet"), 0);
        requests |= kDenoise;
        record->p[0][0] = std::sqrt(strength);
        if (settings.IsChecked(ERawCheck::DenoiseDark)) {
            const double stamp = MP_GetTimeStamp();
            const float luminance = MP_UI_GetAverageLuminance(width, height, m_pImage);
            // Moves the value towards 1 the darker the picture is: strength 0.25 has the root 0.5,
            // and at luminance 0.2 that becomes 0.5 + 0.5 * 0.8 = 0.9, while luminance 1 leaves it
            // at 0.5.
            record->p[0][0] += (1.0f - record->p[0][0]) * (1.0f - luminance);
            if (MP_UI_GetLogOutput())
                std::printf("%11.4f ms MP_UI_GetAverageLuminance Lum:%f -> Schärfe:%f\n", MP_GetElapsedMs(stamp),
                            double(luminance), double(record->p[0][0]));
        }
    }

    // Matrix 0 is the default until a valid choice replaces it below. The copy goes by the
    // matrix's own size, which must fit into one row of p.
    std::memcpy(record->p[3], MP_WorkingSpaceMatrices[0], sizeof(MP_WorkingSpaceMatrices[0]));
    std::memcpy(record->p[4], MP_XYZToSRGBMatrix, sizeof(MP_XYZToSRGBMatrix));
    if (settings.IsChecked(ERawCheck::ColorspaceGroup)) {
        // An index the combo box does not have (a damaged settings file) converts nothing.
        const int entry = settings.GetColorspaceIndex();
        // Entry 0 asks for no conversion either. The combo box order is not the table's order:
        // entry 5 takes matrix 15.
        if (entry > 0 && entry < MP_WORKING_SPACE_COUNT) {
            std::memcpy(record->p[3], MP_WorkingSpaceMatrices[kColourSpaceEntries[entry]],
                        sizeof(MP_WorkingSpaceMatrices[0]));
            requests |= kColourSpace;
        }
    }

    // The bits only choose the kernel; they are not handed on, and both kernels get the same
    // record. The colour space alone has its own kernel and runs without the panorama mode;
    // another mix goes through the combined pass.
    if (requests == kColourSpace) {
        runInPlace("MP_calcPixelColorSpaceConversion", record.get());
    } else if (requests != 0) {
        const CPanoramaOn panorama;
        runInPlace("MP_calcPixelCombinedPrePass", record.get());
    }

    // With any alignment the series' alignment makes the previews.
    if (settings.IsChecked(ERawCheck::AlignmentGroup) &&
        (settings.IsChecked(ERawCheck::AlignmentDisplacement) || settings.IsChecked(ERawCheck::AlignmentZoom) ||
         settings.IsChecked(ERawCheck::AlignmentRotate) || settings.IsChecked(ERawCheck::AlignmentDetail) ||
         settings.IsChecked(ERawCheck::AlignmentMicroDetails)))
        return true;
    MP_MT_ResampleRGB16(float(m_iWidthPrev), float(m_iHeightPrev), float(m_iWidthPrev), float(m_iWidth),
                        float(m_iHeight), 0.0f, 0.0f, float(m_iWidth), float(m_iHeight), m_pImage, m_pImagePrev);
    return true;
}

// Has two ways. With the luminance option on and a preview luminance of 0 or more, the picture is
// re-exposed towards it, after which balancing at 0.4 and the optimisation can follow. Otherwise
// just the balancing can run, at 0.25. A negative previewLuminance thus means that there is none
// to match.
void CExposure::ApplyRawImportAdjustments(float previewLuminance)
{
    // On the processor, as this calculation's own mode.
    MP_CalcModes modes = MP_UI_GetCalcModes();
    modes.calcForceMode = 1;
    const MP_CalculationScope calculation(modes);
    const int savedLog = MP_UI_GetLogOutput();
    // Silences the steps within; the old setting is put back on the last line, so an early return
    // added in between would leave the log off.
    MP_UI_SetLogOutput(0);
    const int width = int(m_iWidth), height = int(m_iHeight);
    if (Checked(ERawCheck::RAWjpgprvlum) && previewLuminance >= 0.0f) {
        m_fExposureValue = 0.5f;
        const float luminance = MP_GetAverageLuminance(width, height, m_pImage);
        const float delta = previewLuminance - luminance;
        const float sign = delta > 0.0f ? 1.0f : (delta < 0.0f ? -1.0f : 0.0f);
        // 0.5 is the value for no difference, and small differences already count strongly: a
        // delta of 0.01 gives 0.72, 0.1 gives 0.83 and -0.1 gives 0.17. The sign is handled apart
        // because pow of a negative base with a fractional exponent is not a number.
        const float value = std::clamp(std::pow(std::fabs(delta), 0.175f) * sign * 0.5f + 0.5f, 0.01f, 1.0f);
        ReExpose(value);
        // The matched picture is the exposure's neutral one.
        m_fExposureValue = 0.5f;
        if (savedLog)
            std::printf("RAWlum (%f): %f -> %f (%f)\r\n", double(previewLuminance), double(luminance),
                        double(m_fAvgLuminance), double(value));
        if (Checked(ERawCheck::RAWNormalize))
            BalanceShadowLight(0.4f);
        if (Checked(ERawCheck::RAWOptimize)) {
            auto params = ZeroedParams();
            params->loopstep = MP_UI_GetLoopstep();
            MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
            params->kernel_exponent = MP_UI_GetKernelExponent();
            params->previewscalingfactor =
                MP_UI_CalcPreviewScalingFactor(width, height, int(m_iWidthPrev), int(m_iHeightPrev));
            params->p[1][1] = 100.0f;
            OpenCLManager::instance()->runKernel("MP_calcPixelWeighedBW", width, height, m_pImage, m_pImage, 6, 6,
                                                 params.get(), -1, 0.0f, 0.0f, true, true);
        }
    } else if (Checked(ERawCheck::RAWNormalize)) {
        BalanceShadowLight(0.25f);
    }
    MP_UI_SetLogOutput(savedLog);
}

// Runs in the calculation mode of its caller; ApplyRawImportAdjustments calls it within its own
// scope.
void CExposure::BalanceShadowLight(float strength)
{
    const int width = int(m_iWidth), height = int(m_iHeight);
    auto params = ZeroedParams();
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->previewscalingfactor = MP_UI_CalcPreviewScalingFactor(width, height, int(m_iWidthPrev), int(m_iHeightPrev));
    params->p[0][0] = strength;
    params->p[1][0] = strength;
    params->p[2][1] = 100.0f;
    OpenCLManager::instance()->runKernel("MP_calcPixelBalanceShadowLight", width, height, m_pImage, m_pImage, 6, 6,
                                         params.get(), -1, 0.0f, 0.0f, true, true);
}

// Loads the metadata on the first request and copies the kept maps after that; either pointer may
// be null if that map is not wanted.
void CExposure::GetExif(QMap<unsigned int, QString> *titles, QMap<unsigned int, QString> *tables)
{
    if (!m_bMetadataLoaded)
        LoadExif();
    if (titles)
        *titles = m_mapMetadataTitle;
    if (tables)
        *tables = m_mapMetadataHtml;
}

bool CExposureBatch::Load(const QString &filePath, FIBITMAP *bitmap)
{
    return TakeFileAndSize(filePath, bitmap, 0.1f);
}

// Does not unload the bitmap, unlike CExposure::Prepare, so that stays with the caller.
bool CExposureBatch::Prepare(FIBITMAP *bitmap, float previewLuminance)
{
    if (!Process(bitmap, previewLuminance))
        return false;
    // Full-size batch work keeps no preview: the full image is measured then.
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    // In preview mode Process has freed the full image, so this test must give the same answer as
    // the one there; otherwise a buffer that is freed or not filled would be measured.
    m_fAvgLuminance = preview ? MP_UI_GetAverageLuminance(int(m_iWidthPrev), int(m_iHeightPrev), m_pImagePrev)
                              : MP_UI_GetAverageLuminance(int(m_iWidth), int(m_iHeight), m_pImage);
    return true;
}

bool CExposureBatch::Process(FIBITMAP *bitmap, float previewLuminance)
{
    ReleaseImagesAndWeights();
    // Tested from left to right: the null test guards the calls after it, and Allocate comes last
    // so that a refused bitmap costs no buffers. A side below 500 pixels is refused: 499 x 2000
    // fails, 500 x 500 passes.
    if (!bitmap || !FreeImage_HasPixels(bitmap) || FreeImage_GetWidth(bitmap) < 500 ||
        FreeImage_GetHeight(bitmap) < 500 || !SameSize(bitmap, m_iWidth, m_iHeight) || !Allocate())
        return false;
    if (!ConvertFiBitmapToRGB48(bitmap, m_pImage, true)) {
        ReleaseImagesAndWeights();
        return false;
    }
    ApplyRawImportAdjustments(previewLuminance);
    if (CProgramState::Instance()->m_bPreviewMode) {
        MP_ResampleRGB16(float(m_iWidthPrev), float(m_iHeightPrev), float(m_iWidthPrev), float(m_iWidth),
                         float(m_iHeight), 0.0f, 0.0f, float(m_iWidth), float(m_iHeight), m_pImage, m_pImagePrev);
        // Freed after the preview is made from it. m_iWidth and m_iHeight go on naming the full
        // size though no full image is held.
        std::free(m_pImage);
        m_pImage = nullptr;
    }
    return true;
}
