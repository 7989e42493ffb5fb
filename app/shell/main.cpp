// The program's entry point. A minimal start until the application shell stands: it
// starts Qt, shows an empty main window and runs the event loop.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellamor"));
    QApplication::setApplicationName(QStringLiteral("Quillmere 7"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere 7"));
    window.setCentralWidget(new QLabel(QStringLiteral("Quillmere 7"), &window));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
