#pragma once

// Every test program runs on a session bus of its own: ctest starts each one
// through dbus-run-session (tests/CMakeLists.txt), so no other program's
// listeners or messages can reach it. By hand: dbus-run-session -- ./tst_name

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace TestBus {

// For initTestCase of a program that uses the bus: fails unless this process
// is alone on its session bus. Then lets the event loop run once, since Qt
// holds incoming bus messages until it first runs and later ones could
// overtake them.
inline void requirePrivate()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "no session bus: run under dbus-run-session");
    const QStringList names = bus.interface()->registeredServiceNames();
    for (const QString &name : names) {
        if (name == QLatin1String("org.freedesktop.DBus"))
            continue;
        const QString owner = bus.interface()->serviceOwner(name);
        QVERIFY2(owner == bus.baseService(),
                 qPrintable(QStringLiteral("the session bus is shared: %1 is on it").arg(name)));
    }
    QTest::qWait(20);
}

} // namespace TestBus
