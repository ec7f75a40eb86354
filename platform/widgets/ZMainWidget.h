#pragma once

// platform/widgets: the phone's widgets and popups on Qt Widgets, with the phone's key codes.

#include "platform/widgets/FocusReturn.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ZSoftKey;

// The phone's full-screen application window, 240 x 320: a header of height H
// at the top and a soft-key bar of height S at the bottom stand over one
// full-screen background picture, which shows through both and through every
// transparent widget of the content area between them.
//
//   y = 0        header (H)
//   y = H        content area, 240 x (320 - H - S)
//   y = 320 - S  soft-key bar (S)
//
// A modal one (a dialog) gives the keyboard back to the window underneath
// when it is hidden.
class ZMainWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ScreenWidth = 240;
    static constexpr int ScreenHeight = 320;
    static constexpr int DefaultHeaderHeight = 20;
    static constexpr int SoftKeyHeight = 30;
    static constexpr QSize ScreenSize{ScreenWidth, ScreenHeight};
    // Flag bit that makes the window modal (dialogs pass 3).
    static constexpr int ModalFlag = 0x2;

    explicit ZMainWidget(int headerType = 0, QWidget *parent = nullptr,
                         const char *name = "ZMainWidget", int flags = 0);
    ~ZMainWidget() override;

    int headerType() const { return m_headerType; }
    int headerSize() const { return m_headerHeight; }
    void setHeaderSize(int height);
    int softKeySize() const { return SoftKeyHeight; }
    // The content area in window coordinates: (0, H, 240, 320 - H - S). A
    // bigger content widget is cut off at the soft keys.
    QRect contentRect() const;

    // The title shown in the header (also the window title).
    void setMainWidgetTitle(const QString &title);
    QString getMainWidgetTitle() const;

    // The widget that fills the content area; a previous one is hidden.
    void setContentWidget(QWidget *widget);
    QWidget *getContentWidget() const;

    // The bar at the bottom; a previous bar is hidden and left to its owner.
    void setCSTWidget(QWidget *bar);
    QWidget *getCSTWidget() const;
    void setSoftKey(ZSoftKey *bar);
    ZSoftKey *getSoftKey() const;

    // Full-screen background, drawn from the window's top-left corner;
    // opacity in percent. The mode is kept for whoever asks. A picture of the
    // screen's size is kept as it is; any other is scaled in proportion to
    // cover the screen and centred on it, so whatever is drawn at a screen
    // position over the background lands on it.
    void setScreenFSBA(const QPixmap &picture, int opacity = 100, int mode = 5);
    QPixmap getScreenFSBA() const { return m_background; }
    int screenFSBAOpacity() const { return m_backgroundOpacity; }
    int screenFSBAMode() const { return m_backgroundMode; }

    // Shows the installed theme look's background (ThemeLook) in place of
    // the window's own, and follows it when the look changes.
    void setThemeBackground(bool on);
    bool hasThemeBackground() const { return m_themeBackground; }

    // Full-screen mode hides the header and the soft-key bar; the content
    // area stays where it is. Either way the window is redrawn.
    void setFullScreenMode(bool on, bool repaintNow = true);
    bool isFullScreenMode() const { return m_fullScreen; }

protected:
    // The background is painted here rather than in paintEvent, so that a
    // subclass overriding paintEvent still gets it.
    bool event(QEvent *event) override;

private:
    void relayout();

    int m_headerType;
    int m_headerHeight = DefaultHeaderHeight;
    QWidget *m_header = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_bar;
    QPixmap m_background;
    int m_backgroundOpacity = 100;
    int m_backgroundMode = 5;
    bool m_fullScreen = false;
    bool m_themeBackground = false;
    // A modal window (a dialog) gives the keyboard back when it is hidden.
    FocusReturn m_focusReturn;
};
