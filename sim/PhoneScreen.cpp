#include "sim/PhoneScreen.h"

#include "app/ScreenX.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/WindowFront.h"
#include "sim/KeyHelp.h"
#include "sim/PhoneKeypad.h"
#include "sim/PhonePrograms.h"
#include "sim/PhoneSide.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace {

const char PlaceProperty[] = "phonePlace";

} // namespace

PhoneScreen::PhoneScreen(QWidget *desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_texts(qobject_cast<ScreenX *>(desktop) ? qobject_cast<ScreenX *>(desktop)->context().appDir
                                               : QString())
{
    const QSize screen = desktop->size();
    const int width = screen.width();

    m_dark = makeWindow("displayOff", QRect(QPoint(0, 0), screen), Qt::black);

    m_prompt = makeWindow("unlockPrompt", QRect(30, 180, width - 60, 56), QColor(BoxColour));
    m_promptText = makeLabel(m_prompt, "unlockText", QRect(0, 0, width - 60, 56), 20);

    m_call = makeWindow("callScreen", QRect(QPoint(0, 0), screen), QColor(CallColour));
    makeLabel(m_call, "callTitle", QRect(0, 60, width, 30), 18, QStringLiteral("Calling"));
    m_callNumber = makeLabel(m_call, "callNumber", QRect(0, 110, width, 50), 28);
    makeLabel(m_call, "callHint", QRect(0, screen.height() - 40, width, 30), 13,
              QStringLiteral("Red key (Esc) ends the call"));

    m_notice = makeWindow("launchNotice", QRect(20, 120, width - 40, 70), QColor(BoxColour));
    m_noticeText = makeLabel(m_notice, "noticeText", QRect(8, 0, width - 56, 70), 16);

    m_help = makeWindow("keyHelp", QRect(QPoint(0, 0), screen), QColor(BoxColour));
    makeLabel(m_help, "keyHelpTitle", QRect(0, 4, width, 20), 14, QStringLiteral("Keys"));
    QStringList rows;
    for (const KeyHelp::Group &group : KeyHelp::groups())
        rows << group.keys + QStringLiteral(": ") + group.meaning;
    QLabel *help = makeLabel(m_help, "keyHelpText", QRect(6, 26, width - 12, screen.height() - 50),
                             10, rows.join(QLatin1Char('\n')));
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeLabel(m_help, "keyHelpHint", QRect(0, screen.height() - 24, width, 20), 11,
              QStringLiteral("Any key closes this"));

    m_promptTimer.setSingleShot(true);
    connect(&m_promptTimer, &QTimer::timeout, this, &PhoneScreen::hideUnlockPrompt);
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    desktop->installEventFilter(this);
}

PhoneScreen::~PhoneScreen()
{
    for (QWidget *window : {m_dark, m_prompt, m_call, m_notice, m_help})
        delete window;
}

void PhoneScreen::follow(PhoneSide &side, SimulatedPhone &phone, PhonePrograms &programs,
                         PhoneKeypad &keypad)
{
    connect(&side, &PhoneSide::displaySwitched, this, &PhoneScreen::setDisplayOn);
    const auto starting = [this](const QString &program) { showNotice(m_texts.starting(program)); };
    connect(&side, &PhoneSide::launched, this, starting);
    connect(&phone, &SimulatedPhone::started, this, starting);
    connect(&programs, &PhonePrograms::started, this, starting);
    connect(&phone, &SimulatedPhone::callPlaced, this, &PhoneScreen::placeCall);
    connect(&programs, &PhonePrograms::notice, this, &PhoneScreen::showNotice);
    connect(&keypad, &PhoneKeypad::prompted, this, &PhoneScreen::showUnlockPrompt);
    connect(&keypad, &PhoneKeypad::unlocked, this, &PhoneScreen::hideUnlockPrompt);
}

QWidget *PhoneScreen::makeWindow(const char *name, const QRect &place, const QColor &background)
{
    auto *window = new PhoneOverlay(nullptr, Qt::Tool | Qt::FramelessWindowHint
                                            | Qt::WindowStaysOnTopHint
                                            | Qt::WindowDoesNotAcceptFocus
                                            | Qt::WindowTransparentForInput);
    window->setObjectName(QLatin1String(name));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setProperty(PlaceProperty, place);
    window->resize(place.size());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}

QLabel *PhoneScreen::makeLabel(QWidget *window, const char *name, const QRect &place,
                               int pixelSize, const QString &text)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

void PhoneScreen::moveOver(QWidget *window)
{
    window->move(m_desktop->mapToGlobal(window->property(PlaceProperty).toRect().topLeft()));
}

// Shows a window over its place of the phone's screen, in front; the dark
// of a display that is off stays in front of everything.
void PhoneScreen::present(QWidget *window)
{
    if (!m_desktop)
        return;
    moveOver(window);
    window->show();
    raiseWindow(window);
    if (window != m_dark && m_dark->isVisible()) {
        m_dark->hide();
        present(m_dark);
    }
}

bool PhoneScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_desktop && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        for (QWidget *window : {m_prompt, m_call, m_notice, m_help, m_dark})
            moveOver(window);
    }
    return false;
}

bool PhoneScreen::handleKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    const int key = event->key();
    if (m_taken.contains(key)) {
        if (!press && !event->isAutoRepeat())
            m_taken.remove(key);
        return true;
    }
    if (!press)
        return false;
    if (m_dark->isVisible()) {
        setDisplayOn(true);
        QCopChannel::send("EZX/System", "LCDOn");
        emit line(QStringLiteral("phone: a key lights the display (LCDOn on EZX/System)"));
    } else if (m_help->isVisible()) {
        m_help->hide();
    } else if (KeyHelp::opensHelp(key)) {
        showKeyHelp();
    } else if (m_call->isVisible()) {
        if (key == PhoneKey::Red)
            endCall();
    } else {
        return false;
    }
    m_taken.insert(key);
    return true;
}

void PhoneScreen::setDisplayOn(bool on)
{
    if (on)
        m_dark->hide();
    else if (!m_dark->isVisible())
        present(m_dark);
}

void PhoneScreen::showUnlockPrompt(int matched)
{
    m_promptText->setText(m_texts.unlockPrompt(matched));
    present(m_prompt);
    m_promptTimer.start(PromptMs);
}

void PhoneScreen::hideUnlockPrompt()
{
    m_promptTimer.stop();
    m_prompt->hide();
}

void PhoneScreen::placeCall(const QString &number)
{
    if (number.isEmpty()) {
        emit line(QStringLiteral("phone: no number to call"));
        return;
    }
    SimulatedPhone::setState(SimulatedPhone::State::InCall, QStringLiteral("1"));
    m_callNumber->setText(number);
    present(m_call);
    emit line(QStringLiteral("phone: calling %1 until the red key").arg(number));
}

void PhoneScreen::endCall()
{
    SimulatedPhone::setState(SimulatedPhone::State::InCall, QStringLiteral("0"));
    m_call->hide();
    emit line(QStringLiteral("phone: the call to %1 ends").arg(m_callNumber->text()));
}

void PhoneScreen::showNotice(const QString &text)
{
    m_noticeText->setText(text);
    present(m_notice);
    m_noticeTimer.start(NoticeMs);
}

void PhoneScreen::showKeyHelp()
{
    present(m_help);
}
