// The main window's texture loading and the selective painter's texture set.

#include "shell/main_window.h"

#include "addons/painter_textures.h"
#include "addons/texture_loading.h"

void HDRMainWindow::LoadTexture(const QString &name, int slot, int width, int height, int bytesPerPixel, int kind,
                                bool reduceToRGB24)
{
    CTextureLoading::LoadTexture(name, slot, width, height, bytesPerPixel, kind, reduceToRGB24,
                                 CTextureLoading::TextureFolders(GetUserDataPath()));
}

bool HDRMainWindow::SelectivePainterTextureExists(int textureId) const
{
    return PainterTextures::Exists(textureId);
}

int HDRMainWindow::RemoveSelectivePainterTexture(int textureId)
{
    return PainterTextures::Remove(textureId);
}

void HDRMainWindow::RemoveAllSelectivePainterTextures()
{
    PainterTextures::RemoveAll();
}

void HDRMainWindow::LoadSelectivePainterTexture(int textureId)
{
    PainterTextures::Load(textureId);
}

void HDRMainWindow::ReloadSelectivePainterTextures()
{
    PainterTextures::Reload();
}
