// The main window's texture loading and the selective painter's texture set.

#include "shell/main_window.h"

#include "addons/painter_textures.h"
#include "addons/texture_loading.h"
#include "files/image_file_reading.h"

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

int HDRMainWindow::CreateSelectivePainterTexture(const QString &imagePath, int textureId)
{
    if (textureId < PainterTextures::kFirstId || textureId >= PainterTextures::kFirstId + PainterTextures::kCount)
        return -10;
    const QString path = imagePath.isEmpty() ? SelectImageFileToLoad(this, ImageFileFilter(), QString()) : imagePath;
    return PainterTextures::CreateFromImageAsking(path, textureId);
}

void HDRMainWindow::CreateSelectivePainterTextureSet()
{
    PainterTextures::CreateSet();
}

QString HDRMainWindow::SelectTextureDatabaseToSave()
{
    return PainterTextures::AskDatabaseNameToSave(this);
}

QString HDRMainWindow::SelectTextureDatabaseToLoad()
{
    return PainterTextures::AskDatabaseNameToLoad(this);
}

int HDRMainWindow::SaveTextureDatabase(const QString &fileName)
{
    return PainterTextures::SaveDatabase(fileName, this);
}

int HDRMainWindow::LoadTextureDatabase(const QString &fileName)
{
    return PainterTextures::LoadDatabase(fileName, this);
}

int HDRMainWindow::WriteTextureDatabase(const QString &fileName)
{
    return fileName.isEmpty() ? -8 : PainterTextures::SaveDatabase(fileName, this);
}

int HDRMainWindow::ReadTextureDatabase(const QString &fileName)
{
    return fileName.isEmpty() ? -8 : PainterTextures::LoadDatabase(fileName, this);
}

int HDRMainWindow::SaveSelectivePainterTextureAsImage(const QString &fileName, int textureId)
{
    return PainterTextures::SaveAsImage(fileName, textureId, this);
}
