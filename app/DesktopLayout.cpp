/*
 * Works out where the desktop's elements go and how their text looks, taking its input from the
 * settings file and, in skin mode, from the skin. Results go two ways: positions and styles
 * straight into the widgets, and numbers such as iconTop, clockArea and notesY into the shared
 * LayoutState. checkPositions() drives it, and the order of its steps matters: placeBar() leaves
 * the clock area, the notes position and the icon positions that later steps start from, and
 * placeSystemInfo() returns how far the date and time must move down. All three text blocks also
 * shift by the notes offset, so that shown notes keep their row.
 */
#include "app/DesktopLayout.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "platform/phone/PhoneServices.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"

#include <array>
#include <memory>

using Settings::read;

namespace {

// Icon left positions of a horizontal bar.
constexpr int HorizontalLefts[6] = {0, 23, 64, 105, 146, 187};
// Height of the row kept free for the notes; checkPositions() turns it into an offset of 24 when
// notes are shown and 0 when they are not.
constexpr int NotesHeight = 24;
// The third line starts at 54 and is 26 high, so it ends at 80. With clockArea 6, an offset of 74
// puts the date exactly there.
constexpr int SideTextOffset = 74; // three system-information lines beside a vertical bar

// The mask keeps the low 24 bits, so a value of -1 becomes white, 0xffffff. The alpha bits end up
// zero, but QColor ignores them when built from a QRgb and the colour is opaque.
QColor rgb(int value)
{
    return QColor(QRgb(value & 0xffffff));
}

} // namespace

DesktopLayout::DesktopLayout(DesktopWidgets &widgets, LayoutState &state, DesktopContext &context)
    : m_widgets(widgets)
    , m_state(state)
    , m_context(context)
{
}

int DesktopLayout::headerHeight() const
{
    // The default height stands in for as long as no desktop widget has been entered in the widget
    // table.
    return m_widgets.desktop ? m_widgets.desktop->headerSize() : ZMainWidget::DefaultHeaderHeight;
}

int DesktopLayout::softKeyHeight() const
{
    const ZSoftKey *bar = m_widgets.desktop ? m_widgets.desktop->getSoftKey() : nullptr;
    // QRect::bottom() is top + height - 1, hence the + 1: a bar from 0 to 29 is 30 high.
    return bar ? bar->geometry().bottom() - bar->geometry().top() + 1 : ZMainWidget::SoftKeyHeight;
}

// Refreshes the colours and size that the label styles use as they are or as fallbacks. It has to
// run before a label is styled, and it also undoes a textSize that applySkinStyle() left behind.
void DesktopLayout::readThemeStyle()
{
    // The theme read here is not stored: the tick compares the theme's file
    // with currentSkin, and only the options menu takes a new one over.
    const QString skin = Settings::currentSkin();
    m_state.themeWallpaper = m_context.phone.themeValue(PhoneServices::ThemeWallpaper);
    const Settings::ThemeStyle style = Settings::themeStyle(skin);
    m_state.textColour = style.textColour;
    m_state.outlineColour = style.outlineColour;
    m_state.textSize = style.textSize;
}

void DesktopLayout::applyThemeOutline(ZLabel *label) const
{
    // The outline colour comes first and the text colour second; applySkinStyle() passes them in
    // the same order.
    label->setOutline(true, rgb(m_state.outlineColour), rgb(m_state.textColour));
}

void DesktopLayout::applyThemeStyle(ZLabel *label) const
{
    label->setFontPixelSize(m_state.textSize);
    applyThemeOutline(label);
}

// Each value missing from the skin's group falls back by itself: colours to the theme's, the size
// to 12, or to the current textSize for icon text. The size of a block other than icon text is
// stored in LayoutState. For example, system information without a TextSize stores 12, and icon
// text styled after it without a size of its own gets 12 as well.
void DesktopLayout::applySkinStyle(ZLabel *label, const ZConfig &skin, const QString &group,
                                   bool isIconText)
{
    using namespace Skin::Key;
    const int colour1 = skin.readNumEntry(group, Color1, m_state.textColour);
    const int colour2 = skin.readNumEntry(group, Color2, m_state.outlineColour);
    const int size = skin.readNumEntry(group, TextSize, isIconText ? m_state.textSize : 12);
    label->setFontPixelSize(size);
    if (!isIconText)
        m_state.textSize = size;
    // An outline colour of -1 means plain text. The label then gets its text colour through
    // setFontColor() too, since there is no outline drawing to carry it.
    if (colour2 == -1) {
        label->setOutline(false, rgb(0), rgb(colour1));
        label->setFontColor(rgb(colour1));
    } else {
        label->setOutline(true, rgb(colour2), rgb(colour1));
    }
}

