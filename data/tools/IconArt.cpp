/*
 * Paints the icon set in code and hands each finished image to an ArtSink, under a path built from
 * the directory the caller passes. The three public draw functions choose names, colours, glyphs
 * and sizes; helpers such as appTile and roundIcon take a canvas, paint a ground and lay a
 * drawGlyph pictogram over it, normally white with the ground's colour as cut. The 16 px icons and
 * menu arrows set whole pixels from character grids instead. Nothing is carried from one icon to
 * the next, so their order does not matter.
 */
#include "IconArt.h"

#include "ArtSink.h"
#include "Painting.h"
#include "Palette.h"

#include <QRadialGradient>

#include <array>

using namespace Painting;

namespace IconArt {

namespace {

const QColor Indigo(0x4A, 0x5B, 0xD4);
const QColor LeafGreen(0x1E, 0x9E, 0x66);
const QColor Marigold(0xE8, 0x9B, 0x1C);
const QColor Graphite(0x2A, 0x3A, 0x55);
const QColor FolderBlue(0x1F, 0x5F, 0xA8);
const QColor Moss(0x6C, 0xB8, 0x2E);
// Bright enough to stand out from the dark icon bar it sits in.
const QColor Rockbox(0xC2, 0x4F, 0xB0);

// For size 40 and scale 0.62 the side is 24.8 and the margin 7.6. A scale of 0 collapses the box
// to a point at the centre, which roundIcon's callers use to get a bare disc.
QRectF centredBox(qreal size, qreal scale)
{
    const qreal side = size * scale;
    return QRectF((size - side) / 2, (size - side) / 2, side, side);
}

// One row of the table in drawAppIcons. The name is the stem of the file names, and folder decides
// whether emblem is drawn, so the Star in ordinary rows is only a filler.
struct AppIcon
{
    const char *name;
    QColor colour;
    Glyph glyph;
    bool folder;
    Glyph emblem;
};

} // namespace

QImage appTile(int size, const QColor &colour, Glyph glyph, bool hasEmblem, Glyph emblem)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // Half a pixel of inset leaves room for the antialiased edge. The corner radius follows the
    // size, 9.6 px at 40, and the outline below uses the same value to stay parallel to the tile.
    const QRectF rect(0.5, 0.5, size - 1.0, size - 1.0);
    tile(p, rect, colour, size * 0.24);
    // A hairline of light along the top edge lifts the tile off dark wallpapers.
    p.setPen(QPen(withAlpha(Qt::white, 60), qMax(1.0, size / 40.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), size * 0.24, size * 0.24);
    const QRectF box = centredBox(size, 0.62);
    drawGlyph(p, glyph, box, Palette::White, colour);
    if (hasEmblem) {
        // In the glyph's 100 unit square the emblem is 36 wide and centred at (50, 61), so it
        // spans y 43 to 79. That is below the folder's seam at 40 and above its bottom edge at 80.
        const qreal side = box.width() * 0.36;
        const QRectF emblemBox(box.center().x() - side / 2, box.top() + box.height() * 0.61 - side / 2,
                               side, side);
        // The two colours swap roles here because the emblem lies on the white folder, not on the
        // tile.
        drawGlyph(p, emblem, emblemBox, colour, Palette::White);
    }
    return image;
}

QImage roundIcon(int size, const QColor &colour, Glyph glyph, qreal glyphScale)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // The light centre sits up and to the left. The disc's farthest edge is 0.25 + 0.5 = 0.75 of
    // the size away, inside the 0.8 radius, so the shade keeps changing across the whole disc.
    // Holes in the glyph get the flat base colour, which lies between the two stops.
    QRadialGradient shade(QPointF(size * 0.35, size * 0.3), size * 0.8);
    shade.setColorAt(0, colour.lighter(115));
    shade.setColorAt(1, colour.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    drawGlyph(p, glyph, centredBox(size, glyphScale), Palette::White, colour);
    return image;
}

// Gives a glyph a rim so that it stands out on any background. The box shrinks by haloPx on each
// side, because the rim grows outwards by that much: at size 14 and 1.5 px the glyph gets 11 px.
QImage haloGlyph(int size, Glyph glyph, const QColor &ink, const QColor &halo, qreal haloPx)
{
    const QRectF box = centredBox(size, 1.0).adjusted(haloPx, haloPx, -haloPx, -haloPx);
    QImage shape = canvas(size, size);
    {
        QPainter p(&shape);
        prepare(p);
        // Passing the halo as both ink and cut fills the holes, giving a solid silhouette. The
        // enclosing scope ends this painter before the shape is used as a source image.
        drawGlyph(p, glyph, box, halo, halo);
    }
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // Dilate the silhouette by stamping it around a circle.
    for (int i = 0; i < 16; ++i) {
        // Sixteen stamps, 22.5 degrees apart, each shifted by haloPx from the true position.
        const qreal a = i * M_PI / 8;
        p.drawImage(QPointF(haloPx * qCos(a), haloPx * qSin(a)), shape);
    }
    drawGlyph(p, glyph, box, ink, halo);
    return image;
}

namespace {

QImage navButton(int size, Glyph glyph)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // The pen is size / 20 wide and centred on the edge, so half of it falls outside: 1 px at size
    // 40, exactly the inset used here. A larger button would need a larger inset.
    const QRectF disc(1, 1, size - 2.0, size - 2.0);
    p.setBrush(withAlpha(Palette::Night, 170));
    p.setPen(QPen(withAlpha(Palette::Foam, 150), size / 20.0));
    p.drawEllipse(disc);
    drawGlyph(p, glyph, centredBox(size, 0.5), Palette::White, Palette::Night);
    return image;
}

// Two small pictograms side by side in one disc (ring-then-vibrate kinds).
QImage pairIcon(int size, const QColor &colour, Glyph first, Glyph second)
{
    // A glyph scale of 0 leaves only the shaded disc, so the glyph passed here does not show.
    QImage image = roundIcon(size, colour, first, 0.0);
    QPainter p(&image);
    prepare(p);
    // At 20 px each box is 8.8 wide, starting at 1.4 and 9.8. The outer margins are equal, 0.07 of
    // the size, and the slight overlap of the boxes is taken up by the blank borders inside the
    // glyphs.
    const qreal side = size * 0.44;
    const qreal top = (size - side) / 2;
    drawGlyph(p, first, QRectF(size * 0.07, top, side, side), Palette::White, colour);
    drawGlyph(p, second, QRectF(size * 0.49, top, side, side), Palette::White, colour);
    return image;
}

// A 16 px icon drawn for that size: a disc with a white pictogram of whole
// pixels, ten by ten, so nothing is lost to scaling. '#' is ink.
using PixelGlyph = std::array<const char *, 10>;

// Every row must be given: std::array would fill a missing one with a null pointer, and smallIcon
// reads each row up to its terminator. Characters other than '#' leave the disc showing.
const PixelGlyph SmallLock = {
    "...####...", "..##..##..", "..#....#..", "..#....#..", ".########.",
    ".########.", ".###..###.", ".###..###.", ".########.", ".########."};
// The shape is only eight rows high, so a blank row above and below centres it.
const PixelGlyph SmallCamera = {
    "..........", "...###....", ".########.", "##########", "####..####",
    "###....###", "###....###", "####..####", "##########", ".........."};
const PixelGlyph SmallMessage = {
    "..........", ".########.", "##########", "##......##", "##########",
    "##....####", ".########.", "..##......", "..#.......", ".........."};
const PixelGlyph SmallPlane = {
    "....##....", "....##....", "....##....", "..######..", ".########.",
    "##..##..##", "....##....", "....##....", "...####...", "..##..##.."};
const PixelGlyph SmallBluetooth = {
    "....#.....", "....##....", ".#..#.#...", "..#.#..#..", "...###....",
    "...###....", "..#.#..#..", ".#..#.#...", "....##....", "....#....."};
const PixelGlyph SmallGear = {
    "....##....", ".#.####.#.", "..######..", ".###..###.", "####..####",
    "####..####", ".###..###.", "..######..", ".#.####.#.", "....##...."};
const PixelGlyph SmallAlarm = {
    ".##....##.", "##.####.##", "..#....#..", ".#...#..#.", ".#...#..#.",
    ".#...##.#.", ".#......#.", "..#....#..", "...####...", "..#....#.."};

// The main menu's scroll arrows, shown at 7 x 7: solid and light.
const std::array<const char *, 7> MenuArrowRight = {
    ".#.....", ".##....", ".###...", ".####..", ".###...", ".##....", ".#....."};

// Only the right arrow is stored; the left is its mirror about column 3. The ink in columns 1 to 4
// lands on 2 to 5 for the right and on 4 down to 1 for the left. Column 6 must stay blank, as it
// would map to 7 or -1, outside the image.
QImage menuArrow(bool right)
{
    QImage image = canvas(7, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (MenuArrowRight[size_t(y)][x] == '#')
                image.setPixelColor(right ? x + 1 : 5 - x, y, Palette::Foam);
        }
    }
    return image;
}

