#pragma once

#include "dialogs/MyBaseDlg.h"
#include "platform/widgets/ZPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

// Whole journeys on the desktop as a person makes them: each key goes where
// the phone would send it (the popup in front, or the widget that has the
// keyboard), and popups run their own loops as they do on the phone. A key
// that finds nobody with the keyboard is lost, and the journey fails there.
//
// The steps are taken one per turn of whichever event loop runs (the
// desktop's or an open popup's). A check waits for its condition a while;
// when it never comes the journey stops and ends every open popup and
// dialog, so a broken journey fails instead of hanging.
class Journey : public QObject
{
public:
    // The key pressed `presses` times (held, as the phone repeats it), then let go.
    void press(int code, int presses = 1)
    {
        m_steps.append({QStringLiteral("key 0x%1").arg(code, 0, 16), [code, presses](QString *failure) {
                            QWidget *to = QApplication::activePopupWidget();
                            if (!to)
                                to = QApplication::focusWidget();
                            if (!to) {
                                *failure = QStringLiteral("nothing has the keyboard");
                                return true;
                            }
                            const QString text = code < 0x1000 ? QString(QChar(code)) : QString();
                            for (int n = 0; n < presses; ++n)
                                QApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, code,
                                                                          Qt::NoModifier, text));
                            QApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, code,
                                                                      Qt::NoModifier, text));
                            return true;
                        }});
    }
    void expect(const QString &what, std::function<bool()> condition)
    {
        m_steps.append({what, [condition](QString *) { return condition(); }});
    }
    // Done once. The journey moves on first: an action that opens a popup or
    // dialog may not return until it closes, and the next steps run inside it.
    void act(const QString &what, std::function<void()> action)
    {
        m_steps.append({what, nullptr, action});
    }

    // Runs the steps; "" when every one was taken, else the failed one.
    QString run()
    {
        m_next = 0;
        m_tries = 0;
        m_acting = false;
        m_failure.clear();
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [this, &timer] { step(timer); });
        timer.start(10);
        const bool ended = QTest::qWaitFor([&] { return !timer.isActive(); }, 60000);
        if (!ended) {
            timer.stop();
            return QStringLiteral("the journey never ended");
        }
        return m_failure;
    }

private:
    struct Step
    {
        QString what;
        std::function<bool(QString *)> take; // false: not yet
        std::function<void()> action;
    };

    void step(QTimer &timer)
    {
        if (m_next >= m_steps.size()) {
            timer.stop();
            return;
        }
        if (m_acting)
            return;
        const Step &s = m_steps.at(m_next);
        if (s.action) {
            ++m_next;
            m_tries = 0;
            // Not from this tick: a timer does not fire again inside its own
            // handler, so a loop started there would never see the next steps.
            m_acting = true;
            QTimer::singleShot(0, this, [this, action = s.action] {
                m_acting = false;
                action();
            });
            return;
        }
        QString failure;
        if (s.take(&failure) && failure.isEmpty()) {
            ++m_next;
            m_tries = 0;
            return;
        }
        if (failure.isEmpty() && ++m_tries < 500)
            return;
        const auto nameOf = [](const QWidget *w) {
            return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                           + w->objectName()
                     : QStringLiteral("none");
        };
        m_failure = QStringLiteral("step %1 (%2): %3; active window: %4; keyboard: %5")
                        .arg(m_next + 1)
                        .arg(s.what, failure.isEmpty() ? QStringLiteral("never happened") : failure,
                             nameOf(QApplication::activeWindow()),
                             nameOf(QApplication::focusWidget()));
        timer.stop();
        // Unwind: every popup and dialog still running ends, so the loops return.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *popup = qobject_cast<ZPopup *>(w); popup && popup->isRunning())
                popup->done(ZPopup::Rejected);
            else if (auto *dialog = qobject_cast<MyBaseDlg *>(w); dialog && dialog->isRunning())
                dialog->reject();
            else if (w->windowFlags().testFlag(Qt::Popup))
                w->close();
        }
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_tries = 0;
    bool m_acting = false;
    QString m_failure;
};
