#include "input/OptionsMenu.h"

#include "desktop/DesktopContext.h"
#include "platform/files/FileStamp.h"
#include "platform/phone/PhoneServices.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QHash>

namespace {

struct ItemSpec
{
    const char *icon;
    const char *slot;
};

// Icon and desktop slot of each item, in menu order.
const ItemSpec Items[OptionsMenu::ItemCount] = {
    {"security_std", SLOT(bloquear())},
    {"camera_std", SLOT(CamButton())},
    {"msg_std", SLOT(CreateSMS())},
    {"netwk_std", SLOT(ModoAvion())},
    {"bluetooth_std", SLOT(Bluetooth())},
    {"settings_std", SLOT(ScreenOptions())},
    {"alarm_clock_std", SLOT(Alarm())},
};

// What items 3 and 4 of a menu were last made from, so that a tick which
// finds the same phone state and theme leaves them alone. Entries are keyed by
// the menu and made anew whenever a menu is built.
struct StateItems
{
    bool iconsDeferred = false; // built without icons, until loadIcons
    int shown[2] = {-1, -1};    // airplane mode, Bluetooth: 0 off, 1 on
    QString theme[2];           // the theme their icons come from
};

QHash<const ZOptionsMenu *, StateItems> &stateItems()
{
    static QHash<const ZOptionsMenu *, StateItems> items;
    return items;
}

int stateIndex(OptionsMenu::Item item)
{
    return item == OptionsMenu::Airplane ? 0 : 1;
}

} // namespace

OptionsMenu::OptionsMenu(DesktopContext &context)
    : m_context(context)
{
}

bool OptionsMenu::bluetoothOn()
{
    return FileStamp::of(Settings::bluetoothMarker()).isValid();
}

QString OptionsMenu::itemText(Item item) const
{
    const Language &language = m_context.language;
    switch (item) {
    case Lock:
        return language.text(Texts::MainMenu::Lock);
    case Capture:
        return language.text(Texts::MainMenu::Capture);
    case CreateSms:
        return language.text(Texts::MainMenu::CreateSms);
    case Airplane:
        return language.text(m_context.phone.isAirplaneModeOn() ? Texts::MainMenu::PlaneModeOff
                                                                : Texts::MainMenu::PlaneModeOn);
    case Bluetooth:
        return language.text(bluetoothOn() ? Texts::MainMenu::BluetoothOff
                                           : Texts::MainMenu::BluetoothOn);
    case Screen:
        return language.text(Texts::MainMenu::Screen);
    case Alarm:
        return language.text(Texts::MainMenu::Alarm);
    case ItemCount:
        break;
    }
    return QString();
}

// The theme icon at 16 x 16; scaled once per picture the theme gives, so the
// items relabelled on every tick keep the very same pixmap.
QPixmap OptionsMenu::itemIcon(Item item) const
{
    // Decoded at the size it is drawn at, and kept by the picture cache.
    return m_context.iconReader.getIcon(QString::fromLatin1(Items[item].icon),
                                        QSize(ZOptionsMenu::IconSize, ZOptionsMenu::IconSize));
}

ZOptionsMenu *OptionsMenu::build(ZSoftKey *bar, QObject *desktop, bool withIcons) const
{
    auto *menu = new ZOptionsMenu(QRect(0, 0, 0, 0), bar, nullptr, 0, 54);
    menu->setItemSpacing(10);
    for (int index = 0; index < ItemCount; ++index) {
        const Item item = Item(index);
        menu->insertItem(itemText(item), nullptr, withIcons ? itemIcon(item) : QPixmap(), true,
                         index, index);
        menu->connectItem(index, desktop, Items[index].slot);
    }
    StateItems &memo = stateItems()[menu];
    memo = StateItems();
    memo.iconsDeferred = !withIcons;
    // The menu goes with its soft-key bar; so does what is known of it.
    QObject::connect(menu, &QObject::destroyed, [menu] { stateItems().remove(menu); });
    return menu;
}

void OptionsMenu::setUpSoftKeys(ZSoftKey *bar, ZOptionsMenu *menu, QObject *desktop) const
{
    bar->setOptMenu(ZSoftKey::LEFT, menu);
    labelSoftKeys(bar);
    bar->setClickedSlot(ZSoftKey::RIGHT, desktop, SLOT(mainmenu()));
}

void OptionsMenu::labelSoftKeys(ZSoftKey *bar) const
{
    const Language &language = m_context.language;
    const QString menuText = language.text(Texts::Common::MenuMenu);
    bar->setText(ZSoftKey::LEFT, menuText, 0);
    bar->setTextForOptMenuHide(menuText);
    bar->setTextForOptMenuShow(language.text(Texts::Common::MenuSelect),
                               language.text(Texts::Common::MenuCancel));
    bar->setText(ZSoftKey::RIGHT, language.text(Texts::Common::MenuMain), 0);
}

void OptionsMenu::retranslate(ZOptionsMenu *menu) const
{
    for (int index = 0; index < ItemCount; ++index)
        menu->changeItem(index, itemText(Item(index)));
}

void OptionsMenu::loadIcons(ZOptionsMenu *menu) const
{
    for (int index = 0; index < ItemCount; ++index)
        menu->changeItem(index, itemText(Item(index)), itemIcon(Item(index)));
    StateItems &memo = stateItems()[menu];
    memo.iconsDeferred = false;
    memo.shown[0] = memo.shown[1] = -1;
}

// Asked on every tick: the item is made again only when the phone's state it
// shows, or the desktop's theme, changed since it was last made.
void OptionsMenu::updateStateItem(ZOptionsMenu *menu, Item item) const
{
    const int on = item == Airplane ? (m_context.phone.isAirplaneModeOn() != 0 ? 1 : 0)
                                    : (bluetoothOn() ? 1 : 0);
    StateItems &memo = stateItems()[menu];
    const int i = stateIndex(item);
    if (memo.shown[i] == on && (memo.iconsDeferred || memo.theme[i] == m_context.currentSkin))
        return;
    memo.shown[i] = on;
    if (memo.iconsDeferred) {
        menu->changeItem(item, itemText(item));
        return;
    }
    memo.theme[i] = m_context.currentSkin;
    menu->changeItem(item, itemText(item), itemIcon(item));
}

void OptionsMenu::updateAirplaneItem(ZOptionsMenu *menu) const
{
    updateStateItem(menu, Airplane);
}

void OptionsMenu::updateBluetoothItem(ZOptionsMenu *menu) const
{
    updateStateItem(menu, Bluetooth);
}

void OptionsMenu::refreshThemeItems(ZOptionsMenu *menu) const
{
    for (Item item : {Lock, Capture, CreateSms, Screen, Alarm})
        menu->changeItem(item, itemText(item), itemIcon(item));
}
