/*
 * Runs a full-screen window modally through a nested event loop: exec() shows it and waits in the
 * loop, while done() hides it, stops the loop and stores the result that exec() returns. The base
 * accept() and reject() both end in done(), and the red and back keys go through reject(). The
 * loop lives on exec()'s stack, so m_loop may be used only while exec() is running.
 */
#include "dialogs/MyBaseDlg.h"

#include "display/DialogLook.h"
#include "platform/application/ZApplication.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/WindowFront.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZPopup.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

namespace {

constexpr int HeaderType = 3;
// Top-level and modal.
constexpr int DialogFlags = 3;

} // namespace

MyBaseDlg::MyBaseDlg(const DesktopContext &desktop)
    : ZKbMainWidget(HeaderType, nullptr, "ZMainWidget", DialogFlags)
    , m_context{desktop.appDir, Language::fromSystem(desktop.appDir), Settings::currentSkin(),
                desktop.phone, desktop.clock, desktop.iconReader}
{
    DialogLook::apply(m_context.currentSkin, m_context.phone);
    setThemeBackground(true);
    if (auto *app = qobject_cast<ZApplication *>(QCoreApplication::instance()))
        connect(app, &ZApplication::signalThemeChange, this, &MyBaseDlg::themeChanged);
}

void MyBaseDlg::themeChanged()
{
    m_context.currentSkin = Settings::currentSkin();
    DialogLook::apply(m_context.currentSkin, m_context.phone);
}

MyBaseDlg::~MyBaseDlg()
{
    // Destroyed while exec() still waits: stopping the loop lets that call return instead of
    // waiting for a done() that can no longer come.
    if (m_loop)
        m_loop->quit();
}

QString MyBaseDlg::text(const TextSetting &id) const
{
    return m_context.language.text(id);
}

void MyBaseDlg::setUpPopup(ZPopup &popup, const TextSetting &left) const
{
    popup.setSoftkeyText(text(left), text(Texts::Common::MenuCancel));
    popup.setTitleIcon(m_context.iconReader.getIcon(QStringLiteral("action_required_pop"), false));
}

void MyBaseDlg::reloadLanguage()
{
    m_context.language.reload(m_context.appDir);
}

ZListBox *MyBaseDlg::setUpList(ZListBox *list)
{
    if (!list)
        list = new ZListBox(QStringLiteral("%I%M"), this, 0, 40);
    list->setFixedWidth(ScreenWidth);
    setContentWidget(list);
    // Focus given to the dialog, as exec() does, lands on the list.
    setFocusProxy(list);
    return list;
}

ZSoftKey *MyBaseDlg::setUpSoftKeys(const QString &left, const char *leftSlot,
                                   const QString &right, const char *rightSlot)
{
    auto *bar = new ZSoftKey("CST_2A", this, this);
    bar->setText(ZSoftKey::LEFT, left);
    bar->setText(ZSoftKey::RIGHT, right);
    if (leftSlot)
        bar->setClickedSlot(ZSoftKey::LEFT, this, leftSlot);
    if (rightSlot)
        bar->setClickedSlot(ZSoftKey::RIGHT, this, rightSlot);
    setCSTWidget(bar);
    return bar;
}

int MyBaseDlg::exec()
{
    if (m_inLoop)
        return Rejected;
    // Clears an earlier run's result, so a loop that ends without done() counts as rejected.
    m_result = Rejected;
    // Over the phone's screen, wherever the desktop's window is.
    if (QWidget *screen = MainScreen::widget(); screen && screen != this)
        move(screen->pos());
    show();
    raiseWindow(this);
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);

    QEventLoop loop;
    QPointer<MyBaseDlg> alive(this);
    m_loop = &loop;
    m_inLoop = true;
    loop.exec(QEventLoop::DialogExec);
    // The dialog may have been deleted inside the loop; from here no member may be touched, so
    // this check precedes the resets below.
    if (!alive)
        return Rejected;
    m_loop = nullptr;
    m_inLoop = false;
    return m_result;
}

void MyBaseDlg::done(int result)
{
    hide();
    if (m_inLoop) {
        m_inLoop = false;
        m_loop->quit();
    }
    // Setting the result after quit() is in time: quit() only asks the loop to stop, and exec()
    // resumes once this call has returned.
    m_result = result;
    if (MainScreen::widget() == this)
        QApplication::quit();
}

void MyBaseDlg::accept()
{
    done(Accepted);
}

void MyBaseDlg::reject()
{
    done(Rejected);
}

void MyBaseDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == PhoneKey::Red || event->key() == PhoneKey::Back) {
        reject();
        return;
    }
    event->ignore();
}
