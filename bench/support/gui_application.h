#pragma once
// The one application object of the widget benchmarks: offscreen unless the environment
// names a platform, on a screen of 1778 x 1200, so that the windows that size themselves
// from the screen come out at the benchmarks' 1600-pixel width (the panorama viewer's
// view is 90 % of the screen width, rounded down to 32 pixels).

#include "support/peer_bench.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace qm_bench
{

inline QApplication *guiApplication()
{
    static int argc = 1;
    static char name[] = "qm_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
            return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            const QString config =
                QDir(peerFolder(QStringLiteral("qm_bench_screen"))).filePath(QStringLiteral("screen.json"));
            QFile file(config);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1778, "height": 1200,
                               "logicalDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        }
        return new QApplication(argc, argv);
    }();
    return app;
}

} // namespace qm_bench
