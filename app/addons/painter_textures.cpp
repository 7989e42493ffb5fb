#include "painter_textures.h"

#include "addons/texture_loading.h"
#include "core/engine_buffers.h"
#include "files/image_file_reading.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/main_window_hooks.h"
#include "foundation/options_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace PainterTextures
{

namespace
{

// Thumbnails of painter textures show them in their colours.
constexpr int kPainterSlotKind = 1;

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

// The 8-bit pixels of a painter slot, or null when it holds no 1024 x 1024 8-bit RGB picture.
const uint8_t *painterSlotPixels(int id)
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(id);
    if (!slot || !slot->pixels || slot->width != kSide || slot->height != kSide || slot->channels != 3)
        return nullptr;
    return slot->pixels;
}

float painterGridDistance(int a, int b)
{
    const float rows = float(a / kGridSide - b / kGridSide);
    const float columns = float(a % kGridSide - b % kGridSide);
    return std::sqrt(rows * rows + columns * columns);
}

float painterRelativeDistance(int a, int b)
{
    return std::clamp(painterGridDistance(a, b) / float(kGridSide - 1), 0.0f, 1.0f);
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

int CreateFromImage(const QString &imagePath, int id)
{
    if (!painterIdValid(id))
        return -10;
    if (imagePath.isEmpty())
        return -8;
    std::vector<quint16> rgb48;
    try {
        rgb48.resize(size_t(kTexturePixels * 3));
    } catch (const std::bad_alloc &) {
        return -2;
    }
    if (LoadImageToBuffer(imagePath, kSide, kSide, rgb48.data()) != eLOAD_OK)
        return -1;
    // The old texture stays when the new one cannot be written.
    if (!WriteTextureFile(FilePath(id), rgb48))
        return -1;
    MP_UI_FreeTexture(id);
    Load(id);
    return 0;
}

int CreateSet()
{
    std::vector<int> anchors;
    bool hasFile[kCount];
    const int corners[] = {0, kGridSide - 1, kGridSide * (kGridSide - 1), kGridSide * kGridSide - 1};
    for (int n = 0; n < kCount; ++n) {
        hasFile[n] = Exists(kFirstId + n);
        if (hasFile[n] || std::find(std::begin(corners), std::end(corners), n) != std::end(corners))
            anchors.push_back(n);
    }

    float closestAnchors = float(kGridSide - 1);
    for (int a : anchors)
        for (int b : anchors)
            if (a != b)
                closestAnchors = std::min(closestAnchors, painterRelativeDistance(a, b));
    const float e = closestAnchors;

    std::vector<float> sums;
    std::vector<quint16> output;
    try {
        sums.resize(size_t(kSlotBytes));
        output.resize(size_t(kSlotBytes));
    } catch (const std::bad_alloc &) {
        return 0;
    }

    int written = 0;
    for (int n = 0; n < kCount; ++n) {
        if (hasFile[n])
            continue;
        std::fill(sums.begin(), sums.end(), 0.0f);
        float weight = 0.0f;
        float l = float(kGridSide - 1);
        for (int j : anchors)
            if (j != n)
                l = std::min(l, painterRelativeDistance(n, j));
        const float q = (1.0f - ((1.0f - e) * l + e * e)) * 7.0f + 1.0f;
        for (int j : anchors) {
            // A corner without a texture of its own anchors the blend but has no pixels to give.
            const uint8_t *pixels = painterSlotPixels(kFirstId + j);
            const float u = std::pow(1.0f - painterRelativeDistance(n, j), q);
            if (!pixels || u <= 0.0f)
                continue;
            const float scale = u * 0.003921569f;
            for (qint64 i = 0; i < kSlotBytes; ++i)
                sums[size_t(i)] += float(pixels[i]) * scale;
            weight += u;
        }
        // Nothing with pixels reaches this slot: it stays empty instead of 0 / 0.
        if (weight <= 0.0f)
            continue;
        for (qint64 i = 0; i < kSlotBytes; ++i)
            output[size_t(i)] = quint16(std::min(sums[size_t(i)] / weight * 65535.0f, 65535.0f));
        if (WriteTextureFile(FilePath(kFirstId + n), output))
            ++written;
    }
    Reload();
    return written;
}

QString AskDatabaseNameToSave(QWidget *parent)
{
    const QString chosen = painterRunDialog(
        parent, QCoreApplication::translate("HDRMainWindow", "Texturdatenbank speichern"),
        painterDialogStart() + QLatin1Char('/') + QCoreApplication::translate("HDRMainWindow", "My Texturdatabase"),
        {QCoreApplication::translate("HDRMainWindow", "Texture Database (*.tdb)")}, QFileDialog::AcceptSave);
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

int SaveDatabase(const QString &name, QWidget *parent)
{
    const QString chosen = name.isEmpty() ? AskDatabaseNameToSave(parent) : name;
    if (chosen.isEmpty())
        return -8;
    return WriteDatabase(painterWithDatabaseEnding(chosen), Folder());
}

int LoadDatabase(const QString &name, QWidget *parent)
{
    const QString chosen = name.isEmpty() ? AskDatabaseNameToLoad(parent) : name;
    if (chosen.isEmpty())
        return -8;
    const int result = ReadDatabase(painterWithDatabaseEnding(chosen), Folder());
    Reload();
    return result;
}

int SaveAsImage(const QString &path, int id, QWidget *parent)
{
    if (!painterIdValid(id))
        return -10;
    const QStringList filters = {QCoreApplication::translate("HDRMainWindow", "TIF 8-Bit (*.tif)"),
                                 QCoreApplication::translate("HDRMainWindow", "Jpeg 8-Bit (*.jpg)"),
                                 QCoreApplication::translate("HDRMainWindow", "PNG 16-Bit (*.png)"),
                                 QCoreApplication::translate("HDRMainWindow", "TIFF 16-Bit (*.tiff)")};
    QString filter;
    QString chosen = path;
    if (chosen.isEmpty()) {
        const QString start =
            painterDialogStart() + QLatin1Char('/') + QString::asprintf("Texture_%03d", id - kFirstId);
        chosen =
            painterRunDialog(parent, QCoreApplication::translate("HDRMainWindow", "Textur als Bilddatei speichern"),
                             start, filters, QFileDialog::AcceptSave, &filter);
        painterRememberFolder(chosen);
    }
    if (chosen.isEmpty())
        return -8;
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    const bool sixteen = filter.isEmpty() ? suffix == QLatin1String("png") || suffix == QLatin1String("tiff")
                                          : filter.contains(QLatin1String("16"));

    QFile file(FilePath(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() != kFileBytes)
        return -1;
    const QByteArray data = file.read(kFileBytes);
    const auto *source = reinterpret_cast<const uchar *>(data.constData());
    // 8-bit pictures take the high bytes, as the texture's slot does.
    QImage image(kSide, kSide, sixteen ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    for (int y = 0; y < kSide; ++y) {
        const uchar *row = source + qint64(y) * kSide * 6;
        if (!sixteen) {
            uchar *line = image.scanLine(y);
            for (int i = 0; i < kSide * 3; ++i)
                line[i] = row[2 * i + 1];
            continue;
        }
        auto *line = reinterpret_cast<quint16 *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < 3; ++c)
                line[x * 4 + c] = qFromLittleEndian<quint16>(row + x * 6 + 2 * c);
            line[x * 4 + 3] = 0xFFFF;
        }
    }
    return image.save(chosen) ? 0 : -1;
}

} // namespace PainterTextures
