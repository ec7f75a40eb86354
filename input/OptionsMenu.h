#pragma once

#include <QPixmap>
#include <QString>

class QObject;
class ZOptionsMenu;
class ZSoftKey;
struct DesktopContext;

// The desktop's soft keys and its seven-item options menu: built in the current
// language, with items 3 (airplane mode) and 4 (Bluetooth) always offering the
// change away from the phone's present state.
class OptionsMenu
{
public:
    enum Item { Lock, Capture, CreateSms, Airplane, Bluetooth, Screen, Alarm, ItemCount };

    explicit OptionsMenu(DesktopContext &context);

    // Creates the menu as a child of the bar, with each item connected to the
    // desktop's slot for it; without icons when they can come later (loadIcons).
    ZOptionsMenu *build(ZSoftKey *bar, QObject *desktop, bool withIcons = true) const;
    // Every item with its icon.
    void loadIcons(ZOptionsMenu *menu) const;
    // Attaches the menu to the left key, sets both keys' texts and binds the
    // right key to the desktop's mainmenu(); also what undoes a lock's texts.
    void setUpSoftKeys(ZSoftKey *bar, ZOptionsMenu *menu, QObject *desktop) const;
    // The soft keys' texts alone, in the language in force.
    void labelSoftKeys(ZSoftKey *bar) const;
    // Every item's text in the language in force, icons kept; an open menu
    // stays open where it is.
    void retranslate(ZOptionsMenu *menu) const;

    // CheckAvion, CheckBT, and the theme-dependent items of RecargarMenu.
    void updateAirplaneItem(ZOptionsMenu *menu) const;
    void updateBluetoothItem(ZOptionsMenu *menu) const;
    void refreshThemeItems(ZOptionsMenu *menu) const;

    // The Bluetooth marker the phone leaves while Bluetooth is on.
    static bool bluetoothOn();

private:
    QString itemText(Item item) const;
    QPixmap itemIcon(Item item) const;
    void updateStateItem(ZOptionsMenu *menu, Item item) const;

    DesktopContext &m_context;
};
