#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace fixture {

struct ToolRun
{
    QString out;
    QString errors;
    int exitCode = -1; // -1 also when the tool did not finish
};

// A command-line tool run as authors run it: no display, no platform plugin.
inline ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.start(program, args);
    ToolRun run;
    if (!process.waitForFinished(30000)) {
        run.out = program + " did not finish";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace fixture
