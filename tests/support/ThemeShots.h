#pragma once

// Screens grabbed as pixels and measured against the theme behind them: the
// demo phone's themes installed in a test's phone root, average colours of a
// part of a picture, and the contrast a drawn text has against its ground.

#include "platform/files/PhoneRoot.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ThemeLook.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <cmath>

namespace ThemeShots {

// Copies the demo phone's theme NAME into the phone root and makes it the
// phone's theme, its wallpaper the theme wallpaper.
inline void useDemoTheme(const QString &name)
{
    const QString from = QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone/usr/theme/") + name;
    const QString phonePath = QStringLiteral("/usr/theme/") + name;
    QDir().mkpath(PhoneRoot::path(phonePath));
    for (const char *file : {"wallpaper.png", "common.ini", "phone_p.ini", "dialog_background.png"})
        QFile::copy(from + "/" + file, PhoneRoot::path(phonePath + "/" + file));
    const QString themeFile = PhoneRoot::path("/ezxlocal/download/appwrite/setup/ezx_theme.cfg");
    QDir().mkpath(QFileInfo(themeFile).absolutePath());
    ZConfig(themeFile).writeEntry("THEME_GROUP_LOG", "CurrentSkin", phonePath);
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, phonePath + "/wallpaper.png");
}

// The picture dialogs of the demo theme stand on: its own, else its wallpaper.
inline QImage demoThemePicture(const QString &name)
{
    const QString folder = QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone/usr/theme/") + name;
    QImage own(folder + "/dialog_background.png");
    const QImage picture = own.isNull() ? QImage(folder + "/wallpaper.png") : own;
    return picture.scaled(240, 320, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

inline QColor average(const QImage &image, const QRect &part)
{
    std::array<qint64, 3> sum{0, 0, 0};
    qint64 n = 0;
    const QRect box = part & image.rect();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
            ++n;
        }
    }
    return n ? QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)) : QColor();
}

// How far apart two colours are in hue and saturation, whatever their
// brightness (a dimmed picture keeps its proportions of red, green and blue).
inline double chromaDistance(const QColor &a, const QColor &b)
{
    const auto share = [](const QColor &c) {
        const double sum = qMax(1, c.red() + c.green() + c.blue());
        return std::array<double, 3>{c.red() / sum, c.green() / sum, c.blue() / sum};
    };
    const auto sa = share(a);
    const auto sb = share(b);
    return std::abs(sa[0] - sb[0]) + std::abs(sa[1] - sb[1]) + std::abs(sa[2] - sb[2]);
}

// A text drawn in textPart of a screen: its ground is the average of
// groundPart (beside the text, nothing drawn there), its ink the pixel of
// textPart that stands out most from that ground.
struct DrawnText
{
    QColor ground;
    QColor ink;
    double contrast = 1;
};

inline DrawnText drawnText(const QImage &shot, const QRect &textPart, const QRect &groundPart)
{
    DrawnText drawn;
    drawn.ground = average(shot, groundPart);
    const QRect box = textPart & shot.rect();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const double k = ThemeLook::contrast(c, drawn.ground);
            if (k > drawn.contrast) {
                drawn.contrast = k;
                drawn.ink = c;
            }
        }
    }
    return drawn;
}

} // namespace ThemeShots
