#pragma once

#include "platform/widgets/FocusReturn.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class QLabel;
class QVBoxLayout;
class ZSoftKey;

// A small modal window over the lower part of the phone's screen: a title bar
// with an icon, an instruction text, the child widgets inserted into it, and
// its own two soft keys. The left soft key runs accept(), the right one
// reject(); both are virtual, so a popup of its own kind decides what they do.
// The soft keys reach the popup before its keyPressEvent, whichever child has
// the focus. exec() shows the popup and runs a nested event loop until the
// popup is hidden, and returns the result. Once hidden, the popup gives the
// keyboard back to the window underneath.
class ZPopup : public QWidget
{
    Q_OBJECT
public:
    enum Result { Rejected = 0, Accepted = 1 };

    // type: kept for whoever asks. With a parent the popup stays over the
    // parent's window; without one, over the application's main window.
    explicit ZPopup(int type = 0, QWidget *parent = nullptr, const char *name = nullptr,
                    bool modal = true, int reserved = 0, int flags = 0);
    ~ZPopup() override;

    int popupType() const { return m_type; }

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setTitleIcon(const QPixmap &icon);
    QPixmap titleIcon() const { return m_titleIcon; }

    // A text line under the title (the typed number of the dial popup).
    void setInstructText(const QString &text);
    QString instructText() const;
    // The line as drawn at its width: a text that cannot wrap and does not
    // fit keeps its end ("…" + the end of a long number).
    QString instructShownText() const;
    void setInstructFont(const QFont &font);
    void setInstructTextColor(const QColor &colour);

    void setSoftkeyText(const QString &left, const QString &right);
    void setSoftkeyTextLeft(const QString &text);
    void setSoftkeyTextRight(const QString &text);
    QString softkeyText(int which) const;
    ZSoftKey *softKey() const { return m_softKey; }

    // Puts the widget into the popup's body at position index among the
    // inserted children (-1: last). The popup becomes its parent.
    void insertChild(QWidget *child, int index = -1);
    void removeChild(QWidget *child);

    // Shows the popup and waits until it is hidden. A popup already running
    // returns Rejected at once.
    int exec();
    bool isRunning() const { return m_loop != nullptr; }
    int result() const { return m_result; }
    void setResult(int result) { m_result = result; }

    // Shows the popup without waiting (a notice).
    void showPopup();

    // The rectangle (global) the popup covers the bottom of: its parent's
    // window, the application's main window, or the phone-sized corner of the
    // screen.
    QRect screenArea() const;
    // How far below the top of its screen area the popup stands (0 for any
    // other widget): where the theme's background lies under it.
    static int screenTop(const QWidget *popup);
    // The colour for a text of a popup's body drawn in widget: wanted where it
    // reads on every row of the body behind the widget, else the theme's text
    // colour where that does, else white or black, whichever reads better.
    static QColor bodyTextColour(const QWidget *widget, const QColor &wanted);

signals:
    // The popup was ended by done() (accept, reject) with this result.
    void finished(int result);

public slots:
    virtual void accept();
    virtual void reject();
    // Ends the popup with the result: hides it, which ends a running exec().
    void done(int result);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QWidget *body() const { return m_body; }

private:
    void fitToScreen();
    void updateSoftKeyBar();
    void updateTitleBar();

    int m_type;
    bool m_modal;
    QString m_title;
    QPixmap m_titleIcon;
    QWidget *m_titleBar = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QLabel *m_instruct = nullptr;
    bool m_instructUsed = false;
    QList<QPointer<QWidget>> m_children;
    ZSoftKey *m_softKey = nullptr;
    QEventLoop *m_loop = nullptr;
    int m_result = Rejected;
    bool m_fitting = false;
    FocusReturn m_focusReturn;
};
