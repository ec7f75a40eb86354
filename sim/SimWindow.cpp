/*
 * Shows the phone's screen in a window on the PC, optionally with a side panel, a row of buttons
 * and a log, and passes the keyboard on to the phone. Key events are caught at the native window:
 * a panel box being typed in comes first, then the window's Ctrl shortcuts, and the rest goes to
 * PhoneWindows::postKey. A zoom step goes through setScale to the view and the layout, and
 * scaleShown brings buttons and label in line with the scale the view reports. Without a panel the
 * row and the log are not made, which is why m_zoom, m_saved and m_log are tested before use.
 */
#include "sim/SimWindow.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZMainWidget.h"
#include "sim/Console.h"
#include "sim/KeyHelp.h"
#include "sim/NumberedPicture.h"
#include "sim/PhoneWindows.h"
#include "sim/ScreenView.h"
#include "sim/SimOptions.h"
#include "sim/SimScreen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A window not yet shown has no frame to measure: room for a title bar.
const QSize FrameGuess(8, 40);

QString times(int scale)
{
    return QStringLiteral("%1\u00d7").arg(scale);
}

} // namespace

// A scale of 0 or less asks for the largest one that fits the PC's screen. A positive one is
// capped at SimOptions::MaxScale only, not at what fits. panel may be null; one that is given
// becomes a child of this window through the layout.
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

    // The view needs a real factor from the start. A scale of 0 is settled on the constructor's
    // last line, because largestScale measures the finished layout.
    m_view = new ScreenView(desktop, qMax(1, scale));
    m_view->setObjectName(QStringLiteral("screen"));
    connect(&windows, &PhoneWindows::changed, m_view, &ScreenView::scheduleCapture);
    connect(m_view, &ScreenView::scaleChanged, this, &SimWindow::scaleShown);
    // A click on the phone's screen gives the keyboard back to the phone.
    connect(m_view, &ScreenView::pressed, this, [this] {
        if (QWidget *control = keyboardControl())
            control->clearFocus();
    });

    auto *layout = new QHBoxLayout(this);
    const int margin = panel ? 6 : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_view, 1);
    if (panel) {
        auto *side = new QVBoxLayout;
        side->addWidget(panel);
        side->addWidget(controls());
        side->addWidget(logPane(), 1);
        layout->addLayout(side);
        // Set after logPane, since the callback writes to m_log.
        Console::setEcho([this](const QString &line) {
            m_log->appendPlainText(line);
            m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
        });
    }
    // Keys reach the window before any of its widgets.
    create();
    // windowHandle() is null until create() has made the native window, so the filter cannot be
    // installed earlier.
    windowHandle()->installEventFilter(this);
    windows.setHost(this);
    setScale(scale > 0 ? qMin(scale, SimOptions::MaxScale) : largestScale());
}

SimWindow::~SimWindow()
{
    // The echo holds this window; left in place, the next console line would write to a deleted
    // log.
    if (m_log)
        Console::setEcho({});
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
        // A click on a button leaves the focus where it is, so a box being typed in keeps the
        // keyboard.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, action);
        h->addWidget(b);
        return b;
    };
    m_zoomOut = add(QStringLiteral("zoom-out"), QStringLiteral("Zoom -"), QString(), [this] { zoom(-1); });
    m_zoom = new QLabel;
    m_zoom->setObjectName(QStringLiteral("zoom"));
    h->addWidget(m_zoom);
    m_zoomIn = add(QStringLiteral("zoom-in"), QStringLiteral("Zoom +"), QString(), [this] { zoom(1); });
    add(QStringLiteral("save"), QStringLiteral("Save picture"), QStringLiteral("Ctrl+S"), [this] { savePicture(); });
    QToolButton *log = add(QStringLiteral("log"), QStringLiteral("Log"),
                           QStringLiteral("Shows or hides what the simulator says"), [] {});
    log->setCheckable(true);
    log->setChecked(true);
    // Connected after setChecked(true), which emits toggled: the constructor calls controls()
    // before logPane(), so there is no log to show or hide yet. The button's click action is empty
    // because toggled carries the new state.
    connect(log, &QToolButton::toggled, this, [this](bool on) { m_log->setVisible(on); });
    add(QStringLiteral("help"), QStringLiteral("Help"), QStringLiteral("The keys and the panel (F12 on the phone)"),
        [this] { showHelp(); });
    m_saved = new QLabel;
    m_saved->setObjectName(QStringLiteral("saved"));
    m_saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(m_saved, 1);
    return row;
}

QWidget *SimWindow::logPane()
{
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("log-pane"));
    m_log->setReadOnly(true);
    // The keyboard stays with the phone; the mouse still selects and copies.
    m_log->setFocusPolicy(Qt::NoFocus);
    m_log->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The oldest lines drop out beyond this count, so a long run does not grow the log without
    // end.
    m_log->setMaximumBlockCount(Console::MaxKept);
    // What room the window has left: it never makes the window taller.
    m_log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_log->setMinimumHeight(60);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_log->setFont(mono);
    return m_log;
}

