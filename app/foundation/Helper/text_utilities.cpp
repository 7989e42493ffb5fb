/*
 * Text, file and input helpers without state of their own. The list translation calls Translate
 * for each part, the width-based elision tries ElideMiddle with falling lengths, and file removal
 * first asks FileExists. Unusable input gives an empty string or false.
 */
#include "foundation/Helper/text_utilities.h"

#include "foundation/Helper/maths_and_geometry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPixmap>
#include <QStringList>
#include <QThread>

namespace Helper
{

QString Translate(const QString &context, const QString &key)
{
    if (context.isEmpty() || key.isEmpty())
        return QString();
    // Translation keys are UTF-8 in Qt 6; German keys with umlauts must survive the
    // round trip when no translation exists.
    const QByteArray contextBytes = context.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    return QCoreApplication::translate(contextBytes.constData(), keyBytes.constData());
}

QString TranslateList(const QString &context, const QString &text, const QString &separator, const QString &joiner)
{
    if (context.isEmpty() || text.isEmpty() || separator.isEmpty())
        return QString();
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0 && !joiner.isEmpty())
            result += joiner;
        // An empty part translates to an empty string but still gets its joiner: "a||b" split at
        // "|" and joined with ", " gives "a, , b" when untranslated.
        result += Translate(context, parts[i]);
    }
    return result;
}

// The ellipsis is not counted in n: "abcdefgh" with "..." and 5 gives "ab...fgh". A longer text
// with n of 1 or less gives an empty string.
QString ElideMiddle(const QString &text, const QString &ellipsis, int n)
{
    if (n >= text.size())
        return text;
    if (n > 1)
        return text.left(n / 2) + ellipsis + text.right(n - n / 2);
    return QString();
}

QString ElideMiddleToWidth(const QString &text, const QString &ellipsis, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    const int available = width - 2 * metrics.averageCharWidth();
    if (available <= 0)
        return QString();
    // The longest fit wins because n only falls. At n = 1 the candidate for a longer text is
    // empty, so the search ends there at the latest.
    for (int n = int(text.size()); n >= 0; --n) {
        const QString candidate = ElideMiddle(text, ellipsis, n);
        if (metrics.horizontalAdvance(candidate) <= available)
            return candidate;
    }
    return QString();
}

QString FormatMemorySize(quint64 bytes)
{
    float m = float(bytes) / 1048576.0f;
    QString unit = QStringLiteral("MB");
    // The unit is chosen before rounding: 999.96 MB shows as "1000 MB", while 1000 MB is divided
    // by 1024 and shows as "1 GB".
    if (!(m < 1000.0f)) {
        unit = QStringLiteral("GB");
        m /= 1024.0f;
    }
    m = float(Round(m * 10.0f)) / 10.0f;
    return QStringLiteral("%1 %2").arg(QString::number(double(m)), unit);
}

bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFile::exists(path);
}

bool RemoveFile(const QString &path)
{
    if (!FileExists(path))
        return false;
    return QFile::remove(path);
}

bool IsValidPixmap(const QPixmap *pixmap)
{
    return pixmap && !pixmap->isNull();
}

bool IsLeftButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton;
}

bool IsRightButton(Qt::MouseButton button)
{
    return button == Qt::RightButton;
}

bool IsLeftButtonHeld(Qt::MouseButtons buttons)
{
    return buttons.testFlag(Qt::LeftButton);
}

// The sleep blocks the calling thread, so events wait until it is over.
void SleepAndProcessEvents(int milliseconds, bool processEvents)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    if (processEvents && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace Helper
