/*
 * Turns host key events into phone key events on their way to the widgets, and channel messages
 * into Qt signals. In notify a key goes through the foreign-receiver test, translation, the key
 * hook and soft-key dispatch in that order; if neither of the last two takes it, QApplication
 * delivers it. The main widget is held by MainScreen, so showMainWidget and the "raise()" message
 * work on the same one.
 */
#include "platform/application/ZApplication.h"

#include "platform/bus/QCopChannel.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/WindowFront.h"
#include "platform/widgets/ZKbMainWidget.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A payload shorter than four bytes gives 0, which a handler can't tell from a 0 that was sent: 00
// 00 00 01 gives 1, 00 00 01 gives 0.
qint32 firstInt(const QByteArray &data)
{
    QDataStream in(data);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 value = 0;
    in >> value;
    return in.status() == QDataStream::Ok ? value : 0;
}

} // namespace

ZApplication::ZApplication(int &argc, char **argv, Type type, const QString &name)
    : QApplication(argc, argv), m_type(type)
{
    if (!name.isEmpty())
        setApplicationName(name);
    // Built after the name is set above; a later setApplicationName does not move the channel.
    m_channelName = QStringLiteral("EZX/Application/") + applicationName();
    // Listening makes the channel registered, which is how other programs
    // (and this one) find out that the application runs.
    m_channel = new QCopChannel(m_channelName.toUtf8(), this);
    connect(m_channel, &QCopChannel::received, this, &ZApplication::channelMessage);
}

ZApplication::~ZApplication() = default;

QWidget *ZApplication::mainWidget() const
{
    return MainScreen::widget();
}

QString ZApplication::getAppChannelName() const
{
    return m_channelName;
}

void ZApplication::showMainWidget(QWidget *widget)
{
    MainScreen::setWidget(widget);
    if (!widget)
        return;
    widget->show();
    raiseWindow(widget);
    widget->activateWindow();
    // A child that already holds the window's focus keeps it; the widget itself takes focus only
    // when there is none and its policy allows it.
    if (widget->focusPolicy() != Qt::NoFocus && !widget->focusWidget())
        widget->setFocus(Qt::ActiveWindowFocusReason);
}

bool ZApplication::notify(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QApplication::notify(receiver, event);

    if (m_isForeign && m_isForeign(receiver))
        return QApplication::notify(receiver, event);

    auto *host = static_cast<QKeyEvent *>(event);
    // A key from the window system reaches the window first and then the
    // widget: the hook sees it once, at the widget.
    const bool hooked = m_keyHook && receiver->isWidgetType();
    const int code = PhoneKey::fromHost(host->key());
    const Qt::KeyboardModifiers modifiers = PhoneKey::modifiersFromHost(host->modifiers());
    if (code == host->key() && modifiers == host->modifiers()) {
        if (hooked && m_keyHook(host)) {
            host->accept();
            return true;
        }
        if (ZKbMainWidget::dispatchSoftKey(receiver, host))
            return true;
        return QApplication::notify(receiver, event);
    }

    // The host event's key can't be changed in place for the receivers, so they get this copy,
    // which lives only until notify returns.
    QKeyEvent phone(type, code, modifiers, host->nativeScanCode(), host->nativeVirtualKey(),
                    host->nativeModifiers(), host->text(), host->isAutoRepeat(),
                    quint16(host->count()), host->device());
    phone.setTimestamp(host->timestamp());
    bool handled;
    if (hooked && m_keyHook(&phone)) {
        phone.accept();
        handled = true;
    } else if (ZKbMainWidget::dispatchSoftKey(receiver, &phone))
        handled = true;
    else
        handled = QApplication::notify(receiver, &phone);
    // The sender looks at the host event, so the copy's state is carried back; without this, a key
    // the widgets ignored could pass for accepted.
    event->setAccepted(phone.isAccepted());
    return handled;
}

void ZApplication::setKeyHook(KeyHook hook)
{
    m_keyHook = std::move(hook);
}

void ZApplication::setForeignReceivers(ReceiverTest isForeign)
{
    m_isForeign = std::move(isForeign);
}

void ZApplication::channelMessage(const QByteArray &message, const QByteArray &data)
{
    if (message == "sliderStatusChanged(int)") {
        emit sliderStatusChanged(firstInt(data));
    } else if (message == "askReturnToIdle(int)") {
        emit askReturnToIdle(firstInt(data));
    } else if (message == "signalThemeChange()") {
        emit signalThemeChange();
    } else if (message == "signalLanguageChange()") {
        emit signalLanguageChange();
    } else if (message == "raise()") {
        // Without a main widget the message does nothing. Unlike showMainWidget, this sets no
        // focus of its own.
        if (QWidget *main = mainWidget()) {
            main->show();
            raiseWindow(main);
            main->activateWindow();
        }
    }
}
