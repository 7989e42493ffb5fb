#pragma once
// The document: the exposures of one scene, which of them is the master, the HDR method
// chosen for them and the series' own image (the IExposure part), which the HDR
// calculation writes and the post-processing starts from. Exactly one series is current
// at a time (g_pCurrentExposureSeries): every new series becomes current, and the
// destruction of the current one leaves none.
//
// The series owns its exposures; per-exposure work (alignment searches, de-ghosting,
// geometry, re-exposure, previews) runs as worker jobs (CAlignmentThreadSet) while the
// calling GUI thread waits. Files reach a series only through LoadFiles, which prepares
// the series and computes its image.

#include "model/exposure.h"

#include "foundation/project_participants.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <vector>

struct HDRFusionParams;
struct MP_Params;
struct SRawModuleData;

// One file of a load list. LoadFiles fills the bitmap and the luminance; the bitmap is
// not valid afterwards (an exposure took it over or it was unloaded). Copies share the
// bitmap handle.
struct SExp {
    QString strFilePath;             // an entry without a path is skipped
    FIBITMAP *pBitmap = nullptr;     // the loaded (and resized) bitmap
    float fPreviewLuminance = -1.0f; // the loader's camera-preview luminance; -1 none
};
using VecSExp = QVector<SExp>;

class CExposureSeries : public IExposure, public IProject
{
    Q_DECLARE_TR_FUNCTIONS(CExposureSeries)

public:
    static constexpr int kParameterRows = 11;
    static constexpr int kParameterColumns = 256;

    // A block held while files are loaded and while a synthetic exposure is made, so that
    // both fail early when this much memory is not there; nothing is stored in it.
    static constexpr size_t kReserveBytes = 168000000;

    // How many loaded image files a series takes; further files of a list are refused.
    static constexpr int kLoadedFileLimit = 1;

    // An empty series, which becomes the current one.
    CExposureSeries();
    // Deletes the exposures and the depth map; when this series is the current one, there
    // is none afterwards.
    ~CExposureSeries() override;

    // A number that changes with every recalculation of the series image and is never the
    // same for two series: what is kept from the image (the preset pictures' reduced copy)
    // is stale when it differs, even where the buffer and its size stayed the same.
    uint64_t ImageGeneration() const { return m_uImageGeneration; }
    void RaiseImageGeneration();

    // Number of exposures whose active flag is set, synthetic ones included.
    int GetActiveCount() const;
    // Exchanges the exposures at two positions inside the series; the master stays.
    void SwapExposures(int i, int j);
    // Orders the exposures by average luminance, darkest first; equal ones keep their order.
    void SortExposures();
    // For the batch window: appends the exposure, which the series owns from then on, and
    // sorts; the first one also gives the series its sizes. A series of three or more
    // refuses it: the count stays and the caller keeps the exposure.
    void AddBatchExposure(CExposure *exposure);

    // The image, weight plane, de-ghost plane or file name of the exposure at position n
    // (clamped into the series), of the preview size while the preview mode is on; null
    // or empty for an empty series.
    uint16_t *GetExposureImage(int n) const;
    uint16_t *GetExposureWeightPlane(int n) const;
    int16_t *GetExposureDeGhostPlane(int n) const;
    QString GetExposureFileName(int n) const;

    // Chooses the master among the loaded exposures: the one whose average luminance lies
    // closest to a base of 0.7 x the darkest plus 0.3 x the brightest luminance within
    // 0.07 .. 0.9 (0.25 when none lies there). A new master recomputes the synthetic
    // exposures and reads its metadata. A series of only synthetic exposures is left alone.
    void UpdateMaster();
    // Computes every synthetic exposure again from the master with its own exposure value.
    void UpdateSyntheticExposures();

    // Takes a share of the reserve block, allocating it for the first holder; false when
    // it cannot be had (the caller reports it and still calls ReleaseReserve).
    bool AcquireReserve();
    // Gives a share back; the last one frees the block.
    void ReleaseReserve();
    bool HasReserve() const { return m_pReserve != nullptr; }

    // Records what the HDR image depends on: per exposure its identity, average luminance,
    // global weight, active, master and synthetic flags and exposure value, and the HDR
    // operator with its parameters.
    void StoreCalculationState();
    // True when the series differs from the stored state (floats compared exactly, and a
    // series that gained or lost exposures always differs); with clear the stored state is
    // emptied afterwards, so that the next comparison reports a change for any series with
    // an exposure.
    bool HasCalculationStateChanged(bool clear);

