#include "display/Wallpaper.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/IconBarState.h"
#include "platform/files/PictureCache.h"
#include "display/WallpaperState.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileStamp.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/PhoneServices.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QDebug>
#include <QFile>
#include <QMovie>
#include <QPainter>

namespace {

const QString FaceIcon = QStringLiteral("analog_clock_face");
const QString NotepadIcon = QStringLiteral("notepad_std");
constexpr int NotepadIconSize = 20;

// How long the screen waits for a picture still decoding on the other core: a
// frame's time. A photo that takes longer goes on when it is decoded.
constexpr int PictureWaitMs = 16;

QString phonePicture(const QString &phonePath)
{
    return phonePath.isEmpty() ? QString() : PhoneRoot::path(phonePath);
}

// A file as part of what a picture is made from: its path and its version.
// A file changed in the last moments may change again under the same stamp,
// so it makes the inputs unlike any other.
QString fileInput(const QString &path)
{
    const FileStamp s = FileStamp::of(path);
    if (s.recent) {
        static quint64 serial = 0;
        return path + QStringLiteral("@recent:%1").arg(++serial);
    }
    return path + QStringLiteral("@%1:%2:%3:%4")
                      .arg(quint64(s.stamp.inode))
                      .arg(qint64(s.stamp.size))
                      .arg(s.stamp.mtimeNs)
                      .arg(s.stamp.ctimeNs);
}

} // namespace

// Everything reload() draws, resolved to host paths and positions.
struct Wallpaper::Plan
{
    QString mode;
    QString background;     // P's file
    QString skinPicture;    // clock-skin mode: drawn over P
    QString animation;      // "Animate" mode
    bool compose = false;

    QString basePath;       // empty: no base picture
    QSize baseScale;        // valid: scaled to this size first
    QPoint basePos;

    bool face = false;
    QString facePath;       // empty: the theme's face icon
    QPoint facePos;         // clock-skin face; else computed from the face size

    bool notepad = false;
    QPoint notepadPos;

    // The layout values the face position is computed from.
    QString faceLayout;

    QStringList inputs() const
    {
        QStringList list{mode, fileInput(background), fileInput(skinPicture), fileInput(animation),
                         QString::number(compose)};
        if (compose) {
            list << fileInput(basePath)
                 << QStringLiteral("%1x%2 %3,%4")
                        .arg(baseScale.width())
                        .arg(baseScale.height())
                        .arg(basePos.x())
                        .arg(basePos.y());
            list << QString::number(face)
                 << fileInput(face && facePath.isEmpty() ? RES_ICON_Reader::iconPath(FaceIcon)
                                                         : facePath)
                 << QStringLiteral("%1,%2").arg(facePos.x()).arg(facePos.y()) << faceLayout;
            list << QString::number(notepad)
                 << (notepad ? fileInput(RES_ICON_Reader::iconPath(NotepadIcon)) : QString())
                 << QStringLiteral("%1,%2").arg(notepadPos.x()).arg(notepadPos.y());
        }
        return list;
    }
};

Wallpaper::Wallpaper(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
                     const IconBarState &iconBar, WallpaperState &state, Hooks hooks)
    : m_context(context), m_widgets(widgets), m_layout(layout), m_iconBar(iconBar),
      m_state(state), m_hooks(std::move(hooks))
{
}

Wallpaper::~Wallpaper()
{
    if (m_widgets.wallpaperImage && m_movie)
        m_widgets.wallpaperImage->setMovie(nullptr);
}

void Wallpaper::choosePictures(Plan &p, const ZConfig &settings, std::unique_ptr<ZConfig> &skin,
                               const QString &skinDir,
                               const std::function<QString()> &themeWallpaper) const
{
    p.mode = Settings::read(settings, Am::Walltype);
    const QString wall = Settings::read(settings, Am::Wall);
    if (p.mode == Am::WalltypeChanger) {
        p.background = wall.isEmpty() ? themeWallpaper() : phonePicture(wall);
    } else if (p.mode == Am::WalltypeAnimate) {
        p.animation = phonePicture(Settings::read(settings, Am::AnimationImage));
        p.background = p.animation;
    } else if (p.mode == Am::WalltypeClock) {
        skin = std::make_unique<ZConfig>(skinDir + AppFile::SkinSettings, false);
        p.background = themeWallpaper();
        if (Settings::readFlag(*skin, Skin::Screen::Wallchanger) && !wall.isEmpty())
            p.background = phonePicture(wall);
        p.skinPicture =
            Settings::skinPicture(skinDir, Settings::read(*skin, Skin::Screen::Wallpaper));
    } else if (p.mode == Am::WalltypeDefault) {
        p.background = themeWallpaper();
    }
}

