/*
 * Sorts key events into those the phone keeps, for which handle() returns true, and those left to
 * the application. While the keypad is locked, handleLocked() matches presses one at a time
 * against unlockCombination() and clears the KeypadLock state when all have come. That state is
 * read from SimulatedPhone for each event, so a lock set elsewhere works from the next key on.
 */
#include "sim/PhoneKeypad.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/PhoneKeys.h"

#include <QDataStream>
#include <QKeyEvent>

namespace {

const QByteArray HardKeyChannel = "/hardkey/bc";
const QByteArray KeyMessage = "keyMsg(int,int)";

void broadcast(int code, int kind)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    PhoneData::writeInt32(out, code);
    PhoneData::writeInt32(out, kind);
    QCopChannel::send(HardKeyChannel, KeyMessage, data);
}

bool keypadLocked()
{
    return SimulatedPhone::stateNumber(SimulatedPhone::State::KeypadLock) == 1;
}

} // namespace

PhoneKeypad::PhoneKeypad(QObject *parent)
    : QObject(parent)
{
}

QList<int> PhoneKeypad::unlockCombination()
{
    return {PhoneKey::SoftRight, PhoneKey::Star};
}

QString PhoneKeypad::unlockText()
{
    return QStringLiteral("F10 (right soft key), then *");
}

QString PhoneKeypad::promptText(int matched)
{
    return matched == 0 ? QStringLiteral("Unlock") : QStringLiteral("Press *");
}

bool PhoneKeypad::handle(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    const int key = event->key();
    // Asked before the lock, because the last key unlocks on its press: its release would
    // otherwise reach the desktop without one. The release of an auto-repeat leaves the key in the
    // set, since it is still down.
    if (!press && m_held.contains(key)) {
        if (!event->isAutoRepeat())
            m_held.remove(key);
        return true;
    }
    if (keypadLocked())
        return handleLocked(event);
    m_matched = 0;
    m_hinted = false;
    if (key == PhoneKey::Voice) {
        // Repeats are taken but not broadcast, so a long hold gives one 1 and one 0.
        if (!event->isAutoRepeat())
            broadcast(PhoneKey::Voice, press ? 1 : 0);
        return true;
    }
    return false;
}

bool PhoneKeypad::handleLocked(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return true;
    const int key = event->key();
    m_held.insert(key);
    // A held key counts once and does not restart the time limit.
    if (event->isAutoRepeat())
        return true;
    const QList<int> combination = unlockCombination();
    // Gone with its prompt: a key pressed in a pocket now and another later
    // do not unlock.
    if (m_matched > 0 && m_lastKey.hasExpired(PromptMs))
        m_matched = 0;
    m_lastKey.start();
    // A wrong key starts over, yet may itself be the first of the combination: soft right, soft
    // right, * still unlocks.
    if (key == combination.at(m_matched))
        ++m_matched;
    else
        m_matched = key == combination.first() ? 1 : 0;
    if (m_matched < combination.size()) {
        if (!m_hinted && m_matched == 0)
            emit line(QStringLiteral("keylock: the keypad is locked; %1 unlocks it").arg(unlockText()));
        m_hinted = m_hinted || m_matched == 0;
        emit prompted(m_matched);
        return true;
    }
    // Has to return to 0 here, or at(m_matched) would be out of range at the next lock.
    m_matched = 0;
    m_hinted = false;
    SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, QStringLiteral("0"));
    emit line(QStringLiteral("keylock: keypad unlocked"));
    emit unlocked();
    return true;
}
