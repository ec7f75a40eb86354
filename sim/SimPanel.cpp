/*
 * Builds the panel beside the simulated phone's screen: buttons and boxes that act on the phone,
 * and labels that show its state. Most controls turn a click into a command list for run(), which
 * hands it to Control::run(), prints the output to the console and refreshes the panel; key
 * buttons post key events to the phone's windows instead. showState() reads the phone's state
 * afresh and writes it into the widgets, which it finds by name in m_values and m_toggles, so the
 * boxes have to be built before it first runs. The clock is the exception: setClock() brings it in
 * from outside.
 */
#include "sim/SimPanel.h"

#include "platform/application/Installation.h"
#include "platform/bus/QCopChannel.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/PhoneKeys.h"
#include "settings/SettingsKeys.h"
#include "sim/Console.h"
#include "sim/Control.h"
#include "sim/HeldKeys.h"
#include "sim/KeyNames.h"
#include "sim/PhoneStatusSource.h"
#include "sim/PhoneWindows.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTextStream>
#include <QToolButton>

namespace {

const QByteArray SystemChannel = "EZX/System";


// Names the alert style number for the "Profile" label. A number outside 0 to 4 is shown as it is,
// so 7 reads "style 7".
QString profileName(int style)
{
    switch (style) {
    case 0: return QStringLiteral("ring");
    case 1: return QStringLiteral("ring and vibrate");
    case 2: return QStringLiteral("vibrate, then ring");
    case 3: return QStringLiteral("vibrate");
    case 4: return QStringLiteral("silent");
    default: return QStringLiteral("style %1").arg(style);
    }
}

// Wraps a filled layout in a titled box. setLayout() makes the box the parent of the layout's
// widgets, which were created without one, so they are deleted with it.
QGroupBox *group(const QString &title, QLayout *layout)
{
    auto *box = new QGroupBox(title);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    box->setLayout(layout);
    return box;
}

} // namespace

// Connects the phone's signals, builds the four boxes and fills them in. The order of the boxes
// sets the layout only, but showState() must stay last: it uses the labels, toggles and level
// boxes without checking that they exist.
SimPanel::SimPanel(PhoneWindows &windows, PhoneStatusSource &status, QWidget *parent)
    : QWidget(parent)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("panel"));
    m_system = new QCopChannel(SystemChannel, this);
    // The display's state is kept from these two messages, as showState() has no other source for
    // it. Other messages on the channel are ignored, so they cause no refresh.
    connect(m_system, &QCopChannel::received, this, [this](const QByteArray &message) {
        if (message != "LCDOn" && message != "LCDOff")
            return;
        m_displayOn = message == "LCDOn";
        showState();
    });
    connect(&status, &PhoneStatusSource::changed, this, &SimPanel::showState);

    // A held key button repeats as a held keyboard key does.
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // keyButton() starts the timer with the longer wait before the first repeat. From the
        // first timeout on, the interval is the one between repeats; the next press starts with
        // the delay again.
        m_repeat.setInterval(HeldKeys::RepeatIntervalMs);
        pressKey(m_heldKey, true, true);
    });

    // Two columns of about the same height: the events and the clock, the
    // keys and the phone's state.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(eventsBox());
    left->addWidget(clockBox());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(keysBox());
    right->addWidget(stateBox());
    right->addStretch(1);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    showState();
}

// Builds a caption and an empty value label for each state. The first string of a row is the key
// under which showState(), or setClock() for "time", looks up the label: a key missing here would
// give them a null pointer, so the lists must agree.
QWidget *SimPanel::stateBox()
{
    auto *grid = new QGridLayout;
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("slider"), QStringLiteral("Slider")},
        {QStringLiteral("display"), QStringLiteral("Display")},
        {QStringLiteral("call"), QStringLiteral("Call")},
        {QStringLiteral("profile"), QStringLiteral("Profile")},
        {QStringLiteral("keypad"), QStringLiteral("Keypad")},
        {QStringLiteral("rockbox"), QStringLiteral("Rockbox")},
        {QStringLiteral("airplane"), QStringLiteral("Airplane")},
        {QStringLiteral("signal"), QStringLiteral("Signal")},
        {QStringLiteral("battery"), QStringLiteral("Battery")},
        {QStringLiteral("bluetooth"), QStringLiteral("Bluetooth")},
        {QStringLiteral("flash"), QStringLiteral("Flash")},
        {QStringLiteral("theme"), QStringLiteral("Theme")},
        {QStringLiteral("language"), QStringLiteral("Language")},
        {QStringLiteral("time"), QStringLiteral("Time")},
    };
    for (const auto &row : rows) {
        auto *value = new QLabel;
        // The prefix keeps the label's object name apart from the control's: "state-slider" is the
        // label, "slider" the button.
        value->setObjectName(QStringLiteral("state-") + row.first);
        // Wide enough for the longest value: the panel never changes size.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-05 12:05:00 (x60)")));
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(row.second + QLatin1Char(':')), r, 0);
        grid->addWidget(value, r, 1);
        m_values.insert(row.first, value);
    }
    return group(QStringLiteral("Phone"), grid);
}

