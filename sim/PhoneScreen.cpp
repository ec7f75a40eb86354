/*
 * Lays the phone's own windows over the desktop's widget, without taking the keyboard from it. The
 * constructor builds them all hidden, each with its place in the desktop's coordinates. Whatever
 * shows one goes through present(), which moves it over that place, raises it and puts the dark
 * back in front if the display is off. follow() ties the windows to the bus, the programs and the
 * keypad, while handleKey() gives a key to the foremost concern and remembers it until its
 * release. The prompt, the notice and the message also go by their timers.
 */
#include "sim/PhoneScreen.h"

#include "app/ScreenX.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/widgets/WindowFront.h"
#include "sim/Control.h"
#include "sim/KeyHelp.h"
#include "sim/PhoneBook.h"
#include "sim/PhoneKeypad.h"
#include "sim/PhonePrograms.h"
#include "sim/PhoneSide.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextStream>
#include <QWidget>

namespace {

// Holds a window's rectangle relative to the desktop's top left corner; moveOver() turns it into a
// position on the host's screen.
const char PlaceProperty[] = "phonePlace";
// A label on the black bar of a full screen, not on its box.
const char OnBarProperty[] = "onBar";

// Shared by the painted bar and the hint label on it, so that the white text stays on the black.
constexpr int BarHeight = 30;

} // namespace

PhoneOverlay::PhoneOverlay(Look look, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , m_look(look)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer clears the window before painting, so each look in paintEvent() has to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PhoneOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The dark has no labels and needs nothing of the theme, so it is done here.
    if (m_look == Look::Dark) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const ThemeLook &look = ThemeLook::current();
    const QColor boxFill = look.title;
    QColor ink = look.titleText;
    // The desktop made it readable on the title colour; a look without one
    // still gets the better of black and white.
    if (ThemeLook::contrast(ink, boxFill) < ThemeLook::MinContrast)
        ink = ThemeLook::bestOn({boxFill});
    if (m_look == Look::Box) {
        p.fillRect(rect(), boxFill);
        p.setPen(boxFill.lighter(160));
        // A one pixel pen draws one pixel beyond the rectangle's width and height. For a window
        // 180 wide the rectangle is 179 wide and the line covers columns 0 to 179; unshrunk, the
        // right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        p.drawPixmap(0, 0, look.background());
        p.fillRect(rect(), look.panelVeil());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(boxFill.lighter(160), 1));
        p.setBrush(boxFill);
        // The half pixel inset puts the one pixel outline on pixel centres, so antialiasing does
        // not smear its straight sides over two pixels.
        p.drawRoundedRect(QRectF(m_box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillRect(QRect(0, height() - m_bar, width(), m_bar), Qt::black);
    }
    // The labels follow the theme as it changes.
    for (QLabel *label : findChildren<QLabel *>()) {
        const QColor wanted = label->property(OnBarProperty).toBool() ? QColor(Qt::white) : ink;
        // Setting a palette asks for another repaint, and this runs inside one. Only a colour that
        // differs is set, so the painting settles after a theme change instead of going round for
        // ever.
        if (label->palette().color(QPalette::WindowText) != wanted) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, wanted);
            label->setPalette(palette);
        }
    }
}

