/*
 * Sets up a temporary phone root and program folder, a simulated phone, a settable clock and a set
 * of widgets for one test case, with short helpers to write input files and to read back settings
 * or pixels. The context joins phone, clock and folder, and the display parts under test get it
 * together with the widgets and the state structs. The phone root is shared by the whole process,
 * so two fixtures must not be alive at once.
 */
#pragma once

#include "DisplayWidgetSet.h"
#include "TestFiles.h"
#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/ClockState.h"
#include "display/IconBarState.h"
#include "platform/files/PictureCache.h"
#include "display/WallpaperState.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/store/ZConfigCache.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// One desktop's worth of display widgets over a private phone root and a
// private program folder (appDir), with a clock that stands still.
class DisplayFixture
{
public:
    explicit DisplayFixture(const QDateTime &now = QDateTime(QDate(2008, 5, 9), QTime(13, 7)))
        : clock(now), context{m_program.path() + QLatin1Char('/'), Language(), QString(), phone,
                              clock, icons}
    {
        // Set before a phone path is resolved; the caches are emptied so that nothing read under
        // an earlier root is served here.
        PhoneRoot::setRoot(m_phone.path());
        ZConfigCache::clear();
        PictureCache::clear();
        writePhone(QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_theme.cfg"),
                   "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/T\n");
        // Agrees with the theme file just written, so a first clock tick sees no theme change.
        context.currentSkin = QStringLiteral("/usr/theme/T");

    }

    ~DisplayFixture() { PhoneRoot::setRoot(QString()); }

    QString appDir() const { return context.appDir; }

    void writePhone(const QString &phonePath, const QByteArray &content)
    {
        TestFiles::writeFile(PhoneRoot::path(phonePath), content);
    }
    void writeApp(const QString &name, const QByteArray &content)
    {
        TestFiles::writeFile(appDir() + name, content);
    }
    void setSettings(const QByteArray &amGroup)
    {
        writePhone(PhonePath::Settings, "[AM]\n" + amGroup);
    }
    // The fallback tells a missing key from one stored empty.
    QString setting(const QString &key, const QString &fallback = QStringLiteral("<none>"))
    {
        return ZConfig(Settings::settingsPath(), false).readEntry(Am::Group, key, fallback);
    }
    // The installed background's pixel at window coordinates.
    QColor backgroundAt(int x, int y) const
    {
        return desktop.getScreenFSBA().toImage().pixelColor(x, y);
    }

private:
    // The folders come first: the context is built from m_program's path, and members are
    // destroyed in reverse, so these go last.
    QTemporaryDir m_phone;
    QTemporaryDir m_program;

public:
    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
    DesktopContext context;
    DisplayWidgetSet set;
    ZKbMainWidget &desktop = set.desktop;
    ZScrollPanel *&panel = set.panel;
    QTimer &timer = set.timer;
    DesktopWidgets &widgets = set.widgets;
    LayoutState layout;
    IconBarState iconBar;
    ClockState clockState;
    WallpaperState wallpaper;
};
