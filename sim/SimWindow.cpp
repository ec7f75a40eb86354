#include "sim/SimWindow.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZMainWidget.h"
#include "sim/Console.h"
#include "sim/NumberedPicture.h"
#include "sim/PhoneWindows.h"
#include "sim/ScreenView.h"
#include "sim/SimScreen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

SimWindow::SimWindow(ZMainWidget *desktop, PhoneWindows &windows, QWidget *panel, int scale,
                     QWidget *parent)
    : QWidget(parent)
    , m_desktop(desktop)
    , m_windows(windows)
{
    // Before anything shows: this window and its tool tips are not the phone's.
    SimScreen::excludeWindow(this);
    setWindowTitle(QStringLiteral("Lumora simulator"));
    // The phone's window is the active one, not this: tool tips show all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    m_view = new ScreenView(desktop, scale);
    m_view->setObjectName(QStringLiteral("screen"));
    connect(&windows, &PhoneWindows::changed, m_view, &ScreenView::scheduleCapture);

    auto *layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(panel ? 6 : 0, panel ? 6 : 0, panel ? 6 : 0, panel ? 6 : 0);
    layout->addWidget(m_view, 0, Qt::AlignTop);
    if (panel) {
        auto *side = new QVBoxLayout;
        side->addWidget(panel);
        side->addWidget(controls());
        side->addStretch(1);
        layout->addLayout(side);
    }
    // Keys reach the window before any of its widgets.
    create();
    windowHandle()->installEventFilter(this);
    windows.setHost(this);
}

QWidget *SimWindow::controls()
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString &name, const QString &text, const QString &tip,
                         const std::function<void()> &action) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, action);
        h->addWidget(b);
    };
    add(QStringLiteral("zoom-out"), QStringLiteral("Zoom -"), QStringLiteral("Ctrl -"), [this] { zoom(-1); });
    add(QStringLiteral("zoom-in"), QStringLiteral("Zoom +"), QStringLiteral("Ctrl +"), [this] { zoom(1); });
    add(QStringLiteral("save"), QStringLiteral("Save picture"), QStringLiteral("Ctrl+S"), [this] { savePicture(); });
    m_saved = new QLabel;
    m_saved->setObjectName(QStringLiteral("saved"));
    m_saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(m_saved, 1);
    return row;
}

void SimWindow::zoom(int step)
{
    m_view->setScale(m_view->scale() + step);
}

void SimWindow::savePicture()
{
    if (!m_desktop)
        return;
    QString error;
    const QString path = NumberedPicture::save(SimScreen::capture(m_desktop), QDir::currentPath(),
                                               QStringLiteral("lumora-screen"), &error);
    const QString text = path.isEmpty() ? QStringLiteral("Picture not saved: ") + error
                                        : QStringLiteral("Picture: ") + path;
    consoleLine(text);
    if (m_saved) {
        m_saved->setText(path.isEmpty() ? QStringLiteral("not saved") : QFileInfo(path).fileName());
        m_saved->setToolTip(text);
    }
}

// A modifier pressed alone is no phone key: Ctrl on its way to Ctrl+S must not
// wake a dark display before the picture is taken. The key arrives already in
// the phone's numbering; a modifier the phone cannot number (AltGr) arrives
// as Unknown like any other such key, and goes to the phone as before.
static bool isModifierKey(int key)
{
    if (key == PhoneKey::Unknown)
        return false;
    for (const int host : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta,
                           Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_CapsLock, Qt::Key_NumLock}) {
        if (key == PhoneKey::fromHost(host))
            return true;
    }
    return false;
}

// Ctrl with a key: the window's own; the phone has no Ctrl key.
bool SimWindow::windowKey(QKeyEvent *event)
{
    if (isModifierKey(event->key()))
        return true;
    if (!event->modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return true;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(1);
        break;
    case Qt::Key_Minus:
        zoom(-1);
        break;
    case Qt::Key_S:
        savePicture();
        break;
    default:
        break;
    }
    return true;
}

bool SimWindow::eventFilter(QObject *object, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (object != windowHandle() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (windowKey(key))
        return true;
    m_windows.postKey(key->clone());
    return true;
}

void SimWindow::closeEvent(QCloseEvent *event)
{
    if (m_onClose)
        m_onClose();
    event->accept();
    QCoreApplication::quit();
}

QStringList SimWindow::dump() const
{
    QStringList lines;
    for (const QWidget *w : findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ZWidgetDump::Entry e;
        e.name = w->objectName();
        e.geometry = QRect(w->mapTo(this, QPoint(0, 0)), w->size());
        e.visible = w->isVisibleTo(this);
        if (auto *label = qobject_cast<const QLabel *>(w))
            e.text = label->text();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            e.text = button->text() + (button->isChecked() ? QStringLiteral(" (on)") : QString());
        else if (auto *box = qobject_cast<const QSpinBox *>(w))
            e.text = QString::number(box->value());
        lines << SimScreen::dumpLine(QStringLiteral("SimWindow"), e);
    }
    return lines;
}
