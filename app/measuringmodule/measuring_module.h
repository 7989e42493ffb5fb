#pragma once
// The measuring module: a trimmed twin of the colour module's window. Its zoom view shows
// either the program's post-processing result or a reference image loaded from a file,
// each picture at a zoom of its own, beside an overview with a zoom slider, the reference
// and profile choice, measuring controls and a bottom bar. No measurement is defined, so
// the module measures nothing; its profile list holds the standard profile only.

#include "colormodule/zoom_image.h"
#include "foundation/GUI/dialog.h"

#include <memory>

namespace MeasuringModule
{
class CImage;
class CImageControls;
class CMeasuringControls;
class CPageControls;
class CRadarControls;
class CTopControls;
} // namespace MeasuringModule

class CMeasuringModule : public GUI::CDialog
{
    Q_OBJECT
public:
    explicit CMeasuringModule(QWidget *parent = nullptr);
    ~CMeasuringModule() override;

    // Refreshes every section for the update flags (MeasuringModule::EUpdateFlags).
    void UpdateControls(unsigned flags);

    // The reference image is shown instead of the result.
    bool IsShowingReference() const;
    // The picture the views show: the reference image while it is chosen, else the main
    // window's post-processing result; invalid while the chosen one does not exist.
    ColorModule::SImageView SelectedPicture() const;
    // The views' source of pictures (the colour module's view interface).
    ColorModule::IZoomImageOwner *PictureSource() const { return m_pSource.get(); }

    MeasuringModule::CTopControls *TopControls() const { return m_pTopControls; }
    MeasuringModule::CImageControls *ImageControls() const { return m_pImageControls; }
    MeasuringModule::CImage *Image() const;
    MeasuringModule::CRadarControls *RadarControls() const { return m_pRadarControls; }
    MeasuringModule::CMeasuringControls *MeasuringControls() const { return m_pMeasuringControls; }
    MeasuringModule::CPageControls *PageControls() const { return m_pPageControls; }

public slots:
    void reject() override;
    void OnAbort();
    void OnClose();
    void OnUpdate(uint flags);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<ColorModule::IZoomImageOwner> m_pSource;
    MeasuringModule::CTopControls *m_pTopControls = nullptr;
    MeasuringModule::CImageControls *m_pImageControls = nullptr;
    MeasuringModule::CRadarControls *m_pRadarControls = nullptr;
    MeasuringModule::CMeasuringControls *m_pMeasuringControls = nullptr;
    MeasuringModule::CPageControls *m_pPageControls = nullptr;
};