QString Wallpaper::skinDir(const ZConfig &settings) const
{
    return Settings::skinDir(m_context.appDir, Settings::read(settings, Am::WallclockSelected));
}

void Wallpaper::prefetch()
{
    Plan p;
    const ZConfig settings(Settings::settingsPath(), false);
    std::unique_ptr<ZConfig> skin;
    choosePictures(p, settings, skin, skinDir(settings), [this] {
        return phonePicture(m_context.phone.themeValue(PhoneServices::ThemeWallpaper));
    });
    prefetchPicture(p.background, PictureFit::Cover, ZMainWidget::ScreenSize,
                    PhoneRoot::path(PhonePath::KeptWallpaper));
    prefetchPicture(p.skinPicture, PictureFit::TopLeft, ZMainWidget::ScreenSize);
}

Wallpaper::Plan Wallpaper::plan()
{
    Plan p;
    const ZConfig settings(Settings::settingsPath(), false);
    m_layout.sysInfoFlag = Settings::read(settings, Am::SysInfo);
    const QString dir = skinDir(settings);
    std::unique_ptr<ZConfig> skin;
    choosePictures(p, settings, skin, dir, [this] {
        if (m_hooks.leerDatos)
            m_hooks.leerDatos();
        return phonePicture(m_layout.themeWallpaper);
    });

    QString baseWanted = Flag::Yes;
    QString ownBase = Flag::No;
    if (p.mode == Am::WalltypeClock) {
        m_layout.sysInfoFlag = Settings::read(*skin, Skin::Screen::SysInfo);
        baseWanted = Settings::read(*skin, Skin::Screen::ShowBase);
        if (Flag::isOn(baseWanted))
            ownBase = Settings::read(*skin, Skin::Screen::OwnBase);
        if (m_hooks.readWallClock)
            m_hooks.readWallClock();
    }

    p.compose = Flag::isOn(baseWanted) || m_layout.analogClockOn == 1
                || Flag::isOn(m_layout.notesFlag);
    if (!p.compose)
        return p;

    const int header = m_widgets.desktop->headerSize();
    const int softKeys = m_widgets.desktop->softKeySize();
    const QString &bar = m_layout.barPosition;
    const bool upDown = bar == Am::BarUp || bar == Am::BarDown;
    const bool leftRight = bar == Am::BarLeft || bar == Am::BarRight;

    // The base goes under the bar only while the bar is on screen.
    if (m_iconBar.iconBarHidden == 0) {
        if (Flag::isOn(ownBase)) {
            p.basePath = Settings::skinPicture(dir, Skin::OwnBasePicture);
            p.basePos = QPoint(0, header + m_layout.barTop - 10);
        } else if (Flag::isOn(baseWanted) && upDown) {
            p.basePath = Settings::appPicture(
                m_context.appDir, bar == Am::BarUp ? AppFile::BaseUp : AppFile::BaseDown);
            p.basePos = QPoint(0, header + m_layout.iconTop[1] - 10);
        } else if (Flag::isOn(baseWanted) && leftRight) {
            p.basePath = Settings::appPicture(
                m_context.appDir, bar == Am::BarLeft ? AppFile::BaseLeft : AppFile::BaseRight);
            p.baseScale = QSize(60, 320 - softKeys - header);
            p.basePos = QPoint(bar == Am::BarLeft ? 0 : 180, header);
        }
    }

    if (m_layout.analogClockOn == 1) {
        p.face = true;
        p.faceLayout = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(bar, m_layout.notesFlag)
                           .arg(m_layout.clockArea)
                           .arg(header)
                           .arg(softKeys);
        if (p.mode == Am::WalltypeClock) {
            p.facePath = Settings::skinPicture(dir, Settings::read(*skin, Skin::Analog::Image));
            p.facePos = QPoint(Settings::read(*skin, Skin::Analog::Left),
                               Settings::read(*skin, Skin::Analog::Top));
        }
    }

    if (Flag::isOn(m_layout.notesFlag) && p.mode != Am::WalltypeClock) {
        if (bar == Am::BarUp) {
            p.notepad = true;
            p.notepadPos = QPoint(6, 292 - softKeys);
        } else if (bar == Am::BarDown || bar == Am::BarRight) {
            p.notepad = true;
            p.notepadPos = QPoint(6, header + 6);
        } else if (bar == Am::BarLeft) {
            p.notepad = true;
            p.notepadPos = QPoint(216, header + 6);
        }
    }
    return p;
}