    // Makes the series' own image from its active exposures: the master's image (else
    // the last active one darker than 0.5, else the middle active one) copied at preview
    // size, and at full size as well unless the preview mode is on; the preview-size
    // result is sharpened slightly. Each pass also makes every active exposure's weight
    // map of its size with the series' HDR method. Without force nothing is done, and false returned,
    // while the series equals its stored calculation state (which is emptied either way).
    // fullSizeOnlyWhenBusy: with the preview mode off and the engine busy, only the
    // full-size pass runs.
    bool CalcHDRImage(bool force, bool fullSizeOnlyWhenBusy);

    // Fills the record of a fusion of the series at preview or full size: the size, one
    // entry per active exposure (its image, weight map and de-ghost corrections of that
    // size, in series order), the reference image and the HDR operator dock's
    // compression. False when there is nothing to fuse: no active exposure, or one whose
    // image or planes of that size are missing.
    bool FillFusionRecord(HDRFusionParams &record, bool preview) const;

    // ---- Loading (exposure_series_loading.cpp).

    // Reads the files in parallel, brings each to the size of the first (when near it in
    // area and aspect, else by the size rule) and adds it; then chooses the master and,
    // when exposures were added, sorts, prepares the series and computes its image (not
    // forced). Loading ends at the file that fills the series; the bitmaps left are
    // unloaded and reported. Sends usage events unless in batch mode. Every bitmap read is
    // taken over or unloaded before it returns.
    void LoadFiles(VecSExp &files);
    // The last LoadFiles' reports of files that were taken although the image libraries
    // found them damaged ("name: message"), so that the window can let the user decide.
    QStringList m_DamagedFileReports;
    // Adds one loaded image: refused (and unloaded) while the series holds exactly one
    // exposure, when it has no pixels, when it is the first and below 500 pixels on a
    // side, or when it is a later one of another size than the series. True when the
    // series holds exactly one exposure afterwards, which ends a load.
    bool AddExposure(const SExp &entry);

    // ---- Preparation and editing (exposure_series_preparation.cpp).

    // Alignment, exposure optimisation, the synthetic update and de-ghosting, in this
    // order, as the RAW development window asks; exposure null prepares the whole series,
    // an exposure only aligns and optimises that one (it is never de-ghosted).
    void PrepareSeries(CExposure *exposure);
    // Switches the exposure between loaded (read from its file again) and synthetic (the
    // master at the neutral value), or, with null, adds a synthetic exposure of `value`
    // made from the master, at the end with append, else at the front. An exposure that
    // can become neither is removed and deleted; the master is never switched. With
    // recalculate, in real-time mode, the image is computed (not forced) after a change.
    // True when the series holds exactly one exposure afterwards.
    bool SetSyntheticExposure(CExposure *exposure, float value, bool append, bool recalculate);
    // Takes the exposure out of the series (deleted with deleteIt), chooses the master
    // again and computes the image (not forced) while exposures remain. The master is
    // removed only with allowMaster.
    void RemoveExposure(CExposure *exposure, bool deleteIt, bool allowMaster);
    // As RemoveExposure, but never computes; the master is chosen again (and may go) only
    // with updateMaster.
    void DetachExposure(CExposure *exposure, bool deleteIt, bool updateMaster);
    // Fits the engine's preview size to the central view (preview-size mode 1 or 2) and,
    // when the previews' size then changes, makes every preview anew from the full-size
    // images (synthetic ones from the master's first). Nothing until every exposure has
    // its full-size image.
    void RegeneratePreviews();
    // New preview buffers of the present preview size for every exposure and the series
    // (their contents are made by the caller and the next calculation).
    void RecreatePreviewBuffers();

    // ---- Alignment (exposure_series_alignment.cpp).

    // Aligns the exposures (all, or only pExposure) with the master's full-size image by
    // the chosen searches, stage by stage in one pass or, with bMultiPass, several; the
    // detail stages from pass iFirstDetailPass on. fRadius and fAccuracy: the searches'
    // settings (0.2..1). With bAutoCrop the series is cropped after a pass to what every
    // moved exposure still covers. Synthetic exposures follow the master and every
    // preview is made anew afterwards. Nothing happens without a master.
    void AlignExposures(int iFirstDetailPass, bool bShift, bool bRotate, bool bZoom, bool bDetail, bool bMicroDetail,
                        float fRadius, float fAccuracy, bool bAutoCrop, int iInterpolation, bool bMultiPass,
                        CExposure *pExposure);

    // ---- De-ghosting (exposure_series_deghost.cpp).

    // Paints negative corrections into the de-ghost planes of every loaded exposure where
    // its preview differs from the reference exposure's (the master, else the first) and
    // softens them; corrections add up, so callers clear them first for a fresh result.
    // strength, gradient and gradientMinimum: the window's sliders "Schärfe",
    // "Gradientengröße" and "Gradientenuntergrenze" (0..1); flags: gradient directions.
    void AutoDeGhost(float strength, float gradient, float gradientMinimum, int flags);
    // Zeroes the de-ghost correction planes (full and preview) of every exposure.
    void ClearDeGhostCorrections();

