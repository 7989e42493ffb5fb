// The main window's texture loading and the selective painter's texture set.

#include "shell/main_window.h"

#include "addons/painter_textures.h"
#include "addons/texture_catalogue.h"
#include "addons/texture_loading.h"
#include "addons/texture_selector.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "files/image_file_reading.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"

#include <QCoreApplication>

#include <cstdio>

// Forwards the request unchanged and adds the folder list, which is put together anew from the
// user data path on each call.
void HDRMainWindow::LoadTexture(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                                bool reduceToRGB24)
{
    CTextureLoading::LoadTexture(name, slot, width, height, bytesPerPixel, kind, reduceToRGB24,
                                 CTextureLoading::TextureFolders(GetUserDataPath()));
}

void HDRMainWindow::LoadSelectivePainterTexture(int textureId)
{
    PainterTextures::Load(textureId);
}

void HDRMainWindow::LoadAllTextures()
{
    // The interface runs between two textures: a second document load then finds the
    // catalogue loading and leaves it to the first.
    if (m_bTexturesLoaded || m_bTexturesLoading)
        return;
    // Lives until the function returns; being declared before the progress object, it is destroyed
    // after it.
    const CDocumentWorkScope loading;
    // Must be set before processEvents(): an event handled there can call this function again, and
    // the check above then turns that call away.
    m_bTexturesLoading = true;
    QCoreApplication::processEvents();
    HDRProgressThread progress(1, GetProgressDelay());
    HDRProgressThread::RegisterStep(1, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Systemtexturen werden geladen..."));
    HDRProgressThread::SetProgress(1, 0.0f);
    const double stamp = MP_GetTimeStamp();

    CTextureCatalogue::LoadAll(CTextureCatalogue::Categories(m_Addons),
                               CTextureLoading::TextureFolders(GetUserDataPath()));
    // The end is exclusive: a first id of 10 and a count of 3 would load 10, 11 and 12.
    for (int id = PainterTextures::kFirstId; id < PainterTextures::kFirstId + PainterTextures::kCount; ++id)
        LoadSelectivePainterTexture(id);

    if (MP_UI_GetLogOutput()) {
        // Bytes divided by 1024 * 1024, so 3145728 prints as 3 MB.
        std::printf("%d ms - LoadAllTextures - Texture Memory: %g MB\n", int(MP_GetElapsedMs(stamp)),
                    MP_UI_GetTextureMemory() / 1048576.0);
        std::fflush(stdout);
    }
    // Raised before the loading flag drops, so that one of the two holds back a repeated call
    // throughout.
    m_bTexturesLoaded = true;
    m_bTexturesLoading = false;
    HDRProgressThread::SetProgress(1, 1.0f);
}

int HDRMainWindow::SelectTexture(QAbstractSlider *slider)
{
    // Without a selector the result is -1 and the slider goes unused.
    return m_pTextureSelector ? m_pTextureSelector->SelectTexture(slider) : -1;
}
