/*
 * Moves the shared LockState between "NO" and "YES", by hand through lockNow or from tick once the
 * idle seconds, which key activity sets back to zero, pass the limit, and changes the soft keys'
 * texts whenever it locks.
 */
#include "input/KeyLock.h"

#include "desktop/DesktopContext.h"
#include "launch/PhoneCommands.h"
#include "platform/phone/PhoneServices.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Texts.h"

#include <QCoreApplication>

namespace {
constexpr int AutoLockSeconds = 5;
const QString Locked = QStringLiteral("YES");
const QString Unlocked = QStringLiteral("NO");
} // namespace

KeyLock::KeyLock(LockState &state, DesktopContext &context)
    : m_state(state)
    , m_context(context)
{
}

void KeyLock::showLocked(ZSoftKey *softKeys)
{
    softKeys->setText(ZSoftKey::LEFT, QString(), 0);
    // The options menu, opened and closed while locked, leaves the key blank too.
    softKeys->setTextForOptMenuHide(QString());
    softKeys->setText(ZSoftKey::RIGHT, m_context.language.text(Texts::Common::MenuUnlock), 0);
}

void KeyLock::lockNow(ZSoftKey *softKeys)
{
    QCoreApplication::processEvents();
    showLocked(softKeys);
    m_state.lockState = Locked;
    m_context.phone.lockKeyboard();
}

bool KeyLock::tick(ZSoftKey *softKeys, int tickMs)
{
    // Idle time grows in whole seconds: a 2500 ms tick adds 2, and one below 1000 ms still adds 1.
    const int step = tickMs >= 1000 ? tickMs / 1000 : 1;
    if (m_context.phone.sliderStatus() == 1)
        m_state.idleSeconds += step;
    // With one-second ticks from zero, the sixth locks; five is still within the limit.
    if (m_state.idleSeconds <= AutoLockSeconds || m_state.lockState != Unlocked)
        return false;
    QCoreApplication::processEvents();
    showLocked(softKeys);
    m_state.lockState = Locked;
    PhoneCommands::startKeyLock();
    return true;
}

void KeyLock::unlock()
{
    m_state.idleSeconds = 0;
    m_state.lockState = Unlocked;
}
