/*
 * Keeps a phone's state in one settings file and plays the phone's services against it. Getters
 * read the file through a copy cached per thread, while setters write the file itself, so a change
 * made by another process is picked up at a later read. Calls that act on the phone first go
 * through record(), which stores their text and emits called(), and then change the state or emit
 * what was started. switchTheme() works on a second file, the theme settings, and copies the
 * wallpaper choice into the state file.
 */
#include "platform/phone/SimulatedPhone.h"

#include "platform/files/FileWatch.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/PhoneFiles.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "platform/phone/KeypadLockWatch.h"
#include "platform/store/ZConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString Group = QStringLiteral("Phone");

// For the recorded call texts, where a string argument is shown between double quotes.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The state file as last read, kept while it cannot have changed: the
// desktop asks for a few of its values at every tick.
const ZConfig &currentState()
{
    struct Kept
    {
        FileWatch::Reads read;
        std::optional<ZConfig> file;
    };
    // One copy per thread, so the returned reference needs no lock. It stays valid until the next
    // call on the same thread, which may replace the file.
    thread_local Kept kept;
    if (!kept.file || !kept.read.unchanged()) {
        // Must be alive while the file is read in the next line: what it notes in kept.read is
        // what unchanged() is asked about at the next call.
        const FileWatch::Reads::Recording recording(kept.read);
        kept.file.emplace(SimulatedPhone::stateFile(), false);
    }
    return *kept.file;
}

} // namespace

// Plain character constants rather than QString, so they need no construction at program start.
const char *const SimulatedPhone::State::Slider = "Slider";
const char *const SimulatedPhone::State::KeypadLock = "KeypadLock";
const char *const SimulatedPhone::State::InCall = "InCall";
const char *const SimulatedPhone::State::Airplane = "Airplane";
const char *const SimulatedPhone::State::AlertStyle = "AlertStyle";
const char *const SimulatedPhone::State::Imei = "Imei";
const char *const SimulatedPhone::State::Baseband = "Baseband";
const char *const SimulatedPhone::State::ThemeWallpaper = "ThemeWallpaper";
const char *const SimulatedPhone::State::Flash = "Flash";
const char *const SimulatedPhone::State::Signal = "Signal";
const char *const SimulatedPhone::State::Battery = "Battery";
const char *const SimulatedPhone::State::Charging = "Charging";
const char *const SimulatedPhone::State::MemFree = "MemFree";
const char *const SimulatedPhone::State::CpuSpeed = "CpuSpeed";

SimulatedPhone::SimulatedPhone(QObject *parent)
    : QObject(parent)
{
}

QString SimulatedPhone::stateFile()
{
    return PhoneRoot::path(QStringLiteral("/.simulator/phone.cfg"));
}

QString SimulatedPhone::state(const char *key, const QString &defaultValue)
{
    return currentState().readEntry(Group, QLatin1String(key), defaultValue);
}

// The default is for a missing entry; callers that leave it out get 0, which stands for "off" in
// the 0/1 keys.
int SimulatedPhone::stateNumber(const char *key, int defaultValue)
{
    return currentState().readNumEntry(Group, QLatin1String(key), defaultValue);
}

void SimulatedPhone::setState(const char *key, const QString &value)
{
    // On a fresh phone root the state file's folder does not exist yet, so it is made before the
    // first write.
    QDir().mkpath(QFileInfo(stateFile()).absolutePath());
    // Written through an object of its own and not through currentState(), whose kept copy is
    // constant and is read again once the file has changed.
    ZConfig(stateFile()).writeEntry(Group, QLatin1String(key), value);
}

void SimulatedPhone::record(const QString &call)
{
    // Stored before the signal goes out, so a directly connected slot already finds this call in
    // calls().
    m_calls << call;
    emit called(call);
}

void SimulatedPhone::invokeAction(const QString &action)
{
    record(QStringLiteral("AM_ActionData::invoke(%1)").arg(quoted(action)));
    // Listeners get the bare action name; the quotes belong to the recorded text.
    emit started(action);
}

void SimulatedPhone::showMainMenu()
{
    record(QStringLiteral("AM_MainMenuInterface::ShowMainMenu()"));
    emit started(QStringLiteral("Main menu"));
}

void SimulatedPhone::composeMessage()
{
    record(QStringLiteral("ZSMS::composeMsg(\"\", \"\")"));
    emit started(QStringLiteral("New message"));
}

int SimulatedPhone::isAirplaneModeOn()
{
    // Asked without record(), so repeated polling does not lengthen the call list.
    return stateNumber(State::Airplane);
}

void SimulatedPhone::setAirplaneMode(bool on)
{
    // Recorded before the state is written: a slot connected directly to called() still reads the
    // old mode here.
    record(QStringLiteral("SETUP_Utility::setAirplaneMode(%1)").arg(on ? "true" : "false"));
    setState(State::Airplane, QString::number(on ? 1 : 0));
}

int SimulatedPhone::alertStyle()
{
    return stateNumber(State::AlertStyle, 0);
}

void SimulatedPhone::setActiveAlertStyle(int style)
{
    record(QStringLiteral("SETUP_Utility::setActiveAlertStyle(%1)").arg(style));
    setState(State::AlertStyle, QString::number(style));
}

QString SimulatedPhone::themeValue(int element)
{
    // The bare name is an element number, compared with the argument; State::ThemeWallpaper below
    // is the key in the state file. Other elements give a null string.
    if (element != ThemeWallpaper)
        return QString();
    return state(State::ThemeWallpaper);
}

