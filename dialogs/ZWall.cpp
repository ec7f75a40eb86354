/*
 * Shows the wallpaper options as list rows and turns a select on a row into the matching editor.
 * The rows carry no identity of their own: brClicked derives a row's meaning from its position and
 * the wallpaper type stored at that moment, so its tests must agree with the row order
 * WallOptions::rows gives. The editors open short-lived stores on the settings file and, unless
 * they leave early, finish in reload, which rebuilds the list and puts the cursor back. No setting
 * is kept in the dialog between selections.
 */
#include "dialogs/ZWall.h"

#include "dialogs/WallOptions.h"
#include "dialogs/ZBrowser2.h"
#include "dialogs/ZBrowser3.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZNumPickerDlg.h"
#include "platform/widgets/ZSingleSelectDlg.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QCoreApplication>

namespace {

constexpr int TypeRow = 0;
constexpr int MinMinutes = 1;
constexpr int MaxMinutes = 300;
// Arguments the platform's number picker and label take.
constexpr int PickerType = 10;
constexpr int LabelClassId = 4;

const QString StartFolder = QStringLiteral("/");

} // namespace

// The rows are filled before returnPressed is connected. Sorting is off because brClicked depends
// on the rows' positions.
ZWall::ZWall(const DesktopContext &desktop)
    : MyBaseDlg(desktop)
{
    setMainWidgetTitle(text(Texts::Screen::Wall));
    m_list = setUpList();
    m_list->sort(false);
    CargarItems();
    connect(m_list, &ZListBox::returnPressed, this, &ZWall::brClicked);
    setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(brClicked()),
                  text(Texts::Common::MenuBack), SLOT(slot_cancel()));
}

void ZWall::slot_cancel()
{
    reject();
}

void ZWall::accept()
{
    brClicked();
}

void ZWall::CargarItems()
{
    m_list->clear();
    const QList<WallOptions::Row> rows = WallOptions::rows(context().appDir, context().language);
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new ZListBoxItem(m_list);
        item->appendSubItem(1, rows.at(i).name);
        item->appendSubItem(1, rows.at(i).value);
        m_list->insertItem(item, i);
    }
}

void ZWall::brClicked()
{
    // Pending events run first, so the row read next is the current one after they have been
    // handled.
    QCoreApplication::processEvents();
    const int row = m_list->currentItem();
    if (row < 0)
        return;
    QString type;
    {
        // The block ends this store before an editor opens one of its own on the same file.
        const ZConfig settings(Settings::settingsPath());
        type = Settings::read(settings, Am::Walltype);
    }
    if (row == TypeRow) {
        // Row 0 is the type whatever is stored; the others shift with it. With the clock type, row
        // 1 is the skin, row 2 the folder and row 3 the interval; with the changer, folder and
        // interval are rows 1 and 2. A row that fits no case does nothing.
        chooseType();
    } else if ((type == Am::WalltypeChanger && row == 1) || (type == Am::WalltypeClock && row == 2)) {
        chooseFolder(row);
    } else if ((type == Am::WalltypeChanger && row == 2) || (type == Am::WalltypeClock && row == 3)) {
        chooseInterval(row);
    } else if (type == Am::WalltypeAnimate) {
        chooseAnimation();
    } else if (type == Am::WalltypeClock && row == 1) {
        chooseSkin();
    }
}

void ZWall::chooseType()
{
    ZSingleSelectDlg popup(text(Texts::Wall::WallType), QString(), nullptr, "ZSingleSelectDlg",
                           true, 0, 0);
    setUpPopup(popup, Texts::Common::MenuSelect);
    // These labels and the types list below must stay in the same order, since the checked index
    // picks the stored value: index 1 writes WalltypeChanger.
    popup.addItemsList({text(Texts::Wall::Default), text(Texts::Wall::WallChanger),
                        text(Texts::Wall::WallClock)});
    // Animate is kept when stored but never offered.
    const QStringList types{Am::WalltypeDefault, Am::WalltypeChanger, Am::WalltypeClock};
    if (popup.exec() != ZPopup::Accepted)
        return;
    for (int i = 0; i < types.size(); ++i) {
        if (popup.getListBox()->itemChecked(i)) {
            ZConfig settings(Settings::settingsPath());
            settings.writeEntry(Am::Group, Am::Walltype.key, types.at(i));
            break;
        }
    }
    // A new type can change which rows follow, so the cursor returns to row 0, the type row.
    reload(TypeRow);
}

void ZWall::chooseFolder(int row)
{
    {
        ZBrowser2 browser(context(), StartFolder);
        browser.exec();
    }
    // Runs however the browser was left, as its result is not looked at here.
    reload(row);
}

void ZWall::chooseInterval(int row)
{
    int minutes = Am::Wallinterval.fallback;
    {
        const ZConfig settings(Settings::settingsPath(), false);
        minutes = Settings::read(settings, Am::Wallinterval);
    }
    {
        ZNumPickerDlg picker(PickerType, this, "ZNumPickerDlg");
        ZNumModule *module = picker.getNumModule();
        module->setMaxValue(MaxMinutes);
        module->setMinValue(MinMinutes);
        module->setValue(minutes);
        module->setLabel(new ZLabel(text(Texts::Wall::Minutes), nullptr, nullptr, 0, LabelClassId),
                         0);
        picker.setTitle(text(Texts::Wall::TimeText));
        setUpPopup(picker, Texts::Common::MenuAccept);
        // A result of 0 leaves the stored interval alone; any other writes the picked number.
        if (picker.exec() != 0) {
            {
                ZConfig settings(Settings::settingsPath());
                settings.writeEntry(Am::Group, Am::Wallinterval.key, picker.getNumValue());
            }
            QCoreApplication::processEvents();
        }
    }
    reload(row);
}

void ZWall::chooseAnimation()
{
    {
        ZBrowser3 browser(context(), StartFolder);
        browser.exec();
    }
    // Any row but the first opens this browser for the animate type, yet the cursor comes back to
    // row 1.
    reload(1);
}

void ZWall::chooseSkin()
{
    const std::optional<QStringList> skins = WallOptions::skinNames(context().appDir);
    // Without a list of skins no popup opens and the rows stay as they are.
    if (!skins)
        return;
    {
        ZSingleSelectDlg popup(text(Texts::Wall::Theme), QString(), nullptr, "ZSingleSelectDlg",
                               true, 0, 0);
        setUpPopup(popup, Texts::Common::MenuSelect);
        popup.addItemsList(*skins);
        if (popup.exec() == ZPopup::Accepted) {
            const int chosen = popup.getCheckedItemIndex();
            // A negative index means no checked row, and must not reach skins->at. The skin is
            // stored by name, not by index.
            if (chosen >= 0) {
                ZConfig settings(Settings::settingsPath());
                settings.writeEntry(Am::Group, Am::WallclockSelected.key, skins->at(chosen));
            }
        }
    }
    reload(1);
}

void ZWall::reload(int row)
{
    // The rebuild clears the list, so the cursor can only be set after it.
    CargarItems();
    m_list->setCurrentItem(row);
}
