#pragma once

#include "platform/widgets/ZOptionsMenu.h"

#include <QMetaObject>
#include <QPointer>
#include <QColor>
#include <QWidget>

// The two-key bar at the bottom of a main window. Each key shows a text and,
// when clicked (its soft key pressed, or the bar tapped on its half), opens
// its options menu if it has one, otherwise runs its clicked slot. While a
// menu is open the keys read the "menu shown" texts (select, cancel); when it
// closes, the key that owns it takes the "menu hidden" text, if one was set.
class ZSoftKey : public QWidget
{
    Q_OBJECT
public:
    enum Key { LEFT = 0, RIGHT = 1 };

    explicit ZSoftKey(const char *layout = nullptr, QWidget *parent = nullptr,
                      QObject *owner = nullptr);

    QString layoutName() const { return m_layout; }
    QObject *owner() const { return m_owner; }

    // Priority is accepted for the platform's call shape; one text per key.
    void setText(int which, const QString &text, int priority = 0);
    QString text(int which) const;
    // What the key shows now (the menu texts while a menu is open).
    QString shownText(int which) const;
    // That text as drawn: cut with "…" when it does not fit the room the
    // other key leaves (each keeps at least half of the bar).
    QString drawnText(int which) const;
    // Pixels from the bar's ends to its texts, and at least between them.
    static constexpr int TextMargin = 8;
    static constexpr int TextGap = 8;
    // The keys' texts, on the bar's own dark shade.
    QColor textColor() const { return Qt::white; }

    void setTextForOptMenuShow(const QString &left, const QString &right);
    void setTextForOptMenuHide(const QString &text);

    void setOptMenu(int which, ZOptionsMenu *menu);
    ZOptionsMenu *optMenu(int which) const;

    // receiver's member is a SLOT() text; it replaces the key's earlier slot.
    bool setClickedSlot(int which, const QObject *receiver, const char *member);

    // Clicks the key.
    void click(int which);

    bool isMenuOpen() const { return m_openMenu; }

signals:
    void leftClicked();
    void rightClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static bool valid(int which) { return which == LEFT || which == RIGHT; }
    int textRoom(int which) const;
    void menuShown(ZOptionsMenu *menu);
    void menuHidden(ZOptionsMenu *menu);

    QString m_layout;
    QPointer<QObject> m_owner;
    QString m_text[2];
    QPointer<ZOptionsMenu> m_menu[2];
    QMetaObject::Connection m_slot[2];
    QString m_showText[2];
    QString m_hideText;
    bool m_hasHideText = false;
    QPointer<ZOptionsMenu> m_openMenu;
};
