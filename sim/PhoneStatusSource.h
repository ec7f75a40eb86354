#pragma once

#include "platform/widgets/PhoneStatusBar.h"

#include <QFileSystemWatcher>
#include <QObject>

// The simulated phone's status for the header: read from its state file, its
// Bluetooth marker and its theme's alert icons. The header is redrawn when
// the state file or the phone's /tmp changes (lumoractl, the phone's
// programs) and whenever refresh() is called.
class PhoneStatusSource : public QObject
{
    Q_OBJECT
public:
    explicit PhoneStatusSource(QObject *parent = nullptr);
    ~PhoneStatusSource() override;

    static PhoneStatus read();

public slots:
    void refresh();

signals:
    // The phone's state may have changed (emitted by refresh()).
    void changed();

private:
    QFileSystemWatcher m_watcher;
};