void Wallpaper::reload()
{
    ZKbMainWidget *desktop = m_widgets.desktop;
    if (!desktop)
        return;
    const Plan p = plan();
    const QStringList inputs = p.inputs();
    if (inputs == m_composedFrom && !m_state.wallPixmap.isNull()) {
        // Same picture as last time: only put it back if something (the
        // clock hands) has been drawn over it since.
        if (desktop->getScreenFSBA().cacheKey() != m_state.wallPixmap.cacheKey()) {
            desktop->setScreenFSBA(m_state.wallPixmap, 100, 5);
            redrawDesktop();
        }
        return;
    }
    // Composed without a picture still decoding: again, whole, once it is decoded.
    m_composedFrom = compose(p) ? inputs : QStringList();
}

QString Wallpaper::insteadOf(const QString &background)
{
    const QString theme = phonePicture(m_context.phone.themeValue(PhoneServices::ThemeWallpaper));
    if (background.isEmpty() || background == theme)
        return QString();
    // Said once for each version of the file, not at every composition.
    const QString version = fileInput(background);
    if (version != m_refusedSaid) {
        m_refusedSaid = version;
        const QString why = pictureRefusal(background, PictureFit::Cover, ZMainWidget::ScreenSize);
        qWarning().noquote() << QStringLiteral("lumora: the wallpaper %1 cannot be shown (%2); "
                                               "the theme's wallpaper is shown instead")
                                    .arg(background, why.isEmpty() ? QStringLiteral("unreadable") : why);
    }
    return theme;
}

QPixmap Wallpaper::canvasFor(const QString &background)
{
    // Read afresh rather than from the picture cache: a picture shared with
    // the cache would be copied before anything could be drawn on it.
    QPixmap canvas = readPictureFile(background, PictureFit::Cover, ZMainWidget::ScreenSize);
    if (canvas.isNull() && !background.isEmpty()) {
        const QString theme = insteadOf(background);
        if (!theme.isEmpty())
            canvas = readPictureFile(theme, PictureFit::Cover, ZMainWidget::ScreenSize);
    }
    if (canvas.isNull()) {
        // Without a background picture the layers still need a screen to go on.
        canvas = QPixmap(ZMainWidget::ScreenSize);
        canvas.fill(Qt::black);
    }
    return canvas;
}

