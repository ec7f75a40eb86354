/*
 * Turns folder change notices into a signal only when a fresh reading of the lock differs from the
 * last one.
 */
#include "platform/phone/KeypadLockWatch.h"

#include <QDir>
#include <QFileInfo>

KeypadLockWatch::KeypadLockWatch(const QString &stateFile, std::function<int()> status,
                                 QObject *parent)
    : QObject(parent)
    , m_folder(QFileInfo(stateFile).absolutePath())
    , m_status(std::move(status))
{
    // The file is replaced by renaming: only its folder can be watched.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &KeypadLockWatch::check);
}

void KeypadLockWatch::watch(QObject *receiver, std::function<void(int)> onChange)
{
    if (m_watcher.directories().isEmpty()) {
        // A folder that does not exist cannot be watched.
        QDir().mkpath(m_folder);
        m_watcher.addPath(m_folder);
        m_last = m_status();
    }
    connect(this, &KeypadLockWatch::changed, receiver, std::move(onChange));
}

void KeypadLockWatch::check()
{
    const int now = m_status();
    if (now == m_last)
        return;
    // Stored before the signal, so a receiver that leads to another check compares with the new
    // status.
    m_last = now;
    emit changed(now);
}
