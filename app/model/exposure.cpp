#include "model/exposure.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"

#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "views/display_conversion.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

int g_iInstanceCount = 0;
uint32_t *g_pWorkBuffer = nullptr;
size_t g_iWorkBufferPixels = 0;

bool PreviewMode()
{
    return CProgramState::Instance()->m_bPreviewMode;
}

size_t PixelCount(uint32_t width, uint32_t height)
{
    return size_t(width) * size_t(height);
}

// Replaces *buffer by a fresh block of `pixels` x `perPixel` elements (contents
// undefined); false when memory is short or the size does not fit in memory at all (an
// image whose size is still unknown), with the old block gone either way.
template <class T> bool Renew(T *&buffer, size_t pixels, size_t perPixel = 1)
{
    std::free(buffer);
    buffer = nullptr;
    size_t bytes = 0;
    if (__builtin_mul_overflow(pixels, perPixel * sizeof(T), &bytes))
        return false;
    buffer = static_cast<T *>(std::malloc(bytes));
    return buffer != nullptr;
}

template <class T> void Release(T *&buffer)
{
    std::free(buffer);
    buffer = nullptr;
}

template <class T> void Zero(T *buffer, size_t count)
{
    if (buffer)
        std::memset(buffer, 0, count * sizeof(T));
}

// The weight plane anew and the de-ghost plane when there is none, for `pixels` pixels.
// The weights are 0 until an HDR calculation makes them: nothing that shows or measures
// them reads what the memory held before.
bool AllocatePlanes(uint16_t *&weight, int16_t *&deGhost, size_t pixels)
{
    if (!Renew(weight, pixels))
        return false;
    Zero(weight, pixels);
    return deGhost || Renew(deGhost, pixels);
}

} // namespace

IExposure::IExposure()
{
    ++g_iInstanceCount;
}

IExposure::~IExposure()
{
    Release(m_pImage);
    Release(m_pImagePrev);
    if (--g_iInstanceCount == 0) {
        std::free(g_pWorkBuffer);
        g_pWorkBuffer = nullptr;
        g_iWorkBufferPixels = 0;
    }
}

bool IExposure::Allocate()
{
    // Sizes in 64 bits: a 32-bit pixel count wraps for very large images and would give
    // a buffer too small for the picture.
    if (!Renew(m_pImage, PixelCount(m_iWidth, m_iHeight), 3) ||
        !Renew(m_pImagePrev, PixelCount(m_iWidthPrev, m_iHeightPrev), 3) ||
        (!g_pWorkBuffer && !ReallocateWorkBuffer(m_iWidth, m_iHeight))) {
        ReportOutOfMemory();
        return false;
    }
    OnAllocated();
    return true;
}

void IExposure::ReleaseFullImageInPreviewMode()
{
    if (PreviewMode())
        Release(m_pImage);
}

int IExposure::InstanceCount()
{
    return g_iInstanceCount;
}

uint32_t *IExposure::WorkBuffer()
{
    return g_pWorkBuffer;
}

size_t IExposure::WorkBufferPixels()
{
    return g_iWorkBufferPixels;
}

bool IExposure::ReallocateWorkBuffer(uint32_t width, uint32_t height)
{
    const size_t pixels = PixelCount(width, height);
    g_iWorkBufferPixels = Renew(g_pWorkBuffer, pixels) ? pixels : 0;
    return g_pWorkBuffer != nullptr;
}

void IExposure::GetFrameColor(uint8_t *red, uint8_t *green, uint8_t *blue)
{
    *red = g_AmbientColor.red;
    *green = g_AmbientColor.green;
    *blue = g_AmbientColor.blue;
}

void IExposure::SetFrameColor(uint8_t red, uint8_t green, uint8_t blue)
{
    g_AmbientColor = {red, green, blue};
}

CExposure::~CExposure()
{
    Release(m_pWeight);
    Release(m_pDeGhost);
    Release(m_pWeightPrev);
    Release(m_pDeGhostPrev);
}

bool CExposure::Allocate()
{
    if (!AllocatePlanes(m_pWeight, m_pDeGhost, PixelCount(m_iWidth, m_iHeight)) ||
        !AllocatePlanes(m_pWeightPrev, m_pDeGhostPrev, PixelCount(m_iWidthPrev, m_iHeightPrev))) {
        ReportOutOfMemory();
        return false;
    }
    return IExposure::Allocate();
}

void CExposure::OnAllocated()
{
    if (!m_bDeGhostCleared) {
        Zero(m_pDeGhost, PixelCount(m_iWidth, m_iHeight));
        Zero(m_pDeGhostPrev, PixelCount(m_iWidthPrev, m_iHeightPrev));
    }
    m_bDeGhostCleared = true;
}