// Text that matches none of the three names leaves the label's alignment as it was.
void DesktopLayout::align(ZLabel *label, const QString &text)
{
    if (text == Skin::Align::Left)
        label->setAlignment(Qt::AlignLeft);
    else if (text == Skin::Align::Right)
        label->setAlignment(Qt::AlignRight);
    else if (text == Skin::Align::Center)
        label->setAlignment(Qt::AlignCenter);
}

// Coordinates are those of the scroll panel's contents, so the element must have been added to
// that panel. The notes label is a child of the window instead and is placed with setGeometry().
void DesktopLayout::move(QWidget *element, int x, int y)
{
    m_widgets.scrollPanel->moveChild(element, x, y);
}

// Parks the element at the hidden position without touching its Qt visibility, so a later move()
// is enough to bring it back.
void DesktopLayout::hide(QWidget *element)
{
    move(element, Position::Hidden, Position::Hidden);
}

void DesktopLayout::place(QWidget *element, int x, int y, int width, int height)
{
    move(element, x, y);
    element->resize(width, height);
}

bool DesktopLayout::isVertical() const
{
    return m_state.barPosition == Am::BarLeft || m_state.barPosition == Am::BarRight;
}

void DesktopLayout::checkPositions()
{
    LayoutState &s = m_state;
    s.digitalClockOn = 0;
    s.wallChangerOn = 0;
    s.dateOn = 0;
    readThemeStyle();
    if (s.layoutDone == 1)
        return;
    // Set before the work starts; the settings are read again once invalidate() has cleared it.
    s.layoutDone = 1;
    s.analogClockOn = 0;

    QString mode;
    QString clock;
    {
        // The block closes this object before placeBar() opens the same settings file to write the
        // clock position.
        const ZConfig settings(Settings::settingsPath(), false);
        s.centreKeyMode = read(settings, Am::CenterKey);
        mode = read(settings, Am::Walltype);
        s.sysInfoFlag = read(settings, Am::SysInfo);
        s.notesFlag = read(settings, Am::Notes);
        s.iconTextFlag = read(settings, Am::IconText);
        s.barPosition = read(settings, Am::BarPosition);
        s.barStyle = read(settings, Am::BarStyle);
        clock = read(settings, Am::Clock);
        s.digitalClockOn = clock == Am::ClockDigital;
        s.dateOn = read(settings, Am::Date) == Flag::Yes;
        s.analogClockOn = clock == Am::ClockAnalog;
        s.wallChangerOn = mode == Am::WalltypeChanger;
    }

    // Skin-only images start each layout parked. placeSkinElements() brings the album art back if
    // the skin shows it.
    hide(m_widgets.albumArtImage);
    for (ZImage *image : m_widgets.skinClockImages)
        hide(image);
    // Default sizes for the selected and the other icons; placeSkinElements() replaces them in
    // skin mode.
    s.iconOnSize = 40;
    for (int n = 1; n <= 5; ++n)
        s.iconSize[n] = 30;

    const bool skinMode = mode == Am::WalltypeClock;
    std::unique_ptr<ZConfig> skin;
    if (skinMode) {
        using namespace Skin::Screen;
        // In this mode the skin decides which clocks and which date appear, so what the settings
        // said about them is dropped first.
        s.dateOn = s.digitalClockOn = s.analogClockOn = 0;
        skin = std::make_unique<ZConfig>(Settings::skinFile(m_context.appDir), false);
        s.barPosition = read(*skin, Icons);
        s.sysInfoFlag = read(*skin, SysInfo);
        s.notesFlag = read(*skin, Notes);
        s.analogClockOn = Settings::readFlag(*skin, Analog);
        s.dateOn = Settings::readFlag(*skin, ShowDate);
        s.digitalClockOn = Settings::readFlag(*skin, ShowTime);
        // The skin has its own words for top and bottom, which are translated here. Other values
        // pass unchanged, so a skin can also name a side bar in the settings' own terms, or
        // something that placeBar() does not know.
        if (s.barPosition == IconsTop)
            s.barPosition = Am::BarUp;
        else if (s.barPosition == IconsBottom)
            s.barPosition = Am::BarDown;
        m_widgets.notesLabel->setLines(read(*skin, Skin::Notes::Lines));
        m_widgets.notesLabel->setLeading(read(*skin, Skin::Notes::Leading));
        if (Settings::readFlag(*skin, Wallchanger))
            s.wallChangerOn = 1;
    }

    const int notesOffset = s.notesFlag == Flag::Yes ? NotesHeight : 0;
    placeBar(notesOffset);
    // The value is 74 when default system information stands beside a vertical bar and 0
    // otherwise. The date and time are placed that much lower.
    const int l = placeSystemInfo(skin.get(), clock, notesOffset);
    if (!skinMode) {
        placeDate(clock, l, notesOffset);
        placeTime(l, notesOffset);
    } else {
        // A skin that shows no date must not leave an earlier layout's date on screen.
        if (s.dateOn == 0)
            hide(m_widgets.dateLabel);
        if (s.digitalClockOn == 0)
            hide(m_widgets.timeLabel);
        placeSkinElements(*skin);
    }
    placeNotes(skin.get());
    if (!skinMode)
        applyThemeStyle(m_widgets.iconTextLabel);
}

