#include "painter_textures.h"

#include "addons/texture_loading.h"
#include "core/engine_buffers.h"
#include "files/image_writer.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/main_window_hooks.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "foundation/save_file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <vector>

namespace PainterTextures
{

namespace
{

// Thumbnails of painter textures show them in their colours.
constexpr int kPainterSlotKind = 1;
// Progress steps of writing and of reading a texture database.
constexpr uint32_t kDatabaseWriteStep = 29;
constexpr uint32_t kDatabaseReadStep = 30;

bool painterIdValid(int id)
{
    return id >= kFirstId && id < kFirstId + kCount;
}

// The dialogs start in the remembered folder, or in the presets folder when the options
// fix a folder for single pictures; they remember the chosen folder only without one.
QString painterDialogStart()
{
    const bool fixed = g_OptionSwitches && !g_OptionSwitches->GetSingleFolder().isEmpty();
    return fixed ? g_OptionSwitches->GetPresetsPath()
                 : CFileDialogMemory::GetLastDialogPath(CFileDialogMemory::DefaultKey());
}

void painterRememberFolder(const QString &chosen)
{
    const bool fixed = g_OptionSwitches && !g_OptionSwitches->GetSingleFolder().isEmpty();
    if (!chosen.isEmpty() && !fixed)
        CFileDialogMemory::SetLastDialogPath(chosen, CFileDialogMemory::DefaultKey(), true);
}

QString painterRunDialog(QWidget *parent, const QString &caption, const QString &start, const QStringList &filters,
                         QFileDialog::AcceptMode mode, QString *chosenFilter = nullptr)
{
    QFileDialog dialog(parent, caption, start);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

QString painterWithDatabaseEnding(const QString &name)
{
    return name.endsWith(QStringLiteral(".tdb"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".tdb");
}

} // namespace

QString UserDataPath()
{
    QString user = g_MainWindowHooks ? g_MainWindowHooks->GetUserDataPath() : QString();
    if (user.isEmpty())
        user = Helper::UserFolder();
    if (!user.endsWith(QLatin1Char('/')))
        user += QLatin1Char('/');
    return user;
}

QString Folder()
{
    return UserDataPath() + QStringLiteral("textures/");
}

QString FilePath(int id)
{
    if (!painterIdValid(id))
        return QString();
    return Folder() + FileName(id);
}

bool Exists(int id)
{
    return painterIdValid(id) && QFile::exists(FilePath(id));
}

int Remove(int id)
{
    if (!painterIdValid(id))
        return -10;
    QFile::remove(FilePath(id));
    return 0;
}

void RemoveAll()
{
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        Remove(id);
}

void Load(int id)
{
    if (!painterIdValid(id))
        return;
    MP_UI_SetTextureNeeded(id, 1);
    // The set's writers always write whole textures: a file of another length is damaged
    // and leaves its slot empty rather than showing part of a picture.
    CTextureLoading::LoadTextureOfSize(FileName(id), id, kSide, kSide, 6, kPainterSlotKind, true,
                                       CTextureLoading::TextureFolders(UserDataPath()));
}

void Reload()
{
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        MP_UI_FreeTexture(id);
    for (int id = kFirstId; id < kFirstId + kCount; ++id)
        Load(id);
}

QString AskDatabaseNameToSave(QWidget *parent)
{
    GUI::SSaveFileDialog dialog;
    dialog.parent = parent;
    dialog.caption = QCoreApplication::translate("HDRMainWindow", "Texturdatenbank speichern");
    dialog.start =
        painterDialogStart() + QLatin1Char('/') + QCoreApplication::translate("HDRMainWindow", "My Texturdatabase");
    dialog.filters = QCoreApplication::translate("HDRMainWindow", "Texture Database (*.tdb)");
    const QString chosen = GUI::AskSaveFilePath(dialog);
    painterRememberFolder(chosen);
    return chosen;
}

QString AskDatabaseNameToLoad(QWidget *parent)
{
    const QString chosen = painterRunDialog(
        parent, QCoreApplication::translate("HDRMainWindow", "Texturdatenbank einladen"), painterDialogStart(),
        {QCoreApplication::translate("HDRMainWindow", "Texture Database (*.tdb)")}, QFileDialog::AcceptOpen);
    painterRememberFolder(chosen);
    return chosen;
}

int SaveDatabase(const QString &name, QWidget *parent, QString *cause)
{
    const QString chosen = name.isEmpty() ? AskDatabaseNameToSave(parent) : name;
    if (chosen.isEmpty())
        return -8;
    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kDatabaseWriteStep, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Texturdatenbank speichern"));
    HDRProgressThread::SetProgress(kDatabaseWriteStep, 0.0f);
    const int result = WriteDatabase(
        painterWithDatabaseEnding(chosen), Folder(),
        [](float fraction) { HDRProgressThread::SetProgress(kDatabaseWriteStep, fraction); }, cause);
    HDRProgressThread::SetProgress(kDatabaseWriteStep, 1.0f);
    return result;
}

int LoadDatabase(const QString &name, QWidget *parent, QString *error)
{
    const QString chosen = name.isEmpty() ? AskDatabaseNameToLoad(parent) : name;
    if (chosen.isEmpty())
        return -8;
    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kDatabaseReadStep, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Texturdatenbank einladen"));
    HDRProgressThread::SetProgress(kDatabaseReadStep, 0.0f);
    const int result = ReadDatabase(
        painterWithDatabaseEnding(chosen), Folder(),
        [](float fraction) { HDRProgressThread::SetProgress(kDatabaseReadStep, fraction); }, error);
    HDRProgressThread::SetProgress(kDatabaseReadStep, 1.0f);
    Reload();
    return result;
}

int SaveAsImage(const QString &path, int id, QWidget *parent)
{
    if (!painterIdValid(id))
        return -10;
    // Not translated: the writer's formats by their endings.
    const QString jpeg = QStringLiteral("Jpeg 8-Bit (*.jpg)");
    const QStringList filters = {QStringLiteral("TIF 8-Bit (*.tif)"), jpeg, QStringLiteral("TIFF 16-Bit (*.tiff)"),
                                 QStringLiteral("PNG 16-Bit (*.png)")};
    QString chosen = path;
    if (chosen.isEmpty()) {
        const QString results = g_OptionSwitches ? g_OptionSwitches->GetResultsFolder() : QString();
        const QString folder =
            results.isEmpty() ? CFileDialogMemory::GetLastDialogPath(CFileDialogMemory::DefaultKey()) : results;
        GUI::SSaveFileDialog dialog;
        dialog.parent = parent;
        dialog.caption = QCoreApplication::translate("HDRMainWindow", "Textur als Bilddatei speichern");
        dialog.start = folder + QLatin1Char('/') + QString::asprintf("Texture_%03d", id - kFirstId);
        dialog.objectName = QStringLiteral("TextureImageDialog");
        dialog.filters = filters.join(QStringLiteral(";;"));
        dialog.selectedFilter = jpeg;
        // A name typed without an ending the writer knows takes the chosen filter's.
        dialog.keepsEnding = [](const QString &name) { return IsWritableImagePath(name); };
        chosen = GUI::AskSaveFilePath(dialog);
        if (!chosen.isEmpty() && results.isEmpty())
            CFileDialogMemory::SetLastDialogPath(chosen, CFileDialogMemory::DefaultKey(), true);
    }
    if (chosen.isEmpty())
        return -8;

    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(id);
    if (!slot || !slot->pixels || slot->width <= 0 || slot->height <= 0 || (slot->channels != 3 && slot->channels != 6))
        return -1;
    std::vector<uint16_t> rgb48;
    try {
        rgb48.resize(size_t(slot->width) * size_t(slot->height) * 3);
    } catch (const std::bad_alloc &) {
        return -2;
    }
    if (slot->channels == 3) {
        // Each byte becomes its high byte: 255 is written as 65280.
        for (size_t i = 0; i < rgb48.size(); ++i)
            rgb48[i] = uint16_t(slot->pixels[i] << 8);
    } else {
        std::memcpy(rgb48.data(), slot->pixels, rgb48.size() * 2);
    }
    return SaveImage(chosen, rgb48.data(), 100, false, nullptr, slot->width, slot->height, QString(), nullptr) ? 0 : -1;
}

} // namespace PainterTextures
