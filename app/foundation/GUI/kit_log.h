#pragma once
// Diagnostic lines of the widget kit on standard output ("Class::Method() -> detail").

#include <QString>

#include <cstdio>

namespace GUI
{

inline void KitLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace GUI
