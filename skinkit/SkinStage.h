#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Clock;
class PhoneServices;
class RecordingShellRunner;
class ScreenX;
class ShellRunner;
class ZApplication;

// A clock skin on a desktop of its own: a program folder holding the skin
// (a copy of its settings.cfg, links to its pictures) beside links to the
// desktop's languages and pictures, and a copy of the demo phone set to show
// that skin as the wallpaper clock. Both live in a temporary folder; the
// skin's own folder is never written.
class SkinStage
{
public:
    // programDir: the folder of the desktop's languages, base pictures and
    // hands. False with *error set on failure.
    bool prepare(const QString &skinDir, const QString &programDir, QString *error);
    // Places the skin again, after its files changed.
    bool placeSkin(QString *error) const;

    QString phoneRoot() const { return m_root; }
    // The settings.cfg the desktop reads, a copy of the skin's.
    QString skinSettings() const;
    // The icon bar's position in that copy ("Up", "Down", "Left", "Right").
    QString bar() const;
    void setBar(const QString &bar) const;

    // A desktop on the stage; only while a Use is alive.
    std::unique_ptr<ScreenX> desktop(ZApplication &app, PhoneServices &phone,
                                     const Clock &clock) const;

    // While alive, the stage's phone is the phone root and the desktop's
    // shell commands are only recorded; the previous ones come back after.
    class Use
    {
    public:
        explicit Use(const SkinStage &stage);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        QString m_previousRoot;
        ShellRunner &m_previousShell;
        std::unique_ptr<RecordingShellRunner> m_shell;
    };

private:
    bool makePhone(QString *error) const;

    QTemporaryDir m_work;
    QString m_skinDir;
    QString m_appDir;
    QString m_demoPhone; // the demo phone shipped with the program
    QString m_root;
};
