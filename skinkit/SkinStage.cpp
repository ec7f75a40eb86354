/*
 * Builds a throwaway program folder and phone tree around one clock skin, then lets a desktop run
 * on them. prepare() fixes the paths, links in the program's pictures and languages, and ends with
 * placeSkin() and makePhone(). placeSkin() can be repeated alone, since it rebuilds the staged
 * skin from the remembered skin folder. A Use swaps the process-wide phone root and shell runner
 * for the stage's while it lives.
 */
#include "skinkit/SkinStage.h"

#include "app/ScreenX.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/ShellRunner.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "sim/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The copy's name under the program folder's screen/.
const QString StageSkin = QStringLiteral("stage");

// True also when the source is missing, so success does not mean that the link exists.
// QFile::link() does not overwrite, so a second link of the same name fails.
bool link(const QString &from, const QString &to, QString *error)
{
    if (!QFileInfo::exists(from))
        return true; // the desktop copes without it, as on the phone
    if (QFile::link(from, to))
        return true;
    *error = QStringLiteral("cannot link %1 to %2").arg(to, from);
    return false;
}

} // namespace

bool SkinStage::prepare(const QString &skinDir, const QString &programDir, QString *error)
{
    if (!QFileInfo(skinDir).isDir()) {
        *error = QStringLiteral("not a folder: ") + skinDir;
        return false;
    }
    if (!m_work.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    m_skinDir = QDir(skinDir).absolutePath();
    m_appDir = m_work.path() + QStringLiteral("/program/");
    m_root = m_work.path() + QStringLiteral("/phone");
    // m_appDir ends in a slash, so the constant's first character is dropped.
    const QString screens = m_appDir + AppFile::ScreenFolder.mid(1);
    if (!QDir().mkpath(screens)) {
        *error = QStringLiteral("cannot make ") + screens;
        return false;
    }
    const QString program = QDir(programDir).absolutePath() + QLatin1Char('/');
    const QString languages = QDir::cleanPath(AppFile::LanguagesFolder);
    const QString bases = QFileInfo(AppFile::BaseUp).path();
    for (const QString &name : {languages.mid(1), bases, AppFile::Placeholder, AppFile::HourHand,
                                AppFile::MinuteHand, AppFile::Backup}) {
        if (!link(program + name, m_appDir + name, error))
            return false;
    }
    m_demoPhone = SimRoot::demoPhone(program);
    return placeSkin(error) && makePhone(error);
}

// The pictures are linked: a copy of them all would make every drawing of
// the preview wait for the disk.
bool SkinStage::placeSkin(QString *error) const
{
    const QString stage = Settings::skinDir(m_appDir, StageSkin);
    // Emptied first, so a picture deleted from the skin goes here too and no new link meets an old
    // name.
    if (!QDir(stage).removeRecursively() || !QDir().mkpath(stage)) {
        *error = QStringLiteral("cannot make ") + stage;
        return false;
    }
    const QString settings = AppFile::SkinSettings.mid(1);
    const QDir skin(m_skinDir);
    for (const QString &name :
         skin.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // settings.cfg is copied because setBar() writes to it; through a link that would change
        // the skin's own file.
        const bool placed = name == settings ? QFile::copy(skin.filePath(name), skinSettings())
                                             : QFile::link(skin.filePath(name), stage + QLatin1Char('/') + name);
        if (!placed) {
            *error = QStringLiteral("cannot place %1 in %2").arg(skin.filePath(name), stage);
            return false;
        }
    }
    // A read-only copy would keep the sheet's bar positions out.
    QFile::setPermissions(skinSettings(), QFile::permissions(skinSettings()) | QFile::WriteOwner);
    return true;
}

QString SkinStage::skinSettings() const
{
    return Settings::skinDir(m_appDir, StageSkin) + AppFile::SkinSettings;
}

QString SkinStage::bar() const
{
    return ZConfig(skinSettings(), false)
        .readEntry(Skin::Screen::Icons.group, Skin::Screen::Icons.key, Skin::Screen::Icons.fallback);
}

// Lasts until the next placeSkin(), which copies the skin's settings afresh.
void SkinStage::setBar(const QString &bar) const
{
    ZConfig(skinSettings()).writeEntry(Skin::Screen::Icons.group, Skin::Screen::Icons.key, bar);
}

bool SkinStage::makePhone(QString *error) const
{
    if (!SimRoot::copyTree(m_demoPhone, m_root, error))
        return false;
    const QString previous = PhoneRoot::root();
    // settingsPath() is asked for after the switch, and the previous root comes back before the
    // result is looked at, so it is restored after a failed write too.
    PhoneRoot::setRoot(m_root);
    const QString settings = Settings::settingsPath();
    QDir().mkpath(QFileInfo(settings).path());
    // QFile::copy() does not overwrite, so settings that came with the demo phone go first.
    QFile::remove(settings);
    QFile::copy(Settings::backupSettingsPath(m_appDir), settings);
    ZConfig store(settings);
    store.writeEntry(Am::Group, Am::Walltype.key, Am::WalltypeClock);
    store.writeEntry(Am::Group, Am::WallclockSelected.key, StageSkin);
    const bool written = store.flush();
    PhoneRoot::setRoot(previous);
    if (!written)
        *error = QStringLiteral("cannot write ") + settings;
    return written;
}

std::unique_ptr<ScreenX> SkinStage::desktop(ZApplication &app, PhoneServices &phone,
                                            const Clock &clock) const
{
    return std::make_unique<ScreenX>(m_appDir + QStringLiteral("lumora"), app, phone, clock);
}

// Both current values are noted before either is replaced. The old runner is held by reference and
// must outlive this object.
SkinStage::Use::Use(const SkinStage &stage)
    : m_previousRoot(PhoneRoot::root())
    , m_previousShell(ShellRunner::instance())
    , m_shell(std::make_unique<RecordingShellRunner>())
{
    PhoneRoot::setRoot(stage.phoneRoot());
    ShellRunner::setInstance(m_shell.get());
}

SkinStage::Use::~Use()
{
    // m_shell is destroyed after this body, so the runner is switched back while the recorder
    // still exists.
    ShellRunner::setInstance(&m_previousShell);
    PhoneRoot::setRoot(m_previousRoot);
}