// Lays out the controls for what can happen to the phone, two to a row. It also sets m_signal,
// m_battery, m_number and m_text, which showState() and the click handlers use later.
QWidget *SimPanel::eventsBox()
{
    auto *grid = new QGridLayout;
    const auto add = [grid](QWidget *left, QWidget *right) {
        // The row is read once, before anything is added: adding the left widget makes the grid
        // grow, and a second rowCount() would put the right one a row lower.
        const int r = grid->rowCount();
        grid->addWidget(left, r, 0);
        if (right)
            grid->addWidget(right, r, 1);
    };
    // For commands of one word, which serves as the object name and as the command itself.
    const auto command = [this](const char *name, const QString &text) {
        return commandButton(QLatin1String(name), text, {QLatin1String(name)});
    };
    add(command("missed-call", QStringLiteral("Missed call")),
        command("new-message", QStringLiteral("New message")));
    add(command("seen-call", QStringLiteral("Seen call")),
        command("seen-message", QStringLiteral("Seen message")));
    // The button's text describes its checked state, so the "off" argument is what unchecking
    // sends: "open" for "Slider closed", "on" for "Display off".
    add(toggle(QStringLiteral("slider"), QStringLiteral("Slider closed"), {QStringLiteral("slider")},
               QStringLiteral("open"), QStringLiteral("closed")),
        toggle(QStringLiteral("display"), QStringLiteral("Display off"), {QStringLiteral("display")},
               QStringLiteral("on"), QStringLiteral("off")));
    add(toggle(QStringLiteral("airplane"), QStringLiteral("Airplane"),
               {QStringLiteral("state"), QString::fromLatin1(SimulatedPhone::State::Airplane)},
               QStringLiteral("0"), QStringLiteral("1")),
        toggle(QStringLiteral("in-call"), QStringLiteral("In call"),
               {QStringLiteral("state"), QString::fromLatin1(SimulatedPhone::State::InCall)},
               QStringLiteral("0"), QStringLiteral("1")));

    // Not made by toggle(), since no command is behind it: the panel itself plays the running
    // program in setRockbox(). It still goes into m_toggles, so that showState() can set its check
    // mark.
    QToolButton *rockbox = button(QStringLiteral("rockbox"), QStringLiteral("Rockbox"));
    rockbox->setCheckable(true);
    connect(rockbox, &QToolButton::clicked, this, &SimPanel::setRockbox);
    m_toggles.insert(QStringLiteral("rockbox"), rockbox);
    rockbox->setToolTip(QStringLiteral("lumoractl rockbox"));
    add(rockbox, commandButton(QStringLiteral("track"), QStringLiteral("Next track"), {QStringLiteral("next-track")}));

    const auto level = [this](const QString &label, QWidget *box) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(label));
        h->addWidget(box, 1);
        return row;
    };
    m_signal = levelBox(QStringLiteral("signal"), SimulatedPhone::State::Signal, 5, 1);
    m_battery = levelBox(QStringLiteral("battery"), SimulatedPhone::State::Battery, 100, 10);
    add(level(QStringLiteral("Signal"), m_signal), level(QStringLiteral("Battery"), m_battery));

    add(toggle(QStringLiteral("charging"), QStringLiteral("Charging"), {QStringLiteral("charging")},
               QStringLiteral("off"), QStringLiteral("on")),
        toggle(QStringLiteral("bluetooth"), QStringLiteral("Bluetooth"), {QStringLiteral("bluetooth")},
               QStringLiteral("off"), QStringLiteral("on")));

    // A call or a message from a number (the phone book names it).
    m_number = editBox(QStringLiteral("number"), QStringLiteral("+44 7700 900123"),
                       QStringLiteral("The caller's or sender's number"));
    m_text = editBox(QStringLiteral("text"), QStringLiteral("Running late, see you at 8"),
                     QStringLiteral("The message's text"));
    add(level(QStringLiteral("Number"), m_number), level(QStringLiteral("Text"), m_text));
    QToolButton *incoming = button(QStringLiteral("incoming-call"), QStringLiteral("Incoming call"));
    incoming->setToolTip(QStringLiteral("lumoractl incoming-call NUMBER"));
    // The fields are read at the click, not when the button is made. Each goes in as one item of
    // the list, so a number or text with spaces stays a single argument.
    connect(incoming, &QToolButton::clicked, this,
            [this] { run({QStringLiteral("incoming-call"), m_number->text()}); });
    QToolButton *message = button(QStringLiteral("message"), QStringLiteral("Text message"));
    message->setToolTip(QStringLiteral("lumoractl message NUMBER TEXT"));
    connect(message, &QToolButton::clicked, this,
            [this] { run({QStringLiteral("message"), m_number->text(), m_text->text()}); });
    add(incoming, message);

    add(commandButton(QStringLiteral("theme"), QStringLiteral("Next theme"), {QStringLiteral("next-theme")}),
        commandButton(QStringLiteral("return-to-idle"), QStringLiteral("Return to idle"),
                             {QStringLiteral("return-to-idle")}));

    // One button per language the desktop has.
    const QString languages =
        Installation::dataFolder(AppFile::LanguagesFolder) + AppFile::LanguagesFolder;
    // Read once, when the panel is built, so a language added later gets no button. With no files
    // there are no buttons.
    const QStringList names = QDir(languages).entryList(QDir::Files, QDir::Name);
    // Takes the names in pairs. With five names the rows start at 0, 2 and 4, and the last one
    // gets a null right side, which add() leaves out.
    for (qsizetype i = 0; i < names.size(); i += 2) {
        const auto language = [this](const QString &name) {
            return commandButton(QStringLiteral("language-") + name, QStringLiteral("Language ") + name,
                                 {QStringLiteral("language"), name});
        };
        add(language(names.at(i)), i + 1 < names.size() ? language(names.at(i + 1)) : nullptr);
    }
    return group(QStringLiteral("Events"), grid);
}

