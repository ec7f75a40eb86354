/*
 * Collects what the wallpaper editor displays by reading the settings file and the skins' own
 * settings. rows() starts with the wallpaper type and lets that type decide which further rows
 * follow; for a clock it also asks skinAllowsChanger() whether the slideshow rows belong there.
 * Nothing is kept between calls.
 */
#include "dialogs/WallOptions.h"

#include "platform/store/ZConfig.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QDir>
#include <QFileInfo>

namespace WallOptions {

namespace {

// The editor shows "-" for an animation never chosen; it has no "/", so the
// value line stays empty.
const QString NoAnimation = QStringLiteral("-");

} // namespace

QList<Row> rows(const QString &appDir, const Language &language)
{
    const ZConfig settings(Settings::settingsPath(), false);
    const QString type = Settings::read(settings, Am::Walltype);
    // The default type has a text key of its own; for other types the key is the stored value in
    // capitals, so "abc" would be looked up as "ABC".
    const QString typeKey = type == Am::WalltypeDefault ? Texts::Wall::Default.key : type.toUpper();

    QList<Row> result;
    result.append({language.text(Texts::Wall::WallType),
                   language.text(Texts::Wall::Group, typeKey)});

    // Shared by the slideshow type and by clock skins that run a slideshow, so both show the same
    // two rows.
    const auto slideshowRows = [&] {
        result.append({language.text(Texts::Wall::WallPath), Settings::read(settings, Am::Wallpath)});
        // Read as text, so the stored characters appear unchanged; the numeric fallback is turned
        // into text to match.
        const QString minutes = settings.readEntry(
            Am::Group, Am::Wallinterval.key, QString::number(Am::Wallinterval.fallback));
        result.append({language.text(Texts::Wall::TimeText),
                       minutes + QLatin1Char(' ') + language.text(Texts::Wall::Minutes)});
    };

    if (type == Am::WalltypeChanger) {
        slideshowRows();
    } else if (type == Am::WalltypeAnimate) {
        const QString image = settings.readEntry(Am::Group, Am::AnimationImage.key, NoAnimation);
        result.append({language.text(Texts::Wall::Image), fileNamePart(image)});
    } else if (type == Am::WalltypeClock) {
        result.append({language.text(Texts::Wall::Theme),
                       settings.readEntry(Am::Group, Am::WallclockSelected.key)});
        if (skinAllowsChanger(appDir, Settings::read(settings, Am::WallclockSelected)))
            slideshowRows();
    }
    return result;
}

bool skinAllowsChanger(const QString &appDir, const QString &skinName)
{
    const ZConfig skin(Settings::skinDir(appDir, skinName) + AppFile::SkinSettings, false);
    return Settings::readFlag(skin, Skin::Screen::Wallchanger);
}

std::optional<QStringList> skinNames(const QString &appDir)
{
    const QString folder = appDir + AppFile::ScreenFolder;
    const QFileInfo info(folder);
    // A directory needs the execute permission for its entries to be reached. An empty result
    // means the folder cannot be used, whereas a folder without sub-folders gives an empty list.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    const QDir dir(folder, QStringLiteral("*"), QDir::Name,
                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return dir.entryList();
}

// "/a/b.png" gives "b.png", and "/a/" gives an empty text.
QString fileNamePart(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : path.mid(at + 1);
}

} // namespace WallOptions
