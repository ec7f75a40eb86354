#pragma once

// A program run to its end by a test: its exit code and what it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ProgramRun {

struct Run
{
    int exitCode = -1; // -1: it crashed or never ended
    QString out;
    QString err;
};

// Two minutes at most: a program still running then is killed ("timed out").
inline Run run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace ProgramRun
