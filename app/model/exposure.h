#pragma once
// The images of the document. An exposure holds its picture twice, as a full-size and as
// a preview-size 16-bit RGB image (three samples per pixel, rows packed, top row first),
// and beside them the planes the HDR calculation and the de-ghosting work on (one 16-bit
// value per pixel: weights unsigned, de-ghost corrections signed), the file's identity
// and metadata, and the flags the exposure series and its dock read and set.
//
// Buffers and planes are owned raw blocks from the C allocator (malloc/free), because
// the series and its worker jobs replace them in place; whoever replaces one frees the
// old block with std::free. Sizes of -1 (all bits set) mean "not known yet".
//
// Every pixmap of an exposure is rendered into one shared ARGB32 work buffer before it
// becomes a QPixmap; the frame colour (the average border colour of the last full picture
// rendered there, kept in g_AmbientColor) is read by the central view to paint around
// the picture. Both are process-wide and unguarded: render one pixmap at a time.

#include "model/exposure_metadata.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <cstdint>

// The image part of everything the document shows: exposures and the series itself.
class IExposure
{
    Q_DECLARE_TR_FUNCTIONS(IExposure)

public:
    IExposure();
    IExposure(const IExposure &) = delete;
    IExposure &operator=(const IExposure &) = delete;
    // Frees both images; the last image of the process also frees the shared work buffer.
    virtual ~IExposure();

    // Allocates the full-size and the preview image (contents undefined) and, when there
    // is none yet, the shared work buffer at the full size; then calls OnAllocated.
    // Existing images are replaced. Reports and returns false when memory is short.
    virtual bool Allocate();
    virtual void OnAllocated() {}

    // In preview mode the full-size image is freed, so that only previews stay in memory.
    void ReleaseFullImageInPreviewMode();

    // The picture fitted into a box; views of less than 500 pixels render from the
    // preview whatever the mode. Without a box (both sides 0 or less) the picture is the
    // image itself and the frame colour follows it.
    QPixmap GetPixmap(int boxWidth, int boxHeight);
    // The histogram picture (both sides negative: the size of the present mode); the five
    // switches go to the renderer as luminance, red, green, blue and cumulative.
    QPixmap GetHistogramPixmap(int width, int height, bool luminance, bool red, bool green, bool blue, bool cumulative);

    // Number of IExposure objects in existence.
    static int InstanceCount();
    // The shared ARGB32 work buffer (null before the first allocation) and its size in
    // pixels.
    static uint32_t *WorkBuffer();
    static size_t WorkBufferPixels();
    // Makes the work buffer anew for width x height pixels (the series after a resize);
    // false, with no buffer left, when memory is short.
    static bool ReallocateWorkBuffer(uint32_t width, uint32_t height);
    // The frame colour: red, green and blue.
    static void GetFrameColor(uint8_t *red, uint8_t *green, uint8_t *blue);
    static void SetFrameColor(uint8_t red, uint8_t green, uint8_t blue);

protected:
    // The image of the present mode (preview or full size) and its size.
    void PresentImage(uint32_t *width, uint32_t *height, const uint16_t **image) const;

public:
    uint32_t m_iWidth = 0xFFFFFFFFu;
    uint32_t m_iHeight = 0xFFFFFFFFu;
    uint16_t *m_pImage = nullptr;
    uint32_t m_iWidthPrev = 0xFFFFFFFFu;
    uint32_t m_iHeightPrev = 0xFFFFFFFFu;
    uint16_t *m_pImagePrev = nullptr;
};

// One exposure of a series: a loaded photograph or a picture computed from another one.
// Its camera metadata is read from its file when first asked for (CExposureMetadata).
class CExposure : public IExposure, public CExposureMetadata
{
public:
    CExposure() = default;
    ~CExposure() override;

    // Allocates the weight planes anew and the de-ghost planes when there are none (so
    // that a reprocessed exposure keeps its corrections), then the images.
    bool Allocate() override;
    // Zeroes the de-ghost planes the first time only.
    void OnAllocated() override;

    // ---- Loading (exposure_loading.cpp). The series calls Load and then Prepare for
    // every file it adds; Process runs again on a reload.