void SimulatedPhone::runThemeSetup()
{
    record(QStringLiteral("SETUP_THEME: /usr/SYSqtapp/systemsetup/themesetup"));
    QString error;
    // Runs to its end before this method returns, so with a direct connection themeSetupDone
    // arrives inside the caller's own call.
    const QString theme = switchTheme(&error);
    emit themeSetupDone(theme, error);
}

// A path as the phone sees it. PhoneRoot::path() turns it into a place on the PC before the disk
// is touched, while stored and returned theme names keep the phone form.
const QString SimulatedPhone::ThemeFolder = QStringLiteral("/usr/theme");

QString SimulatedPhone::switchTheme(QString *error)
{
    const QStringList names = FolderEntries::of(PhoneRoot::path(ThemeFolder)).folders;
    // Has to come before the modulo below, which would otherwise divide by zero.
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("the phone has no themes in %1").arg(ThemeFolder);
        return QString();
    }
    const QString file = PhoneRoot::path(QLatin1String(PhoneFiles::ThemeSettings));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ZConfig settings(file);
    const QString group = QLatin1String(PhoneFiles::ThemeGroup);
    const QString key = QLatin1String(PhoneFiles::CurrentSkinKey);
    // The stored value is a full path, so its last part is compared with the folder names. A
    // missing or unknown theme gives -1.
    const qsizetype at = names.indexOf(QFileInfo(settings.readEntry(group, key)).fileName());
    // With three themes, index 2 leads to (2 + 1) % 3 = 0, the first again; an unknown current
    // theme leads to (-1 + 1) % 3 = 0 as well.
    const QString next = ThemeFolder + QLatin1Char('/') + names.at((at + 1) % names.size());
    settings.writeEntry(group, key, next);
    // Flushed here so that a failed write is reported, and before the wallpaper changes, so that a
    // failure leaves the old wallpaper in the state.
    if (!settings.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(file);
        return QString();
    }
    const QString wallpaper = next + QStringLiteral("/wallpaper.png");
    // The file is looked for under the phone root, but the phone path is what is stored. A theme
    // without the picture clears the entry, so the former theme's wallpaper does not linger.
    setState(State::ThemeWallpaper,
             QFileInfo(PhoneRoot::path(wallpaper)).isFile() ? wallpaper : QString());
    return next;
}

int SimulatedPhone::keypadLockStatus()
{
    return stateNumber(State::KeypadLock);
}

int SimulatedPhone::phoneInCall()
{
    return stateNumber(State::InCall);
}

int SimulatedPhone::sliderStatus()
{
    return stateNumber(State::Slider);
}

void SimulatedPhone::lockKeyboard()
{
    record(QStringLiteral("UTIL_KeyboardLockClient::lockKeyboard()"));
    setState(State::KeypadLock, QStringLiteral("1"));
}

void SimulatedPhone::unlockKeyboard()
{
    record(QStringLiteral("UTIL_KeyboardLockClient::unlockKeyboard()"));
    setState(State::KeypadLock, QStringLiteral("0"));
}

void SimulatedPhone::watchKeypadLock(QObject *receiver, std::function<void(int)> changed)
{
    // Made at the first request and shared by later receivers. This object is its parent and
    // deletes it. The lambda captures nothing because stateNumber() is static.
    if (!m_keypadLock)
        m_keypadLock = new KeypadLockWatch(stateFile(), [] { return stateNumber(State::KeypadLock); },
                                           this);
    m_keypadLock->watch(receiver, std::move(changed));
}

void SimulatedPhone::mediaPause()
{
    record(QStringLiteral("IDLE_MediaPlayer_Client::sendPauseCmd()"));
}

void SimulatedPhone::mediaNext()
{
    record(QStringLiteral("IDLE_MediaPlayer_Client::sendNextCmd()"));
}

void SimulatedPhone::mediaPrevious()
{
    record(QStringLiteral("IDLE_MediaPlayer_Client::sendPrevCmd()"));
}

// The phone's Bluetooth stack announces itself with a marker file.
void SimulatedPhone::bluetoothPowerOn()
{
    record(QStringLiteral("BT_PowerOn()"));
    // Whatever another program left there (a FIFO, say) must not hold the phone up.
    ZConfigFile::writePhoneFile(QStringLiteral("/tmp/BT.on"), QByteArray());
}

void SimulatedPhone::bluetoothPowerOff()
{
    record(QStringLiteral("MBTAPI_CTRL_PowerOff()"));
}

void SimulatedPhone::makeCall(const QByteArray &number)
{
    // The recorded text for 5551234 is PHONE_VoiceCallSender::makeCall("5551234", 0); the signal
    // carries the number without quotes.
    record(QStringLiteral("PHONE_VoiceCallSender::makeCall(%1, 0)")
               .arg(quoted(QString::fromLatin1(number))));
    emit callPlaced(QString::fromLatin1(number));
}

int SimulatedPhone::imei(QByteArray &imei)
{
    record(QStringLiteral("TAPI_ACCE_GetImei()"));
    // The caller's array is overwritten even when the query fails; it is then empty and the result
    // is -1.
    imei = state(State::Imei).toLatin1();
    return imei.isEmpty() ? -1 : 0;
}

QByteArray SimulatedPhone::basebandVersion()
{
    record(QStringLiteral("TAPI_ACCE_GetBpVersionInfo()"));
    // There is no failure code here: an unset version reads as an empty array.
    return state(State::Baseband).toLatin1();
}