PhoneScreen::PhoneScreen(QWidget *desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_texts(qobject_cast<ScreenX *>(desktop) ? qobject_cast<ScreenX *>(desktop)->context().appDir
                                               : QString())
{
    // The desktop must have its final size by now: every place below is worked out once from it,
    // and later only the windows' positions follow the desktop, not their sizes.
    const QSize screen = desktop->size();
    const int width = screen.width();
    const int height = screen.height();
    using Look = PhoneOverlay::Look;

    m_dark = makeWindow("displayOff", QRect(QPoint(0, 0), screen), Look::Dark);

    m_prompt = makeWindow("unlockPrompt", QRect(30, 180, width - 60, 56), Look::Box);
    m_promptText = makeLabel(m_prompt, "unlockText", QRect(0, 0, width - 60, 56), 20);

    m_call = makeWindow("callScreen", QRect(QPoint(0, 0), screen), Look::Screen);
    // The labels on the card are placed from its corner but in the window's coordinates. With its
    // top at 44, the name takes rows 92 to 131 and the number 140 to 199, inside a card that ends
    // at 213.
    const QRect card(12, 44, width - 24, 170);
    m_call->setBox(card);
    m_call->setBar(BarHeight);
    m_callTitle = makeLabel(m_call, "callTitle", QRect(card.left(), card.top() + 10, card.width(), 26), 16);
    m_callName = makeLabel(m_call, "callName", QRect(card.left() + 6, card.top() + 48, card.width() - 12, 40), 24);
    m_callNumber = makeLabel(m_call, "callNumber", QRect(card.left() + 6, card.top() + 96, card.width() - 12, 60), 20);
    m_callHint = makeLabel(m_call, "callHint", QRect(0, height - BarHeight, width, BarHeight), 13);
    m_callHint->setProperty(OnBarProperty, true);

    m_notice = makeWindow("launchNotice", QRect(20, 120, width - 40, 70), Look::Box);
    // The window is 40 narrower than the desktop and the label another 16, which leaves 8 pixels
    // on either side of the text.
    m_noticeText = makeLabel(m_notice, "noticeText", QRect(8, 0, width - 56, 70), 16);

    m_message = makeWindow("messageScreen", QRect(10, 40, width - 20, 220), Look::Box);
    makeLabel(m_message, "messageTitle", QRect(0, 6, width - 20, 24), 16, QStringLiteral("New message"));
    m_messageFrom = makeLabel(m_message, "messageFrom", QRect(8, 32, width - 36, 40), 14);
    m_messageText = makeLabel(m_message, "messageText", QRect(8, 76, width - 36, 116), 15);
    m_messageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeLabel(m_message, "messageHint", QRect(0, 194, width - 20, 22), 11, QStringLiteral("Any key closes this"));

    m_help = makeWindow("keyHelp", QRect(QPoint(0, 0), screen), Look::Box);
    makeLabel(m_help, "keyHelpTitle", QRect(0, 4, width, 20), 14, QStringLiteral("Keys"));
    QStringList rows;
    for (const KeyHelp::Group &group : KeyHelp::groups())
        rows << group.keys + QStringLiteral(": ") + group.meaning;
    // The rows start at 26 and are height - 50 high, so they end at height - 24, just where the
    // closing hint begins.
    QLabel *help = makeLabel(m_help, "keyHelpText", QRect(6, 26, width - 12, height - 50),
                             10, rows.join(QLatin1Char('\n')));
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeLabel(m_help, "keyHelpHint", QRect(0, height - 24, width, 20), 11,
              QStringLiteral("Any key closes this"));

    m_promptTimer.setSingleShot(true);
    connect(&m_promptTimer, &QTimer::timeout, this, &PhoneScreen::hideUnlockPrompt);
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, m_message, &QWidget::hide);
    connect(&m_calls, &PhoneCalls::line, this, &PhoneScreen::line);
    connect(&m_calls, &PhoneCalls::stageChanged, this, &PhoneScreen::showCall);
    // Lets eventFilter() see the desktop move or appear, so the windows can go along with it.
    desktop->installEventFilter(this);
}

// The windows have no parent widget, so nothing else deletes them; their labels go with them as
// children.
PhoneScreen::~PhoneScreen()
{
    for (QWidget *window : {static_cast<QWidget *>(m_dark), static_cast<QWidget *>(m_prompt),
                            static_cast<QWidget *>(m_call), static_cast<QWidget *>(m_notice),
                            static_cast<QWidget *>(m_message), static_cast<QWidget *>(m_help)})
        delete window;
}

