/*
 * Fills a bar of five slots with program icons or, while nowPlayingOn is 1, with music controls,
 * and moves the selection and the bar itself. Loading puts names, commands and pictures into the
 * shared IconBarState; reloading then scales the pictures and hands them to the widgets. A key
 * press goes through move(), which changes the selection or the stretch of programs in view and
 * reloads. A slide runs from startSlide() through repeated timerTick() calls, which shift the
 * shared slot positions and reload at the end. Slot arrays are indexed from 1.
 */
#include "display/IconBar.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/IconBarPicture.h"
#include "display/IconBarState.h"
#include "display/NowPlaying.h"
#include "display/NowPlayingState.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QTimer>

namespace {

constexpr int SlotCount = 5;
constexpr int RingStyle = 2;
constexpr int WrapStyle = 1;
constexpr int StopStyle = 0;
constexpr int ArrowSize = 7;
constexpr int PhonePlayer = 1;

const QString ArrowLeft = QStringLiteral("mp_lft_arrw_p_nav");
const QString ArrowRight = QStringLiteral("mp_rt_arrw_p_nav");
const QString ArrowUp = QStringLiteral("mp_up_arrw_p_nav");
const QString ArrowDown = QStringLiteral("mp_dwn_arrw_p_nav");
const QString PlayerIcon = QStringLiteral("media_player_std");
const QString PreviousIcon = QStringLiteral("mp_prev_unp_nav");
const QString PlayIcon = QStringLiteral("mp_play_unp_nav");
const QString NextIcon = QStringLiteral("mp_next_unp_nav");

} // namespace

IconBar::IconBar(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
                 IconBarState &state, NowPlayingState &music, NowPlaying &nowPlaying, Hooks hooks)
    : m_context(context)
    , m_widgets(widgets)
    , m_layout(layout)
    , m_state(state)
    , m_music(music)
    , m_nowPlaying(nowPlaying)
    , m_hooks(std::move(hooks))
{
}

std::array<int, 6> IconBar::ringPrograms(int &ringStart, int programCount)
{
    // ringStart is the number of the program in slot 1; 0 and below count back from the end, 0
    // being the last program. With 8 programs, -2 gives 6, 7, 8, 1, 2, the same five as a start of
    // 6.
    const int r = ringStart;
    const int n = programCount;
    auto shown = [](int a, int b, int c, int d, int e) { return std::array<int, 6>{0, a, b, c, d, e}; };

    if (r > 0 && r + 3 < n)
        return shown(r, r + 1, r + 2, r + 3, r + 4);
    if (r == 0)
        return shown(n, 1, 2, 3, 4);
    if (r == -1)
        return shown(n - 1, n, 1, 2, 3);
    if (r == -2)
        return shown(n - 2, n - 1, n, 1, 2);
    if (r == -3)
        return shown(n - 3, n - 2, n - 1, n, 1);
    // This far back the five are in a row again, so the start is rewritten as a positive number:
    // -4 with 8 programs becomes 4, showing 4 to 8.
    if (r < -3) {
        ringStart = n - 4;
        return shown(n - 4, n - 3, n - 2, n - 1, n);
    }
    // r > 0 and the ring closes within the five slots.
    if (n == r + 3)
        return shown(r, r + 1, r + 2, r + 3, 1);
    if (n == r + 2)
        return shown(r, r + 1, r + 2, 1, 2);
    if (n == r + 1)
        return shown(r, r + 1, 1, 2, 3);
    if (n == r)
        return shown(r, 1, 2, 3, 4);
    // One past the last program, or further when the list has shrunk since:
    // start the ring again.
    ringStart = 1;
    return shown(1, 2, 3, 4, 5);
}

void IconBar::loadPrograms()
{
    if (m_music.nowPlayingOn == 1)
        loadRemoteSlots();
    else
        loadProgramSlots();
}

