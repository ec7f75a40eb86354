#pragma once

#include <QWidget>

// The content area's canvas: children sit at absolute positions and are
// clipped to the panel, so a child moved to (321, 321) is off the 240 x 320
// screen. The panel draws nothing itself; the window's background shows.
class ZScrollPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ZScrollPanel(QWidget *parent = nullptr, const char *name = nullptr, int flags = 0,
                          int classId = 4);

    int classId() const { return m_classId; }

    // Makes the widget a child of the panel at (x, y) and shows it.
    void addChild(QWidget *child, int x, int y);
    // Places a child at (x, y); a widget not yet in the panel is added.
    void moveChild(QWidget *child, int x, int y);

private:
    int m_classId;
};
