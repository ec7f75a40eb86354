#pragma once

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

// A text on a transparent background, optionally outlined so that it reads on
// any wallpaper. Text that does not fit the width (or the number of lines)
// is cut at its end, where the truncation marker ("…" unless set) shows it,
// so a centred or right-aligned text never loses its start.
// A label given a width or height of 0 grows that side to its text, and keeps
// doing so as the text changes, until it is given a size again.
class ZLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ZLabel(QWidget *parent = nullptr, const char *name = nullptr, int flags = 0,
                    int classId = 85);
    explicit ZLabel(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
                    int flags = 0, int classId = 85);

    int classId() const { return m_classId; }

    void setText(const QString &text);
    QString text() const { return m_text; }

    // Qt alignment flags; without a vertical flag the text sits at the top.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    // Outline on: the text in textColor with a one-pixel ring of outlineColor.
    void setOutline(bool on, const QColor &outlineColor, const QColor &textColor);
    bool hasOutline() const { return m_outline; }
    QColor outlineColor() const { return m_outlineColor; }

    void setFontColor(const QColor &color);
    QColor fontColor() const { return m_textColor; }

    void setFontPixelSize(int pixels);

    // Shown at the end of text that had to be cut ("…" by default); empty:
    // cut plainly at the label's edges.
    void setTruncationMarker(const QString &marker);
    QString truncationMarker() const { return m_marker; }
    static QString defaultTruncationMarker() { return QString(QChar(0x2026)); }

    // At most this many lines, words wrapped to the width; 1 (the default)
    // keeps each text on one line; 0 takes as many lines as the height holds.
    void setLines(int lines);
    int lines() const { return m_lines; }
    // Extra pixels between lines.
    void setLeading(int pixels);
    int leading() const { return m_leading; }

    // The lines as drawn at the current size, after wrapping and cutting.
    QStringList shownLines() const;
    // The part of the label that its parents up to the window leave in
    // sight, in the label's own coordinates; empty when none is.
    QRect seenRect() const;
    // The shown lines as far as they are in sight: lines wholly outside it
    // left out, and of the others the characters of which some part is in it.
    QStringList seenLines() const;
    // Where those lines are drawn, outline included, in the label's own
    // coordinates: whatever lies outside the label is cut off. Empty without text.
    QRect textRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int margin() const { return m_outline ? 1 : 0; }
    // Left edge of a line of this advance, top of a block of this height.
    int lineLeft(int advance) const;
    int blockTop(int block) const;
    QStringList layoutLines(int width, int height) const;
    QSize textSize() const;
    void syncAutoSize();
    void contentChanged();
    void render();

    int m_classId;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_outline = false;
    QColor m_outlineColor = Qt::white;
    QColor m_textColor = Qt::black;
    QString m_marker = defaultTruncationMarker();
    int m_lines = 1;
    int m_leading = 0;

    // Sides that follow the text, and the size this label last gave itself
    // (any other size was set from outside and decides the sides anew).
    bool m_autoWidth = false;
    bool m_autoHeight = false;
    QSize m_ownSize;
    bool m_resizing = false;

    QPixmap m_cache;
    bool m_cacheValid = false;
};