// Sets the starting positions of icons, icon text and arrows, and the areas left for clock and
// notes. Icons are counted from 1 to 5, as in LayoutState, so the first entry of HorizontalLefts
// is not used here.
void DesktopLayout::placeBar(int notesOffset)
{
    LayoutState &s = m_state;
    const int S = softKeyHeight();
    const int H = headerHeight();
    const int A = bottomBarTop();
    ZLabel *iconText = m_widgets.iconTextLabel;
    ZImage *arrow1 = m_widgets.arrowImages[0];
    ZImage *arrow2 = m_widgets.arrowImages[1];
    int clockPos = 0;

    if (s.barPosition == Am::BarUp || s.barPosition == Am::BarDown) {
        const bool up = s.barPosition == Am::BarUp;
        s.barTop = up ? 10 : A;
        for (int n = 1; n <= 5; ++n) {
            s.iconTop[n] = s.barTop;
            s.iconLeft[n] = HorizontalLefts[n];
        }
        move(iconText, 20, up ? s.barTop + 40 : s.barTop - 36);
        iconText->setAlignment(Qt::AlignCenter);
        move(arrow1, 6, s.barTop + 10);
        move(arrow2, 227, s.barTop + 10);
        // Clock and notes go to the edge opposite the bar. With a soft-key height of 30 and a
        // header of 24, a top bar gives clockArea 292 - 30 - 24 = 238 and clockPos 214 with notes
        // shown; a bottom bar gives 6 and 30.
        s.clockArea = up ? 292 - S - H : 6;
        clockPos = up ? s.clockArea - notesOffset : 6 + notesOffset;
        s.notesX = 30;
        s.notesY = up ? 272 - S : 6;
    } else if (isVertical()) {
        const bool left = s.barPosition == Am::BarLeft;
        // Five equal steps, rounded down. With a soft-key height of 30 and a header of 24, A is
        // 226 and b is 45, so the icons start at 30, 75, 120, 165 and 210.
        const int b = A / 5;
        s.barTop = 30;
        for (int n = 1; n <= 5; ++n) {
            s.iconTop[n] = 30 + (n - 1) * b;
            s.iconLeft[n] = left ? 10 : 200;
        }
        if (left) {
            move(iconText, 55, s.iconTop[3] + 4);
            iconText->setAlignment(Qt::AlignLeft);
        } else {
            // The label is made 200 wide, so at x -15 its right-aligned text ends near 185, short
            // of the icons at 200.
            move(iconText, -15, 130);
            iconText->setAlignment(Qt::AlignRight);
        }
        const int arrowLeft = left ? 20 : 210;
        move(arrow1, arrowLeft, 10);
        move(arrow2, arrowLeft, 303 - S - H);
        s.clockArea = 6;
        clockPos = 6 + notesOffset;
        s.notesX = left ? 90 : 30;
        s.notesY = 6;
    } else {
        s.notesX = 0;
        s.notesY = 0;
        // An unknown bar position leaves icons and arrows where they were, and the clock position
        // saved earlier stays in the settings file.
        return;
    }
    ZConfig(Settings::settingsPath()).writeEntry(Am::Group, Am::ClockPos, clockPos);
}

