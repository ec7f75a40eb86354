#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct LayoutState;

// The slideshow: each step shows the picture that follows the current one in
// the folder AM/Wallpath and stores it as AM/Wall.
class WallChanger
{
public:
    struct Hooks
    {
        std::function<void()> recargar;    // Recargar()
        std::function<void()> analogClock; // AnalogClock(), when the analogue clock is on
    };

    WallChanger(LayoutState &layout, Hooks hooks);

    // One step (ScreenX::Walltimertick).
    void step();

    // The accepted pictures of a folder (a phone path) as phone paths, in name
    // order ignoring case, hidden files included; nothing when it cannot be read.
    static std::optional<QStringList> pictures(const QString &folder);
    // The picture after current; the first when current is not in the list or
    // is its last; "" for an empty list.
    static QString next(const QStringList &pictures, const QString &current);
    static bool isAcceptedName(const QString &fileName);

private:
    LayoutState &m_layout;
    Hooks m_hooks;
};
