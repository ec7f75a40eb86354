#include "platform/phone/ShellRunner.h"

#include <QProcess>

namespace {
ShellRunner *installed = nullptr;
}

ShellRunner &ShellRunner::instance()
{
    static SystemShellRunner system;
    return installed ? *installed : system;
}

void ShellRunner::setInstance(ShellRunner *runner)
{
    installed = runner;
}

QString ShellRunner::quote(const QString &text)
{
    QString word = text;
    word.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

int SystemShellRunner::run(const QString &command)
{
    // Set by the test surroundings: a phone command reaching the host's shell
    // there is a fault of the test, so it ends the test program.
    if (qEnvironmentVariableIsSet(NoHostShellVariable))
        qFatal("phone command refused on the host: %s", qPrintable(command));
    QProcess sh;
    sh.setProcessChannelMode(QProcess::ForwardedChannels);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!sh.waitForFinished(-1))
        return -1;
    return sh.exitStatus() == QProcess::NormalExit ? sh.exitCode() : -1;
}

int RecordingShellRunner::run(const QString &command)
{
    commands << command;
    return 0;
}