void SimWindow::showHelp()
{
    // Built on the first call and kept: closing the dialog only hides it, and the next call shows
    // the same one. As a child of this window it is also left out of the phone's screen.
    if (!m_help) {
        m_help = new QDialog(this);
        m_help->setObjectName(QStringLiteral("help-window"));
        m_help->setWindowTitle(QStringLiteral("Lumora simulator: keys"));
        auto *text = new QPlainTextEdit(m_help);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QStringList lines = KeyHelp::lines();
        lines << QString()
              << QStringLiteral("The panel: Phone shows the simulated phone's state; each Events "
                                "button runs the lumoractl command its tool tip names;")
              << QStringLiteral("Keys are the phone's keys. A click in a box of the panel gives it "
                                "the keyboard until Return, Esc or a click on the screen.")
              << QStringLiteral("lumoractl help lists every command.");
        text->setPlainText(lines.join(QLatin1Char('\n')));
        auto *layout = new QVBoxLayout(m_help);
        layout->addWidget(text);
        m_help->resize(720, 520);
    }
    m_help->show();
    m_help->raise();
}

// Measures by trial on the real layout: each scale is set on the view, the size hint is read, and
// the view's own preferred scale is put back at the end. The panel beside the screen therefore
// counts too.
int SimWindow::largestScale() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        return 1;
    const QSize frame = isVisible() ? frameGeometry().size() - size() : FrameGuess;
    const QSize room = screen->availableGeometry().size() - frame;
    // What the window asks for at each scale: the screen and the panel beside it.
    const int kept = m_view->preferredScale();
    // Scale 1 is not tested: it is the answer even on a screen too small for it.
    int fits = 1;
    // The search ends at the first scale that is too wide or too tall. With room for 1600 by 900,
    // a need of 900 by 700 at 2 and of 1200 by 1000 at 3, the height stops it at 3 and the result
    // is 2.
    for (int scale = 2; scale <= SimOptions::MaxScale; ++scale) {
        m_view->setPreferredScale(scale);
        // The layout caches its size hint; without this the hint of the scale before would be read
        // again.
        layout()->invalidate();
        const QSize need = layout()->sizeHint();
        if (need.width() > room.width() || need.height() > room.height())
            break;
        fits = scale;
    }
    m_view->setPreferredScale(kept);
    layout()->invalidate();
    return fits;
}

void SimWindow::setScale(int scale)
{
    m_view->setPreferredScale(scale);
    layout()->invalidate();
    // Brings the layout up to date now, so the resize below works with the sizes of the new scale.
    layout()->activate();
    // A maximized or full-screen window is sized by the window system, so it goes back to normal
    // before it is resized.
    if (isMaximized() || isFullScreen())
        showNormal();
    resize(layout()->sizeHint().expandedTo(minimumSizeHint()));
    // The view's own scale is shown, which need not be the one asked for.
    scaleShown(m_view->scale());
}

// Reached from setScale, from showEvent and from the view's scaleChanged signal, so it has to give
// the same result when called twice for one change.
void SimWindow::scaleShown(int scale)
{
    const int largest = largestScale();
    if (m_zoom) {
        m_zoom->setText(times(scale));
        m_zoomOut->setEnabled(scale > 1);
        m_zoomIn->setEnabled(scale < largest);
        m_zoomOut->setToolTip(scale > 1 ? QStringLiteral("Ctrl - (down to 1\u00d7)")
                                        : QStringLiteral("1\u00d7 is the smallest"));
        m_zoomIn->setToolTip(scale < largest
                                 ? QStringLiteral("Ctrl + (up to %1, the largest that fits the screen)").arg(times(largest))
                                 : QStringLiteral("%1 is the largest that fits the screen").arg(times(largest)));
    }
    // Nothing is said while the window is hidden, and m_said keeps repeated calls for the same
    // scale down to one console line.
    if (isVisible() && scale != m_said) {
        m_said = scale;
        consoleLine(QStringLiteral("Window: the phone's screen at %1 (%2 fits the PC's screen)")
                        .arg(times(scale), times(largest)));
    }
}

void SimWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor's call came while the window was hidden. Now largestScale can measure the
    // real frame instead of FrameGuess, and the scale is announced.
    scaleShown(m_view->scale());
}

void SimWindow::zoom(int step)
{
    const int wanted = m_view->scale() + step;
    const int largest = largestScale();
    // A step out of range is refused with a message, not cut to the limit. At 3 with 3 the
    // largest, a step of 1 wants 4, and the window stays as it is.
    if (wanted < 1 || wanted > largest) {
        consoleLine(wanted < 1 ? QStringLiteral("Window: 1\u00d7 is the smallest")
                               : QStringLiteral("Window: %1 is the largest that fits the screen").arg(times(largest)));
        return;
    }
    setScale(wanted);
}

