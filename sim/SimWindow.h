#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class PhoneWindows;
class QLabel;
class ScreenView;
class ZMainWidget;

// The simulator's window: the phone's screen (ScreenView) and, unless it is
// left out, the side panel beside it. Keys typed on it go to the phone, as
// its keypad; with Ctrl they are the window's own: Ctrl + and Ctrl - zoom,
// Ctrl+S saves the phone's screen as a numbered PNG in the current folder.
class SimWindow : public QWidget
{
    Q_OBJECT
public:
    // panel: nullptr for a window with the screen only.
    SimWindow(ZMainWidget *desktop, PhoneWindows &windows, QWidget *panel, int scale,
              QWidget *parent = nullptr);

    // Called when the window is closed, before the simulator quits.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // One JSON line per named widget of the window, placed in its coordinates.
    QStringList dump() const;

    void zoom(int step);
    void savePicture();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool windowKey(QKeyEvent *event);
    QWidget *controls();

    QPointer<ZMainWidget> m_desktop;
    PhoneWindows &m_windows;
    ScreenView *m_view = nullptr;
    QLabel *m_saved = nullptr;
    std::function<void()> m_onClose;
};