void IconBar::loadProgramSlots()
{
    const ZConfig settings(Settings::settingsPath(), false);
    m_state.programCount = Settings::read(settings, Am::Icons);
    const bool ring = m_layout.barStyle == RingStyle;

    std::array<int, 6> numbers{};
    if (ring) {
        numbers = ringPrograms(m_state.ringStart, m_state.programCount);
    } else {
        // firstProgram is the count of programs before slot 1: 3 shows programs 4 to 8.
        for (int k = 1; k <= SlotCount; ++k)
            numbers[k] = m_state.firstProgram + k;
    }

    for (int k = 1; k <= SlotCount; ++k) {
        const int n = numbers[k];
        m_state.programNames[k] = settings.readEntry(Programs::Group, ProgramKey::name(n), QString());
        m_state.programExecs[k] = settings.readEntry(Programs::Group, ProgramKey::exec(n), QString());
        const QString icon = settings.readEntry(Programs::Group, ProgramKey::icon(n), QString());
        m_iconFiles[k] = programIconFile(icon, m_state.programExecs[k]);
        // No file: no icon, not the picture the slot showed before.
        m_state.iconPixmaps[k] = m_iconFiles[k].isEmpty() ? QPixmap() : slotPicture(k, slotSize(k));
    }

    bool showStart;
    bool showEnd;
    if (ring) {
        // Up to five programs are all in view, so the arrows of a ring would point to nothing
        // more.
        showStart = showEnd = m_state.programCount >= 6;
    } else {
        // With 8 programs the start arrow shows from firstProgram 1 on and the end arrow for 0 to
        // 2; at 3 the last program is in slot 5.
        showStart = m_state.firstProgram >= 1;
        showEnd = m_state.firstProgram < m_state.programCount - SlotCount;
    }
    const bool vertical = isVertical();
    const QSize arrow(ArrowSize, ArrowSize);
    m_state.arrowPixmaps[1] = showStart
        ? m_context.iconReader.getIcon(vertical ? ArrowUp : ArrowLeft, arrow)
        : placeholderPicture();
    m_state.arrowPixmaps[2] = showEnd
        ? m_context.iconReader.getIcon(vertical ? ArrowDown : ArrowRight, arrow)
        : placeholderPicture();

    // Keeps the selection in one slot while the programs turn beneath it, undoing the step that
    // move() gave selectedSlot.
    if (ring)
        m_state.selectedSlot = m_layout.iconFixed;
}

void IconBar::loadRemoteSlots()
{
    const QPixmap blank = placeholderPicture();
    m_state.arrowPixmaps[1] = blank;
    m_state.arrowPixmaps[2] = blank;
    // A slot without a file makes slotPicture() scale the pixmap held in the state. Paths left
    // from the program view would bring the old program icons back.
    m_iconFiles = {};
    const auto themeIcon = [this](int slot, const QString &name) {
        m_iconFiles[slot] = RES_ICON_Reader::iconPath(name);
        m_state.iconPixmaps[slot] = m_context.iconReader.getIcon(name, false);
    };
    if (m_music.activePlayer == PhonePlayer) {
        themeIcon(1, PlayerIcon);
    } else {
        m_nowPlaying.getTrackInfo();
        m_nowPlaying.getAlbumArt();
    }
    m_state.iconPixmaps[2] = blank;
    themeIcon(3, PreviousIcon);
    themeIcon(4, PlayIcon);
    themeIcon(5, NextIcon);
}

void IconBar::reloadIcons()
{
    if (m_music.nowPlayingOn == 1)
        reloadRemoteIcons();
    else
        reloadProgramIcons();
}

