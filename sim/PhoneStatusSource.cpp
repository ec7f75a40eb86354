/*
 * Supplies the header with the simulated phone's status for as long as the object lives. Watched
 * folders lead to refresh(), which has the status bar refresh itself and then tells listeners; the
 * bar gets its figures through the static read(), which gathers them afresh at each call.
 */
#include "sim/PhoneStatusSource.h"

#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The idle icon of each alert style the phone knows.
QString alertIconName(int style)
{
    switch (style) {
    case 0: return QStringLiteral("alert_ring_idle8");
    case 1: return QStringLiteral("alert_ring_n_vib_idle8");
    case 2: return QStringLiteral("alert_vib_then_ring_idle8");
    case 3: return QStringLiteral("alert_vibrate_idle8");
    case 4: return QStringLiteral("alert_silent_idle8");
    // An unknown style gives no name, and read() then leaves the icon unset.
    default: return QString();
    }
}

} // namespace

PhoneStatusSource::PhoneStatusSource(QObject *parent)
    : QObject(parent)
{
    // Files there are replaced by renaming, so the folders are watched.
    for (const QString &folder : {QFileInfo(SimulatedPhone::stateFile()).absolutePath(),
                                  QFileInfo(Settings::bluetoothMarker()).absolutePath()}) {
        // Only a folder that exists can be watched.
        if (QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
    }
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PhoneStatusSource::refresh);
    PhoneStatusBar::setSource(&PhoneStatusSource::read);
}

PhoneStatusSource::~PhoneStatusSource()
{
    // Takes read() away from the status bar again, as the constructor gave it.
    PhoneStatusBar::setSource({});
}

PhoneStatus PhoneStatusSource::read()
{
    using S = SimulatedPhone::State;
    PhoneStatus status;
    status.signal = SimulatedPhone::stateNumber(S::Signal, 4);
    status.battery = SimulatedPhone::stateNumber(S::Battery, 80);
    // Any figure but 0 means airplane mode, while the switches below need exactly 1: a 2 would
    // turn on this one and none of those.
    status.airplane = SimulatedPhone::stateNumber(S::Airplane) != 0;
    status.bluetooth = QFileInfo(Settings::bluetoothMarker()).isFile();
    status.keypadLocked = SimulatedPhone::stateNumber(S::KeypadLock) == 1;
    status.flash = SimulatedPhone::stateNumber(S::Flash) == 1;
    status.charging = SimulatedPhone::stateNumber(S::Charging) == 1;
    const QString icon = alertIconName(SimulatedPhone::stateNumber(S::AlertStyle, 0));
    if (!icon.isEmpty())
        status.alertIcon = RES_ICON_Reader().getIcon(icon, false);
    return status;
}

void PhoneStatusSource::refresh()
{
    PhoneStatusBar::refresh();
    emit changed();
}
