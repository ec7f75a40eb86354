/*
 * Shows pending missed calls and new messages in a popup, one row per kind, and opens the matching
 * program for the chosen row. Two flags say which kinds are pending; CreateDialog builds the rows
 * from them, and NotiNueva changes them from server messages and rebuilds. m_rowKind ties each row
 * to its kind, so it has to change together with the list. Handled or dismissed kinds are reported
 * back on the server's channel.
 */
#include "input/zMissed.h"

#include "launch/Launcher.h"
#include "launch/PhoneCommands.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/ZListBox.h"
#include "settings/Texts.h"

#include <QDataStream>
#include <QKeyEvent>

namespace {

const QByteArray ServerChannel = QByteArrayLiteral("UNS/Server");
const QByteArray AddMessage = QByteArrayLiteral("addItem(int,...)");
const QByteArray RemoveMessage = QByteArrayLiteral("removeItem(int,int)");

} // namespace

bool zMissed::readNotice(const QByteArray &message, const QByteArray &data, Notice *notice)
{
    const bool added = message == AddMessage;
    if (!added && message != RemoveMessage)
        return false;
    PayloadReader in(data);
    const int kind = in.readInt32();
    in.readInt32(); // the server's own detail
    // Without both ints there is no notice: a short payload would read as kind 0.
    if (!in.ok())
        return false;
    // A null notice lets a caller ask only whether the message is a complete notice; on false
    // nothing is written to it.
    if (notice) {
        notice->added = added;
        notice->kind = kind;
    }
    return true;
}

void zMissed::sendRemoved(int kind)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    PhoneData::writeInt32(out, kind);
    // The message takes two ints; readNotice uses the first as the kind and skips the second, so
    // the kind fills both.
    PhoneData::writeInt32(out, kind);
    QCopChannel::send(ServerChannel, RemoveMessage, data);
}

zMissed::zMissed(const Language &language, int missedCall, int newMessage, Launcher &launcher,
                 RES_ICON_Reader &icons, std::function<void()> clearNoti, QWidget *parent)
    : ZPopup(0, parent, nullptr, true, 0, 0), m_language(language), m_missedCall(missedCall),
      m_newMessage(newMessage), m_launcher(launcher), m_icons(icons),
      m_clearNoti(std::move(clearNoti))
{
    m_list = new ZListBox(QStringLiteral("%R%I%M"), this, 0, 40);
    setTitleIcon(m_icons.getIcon(QStringLiteral("alert_pop"), false));
    // Needs m_list, whose rows it walks; at this point there are none, and CreateDialog adds them
    // with the language already set.
    relabel(language);
    insertChild(m_list, 0);
    connect(m_list, &ZListBox::returnPressed, this, &zMissed::brClicked);
    CreateDialog();
    // Without a registered channel there is no listener, and the popup keeps the flags it was
    // constructed with.
    if (QCopChannel::isRegistered(ServerChannel)) {
        m_listener = new QCopChannel(ServerChannel, this);
        connect(m_listener, &QCopChannel::received, this, &zMissed::NotiNueva);
    }
}

void zMissed::relabel(const Language &language)
{
    m_language = language;
    setSoftkeyText(m_language.text(Texts::Common::MenuSelect),
                   m_language.text(Texts::Common::MenuCancel));
    setTitle(m_language.text(Texts::Notify::Title));
    for (int i = 0; i < m_list->count(); ++i) {
        ZListBoxItem *row = m_list->item(i);
        // Only the text is replaced, found through the row's kind; the icon does not depend on the
        // language.
        row->setSubItem(1, 0, rowText(m_rowKind.value(row)));
    }
}

QString zMissed::rowText(int kind) const
{
    return m_language.text(kind == MissedCallKind ? Texts::Notify::MissedCall
                                                  : Texts::Notify::MissedMessage);
}

void zMissed::addRow(int kind, int index)
{
    const bool call = kind == MissedCallKind;
    auto *row = new ZListBoxItem(m_list, QStringLiteral("%I20%M"));
    row->setPixmap(0, m_icons.getIcon(call ? QStringLiteral("recnt_missed_call_small")
                                           : QStringLiteral("msg_msgemail_unread_small"),
                                      false));
    row->appendSubItem(1, rowText(kind));
    m_list->insertItem(row, index);
    m_rowKind.insert(row, kind);
}

void zMissed::CreateDialog()
{
    m_list->clear();
    // The map is keyed by row pointers, so its entries must not outlast the rows they stand for.
    m_rowKind.clear();
    if (m_missedCall == 1)
        addRow(MissedCallKind, 0);
    if (m_newMessage == 1)
        addRow(NewMessageKind, 1);
}

void zMissed::NotiNueva(const QByteArray &message, const QByteArray &data)
{
    Notice notice;
    if (!readNotice(message, data, &notice))
        return;
    // With both kinds pending, a removal of MissedCallKind sets m_missedCall to 0 and the rebuilt
    // list holds the message row alone. An unknown kind changes neither flag.
    const int value = notice.added ? 1 : 0;
    if (notice.kind == MissedCallKind)
        m_missedCall = value;
    else if (notice.kind == NewMessageKind)
        m_newMessage = value;
    if (m_missedCall == 1 || m_newMessage == 1)
        CreateDialog();
}

void zMissed::brClicked()
{
    const int current = m_list->currentItem();
    ZListBoxItem *row = m_list->item(current);
    if (!row)
        return;
    if (m_rowKind.value(row, NewMessageKind) == MissedCallKind) {
        // The map entry goes first, so the map never names a row the list has given up.
        m_rowKind.remove(row);
        m_list->removeItem(current);
        m_launcher.launchById(Launcher::RecentCallsId);
        sendRemoved(MissedCallKind);
    } else {
        PhoneCommands::startInbox();
        m_rowKind.remove(row);
        m_list->removeItem(current);
        sendRemoved(NewMessageKind);
    }
    if (m_list->count() == 0) {
        // The callback runs here and again inside reject, so it must bear being called twice in a
        // row.
        if (m_clearNoti)
            m_clearNoti();
        reject();
    }
}

// Accepting acts on the current row and does not close the popup by itself; that happens once
// brClicked has emptied the list.
void zMissed::accept()
{
    brClicked();
}

void zMissed::reject()
{
    // Both kinds are reported as removed, whichever rows were shown, so closing the popup
    // dismisses everything at once.
    sendRemoved(MissedCallKind);
    sendRemoved(NewMessageKind);
    if (m_clearNoti)
        m_clearNoti();
    done(Rejected);
}

void zMissed::keyPressEvent(QKeyEvent *event)
{
    // Every key is accepted, including those that do nothing here, so Qt does not pass them on to
    // the parent widget.
    event->accept();
    if (event->key() == PhoneKey::Red || event->key() == PhoneKey::Back)
        reject();
}