// Returns the extra distance for date and time, which is non-zero only for default lines beside a
// vertical bar. With a skin the return value is 0, as the skin gives its own positions for them.
int DesktopLayout::placeSystemInfo(const ZConfig *skin, const QString &clock, int notesOffset)
{
    LayoutState &s = m_state;
    const auto &lines = m_widgets.sysInfoLabels;
    const auto hideLine = [this](ZLabel *line) { place(line, Position::Hidden, Position::Hidden, 0, 0); };

    if (s.sysInfoFlag != Flag::Yes) {
        for (ZLabel *line : lines)
            hideLine(line);
        return 0;
    }

    if (skin) {
        using namespace Skin::SysInfo;
        s.sysInfoSingleLine = read(*skin, SingleLine);
        if (s.sysInfoSingleLine == Flag::Yes) {
            place(lines[0], read(*skin, lineLeft(1)), read(*skin, lineTop(1)), 215, 26);
            hideLine(lines[1]);
            hideLine(lines[2]);
            applySkinStyle(lines[0], *skin, Group);
            align(lines[0], read(*skin, lineAlign(1)));
        } else {
            s.sysInfoShowText = read(*skin, ShowText);
            for (int n = 1; n <= 3; ++n) {
                ZLabel *line = lines[n - 1];
                place(line, read(*skin, lineLeft(n)), read(*skin, lineTop(n)), 120, 26);
                align(line, read(*skin, lineAlign(n)));
                applySkinStyle(line, *skin, Group);
            }
        }
        return 0;
    }

    // An earlier skin may have left other values in these two, so the default layout sets them
    // again.
    s.sysInfoShowText = Flag::Yes;
    s.sysInfoSingleLine = Flag::No;
    for (ZLabel *line : lines)
        applyThemeStyle(line);

    // With an analog clock the date takes the left edge, where these lines stand, so they move one
    // row of 24 away. For a bottom bar without notes the date is at y 6 and the lines at 30, 54
    // and 78.
    const bool analogWithDate = s.dateOn == 1 && clock == Am::ClockAnalog;
    const int S = softKeyHeight();
    std::array<QRect, 3> rects;
    Qt::Alignment alignment = Qt::AlignLeft;
    int sideOffset = 0;
    if (s.barPosition == Am::BarDown) {
        const int base = notesOffset + (analogWithDate ? 24 : 0);
        rects = {QRect(8, base + 6, 0, 26), QRect(8, base + 30, 0, 0), QRect(8, base + 54, 130, 0)};
    } else if (s.barPosition == Am::BarUp) {
        // Below a top bar the lines stack upwards from the bottom. With a soft-key height of 30,
        // no notes and no date, top is 266 and the lines start at 242, 218 and 194.
        const int top = (analogWithDate ? 271 : 295) + 1 - S - notesOffset;
        rects = {QRect(8, top - 24, 0, 26), QRect(8, top - 48, 0, 0), QRect(8, top - 72, 130, 0)};
    } else if (isVertical()) {
        const bool left = s.barPosition == Am::BarLeft;
        const int x = left ? 112 : 8;
        rects = {QRect(x, notesOffset + 6, 120, 26), QRect(x, notesOffset + 30, 120, 26),
                 QRect(left ? 102 : 8, notesOffset + 54, 130, 26)};
        alignment = left ? Qt::AlignRight : Qt::AlignLeft;
        sideOffset = SideTextOffset;
    } else {
        return 0;
    }
    for (int n = 0; n < 3; ++n) {
        place(lines[n], rects[n].x(), rects[n].y(), rects[n].width(), rects[n].height());
        lines[n]->setAlignment(alignment);
    }
    return sideOffset;
}

