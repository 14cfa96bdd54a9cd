// The yardstick for start-up time: the least a Qt Widgets program with a menu does to map its
// window. The menu's text makes it load the fonts, as any window with words must.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.resize(792, 474);
    window.show();
    return application.exec();
}
