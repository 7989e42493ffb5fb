#include "projects/handover_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cstdio>

namespace
{

bool IsHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// The reference that starts at text[at] ("&...;"), decoded; *length is what it spans.
// Anything that is no complete reference stands for itself.
QString DecodeReference(const QString &text, qsizetype at, qsizetype *length)
{
    *length = 1;
    const qsizetype end = text.indexOf(QLatin1Char(';'), at + 1);
    // Names and numbers are short: a far ';' belongs to something else.
    if (end < 0 || end - at > 12)
        return QStringLiteral("&");
    const QString body = text.mid(at + 1, end - at - 1);
    char32_t code = 0;
    bool ok = false;
    if (body.startsWith(QLatin1Char('#'))) {
        const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
        const QString digits = body.mid(hex ? 2 : 1);
        if (!digits.isEmpty() && digits.at(0).isLetterOrNumber())
            code = digits.toUInt(&ok, hex ? 16 : 10);
        // What no character can be shows as the replacement character.
        if (ok && (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            code = 0xFFFD;
    } else {
        static const struct {
            const char *name;
            char32_t code;
        } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
        for (const auto &named : kNamed)
            if (body == QLatin1String(named.name)) {
                code = named.code;
                ok = true;
            }
    }
    if (!ok)
        return QStringLiteral("&");
    *length = end - at + 1;
    return QString::fromUcs4(&code, 1);
}

// "Image" and an index written with at least four digits: the index, else -1.
int ImageIndex(QStringView name)
{
    if (!name.startsWith(QLatin1String("Image")) || name.size() < 9)
        return -1;
    const QStringView digits = name.mid(5);
    // Beyond four digits a leading zero makes another spelling of a shorter name.
    if (digits.size() > 4 && digits.at(0) == QLatin1Char('0'))
        return -1;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const int index = digits.toInt(&ok);
    return ok ? index : -1;
}

QString DecodedText(const QByteArray &data)
{
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(data);
    }
    return QString::fromLocal8Bit(data);
}

bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The image writer stores some formats under another extension.
QString StoredFileName(QString name)
{
    if (name.endsWith(QLatin1String(".tif32"), Qt::CaseInsensitive))
        name.chop(2);
    else if (name.endsWith(QLatin1String(".pn8"), Qt::CaseInsensitive))
        name = name.chopped(4) + QStringLiteral(".png");
    return name;
}

// Where a path leads: through every link, or as written where nothing exists yet.
QString ResolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

} // namespace

QString PlainTextOfHtmlFragment(const QString &fragment)
{
    QString text;
    text.reserve(fragment.size());
    bool pendingSpace = false;
    const auto append = [&](const QString &piece) {
        if (pendingSpace && !text.isEmpty())
            text += QLatin1Char(' ');
        pendingSpace = false;
        text += piece;
    };
    for (qsizetype i = 0; i < fragment.size();) {
        const QChar c = fragment.at(i);
        if (IsHtmlSpace(c)) {
            pendingSpace = true;
            ++i;
        } else if (c == QLatin1Char('<') && i + 1 < fragment.size() &&
                   (fragment.at(i + 1).isLetter() || fragment.at(i + 1) == QLatin1Char('/') ||
                    fragment.at(i + 1) == QLatin1Char('!') || fragment.at(i + 1) == QLatin1Char('?'))) {
            // Markup up to its '>'; one left open takes the rest with it.
            const qsizetype end = fragment.indexOf(QLatin1Char('>'), i + 1);
            i = end < 0 ? fragment.size() : end + 1;
        } else if (c == QLatin1Char('&')) {
            qsizetype length = 1;
            const QString decoded = DecodeReference(fragment, i, &length);
            // A blank written as a reference is a blank like any other.
            if (decoded.size() == 1 && IsHtmlSpace(decoded.at(0)))
                pendingSpace = true;
            else
                append(decoded);
            i += length;
        } else {
            append(QString(c));
            ++i;
        }
    }
    return text;
}

SHandOverRead ParseHandOverData(const QByteArray &data)
{
    SHandOverRead read;
    SHandOverFile &file = read.file;
    if (data.size() > kHandOverFileLimit) {
        read.error = EHandOverError::TooLarge;
        return read;
    }
    QXmlStreamReader reader(DecodedText(data));
    const auto value = [&reader] { return PlainTextOfHtmlFragment(reader.readElementText()); };
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::Invalid)
            break;
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("SourceApplication")) {
            file.sourceApplication = value();
        } else if (name == QLatin1String("ImageCount")) {
            bool ok = false;
            file.imageCount = value().toInt(&ok, 10);
            if (!ok)
                file.imageCount = 0;
        } else if (name == QLatin1String("ImportPath")) {
            file.importPath = value();
        } else if (name == QLatin1String("ExportPath")) {
            file.exportPath = value();
        } else if (name == QLatin1String("PluginType")) {
            file.pluginType = value();
        } else if (name == QLatin1String("ExportImage")) {
            file.exportImage = value();
        } else if (name == QLatin1String("SourcePath")) {
            const QString source = value();
            file.sourcePath = source == QLatin1String("NA") ? QString() : source + QLatin1Char('/');
        } else if (const int index = ImageIndex(name); index >= 0 && index < file.imageCount) {
            file.imagePaths << file.importPath + QLatin1Char('/') + value();
            if (file.imagePaths.size() > kHandOverImageLimit)
                break;
        }
        if (file.imageCount > kHandOverImageLimit)
            break;
    }
    if (reader.hasError()) {
        std::printf("Invalid token found\n");
        std::fflush(stdout);
        read.error = EHandOverError::Malformed;
    } else if (file.imageCount > kHandOverImageLimit || file.imagePaths.size() > kHandOverImageLimit) {
        read.error = EHandOverError::TooManyImages;
    } else if (file.imagePaths.isEmpty()) {
        read.error = EHandOverError::NoImages;
    }
    return read;
}

EHandOverError CheckHandOverPaths(const SHandOverFile &file)
{
    if (file.importPath.isEmpty() || !QDir::isAbsolutePath(file.importPath))
        return EHandOverError::RelativeImportPath;
    // Each path is the import folder as it stood when the image was read, "/" and the
    // name: a name with a separator, or a folder that changed later, leads elsewhere.
    for (const QString &path : file.imagePaths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (path.left(slash) != file.importPath || !IsPlainFileName(path.mid(slash + 1)))
            return EHandOverError::ImageOutsideFolder;
    }
    if (!file.exportImage.isEmpty() && !IsPlainFileName(file.exportImage))
        return EHandOverError::BadExportImage;
    if (!file.exportPath.isEmpty() && !QDir::isAbsolutePath(file.exportPath))
        return EHandOverError::RelativeExportPath;
    if (file.exportPath.isEmpty() || file.exportImage.isEmpty())
        return EHandOverError::None;
    const QString result = ResolvedPath(file.exportPath + QLatin1Char('/') + StoredFileName(file.exportImage));
    for (const QString &path : file.imagePaths)
        if (ResolvedPath(path).compare(result, Qt::CaseInsensitive) == 0)
            return EHandOverError::ResultOverwritesInput;
    return EHandOverError::None;
}

SHandOverRead ReadHandOverFile(const QString &path)
{
    SHandOverRead read;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        read.error = EHandOverError::Unreadable;
        return read;
    }
    // One byte beyond the limit tells a file that is too large, also where its size is
    // not known beforehand.
    const QByteArray data = file.read(kHandOverFileLimit + 1);
    read = ParseHandOverData(data);
    if (read.error == EHandOverError::None)
        read.error = CheckHandOverPaths(read.file);
    return read;
}
