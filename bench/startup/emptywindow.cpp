// The yardstick for start-up time: the least a Qt Widgets program does to map a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(792, 474);
    window.show();
    return application.exec();
}