bool Wallpaper::compose(const Plan &p)
{
    ZKbMainWidget *desktop = m_widgets.desktop;
    const auto decoded = [&](const QString &path, PictureFit fit) {
        return pictureDecoded(path, fit, ZMainWidget::ScreenSize, PictureWaitMs, desktop,
                              [this] { showDecodedPicture(); });
    };
    const bool backgroundDecoded = decoded(p.background, PictureFit::Cover);
    const bool skinDecoded =
        p.mode != Am::WalltypeClock || decoded(p.skinPicture, PictureFit::TopLeft);
    const QString background = backgroundDecoded ? p.background : QString();
    const bool layered = p.mode == Am::WalltypeClock || p.compose || !backgroundDecoded;
    // Decoded at the screen's size, as the platform would fit it: the layers
    // go at screen positions, and a photo costs no more than the screen.
    QPixmap picture = layered ? canvasFor(background)
                              : PictureCache::load(background, PictureFit::Cover,
                                                   ZMainWidget::ScreenSize);
    if (picture.isNull() && !layered) {
        const QString theme = insteadOf(background);
        if (!theme.isEmpty())
            picture = PictureCache::load(theme, PictureFit::Cover, ZMainWidget::ScreenSize);
    }

    if (p.mode == Am::WalltypeClock && skinDecoded) {
        // Drawn at (0, 0): only what falls on the screen is decoded.
        const QPixmap skinPicture =
            PictureCache::load(p.skinPicture, PictureFit::TopLeft, ZMainWidget::ScreenSize);
        if (!skinPicture.isNull()) {
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, skinPicture);
        }
    }

    showAnimation(p.mode == Am::WalltypeAnimate ? p.animation : QString());

    if (p.compose) {
        QPainter painter(&picture);
        if (!p.basePath.isEmpty()) {
            const QPixmap base = p.baseScale.isValid()
                                     ? PictureCache::loadScaled(p.basePath, p.baseScale)
                                     : PictureCache::load(p.basePath);
            if (!base.isNull())
                painter.drawPixmap(p.basePos, base);
        }
        if (p.face) {
            const QPixmap face = p.facePath.isEmpty() ? m_context.iconReader.getIcon(FaceIcon, false)
                                                      : PictureCache::load(p.facePath);
            const int w = face.width();
            const int h = face.height();
            int x = 234 - w;
            int y = m_layout.clockArea;
            const int header = desktop->headerSize();
            const int bottom = 314 - desktop->softKeySize() - header - h;
            if (!p.facePath.isEmpty() || p.mode == Am::WalltypeClock) {
                x = p.facePos.x();
                y = p.facePos.y();
            } else if (m_layout.barPosition == Am::BarUp) {
                y = Flag::isOn(m_layout.notesFlag) ? bottom - 24 : bottom;
            } else if (m_layout.barPosition == Am::BarDown) {
                y = Flag::isOn(m_layout.notesFlag) ? 30 : 6;
            } else if (m_layout.barPosition == Am::BarLeft) {
                y = bottom;
            } else if (m_layout.barPosition == Am::BarRight) {
                x = 6;
                y = bottom;
            }
            if (!face.isNull())
                painter.drawPixmap(x, y + header, face);
            m_state.analogFaceRect = QRect(x, y + header, w, h);
        }
        if (p.notepad) {
            const QPixmap icon = m_context.iconReader.getIcon(
                NotepadIcon, QSize(NotepadIconSize, NotepadIconSize));
            if (!icon.isNull())
                painter.drawPixmap(p.notepadPos, icon);
        }
    }
    m_state.wallPixmap = picture;
    desktop->setScreenFSBA(picture, 100, 5);
    redrawDesktop();
    return backgroundDecoded && skinDecoded;
}

// A picture left out of the last composition is decoded: composed again with
// it, and the hands drawn over the new composition, as after a slideshow step.
void Wallpaper::showDecodedPicture()
{
    reload();
    if (m_layout.analogClockOn == 1 && m_hooks.analogClock)
        m_hooks.analogClock();
}

void Wallpaper::showAnimation(const QString &path)
{
    ZImage *image = m_widgets.wallpaperImage;
    if (!image)
        return;
    std::unique_ptr<QMovie> movie = std::make_unique<QMovie>();
    // Opened as every picture is, a regular file within the bound: the movie
    // reader would block on a FIFO and follow a link anywhere. It reads the
    // frames as it shows them, so the file's size costs no memory.
    if (!path.isEmpty()) {
        auto *file = new QFile(movie.get());
        if (BoundedRead::openRegular(path, *file, MaxPictureFileBytes)) {
            movie->setDevice(file);
        } else if (path != m_animationRefusedSaid) {
            m_animationRefusedSaid = path;
            qWarning().noquote() << QStringLiteral("lumora: the animation %1 cannot be shown (%2)")
                                        .arg(path, pictureRefusal(path));
        }
    }
    image->setMovie(path.isEmpty() ? nullptr : movie.get());
    m_movie = std::move(movie);
    if (!m_widgets.scrollPanel)
        return;
    if (path.isEmpty()) {
        m_widgets.scrollPanel->moveChild(image, Position::Hidden, Position::Hidden);
    } else {
        m_widgets.scrollPanel->moveChild(image, 0, -m_widgets.desktop->headerSize());
        image->show();
    }
}

void Wallpaper::redrawDesktop()
{
    m_widgets.desktop->setFullScreenMode(true, true);
    m_widgets.desktop->setFullScreenMode(false, false);
}