    // Takes the file's identity and the bitmap's size, and the preview size from the
    // preview-size option (which also sets the engine's preview scaling factor); no pixel
    // is touched and the caller keeps the bitmap. Without a bitmap, or for one without
    // pixels, reports "Datei konnte nicht geladen werden." and changes nothing.
    virtual bool Load(const QString &filePath, FIBITMAP *bitmap);
    // Allocate and Process, then the average luminance. Takes the bitmap over: it is
    // unloaded in every case.
    virtual bool Prepare(FIBITMAP *bitmap, float previewLuminance);
    // The bitmap (of the exposure's size) becomes the exposure's image, with the import
    // adjustments of the RAW development window applied in their fixed order, and the
    // preview is resampled from it unless the window's alignment will make it. The images
    // and weight planes are made anew, the de-ghost corrections stay. Takes the bitmap
    // over. A bitmap of another size or of a type that does not convert is refused with
    // "Datei konnte nicht geladen werden." and leaves the exposure without images.
    // previewLuminance: the mean luminance of a RAW file's embedded preview, -1 if none.
    virtual bool Process(FIBITMAP *bitmap, float previewLuminance);
    // Luminance match to the camera's preview, normalisation and weighted black and white
    // points, as the window asks; on the processor, without log output.
    void ApplyRawImportAdjustments(float previewLuminance);
    // Shadow and light balance ("Normalisieren") of the full image with both amounts s.
    void BalanceShadowLight(float strength);

    // ---- Synthetic exposures and reload (exposure_synthetic.cpp).

    // Computes this exposure from source re-exposed to `value` (0..1; below 0 the neutral
    // 0.5), only the image of the present mode; a source of another size is refused.
    // Without a source it turns back into its photograph (ReloadFromFile), or fails when
    // it has no file.
    bool MakeSynthetic(CExposure *source, float value);
    // Reads the file again and processes it with the window's present settings, keeping
    // the de-ghost corrections; fails with a message when the file cannot be read or now
    // has another size (the exposure then stays as it was).
    bool ReloadFromFile();

    // The metadata sections (per FreeImage model its title and HTML table), read from the
    // file first when not yet loaded. Either output may be null.
    void GetExif(QMap<unsigned int, QString> *titles, QMap<unsigned int, QString> *tables);
    void LoadExif() { LoadExifFromFile(m_strFilePath); }

    // The preview size from the preview-size option (at most that many megapixels, which
    // also sets the engine's preview scaling factor), with the preview image and planes
    // made anew for it; the caller fills the image. The de-ghost plane starts at zero.
    // Reports and returns false when memory is short.
    bool ResizePreview();
    // Re-exposes both images in place from m_fExposureValue to `value` (0..1, 0.5
    // neutral); returns the new average luminance.
    float ReExpose(float value);

    // ---- Geometry (exposure_geometry.cpp). Each runs as a worker job, one exposure per
    // worker, when the whole series turns or is cropped.

    // Keeps the rectangle from (left, top) inclusive to (right, bottom) exclusive of the
    // image and the de-ghost plane; the preview size follows the new size, the preview
    // de-ghost plane is cleared, and with regeneratePreview the preview image and plane
    // are made from the cropped ones. The full-size weight plane keeps its allocation
    // and contents. A rectangle that is empty or reaches outside the image is refused:
    // false, nothing changed.
    bool Crop(int left, int top, int right, int bottom, bool regeneratePreview);
    // Mirror left to right, turn upside down, or by 90 degrees counter-clockwise or
    // clockwise: the images and de-ghost planes of both sizes (the weight planes are made
    // anew by every HDR calculation and stay). Unchanged when memory is short.
    void Mirror();
    void Flip();
    void RotateLeft();
    void RotateRight();
    // The preview image resampled from the whole full-size image and the preview
    // de-ghost plane box-averaged from the full-size one, each when both buffers exist;
    // the weight planes stay.
    void RegeneratePreviews();

    // The grey picture of the weight plane plus the de-ghost correction of the present
    // mode; null when the planes are missing.
    QPixmap GetWeightMapPixmap(int boxWidth, int boxHeight);

