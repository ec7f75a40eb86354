#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class ZMainWidget;

// The phone's screen in the simulator's window: what SimScreen::capture
// composes of the phone's windows, each phone pixel drawn as a square of
// scale × scale PC pixels. The scale is the largest whole number at which the
// screen fits the view, so the window can take any size; the view asks for
// the room of its preferred scale. It is composed again only after a phone
// window changed (scheduleCapture), so a quiet phone costs nothing.
class ScreenView : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenView(ZMainWidget *desktop, int preferredScale, QWidget *parent = nullptr);

    // The scale drawn now.
    int scale() const { return m_scale; }
    int preferredScale() const { return m_preferred; }
    // Clamped to 1..SimOptions::MaxScale; the view asks for its room.
    void setPreferredScale(int scale);
    // The phone's screen in pixels.
    QSize phoneSize() const;
    // Where the phone's screen is drawn in the view.
    QRect screenRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shows another phone window as the screen (a new desktop).
    void setDesktop(ZMainWidget *desktop);

public slots:
    void scheduleCapture();

signals:
    void scaleChanged(int scale);
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void capture();
    void fitScale();

    QPointer<ZMainWidget> m_desktop;
    QImage m_picture;
    int m_preferred = 1;
    int m_scale = 1;
    bool m_capturePending = false;
};