bool CExposure::ResizePreview()
{
    float width = 0.0f, height = 0.0f;
    MP_FitToMegapixels(int(m_iWidth), int(m_iHeight), MP_UI_GetPreviewSize(), &width, &height, nullptr);
    m_iWidthPrev = uint32_t(width);
    m_iHeightPrev = uint32_t(height);
    const size_t pixels = PixelCount(m_iWidthPrev, m_iHeightPrev);
    if (!Renew(m_pImagePrev, pixels, 3) || !Renew(m_pWeightPrev, pixels) || !Renew(m_pDeGhostPrev, pixels)) {
        ReportOutOfMemory();
        return false;
    }
    // No calculation may read what the old buffers left: the weights are written anew by
    // the next calculation, the corrections by the next de-ghosting or preview job.
    Zero(m_pWeightPrev, pixels);
    Zero(m_pDeGhostPrev, pixels);
    return true;
}

float CExposure::ReExpose(float value)
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->p[0][0] = m_fExposureValue;
    params->p[1][0] = value;
    OpenCLManager *manager = OpenCLManager::instance();
    // The operator writes into its record, so each image gets a fresh copy.
    const auto reExpose = [&](uint16_t *image, uint32_t width, uint32_t height) {
        if (!image)
            return;
        auto record = std::make_unique<MP_Params>(*params);
        manager->runKernel("MP_calcPixelReExposePicture", int(width), int(height), image, image, 6, 6, record.get(), -1,
                           0.0f, 0.0f, true, true);
    };
    reExpose(m_pImagePrev, m_iWidthPrev, m_iHeightPrev);
    reExpose(m_pImage, m_iWidth, m_iHeight);
    m_fExposureValue = value;
    m_fAvgLuminance = MP_UI_GetAverageLuminance(int(m_iWidth), int(m_iHeight), m_pImage);
    return m_fAvgLuminance;
}

void IExposure::PresentImage(uint32_t *width, uint32_t *height, const uint16_t **image) const
{
    const bool preview = PreviewMode();
    *width = preview ? m_iWidthPrev : m_iWidth;
    *height = preview ? m_iHeightPrev : m_iHeight;
    if (image)
        *image = preview ? m_pImagePrev : m_pImage;
}

void CExposure::PresentMode(uint32_t *width, uint32_t *height, const uint16_t **image, const uint16_t **weight,
                            const int16_t **deGhost) const
{
    const bool preview = PreviewMode();
    PresentImage(width, height, image);
    if (weight)
        *weight = preview ? m_pWeightPrev : m_pWeight;
    if (deGhost)
        *deGhost = preview ? m_pDeGhostPrev : m_pDeGhost;
}

bool CExposureBatch::Allocate()
{
    const bool ok = PreviewMode()
                        ? AllocatePlanes(m_pWeightPrev, m_pDeGhostPrev, PixelCount(m_iWidthPrev, m_iHeightPrev))
                        : AllocatePlanes(m_pWeight, m_pDeGhost, PixelCount(m_iWidth, m_iHeight));
    if (!ok) {
        ReportOutOfMemory();
        return false;
    }
    return IExposure::Allocate();
}

void CExposureBatch::OnAllocated()
{
    if (PreviewMode()) {
        const size_t pixels = PixelCount(m_iWidthPrev, m_iHeightPrev);
        Zero(m_pWeightPrev, pixels);
        Zero(m_pDeGhostPrev, pixels);
    } else {
        const size_t pixels = PixelCount(m_iWidth, m_iHeight);
        Zero(m_pWeight, pixels);
        Zero(m_pDeGhost, pixels);
    }
}

QString FileNameFromPath(const QString &path)
{
    const QString afterBackslash = path.section(QLatin1Char('\\'), -1);
    const QString afterSlash = path.section(QLatin1Char('/'), -1);
    return afterBackslash.length() < afterSlash.length() ? afterBackslash : afterSlash;
}

void ReportOutOfMemory()
{
    HDRProgressThread::AddMessage(0, IExposure::tr("Es steht nicht genügend Arbeitsspeicher zur Verfügung."), 2);
}

QByteArray CompressByteArray(const QByteArray &data, int level)
{
    return qCompress(reinterpret_cast<const uchar *>(data.constData()), int(data.size()), level);
}

QByteArray UncompressByteArray(const QByteArray &data)
{
    return qUncompress(reinterpret_cast<const uchar *>(data.constData()), int(data.size()));
}
