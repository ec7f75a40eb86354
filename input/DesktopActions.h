#pragma once

#include <QString>

// What the keys can make the desktop do; the desktop implements it with its
// slots, tests with a recorder.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;

    virtual void Izquierda() = 0;
    virtual void Derecha() = 0;
    virtual void RecargarIconos() = 0;
    virtual void Recargar() = 0;
    virtual void AnalogClock() = 0;
    virtual void SystemInfo() = 0;
    virtual void ShowClock() = 0;
    virtual void getTrackInfo() = 0;
    virtual void getAlbumArt() = 0;
    virtual void CheckBT() = 0;
    virtual void DesbloquearAhora() = 0;

    // The music remote: which player runs (0 none, 1 the phone's, 2 Rockbox),
    // play/pause and volume to it.
    virtual int detectPlayer() = 0;
    virtual void playPause() = 0;
    virtual void musicVolume(bool up) = 0;

    // Starts the icon bar's slide (5 ms steps from step 0); whether it runs.
    virtual void startSlide() = 0;
    virtual bool isSliding() const = 0;

    // Launching: an Exec string, a registry entry, an application id.
    virtual void runExec(const QString &exec) = 0;
    virtual void launchEntry(const QString &exec) = 0;
    virtual void launchById(const QString &id) = 0;

    // Modal popups and the exit question; they return when closed.
    virtual void openDialPopup(const QString &typed) = 0;
    virtual void openProfilePopup() = 0;
    virtual bool confirmExit() = 0;
    virtual void quit() = 0;
};
