#pragma once

#include <QString>
#include <QStringList>

// The few fixed shell commands of the desktop go through one runner, so tests
// can record them instead of running them. Callers build commands with quote()
// around every path, so no file name can change what the shell runs.
class ShellRunner
{
public:
    virtual ~ShellRunner() = default;

    // Runs the command with /bin/sh -c and waits for it; the status is not checked
    // by the desktop, it is only returned for tests and tools.
    virtual int run(const QString &command) = 0;

    // The runner in use (a real shell unless a test installed another).
    static ShellRunner &instance();
    // Installs a runner (not owned); nullptr restores the real shell.
    static void setInstance(ShellRunner *runner);

    // The text as one single-quoted shell word.
    static QString quote(const QString &text);
};

class SystemShellRunner : public ShellRunner
{
public:
    // While this variable is set (the tests set it) the shell is never started.
    static constexpr const char *NoHostShellVariable = "LUMORA_NO_HOST_SHELL";

    int run(const QString &command) override;
};

// Records the commands instead of running them.
class RecordingShellRunner : public ShellRunner
{
public:
    int run(const QString &command) override;
    QStringList commands;
};
