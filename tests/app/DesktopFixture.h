#pragma once

#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/application/ZApplication.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A phone root and a program folder of their own for each case, with the
// shipped language files, and a desktop built on them on demand.
class DesktopFixture
{
public:
    DesktopFixture()
        : clock(QDateTime(QDate(2008, 5, 9), QTime(9, 41)))
    {
        QVERIFY(root.isValid() && program.isValid());
        PhoneRoot::setRoot(root.path());
        QDir().mkpath(root.path() + "/ezxlocal/download/appwrite/setup");
        QDir().mkpath(root.path() + "/tmp");
        QDir().mkpath(appDir() + "languages");
        for (const char *language : {"en-us", "es-es"})
            QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/data/languages/") + language,
                        appDir() + "languages/" + language);
    }

    ~DesktopFixture()
    {
        desktop.reset();
        PhoneRoot::setRoot(QString());
    }

    QString appDir() const { return program.path() + "/"; }
    QString settingsPath() const
    {
        return root.path() + "/ezxlocal/download/appwrite/setup/ezx_lumora.cfg";
    }

    void setting(const QString &group, const QString &key, const QString &value)
    {
        ZConfig(settingsPath()).writeEntry(group, key, value);
    }
    void am(const QString &key, const QString &value) { setting("AM", key, value); }

    // A clock skin "t" under the program folder, selected in Wallclock mode.
    void skin(const QString &group, const QString &key, const QString &value)
    {
        QDir().mkpath(appDir() + "screen/t");
        ZConfig(appDir() + "screen/t/settings.cfg").writeEntry(group, key, value);
        am("Walltype", "Wallclock");
        am("WallclockSelected", "t");
    }

    void theme(const QString &group, const QString &key, int value)
    {
        QDir().mkpath(root.path() + "/usr/theme/T");
        ZConfig(root.path() + "/usr/theme/T/phone_p.ini").writeEntry(group, key, value);
        ZConfig(root.path() + "/ezxlocal/download/appwrite/setup/ezx_theme.cfg")
            .writeEntry("THEME_GROUP_LOG", "CurrentSkin", "/usr/theme/T");
    }

    ScreenX &start()
    {
        desktop = std::make_unique<ScreenX>(appDir() + "lumora",
                                            *static_cast<ZApplication *>(qApp), phone, clock);
        // A photo still decoding goes on the screen through the event loop.
        waitForPictures();
        QCoreApplication::sendPostedEvents();
        // The window becomes active (and the desktop focused) a moment later.
        // Without that, every check of focus-dependent behaviour is void.
        if (!QTest::qWaitForWindowActive(desktop.get()) || !desktop->hasFocus())
            QTest::qFail("the desktop did not get the keyboard focus", __FILE__, __LINE__);
        return *desktop;
    }

    QPoint at(const QWidget *element) const { return element->pos(); }

    QTemporaryDir root;
    QTemporaryDir program;
    SimulatedPhone phone;
    SetClock clock;
    std::unique_ptr<ScreenX> desktop;
};

inline constexpr int Hidden = 321;