void PhoneScreen::follow(PhoneSide &side, SimulatedPhone &phone, PhonePrograms &programs,
                         PhoneKeypad &keypad)
{
    connect(&side, &PhoneSide::displaySwitched, this, &PhoneScreen::setDisplayOn);
    connect(&side, &PhoneSide::noticeAdded, this, &PhoneScreen::lightFor);
    // One handler for the three sources of a started program. The bus can report an empty name,
    // for an id the registry lacks, and that is shown as a notice too.
    const auto starting = [this](const QString &program) { showNotice(m_texts.starting(program)); };
    connect(&side, &PhoneSide::launched, this, starting);
    connect(&phone, &SimulatedPhone::started, this, starting);
    connect(&programs, &PhonePrograms::started, this, starting);
    connect(&phone, &SimulatedPhone::callPlaced, &m_calls, &PhoneCalls::placeCall);
    connect(&programs, &PhonePrograms::notice, this, &PhoneScreen::showNotice);
    connect(&keypad, &PhoneKeypad::prompted, this, &PhoneScreen::showUnlockPrompt);
    connect(&keypad, &PhoneKeypad::unlocked, this, &PhoneScreen::hideUnlockPrompt);
}

// The window stays hidden and is only sized here; its position is set when it is presented, as the
// desktop may have moved by then.
PhoneOverlay *PhoneScreen::makeWindow(const char *name, const QRect &place, PhoneOverlay::Look look)
{
    auto *window = new PhoneOverlay(look);
    window->setObjectName(QLatin1String(name));
    window->setProperty(PlaceProperty, place);
    window->resize(place.size());
    return window;
}

// The place is relative to the window, not to the desktop. Text is centred and wrapped unless the
// caller changes the alignment afterwards.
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
    // A prompt placed at (30, 180) over a desktop at (100, 50) goes to (130, 230). The desktop
    // must still exist, which both callers make sure of.
    window->move(m_desktop->mapToGlobal(window->property(PlaceProperty).toRect().topLeft()));
}

// Shows a window over its place of the phone's screen, in front; the dark
// of a display that is off stays in front of everything.
void PhoneScreen::present(QWidget *window)
{
    // The pointer turns null when the desktop is destroyed, and there is then no place to show
    // anything over.
    if (!m_desktop)
        return;
    moveOver(window);
    window->show();
    raiseWindow(window);
    // The window just raised now covers the dark, so the dark is hidden and presented again to
    // come out on top. The inner call is for the dark itself and goes no deeper.
    if (window != m_dark && m_dark->isVisible()) {
        m_dark->hide();
        present(m_dark);
    }
}

bool PhoneScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_desktop && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        // Hidden windows are moved as well, which does no harm since present() places them again.
        // The event is only observed and still reaches the desktop.
        for (QWidget *window : {static_cast<QWidget *>(m_prompt), static_cast<QWidget *>(m_call),
                                static_cast<QWidget *>(m_notice), static_cast<QWidget *>(m_message),
                                static_cast<QWidget *>(m_help), static_cast<QWidget *>(m_dark)})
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
    // A key taken at its press stays taken until its real release. Holding a key on a dark display
    // lights it once; the repeats, including their automatic releases, end here instead of
    // reaching the desktop or closing the next window.
    if (m_taken.contains(key)) {
        if (!press && !event->isAutoRepeat())
            m_taken.remove(key);
        return true;
    }
    // The press of this key went to the desktop, so its release must go there too.
    if (!press)
        return false;
    // The order decides who gets the key. The dark comes first, so a lighting key does nothing
    // else; open help comes before the help key, so that key also closes it; and a message under a
    // call waits until the call is over.
    if (m_dark->isVisible()) {
        setDisplayOn(true);
        QCopChannel::send("EZX/System", "LCDOn");
        emit line(QStringLiteral("phone: a key lights the display (LCDOn on EZX/System)"));
    } else if (m_help->isVisible()) {
        m_help->hide();
    } else if (KeyHelp::opensHelp(key)) {
        showKeyHelp();
    } else if (m_calls.stage() != PhoneCalls::Stage::None) {
        m_calls.handleKey(key);
    } else if (m_message->isVisible()) {
        m_messageTimer.stop();
        m_message->hide();
    } else {
        return false;
    }
    // Reached only when one of the branches above used the press.
    m_taken.insert(key);
    return true;
}

