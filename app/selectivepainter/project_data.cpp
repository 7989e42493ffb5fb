#include "selectivepainter/project_data.h"

#include "selectivepainter/buffer_files.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "pipeline/guarded_ini.h"
#include "selectivepainter/selective_painter.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/project_participants.h"
#include "model/buffer_files.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace
{

void projectDataLog(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// ---- Slots

// Visits the enabled slots of every mask type in the order of the settings file.
template <typename F> void projectDataForEachSlot(F visit)
{
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (int key : CSePa_MaskDescription::sGetSubTypes(type)) {
            const int index = CSePa_MaskDescription::sGetSubTypeIndex(type, key);
            if (index >= 0)
                visit(type, index);
        }
}

// The log line of a mask slot whose buffer is passed over ("tSave" or "tLoad").
void projectDataLogUnoccupied(const char *operation, int type, int index)
{
    static const char *const kProjectDataMaskTexts[CSePa_MaskDescription::eTypeCount] = {
        "Standard Mask ", "Composit Mask ", "Texture Mask ", "3D Mask ", "Colorfilter Mask ", "Colorize Mask "};
    const bool saving = std::strcmp(operation, "tSave") == 0;
    projectDataLog(QStringLiteral("CSePa_MaskContainer::%1() -> %2%3 isn't occupied -> Skipping %4 of buffer data.")
                       .arg(QLatin1String(operation), QLatin1String(kProjectDataMaskTexts[type]))
                       .arg(index)
                       .arg(saving ? QStringLiteral("save") : QStringLiteral("load")));
}

bool projectDataComposite(int key)
{
    return CSePa_MaskDescription::sGetSubTypeIndex(CSePa_MaskDescription::eComposite, key) >= 0;
}

void projectDataRemoveFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        QDir(path).removeRecursively();
}

bool projectDataValidSize(const QSize &size, qint64 pictureLimit)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kSePaProjectMaxSide &&
           size.height() <= kSePaProjectMaxSide &&
           qint64(size.width()) * size.height() <= std::min(pictureLimit, kSePaProjectMaxPixels);
}

[[noreturn]] void projectDataRefuse(const QString &cause)
{
    projectDataLog(QStringLiteral("CSelectivePainter::LoadProject() -> Refused: ") + cause);
    throw CSePa_ExceptionProjectData(cause);
}

// Memory of its own for one buffer file, after its stored length was checked against the
// size its record gives.
QByteArray projectDataBufferFor(const QString &fileName, const QSize &size, int bytesPerPixel)
{
    const quint64 bytes = quint64(size.width()) * quint64(size.height()) * quint64(bytesPerPixel);
    if (fileName.isEmpty() || StoredBufferLength(fileName, bytes) != bytes)
        projectDataRefuse(
            QCoreApplication::translate("CSelectivePainter", "Die Datei %1 fehlt oder passt nicht zu ihrer Maske.")
                .arg(QFileInfo(fileName).fileName()));
    return QByteArray(qsizetype(bytes), Qt::Uninitialized);
}

// Reads the files of every occupied mask and composite image of content, each checked
// first, into memory of its own, all in one parallel pass.
void projectDataReadBuffers(const QString &folder, SSePa_ProjectContent &content)
{
    Helper::CDataBufferList list;
    const auto add = [&list](const QString &fileName, QByteArray &pixels, const QSize &size, int bytesPerPixel) {
        pixels = projectDataBufferFor(fileName, size, bytesPerPixel);
        list.Append(fileName, reinterpret_cast<uchar *>(pixels.data()), size.width(), size.height(), bytesPerPixel);
    };
    for (SSePa_ProjectContent::SMask &mask : content.masks)
        if (mask.buffer.bOccupied)
            add(SePaBufferFileName(folder, SePaMaskFilePrefix(mask.iType), mask.iIndex), mask.pixels, content.maskSize,
                TSePa_MaskBuffer::kBytesPerPixel);
    for (SSePa_ProjectContent::SImage &image : content.images)
        if (image.buffer.bOccupied)
            add(SePaBufferFileName(folder, SePaImageFilePrefix(), image.iIndex), image.pixels, content.imageSize,
                TSePa_ImageBuffer::kBytesPerPixel);
    if (list.Count() == 0)
        return;
    const int damaged = SePaReadBufferFiles(list);
    if (damaged >= 0)
        projectDataRefuse(QCoreApplication::translate("CSelectivePainter", "Die Datei %1 ist beschädigt.")
                              .arg(QFileInfo(list.m_FileNames[damaged]).fileName()));
}

