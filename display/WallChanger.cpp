/*
 * Advances a slideshow by one picture per step. The position is not held in memory: step() reads
 * the stored path, looks it up in a fresh listing of the folder and writes its successor back. The
 * lookup compares whole strings, so pictures() must keep building paths in the form that is
 * stored.
 */
#include "display/WallChanger.h"

#include "desktop/LayoutState.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"

#include <algorithm>

WallChanger::WallChanger(LayoutState &layout, Hooks hooks)
    : m_layout(layout), m_hooks(std::move(hooks))
{
}

bool WallChanger::isAcceptedName(const QString &fileName)
{
    // A name without "." is compared as a whole.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    return extension == QLatin1String("png") || extension == QLatin1String("jpg")
           || extension == QLatin1String("gif") || extension == QLatin1String("bmp");
}

std::optional<QStringList> WallChanger::pictures(const QString &folder)
{
    FolderEntries entries = FolderEntries::of(PhoneRoot::path(folder));
    if (!entries.readable)
        return std::nullopt;
    // Names differing only in case compare equal and keep the order the listing gave them.
    std::stable_sort(entries.files.begin(), entries.files.end(),
                     [](const QString &a, const QString &b) {
                         return a.compare(b, Qt::CaseInsensitive) < 0;
                     });
    QStringList result;
    for (const QString &name : std::as_const(entries.files)) {
        if (isAcceptedName(name))
            result.append(folder + QLatin1Char('/') + name);
    }
    return result;
}

QString WallChanger::next(const QStringList &pictures, const QString &current)
{
    if (pictures.isEmpty())
        return QString();
    const qsizetype at = pictures.indexOf(current);
    // With three pictures, index 2 gives 3 >= 3 and wraps; a current picture since deleted gives
    // -1 and also restarts at the first.
    if (at < 0 || at + 1 >= pictures.size())
        return pictures.first();
    return pictures.at(at + 1);
}

void WallChanger::step()
{
    QString folder;
    QString current;
    {
        const ZConfig settings(Settings::settingsPath(), false);
        folder = Settings::read(settings, Am::Wallpath);
        current = settings.readEntry(Am::Group, Am::Wall.key, Flag::No);
        // Updated even when the step ends early below.
        m_layout.barTop = Settings::read(settings, Am::Top);
    }
    if (folder == Am::WallpathOff)
        return;
    const std::optional<QStringList> list = pictures(folder);
    if (!list)
        return;
    {
        ZConfig settings(Settings::settingsPath());
        // A readable folder without pictures stores ""; an unreadable one has already returned,
        // leaving the entry alone.
        settings.writeEntry(Am::Group, Am::Wall.key, next(*list, current));
    }
    if (m_hooks.recargar)
        m_hooks.recargar();
    // Comes after the reload, so the hands are drawn over the new picture.
    if (m_layout.analogClockOn == 1 && m_hooks.analogClock)
        m_hooks.analogClock();
}