QImage smallIcon(const QColor &colour, const PixelGlyph &glyph)
{
    constexpr int Size = 16;
    // Ten pixels of glyph with three on either side make 16. The pixels are set directly, without
    // antialiasing, on a disc that roundIcon has already finished.
    constexpr int Offset = 3;
    QImage image = roundIcon(Size, colour, Glyph::Star, 0.0);
    for (int y = 0; y < int(glyph.size()); ++y) {
        for (int x = 0; glyph[size_t(y)][x]; ++x) {
            if (glyph[size_t(y)][x] == '#')
                image.setPixelColor(Offset + x, Offset + y, Palette::White);
        }
    }
    return image;
}

// No ground is painted, and the glyph's design square fills the whole image. With nothing beneath
// to match, the caller picks the cut colour as a second tone.
QImage plainGlyph(int size, Glyph glyph, const QColor &ink, const QColor &cut)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    drawGlyph(p, glyph, centredBox(size, 1.0), ink, cut);
    return image;
}

} // namespace

void drawThemeIcons(ArtSink &sink, const QString &themeDir)
{
    // Maps a bare name to themeDir/name.png. It captures by reference and is used only within this
    // call.
    const auto put = [&](const char *name, const QImage &image) {
        sink.savePng(themeDir + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"), image);
    };

    // Options menu, shown at 16 px: drawn at that size, airplane mode as a plane.
    put("security_std", smallIcon(Palette::Deep, SmallLock));
    put("camera_std", smallIcon(Palette::Pink, SmallCamera));
    put("msg_std", smallIcon(Palette::Blue, SmallMessage));
    put("netwk_std", smallIcon(Palette::Teal, SmallPlane));
    put("bluetooth_std", smallIcon(Indigo, SmallBluetooth));
    put("settings_std", smallIcon(Palette::Slate, SmallGear));
    put("alarm_clock_std", smallIcon(Palette::Purple, SmallAlarm));

    // Desktop: the notes marker and the music remote.
    put("notepad_std", roundIcon(40, Palette::Amber, Glyph::Notepad));
    put("media_player_std", appTile(40, Palette::Coral, Glyph::MediaPlayer));
    put("mp_prev_unp_nav", navButton(40, Glyph::Prev));
    put("mp_play_unp_nav", navButton(40, Glyph::Play));
    put("mp_next_unp_nav", navButton(40, Glyph::Next));

    // The icon bar's scroll arrows, shown at 7 x 7.
    const QColor halo = withAlpha(Palette::Night, 200);
    // Drawn at twice the size it is shown at, so the 1.5 px halo appears as about 0.75 px. The
    // menu arrows below are made at their final 7 x 7 and need no scaling.
    put("mp_lft_arrw_p_nav", haloGlyph(14, Glyph::ArrowLeft, Palette::White, halo, 1.5));
    put("mp_rt_arrw_p_nav", haloGlyph(14, Glyph::ArrowRight, Palette::White, halo, 1.5));
    put("mp_up_arrw_p_nav", haloGlyph(14, Glyph::ArrowUp, Palette::White, halo, 1.5));
    put("mp_dwn_arrw_p_nav", haloGlyph(14, Glyph::ArrowDown, Palette::White, halo, 1.5));
    put("left_nav_icon_std", menuArrow(false));
    put("right_nav_icon_std", menuArrow(true));

    // Popup titles.
    put("alert_pop", roundIcon(24, Palette::Coral, Glyph::Bell));
    put("ok_pop", roundIcon(24, Palette::Green, Glyph::Check));
    // Popups that ask something: a choice, a number, a question.
    put("action_required_pop", roundIcon(24, Palette::Teal, Glyph::Question));
    put("call_enter_thb", roundIcon(24, Palette::Green, Glyph::CallIn));

    // Notices and alert styles (list rows of 20 px).
    put("recnt_missed_call_small", roundIcon(20, Palette::Red, Glyph::MissedCall, 0.66));
    put("msg_msgemail_unread_small", roundIcon(20, Palette::Blue, Glyph::Envelope, 0.66));
    put("alert_ring_idle8", roundIcon(20, Palette::Teal, Glyph::Bell, 0.66));
    put("alert_vibrate_idle8", roundIcon(20, Palette::Purple, Glyph::Vibrate, 0.66));
    put("alert_silent_idle8", roundIcon(20, Palette::Slate, Glyph::Silent, 0.66));
    // The disc takes the colour of whichever alert comes first: teal as for ring alone, purple as
    // for vibrate alone.
    put("alert_ring_n_vib_idle8", pairIcon(20, Palette::Teal, Glyph::Bell, Glyph::Vibrate));
    put("alert_vib_then_ring_idle8", pairIcon(20, Palette::Purple, Glyph::Vibrate, Glyph::Bell));

    // Browsers and editors (at most 19 x 19).
    put("gen_back_to_arrw_thb", roundIcon(19, Palette::Slate, Glyph::Back, 0.64));
    put("fm_folder_small", plainGlyph(19, Glyph::Folder, Palette::Amber, Marigold));
    put("msg_receipt_request_small", plainGlyph(19, Glyph::Document, Palette::Mist, Palette::White));
    put("gen_reorder_arrw_small", roundIcon(19, Palette::Teal, Glyph::Reorder, 0.66));
}

void drawAppIcons(ArtSink &sink, const QString &themeDir)
{
    // The four folder rows share one colour and glyph, so the emblem alone tells them apart.
    const AppIcon icons[] = {
        {"dialer", Palette::Green, Glyph::Phone, false, Glyph::Star},
        {"recentcalls", LeafGreen, Glyph::Recent, false, Glyph::Star},
        {"messages", Palette::Blue, Glyph::Message, false, Glyph::Star},
        {"contacts", Palette::Teal, Glyph::Person, false, Glyph::Star},
        {"camera", Palette::Pink, Glyph::Camera, false, Glyph::Star},
        {"mediaplayer", Palette::Coral, Glyph::MediaPlayer, false, Glyph::Star},
        {"browser", Indigo, Glyph::Globe, false, Glyph::Star},
        {"calendar", Palette::Red, Glyph::Calendar, false, Glyph::Star},
        {"alarm", Palette::Purple, Glyph::Alarm, false, Glyph::Star},
        {"notes", Palette::Amber, Glyph::Notepad, false, Glyph::Star},
        {"settings", Palette::Slate, Glyph::Gear, false, Glyph::Star},
        {"filemanager", Marigold, Glyph::Folder, false, Glyph::Star},
        {"calculator", Graphite, Glyph::Calculator, false, Glyph::Star},
        {"folder_media", FolderBlue, Glyph::Folder, true, Glyph::Play},
        {"folder_organizer", FolderBlue, Glyph::Folder, true, Glyph::Check},
        {"folder_games", FolderBlue, Glyph::Folder, true, Glyph::Star},
        {"folder_tools", FolderBlue, Glyph::Folder, true, Glyph::Gear},
    };
    for (const AppIcon &icon : icons) {
        const QString base = themeDir + QLatin1Char('/') + QLatin1String(icon.name);
        // Each size is drawn afresh rather than scaled from the other, so "dialer" yields
        // dialer_small.png at 40 px and dialer_big.png at 80 px, each with strokes fitted to its
        // own size.
        sink.savePng(base + QLatin1String("_small.png"),
                     appTile(40, icon.colour, icon.glyph, icon.folder, icon.emblem));
        sink.savePng(base + QLatin1String("_big.png"),
                     appTile(80, icon.colour, icon.glyph, icon.folder, icon.emblem));
    }
}

namespace {

// Rockbox's own picture of the listener, shown when a track has no cover.
QImage rockboxUser()
{
    // The centres and radii below are written for 60, with 30 as the middle. Changing this value
    // alone would leave the record off centre.
    const int size = 60;
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    tile(p, QRectF(0, 0, size, size), Palette::Night, 10);
    QRadialGradient disc(QPointF(30, 30), 24);
    disc.setColorAt(0, Palette::Deep);
    disc.setColorAt(1, Palette::Navy);
    p.setBrush(disc);
    p.setPen(QPen(withAlpha(Palette::Aqua, 120), 1));
    p.drawEllipse(QPointF(30, 30), 24, 24);
    // Without this the gradient brush would still be set and each ring would repaint the disc
    // inside it. The radii 19, 15 and 11 lie between the disc's edge at 24 and the label at 7.
    p.setBrush(Qt::NoBrush);
    for (const qreal r : {19.0, 15.0, 11.0}) {
        p.setPen(QPen(withAlpha(Palette::Foam, 40), 1));
        p.drawEllipse(QPointF(30, 30), r, r);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Coral);
    p.drawEllipse(QPointF(30, 30), 7, 7);
    p.setBrush(Palette::Night);
    p.drawEllipse(QPointF(30, 30), 2, 2);
    return image;
}

} // namespace

// Unlike the theme icons, these go into fixed folders of the phone's directory tree, below
// phoneDir. Each program gets a 40 px _std and an 80 px _big tile from the same colour and glyph;
// Rockbox also gets its cover picture.
void drawInstalledIcons(ArtSink &sink, const QString &phoneDir)
{
    const QString rockbox = phoneDir + QLatin1String("/mmc/mmca1/.system/QTDownLoad/rockbox/");
    sink.savePng(rockbox + QLatin1String("icons/rockbox_std.png"),
                 appTile(40, Rockbox, Glyph::Equalizer));
    sink.savePng(rockbox + QLatin1String("icons/rockbox_big.png"),
                 appTile(80, Rockbox, Glyph::Equalizer));
    sink.savePng(rockbox + QLatin1String("rockbox_usr.png"), rockboxUser());

    // Each game has its own numbered folder: 00001 holds Snake and 00002 Sudoku. The number and
    // the file name must change together.
    const QString java = phoneDir + QLatin1String("/mmc/mmca1/.system/java/DownloadApps/");
    sink.savePng(java + QLatin1String("MIDlet00001/res/snake_std.png"), appTile(40, Moss, Glyph::Snake));
    sink.savePng(java + QLatin1String("MIDlet00001/res/snake_big.png"), appTile(80, Moss, Glyph::Snake));
    sink.savePng(java + QLatin1String("MIDlet00002/res/sudoku_std.png"),
                 appTile(40, Palette::Purple, Glyph::Sudoku));
    sink.savePng(java + QLatin1String("MIDlet00002/res/sudoku_big.png"),
                 appTile(80, Palette::Purple, Glyph::Sudoku));
}

} // namespace IconArt