// The keys of the settings file, in the order the readers expect; each occupied buffer,
// whose pixels go into a file of its own, is handed to its sink. With log, the log lines
// of a save.
void projectDataWriteKeys(QSettings &ini, CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                          const SSePa_ProjectSettings &settings, bool log,
                          const std::function<void(int type, int index, TSePa_MaskBuffer *)> &occupiedMask,
                          const std::function<void(int index, TSePa_ImageBuffer *)> &occupiedImage)
{
    const auto note = [log](const QString &line) {
        if (log)
            projectDataLog(line);
    };
    ini.setValue(QStringLiteral("VersionMajor"), 2);
    ini.setValue(QStringLiteral("VersionMinor"), 1);
    note(QStringLiteral("CSelectivePainter::SaveProject() -> Saving data version  V2.1"));

    // Masks: the type and mask records of every enabled slot, the occupied buffers.
    note(QStringLiteral("CSePa_MaskContainer::tSave()"));
    if (!masks.IsCreated()) {
        note(QStringLiteral("CSePa_MaskContainer::Save() -> There is nothing to save..."));
    } else {
        ini.setValue(QStringLiteral("MaskResolution"), masks.Size());
        projectDataForEachSlot([&](int type, int index) {
            masks.GetTypeParamAt(type, index)->SaveData(ini);
            TSePa_MaskBuffer *buffer = masks.GetMaskAt(type, index);
            const SSePa_MaskBufferParam &record = *buffer->GetParam();
            if (record.BeginGroup(ini)) {
                record.SaveData(ini);
                ini.endGroup();
            }
            if (record.bOccupied)
                occupiedMask(type, index, buffer);
            else if (log)
                projectDataLogUnoccupied("tSave", type, index);
        });
    }

    note(QStringLiteral("CSePa_ImageContainer::tSave()"));
    if (!images.IsCreated()) {
        note(QStringLiteral("CSePa_ImageContainer::Save() -> There is nothing to save..."));
    } else {
        ini.setValue(QStringLiteral("CompositeImageResolution"), images.Size());
        for (int key : CSePa_MaskDescription::sGetSubTypes(CSePa_MaskDescription::eComposite)) {
            const int index = CSePa_MaskDescription::sGetSubTypeIndex(CSePa_MaskDescription::eComposite, key);
            if (!projectDataComposite(key) || index >= CSePa_ImageContainer::kCompositeImages)
                continue;
            TSePa_ImageBuffer &image = images.GetImage(index);
            const SSePa_BufferParam &record = *image.GetParam();
            if (record.BeginGroup(ini)) {
                record.SaveData(ini);
                ini.endGroup();
            }
            if (record.bOccupied)
                occupiedImage(index, &image);
        }
    }

    note(QStringLiteral("CSePa_PaintControls::tSave()"));
    projectDataForEachSlot([&](int type, int index) {
        for (const CSePa_PaintParam &param : settings.paintParams)
            if (param.iType == 7 + type && param.iIndex == index && param.BeginGroup(ini)) {
                param.Values().Save(ini);
                ini.endGroup();
            }
    });
    note(QStringLiteral("CSePa_MaskControls::tSave()"));
    settings.subTypes.SaveData(ini);
    note(QStringLiteral("CSePa_MaskDisplayControls::tSave()"));
    SaveSePaMaskDisplaySettings(ini, settings.display);
}

} // namespace

