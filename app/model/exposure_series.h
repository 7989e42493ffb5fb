#pragma once
// The exposure series: the images of one scene that were loaded together, one of them the
// master, and the series' own image. This part holds the exposures and the series' rules
// for image sizes and its camera name.

#include "model/exposure.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QString>
#include <QVector>

class CExposureSeries : public IExposure
{
    Q_DECLARE_TR_FUNCTIONS(CExposureSeries)

public:
    CExposureSeries() = default;
    // Deletes every exposure.
    ~CExposureSeries() override;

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

    QVector<CExposure *> m_vExposures; // in series order; owned
    CExposure *m_pMaster = nullptr;
};