void DesktopLayout::placeDate(const QString &clock, int l, int notesOffset)
{
    LayoutState &s = m_state;
    ZLabel *date = m_widgets.dateLabel;
    if (s.dateOn != 1) {
        hide(date);
        return;
    }
    // The left edge is free for the date when the system information is off, or has been moved up
    // or down a row for the analog clock. Otherwise the date goes to the right, across from the
    // lines.
    const bool leftSide = clock == Am::ClockAnalog || s.sysInfoFlag == Flag::No;
    const int S = softKeyHeight();
    const auto at = [&](int x, int y, Qt::Alignment alignment) {
        move(date, x, y);
        date->setAlignment(alignment);
    };
    if (s.barPosition == Am::BarUp || s.barPosition == Am::BarDown) {
        const int y = s.barPosition == Am::BarUp ? 272 - S - notesOffset : notesOffset + 6;
        if (leftSide)
            at(8, y, Qt::AlignLeft);
        else
            at(130, y, Qt::AlignRight);
    } else if (s.barPosition == Am::BarLeft) {
        // With system information shown and no notes this is 74 + 6 = 80, right under the third
        // line; without it the date moves up to 6.
        at(130, l + s.clockArea + notesOffset, Qt::AlignRight);
    } else if (s.barPosition == Am::BarRight) {
        at(8, l + s.clockArea + notesOffset, Qt::AlignLeft);
    }
    applyThemeStyle(date);
}

void DesktopLayout::placeTime(int l, int notesOffset)
{
    LayoutState &s = m_state;
    ZLabel *time = m_widgets.timeLabel;
    if (s.digitalClockOn != 1) {
        hide(time);
        return;
    }
    const int S = softKeyHeight();
    // Beside a vertical bar the time keeps a row of 24 free for the date, whether or not a date is
    // shown.
    const int d = isVertical() ? 24 : 0;
    // With system information shown, the date stands on the right, where the time goes too, so the
    // time moves one row: from 272 to 248 under a top bar, from 6 to 30 over a bottom bar. Without
    // it the date is on the left and both share a row.
    const bool stacked = s.dateOn == 1 && s.sysInfoFlag == Flag::Yes;
    if (s.barPosition == Am::BarUp) {
        move(time, 130, (stacked ? 248 : 272) - S - notesOffset);
        time->setAlignment(Qt::AlignRight);
    } else if (s.barPosition == Am::BarDown) {
        move(time, 130, notesOffset + (stacked ? 30 : 6));
        time->setAlignment(Qt::AlignRight);
    } else if (s.barPosition == Am::BarLeft) {
        move(time, 130, l + s.clockArea + d + notesOffset);
        time->setAlignment(Qt::AlignRight);
    } else if (s.barPosition == Am::BarRight) {
        move(time, 8, l + s.clockArea + d + notesOffset);
        time->setAlignment(Qt::AlignLeft);
    }
    applyThemeStyle(time);
}