void SePaSaveProjectData(const QString &dataFolder, CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                         const SSePa_ProjectSettings &settings)
{
    const QString folder = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName));
    const QString writing =
        IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName) + QStringLiteral(".saving"));
    const QString aside =
        IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName) + QStringLiteral(".replaced"));
    const auto fail = [&](const QString &path) {
        projectDataRemoveFolder(writing);
        projectDataLog(QStringLiteral("CSelectivePainter::SaveProject() -> Failed: ") + path);
        throw CSePa_ExceptionProjectData(
            QCoreApplication::translate("CSelectivePainter",
                                        "Die Daten des selektiven Zeichnens konnten nicht geschrieben werden: %1")
                .arg(QDir::toNativeSeparators(path)));
    };
    if (folder.isEmpty() || writing.isEmpty() || aside.isEmpty())
        fail(dataFolder);
    projectDataRemoveFolder(writing);
    projectDataRemoveFolder(aside);
    if (!QDir().mkpath(writing))
        fail(writing);

    // The settings file is written whole or not at all; the buffer files go beside it while
    // its keys are gathered.
    const QString iniPath = CSelectivePainter::GetSettingsFileName(writing);
    QString failedPath, cause;
    try {
        const bool written = Helper::WriteIniFileAtomically(
            iniPath,
            [&](QSettings &ini) {
                masks.ClearBufferFiles();
                images.ClearBufferFiles();
                projectDataWriteKeys(
                    ini, masks, images, settings, true,
                    [&](int type, int index, TSePa_MaskBuffer *buffer) {
                        masks.AddBufferFile(SePaBufferFileName(writing, SePaMaskFilePrefix(type), index), buffer);
                    },
                    [&](int index, TSePa_ImageBuffer *image) {
                        images.AddBufferFile(SePaBufferFileName(writing, SePaImageFilePrefix(), index), image);
                    });
                if (masks.BufferFileCount() > 0)
                    masks.SaveBufferFiles();
                if (images.BufferFileCount() > 0)
                    images.SaveBufferFiles();
            },
            &cause);
        if (!written)
            failedPath = iniPath;
    } catch (const std::exception &) {
        failedPath = folder;
    }
    if (!failedPath.isEmpty())
        fail(cause.isEmpty() ? failedPath : failedPath + QStringLiteral(" (%1)").arg(cause));

    // Everything is written: the new folder takes the old one's place.
    const bool hadFolder = QFileInfo(folder).isDir();
    if (hadFolder && !QDir().rename(folder, aside))
        fail(folder);
    if (!QDir().rename(writing, folder)) {
        if (hadFolder)
            QDir().rename(aside, folder);
        fail(folder);
    }
    projectDataRemoveFolder(aside);
}

PP_RunStamp SePaProjectDataStamp(CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                                 const SSePa_ProjectSettings &settings)
{
    PP_RunStamp stamp;
    const auto buffer = [&stamp](auto *pixels) {
        quint16 *data = pixels && pixels->HasData() ? pixels->HandleClearPolicy() : nullptr;
        const int width = data ? pixels->Width() : 0, height = data ? pixels->Height() : 0;
        const int size[2] = {width, height};
        stamp.value(size);
        stamp.pixels(data,
                     size_t(width) * size_t(height) * size_t(std::remove_pointer_t<decltype(pixels)>::kBytesPerPixel));
    };
    // The keys are gathered in a settings object of their own; its file, in a folder that
    // goes with it, is never read. Without such a folder nothing can be compared: the
    // fingerprint is one of its own, so that the painter counts as changed.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        static uint64_t s_uncompared = 0;
        stamp.value(++s_uncompared);
        return stamp;
    }
    QSettings ini(folder.filePath(QStringLiteral("stamp.ini")), QSettings::IniFormat);
    projectDataWriteKeys(
        ini, masks, images, settings, false,
        [&](int type, int index, TSePa_MaskBuffer *mask) {
            const int slot[2] = {type, index};
            stamp.value(slot);
            buffer(mask);
        },
        [&](int index, TSePa_ImageBuffer *image) {
            stamp.value(index);
            buffer(image);
        });
    for (const QString &key : ini.allKeys()) {
        QByteArray value;
        QDataStream stream(&value, QIODevice::WriteOnly);
        stream << ini.value(key);
        stamp.text(key);
        stamp.add(value.constData(), size_t(value.size()));
    }
    return stamp;
}

