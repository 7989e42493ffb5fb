#pragma once
// The document: the exposures of one scene, which of them is the master, the HDR method
// chosen for them and the series' own image (the IExposure part), which the HDR
// calculation writes and the post-processing starts from. Exactly one series is current
// at a time: every new series becomes current, and its destruction leaves none.
//
// What stands here is what the main window's calculation, display and save commands use;
// loading, editing, geometry and the project keys of a series join it.

#include "model/exposure.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <vector>

class CExposureSeries : public IExposure
{
    Q_DECLARE_TR_FUNCTIONS(CExposureSeries)

public:
    static constexpr int kParameterRows = 11;
    static constexpr int kParameterColumns = 256;

    CExposureSeries();
    // Deletes the exposures; the current series is none afterwards.
    ~CExposureSeries() override;

    // Number of exposures whose active flag is set, synthetic ones included.
    int GetActiveCount() const;

    // Records what the HDR image depends on: per exposure its identity, average luminance,
    // global weight, active, master and synthetic flags and exposure value, and the HDR
    // operator with its parameters.
    void StoreCalculationState();
    // True when the series differs from the stored state (floats compared exactly);
    // with clear the stored state is emptied afterwards, so that the next comparison
    // reports a change for any series with an exposure.
    bool HasCalculationStateChanged(bool clear);

    // Makes the series' own image from its active exposures: the master's image (else
    // the last active one darker than 0.5, else the middle active one) copied at preview
    // size, and at full size as well unless the preview mode is on; the preview-size
    // result is sharpened slightly. Without force nothing is done, and false returned,
    // while the series equals its stored calculation state (which is emptied either way).
    // fullSizeOnlyWhenBusy: with the preview mode off and the engine busy, only the
    // full-size pass runs.
    bool CalcHDRImage(bool force, bool fullSizeOnlyWhenBusy);

    // Zeroes the de-ghost correction planes (full and preview) of every exposure.
    void ClearDeGhostCorrections();

    // Mirror left to right, turn upside down, or rotate by 90 degrees counter-clockwise
    // or clockwise every exposure's images and planes, one worker job per exposure; the
    // rotations exchange the sizes of the exposures and of the series. The series' own
    // image is left to the next HDR calculation. Each returns 0.
    int Mirror();
    int Flip();
    int RotateLeft();
    int RotateRight();

    // A file base name from the names of the loaded exposures: the first name, then "_"
    // and what each further name adds to their common beginning; longer than maxLength,
    // the first name, "_" and the second ending, and "___" and the last ending when there
    // are more than two. Empty without a loaded exposure.
    QString GetResultBaseName(int maxLength) const;

    // ---- Image size rules (exposure_series_size.cpp).

    // The bitmap to use from now on for a freshly loaded image: rescaled by the RAW
    // development window's "Skalierung" (a percentage of the pixel count; 100 % in filter
    // plug-in mode) and scaling method, times `factor` on each side when factor > 0, then
    // kept between a smaller side of 500.25 pixels and 715.827881 million pixels; or to
    // exactly width x height when both are > 0 (no bounds then). The same handle comes back
    // when the size stays (within a pixel) or the rescale fails; otherwise the new one, with
    // the metadata of the old, which is unloaded. Null stays null.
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

    QVector<CExposure *> m_Exposures; // owned, in series order
    CExposure *m_pMaster = nullptr;   // one of the exposures; null when none
    QString m_sOperatorName;          // kernel name of the HDR method
    float m_fOperatorParams[kParameterRows][kParameterColumns] = {};

private:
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

    // The image a pass copies from; null without an active exposure.
    const uint16_t *ReferenceImage(bool preview) const;
    void CalcHDRPass(bool preview, bool lastPass);

    SHDRCalculationState m_StoredState;
};