// Builds the row that sets the clock and its speed. Set sends the edited moment in the same format
// the field displays. The speed button comes from toggle() and so is registered as "clock-fast",
// the name setClock() looks up.
QWidget *SimPanel::clockBox()
{
    auto *grid = new QGridLayout;
    m_clockEdit = new QDateTimeEdit;
    m_clockEdit->setObjectName(QStringLiteral("clock"));
    m_clockEdit->setDisplayFormat(Control::ClockFormat);
    m_clockEdit->setFocusPolicy(Qt::ClickFocus);
    m_clockEdit->setToolTip(QStringLiteral("The moment Set gives the phone's clock"));
    QToolButton *set = button(QStringLiteral("set-clock"), QStringLiteral("Set"));
    set->setToolTip(QStringLiteral("lumoractl clock \"YYYY-MM-DD HH:MM:SS\""));
    set->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(set, &QToolButton::clicked, this, [this] {
        run({QStringLiteral("clock"), m_clockEdit->dateTime().toString(Control::ClockFormat)});
    });
    QToolButton *fast = toggle(QStringLiteral("clock-fast"), QStringLiteral("\u00d760"),
                               {QStringLiteral("clock-speed")}, QStringLiteral("1"), QStringLiteral("60"));
    fast->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    grid->addWidget(m_clockEdit, 0, 0);
    grid->addWidget(set, 0, 1);
    grid->addWidget(fast, 0, 2);
    grid->setColumnStretch(0, 1);
    return group(QStringLiteral("Clock"), grid);
}

QLineEdit *SimPanel::editBox(const QString &name, const QString &text, const QString &tip)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setToolTip(tip);
    // Typed into after a click; the window gives it the keys until Return or Esc.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