bool SePaReadProjectData(const QString &dataFolder, SSePa_ProjectContent &content, qint64 pictureLimit)
{
    const QString folder = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName));
    const QString iniPath = folder.isEmpty() ? QString() : CSelectivePainter::GetSettingsFileName(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(iniPath).isFile())
        return false;

    QSettings ini(iniPath, GuardedIniFormat());
    if (ini.status() != QSettings::NoError)
        projectDataRefuse(
            QCoreApplication::translate("CSelectivePainter", "Die Datei SelectivePainter.ini ist beschädigt (%1).")
                .arg(GuardedIniProblem().isEmpty() ? QStringLiteral("format") : GuardedIniProblem()));
    SSePa_Version version;
    version.iMajor = SePa_ReadInt(ini, QStringLiteral("VersionMajor"), -1);
    version.iMinor = SePa_ReadInt(ini, QStringLiteral("VersionMinor"), -1);
    projectDataLog(QStringLiteral("CSelectivePainter::LoadProject() -> Found data version  V%1.%2")
                       .arg(version.iMajor)
                       .arg(version.iMinor));
    if (version.iMajor != 1 && version.iMajor != 2)
        return false;
    content.version = version;

    const auto readSize = [&ini](const char *key) {
        const QVariant value = ini.value(QLatin1String(key));
        return value.metaType() == QMetaType::fromType<QSize>() ? value.toSize() : QSize();
    };
    const auto checkedSize = [pictureLimit](const QSize &size, const char *key) {
        if (size.isEmpty())
            return QSize();
        if (!projectDataValidSize(size, pictureLimit))
            projectDataRefuse(
                QCoreApplication::translate("CSelectivePainter", "Die Größe %1 ist ungültig.").arg(QLatin1String(key)));
        return size;
    };

    // Both sizes before anything of them is allocated: the masks and the composite images
    // are made, cropped and turned together, and the composite layer and the RAW module's
    // mask pass read a composite image by the masks' size.
    const QSize maskSize = checkedSize(readSize("MaskResolution"), "MaskResolution");
    const QSize imageSize = checkedSize(readSize("CompositeImageResolution"), "CompositeImageResolution");
    if (!maskSize.isEmpty() && !imageSize.isEmpty() && maskSize != imageSize)
        projectDataRefuse(QCoreApplication::translate(
            "CSelectivePainter", "Die Größen MaskResolution und CompositeImageResolution passen nicht zueinander."));

    // Masks
    projectDataLog(QStringLiteral("CSePa_MaskContainer::tLoad()"));
    content.maskSize = maskSize;
    if (content.maskSize.isEmpty()) {
        projectDataLog(QStringLiteral("CSePa_MaskContainer::tLoad() -> There is nothing to load..."));
    } else {
        projectDataForEachSlot([&](int type, int index) {
            SSePa_ProjectContent::SMask mask;
            mask.iType = type;
            mask.iIndex = index;
            mask.type = SSePa_TypeParam(type + 1, index);
            mask.type.LoadData(ini);
            mask.buffer = SSePa_MaskBufferParam(13 + type, index);
            mask.buffer.Reset();
            if (mask.buffer.BeginGroup(ini)) {
                mask.buffer.LoadData(ini, version);
                ini.endGroup();
            }
            if (!mask.buffer.bOccupied)
                projectDataLogUnoccupied("tLoad", type, index);
            content.masks.push_back(std::move(mask));
        });
    }

    // Composite images
    projectDataLog(QStringLiteral("CSePa_ImageContainer::tLoad()"));
    content.imageSize = imageSize;
    if (content.imageSize.isEmpty()) {
        projectDataLog(QStringLiteral("CSePa_ImageContainer::tLoad() -> There is nothing to load..."));
    } else {
        for (int key : CSePa_MaskDescription::sGetSubTypes(CSePa_MaskDescription::eComposite)) {
            const int index = CSePa_MaskDescription::sGetSubTypeIndex(CSePa_MaskDescription::eComposite, key);
            if (index < 0 || index >= CSePa_ImageContainer::kCompositeImages)
                continue;
            SSePa_ProjectContent::SImage image;
            image.iIndex = index;
            image.buffer = SSePa_BufferParam(19, index);
            image.buffer.Reset();
            if (image.buffer.BeginGroup(ini)) {
                image.buffer.LoadData(ini, version);
                ini.endGroup();
            }
            content.images.push_back(std::move(image));
        }
    }
    projectDataReadBuffers(folder, content);

    projectDataLog(QStringLiteral("CSePa_PaintControls::tLoad()"));
    content.settings.paintParams = CSePa_PaintParam::sCreateParamSet();
    for (CSePa_PaintParam &param : content.settings.paintParams)
        if (param.iType >= 7 && param.iType <= 12)
            param.LoadData(ini, version);
    projectDataLog(QStringLiteral("CSePa_MaskControls::tLoad()"));
    content.settings.subTypes.LoadData(ini);
    projectDataLog(QStringLiteral("CSePa_MaskDisplayControls::tLoad()"));
    LoadSePaMaskDisplaySettings(ini, content.settings.display);
    return true;
}