void PhoneScreen::setDisplayOn(bool on)
{
    // Asking for the state the display already has changes nothing. The windows under the dark
    // stay as they are and are seen again once it is hidden.
    if (on)
        m_dark->hide();
    else if (!m_dark->isVisible())
        present(m_dark);
}

void PhoneScreen::lightFor(const QString &what)
{
    // On a lit display nothing is sent or printed, so callers need not check first.
    if (!m_dark->isVisible())
        return;
    setDisplayOn(true);
    QCopChannel::send("EZX/System", "LCDOn");
    emit line(QStringLiteral("phone: %1 lights the display (LCDOn on EZX/System)").arg(what));
}

void PhoneScreen::showUnlockPrompt(int matched)
{
    m_promptText->setText(m_texts.unlockPrompt(matched));
    present(m_prompt);
    // Starting a running timer begins it anew, so the time counts from the last matched key.
    m_promptTimer.start(PromptMs);
}

void PhoneScreen::hideUnlockPrompt()
{
    m_promptTimer.stop();
    m_prompt->hide();
}

void PhoneScreen::showCall(PhoneCalls::Stage stage, const QString &number, const QString &name)
{
    using Stage = PhoneCalls::Stage;
    if (stage == Stage::None) {
        m_call->hide();
        return;
    }
    // Only an incoming call lights the display, and it does so before the window is presented;
    // otherwise the dark would be put back over it. A call being dialled leaves a dark display
    // dark.
    if (stage == Stage::Ringing)
        lightFor(QStringLiteral("a call"));
    m_callTitle->setText(stage == Stage::Ringing ? QStringLiteral("Incoming call")
                         : stage == Stage::Dialling ? QStringLiteral("Calling")
                                                    : QStringLiteral("In call"));
    m_callName->setText(name);
    m_callName->setVisible(!name.isEmpty());
    m_callNumber->setText(number.isEmpty() ? QStringLiteral("Unknown number") : number);
    m_callHint->setText(stage == Stage::Ringing ? QStringLiteral("F1 answers \u00b7 Esc refuses")
                                                : QStringLiteral("Esc (red key) ends the call"));
    m_call->update();
    present(m_call);
}

void PhoneScreen::showNotice(const QString &text)
{
    m_noticeText->setText(text);
    present(m_notice);
    // A new notice replaces the old text and gets the full time: one that comes 2 seconds after
    // another stays until second 5.
    m_noticeTimer.start(NoticeMs);
}

void PhoneScreen::showMessage(const QString &sender, const QString &text)
{
    m_messageFrom->setText(QStringLiteral("From ") + PhoneBook::caller(sender));
    m_messageText->setText(text);
    lightFor(QStringLiteral("a message"));
    present(m_message);
    m_messageTimer.start(MessageMs);
    emit line(QStringLiteral("phone: a message from %1: %2").arg(PhoneBook::caller(sender), text));
    // The phone's inbox has it: the desktop shows its notice.
    QString output;
    QTextStream out(&output);
    // Normal output and errors go into the same text, so both are printed below, line by line.
    Control::run({QStringLiteral("new-message")}, out, out);
    out.flush();
    for (const QString &text : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        emit line(QStringLiteral("phone: ") + text.trimmed());
}

void PhoneScreen::showKeyHelp()
{
    // No timer runs for the help; it stays until handleKey() gets a key.
    present(m_help);
}