    // ---- Geometry (exposure_series_geometry.cpp): one worker job per exposure. The
    // series' own image is left to the next HDR calculation.

    // Crops every exposure to the rectangle (right and bottom exclusive), with previews
    // made from the cropped images when regeneratePreview is set (else they keep their
    // old content until regenerated), and gives the series its new sizes, new
    // uninitialised own images and a new work buffer. 0; -1 for a rectangle that is
    // empty or reaches outside the series, which changes nothing.
    int Resize(int left, int top, int right, int bottom, bool regeneratePreview);
    // Mirror left to right, turn upside down, or rotate by 90 degrees counter-clockwise
    // or clockwise every exposure's images and de-ghost planes; the rotations exchange the
    // sizes of the exposures and of the series. Each returns 0.
    int Mirror();
    int Flip();
    int RotateLeft();
    int RotateRight();

    // ---- Global HDR weights (exposure_series_weights.cpp).

    // Sets every exposure's global weight by rule `index`: 1 equal (0.5), 2 by the
    // preview's luminance L (1 - |0.4 - L|^0.5), 3 by congruence E with the master's
    // threshold bitmap (E^2), 4 by both (((2 |0.5 - L|)^0.25 x 0.5 + 0.5) x E^2); in
    // rules 3 and 4 the master and synthetic exposures weigh 1. Any other index changes
    // nothing. Without a flagged master the first exposure stands in for it.
    void CalcGlobalHDRWeights(int index);
    void CalcWeightsEqual();
    void CalcWeightsLuminance();
    void CalcWeightsCongruence();
    void CalcWeightsLuminanceCongruence();

    // ---- Exposure optimisation (exposure_series_latitude.cpp).

    // Re-exposes the loaded exposures (three or more with a preview) so that their preview
    // luminances follow, in series order, the curve (k / (n - 1))^exponent between the
    // darkest and the brightest one, that span widened first when it is below 0.1. The
    // exponent is the engine's (1.7 unless changed). The engine's diagnostic output is on
    // afterwards.
    void OptimizeLatitude();

    // ---- Project keys (exposure_series_project.cpp). A project keeps the series' sizes
    // and one exposure, the loaded photograph (the first exposure when all are
    // synthetic), with its image and de-ghost plane as piece files "CMap0000.dat" and
    // "MWMap0000.dat" of the data folder, packed with the host's project pack mode.

    // Writes the keys and files; a file that cannot be written is reported as a failure
    // of the save (IProject::ReportSaveFailure).
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    // Appends what the project holds to this series (which is expected to be empty). Keys
    // and files are checked before anything is allocated; what cannot be read is
    // reported (IProject::ReportLoadProblem) and left out: an exposure without its image
    // is not added, one whose de-ghost plane is lost keeps a plane of zeros.
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    // A file base name from the names of the loaded exposures: the first name, then "_"
    // and what each further name adds to their common beginning; longer than maxLength,
    // the first name, "_" and the second ending, and "___" and the last ending when there
    // are more than two. Empty without a loaded exposure. The names are sorted ignoring
    // case, descending when the images came from the "Lightroom" plug-in.
    QString GetResultBaseName(int maxLength) const;

    // ---- Batch grouping (exposure_series_matching.cpp).

    // How well the loaded exposure (not part of the series, preview made) fits: 0 for
    // another size or file type (the text after the last ".", case-sensitive) than the
    // first exposure's, else the mean agreement of its threshold bitmap with those of the
    // exposures at positions 0, s, 2s, ... (s = trunc(sqrt(count))), times sqrt(h). h falls
    // from 1 to 0 over the 20 minutes before or after the capture times of a series of three
    // or more; it stays 1 without a capture time. 0 when memory is short.
    float CalcMatchScore(const CExposure &exposure) const;

    // ---- Image size rules (exposure_series_size.cpp).

    // The bitmap to use from now on for a freshly loaded image: rescaled by the RAW
    // development window's "Skalierung" (a percentage of the pixel count; 100 % in filter
    // plug-in mode) and scaling method, times `factor` on each side when factor > 0, then
    // kept between a smaller side of 500.25 pixels and 715.827881 million pixels; or to
    // exactly width x height when both are > 0 (no bounds then). The same handle comes back
    // when the size stays (within a pixel) or the rescale fails; otherwise the new one, with
    // the metadata of the old, which is unloaded. Null stays null. An image too long and
    // thin for both bounds to hold (a smaller side below 500 after them) is unloaded
    // unscaled, and null comes back.
    static FIBITMAP *RescaleImage(FIBITMAP *bitmap, float factor, int width, int height);
    // The size of the small preview developed while a slider is dragged: the input scaled
    // down in steps of 0.1 % to the last size whose sides are still above 160 x 120. Writes
    // the outputs that are not null; returns the new height.
    static float CalcSmallPreviewSize(int width, int height, int *outWidth, int *outHeight);