void IconBar::reloadProgramIcons()
{
    // timerTick() keeps iconBarActive at 0 during a slide and after hiding: the slots are then
    // redrawn from what is already loaded, and the arrows and the text are left alone.
    if (m_state.iconBarActive == 1) {
        if (m_hooks.checkPositions)
            m_hooks.checkPositions();
        loadPrograms();
    }

    for (int k = 1; k <= SlotCount; ++k) {
        const bool selected = m_state.selectedSlot == k && m_state.noSelection == 0;
        const int size = slotSize(k);
        int x = m_layout.iconLeft[k];
        int y = m_layout.iconTop[k];
        // The larger icon stays centred on the slot.
        if (selected && m_layout.iconSize[k] < m_layout.iconOnSize) {
            const int d = (m_layout.iconOnSize - m_layout.iconSize[k]) / 2;
            x -= d;
            y -= d;
        }
        showSlot(k, size, x, y);
    }

    if (m_state.iconBarActive == 1) {
        for (int a = 1; a <= 2; ++a) {
            m_state.arrowPixmaps[a] = scaledPicture(m_state.arrowPixmaps[a], ArrowSize, ArrowSize);
            if (m_widgets.arrowImages[a - 1])
                m_widgets.arrowImages[a - 1]->setPixmap(m_state.arrowPixmaps[a]);
        }
        QString text;
        // selectedSlot indexes programNames, so its range is checked first; with nothing selected
        // the label is emptied.
        if (Flag::isOn(m_layout.iconTextFlag) && m_state.noSelection == 0
            && m_state.selectedSlot >= 1 && m_state.selectedSlot <= SlotCount)
            text = m_context.language.programName(m_state.programNames[m_state.selectedSlot]);
        if (m_widgets.iconTextLabel)
            m_widgets.iconTextLabel->setText(text);
    }

    // The track label belongs to the player view and is moved out of sight here.
    if (m_widgets.scrollPanel && m_widgets.trackLabel)
        m_widgets.scrollPanel->moveChild(m_widgets.trackLabel, Position::Hidden, Position::Hidden);
}

void IconBar::reloadRemoteIcons()
{
    loadPrograms();
    if (m_widgets.iconTextLabel)
        m_widgets.iconTextLabel->setText(QString());
    for (ZImage *arrow : m_widgets.arrowImages) {
        if (arrow)
            arrow->setPixmap(m_state.arrowPixmaps[2]);
    }
    // Slot 2 holds the blank picture in this view, so it is put out of sight; its position still
    // serves as the base for the small controls below.
    place(2, Position::Hidden, Position::Hidden);
    if (m_widgets.iconImages[2])
        m_widgets.iconImages[2]->setPixmap(m_state.iconPixmaps[2]);

    // Read without being changed: the offsets below apply to this view alone, and the program view
    // finds the slot positions as they were.
    const auto &l = m_layout.iconLeft;
    const auto &t = m_layout.iconTop;
    const QString &bar = m_layout.barPosition;
    bool showTrack = false;
    if (bar == Am::BarLeft || bar == Am::BarRight) {
        showSlot(1, 30, l[1], t[1] + 20);
        showSlot(3, 20, l[3] + 4, t[3] - 10);
        showSlot(4, 24, l[4], t[4] - 20);
        showSlot(5, 20, l[5] + 4, t[5] - 26);
    } else if (bar == Am::BarUp || bar == Am::BarDown) {
        if (m_music.activePlayer == PhonePlayer) {
            showSlot(1, 30, l[1] + 20, t[1]);
            showSlot(3, 20, l[3] - 10, t[3] + 8);
            showSlot(4, 24, l[4] - 20, t[4] + 4);
            showSlot(5, 20, l[5] - 26, t[5] + 8);
        } else {
            // Small controls in a row under the thumbnail, the title beside it.
            m_state.iconPixmaps[2] = scaledPicture(m_state.iconPixmaps[2], 14, 14);
            if (m_widgets.iconImages[2])
                m_widgets.iconImages[2]->setPixmap(m_state.iconPixmaps[2]);
            showSlot(1, 30, l[1] + 10, t[1]);
            // The three controls are measured from slot 2's left edge, 20 pixels apart; at 14
            // pixels wide they leave gaps of 6.
            showSlot(3, 14, l[2] + 10, t[3]);
            showSlot(4, 14, l[2] + 30, t[4]);
            showSlot(5, 14, l[2] + 50, t[5]);
            showTrack = true;
            if (m_widgets.scrollPanel && m_widgets.trackLabel)
                m_widgets.scrollPanel->moveChild(m_widgets.trackLabel, l[2] + 10, t[1] + 16);
        }
    }
    if (!showTrack && m_widgets.scrollPanel && m_widgets.trackLabel)
        m_widgets.scrollPanel->moveChild(m_widgets.trackLabel, Position::Hidden, Position::Hidden);
}

