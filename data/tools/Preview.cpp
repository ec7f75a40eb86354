/*
 * Reads the drawn files back from the data folder and arranges them on one sheet. Four functions
 * each rebuild a 240 x 320 screen: wallpaper first, then icons, clock and texts, and the
 * platform's bars last. A further function lays out the theme's icons, and compose places it all
 * above a row of album art, wallpapers and large icons. Positions are plain numbers that have to
 * agree with the geometry the art was drawn for.
 */
#include "Preview.h"

#include "Painting.h"
#include "Palette.h"

#include <QDir>
#include <QImage>
#include <QTransform>

using namespace Painting;

namespace Preview {

namespace {

// The platform's chrome around the 240 x 320 screen.
constexpr int HeaderHeight = 20;
constexpr int SoftKeyHeight = 30;

struct Sheet
{
    // The root folder of the art. The theme path below is relative to it, as are the paths given
    // to load.
    QString data;
    QString theme;

    // A file that cannot be read gives a null image, which QPainter skips when asked to draw it,
    // leaving a gap on the sheet.
    QImage load(const QString &rel) const { return QImage(data + QLatin1Char('/') + rel); }
    QImage icon(const QString &name) const { return load(theme + QLatin1Char('/') + name + QLatin1String(".png")); }
};

void chrome(QPainter &p)
{
    // Both bars are translucent and meant to lie over the finished content, so the screens call
    // this last. It also leaves its own pen and font set on the painter.
    p.fillRect(QRectF(0, 0, 240, HeaderHeight), withAlpha(Palette::Night, 200));
    p.fillRect(QRectF(0, 320 - SoftKeyHeight, 240, SoftKeyHeight), withAlpha(Palette::Night, 220));
    p.setPen(Palette::White);
    p.setFont(font(12, true));
    p.drawText(QRectF(8, 320 - SoftKeyHeight, 100, SoftKeyHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Menu"));
    // The box ends at x = 232, which gives this label the same 8 px margin as the one on the left.
    p.drawText(QRectF(132, 320 - SoftKeyHeight, 100, SoftKeyHeight), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("Main"));
}

void outlined(QPainter &p, const QString &text, const QPointF &at, qreal size, const QColor &colour,
              const QColor &outline)
{
    QPainterPath path;
    // Here the point is the left end of the text's baseline, not its centre as in centredText.
    path.addText(at, font(size, true), text);
    p.setPen(QPen(outline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The 2.5 px outline straddles the glyph's edge. Filling afterwards covers its inner half, so
    // the letters keep their weight and about 1.25 px of outline remains outside.
    p.drawPath(path);
}

void iconBar(QPainter &p, const Sheet &s, int top, int selected)
{
    const char *icons[] = {"dialer_small", "messages_small", "camera_small", "browser_small",
                           "notes_small"};
    const int lefts[] = {23, 64, 105, 146, 187};
    for (int k = 0; k < 5; ++k) {
        const int size = k == selected ? 40 : 30;
        // Moves the larger icon up and left by 5 px so that it grows around its centre. For k = 2
        // it spans 100 to 140, still centred on 120 like the 30 px icon at 105. A selection of -1
        // enlarges none.
        const int shift = (size - 30) / 2;
        p.drawImage(QRectF(lefts[k] - shift, HeaderHeight + top - shift, size, size),
                    s.icon(QLatin1String(icons[k])));
    }
    p.drawImage(QRectF(6, HeaderHeight + top + 10, 7, 7), s.icon(QStringLiteral("mp_lft_arrw_p_nav")));
    p.drawImage(QRectF(227, HeaderHeight + top + 10, 7, 7), s.icon(QStringLiteral("mp_rt_arrw_p_nav")));
}

void hands(QPainter &p, const QImage &hour, const QImage &minute, const QRectF &face, int h, int m)
{
    // Angles in whole degrees, clockwise from twelve. At 10:08 the hour hand stands at 10 * 30 + 8
    // / 2 = 304 and the minute hand at 48.
    for (const auto &[picture, angle] : {std::pair{hour, (h % 12) * 30 + m / 2}, std::pair{minute, m * 6}}) {
        const QImage turned = picture.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
        // Rotation enlarges the picture's bounding box but keeps its middle in place. Putting that
        // middle on the middle of the face therefore works only if the hand picture has its pivot
        // at its centre.
        p.drawImage(QPointF(face.x() + face.width() / 2 - turned.width() / 2,
                            face.y() + face.height() / 2 - turned.height() / 2), turned);
    }
}

QImage defaultScreen(const Sheet &s)
{
    // The wallpaper itself becomes the canvas, so the screen takes its size; the positions below
    // expect 240 x 320. The conversion matters because QPainter cannot paint on every format a
    // file may load as, such as indexed colour.
    QImage screen = s.load(s.theme + QLatin1String("/wallpaper.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&screen);
    prepare(p);
    p.drawImage(0, HeaderHeight, s.load(QStringLiteral("base/up.png")));
    iconBar(p, s, 10, 2);
    outlined(p, QStringLiteral("Camera"), QPointF(94, HeaderHeight + 76), 14, Palette::White, Palette::Night);
    // Comes to 218, counted from below the header, which puts the baseline of date and time at 20
    // + 218 + 26 = 264. The note's baseline follows at 277.
    const int y = 272 - SoftKeyHeight - 24;
    p.drawImage(QRectF(6, 292 - SoftKeyHeight, 20, 20), s.icon(QStringLiteral("notepad_std")));
    outlined(p, QStringLiteral("Call Mum back"), QPointF(30, 292 - SoftKeyHeight + 15), 14, Palette::White,
             Palette::Night);
    outlined(p, QStringLiteral("05/09/2008"), QPointF(8, HeaderHeight + y + 26), 15, Palette::White, Palette::Night);
    outlined(p, QStringLiteral("9:41am"), QPointF(170, HeaderHeight + y + 26), 15, Palette::White, Palette::Night);
    chrome(p);
    return screen;
}

QImage analogScreen(const Sheet &s)
{
    QImage screen = s.load(QStringLiteral("demo-phone/mmc/mmca1/Images/Peaks.jpg")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&screen);
    prepare(p);
    const QImage base = s.load(QStringLiteral("base/left.png"));
    // Stretches the bar to the 270 px between header and soft keys.
    p.drawImage(QRectF(0, HeaderHeight, 60, 320 - SoftKeyHeight - HeaderHeight), base);
    const char *icons[] = {"contacts_small", "folder_media_small", "calendar_small", "settings_small",
                           "alarm_small"};
    for (int k = 0; k < 5; ++k)
        p.drawImage(QRectF(10, HeaderHeight + 30 + k * 46, 30, 30), s.icon(QLatin1String(icons[k])));
    const QImage face = s.icon(QStringLiteral("analog_clock_face"));
    // Leaves 6 px free on the right and below: the face ends at x = 234 and y = 284, and the soft
    // keys start at 290.
    const QRectF faceRect(234 - face.width(), HeaderHeight + 314 - SoftKeyHeight - HeaderHeight - face.height(),
                          face.width(), face.height());
    p.drawImage(faceRect.topLeft(), face);
    hands(p, s.load(QStringLiteral("hhand.png")), s.load(QStringLiteral("mhand.png")), faceRect, 10, 8);
    chrome(p);
    return screen;
}

QImage digitSkinScreen(const Sheet &s)
{
    const QString skin = QStringLiteral("screen/01/");
    QImage screen = s.load(s.theme + QLatin1String("/wallpaper.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&screen);
    prepare(p);
    p.drawImage(0, 0, s.load(skin + QLatin1String("wallpaper.png")));
    p.drawImage(0, HeaderHeight, s.load(QStringLiteral("base/up.png")));
    iconBar(p, s, 10, -1);
    // The cards show 09:41, the same time that is passed to the hands below.
    const int digits[] = {0, 9, 4, 1};
    // With 40 px cards the second ends at 106 and the third starts at 134, so the colon painted
    // into the skin's wallpaper at x = 120 sits midway between them.
    const int lefts[] = {22, 66, 134, 178};
    for (int i = 0; i < 4; ++i)
        p.drawImage(lefts[i], 100, s.load(skin + QStringLiteral("hour/%1.png").arg(digits[i])));
    // Day and month pictures count from 1, so these read MON 03 MAY. The two 14 px day digits
    // stand edge to edge at 106 and 120.
    p.drawImage(46, 172, s.load(skin + QLatin1String("days/1.png")));
    p.drawImage(106, 172, s.load(skin + QLatin1String("day/0.png")));
    p.drawImage(120, 172, s.load(skin + QLatin1String("day/3.png")));
    p.drawImage(142, 172, s.load(skin + QLatin1String("months/5.png")));
    const QImage face = s.load(skin + QLatin1String("face.png"));
    // The 80 px face is centred on (120, 240), where the skin's wallpaper has its glow and arcs.
    const QRectF faceRect(80, 200, face.width(), face.height());
    p.drawImage(faceRect.topLeft(), face);
    hands(p, s.load(skin + QLatin1String("hhand.png")), s.load(skin + QLatin1String("mhand.png")), faceRect, 9, 41);
    chrome(p);
    return screen;
}

QImage binarySkinScreen(const Sheet &s)
{
    const QString skin = QStringLiteral("screen/02/");
    QImage screen = s.load(skin + QLatin1String("wallpaper.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&screen);
    prepare(p);
    // The base is 50 px high and ends at 290, right where the soft keys begin.
    p.drawImage(0, 240, s.load(skin + QLatin1String("base.png")));
    iconBar(p, s, 230, 0);
    // Left edge and row tops repeat Left, HourTop, MinTop and SecTop from SkinArt.cpp. Seconds are
    // taken from the min folder as well, since both rows share those pictures.
    p.drawImage(44, 88, s.load(skin + QLatin1String("hour/21.png")));
    p.drawImage(44, 122, s.load(skin + QLatin1String("min/47.png")));
    p.drawImage(44, 156, s.load(skin + QLatin1String("min/36.png")));
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::White);
    p.drawPath(centredText(QStringLiteral("21:47"), font(16, true), QPointF(200, 46)));
    p.drawPath(centredText(QStringLiteral("05/09/2008"), font(14), QPointF(52, 46)));
    p.setBrush(Palette::Mist);
    p.drawPath(centredText(QStringLiteral("CPU: 399 MHz - Mem: 41.2 Mb + 0 kB"), font(12), QPointF(120, 229)));
    chrome(p);
    return screen;
}

// Every theme icon at twice its size (pixels kept sharp), on a dark and on a
// light band, so small icons can be judged.
QImage iconSheet(const Sheet &s)
{
    QDir dir(s.data + QLatin1Char('/') + s.theme);
    QList<QImage> icons;
    for (const QString &name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        if (name == QLatin1String("wallpaper.png") || name.endsWith(QLatin1String("_big.png")))
            continue;
        const QImage icon(dir.filePath(name));
        // Limits the height to 40 px, so that a doubled icon is at most 80 px high and fits the 84
        // px cell.
        icons << (icon.height() > 40 ? icon.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                     : icon);
    }
    constexpr int Width = 1000, Cell = 84;
    // A dry run of the layout to learn the sheet's height. Its steps and line breaks must match
    // the drawing loop below, or icons would land in the wrong band or outside the sheet.
    int rows = 1;
    for (int x = 6, i = 0; i < icons.size(); ++i) {
        x += icons[i].width() * 2 + 8;
        // Breaks the line when fewer than 90 px are left, enough for a 40 px wide icon at double
        // size. The second test avoids an empty extra row when the last icon ends a line.
        if (x > Width - 90 && i + 1 < icons.size()) {
            x = 6;
            ++rows;
        }
    }
    QImage sheet(Width, rows * Cell * 2, QImage::Format_ARGB32_Premultiplied);
    // This painter is deliberately left without prepare(): smooth scaling would blur the doubled
    // pixels.
    QPainter p(&sheet);
    p.fillRect(QRect(0, 0, Width, rows * Cell), Palette::Navy);
    p.fillRect(QRect(0, rows * Cell, Width, rows * Cell), QColor(0xEE, 0xF2, 0xF5));
    int x = 6, row = 0;
    for (const QImage &icon : icons) {
        const QSize size = icon.size() * 2;
        // The same icon goes at the same place in both bands; the light one starts rows * Cell
        // further down.
        for (int band = 0; band < 2; ++band) {
            p.drawImage(QRect(QPoint(x, band * rows * Cell + row * Cell + (Cell - size.height()) / 2), size),
                        icon);
        }
        x += size.width() + 8;
        if (x > Width - 90) {
            x = 6;
            ++row;
        }
    }
    return sheet;
}

} // namespace

bool compose(const QString &dataDir, const QString &outFile)
{
    const Sheet s{dataDir, QStringLiteral("demo-phone/usr/theme/Ocean")};
    const QImage screens[] = {defaultScreen(s), analogScreen(s), digitSkinScreen(s), binarySkinScreen(s)};
    const QImage icons = iconSheet(s);
    // The screens fill y = 5 to 325 and the icons start at 330, so the last row begins 5 px below
    // them, however many icon rows there are.
    const int artTop = 330 + icons.height() + 5;
    QImage sheet(1000, artTop + 100, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x30, 0x34, 0x3A));
    QPainter p(&sheet);
    prepare(p);
    // Four 240 px screens, 250 px apart, end at x = 995 on the 1000 px sheet.
    for (int i = 0; i < 4; ++i)
        p.drawImage(5 + i * 250, 5, screens[i]);
    p.drawImage(0, 330, icons);
    int x = 5;
    for (const char *rel : {"demo-phone/mmc/mmca1/Images/Aurora.jpg", "demo-phone/mmc/mmca1/Images/Dunes.jpg",
                            "demo-phone/mmc/mmca1/Images/Peaks.jpg"}) {
        p.drawImage(QRectF(x, artTop, 68, 90), s.load(QLatin1String(rel)));
        // x runs on through the three loops, so the groups follow each other without gaps of their
        // own: they start at 5, 227 and 611.
        x += 74;
    }
    for (const char *rel : {"demo-phone/mmc/mmca1/Music/Lumen Drift - Tidal Lines/cover.jpg",
                            "demo-phone/mmc/mmca1/Music/Lumen Drift - Tidal Lines/folder.jpg",
                            "demo-phone/mmc/mmca1/Music/Northbound - Paper Skies/folder.jpg",
                            "demo-phone/mmc/mmca1/.system/QTDownLoad/rockbox/rockbox_usr.png"}) {
        p.drawImage(QRectF(x, artTop, 90, 90), s.load(QLatin1String(rel)));
        x += 96;
    }
    for (const char *rel : {"demo-phone/usr/theme/Ocean/dialer_big.png", "demo-phone/usr/theme/Ocean/folder_games_big.png",
                            "demo-phone/mmc/mmca1/.system/QTDownLoad/rockbox/icons/rockbox_big.png"}) {
        p.drawImage(QRectF(x, artTop + 5, 80, 80), s.load(QLatin1String(rel)));
        x += 86;
    }
    // Ends painting before the image is written, so that no painter is still active on it.
    p.end();
    // The result tells only whether the sheet was written. Pictures that failed to load do not
    // make it false.
    return sheet.save(outFile);
}

} // namespace Preview