    // ---- Camera name (exposure_series_camera.cpp).

    // Make and model of the master exposure, the make brought to the form of a list of
    // known makers and left out when the model names the maker, with " - ISO " and the ISO
    // speed when withIso is set and it is known; empty without make or model.
    QString GetCameraText(bool withIso) const;
    // GetCameraText with the ISO speed, "Unknown" when that is empty; with fileSafe every
    // character outside letters A-Z, digits, "-+()_" and blank becomes "_".
    QString GetCameraName(bool fileSafe) const;

    // ---- RAW development (exposure_series_raw.cpp).

    // Develops one RGB16 buffer with the RAW module's value block: a fixed chain of
    // operators, each run by kernel name through the kernel runner, in place on the
    // destination; a stage whose values are all neutral is skipped, so a neutral block
    // leaves the image as it is. Source and destination may be the same buffer; nothing
    // happens when either is null. Operator sizes follow the ratio of the buffer to the
    // series' own image. progressStep goes to every run (-1: none); the runs share the
    // caller's range: offset base + (done / total) / divisor, span (weight / total) x factor.
    // Changes engine-wide settings for its duration: no other calculation may overlap it.
    void CalcRAWAdjustOnBuffer(const SRawModuleData *values, int width, int height, const uint16_t *source,
                               uint16_t *destination, int progressStep, float progressBase, float progressFactor,
                               float progressDivisor);
    // True when the block asks for the lens and perspective correction.
    static bool IsRAWGeometryNeeded(const SRawModuleData *values);
    // Develops every loaded exposure (not synthetic, dark or flat) in place at full size,
    // makes its preview anew from the result, corrects the selective painter's masks by
    // the same geometry and recomputes the synthetic exposures; progress step 22.
    void CalcRAWAdjustSelectivePainterMasks(const SRawModuleData *values);
    // The block's geometry correction on every mask and composite image of the selective
    // painter; nothing when the block needs no geometry or there is no painter.
    void CalcRAWAdjustOnMasks(const SRawModuleData *values);
    // One geometry run on a mono16 mask (channels 1; work is an RGB16 scratch buffer of
    // width x height) or an RGB16 image in place (channels 3, work = image).
    void CalcRAWGeometryOnBuffer(const SRawModuleData *values, int width, int height, uint16_t *image, uint16_t *work,
                                 int channels);

    QVector<CExposure *> m_Exposures; // owned, in series order
    CExposure *m_pMaster = nullptr;   // one of the exposures; null when none
    QString m_sOperatorName;          // kernel name of the HDR method
    float m_fOperatorParams[kParameterRows][kParameterColumns] = {};
    // Shown by the HDR operator dock; nothing changes it.
    float m_fDynamicRange = 1.0f;
    // Handed to the post-processing operators; owned (std::malloc), nothing fills it yet.
    int m_iDepthMapWidth = 0;
    int m_iDepthMapHeight = 0;
    uint8_t *m_pDepthMap = nullptr;

private:
    uint64_t m_uImageGeneration = 0;

    struct SStoredExposure {
        const CExposure *exposure = nullptr;
        float avgLuminance = 0.0f;
        float globalWeight = 0.0f;
        bool active = false;
        bool master = false;
        bool synthetic = false;
        float exposureValue = 0.0f;
    };
    struct SHDRCalculationState {
        std::vector<SStoredExposure> entries;
        QString operatorName;
        float operatorParams[kParameterRows][kParameterColumns] = {};
    };

    // The exposure a pass copies from; null without an active exposure.
    const CExposure *ReferenceExposure() const;
    void CalcHDRPass(bool preview, bool lastPass);
    // Each active exposure's weight map of the pass's size, made by the series' HDR method
    // from its image; a method that makes no weight map leaves every weight 0.
    void CalcWeightMaps(bool preview, const MP_Params &settings);
    // The false-colour luminance map of the record's exposures over its output, in 64
    // row bands.
    void CalcLuminanceMap(HDRFusionParams &fusion, bool lastPass);
    // The full-size image of the last exposure flagged master; null when there is none.
    uint16_t *MasterImage() const;
    // The options' luminance weights into the engine, before luminances are measured.
    static void ApplyLuminanceWeights();

    SHDRCalculationState m_StoredState;
    double m_dCalculationStart = 0.0; // stamp of the running HDR calculation
    void *m_pReserve = nullptr;
    int m_iReserveUsers = 0;
};
