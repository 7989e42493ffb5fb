#include "selectivepainter/mask_files.h"

#include "files/image_file_reading.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/main_window_hooks.h"
#include "selectivepainter/brush_dab.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace
{

void maskFilesLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QWidget *maskFilesDialogParent(QWidget *parent)
{
    if (parent)
        return parent;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// A picture that could not be read leaves everything as it was; the user learns why nothing
// happened.
void maskFilesReportUnreadable(QWidget *parent, const QString &path)
{
    GUI::Critical(parent, QCoreApplication::translate("CSePa_MaskContainer", "Bild einladen"),
                  QCoreApplication::translate("CSePa_MaskContainer", "Die Bilddatei konnte nicht gelesen werden: %1")
                      .arg(QDir::toNativeSeparators(path)),
                  QCoreApplication::translate("CSePa_MaskContainer", "Ok"));
}

} // namespace

QString SePa_LoadResultName(int result)
{
    switch (result) {
    case eLOAD_OK:
        return QStringLiteral("MP_SUCCESS");
    case eLOAD_UNREADABLE:
        return QStringLiteral("MP_OUTOFMEMORY");
    case eLOAD_NO_BUFFER:
        return QStringLiteral("MP_ZEROPOINTER");
    case eLOAD_NO_RESOLUTION:
        return QStringLiteral("MP_NORESOLUTION");
    case eLOAD_NO_PATH:
        return QStringLiteral("MP_NOPATH");
    default:
        return QStringLiteral("___UNKNOWN___");
    }
}

int SePa_LoadCompositeImage(TSePa_ImageBuffer &image, const QString &path, int *originalWidth, int *originalHeight)
{
    quint16 *samples = image.GetDataAccess();
    if (!samples)
        return eLOAD_NO_BUFFER;
    // The file's own size is kept only for a picture that was read: a failed read must not
    // change the automatic aspect of the picture already there.
    int fileWidth = 0, fileHeight = 0;
    const int result =
        LoadImageToBuffer(path, image.Width(), image.Height(), samples, &fileWidth, &fileHeight, true);
    if (result != eLOAD_OK)
        return result;
    if (originalWidth)
        *originalWidth = fileWidth;
    if (originalHeight)
        *originalHeight = fileHeight;
    image.GetParam()->bOccupied = true;
    return eLOAD_OK;
}

// ---- CSePa_MaskContainer: the selected mask as a picture file

void CSePa_MaskContainer::SaveSelectedMask()
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask || mask->Width() < 1 || mask->Height() < 1)
        return;
    maskFilesLog(QStringLiteral("CSePa_MaskContainer::SaveSelectedMask() -> Resolution: %1/%2")
                     .arg(mask->Width())
                     .arg(mask->Height()));
    if (g_MainWindowHooks)
        g_MainWindowHooks->SaveMask(mask->Width(), mask->Height(), mask->GetDataAccess());
}

bool CSePa_MaskContainer::LoadToSelectedMask(QWidget *dialogParent)
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask || mask->Width() < 1 || mask->Height() < 1)
        return false;
    QWidget *parent = maskFilesDialogParent(dialogParent);
    const QString path = SelectImageFileToLoad(parent, ProgramImageFileFilter(), QString());
    if (path.isEmpty())
        return false;

    const int width = mask->Width(), height = mask->Height();
    // The picture is read into a copy first: the mask and its history change only once it
    // has been read whole.
    int result = eLOAD_UNREADABLE;
    std::vector<quint16> grey;
    try {
        grey.resize(size_t(width) * size_t(height));
        result = LoadImageToMask(path, width, height, grey.data());
    } catch (const std::bad_alloc &) {
        result = eLOAD_UNREADABLE;
    }
    if (result == eLOAD_OK) {
        StoreUndo(true);
        std::copy(grey.begin(), grey.end(), mask->GetDataAccess());
        mask->GetParam()->bOccupied = true;
        mask->GetParam()->bActive = true;
        SSePa_BrushDab whole;
        whole.Reset();
        UpdateMaskImage(whole);
    }
    maskFilesLog(QStringLiteral("CSePa_MaskContainer::LoadToSelectedMask() -> Resolution: %1/%2    Result: %3")
                     .arg(width)
                     .arg(height)
                     .arg(SePa_LoadResultName(result)));
    if (result != eLOAD_OK)
        maskFilesReportUnreadable(parent, path);
    return result == eLOAD_OK;
}

// ---- CSePa_MaskControls: the composite page's picture from a file

bool CSePa_MaskControls::LoadImage()
{
    const CSePa_MaskDescription mask = SelectedDescription();
    if (!m_pHost || mask.iType != CSePa_MaskDescription::eTYPE_COMPOSITE || !mask.IsValid())
        return false;
    CSePa_MaskParam *param = m_pHost->MaskParam(mask);
    if (!param)
        return false;
    QWidget *parent = maskFilesDialogParent(window());
    const QString path = SelectImageFileToLoad(parent, ProgramImageFileFilter(), QString());
    if (path.isEmpty())
        return false;
    // The path is kept before the picture is read, so that the page names the file the user
    // chose even when it cannot be read.
    param->strCOM_ImagePath = path;

    int originalWidth = param->iCOM_OriginalWidth, originalHeight = param->iCOM_OriginalHeight;
    const int result = m_pHost->LoadCompositeImage(mask, path, &originalWidth, &originalHeight);
    if (result == eLOAD_NO_BUFFER || result == eLOAD_NO_RESOLUTION)
        return false; // no picture to load into
    if (result == eLOAD_OK) {
        param->iCOM_OriginalWidth = originalWidth;
        param->iCOM_OriginalHeight = originalHeight;
        maskFilesLog(QStringLiteral("CSePa_MaskControls::LoadImage() -> Size: %1 / %2   File: %3")
                         .arg(originalWidth)
                         .arg(originalHeight)
                         .arg(path));
        return true;
    }
    maskFilesLog(QStringLiteral("CSePa_MaskControls::LoadImage() -> ") + SePa_LoadResultName(result));
    maskFilesReportUnreadable(parent, path);
    return false;
}
