#include "pipeline/guarded_ini.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace
{

// ---- The guarded settings reader
//
// Qt writes these files in its ini format; they are read back here without Qt's own
// value decoding, which would allocate whatever a list count inside "@Variant(...)" says.

// Ids of a value serialised in the stream version Qt's ini format uses (Qt 4.0).
constexpr quint32 kGuardedIniStreamBool = 1;
constexpr quint32 kGuardedIniStreamInt = 2;
constexpr quint32 kGuardedIniStreamUInt = 3;
constexpr quint32 kGuardedIniStreamDouble = 6;
constexpr quint32 kGuardedIniStreamSize = 21;
constexpr quint32 kGuardedIniStreamPointF = 26;
constexpr quint32 kGuardedIniStreamColor = 67;
constexpr quint32 kGuardedIniStreamUser = 127;
constexpr quint32 kGuardedIniStreamFloat = 135;

struct SGuardedIniValue {
    QStringList entries;
    bool bList = false; // written with separating commas
};

bool guardedIniHexDigit(QChar c, int *value)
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
SGuardedIniValue guardedIniUnescapeValue(const QString &text)
{
    SGuardedIniValue value;
    QString current;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Blanks around an entry are dropped as Qt's reader drops them, but not those that
    // stood inside quotes or were escaped: a folder name may begin or end with a blank.
    qsizetype firstKept = -1;
    qsizetype lastKept = -1;
    const auto flush = [&] {
        qsizetype begin = 0;
        qsizetype end = current.size();
        while (begin < end && current[begin].isSpace() && (firstKept < 0 || begin < firstKept))
            ++begin;
        while (end > begin && current[end - 1].isSpace() && end - 1 > lastKept)
            --end;
        value.entries.append(current.mid(begin, end - begin));
        current.clear();
        firstKept = lastKept = -1;
    };
    const auto keepFrom = [&](qsizetype start) {
        if (current.size() <= start)
            return;
        if (firstKept < 0)
            firstKept = start;
        lastKept = current.size() - 1;
    };
    while (i < n) {
        const QChar c = text[i];
        const qsizetype before = current.size();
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
            case 'a':
                current += QChar(7);
                break;
            case 'b':
                current += QChar(8);
                break;
            case 'f':
                current += QChar(12);
                break;
            case 'n':
                current += QChar(10);
                break;
            case 'r':
                current += QChar(13);
                break;
            case 't':
                current += QChar(9);
                break;
            case 'v':
                current += QChar(11);
                break;
            case 'x': {
                uint code = 0;
                while (i < n && guardedIniHexDigit(text[i], &digit)) {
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
            keepFrom(before);
        } else {
            current += c;
            ++i;
            if (quoted)
                keepFrom(before);
        }
    }
    flush();
    return value;
}

// A key as Qt escapes it: %XX and %UXXXX for other characters, a backslash for '/'.
QString guardedIniUnescapeKey(const QString &text)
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
            for (int k = 0; k < 4 && j < text.size() && guardedIniHexDigit(text[j], &digit); ++k, ++j)
                code = (code << 4) | uint(digit);
            key += QChar(ushort(code));
            i = j - 1;
        } else if (c == QLatin1Char('%') && i + 2 < text.size() && guardedIniHexDigit(text[i + 1], &digit)) {
            uint code = uint(digit);
            if (guardedIniHexDigit(text[i + 2], &digit)) {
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

// One serialised value, decoded only for the kinds the program writes. Every count is
// checked against the bytes that follow before anything is allocated.
bool guardedIniDecodeVariant(const QByteArray &bytes, QVariant *result)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 id = 0;
    stream >> id;
    const auto left = [&] { return quint64(bytes.size()) - quint64(stream.device()->pos()); };
    switch (id) {
    case kGuardedIniStreamBool: {
        bool v = false;
        stream >> v;
        *result = v;
        break;
    }
    case kGuardedIniStreamInt: {
        qint32 v = 0;
        stream >> v;
        *result = int(v);
        break;
    }
    case kGuardedIniStreamUInt: {
        quint32 v = 0;
        stream >> v;
        *result = uint(v);
        break;
    }
    case kGuardedIniStreamDouble: {
        double v = 0;
        stream >> v;
        *result = v;
        break;
    }
    case kGuardedIniStreamFloat: {
        float v = 0;
        stream >> v;
        *result = v;
        break;
    }
    case kGuardedIniStreamSize: {
        qint32 w = 0, h = 0;
        stream >> w >> h;
        *result = QSize(w, h);
        break;
    }
    case kGuardedIniStreamPointF: {
        double x = 0, y = 0;
        stream >> x >> y;
        *result = QPointF(x, y);
        break;
    }
    case kGuardedIniStreamColor: {
        if (left() < 11)
            return false;
        // Read field by field: Qt's own reading takes any byte as the colour's spec, and a
        // spec outside its enumeration is undefined. The program writes RGB colours only.
        qint8 spec = 0;
        quint16 alpha = 0, red = 0, green = 0, blue = 0, pad = 0;
        stream >> spec >> alpha >> red >> green >> blue >> pad;
        if (spec == qint8(QColor::Invalid))
            *result = QColor();
        else if (spec == qint8(QColor::Rgb))
            *result = QColor::fromRgba64(red, green, blue, alpha);
        else
            return false;
        break;
    }
    case kGuardedIniStreamUser: {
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

bool guardedIniParseNumbers(const QString &inner, int count, int *numbers)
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
bool guardedIniEntryToVariant(const QString &entry, QVariant *result)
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
        return guardedIniDecodeVariant(inner(9).toLatin1(), result);
    } else if (entry.startsWith(QLatin1String("@Size("))) {
        int v[2];
        if (!guardedIniParseNumbers(inner(6), 2, v))
            return false;
        *result = QSize(v[0], v[1]);
    } else if (entry.startsWith(QLatin1String("@Point("))) {
        int v[2];
        if (!guardedIniParseNumbers(inner(7), 2, v))
            return false;
        *result = QPoint(v[0], v[1]);
    } else if (entry.startsWith(QLatin1String("@Rect("))) {
        int v[4];
        if (!guardedIniParseNumbers(inner(6), 4, v))
            return false;
        *result = QRect(v[0], v[1], v[2], v[3]);
    } else {
        *result = entry;
    }
    return true;
}

// Parses the whole file into the map; false, with the cause, on a value it refuses. With
// `damage` the parse goes on past such lines instead and lists them there, one text a
// line: a refused value stands in the map as an invalid value (the key is there, its value
// converts to nothing), a section name without its closing bracket runs to the end of its
// line, and a line that is neither a section, a comment nor a key is passed over.
bool guardedIniParseIni(const QByteArray &data, QSettings::SettingsMap &map, QString *problem,
                        QStringList *damage = nullptr)
{
    QString section;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const qsizetype lineNumber = l + 1;
        QString line = lines[l];
        // A backslash at the end of a line continues the value on the next one.
        while (line.endsWith(QLatin1Char('\\')) && l + 1 < lines.size())
            line = line.chopped(1) + lines[++l];
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            qsizetype end = line.indexOf(QLatin1Char(']'));
            if (end < 0) {
                // Qt's reader takes such a file as damaged as well (a file cut short).
                const QString cause = QStringLiteral("section name without its closing bracket");
                if (!damage) {
                    if (problem)
                        *problem = cause;
                    return false;
                }
                damage->append(QStringLiteral("line %1: %2").arg(lineNumber).arg(cause));
                end = line.size();
            }
            section = guardedIniUnescapeKey(line.mid(1, end - 1).trimmed());
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            if (damage)
                damage->append(QStringLiteral("line %1: no key").arg(lineNumber));
            continue;
        }
        const QString key = guardedIniUnescapeKey(line.left(equals).trimmed());
        const QString fullKey = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        const SGuardedIniValue value = guardedIniUnescapeValue(line.mid(equals + 1));
        QVariantList entries;
        bool readable = true;
        for (const QString &entry : value.entries) {
            QVariant converted;
            if (!guardedIniEntryToVariant(entry, &converted)) {
                readable = false;
                break;
            }
            entries.append(converted);
        }
        if (!readable) {
            const QString cause = QStringLiteral("unreadable value of key %1").arg(key);
            if (!damage) {
                if (problem)
                    *problem = cause;
                return false;
            }
            damage->append(QStringLiteral("line %1: %2").arg(lineNumber).arg(cause));
            map.insert(fullKey, QVariant());
            continue;
        }
        map.insert(fullKey, value.bList ? QVariant(entries) : entries.value(0));
    }
    return true;
}

thread_local QString t_GuardedIniProblem;

bool guardedIniReadIni(QIODevice &device, QSettings::SettingsMap &map)
{
    t_GuardedIniProblem.clear();
    return guardedIniParseIni(device.readAll(), map, &t_GuardedIniProblem);
}

bool guardedIniWriteIni(QIODevice &, const QSettings::SettingsMap &)
{
    return false; // this format only reads
}

} // namespace

QSettings::Format GuardedIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), guardedIniReadIni, guardedIniWriteIni);
    return format;
}

QString GuardedIniProblem()
{
    return t_GuardedIniProblem;
}

bool CheckGuardedIniFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("cannot be read");
        return false;
    }
    QSettings::SettingsMap map;
    return guardedIniParseIni(file.readAll(), map, problem);
}

bool ReadGuardedIniKeys(const QString &path, QSettings::SettingsMap &map, QStringList &damage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return guardedIniParseIni(file.readAll(), map, nullptr, &damage);
}
