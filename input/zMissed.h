#pragma once

#include "platform/widgets/ZPopup.h"
#include "settings/Language.h"

#include <QHash>
#include <QPointer>
#include <functional>

class Launcher;
class QCopChannel;
class RES_ICON_Reader;
class ZListBox;
class ZListBoxItem;

// The notices popup: one row for missed calls, one for unread messages.
// Choosing a row opens the recent-calls application or the inbox tool and
// tells the notification server the notice was seen; closing it tells the
// server both were. While open it follows the server on "UNS/Server".
class zMissed : public ZPopup
{
    Q_OBJECT
public:
    static constexpr int MissedCallKind = 0;
    static constexpr int NewMessageKind = 3;

    // A notification-server message as the desktop and the popup read it.
    struct Notice
    {
        bool added = false; // "addItem(int,...)"; otherwise "removeItem(int,int)"
        int kind = -1;
    };
    // False for other messages and for data too short to hold the two ints.
    static bool readNotice(const QByteArray &message, const QByteArray &data, Notice *notice);
    // "removeItem(int,int)" with kind, kind on "UNS/Server".
    static void sendRemoved(int kind);

    // The texts in another language, the rows and the cursor kept.
    void relabel(const Language &language);

    // clearNoti: the desktop's slot that clears its own notice flags.
    zMissed(const Language &language, int missedCall, int newMessage, Launcher &launcher,
            RES_ICON_Reader &icons, std::function<void()> clearNoti, QWidget *parent = nullptr);

    ZListBox *listBox() const { return m_list; }
    int missedCallFlag() const { return m_missedCall; }
    int newMessageFlag() const { return m_newMessage; }
    bool isListening() const { return m_listener != nullptr; }

public slots:
    void accept() override;
    void reject() override;
    // Rows for the flags that are set.
    void CreateDialog();
    // Acts on the current row.
    void brClicked();
    void NotiNueva(const QByteArray &message, const QByteArray &data);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addRow(int kind, int index);
    QString rowText(int kind) const;

    Language m_language;
    int m_missedCall;
    int m_newMessage;
    Launcher &m_launcher;
    RES_ICON_Reader &m_icons;
    std::function<void()> m_clearNoti;
    ZListBox *m_list = nullptr;
    QCopChannel *m_listener = nullptr;
    // Which notice each row stands for; texts may be alike or empty.
    QHash<const ZListBoxItem *, int> m_rowKind;
};