void SimWindow::savePicture()
{
    if (!m_desktop)
        return;
    QString error;
    const QString path = NumberedPicture::save(SimScreen::capture(m_desktop), QDir::currentPath(),
                                               QStringLiteral("lumora-screen"), &error);
    // An empty path means the picture was not saved, with the reason in error. The console gets
    // the full text; the label has room for the file name only and carries the rest in its tool
    // tip.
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
    // Has to come before the loop: a modifier without a phone number maps to Unknown there, and
    // comparing would turn every unnumbered key into a modifier.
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
    // True means the key ends here and the phone does not see it.
    if (isModifierKey(event->key()))
        return true;
    if (!event->modifiers().testFlag(Qt::ControlModifier))
        return false;
    // Releases and repeats are swallowed too. The phone gets no release for a press it was never
    // given, and holding Ctrl+S saves one picture, not a series.
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return true;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so zooming in works without Shift as
    // well.
    case Qt::Key_Equal:
        zoom(1);
        break;
    case Qt::Key_Minus:
        zoom(-1);
        break;
    case Qt::Key_S:
        savePicture();
        break;
    // A Ctrl combination without a meaning here is still kept from the phone.
    default:
        break;
    }
    return true;
}

// A box of the panel clicked into (its focus is its own window's, while the
// phone's window stays the active one).
QWidget *SimWindow::keyboardControl() const
{
    QWidget *focus = focusWidget();
    // A box that is hidden while it has the focus must not hold on to the keyboard.
    if (!focus || !focus->isVisible() || focus->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // QAbstractSpinBox covers the number boxes and the date and time box alike. Other widgets with
    // the focus do not count, and the phone keeps the keyboard.
    return qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QLineEdit *>(focus) ? focus : nullptr;
}

bool SimWindow::eventFilter(QObject *object, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (object != windowHandle() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Asked before windowKey, so while a box is typed in, Ctrl combinations such as copy and paste
    // are the box's own and Ctrl+S saves no picture.
    if (QWidget *control = keyboardControl()) {
        // Return and Esc end the typing: the keyboard goes back to the phone.
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
            control->clearFocus();
            return true;
        }
        if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Sent to the box by hand because returning true stops the normal delivery. It comes
            // before clearFocus, so the box handles Return while it still has the focus.
            QCoreApplication::sendEvent(control, key);
            control->clearFocus();
            return true;
        }
        return false;
    }
    if (windowKey(key))
        return true;
    // The event belongs to Qt and is gone once this call is over, so the phone gets a copy on the
    // heap.
    m_windows.postKey(key->clone());
    return true;
}

void SimWindow::closeEvent(QCloseEvent *event)
{
    // The callback is optional and runs before the application is told to quit.
    if (m_onClose)
        m_onClose();
    event->accept();
    QCoreApplication::quit();
}

// Lists this window's own named widgets in the line format of SimScreen::dump, so one reader can
// take both. Positions count from this window's corner, not from the phone's content area.
QStringList SimWindow::dump() const
{
    QStringList lines;
    for (const QWidget *w : findChildren<QWidget *>()) {
        // Names starting with qt_ belong to parts Qt builds into its widgets, such as the line
        // edit inside a spin box. Child windows such as the help dialog are left out.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow())
            continue;
        ZWidgetDump::Entry e;
        e.name = w->objectName();
        e.geometry = QRect(w->mapTo(this, QPoint(0, 0)), w->size());
        // Relative to this window: a widget counts as visible even while the whole window is
        // hidden, unless it or a parent in between was hidden itself.
        e.visible = w->isVisibleTo(this);
        if (w == m_view) {
            // Where the phone's screen is drawn, at which scale.
            e.geometry = m_view->screenRect().translated(e.geometry.topLeft());
            e.text = times(m_view->scale());
        } else if (auto *label = qobject_cast<const QLabel *>(w)) {
            e.text = label->text();
        } else if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
            // State is added to the caption: a checked Log button reads "Log (on)", and a disabled
            // Zoom + reads "Zoom + (off limits)".
            e.text = button->text() + (button->isChecked() ? QStringLiteral(" (on)") : QString())
                     + (button->isEnabled() ? QString() : QStringLiteral(" (off limits)"));
        } else if (auto *box = qobject_cast<const QSpinBox *>(w)) {
            e.text = QString::number(box->value());
        } else if (w == m_log) {
            e.text = m_log->toPlainText();
        } else if (auto *line = qobject_cast<const QLineEdit *>(w)) {
            e.text = line->text();
        } else if (auto *edit = qobject_cast<const QDateTimeEdit *>(w)) {
            e.text = edit->dateTime().toString(Qt::ISODate);
        }
        lines << SimScreen::dumpLine(QStringLiteral("SimWindow"), e);
    }
    return lines;
}
