#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class PhoneWindows;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class ScreenView;
class ZMainWidget;

// The simulator's window: the phone's screen (ScreenView) and, unless it is
// left out, the side panel beside it with the window's controls and the log
// of what the simulator says. Keys typed on it go to the phone, as its
// keypad, except while a control of the panel has the keyboard (the Signal
// box being typed in); with Ctrl they are the window's own: Ctrl + and Ctrl -
// zoom, Ctrl+S saves the phone's screen as a numbered PNG in the current
// folder. The window takes any size: the screen is drawn at the largest
// whole-number scale that fits.
class SimWindow : public QWidget
{
    Q_OBJECT
public:
    // panel: nullptr for a window with the screen only. scale: 0 for the
    // largest that fits the PC's screen.
    SimWindow(ZMainWidget *desktop, PhoneWindows &windows, QWidget *panel, int scale,
              QWidget *parent = nullptr);
    ~SimWindow() override;

    // Called when the window is closed, before the simulator quits.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // One JSON line per named widget of the window, placed in its coordinates.
    QStringList dump() const;

    // One step up or down, within 1 and the largest scale that fits the screen.
    void zoom(int step);
    void savePicture();
    // The largest scale at which the window fits the PC's screen.
    int largestScale() const;
    // The panel's control that has the keyboard, if one has.
    QWidget *keyboardControl() const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool windowKey(QKeyEvent *event);
    QWidget *controls();
    QWidget *logPane();
    void setScale(int scale);
    void scaleShown(int scale);
    void showHelp();

    QPointer<ZMainWidget> m_desktop;
    PhoneWindows &m_windows;
    ScreenView *m_view = nullptr;
    QLabel *m_saved = nullptr;
    QLabel *m_zoom = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPointer<QDialog> m_help;
    std::function<void()> m_onClose;
    int m_said = 0; // the scale the console was told of
};
