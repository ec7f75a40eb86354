#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class ZListBox;

// One row of a ZListBox. Its format lists the row's cells from left to right,
// each "%" + a letter + an optional width in pixels:
//   %I  a picture            %M  a text field (one or more lines)
//   %R  a radio mark         %C  a check box
// "%R%I20%M" is a radio mark, a 20-pixel picture cell and a text that takes
// the rest of the row. Cells are counted from 0 in format order, so in that
// format the picture is element 1 and the text element 2. A cell pushed past
// the right edge (a "%M240" after a picture) is not drawn but keeps its data.
class ZListBoxItem
{
public:
    // An empty format takes the list's format when the row is inserted.
    explicit ZListBoxItem(ZListBox *container = nullptr, const QString &format = QString());
    virtual ~ZListBoxItem();

    ZListBoxItem(const ZListBoxItem &) = delete;
    ZListBoxItem &operator=(const ZListBoxItem &) = delete;

    QString format() const { return m_format; }
    // The list the row is in (or was made for).
    ZListBox *listBox() const { return m_list; }
    int elementCount() const { return int(m_cells.size()); }

    // Picture of a %I cell (or a small picture before a text cell's first line).
    void setPixmap(int element, const QPixmap &pixmap);
    QPixmap pixmap(int element) const;

    // Lines of a text cell; the pixmap, if any, is drawn before that line.
    void appendSubItem(int element, const QString &text, bool richText = false,
                       const QPixmap &pixmap = QPixmap());
    void setSubItem(int element, int line, const QString &text, bool richText = false,
                    const QPixmap &pixmap = QPixmap());
    QString getSubItemText(int element, int line = 0, bool plain = true) const;
    int subItemCount(int element) const;

    // The first line of the first text cell.
    QString text() const;
    // Every line of the first text cell.
    QStringList textLines() const;

    // A row with a %R or %C cell can be checked.
    bool isCheckable() const;
    bool isRadio() const;
    bool isChecked() const { return m_checked; }
    void setChecked(bool on);

    // Pixel height of the row at the list's font.
    int height() const;

private:
    friend class ZListBox;

    struct Line
    {
        QString text;
        QPixmap pixmap;
    };
    struct Cell
    {
        char kind = 'M';
        int width = -1; // -1: natural (pictures) or the rest (texts)
        QPixmap pixmap;
        QList<Line> lines;
    };

    void setFormat(const QString &format);
    int measureHeight() const;
    Cell *cell(int element);
    const Cell *cell(int element) const;
    void changed();

    QString m_format;
    QList<Cell> m_cells;
    ZListBox *m_list = nullptr;
    bool m_inserted = false;
    bool m_checked = false;
    // Pixel height, measured once until the row or the list's font changes.
    mutable int m_height = -1;
};

// A list of rows for the keypad: Up and Down move the current row (stopping at
// the ends), the centre key chooses it (emits returnPressed, after checking a
// radio row or toggling a check row). Keys it has no use for go on to its
// parent. The list owns its rows.
class ZListBox : public QWidget
{
    Q_OBJECT
public:
    explicit ZListBox(const QString &format = QString(), QWidget *parent = nullptr,
                      int flags = 0, int classId = 40);
    ~ZListBox() override;

    int classId() const { return m_classId; }
    QString format() const { return m_format; }

    // Takes the row; index -1 (or past the end) appends. With autoHighlight the
    // first row inserted into an empty list becomes current.
    void insertItem(ZListBoxItem *item, int index = -1, bool autoHighlight = true);
    // A row of the list's own format holding one text line.
    void insertItem(const QString &text, int index = -1);
    // Takes the rows, in order, as one change: a folder of thousands of
    // entries fills the list at once. With autoHighlight the first row
    // becomes current when the list was empty.
    void insertItems(const QList<ZListBoxItem *> &items, int index = -1,
                     bool autoHighlight = true);
    // Deletes the row.
    void removeItem(int index);
    // Gives the row back to the caller, out of the list.
    ZListBoxItem *takeItem(int index);
    void clear();
    void moveItem(int from, int to);
    // Orders the rows by text now; later rows are not sorted in.
    void sort(bool ascending = true);

    int count() const { return int(m_items.size()); }
    ZListBoxItem *item(int index) const;
    int index(const ZListBoxItem *item) const;
    QString text(int index) const;

    // -1 when there is no current row.
    int currentItem() const { return m_current; }
    ZListBoxItem *currentListItem() const { return item(m_current); }
    // The row is also scrolled into view.
    void setCurrentItem(int index, bool notify = false);

    // Checking a radio row unchecks the other radio rows.
    void checkItem(int index, bool on);
    bool itemChecked(int index) const;
    int getCheckedItemIndex() const;

    // Index of the first row shown at the top.
    int topItem() const;
    QSize sizeHint() const override;

signals:
    void returnPressed(ZListBoxItem *item);
    void highlighted(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ZListBoxItem;

    // Height of one text line at the list's font.
    int lineHeight() const;
    int rowTop(int index) const;
    int rowAt(int y) const;
    void ensureVisible(int index);
    // The first row top (in the rows' own coordinates) at or below pixels:
    // the view scrolls from row to row, so its top row shows whole.
    int rowStartFrom(int pixels) const;
    void rowsChanged();
    void choose();
    void paintRow(QPainter &p, const ZListBoxItem &item, const QRect &row, bool current) const;

    int m_classId;
    QString m_format;
    QList<ZListBoxItem *> m_items;
    // Sum of the rows' heights.
    int m_totalHeight = 0;
    mutable int m_lineHeight = -1;
    int m_current = -1;
    int m_scroll = 0; // pixels scrolled off the top
    int m_pressedRow = -1;
    bool m_pressedOnCurrent = false;
};
