#pragma once
// The two pictures of the measuring module: the zoom view, which shows either the
// program's post-processing result or a reference image loaded from a file, each picture
// at a zoom of its own, and the overview of the same picture with the view's visible part
// marked on it. Both are the colour module's views over another source: the zoom
// arithmetic, painting and mouse handling are theirs.

#include "colormodule/overview_pictures.h"
#include "colormodule/zoom_image.h"
#include "foundation/Helper/image_buffers.h"

#include <QPointF>
#include <QString>

#include <memory>

class CMeasuringModule;

namespace MeasuringModule
{

// Update flags of the measuring module (not the colour module's).
enum EUpdateFlags : unsigned {
    eUPDATE_VIEW_PICTURE = 1,     // rebuild the view picture
    eUPDATE_VIEW = 2,             // repaint the view
    eUPDATE_OVERVIEW_PICTURE = 4, // rebuild the overview picture
    eUPDATE_OVERVIEW = 8,         // repaint the overview
    eUPDATE_ALL = 15,
};

// View states: each picture keeps its own zoom factor and centre.
enum EViewState { eSTATE_RESULT = 0, eSTATE_REFERENCE = 1 };

class CImage : public ColorModule::CImage
{
    Q_OBJECT
public:
    // The module gives the shown picture and which state is selected; it outlives the view.
    explicit CImage(CMeasuringModule *module, QWidget *parent = nullptr);

    // Rebuilds (flag 1) and repaints (flag 2) the view picture of the selected state and
    // applies that state's zoom.
    void Update(unsigned flags);
    // The state the view shows now.
    int ViewState() const { return m_iState; }

    // Asks for a file and loads it as the reference image; the picture follows with the
    // next update that rebuilds it. False when nothing was loaded.
    bool LoadReferenceImage();
    // Loads the file as the reference image (quiet: without a progress window). A file
    // that cannot be loaded is reported and the earlier reference image stays.
    bool LoadReferenceImage(const QString &path, bool quiet);
    // The reference image (RGB48); invalid while none was loaded.
    ColorModule::SImageView ReferenceImage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct SViewState {
        float zoom = 1.0f;
        QPointF centre = QPointF(0.5, 0.5);
    };
    void ReportUnloadable(const QString &path);

    CMeasuringModule *m_pModule;
    SViewState m_States[2];
    int m_iState = eSTATE_RESULT;
    std::unique_ptr<Helper::CRGB48Buffer> m_pReference;
};

class CRadarImage : public ColorModule::CRadarImage
{
    Q_OBJECT
public:
    explicit CRadarImage(CMeasuringModule *module, QWidget *parent = nullptr);
};

} // namespace MeasuringModule