// Shows the phone's time and speed in the edit field, the speed button and the "time" label. Speed
// 0 adds " (still)", 60 adds " (×60)" and 1 adds nothing. It relies on clockBox() and stateBox()
// having run.
void SimPanel::setClock(const QDateTime &now, int speed)
{
    m_clockNow = now;
    m_clockSpeed = speed;
    // While the field has the keyboard it is left alone, or the running clock would overwrite a
    // moment being typed before Set is clicked.
    if (m_clockEdit->window()->focusWidget() != m_clockEdit && m_clockEdit->dateTime() != now) {
        const QSignalBlocker quiet(m_clockEdit);
        m_clockEdit->setDateTime(now);
    }
    // setChecked() does not emit clicked, so showing the speed sends no clock-speed command back.
    m_toggles.value(QStringLiteral("clock-fast"))->setChecked(speed > 1);
    QString shown = now.toString(Control::ClockFormat);
    if (speed == 0)
        shown += QStringLiteral(" (still)");
    else if (speed > 1)
        shown += QStringLiteral(" (\u00d7%1)").arg(speed);
    m_values.value(QStringLiteral("time"))->setText(shown);
}

// Builds the keypad. Position in the list is position in the grid, and a row may be shorter than
// three, as the volume row is. Each first string must be a name that KeyNames::resolve() knows.
QWidget *SimPanel::keysBox()
{
    auto *grid = new QGridLayout;
    // Rows of (phone key name, label) as the phone's keypad lays them out.
    const QList<QList<QPair<QString, QString>>> rows = {
        {{QStringLiteral("soft-left"), QStringLiteral("Soft L")},
         {QStringLiteral("up"), QStringLiteral("Up")},
         {QStringLiteral("soft-right"), QStringLiteral("Soft R")}},
        {{QStringLiteral("left"), QStringLiteral("Left")},
         {QStringLiteral("centre"), QStringLiteral("Centre")},
         {QStringLiteral("right"), QStringLiteral("Right")}},
        {{QStringLiteral("call"), QStringLiteral("Call")},
         {QStringLiteral("down"), QStringLiteral("Down")},
         {QStringLiteral("red"), QStringLiteral("Red")}},
        {{QStringLiteral("clear"), QStringLiteral("Clear")},
         {QStringLiteral("back"), QStringLiteral("Back")},
         {QStringLiteral("voice"), QStringLiteral("Voice")}},
        {{QStringLiteral("1"), QStringLiteral("1")}, {QStringLiteral("2"), QStringLiteral("2")},
         {QStringLiteral("3"), QStringLiteral("3")}},
        {{QStringLiteral("4"), QStringLiteral("4")}, {QStringLiteral("5"), QStringLiteral("5")},
         {QStringLiteral("6"), QStringLiteral("6")}},
        {{QStringLiteral("7"), QStringLiteral("7")}, {QStringLiteral("8"), QStringLiteral("8")},
         {QStringLiteral("9"), QStringLiteral("9")}},
        {{QStringLiteral("star"), QStringLiteral("*")}, {QStringLiteral("0"), QStringLiteral("0")},
         {QStringLiteral("hash"), QStringLiteral("#")}},
        {{QStringLiteral("side"), QStringLiteral("Side")},
         {QStringLiteral("camera"), QStringLiteral("Camera")},
         {QStringLiteral("music"), QStringLiteral("Music")}},
        {{QStringLiteral("volume-up"), QStringLiteral("Vol +")},
         {QStringLiteral("volume-down"), QStringLiteral("Vol -")}},
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->addWidget(keyButton(rows.at(r).at(c).first, rows.at(r).at(c).second), r, c);
    }
    // An empty row below the last one takes the spare height, so the rows of keys stay together.
    grid->setRowStretch(grid->rowCount(), 1);
    return group(QStringLiteral("Keys"), grid);
}

// The common base of the panel's buttons. It has no parent yet; the layout it is added to gives it
// one.
QToolButton *SimPanel::button(const QString &name, const QString &text)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    // The keyboard stays with the phone.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// A button that runs one fixed command. The tooltip shows the same command as typed for lumoractl,
// and the handler holds its own copy of the list, as it runs long after this call has returned.
QToolButton *SimPanel::commandButton(const QString &name, const QString &text,
                                     const QStringList &command)
{
    QToolButton *b = button(name, text);
    b->setToolTip(QStringLiteral("lumoractl ") + command.join(QLatin1Char(' ')));
    connect(b, &QToolButton::clicked, this, [this, command] { run(command); });
    return b;
}