// Must follow placeBar(), because icon positions, icon text and arrows that the skin leaves out
// keep what that method gave them.
void DesktopLayout::placeSkinElements(const ZConfig &skin)
{
    LayoutState &s = m_state;
    using namespace Skin;

    s.notesX = read(skin, Notes::Left);
    // The header height is already included here, unlike the notesY that placeBar() stores;
    // placeNotes() relies on this difference.
    s.notesY = headerHeight() + read(skin, Notes::Top);

    if (Settings::readFlag(skin, Screen::AlbumArt)) {
        s.albumArtOn = 1;
        s.albumArtLeft = read(skin, AlbumArt::Left);
        s.albumArtTop = read(skin, AlbumArt::Top);
        s.albumArtHeight = read(skin, AlbumArt::Height);
        s.albumArtWidth = read(skin, AlbumArt::Width);
        // The block's numbers are in LayoutState before the loader runs, since the loader takes no
        // arguments and has to find them there.
        move(m_widgets.albumArtImage, s.albumArtLeft, s.albumArtTop);
        if (m_loadAlbumArt)
            m_loadAlbumArt();
    } else {
        hide(m_widgets.albumArtImage);
    }

    ZLabel *iconText = m_widgets.iconTextLabel;
    if (Settings::readFlag(skin, Icons::IconText))
        applySkinStyle(iconText, skin, IconText::Group, true);

    for (int n = 1; n <= 5; ++n) {
        // The current value is the fallback, so a skin can move a single icon and leave the other
        // four on the bar.
        s.iconLeft[n] = skin.readNumEntry(Icons::Group, Icons::left(n), s.iconLeft[n]);
        s.iconTop[n] = skin.readNumEntry(Icons::Group, Icons::top(n), s.iconTop[n]);
    }

    s.iconTextFlag = skin.readEntry(Screen::Group, Screen::IconText, s.iconTextFlag);
    if (s.iconTextFlag == Flag::Yes) {
        const int left = read(skin, IconText::Left);
        const int top = read(skin, IconText::Top);
        // A zero in either coordinate counts as not given: left 0 with top 100 leaves the label
        // where placeBar() put it.
        if (left != 0 && top != 0)
            move(iconText, left, top);
        align(iconText, read(skin, IconText::Align));
    } else {
        hide(iconText);
    }

    s.barStyle = skin.readNumEntry(Icons::Group, Icons::BarStyle, s.barStyle);
    s.iconFixed = read(skin, Icons::IconFixed);
    s.iconOnSize = read(skin, Icons::IconOn);
    for (int n = 1; n <= 5; ++n)
        s.iconSize[n] = read(skin, Icons::iconSize(n));

    const auto placeText = [&](ZLabel *label, const QString &group) {
        move(label, skin.readNumEntry(group, Key::Left, TextBlock::Left),
             skin.readNumEntry(group, Key::Top, TextBlock::Top));
        align(label, skin.readEntry(group, Key::Align, TextBlock::Align));
        applySkinStyle(label, skin, group);
    };
    if (Settings::readFlag(skin, Screen::ShowDate))
        placeText(m_widgets.dateLabel, TextBlock::DateGroup);
    if (Settings::readFlag(skin, Screen::ShowTime))
        placeText(m_widgets.timeLabel, TextBlock::TimeGroup);

    if (Settings::readFlag(skin, Icons::ShowArrow)) {
        move(m_widgets.arrowImages[0], read(skin, Icons::Arrow1Left), read(skin, Icons::Arrow1Top));
        move(m_widgets.arrowImages[1], read(skin, Icons::Arrow2Left), read(skin, Icons::Arrow2Top));
    } else if (skin.readEntry(Icons::Group, Icons::ShowArrow.key, Flag::Yes) == Flag::No) {
        hide(m_widgets.arrowImages[0]);
        hide(m_widgets.arrowImages[1]);
    }
}

// Runs after the bar and skin steps because it uses the notesX and notesY they store.
void DesktopLayout::placeNotes(const ZConfig *skin)
{
    const LayoutState &s = m_state;
    ZLabel *notes = m_widgets.notesLabel;
    if (s.notesFlag != Flag::Yes) {
        notes->setGeometry(Position::Hidden, Position::Hidden, 10, 10);
        if (skin)
            notes->setLeading(12);
        return;
    }
    if (skin) {
        notes->setGeometry(s.notesX, s.notesY, read(*skin, Skin::Notes::Width),
                           read(*skin, Skin::Notes::Height));
        align(notes, read(*skin, Skin::Notes::Align));
        applySkinStyle(notes, *skin, Skin::Notes::Group);
        return;
    }
    const bool vertical = isVertical();
    // The label belongs to the window, not to the panel below the header, so the header height is
    // added: notesY 6 under a header of 24 gives y 30. Beside a vertical bar the width shrinks to
    // 120.
    notes->setGeometry(s.notesX, headerHeight() + s.notesY, vertical ? 120 : 200, 26);
    notes->setAlignment(s.barPosition == Am::BarLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Takes back the number of lines that an earlier skin may have set.
    notes->setLines(1);
    applyThemeStyle(notes);
}
