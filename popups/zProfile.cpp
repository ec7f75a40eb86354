/*
 * Shows the alert styles as a list and hands the chosen one to the phone service. prepare() builds
 * a new list from the row table, relabel() fills in its texts, and a press on a row reaches
 * brClicked(), which sets the style and closes through reject(). Row numbers and the phone's style
 * numbers differ, so the table translates between them.
 */
#include "popups/zProfile.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/phone/PhoneServices.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/ZListBox.h"
#include "settings/Texts.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

struct ProfileRow
{
    const char *icon;
    const TextSetting &text;
    int style;
};

const ProfileRow &row(int i)
{
    // The order here is the order on screen; the last column is the number the phone uses, so row
    // 1 carries style 3. The index is not checked here: callers keep it within 0 to RowCount - 1.
    static const ProfileRow rows[zProfile::RowCount] = {
        {"alert_ring_idle8", Texts::Alert::Ring, 0},
        {"alert_vibrate_idle8", Texts::Alert::Vib, 3},
        {"alert_silent_idle8", Texts::Alert::Silent, 4},
        {"alert_ring_n_vib_idle8", Texts::Alert::RingVib, 1},
        {"alert_vib_then_ring_idle8", Texts::Alert::VibRing, 2},
    };
    return rows[i];
}

} // namespace

zProfile::zProfile(PopupState &state, PhoneServices &phone, PopupHooks hooks, QWidget *parent)
    : ZPopup(0, parent, nullptr, true, 0, 0), m_state(state), m_phone(phone),
      m_hooks(std::move(hooks))
{
}

int zProfile::styleOfRow(int i)
{
    return i >= 0 && i < RowCount ? row(i).style : -1;
}

void zProfile::prepare(const Language &language)
{
    const int active = m_phone.alertStyle();
    const RES_ICON_Reader icons;
    setTitleIcon(icons.getIcon(QStringLiteral("action_required_pop"), false));

    // A second prepare of the same popup starts from a fresh list.
    delete m_list;
    m_list = new ZListBox(QStringLiteral("%R%I%M"), this, 0, 40);
    for (int i = 0; i < RowCount; ++i) {
        auto *item = new ZListBoxItem(m_list, QStringLiteral("%R%I20%M"));
        item->setPixmap(1, icons.getIcon(QString::fromLatin1(row(i).icon), false));
        // The empty text makes the entry that relabel() overwrites through setSubItem().
        item->appendSubItem(2, QString());
        m_list->insertItem(item, i);
    }
    relabel(language);
    // The active style is marked, and the cursor starts on it.
    for (int i = 0; i < RowCount; ++i) {
        if (row(i).style == active) {
            m_list->checkItem(i, true);
            m_list->setCurrentItem(i);
        }
    }
    insertChild(m_list, 0);
    // Deleting the old list dropped its connection, so a repeated prepare() does not make one
    // press count twice.
    connect(m_list, &ZListBox::returnPressed, this, &zProfile::brClicked);
}

void zProfile::relabel(const Language &language)
{
    m_state.popupLanguage = language;
    setSoftkeyText(language.text(Texts::Common::MenuSelect),
                   language.text(Texts::Common::MenuCancel));
    setTitle(language.text(Texts::Alert::Title));
    // Without a list, before the first prepare(), only the soft keys and the title change.
    for (int i = 0; m_list && i < RowCount; ++i) {
        if (ZListBoxItem *item = m_list->item(i))
            item->setSubItem(2, 0, language.text(row(i).text));
    }
}

void zProfile::brClicked()
{
    QApplication::processEvents();
    // With no list or no current row the style stays as it is and the popup still closes.
    const int current = m_list ? m_list->currentItem() : -1;
    if (current >= 0 && current < RowCount)
        m_phone.setActiveAlertStyle(row(current).style);
    reject();
}

void zProfile::accept()
{
    brClicked();
}

void zProfile::reject()
{
    if (m_hooks.cancelCall)
        m_hooks.cancelCall();
    done(Rejected);
}

void zProfile::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == PhoneKey::Red || event->key() == PhoneKey::Back)
        reject();
}
