#include "selectivepainter/project_data.h"

#include "selectivepainter/buffer_files.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"

#include "foundation/Helper/image_buffers.h"
#include "foundation/project_participants.h"
#include "model/buffer_files.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRect>
#include <QSettings>
#include <QVariant>
#include <QVector>

#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

void projectDataLog(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString projectDataText(const char *text)
{
    return QCoreApplication::translate("CSelectivePainter", text);
}

// ---- The guarded settings reader
//
// Qt writes the painter's file in its ini format; it is read back here without Qt's own
// value decoding, which would allocate whatever a list count inside "@Variant(...)" says.

// Ids of a value serialised in the stream version Qt's ini format uses (Qt 4.0).
constexpr quint32 kSePaStreamBool = 1;
constexpr quint32 kSePaStreamInt = 2;
constexpr quint32 kSePaStreamUInt = 3;
constexpr quint32 kSePaStreamDouble = 6;
constexpr quint32 kSePaStreamSize = 21;
constexpr quint32 kSePaStreamColor = 67;
constexpr quint32 kSePaStreamUser = 127;
constexpr quint32 kSePaStreamFloat = 135;

struct SSePaIniValue {
    QStringList entries;
    bool bList = false; // written with separating commas
};

bool projectDataHexDigit(QChar c, int *value)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        *value = u - '0';
    else if (u >= 'a' && u <= 'f')
        *value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        *value = u - 'A' + 10;
    else
        return false;
    return true;
}

// The value part of a line as Qt escapes it: quotes, backslash escapes (\x with any
// number of hex digits, octal digits), unquoted commas between list entries.
SSePaIniValue projectDataUnescapeValue(const QString &text)
{
    SSePaIniValue value;
    QString current;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto flush = [&] {
        value.entries.append(current.trimmed());
        current.clear();
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            ++i;
        } else if (c == QLatin1Char(',') && !quoted) {
            value.bList = true;
            flush();
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar e = text[i + 1];
            i += 2;
            int digit = 0;
            switch (e.unicode()) {
            case 'a': current += QChar(7); break;
            case 'b': current += QChar(8); break;
            case 'f': current += QChar(12); break;
            case 'n': current += QChar(10); break;
            case 'r': current += QChar(13); break;
            case 't': current += QChar(9); break;
            case 'v': current += QChar(11); break;
            case 'x': {
                uint code = 0;
                while (i < n && projectDataHexDigit(text[i], &digit)) {
                    code = (code << 4) | uint(digit);
                    code &= 0xFFFF;
                    ++i;
                }
                current += QChar(ushort(code));
                break;
            }
            default:
                if (e.unicode() >= '0' && e.unicode() <= '7') {
                    uint code = uint(e.unicode() - '0');
                    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '7') {
                        code = ((code << 3) | uint(text[i].unicode() - '0')) & 0xFFFF;
                        ++i;
                    }
                    current += QChar(ushort(code));
                } else {
                    current += e;
                }
            }
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return value;
}

// A key as Qt escapes it: %XX and %UXXXX for other characters, a backslash for '/'.
QString projectDataUnescapeKey(const QString &text)
{
    QString key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int digit = 0;
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
        } else if (c == QLatin1Char('%') && i + 2 < text.size() + 0 && text[i + 1] == QLatin1Char('U')) {
            uint code = 0;
            qsizetype j = i + 2;
            for (int k = 0; k < 4 && j < text.size() && projectDataHexDigit(text[j], &digit); ++k, ++j)
                code = (code << 4) | uint(digit);
            key += QChar(ushort(code));
            i = j - 1;
        } else if (c == QLatin1Char('%') && i + 2 < text.size() && projectDataHexDigit(text[i + 1], &digit)) {
            uint code = uint(digit);
            if (projectDataHexDigit(text[i + 2], &digit)) {
                code = (code << 4) | uint(digit);
                i += 2;
            } else {
                i += 1;
            }
            key += QChar(ushort(code));
        } else {
            key += c;
        }
    }
    return key;
}