// A two-state button: checking it runs the command with `on` appended, unchecking with `off`. For
// "charging" the tooltip reads "lumoractl charging on|off". It is registered under its name so
// that showState() or setClock() can set the check mark from the phone.
QToolButton *SimPanel::toggle(const QString &name, const QString &text, const QStringList &command,
                              const QString &off, const QString &on)
{
    QToolButton *b = button(name, text);
    b->setCheckable(true);
    b->setToolTip(QStringLiteral("lumoractl %1 %2|%3").arg(command.join(QLatin1Char(' ')), on, off));
    // Clicked, not toggled: showing the phone's state checks it too.
    connect(b, &QToolButton::clicked, this,
            [this, command, off, on](bool checked) { run(command + QStringList{checked ? on : off}); });
    m_toggles.insert(name, b);
    return b;
}

// A button that acts like a physical key: the phone gets the press when the mouse goes down and
// the release when it comes up, so a key can be held. That is why it uses pressed and released
// rather than clicked.
QToolButton *SimPanel::keyButton(const QString &keyName, const QString &text)
{
    // The names are the panel's own: value() stops the simulator at its start
    // should one of them go wrong.
    const KeyNames::Key key = KeyNames::resolve(keyName).value();
    QToolButton *b = button(QStringLiteral("key-") + keyName, text);
    QString tip = keyName;
    // The first row of the key map with this code supplies the tooltip, as "meaning (host key)". A
    // key without a row keeps its plain name.
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap()) {
        if (row.phoneKey == key.phoneCode) {
            tip = QStringLiteral("%1 (%2)").arg(row.meaning, row.hostName);
            break;
        }
    }
    b->setToolTip(tip);
    const int code = key.phoneCode;
    // The first press goes out at once and is not marked as a repeat. The timer then repeats the
    // code in m_heldKey until the release; one field is enough for the one button being held.
    connect(b, &QToolButton::pressed, this, [this, code] {
        pressKey(code, true, false);
        m_heldKey = code;
        m_repeat.start(HeldKeys::RepeatDelayMs);
    });
    // The timer stops before the release is posted, so no repeated press comes after it.
    connect(b, &QToolButton::released, this, [this, code] {
        m_repeat.stop();
        m_heldKey = 0;
        pressKey(code, false, false);
    });
    return b;
}

// A number box for one state value, from 0 to maximum, where each new value runs a "state"
// command. The handler keeps the stateKey pointer and not a copy of the text, so it must point to
// a string that outlives the box, as a constant does.
QSpinBox *SimPanel::levelBox(const QString &name, const char *stateKey, int maximum, int step)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setSingleStep(step);
    // Typed into after a click: the value counts at Return or when the box
    // lets the keyboard go, not at each digit.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setKeyboardTracking(false);
    box->setToolTip(QStringLiteral("lumoractl state %1 N").arg(QLatin1String(stateKey)));
    connect(box, &QSpinBox::valueChanged, this, [this, stateKey](int value) {
        run({QStringLiteral("state"), QString::fromLatin1(stateKey), QString::number(value)});
    });
    return box;
}

// Posts one key event to the phone's windows. A held key gives a press, then presses marked as
// repeats, then one release.
void SimPanel::pressKey(int code, bool press, bool repeat)
{
    // Printable keys carry their character, as the keyboard's do.
    const QString text = code < 0x1000 ? QString(QChar(code)) : QString();
    m_windows.postKey(new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, code,
                                    Qt::NoModifier, text, repeat));
}

// Runs a command as lumoractl would and brings the panel up to date. Normal output and errors
// share one stream, so both reach the console in the order they were written, each line with the
// prefix "panel: " and blank lines dropped. The refresh follows whether or not the command
// succeeded.
void SimPanel::run(const QStringList &command)
{
    QString output;
    QTextStream out(&output);
    Control::run(command, out, out);
    out.flush();
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        consoleLine(QStringLiteral("panel: ") + line);
    showState();
}

