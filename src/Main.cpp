#include "AboutUnit.h"
#include "CourseStart.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Application.h"
#include "results/Report.h"

#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

int help(const QStringList &);

int version(const QStringList &)
{
    std::fputs("Зелтравин " ZELTRAVIN_VERSION "\n", stdout);
    return 0;
}

// The options that do their work and end without a window, in the order --help lists them.
struct Command
{
    const char *option;
    const char *arguments; // as --help shows them; "[...]" is optional
    int least;
    int most;
    const char *purpose;
    int (*run)(const QStringList &arguments);
};
const Command kCommands[] = {
    {"--check-course", "[ПАПКА]", 0, 1,
     "проверить курс в папке уроков (без неё — files) и напечатать его ошибки",
     [](const QStringList &a) { return CheckCourse(a.value(0, QStringLiteral("files"))); }},
    {"--pack", "ПАПКА ФАЙЛ", 2, 2,
     "проверить курс в папке и упаковать его в один ФАЙЛ, который открывается как курс",
     [](const QStringList &a) { return PackCourse(a[0], a[1]); }},
    // It reads its own arguments and says its own usage when they are wrong.
    {"--results", "ПАПКА [--csv ФАЙЛ] [--html ФАЙЛ]", 0, 5,
     "показать таблицу результатов учеников из папки и записать её для Excel и браузера",
     results::runResults},
    {"--help", "", 0, 0, "показать эту справку", help},
    {"--version", "", 0, 0, "показать версию программы", version},
};

int help(const QStringList &)
{
    std::fputs("Использование: zeltravin [КУРС]\n"
               "       zeltravin ПАРАМЕТР\n\n"
               "Электронное учебное пособие «Зелтравин». КУРС — папка курса (та, в которой\n"
               "лежит папка files, или сама files) либо упакованный курс; без него программа\n"
               "открывает курс из папки files в текущей папке. Окно работает, пока его не\n"
               "закроют.\n\n"
               "Параметры (окно не открывается):\n",
               stdout);
    for (const Command &command : kCommands) {
        const QString usage = QStringLiteral("%1 %2")
                                  .arg(QLatin1String(command.option),
                                       QString::fromUtf8(command.arguments))
                                  .trimmed();
        std::fputs(qUtf8Printable(QStringLiteral("  %1\n      %2\n")
                                      .arg(usage, QString::fromUtf8(command.purpose))),
                   stdout);
    }
    return 0;
}

int refuse(const QString &what)
{
    std::fputs(qUtf8Printable(QStringLiteral("zeltravin: %1\nСправка: zeltravin --help\n").arg(what)),
               stderr);
    return 2;
}

// Runs the option in argv[1]; nothing when it is not one, and the window is wanted.
std::optional<int> runCommand(int argc, char **argv)
{
    if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0)
        return std::nullopt;
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    for (const Command &command : kCommands) {
        if (std::strcmp(argv[1], command.option) != 0)
            continue;
        if (arguments.size() < command.least || arguments.size() > command.most)
            return refuse(QStringLiteral("%1 ожидает: %2")
                              .arg(QLatin1String(command.option),
                                   QString::fromUtf8(command.arguments)));
        return command.run(arguments);
    }
    return refuse(QStringLiteral("неизвестный параметр %1").arg(QString::fromLocal8Bit(argv[1])));
}

} // namespace

int main(int argc, char **argv)
{
    // The options run before any application object, so they never need a display.
    if (const std::optional<int> status = runCommand(argc, argv))
        return *status;
    TApplication application(argc, argv);
    // Qt has taken its own options (-platform, -style...) by now; what is left is the course.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() > 1)
        return refuse(QStringLiteral("ожидается не больше одного курса"));
    return Application->Guard([&arguments] {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(MainForm);
        Application->CreateForm(TestForm);
        Application->CreateForm(AboutForm);
        StartCourse(arguments.value(0));
        Application->Run();
    });
}