void IconBar::moveRight()
{
    move(Direction::Right);
}

void IconBar::moveLeft()
{
    move(Direction::Left);
}

void IconBar::move(Direction direction)
{
    const ZConfig settings(Settings::settingsPath(), false);
    m_state.programCount = Settings::read(settings, Am::Icons);
    const int style = m_layout.barStyle;
    const int step = direction == Direction::Right ? 1 : -1;

    // The first press after the selection was cleared only selects.
    if (m_state.noSelection == 0) {
        // A ring turns at each such press; the other styles move firstProgram only when the
        // selection leaves the five slots.
        if (style == RingStyle)
            m_state.ringStart += step;
        m_state.selectedSlot += step;
    }

    int &first = m_state.firstProgram;
    int &slot = m_state.selectedSlot;
    const int count = m_state.programCount;
    if (direction == Direction::Right && slot > SlotCount) {
        // With 8 programs and firstProgram 2, 3 >= 3 holds, so the view moves on to programs 4 to
        // 8 and the selection stays in slot 5. At 3 the list is at its end and barStyle decides.
        if (count - SlotCount >= first + 1) {
            ++first;
            slot = SlotCount;
        } else if (style == WrapStyle) {
            first = 0;
            slot = 1;
        } else if (style == StopStyle) {
            first = count - SlotCount;
            slot = SlotCount;
        } else if (style == RingStyle) {
            ++first;
        }
    } else if (direction == Direction::Left && slot <= 0) {
        // The mirror of the case above. At the front, wrapping goes to the last five programs: for
        // 8 programs, firstProgram 3 with slot 5 selected.
        if (first - 1 >= 0) {
            --first;
            slot = 1;
        } else if (style == WrapStyle) {
            first = count - SlotCount;
            slot = SlotCount;
        } else if (style == StopStyle) {
            first = 0;
            slot = 1;
        } else if (style == RingStyle) {
            --first;
        }
    }

    // Cleared before the reload, as slotSize() enlarges the selected slot only when this is 0.
    m_state.noSelection = 0;
    reloadIcons();
}

void IconBar::timerTick()
{
    // Without focus the slide pauses: the timer runs on, but neither the positions nor the step
    // count change.
    if (!hasFocus())
        return;
    m_state.iconBarActive = 0;

    const QString &bar = m_layout.barPosition;
    // iconBarHidden is the state being moved to. For a bar on the right, 0 brings the icons in
    // leftwards; a left bar takes the opposite sign, and upper and lower bars slide sideways too.
    const int away = m_state.iconBarHidden == 0 ? -SlideStepPixels : SlideStepPixels;
    int step = 0;
    if (bar == Am::BarUp || bar == Am::BarDown || bar == Am::BarRight)
        step = away;
    else if (bar == Am::BarLeft)
        step = -away;
    if (step != 0) {
        for (int k = 1; k <= SlotCount; ++k)
            m_layout.iconLeft[k] += step;
        for (int k = 1; k <= SlotCount; ++k)
            place(k, m_layout.iconLeft[k], m_layout.iconTop[k]);
    }

    // The count starts at 0 and the move above comes first, so a full slide makes SlideSteps
    // moves.
    if (m_state.animationStep == SlideSteps - 1) {
        if (m_widgets.iconTimer)
            m_widgets.iconTimer->stop();
        m_state.animationStep = 0;
        // Set before reloadIcons(), whose program view loads the programs, arrows and text only
        // for an active bar.
        m_state.iconBarActive = m_state.iconBarHidden == 0 ? 1 : 0;
        reloadIcons();
        // The program view leaves the arrows as they are when the bar is inactive, so they are
        // blanked here.
        if (m_state.iconBarHidden == 1) {
            const QPixmap blank = placeholderPicture();
            for (int a = 1; a <= 2; ++a) {
                m_state.arrowPixmaps[a] = blank;
                if (m_widgets.arrowImages[a - 1])
                    m_widgets.arrowImages[a - 1]->setPixmap(blank);
            }
        }
    }
    ++m_state.animationStep;
}

