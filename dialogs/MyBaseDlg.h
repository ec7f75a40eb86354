#pragma once

#include "desktop/DesktopContext.h"
#include "platform/widgets/ZKbMainWidget.h"

#include <QPointer>

class QEventLoop;
class ZListBox;
class ZPopup;
class ZSoftKey;
struct TextSetting;

// The frame of the desktop's full-screen dialogs and of its main menu: a phone
// main window that runs like a modal dialog. exec() puts it in front and
// returns only after done(); meanwhile every other event (the desktop's
// timers, QCop messages) is still delivered. The red key (0x1031) and the back
// key (0x1046) close it through reject().
//
// A settings dialog builds its screen in its constructor:
//
//   ZWall::ZWall(const DesktopContext &desktop) : MyBaseDlg(desktop)
//   {
//       setMainWidgetTitle(text(Texts::Screen::Wall));
//       ZListBox *list = setUpList();          // the content, 240 px wide
//       list->sort(false);
//       ...insert the rows...
//       connect(list, &ZListBox::returnPressed, this, &ZWall::brClicked);
//       setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(brClicked()),
//                     text(Texts::Common::MenuBack), SLOT(slot_cancel()));
//   }
//
// and overrides accept() (the select action) and keyPressEvent() where it
// needs to. Its opener runs it and destroys it as soon as exec() returns:
//
//   QCoreApplication::processEvents();
//   {
//       ZWall dialog(context);
//       dialog.exec();
//   }
//   ...refresh what the opener shows...
class MyBaseDlg : public ZKbMainWidget
{
    Q_OBJECT
public:
    enum Result { Rejected = 0, Accepted = 1 };

    // The dialog takes the desktop's services and the program's folder, and
    // picks the language and theme afresh, so a change shows in the next
    // dialog opened. It wears the theme's look (DialogLook) and follows a
    // theme change while it is open.
    explicit MyBaseDlg(const DesktopContext &desktop);
    ~MyBaseDlg() override;

    // Shows the dialog and waits until done() ends it; returns its result.
    // A dialog already running returns Rejected at once.
    int exec();
    bool isRunning() const { return m_inLoop; }
    int result() const { return m_result; }

    const DesktopContext &context() const { return m_context; }
    // A display text of the dialog's language.
    QString text(const TextSetting &id) const;

public slots:
    // Hides the dialog, ends its exec() with the result and, when the dialog
    // is the application's screen, quits the application.
    virtual void done(int result);
    virtual void accept();
    virtual void reject();

protected:
    // Makes the list the dialog's content, 240 px wide, with the keyboard
    // while the dialog is open. Without a list, a plain one ("%I%M") is made.
    ZListBox *setUpList(ZListBox *list = nullptr);
    // The two-key bar: each key's text and the dialog's slot it runs
    // (a SLOT() text; null for none).
    ZSoftKey *setUpSoftKeys(const QString &left, const char *leftSlot, const QString &right,
                            const char *rightSlot);

    // A platform popup opened from the dialog: its soft keys read the left
    // text and Cancel in the dialog's language, like every other soft key,
    // and its title shows the theme's icon of a popup that asks something.
    void setUpPopup(ZPopup &popup, const TextSetting &left) const;

    // Picks the language file again (after the phone's language changed).
    void reloadLanguage();

protected slots:
    // The phone's theme changed: the dialog takes the new theme's look.
    virtual void themeChanged();

protected:

    // 0x1031 and 0x1046 reject; other keys are left alone.
    void keyPressEvent(QKeyEvent *event) override;

private:
    DesktopContext m_context;
    bool m_inLoop = false;
    int m_result = Rejected;
    QEventLoop *m_loop = nullptr;
};