    QString GetFilePath() const { return m_strFilePath; }
    QString GetFileName() const { return m_strFileName; }
    QString GetCameraMake() const { return m_strMake; }
    QString GetCameraModel() const { return m_strModel; }

    QString m_strFilePath;
    QString m_strFileName;
    float m_fAvgLuminance = 0.0f;
    float m_fGlobalWeight = 0.5f;
    uint16_t *m_pWeight = nullptr;
    int16_t *m_pDeGhost = nullptr;
    uint16_t *m_pWeightPrev = nullptr;
    int16_t *m_pDeGhostPrev = nullptr;
    bool m_bDeGhostCleared = false;
    bool m_bMaster = false;
    bool m_bDark = false;
    bool m_bFlat = false;
    bool m_bActive = true;
    bool m_bSynthetic = false;
    float m_fExposureValue = 0.5f; // 0..1, 0.5 neutral
    bool m_bSyntheticPrev = false;

protected:
    // The image and planes of the present mode (preview or full size) and its size.
    void PresentMode(uint32_t *width, uint32_t *height, const uint16_t **image, const uint16_t **weight,
                     const int16_t **deGhost) const;
    // The file's identity, the bitmap's size and the preview size of at most that many
    // megapixels (which also becomes the engine's preview scaling factor); false, with
    // nothing changed, for a bitmap without pixels.
    bool TakeFileAndSize(const QString &filePath, FIBITMAP *bitmap, float previewMegapixels);
    // Frees both images and both weight planes (the de-ghost planes stay).
    void ReleaseImagesAndWeights();
    // The file name, ": " and the message, to the progress service.
    void ReportMessage(uint32_t step, const QString &message, int severity) const;
};

// The exposure of batch processing: it keeps only the planes of the present preview mode,
// so that many series fit in memory, and clears them on every allocation.
class CExposureBatch : public CExposure
{
public:
    bool Allocate() override;
    void OnAllocated() override;

    // As CExposure's with a fixed preview size of 0.1 megapixels, and without a message
    // when there is no bitmap.
    bool Load(const QString &filePath, FIBITMAP *bitmap) override;
    // Process, then the average luminance of the preview.
    bool Prepare(FIBITMAP *bitmap, float previewLuminance) override;
    // Only bitmaps of at least 500 x 500 pixels of the exposure's size; the import
    // adjustments of ApplyRawImportAdjustments, and in preview mode the preview resampled
    // and the full image freed. The caller keeps and unloads the bitmap.
    bool Process(FIBITMAP *bitmap, float previewLuminance) override;
};

// The file name of a path: the text after the last "\" and the text after the last "/",
// whichever is shorter (on equal length the one after "/"); a bare name yields itself.
QString FileNameFromPath(const QString &path);

// Tells the progress service that memory is short (step 0, an error).
void ReportOutOfMemory();

// qCompress and qUncompress over the array's data.
QByteArray CompressByteArray(const QByteArray &data, int level);
QByteArray UncompressByteArray(const QByteArray &data);

// Fits a box (in and out) into an image of width x height without enlarging it: a box
// within the image keeps the image's aspect inside it; any other box (none, a side of 0
// or less, or a side beyond the image) becomes the image size. True when a box was given
// (either side above 0).
bool FitSizeIntoBox(int &boxWidth, int &boxHeight, uint32_t imageWidth, uint32_t imageHeight);

// The whole RGB16 image scaled to the target size (reduced to the pixmap limits), with
// the display gamma when the option "gamma/view" is on in the engine's edit mode.
QPixmap CreatePixmapFromRGB48(const uint16_t *image, uint32_t width, uint32_t height, int targetWidth,
                              int targetHeight);

// The histogram picture of an RGB16 image in a box clipped to the image size; sets the
// frame colour to 46, 46, 46.
QPixmap RenderHistogramPixmap(const uint16_t *image, uint32_t width, uint32_t height, int boxWidth, int boxHeight,
                              bool luminance, bool red, bool green, bool blue, bool cumulative);