// One serialised value, decoded only for the kinds the painter writes. Every count is
// checked against the bytes that follow before anything is allocated.
bool projectDataDecodeVariant(const QByteArray &bytes, QVariant *result)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 id = 0;
    stream >> id;
    const auto left = [&] { return quint64(bytes.size()) - quint64(stream.device()->pos()); };
    switch (id) {
    case kSePaStreamBool: {
        bool v = false;
        stream >> v;
        *result = v;
        break;
    }
    case kSePaStreamInt: {
        qint32 v = 0;
        stream >> v;
        *result = int(v);
        break;
    }
    case kSePaStreamUInt: {
        quint32 v = 0;
        stream >> v;
        *result = uint(v);
        break;
    }
    case kSePaStreamDouble: {
        double v = 0;
        stream >> v;
        *result = v;
        break;
    }
    case kSePaStreamFloat: {
        float v = 0;
        stream >> v;
        *result = v;
        break;
    }
    case kSePaStreamSize: {
        qint32 w = 0, h = 0;
        stream >> w >> h;
        *result = QSize(w, h);
        break;
    }
    case kSePaStreamColor: {
        if (left() < 11)
            return false;
        QColor v;
        stream >> v;
        *result = v;
        break;
    }
    case kSePaStreamUser: {
        quint32 nameLength = 0;
        stream >> nameLength;
        if (nameLength == 0 || nameLength > 64 || nameLength > left())
            return false;
        QByteArray name(qsizetype(nameLength), '\0');
        stream.readRawData(name.data(), int(nameLength));
        if (name.endsWith('\0'))
            name.chop(1);
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok || quint64(count) * 4u > left())
            return false;
        if (name == "QList<uint>" || name == "QList<unsigned int>" || name == "QVector< unsigned int >" ||
            name == "QVector<uint>") {
            QVector<unsigned int> values;
            values.reserve(qsizetype(count));
            for (quint32 k = 0; k < count; ++k) {
                quint32 v = 0;
                stream >> v;
                values.append(v);
            }
            *result = QVariant::fromValue(values);
        } else if (name == "QList<QString>" || name == "QVector< QString >" || name == "QStringList") {
            QVector<QString> values;
            values.reserve(qsizetype(count));
            for (quint32 k = 0; k < count && stream.status() == QDataStream::Ok; ++k) {
                quint32 length = 0;
                stream >> length;
                if (length == 0xFFFFFFFFu) {
                    values.append(QString());
                    continue;
                }
                if ((length & 1u) || length > left())
                    return false;
                QByteArray utf16(qsizetype(length), '\0');
                stream.readRawData(utf16.data(), int(length));
                QString text(qsizetype(length / 2), Qt::Uninitialized);
                for (quint32 c = 0; c < length / 2; ++c)
                    text[qsizetype(c)] = QChar(ushort((uchar(utf16[2 * c]) << 8) | uchar(utf16[2 * c + 1])));
                values.append(text);
            }
            *result = QVariant::fromValue(values);
        } else {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    return stream.status() == QDataStream::Ok;
}

bool projectDataParseNumbers(const QString &inner, int count, int *numbers)
{
    const QStringList parts = inner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != count)
        return false;
    for (int k = 0; k < count; ++k) {
        bool ok = false;
        numbers[k] = parts[k].toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// One entry as Qt's "@..." forms give it; false for a serialised value of another kind.
bool projectDataEntryToVariant(const QString &entry, QVariant *result)
{
    const auto inner = [&entry](int prefix) { return entry.mid(prefix, entry.size() - prefix - 1); };
    if (!entry.startsWith(QLatin1Char('@'))) {
        *result = entry;
    } else if (entry.startsWith(QLatin1String("@@"))) {
        *result = entry.mid(1);
    } else if (!entry.endsWith(QLatin1Char(')'))) {
        *result = entry;
    } else if (entry == QLatin1String("@Invalid()")) {
        *result = QVariant();
    } else if (entry.startsWith(QLatin1String("@ByteArray("))) {
        *result = inner(11).toLatin1();
    } else if (entry.startsWith(QLatin1String("@String("))) {
        *result = inner(8);
    } else if (entry.startsWith(QLatin1String("@Variant("))) {
        return projectDataDecodeVariant(inner(9).toLatin1(), result);
    } else if (entry.startsWith(QLatin1String("@Size("))) {
        int v[2];
        if (!projectDataParseNumbers(inner(6), 2, v))
            return false;
        *result = QSize(v[0], v[1]);
    } else if (entry.startsWith(QLatin1String("@Point("))) {
        int v[2];
        if (!projectDataParseNumbers(inner(7), 2, v))
            return false;
        *result = QPoint(v[0], v[1]);
    } else if (entry.startsWith(QLatin1String("@Rect("))) {
        int v[4];
        if (!projectDataParseNumbers(inner(6), 4, v))
            return false;
        *result = QRect(v[0], v[1], v[2], v[3]);
    } else {
        *result = entry;
    }
    return true;
}

// Parses the whole file into the map; false, with the cause, on a value it refuses.
bool projectDataParseIni(const QByteArray &data, QSettings::SettingsMap &map, QString *problem)
{
    QString section;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QString line = lines[l];
        // A backslash at the end of a line continues the value on the next one.
        while (line.endsWith(QLatin1Char('\\')) && l + 1 < lines.size())
            line = line.chopped(1) + lines[++l];
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            section = projectDataUnescapeKey(line.mid(1, end < 0 ? -1 : end - 1).trimmed());
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = projectDataUnescapeKey(line.left(equals).trimmed());
        const SSePaIniValue value = projectDataUnescapeValue(line.mid(equals + 1));
        QVariantList entries;
        for (const QString &entry : value.entries) {
            QVariant converted;
            if (!projectDataEntryToVariant(entry, &converted)) {
                if (problem)
                    *problem = QStringLiteral("unreadable value of key %1").arg(key);
                return false;
            }
            entries.append(converted);
        }
        const QString fullKey = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        map.insert(fullKey, value.bList ? QVariant(entries) : entries.value(0));
    }
    return true;
}

thread_local QString t_SePaIniProblem;

bool projectDataReadIni(QIODevice &device, QSettings::SettingsMap &map)
{
    t_SePaIniProblem.clear();
    return projectDataParseIni(device.readAll(), map, &t_SePaIniProblem);
}

bool projectDataWriteIni(QIODevice &, const QSettings::SettingsMap &)
{
    return false; // this format only reads
}

QSettings::Format projectDataGuardedFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), projectDataReadIni, projectDataWriteIni);
    return format;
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

