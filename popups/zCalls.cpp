/*
 * Edits and dials the number kept in the shared PopupState. prepare() sets the look and start()
 * the first digits; key presses then change m_state.dialNumber and redraw it through showNumber().
 * accept() and reject() both run the cancelCall hook before done() ends the popup. The number
 * stays in the state afterwards.
 */
#include "popups/zCalls.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/phone/PhoneServices.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

const QString ImeiCode = QStringLiteral("*#06#");
const QString VersionsCode = QStringLiteral("*#5317#");

} // namespace

zCalls::zCalls(PopupState &state, PhoneServices &phone, RES_ICON_Reader &icons,
               PopupHooks hooks, QWidget *parent)
    : ZPopup(0, parent, nullptr, true, 0, 0), m_state(state), m_phone(phone), m_icons(icons),
      m_hooks(std::move(hooks))
{
}

void zCalls::prepare(const Language &language)
{
    const int colour = Settings::dialTextColour(Settings::currentSkin());
    m_state.popupLanguage = language;
    setTitleIcon(m_icons.getIcon(QStringLiteral("call_enter_thb"), false));
    QFont font;
    font.setPixelSize(30);
    setInstructFont(font);
    // The mask keeps the low 24 bits, red, green and blue: a stored -1 becomes 0xffffff, white.
    setInstructTextColor(QColor(QRgb(colour & 0xffffff)));
    relabel(language);
    QApplication::processEvents();
}

void zCalls::relabel(const Language &language)
{
    m_state.popupLanguage = language;
    setSoftkeyText(language.text(Texts::Calls::Call), language.text(Texts::Calls::Cancel));
    setTitle(language.text(Texts::Calls::Dial));
}

void zCalls::start(const QString &typed)
{
    setInstructText(QString());
    m_state.dialNumber = typed;
    showNumber();
}

void zCalls::showNumber()
{
    setInstructText(m_state.dialNumber);
}

void zCalls::accept()
{
    m_phone.makeCall(m_state.dialNumber.toLatin1());
    // Leaving through reject() runs the hook after a call too, and done() gets Rejected either
    // way.
    reject();
}

void zCalls::reject()
{
    // Calling an empty std::function throws, so a hook that was not set is skipped.
    if (m_hooks.cancelCall)
        m_hooks.cancelCall();
    done(Rejected);
}

void zCalls::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const int k = event->key();
    if (PhoneKey::isDialKey(k)) {
        // The key code of a dial key is used as its character code.
        m_state.dialNumber.append(QChar(k));
        showNumber();
        QApplication::processEvents();
    } else if (k >= 0 && k <= PhoneKey::Star) {
        showNumber();
        QApplication::processEvents();
    } else if (k == PhoneKey::Call || k == PhoneKey::SoftLeft) {
        accept();
    } else if (k == PhoneKey::Clear) {
        m_state.dialNumber.chop(1);
        showNumber();
        QApplication::processEvents();
        // Tested after the chop: Clear turns "12" into "1" and stays, then "1" into "" and closes.
        // On an already empty number chop() does nothing and the popup closes at once.
        if (m_state.dialNumber.isEmpty())
            reject();
    } else if (k == PhoneKey::Red || k == PhoneKey::SoftRight || k == PhoneKey::Back) {
        reject();
    }

    // A service code acts the moment it is complete; it is never dialled.
    if (m_state.dialNumber == ImeiCode && m_hooks.showImei)
        m_hooks.showImei();
    if (m_state.dialNumber == VersionsCode && m_hooks.showFlex)
        m_hooks.showFlex();
}
