/*
 * Keeps one call at a time as a state machine: from None to Dialling, or from None to Ringing and
 * perhaps Talking, and back to None through end() or missed(). setStage() makes each of these
 * moves, which keeps the phone's InCall state and the call screen in step with m_stage. The ring
 * timer starts with an incoming call, and answer() and end() stop it so that missed() cannot fire
 * later. m_number is not cleared after a call, so it means something only while the stage is not
 * None.
 */
#include "sim/PhoneCalls.h"

#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/PhoneKeys.h"
#include "sim/Control.h"
#include "sim/PhoneBook.h"

#include <QTextStream>

PhoneCalls::PhoneCalls(QObject *parent)
    : QObject(parent)
{
    m_ring.setSingleShot(true);
    connect(&m_ring, &QTimer::timeout, this, &PhoneCalls::missed);
}

// m_number has to be set first, because the signal carries it and the name is looked up from it.
// InCall reads "1" while dialling and ringing too, not just while talking.
void PhoneCalls::setStage(Stage stage)
{
    m_stage = stage;
    SimulatedPhone::setState(SimulatedPhone::State::InCall,
                             stage == Stage::None ? QStringLiteral("0") : QStringLiteral("1"));
    emit stageChanged(stage, m_number, stage == Stage::None ? QString() : PhoneBook::nameOf(m_number));
}

void PhoneCalls::placeCall(const QString &number)
{
    if (number.isEmpty()) {
        emit line(QStringLiteral("phone: no number to call"));
        return;
    }
    if (m_stage != Stage::None) {
        emit line(QStringLiteral("phone: already in a call with %1").arg(PhoneBook::caller(m_number)));
        return;
    }
    m_number = number;
    setStage(Stage::Dialling);
    emit line(QStringLiteral("phone: calling %1 until the red key").arg(PhoneBook::caller(number)));
}

void PhoneCalls::incomingCall(const QString &number, int ringMs)
{
    const QString caller = number.isEmpty() ? QStringLiteral("an unknown number") : PhoneBook::caller(number);
    // Leaves m_number, the stage and the ring timer alone, so the call under way goes on
    // undisturbed.
    if (m_stage != Stage::None) {
        // A second call while one is under way is not taken: it is missed.
        emit line(QStringLiteral("phone: %1 calls while the line is busy").arg(caller));
        noteMissedCall();
        return;
    }
    m_number = number;
    setStage(Stage::Ringing);
    // A negative time counts as 0, which makes the call missed as soon as the event loop runs
    // again.
    m_ring.start(qMax(0, ringMs));
    emit line(QStringLiteral("phone: %1 calls; the call key answers, the red key refuses (missed after %2 s)")
                  .arg(caller)
                  .arg(qMax(0, ringMs) / 1000.0));
}

bool PhoneCalls::handleKey(int phoneKey)
{
    switch (m_stage) {
    case Stage::None:
        return false;
    case Stage::Ringing:
        if (phoneKey == PhoneKey::Call)
            answer();
        else if (phoneKey == PhoneKey::Red)
            end(QStringLiteral("is refused"));
        return true;
    case Stage::Dialling:
    case Stage::Talking:
        // The call key has no effect in these two stages, but it is still taken.
        if (phoneKey == PhoneKey::Red)
            end(QStringLiteral("ends"));
        return true;
    }
    return true;
}

void PhoneCalls::answer()
{
    m_ring.stop();
    setStage(Stage::Talking);
    emit line(QStringLiteral("phone: the call of %1 is answered; the red key ends it").arg(PhoneBook::caller(m_number)));
}

void PhoneCalls::end(const QString &how)
{
    m_ring.stop();
    // Read before setStage(), since a slot on stageChanged() could place another call and change
    // m_number.
    const QString caller = PhoneBook::caller(m_number);
    setStage(Stage::None);
    emit line(QStringLiteral("phone: the call with %1 %2").arg(caller, how));
}

// Left ringing: the phone notes a missed call, and the desktop shows it.
void PhoneCalls::missed()
{
    const QString caller = PhoneBook::caller(m_number);
    setStage(Stage::None);
    emit line(QStringLiteral("phone: the call of %1 is missed").arg(caller));
    noteMissedCall();
}

// The notice the desktop shows, sent as lumoractl's missed-call sends it.
void PhoneCalls::noteMissedCall()
{
    QString output;
    QTextStream out(&output);
    // Gets the same stream twice, so whatever it writes to either lands in one text, which is then
    // passed on line by line.
    Control::run({QStringLiteral("missed-call")}, out, out);
    out.flush();
    for (const QString &text : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        emit line(QStringLiteral("phone: ") + text.trimmed());
}