bool projectDataComposite(int key)
{
    return CSePa_MaskDescription::sGetSubTypeIndex(CSePa_MaskDescription::eComposite, key) >= 0;
}

void projectDataRemoveFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        QDir(path).removeRecursively();
}

bool projectDataValidSize(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kSePaProjectMaxSide &&
           size.height() <= kSePaProjectMaxSide && qint64(size.width()) * size.height() <= kSePaProjectMaxPixels;
}

[[noreturn]] void projectDataRefuse(const QString &cause)
{
    projectDataLog(QStringLiteral("CSelectivePainter::LoadProject() -> Refused: ") + cause);
    throw CSePa_ExceptionProjectData(cause);
}

// Reads one buffer file into bytes of its own after checking its stored length.
QByteArray projectDataReadBuffer(const QString &fileName, const QSize &size, int bytesPerPixel)
{
    const quint64 bytes = quint64(size.width()) * quint64(size.height()) * quint64(bytesPerPixel);
    if (fileName.isEmpty() || StoredBufferLength(fileName, bytes) != bytes)
        projectDataRefuse(projectDataText("Die Datei %1 fehlt oder passt nicht zu ihrer Maske.")
                              .arg(QFileInfo(fileName).fileName()));
    QByteArray pixels(qsizetype(bytes), Qt::Uninitialized);
    Helper::CDataBufferList list;
    list.Append(fileName, reinterpret_cast<uchar *>(pixels.data()), size.width(), size.height(), bytesPerPixel);
    try {
        SePaLoadDataBufferList(list);
    } catch (const std::exception &) {
        projectDataRefuse(projectDataText("Die Datei %1 ist beschädigt.").arg(QFileInfo(fileName).fileName()));
    }
    return pixels;
}

} // namespace

bool SePaCheckSettingsFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("cannot be read");
        return false;
    }
    QSettings::SettingsMap map;
    return projectDataParseIni(file.readAll(), map, problem);
}

