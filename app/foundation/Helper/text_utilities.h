#pragma once
// Texts (translation of keys and key lists, middle elision, memory sizes), files and
// mouse-input tests shared by the tool windows.

#include <QFont>
#include <QString>
#include <QtGlobal>

class QPixmap;

namespace Helper
{

// The translation of key in context, the key itself when there is none; empty when
// either is empty.
QString Translate(const QString &context, const QString &key);
// Splits text at separator (empty parts kept), translates each part and joins them.
QString TranslateList(const QString &context, const QString &text, const QString &separator, const QString &joiner);
// Keeps n characters: the first n / 2, the ellipsis, then the rest from the end.
QString ElideMiddle(const QString &text, const QString &ellipsis, int n);
QString ElideMiddleToWidth(const QString &text, const QString &ellipsis, const QFont &font, int width);
// "1.5 MB", "1 GB": one decimal, GB from 1000 MB on.
QString FormatMemorySize(quint64 bytes);

bool FileExists(const QString &path);
bool RemoveFile(const QString &path);
bool IsValidPixmap(const QPixmap *pixmap);

bool IsLeftButton(Qt::MouseButton button);
bool IsRightButton(Qt::MouseButton button);
bool IsLeftButtonHeld(Qt::MouseButtons buttons);

// Sleeps the calling thread, then optionally processes the pending events once so the
// interface stays responsive during a short wait.
void SleepAndProcessEvents(int milliseconds, bool processEvents);

} // namespace Helper
