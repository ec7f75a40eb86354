#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <functional>

// The simulated keypad-lock service's notice: the phone's state file is
// shared with other programs (the keylock, lumoractl), so its folder is
// watched and a change of the lock, whoever wrote it, is announced once.
class KeypadLockWatch : public QObject
{
    Q_OBJECT
public:
    // status() reads the keypad lock as it is now.
    KeypadLockWatch(const QString &stateFile, std::function<int()> status,
                    QObject *parent = nullptr);

    // Calls `changed` with the new status for as long as `receiver` lives.
    void watch(QObject *receiver, std::function<void(int)> changed);

signals:
    void changed(int status);

private:
    void check();

    QString m_folder;
    std::function<int()> m_status;
    QFileSystemWatcher m_watcher;
    int m_last = -1;
};