void SePaApplyProjectData(SSePa_ProjectContent &content, CSePa_MaskContainer &masks, CSePa_ImageContainer &images)
{
    masks.DestroyMasks();
    images.Destroy();
    if (!content.maskSize.isEmpty()) {
        masks.tCreateMasks(content.maskSize);
        if (!masks.IsCreated())
            throw CSePa_ExceptionMasksNotAvailable();
        for (SSePa_ProjectContent::SMask &mask : content.masks) {
            SSePa_TypeParam *type = masks.GetTypeParamAt(mask.iType, mask.iIndex);
            TSePa_MaskBuffer *buffer = masks.GetMaskAt(mask.iType, mask.iIndex);
            if (!type || !buffer)
                continue;
            *type = mask.type;
            *buffer->GetParam() = mask.buffer;
            if (!mask.pixels.isEmpty()) {
                quint16 *data = buffer->GetDataAccess();
                if (!data || quint64(buffer->ElementCount()) * 2u != quint64(mask.pixels.size()))
                    throw CSePa_ExceptionMasksNotAvailable();
                std::memcpy(data, mask.pixels.constData(), size_t(mask.pixels.size()));
            }
        }
    }
    if (!content.imageSize.isEmpty()) {
        images.tCreateImages(content.imageSize);
        if (!images.IsCreated())
            throw CSePa_ExceptionImagesNotAvailable();
        for (SSePa_ProjectContent::SImage &image : content.images) {
            TSePa_ImageBuffer &buffer = images.GetImage(image.iIndex);
            *buffer.GetParam() = image.buffer;
            if (!image.pixels.isEmpty()) {
                quint16 *data = buffer.GetDataAccess();
                if (!data || quint64(buffer.ElementCount()) * 2u != quint64(image.pixels.size()))
                    throw CSePa_ExceptionImagesNotAvailable();
                std::memcpy(data, image.pixels.constData(), size_t(image.pixels.size()));
            }
        }
    }
}
