#pragma once

#include <QList>
#include <QMetaMethod>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The options menu that a soft key opens: a popup list of items (16 x 16 icon
// and text) just above the soft-key bar. Up and Down move the highlight
// (wrapping, skipping disabled items), the centre key or the left soft key
// chooses, the right soft key, the red key, the back key and the clear key
// close it. Choosing closes the menu first, then runs the item's slot.
class ZOptionsMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int IconSize = 16;

    // An empty rectangle sizes the menu to its items; a valid one gives its
    // size. The menu opens above its parent widget (the soft-key bar).
    explicit ZOptionsMenu(const QRect &rect = QRect(), QWidget *parent = nullptr,
                          const char *name = nullptr, int flags = 0, int classId = 54);

    int classId() const { return m_classId; }

    // Adds an item at index (-1: at the end) with the given id (-1: the first
    // unused id from 0); returns the id, or -1 when the id is taken.
    int insertItem(const QString &text, ZOptionsMenu *submenu = nullptr,
                   const QPixmap &icon = QPixmap(), bool enabled = true, int id = -1,
                   int index = -1);
    bool changeItem(int id, const QString &text, const QPixmap &icon);
    bool changeItem(int id, const QString &text);
    bool removeItem(int id);
    void clear();

    // Runs receiver's member (a SLOT() text, taking no argument or the item's
    // id as an int) when the item is chosen; replaces an earlier one.
    bool connectItem(int id, const QObject *receiver, const char *member);
    bool disconnectItem(int id);

    void setItemEnabled(int id, bool enabled);
    bool isItemEnabled(int id) const;

    int count() const { return int(m_items.size()); }
    int idAt(int index) const;
    int indexOf(int id) const;
    QString text(int id) const;
    // The item's text as drawn at the menu's width: cut with "…" when it
    // does not fit.
    QString drawnText(int id) const;
    QPixmap pixmap(int id) const;
    ZOptionsMenu *submenu(int id) const;

    // Extra pixels given to every row.
    void setItemSpacing(int pixels);
    int itemSpacing() const { return m_spacing; }

    // The highlighted item's id (-1 for none).
    int currentItem() const;
    void setCurrentItem(int id);

    // Opens above the parent widget, left-aligned with it, with the first
    // enabled item highlighted.
    void popup();
    // Opens with its bottom-left corner at the global point.
    void popupAt(const QPoint &bottomLeft);

    // Chooses the item as the user would: closes the menu and runs its slot
    // (or opens its submenu). Disabled items do nothing.
    void activateItem(int id);

    QSize sizeHint() const override;

signals:
    void activated(int id);
    void aboutToShow();
    void aboutToHide();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Item
    {
        int id = -1;
        QString text;
        QPixmap icon;
        bool enabled = true;
        QPointer<ZOptionsMenu> submenu;
        QPointer<QObject> receiver;
        QMetaMethod method;
    };

    int rowHeight() const;
    QRect textBox(const QRect &row) const;
    int rowAt(const QPoint &pos) const;
    void moveHighlight(int step);
    void resizeToItems();

    int m_classId;
    QSize m_fixedSize;
    QList<Item> m_items;
    int m_spacing = 0;
    int m_current = -1; // index
};
