#pragma once

#include <QPixmap>

#include <functional>

class QPainter;
class QRect;

// What the phone shows in the header of every full-screen window: signal,
// battery, and the states a person needs to see at a glance.
struct PhoneStatus
{
    int signal = 0;        // 0..5 bars
    int battery = 0;       // 0..100 percent
    bool airplane = false;
    bool bluetooth = false;
    bool keypadLocked = false;
    bool flash = false;
    bool charging = false; // the charger is in: a bolt on the battery
    QPixmap alertIcon;     // the alert profile's idle icon; none: not shown
};

// The header is drawn from a status source that the phone's side installs;
// without one, the header shows only the window's title.
namespace PhoneStatusBar {

using Source = std::function<PhoneStatus()>;
void setSource(Source source);
bool hasSource();
PhoneStatus current();

// Redraws the header of every window (the status changed).
void refresh();

// Draws the status into the band; returns the part left free for a title.
QRect paint(QPainter &painter, const QRect &band, const PhoneStatus &status);

} // namespace PhoneStatusBar
