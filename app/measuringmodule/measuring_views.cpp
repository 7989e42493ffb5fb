#include "measuringmodule/measuring_views.h"

#include "files/image_file_reading.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/text_utilities.h"
#include "measuringmodule/measuring_module.h"

#include <QApplication>
#include <QColor>
#include <QDir>

#include <cstdio>
#include <exception>

namespace
{

void measuringViewsLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

namespace MeasuringModule
{

CImage::CImage(CMeasuringModule *module, QWidget *parent)
    : ColorModule::CImage(module->PictureSource(), parent), m_pModule(module)
{
    setObjectName(QStringLiteral("measuringModuleImage"));
    // The picture comes from the module's source (the result or the reference image),
    // never from a colour-module calculation.
    SetShowProgramResult(true);
}

void CImage::Update(unsigned flags)
{
    measuringViewsLog(QStringLiteral("MeasuringModule::CImage::Update()"));
    // The state being left keeps the zoom it has now; the selected one comes back as it
    // was left.
    m_States[m_iState] = {Zoom(), ZoomCentre()};
    m_iState = m_pModule->IsShowingReference() ? eSTATE_REFERENCE : eSTATE_RESULT;

    const bool rebuilt = (flags & eUPDATE_VIEW_PICTURE) && UpdateViewPicture();
    measuringViewsLog(QStringLiteral("MeasuringModule::CImage::SetZoomParamRel()"));
    // The factor is held between 1 and the picture's largest zoom.
    SetZoomParamRel(m_States[m_iState].centre, m_States[m_iState].zoom);

    // Nothing in this view picks colours: no pipette cursor, no loupe.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Loupe()->hide();
    if (rebuilt || (flags & eUPDATE_VIEW))
        repaint();
    emit SigMouseColor(true, QColor(0, 0, 0, 255));
}

bool CImage::LoadReferenceImage()
{
    measuringViewsLog(QStringLiteral("MeasuringModule::CImage::LoadReferenceImage()"));
    const QString path = SelectImageFileToLoad(this, ProgramImageFileFilter(), QString());
    if (path.isEmpty())
        return false;
    return LoadReferenceImage(path, false);
}

bool CImage::LoadReferenceImage(const QString &path, bool quiet)
{
    measuringViewsLog(QStringLiteral("MeasuringModule::CImage::LoadReferenceImage(): ") + path);
    if (path.isEmpty())
        return false;
    if (!Helper::FileExists(path)) {
        ReportUnloadable(path);
        return false;
    }
    int width = 0, height = 0;
    GetImageFileSize(path, &width, &height);
    if (width <= 0 || height <= 0) {
        ReportUnloadable(path);
        return false;
    }
    // Loaded into a buffer of its own: the earlier reference image stays until the new one
    // is complete.
    auto loaded = std::make_unique<Helper::CRGB48Buffer>();
    try {
        loaded->Create(QSize(width, height), Helper::eCP_ON_CREATE);
    } catch (const std::exception &) {
        ReportUnloadable(path);
        return false;
    }
    quint16 *pixels = loaded->HandleClearPolicy();
    if (!pixels || LoadImageToBuffer(path, width, height, pixels, nullptr, nullptr, !quiet) != eLOAD_OK) {
        ReportUnloadable(path);
        return false;
    }
    m_pReference = std::move(loaded);
    return true;
}

ColorModule::SImageView CImage::ReferenceImage() const
{
    if (!m_pReference)
        return {};
    const QSize size = m_pReference->Size();
    return {m_pReference->HandleClearPolicy(), size.width(), size.height()};
}

void CImage::resizeEvent(QResizeEvent *event)
{
    ColorModule::CImage::resizeEvent(event);
    // The overview marks what the resized view shows.
    emit SigSetZoomArea(ZoomArea());
}

void CImage::ReportUnloadable(const QString &path)
{
    GUI::Critical(this, tr("Referenzbild laden"),
                  tr("Die Datei %1 konnte nicht als Referenzbild geladen werden.").arg(QDir::toNativeSeparators(path)),
                  tr("Ok"));
}

CRadarImage::CRadarImage(CMeasuringModule *module, QWidget *parent)
    : ColorModule::CRadarImage(module->PictureSource(), parent)
{
    setObjectName(QStringLiteral("measuringModuleRadar"));
}

} // namespace MeasuringModule