// Plays Rockbox starting or stopping: while it "runs", the panel holds a channel registered under
// Rockbox's name, which is how showState() recognises it. It is called by the button and by the
// terminate message, and the refresh at the end corrects the button in the second case.
void SimPanel::setRockbox(bool running)
{
    // Asking for the state it is already in does nothing, so a second channel is never made over
    // the first.
    if (running == bool(m_rockbox))
        return;
    if (!running) {
        delete m_rockbox;
        consoleLine(QStringLiteral("panel: Rockbox stopped"));
        showState();
        return;
    }
    m_rockbox = new QCopChannel(Control::RockboxChannel, this);
    connect(m_rockbox, &QCopChannel::received, this, [this](const QByteArray &message) {
        // The phone's killall ends it.
        if (message == Control::TerminateMessage)
            setRockbox(false);
    });
    consoleLine(QStringLiteral("panel: Rockbox is running (%1 registered)")
                    .arg(QString::fromLatin1(Control::RockboxChannel)));
    showState();
}

// Copies the phone's present state into the labels, toggles and level boxes. Nothing is passed in,
// so it can be called after any change: the constructor, run(), setRockbox(), the display messages
// and the status source all do so. The "time" label and the "clock-fast" button belong to
// setClock().
void SimPanel::showState()
{
    using S = SimulatedPhone::State;
    const PhoneStatus status = PhoneStatusSource::read();
    const bool closed = SimulatedPhone::stateNumber(S::Slider) == 1;
    const bool inCall = SimulatedPhone::stateNumber(S::InCall) != 0;
    // The label tells whether the channel is registered by anyone, the button further down whether
    // this panel holds it. The two differ when something else has registered the channel.
    const bool rockbox = QCopChannel::isRegistered(Control::RockboxChannel);
    m_values.value(QStringLiteral("slider"))->setText(closed ? QStringLiteral("closed") : QStringLiteral("open"));
    m_values.value(QStringLiteral("display"))->setText(m_displayOn ? QStringLiteral("on") : QStringLiteral("off"));
    m_values.value(QStringLiteral("call"))->setText(inCall ? QStringLiteral("in a call") : QStringLiteral("none"));
    m_values.value(QStringLiteral("profile"))
        ->setText(profileName(SimulatedPhone::stateNumber(S::AlertStyle, 0)));
    m_values.value(QStringLiteral("keypad"))
        ->setText(status.keypadLocked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    m_values.value(QStringLiteral("rockbox"))
        ->setText(rockbox ? QStringLiteral("running") : QStringLiteral("stopped"));

    m_toggles.value(QStringLiteral("slider"))->setChecked(closed);
    // Inverted, as the button reads "Display off" and is checked while the display is dark.
    m_toggles.value(QStringLiteral("display"))->setChecked(!m_displayOn);
    m_toggles.value(QStringLiteral("airplane"))->setChecked(status.airplane);
    m_toggles.value(QStringLiteral("in-call"))->setChecked(inCall);
    m_toggles.value(QStringLiteral("rockbox"))->setChecked(bool(m_rockbox));
    m_toggles.value(QStringLiteral("charging"))->setChecked(status.charging);
    m_toggles.value(QStringLiteral("bluetooth"))->setChecked(status.bluetooth);
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    m_values.value(QStringLiteral("airplane"))->setText(onOff(status.airplane));
    // Airplane mode hides the number, though the signal box below still shows the stored level.
    m_values.value(QStringLiteral("signal"))
        ->setText(status.airplane ? QStringLiteral("none (airplane)") : QStringLiteral("%1 of 5").arg(status.signal));
    // The "%" before "%2" is a literal sign: 80 while charging gives "80 %, charging", and "80 %"
    // otherwise.
    m_values.value(QStringLiteral("battery"))
        ->setText(QStringLiteral("%1 %%2").arg(status.battery).arg(status.charging ? QStringLiteral(", charging") : QString()));
    m_values.value(QStringLiteral("bluetooth"))->setText(onOff(status.bluetooth));
    m_values.value(QStringLiteral("flash"))->setText(onOff(status.flash));
    m_values.value(QStringLiteral("theme"))->setText(QFileInfo(Settings::currentSkin()).fileName());
    {
        // The block ends the config's life as soon as the language is read. It is built again at
        // each refresh.
        const ZConfig system(PhoneRoot::path(PhonePath::System), false);
        m_values.value(QStringLiteral("language"))
            ->setText(Settings::read(system, SystemSet::LanguageType));
    }
    for (const auto &[box, value] : {std::pair{m_signal, status.signal}, std::pair{m_battery, status.battery}}) {
        // Without the blocker, setValue() would emit valueChanged, and levelBox()'s handler would
        // send the value just read back to the phone as a command and call showState() again from
        // within itself.
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
}
