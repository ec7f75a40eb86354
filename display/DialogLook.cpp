/*
 * Builds the colours and background of dialogs from a theme's files and installs them when
 * something they depend on has changed. apply() gathers the theme's paths and file stamps,
 * compares them with the record of the last installation and calls build() on a difference.
 * build() picks a background, darkens it until some text colour reads on it, and then derives the
 * highlight and title colours with their texts.
 */
#include "display/DialogLook.h"

#include "platform/files/FileStamp.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/PhoneServices.h"
#include "platform/widgets/ZMainWidget.h"
#include "settings/Settings.h"

#include <QPainter>

namespace {

// The wallpaper is shrunk this many times and drawn back: a soft blur.
constexpr int BlurFactor = 8;
// Black laid over a wallpaper, and the steps added while no text reads.
constexpr double WallpaperDim = 0.55;
constexpr double DimStep = 0.1;
constexpr double MostDim = 0.95;

QColor themeColour(int value)
{
    // An invalid colour stands for one the theme does not give, and a value out of range counts as
    // that too; callers test isValid().
    return value >= 0 && value <= 0xFFFFFF ? QColor(QRgb(value)) : QColor();
}

QString hostPath(const QString &phonePath)
{
    return phonePath.isEmpty() ? QString() : PhoneRoot::path(phonePath);
}

QImage blurred(const QImage &picture)
{
    // A 240 x 320 picture goes down to 30 x 40 and back. One so small that a side rounds to 0 is
    // returned unblurred.
    const QSize small = picture.size() / BlurFactor;
    if (small.isEmpty())
        return picture;
    return picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage dimmed(QImage picture, double amount)
{
    if (amount <= 0)
        return picture;
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(0, 0, 0, qBound(0, int(amount * 255), 255)));
    return picture;
}

// The colour the theme asks for when it reads on every band, else a readable
// blend of it; white or black when the theme gives none. Invalid: none reads.
QColor textOn(const QColor &wanted, const QList<QColor> &bands)
{
    const QColor colour = wanted.isValid() ? ThemeLook::readableOn(wanted, bands)
                                           : ThemeLook::bestOn(bands);
    // Checked again even after a blend: the invalid result is what makes build() dim the picture
    // further.
    return colour.isValid() && ThemeLook::worstContrast(colour, bands) >= ThemeLook::MinContrast
               ? colour
               : QColor();
}

QColor textOnBand(const QColor &wanted, const QColor &band)
{
    // The text is judged on the band's own colour and on a 30% brighter one.
    const QList<QColor> bands{band.lighter(130), band};
    const QColor colour = textOn(wanted, bands);
    // A band is not dimmed, so the best colour is taken even if it stays below MinContrast.
    return colour.isValid() ? colour : ThemeLook::bestOn(bands);
}

struct Applied
{
    // False until the first apply(), so the initial empty record equals nothing and the look gets
    // built.
    bool done = false;
    QString skin;
    QString wallpaper;
    FileStamp list;
    FileStamp dialogPicture;
    FileStamp wallpaperFile;

    bool operator==(const Applied &o) const
    {
        return done && o.done && skin == o.skin && wallpaper == o.wallpaper
               && same(list, o.list) && same(dialogPicture, o.dialogPicture)
               && same(wallpaperFile, o.wallpaperFile);
    }

    // Missing both times, or the same version of the file.
    static bool same(const FileStamp &a, const FileStamp &b)
    {
        return (!a.isValid() && !b.isValid()) || a == b;
    }
};

Applied &lastApplied()
{
    static Applied applied;
    return applied;
}

} // namespace

ThemeLook DialogLook::build(const QString &currentSkin, const QString &wallpaper)
{
    const QSize screen = ZMainWidget::ScreenSize;
    QImage picture =
        decodePicture(hostPath(currentSkin + ThemeList::DialogPicture), PictureFit::Cover, screen)
            .convertToFormat(QImage::Format_RGB32);
    double dim = 0;
    if (picture.isNull()) {
        const QImage wall = decodePicture(hostPath(wallpaper), PictureFit::Cover, screen);
        if (!wall.isNull()) {
            picture = blurred(wall.convertToFormat(QImage::Format_RGB32));
            dim = WallpaperDim;
        }
    }
    const Settings::ThemeListColours colours = Settings::themeListColours(currentSkin);

    ThemeLook look;
    // Each pass dims the original picture, so the amounts replace one another and do not pile up:
    // a wallpaper gets 0.55, then 0.65 and so on, capped at 0.95. Without a picture one pass ends
    // the loop.
    for (;;) {
        if (!picture.isNull())
            look.setBackground(dimmed(picture, dim));
        look.text = textOn(themeColour(colours.text), look.bandAverages(RowHeight));
        if (look.text.isValid() || picture.isNull() || dim >= MostDim)
            break;
        dim = qMin(MostDim, dim + DimStep);
    }
    if (!look.text.isValid())
        look.text = ThemeLook::bestOn(look.bandAverages(RowHeight));

    const QColor highlight = themeColour(colours.highlight);
    if (highlight.isValid())
        look.highlight = highlight;
    // Needs the final highlight, which the title below may fall back to; hence the order.
    look.highlightText = textOnBand(themeColour(colours.selectedText), look.highlight);
    const QColor title = themeColour(colours.title);
    look.title = title.isValid() ? title : look.highlight;
    look.titleText = textOnBand(themeColour(colours.titleText), look.title);
    return look;
}

void DialogLook::apply(const QString &currentSkin, PhoneServices &phone)
{
    Applied now;
    now.done = true;
    now.skin = currentSkin;
    now.wallpaper = phone.themeValue(PhoneServices::ThemeWallpaper);
    now.list = FileStamp::of(Settings::themeListFile(currentSkin));
    now.dialogPicture = FileStamp::of(hostPath(currentSkin + ThemeList::DialogPicture));
    now.wallpaperFile = FileStamp::of(hostPath(now.wallpaper));
    if (now == lastApplied())
        return;
    ThemeLook::setCurrent(build(currentSkin, now.wallpaper));
    lastApplied() = now;
}