void IconBar::startSlide()
{
    // The last tick of a slide leaves the count at 1; without this reset the next slide would be
    // one move short.
    m_state.animationStep = 0;
    if (m_widgets.iconTimer)
        m_widgets.iconTimer->start(SlideIntervalMs);
}

QString IconBar::selectedExec() const
{
    if (m_state.noSelection != 0 || m_state.selectedSlot < 1 || m_state.selectedSlot > SlotCount)
        return QString();
    return m_state.programExecs[m_state.selectedSlot];
}

QString IconBar::programIconFile(const QString &iconValue, const QString &exec)
{
    if (iconValue.isEmpty())
        return QString();
    if (!iconValue.contains(QLatin1Char('/')))
        return RES_ICON_Reader::iconPath(iconValue);
    QString file = iconValue;
    // A relative path counts from the folder of exec: img/a.png with /apps/x/run gives
    // /apps/x/img/a.png. If exec has no slash, lastIndexOf() gives -1, left(0) is empty and the
    // path stays relative.
    if (!file.startsWith(QLatin1Char('/')))
        file.prepend(exec.left(exec.lastIndexOf(QLatin1Char('/')) + 1));
    return PhoneRoot::path(file);
}

int IconBar::slotSize(int slot) const
{
    const bool selected = m_state.selectedSlot == slot && m_state.noSelection == 0;
    return selected ? m_layout.iconOnSize : m_layout.iconSize[slot];
}

QPixmap IconBar::slotPicture(int slot, int size) const
{
    const QString &file = m_iconFiles[slot];
    // Scaling from the file keeps a slot sharp when its size changes back and forth; the held
    // picture, perhaps scaled before, is used only where there is no file.
    if (file.isEmpty())
        return scaledPicture(m_state.iconPixmaps[slot], size, size);
    return size > 0 ? PictureCache::loadScaled(file, QSize(size, size)) : PictureCache::load(file);
}

void IconBar::place(int slot, int x, int y)
{
    if (m_widgets.scrollPanel && m_widgets.iconImages[slot])
        m_widgets.scrollPanel->moveChild(m_widgets.iconImages[slot], x, y);
}

void IconBar::showSlot(int slot, int size, int x, int y)
{
    m_state.iconPixmaps[slot] = slotPicture(slot, size);
    place(slot, x, y);
    if (m_widgets.iconImages[slot])
        m_widgets.iconImages[slot]->setPixmap(m_state.iconPixmaps[slot]);
}

QPixmap IconBar::placeholderPicture() const
{
    QPixmap blank;
    loadPictureFile(blank, Settings::placeholderPicture(m_context.appDir));
    return blank;
}

bool IconBar::isVertical() const
{
    return m_layout.barPosition == Am::BarLeft || m_layout.barPosition == Am::BarRight;
}

bool IconBar::hasFocus() const
{
    // The hook, when set, decides in place of the desktop widget; with neither, the answer is
    // false and a slide stands still.
    if (m_hooks.hasFocus)
        return m_hooks.hasFocus();
    return m_widgets.desktop && m_widgets.desktop->hasFocus();
}
