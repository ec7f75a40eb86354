#pragma once

#include "platform/files/FileWatch.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

#include <functional>

struct ClockState;
struct DesktopContext;
struct DesktopWidgets;
struct LayoutState;
class ZConfig;

// The texts of the periodic tick (time, date, current note) and the checks
// that need a redraw: theme change, theme wallpaper change, wall-changer interval.
class ClockText
{
public:
    // What the tick may ask of the rest of the desktop (ScreenX slots).
    struct Hooks
    {
        std::function<void()> recargarMenu;  // RecargarMenu(): also takes over currentSkin
        std::function<void()> recargar;      // Recargar()
        std::function<void()> analogClock;   // AnalogClock()
        std::function<void()> readWallClock; // readWallClock()
        std::function<void()> walltimertick; // Walltimertick()
        std::function<void()> checkAvion;    // CheckAvion()
        std::function<void()> checkBT;       // CheckBT()
    };

    ClockText(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
              ClockState &state, Hooks hooks);

    // One refresh (ScreenX::ShowClock).
    void showClock();

    // 0: 12-hour "1:07pm"; any other format: 24-hour "13:07".
    static QString timeText(const QTime &time, int timeFormat);
    // 0: month/day/year, 1: year/month/day, 2: day/month/year; other: month alone.
    static QString dateText(const QDate &date, int dateFormat);

private:
    void showNote();
    // The numbers of the notes whose flag is not "Yes", in order.
    const QVector<int> &hiddenNotes(const ZConfig &notepad);
    void readInputs();
    void checkWallChanger(const QDateTime &now);

    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    LayoutState &m_layout;
    ClockState &m_state;
    Hooks m_hooks;

    // The texts last made, kept while the minute, the date and their formats
    // stay the same.
    struct Shown
    {
        int hour = -1;
        int minute = -1;
        int timeFormat = -1;
        QString time;
        QDate date;
        int dateFormat = -1;
        QString dateText;
    };
    Shown m_shown;

    // What the tick reads from the settings, the system settings, the theme
    // and the clock skin: read again only when one of them may have changed.
    struct Inputs
    {
        QString mode;          // AM/Walltype
        qint64 intervalSecs = 0;
        QString skinName;      // AM/WallclockSelected, with a clock skin
        bool skinWallChanger = false;
        QString currentSkin;
        int timeFormat = 0;
        int dateFormat = 0;
        int languageDateFormat = -1; // the default dateFormat was read with
    };
    Inputs m_inputs;
    FileWatch::Reads m_inputsRead;

    struct Notes
    {
        quint64 contentKey = 0; // of the notepad they were read from
        QVector<int> hidden;
    };
    Notes m_notes;
};