void SePaSaveProjectData(const QString &dataFolder, CSePa_MaskContainer &masks, CSePa_ImageContainer &images,
                         const SSePa_ProjectSettings &settings)
{
    const QString folder = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName));
    const QString writing = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName) +
                                                                   QStringLiteral(".saving"));
    const QString aside = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName) +
                                                                 QStringLiteral(".replaced"));
    const auto fail = [&](const QString &path) {
        projectDataRemoveFolder(writing);
        projectDataLog(QStringLiteral("CSelectivePainter::SaveProject() -> Failed: ") + path);
        throw CSePa_ExceptionProjectData(projectDataText("Die Daten des selektiven Zeichnens konnten nicht "
                                                         "geschrieben werden: %1")
                                             .arg(QDir::toNativeSeparators(path)));
    };
    if (folder.isEmpty() || writing.isEmpty() || aside.isEmpty())
        fail(dataFolder);
    projectDataRemoveFolder(writing);
    projectDataRemoveFolder(aside);
    if (!QDir().mkpath(writing))
        fail(writing);

    try {
        const QString iniPath = CSelectivePainter::GetSettingsFileName(writing);
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("VersionMajor"), 2);
        ini.setValue(QStringLiteral("VersionMinor"), 1);
        projectDataLog(QStringLiteral("CSelectivePainter::SaveProject() -> Saving data version  V2.1"));

        // Masks: the type and mask records of every enabled slot, the occupied buffers.
        projectDataLog(QStringLiteral("CSePa_MaskContainer::tSave()"));
        if (!masks.IsCreated()) {
            projectDataLog(QStringLiteral("CSePa_MaskContainer::Save() -> There is nothing to save..."));
        } else {
            masks.ClearBufferFiles();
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
                    masks.AddBufferFile(SePaBufferFileName(writing, SePaMaskFilePrefix(type), index), buffer);
            });
            if (masks.BufferFileCount() > 0)
                masks.SaveBufferFiles();
        }

        projectDataLog(QStringLiteral("CSePa_ImageContainer::tSave()"));
        if (!images.IsCreated()) {
            projectDataLog(QStringLiteral("CSePa_ImageContainer::Save() -> There is nothing to save..."));
        } else {
            images.ClearBufferFiles();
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
                    images.AddBufferFile(SePaBufferFileName(writing, SePaImageFilePrefix(), index), &image);
            }
            if (images.BufferFileCount() > 0)
                images.SaveBufferFiles();
        }

        projectDataLog(QStringLiteral("CSePa_PaintControls::tSave()"));
        projectDataForEachSlot([&](int type, int index) {
            for (const CSePa_PaintParam &param : settings.paintParams)
                if (param.iType == 7 + type && param.iIndex == index && param.BeginGroup(ini)) {
                    param.Values().Save(ini);
                    ini.endGroup();
                }
        });
        projectDataLog(QStringLiteral("CSePa_MaskControls::tSave()"));
        settings.subTypes.SaveData(ini);
        projectDataLog(QStringLiteral("CSePa_MaskDisplayControls::tSave()"));
        SaveSePaMaskDisplaySettings(ini, settings.display);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            fail(iniPath);
    } catch (const CSePa_ExceptionProjectData &) {
        throw;
    } catch (const std::exception &) {
        fail(folder);
    }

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

bool SePaReadProjectData(const QString &dataFolder, SSePa_ProjectContent &content)
{
    const QString folder = IProject::DataFilePath(dataFolder, QLatin1String(kSePaPainterFolderName));
    const QString iniPath = folder.isEmpty() ? QString() : CSelectivePainter::GetSettingsFileName(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(iniPath).isFile())
        return false;

    QSettings ini(iniPath, projectDataGuardedFormat());
    if (ini.status() != QSettings::NoError)
        projectDataRefuse(projectDataText("Die Datei SelectivePainter.ini ist beschädigt (%1).")
                              .arg(t_SePaIniProblem.isEmpty() ? QStringLiteral("format") : t_SePaIniProblem));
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
    const auto checkedSize = [](const QSize &size, const char *key) {
        if (size.isEmpty())
            return QSize();
        if (!projectDataValidSize(size))
            projectDataRefuse(projectDataText("Die Größe %1 ist ungültig.").arg(QLatin1String(key)));
        return size;
    };

    // Masks
    projectDataLog(QStringLiteral("CSePa_MaskContainer::tLoad()"));
    content.maskSize = checkedSize(readSize("MaskResolution"), "MaskResolution");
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
            if (mask.buffer.bOccupied)
                mask.pixels = projectDataReadBuffer(SePaBufferFileName(folder, SePaMaskFilePrefix(type), index),
                                                    content.maskSize, TSePa_MaskBuffer::kBytesPerPixel);
            content.masks.push_back(std::move(mask));
        });
    }

    // Composite images
    projectDataLog(QStringLiteral("CSePa_ImageContainer::tLoad()"));
    content.imageSize = checkedSize(readSize("CompositeImageResolution"), "CompositeImageResolution");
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
            if (image.buffer.bOccupied)
                image.pixels = projectDataReadBuffer(SePaBufferFileName(folder, SePaImageFilePrefix(), index),
                                                     content.imageSize, TSePa_ImageBuffer::kBytesPerPixel);
            content.images.push_back(std::move(image));
        }
    }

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
