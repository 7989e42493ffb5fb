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
    bool bList = false;      // written with separating commas
    bool bQuoteOpen = false; // a quote not closed on its line
};

// The blanks Qt's reader drops around a value and its list entries: no others, so that a
// value may begin or end with a no-break space, which Qt's writer leaves unquoted.
bool guardedIniBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The blanks around a line and a key: ASCII white space only.
QString guardedIniTrimmed(const QString &text)
{
    const auto white = [](QChar c) { return c.unicode() < 128 && c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && white(text[begin]))
        ++begin;
    while (end > begin && white(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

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
        while (begin < end && guardedIniBlank(current[begin]) && (firstKept < 0 || begin < firstKept))
            ++begin;
        while (end > begin && guardedIniBlank(current[end - 1]) && end - 1 > lastKept)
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
    value.bQuoteOpen = quoted;
    return value;
}

// A key as Qt escapes it: %XX and %UXXXX for other characters, a backslash for '/'. A
// '%' without its full count of hex digits stands for itself, as in Qt's reader.
QString guardedIniUnescapeKey(const QString &text)
{
    QString key;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            continue;
        }
        if (c != QLatin1Char('%') || i + 1 >= n) {
            key += c;
            continue;
        }
        const bool wide = text[i + 1] == QLatin1Char('U');
        const qsizetype first = i + (wide ? 2 : 1);
        const int digits = wide ? 4 : 2;
        uint code = 0;
        int digit = 0;
        int read = 0;
        while (read < digits && first + read < n && guardedIniHexDigit(text[first + read], &digit)) {
            code = (code << 4) | uint(digit);
            ++read;
        }
        if (read < digits) {
            key += c;
            continue;
        }
        key += QChar(ushort(code));
        i = first + digits - 1;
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

struct SGuardedIniLine {
    QString text;
    qsizetype number = 0; // of the line it begins on, from 1
};

// The file's lines as Qt's reader takes them. A line ends at a line feed, a carriage return
// or both; one whose last run of backslashes is odd has its end escaped and goes on with the
// next line (Qt's writer escapes every backslash, so a value ending in one ends in an even
// run and stands alone). Comments and section names never go on: a key after them would be
// lost in them.
QVector<SGuardedIniLine> guardedIniLines(const QString &text)
{
    QVector<SGuardedIniLine> lines;
    QStringList physical;
    qsizetype begin = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        physical.append(text.mid(begin, i - begin));
        if (i + 1 < n && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
            ++i;
        begin = i + 1;
    }
    const auto continues = [](const QString &line) {
        qsizetype run = 0;
        while (run < line.size() && line[line.size() - 1 - run] == QLatin1Char('\\'))
            ++run;
        return run % 2 == 1;
    };
    for (qsizetype l = 0; l < physical.size(); ++l) {
        SGuardedIniLine line{physical[l], l + 1};
        const QString start = guardedIniTrimmed(line.text).left(1);
        const bool keyLine = start != QLatin1String(";") && start != QLatin1String("#") && start != QLatin1String("[");
        while (keyLine && continues(line.text)) {
            // The escaped end itself is no character; at the end of the file it only goes.
            line.text.chop(1);
            if (l + 1 >= physical.size())
                break;
            line.text += physical[++l];
        }
        lines.append(line);
    }
    return lines;
}

// Parses the whole file into the map; false, with the cause, on a value it refuses. With
// `damage` the parse goes on past such lines instead and lists them there, one text a
// line: a refused value stands in the map as an invalid value (the key is there, its value
// converts to nothing), a section name without its closing bracket runs to the end of its
// line, and a line that is neither a section, a comment nor a key is passed over. A quote
// left open refuses its value: Qt's reader would run the value on over the lines below it,
// taking their keys into it.
bool guardedIniParseIni(const QByteArray &data, QSettings::SettingsMap &map, QString *problem,
                        QStringList *damage = nullptr)
{
    QString section;
    QString text = QString::fromUtf8(data);
    // A byte order mark, as editors on other systems put it before the first section.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const SGuardedIniLine &raw : guardedIniLines(text)) {
        const qsizetype lineNumber = raw.number;
        const QString line = guardedIniTrimmed(raw.text);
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
            const QString name = guardedIniTrimmed(line.mid(1, end - 1));
            // Qt writes a group named "General" as "%General", the plain name being the
            // section of the keys outside any group.
            if (name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare(QLatin1String("%General"), Qt::CaseInsensitive) == 0)
                section = name.mid(1);
            else
                section = guardedIniUnescapeKey(name);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            if (damage)
                damage->append(QStringLiteral("line %1: no key").arg(lineNumber));
            continue;
        }
        const QString key = guardedIniUnescapeKey(guardedIniTrimmed(line.left(equals)));
        const QString fullKey = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        const SGuardedIniValue value = guardedIniUnescapeValue(line.mid(equals + 1));
        QVariantList entries;
        // A list of texts alone comes back as a text list, as from Qt's reader.
        bool textsOnly = true;
        bool readable = !value.bQuoteOpen;
        for (qsizetype e = 0; readable && e < value.entries.size(); ++e) {
            const QString &entry = value.entries[e];
            QVariant converted;
            readable = guardedIniEntryToVariant(entry, &converted);
            textsOnly = textsOnly && (!entry.startsWith(QLatin1Char('@')) || entry.startsWith(QLatin1String("@@")));
            entries.append(converted);
        }
        if (!readable) {
            const QString cause = value.bQuoteOpen ? QStringLiteral("quote of key %1 not closed").arg(key)
                                                   : QStringLiteral("unreadable value of key %1").arg(key);
            if (!damage) {
                if (problem)
                    *problem = cause;
                return false;
            }
            damage->append(QStringLiteral("line %1: %2").arg(lineNumber).arg(cause));
            map.insert(fullKey, QVariant());
            continue;
        }
        if (!value.bList) {
            map.insert(fullKey, entries.value(0));
        } else if (textsOnly) {
            QStringList texts;
            for (const QVariant &entry : std::as_const(entries))
                texts.append(entry.toString());
            map.insert(fullKey, texts);
        } else {
            map.insert(fullKey, entries);
        }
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
