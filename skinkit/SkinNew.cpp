/*
 * Creates a new skin folder from a settings text held in the program and pictures that are drawn
 * on the spot. write() refuses a target that is in use, makes the folder, writes settings.cfg, and
 * then has SkinArt draw the pictures through an ArtSink. The text and the drawings depend on each
 * other: places and spacings in the text suit the sizes that drawDigitSkin produces, so a change
 * to one calls for a look at the other. A key added to the text also needs a rule in SkinKeys, or
 * the skin check reports it as unknown.
 */
#include "skinkit/SkinNew.h"

#include "ArtSink.h"
#include "SkinArt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SkinNew {

namespace {

// Places fit the pictures SkinArt::drawDigitSkin draws.
const char StartingSettings[] = R"(; A clock skin for Lumora. Flags are exactly Yes or No. Pictures (HOUR, MIN,
; SEC, DAYOFWEEK, DATE, MONTH, ANALOG) count Left/Top from the top of the
; 240 x 320 screen; texts and the album art count from below the 20-pixel
; header. 321 hides an element. Text sizes go up to 16 pixels; colours are
; 0xRRGGBB written in decimal, and Color2 = -1 draws a text without outline.
; Try it:  lumora-skin preview THIS-FOLDER   and   lumora-skin check THIS-FOLDER

[SCREEN]
; drawn over the theme's wallpaper
Wallpaper = wallpaper.png
; the theme's picture under the icon bar
ShowBase = Yes
; Yes: base.png of this folder instead of the theme's
OwnBase = No
; processor, memory and swap (group SYSINFO)
SysInfo = No
; the notepad's notes (group NOTES)
Notes = No
; the analogue dial (group ANALOG) with hhand.png and mhand.png of this folder
Analog = Yes
; the date and the time as texts (groups TEXTDATE and TEXTTIME)
ShowDate = No
ShowTime = No
; the wallpaper changes every few minutes as the wall changer's
Wallchanger = No
; where the icon bar goes: Top, Bottom, Left or Right
Icons = Top
; the selected program's name (group ICONTEXT)
IconText = Yes
; the album art of the track that plays (group ALBUMART)
AlbumArt = No
; the time as pictures hour/0.png .. hour/9.png (groups HOUR and MIN)
DigitalClock = Yes
; Yes: one picture per value instead, hour/0..23.png and min/0..59.png
Binary = No
; with Binary: the seconds too, from min/0..59.png (group SEC)
Secs = No
; days/1..7.png (Monday first), day/0..9.png, months/1..12.png
Calendar = Yes
; with Binary: milliseconds between two redraws, 100 or more
Interval = 5000

[ICONS]
; the five icons' places; without these keys the bar position decides
Left1 = 23
Left2 = 64
Left3 = 105
Left4 = 146
Left5 = 187
Top1 = 10
Top2 = 10
Top3 = 10
Top4 = 10
Top5 = 10
; each icon's size, and the selected icon's
Icon1size = 30
Icon2size = 30
Icon3size = 30
Icon4size = 30
Icon5size = 30
IconOn = 40
; 0 stops at the ends of the list, 1 wraps around, 2 turns a ring
BarStyle = 0
; with BarStyle 2: the slot that holds the selection
IconFixed = 3
; whether the ICONTEXT group styles the program's name
IconText = Yes
; Yes: the two arrows at the places below; No hides them
ShowArrow = Yes
Arrow1left = 6
Arrow1top = 20
Arrow2left = 227
Arrow2top = 20

[ICONTEXT]
; the program's name; Left and Top both 0 leave it where the bar puts it
Left = 20
Top = 44
; Left, Right or Center
Align = Center
; text and outline colours, and the text's size
Color1 = 16120572
Color2 = 464432
TextSize = 14

[TEXTTIME]
; the time as text, in a box 100 pixels wide and 40 high
Left = 321
Top = 321
Align = Right
Color1 = 16120572
Color2 = -1
TextSize = 16

[TEXTDATE]
; the date as text, in a box 100 pixels wide and 40 high
Left = 321
Top = 321
Align = Left
Color1 = 16120572
Color2 = -1
TextSize = 14

[NOTES]
; the box of the notes
Left = 321
Top = 321
Width = 200
Height = 26
; lines of a note, and the pixels between them
Lines = 1
Leading = 1
Align = Left
Color1 = 16120572
Color2 = 464432
TextSize = 12

[SYSINFO]
; Yes: everything on line 1, 215 pixels wide; No: three lines 120 wide
SingleLine = No
; with three lines: the captions CPU:, Mem: and Swap:
ShowText = Yes
Line1left = 321
Line1top = 321
Line1align = Left
Line2left = 321
Line2top = 321
Line2align = Left
Line3left = 321
Line3top = 321
Line3align = Left
Color1 = 16120572
Color2 = -1
TextSize = 12

[ALBUMART]
Left = 321
Top = 321
Width = 80
Height = 80

[ANALOG]
; the dial's picture; the hands turn about its centre
Image = face.png
Left = 80
Top = 180

[HOUR]
; the tens digit here, the units digit Space pixels to the right
Left = 22
Top = 100
Space = 44

[MIN]
Left = 134
Top = 100
Space = 44

[SEC]
Left = 321
Top = 321
Space = 44

[DAYOFWEEK]
Left = 46
Top = 172

[DATE]
; the day of the month: tens digit, then units digit Space pixels on
Left = 106
Top = 172
Space = 14

[MONTH]
Left = 142
Top = 172
)";

} // namespace

// Stops at the first step that fails and puts the reason in *error, which is written to without a
// test and so must not be null. What was already written stays on disk: after a failed picture,
// the folder and settings.cfg are still there, and a second try with the same folder is refused as
// not empty.
bool write(const QString &dir, QString *error)
{
    const QFileInfo info(dir);
    // An existing path passes only as an empty folder. Hidden entries count as content, so a
    // folder holding just a dot file is refused, and so is a plain file of that name.
    if (info.exists() && (!info.isDir() || !QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot
                                                               | QDir::Hidden))) {
        *error = dir + QStringLiteral(" is not an empty folder: a new skin goes into a new one");
        return false;
    }
    // mkpath also makes missing parent folders, and it succeeds when the folder is already there,
    // which is the case for an empty one that passed the test above.
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make ") + dir;
        return false;
    }
    QFile settings(dir + QStringLiteral("/settings.cfg"));
    // sizeof counts the zero that ends the literal, and that byte must not reach the file: for
    // "ab" it gives 3, and 2 bytes are written.
    const qint64 size = qint64(sizeof StartingSettings) - 1;
    // A short write counts as a failure too, so the number of bytes written is compared with the
    // full size.
    if (!settings.open(QIODevice::WriteOnly) || settings.write(StartingSettings, size) != size) {
        *error = QStringLiteral("cannot write ") + settings.fileName();
        return false;
    }
    // The sink collects the names of the pictures it could not write, so failures show up after
    // the drawing and not during it.
    ArtSink sink(dir);
    SkinArt::drawDigitSkin(sink, QString());
    // All failed names go into one message, joined by commas, so a single run tells which pictures
    // are missing.
    if (!sink.failed().isEmpty()) {
        *error = QStringLiteral("cannot write ") + sink.failed().join(QStringLiteral(", "));
        return false;
    }
    return true;
}

} // namespace SkinNew
