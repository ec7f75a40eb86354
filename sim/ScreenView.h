#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class ZMainWidget;

// The phone's screen in the simulator's window: what SimScreen::capture
// composes of the phone's windows, each phone pixel drawn as a square of
// scale × scale PC pixels. It is composed again only after a phone window
// changed (scheduleCapture), so a quiet phone costs nothing.
class ScreenView : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenView(ZMainWidget *desktop, int scale, QWidget *parent = nullptr);

    int scale() const { return m_scale; }
    // Clamped to 1..SimOptions::MaxScale.
    void setScale(int scale);

public slots:
    void scheduleCapture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void capture();

    QPointer<ZMainWidget> m_desktop;
    QImage m_picture;
    int m_scale = 1;
    bool m_capturePending = false;
};
