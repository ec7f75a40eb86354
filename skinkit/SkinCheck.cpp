/*
 * Collects findings about a skin in two passes and returns them as one list. Checker reads
 * settings.cfg through ZConfig, tests each key against the rules of SkinKeys, and then loads the
 * pictures the settings lead to. checkPlaces puts the skin on a desktop built by SkinStage and
 * lets SkinPlaceFit and SkinTextFit measure it. A problem becomes a Finding and does not stop the
 * run, so one call can report many of them.
 */
#include "skinkit/SkinCheck.h"

#include "app/ScreenX.h"
#include "display/SkinClock.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/files/PictureCache.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "skinkit/SkinKeys.h"
#include "skinkit/SkinPlaceFit.h"
#include "skinkit/SkinStage.h"
#include "skinkit/SkinTextFit.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <climits>

namespace SkinCheck {

namespace {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// Goes through one skin folder without a desktop. The settings come before the pictures in the
// result, and m_seen keeps a picture or a folder from being reported twice.
class Checker
{
public:
    explicit Checker(const QString &skinDir)
        : m_dir(skinDir)
        , m_settingsName(AppFile::SkinSettings.mid(1))
        , m_skin(skinDir + AppFile::SkinSettings, false)
    {
    }

    QList<Finding> run()
    {
        // The run goes on after this note: the settings then read as their defaults, and pictures
        // those defaults ask for are still looked at.
        if (!QFileInfo(m_dir + AppFile::SkinSettings).isFile())
            note(m_settingsName, QString(), QStringLiteral("missing: every key takes its default"));
        checkSettings();
        checkPictures();
        return m_findings;
    }

private:
    void note(const QString &file, const QString &key, const QString &problem)
    {
        m_findings.append({file, key, problem});
    }

    void checkSettings()
    {
        QStringList groups;
        m_skin.getGroupsKeyList(groups);
        for (const QString &group : groups) {
            // An unknown group gives a single finding, with the group as its key. Its keys are
            // skipped, as each of them would be unknown too.
            if (!SkinKeys::isGroup(group)) {
                note(m_settingsName, group, QStringLiteral("unknown group"));
                continue;
            }
            QStringList keys;
            m_skin.getKeyList(group, keys);
            for (const QString &key : keys) {
                const SkinKeys::Rule *rule = SkinKeys::find(group, key);
                const QString problem =
                    rule ? valueProblem(*rule) : QStringLiteral("unknown key");
                if (!problem.isEmpty())
                    note(m_settingsName, group + QLatin1Char('/') + key, problem);
            }
        }
    }

    // Returns an empty string for a good value. Kinds written as words are settled in the first
    // switch and return there; the others fall out of it, must read as a whole number, and are
    // tested for their range in the second switch.
    QString valueProblem(const SkinKeys::Rule &rule) const
    {
        using SkinKeys::Kind;
        const QString text = m_skin.readEntry(rule.group, rule.key);
        switch (rule.kind) {
        case Kind::Flag:
            // The comparison is exact, so "yes" or "1" is reported.
            if (text != Flag::Yes && text != Flag::No)
                return quoted(text) + QStringLiteral(" is not a flag: write exactly \"Yes\" or \"No\"");
            return QString();
        case Kind::BarPlace: {
            const QStringList places = SkinKeys::barPlaces();
            if (!places.contains(text))
                return quoted(text) + QStringLiteral(" is not a bar position: write one of ")
                       + places.join(QStringLiteral(", "));
            return QString();
        }
        case Kind::Align: {
            const QStringList aligns = SkinKeys::alignments();
            if (!aligns.contains(text))
                return quoted(text) + QStringLiteral(" is not an alignment: write one of ")
                       + aligns.join(QStringLiteral(", "));
            return QString();
        }
        case Kind::Picture:
            return QString(); // looked at with the other pictures
        default:
            break;
        }

        // The desktop's own integer read; a text it cannot read gives the default.
        const int value = m_skin.readNumEntry(rule.group, rule.key, INT_MIN);
        if (value != m_skin.readNumEntry(rule.group, rule.key, INT_MAX))
            return quoted(text) + QStringLiteral(" is not a whole number");
        switch (rule.kind) {
        case Kind::X:
        case Kind::Y: {
            const int limit = rule.kind == Kind::X ? ScreenWidth : ScreenHeight;
            // Coordinates run from 0 to the limit less one: for X, 239 passes and 240 is reported.
            // The hiding value lies outside that range and has to be let through first.
            if (value != Position::Hidden && (value < 0 || value >= limit))
                return QStringLiteral("%1 is off the %2 x %3 screen; write %4 to hide the element")
                    .arg(value)
                    .arg(ScreenWidth)
                    .arg(ScreenHeight)
                    .arg(Position::Hidden);
            return QString();
        }
        case Kind::TextSize:
            // Only the upper end is tested, so a size of 0 or less gives no finding here.
            if (value > ThemeIni::MaxTextSize)
                return QStringLiteral("%1 is above %2, the largest text the desktop uses")
                    .arg(value)
                    .arg(ThemeIni::MaxTextSize);
            return QString();
        case Kind::Interval:
            return intervalProblem(value);
        case Kind::IconSize:
            // The desktop scales an icon to a size only when there is one.
            if (value < 1)
                return QStringLiteral("%1 is not a size: the desktop shows the icon at its "
                                      "picture's own size instead")
                    .arg(value);
            return QString();
        default:
            return QString();
        }
    }

    QString intervalProblem(int value) const;

    // Read as the desktop reads it: the skin's wallpaper only as far as it
    // falls on the screen, so a photo of any size passes as it shows.
    void checkPicture(const QString &path, const QString &key, PictureFit fit = PictureFit::Natural)
    {
        if (path.isEmpty()) {
            note(m_settingsName, key,
                 QStringLiteral("not a picture in the skin's folder; the desktop shows none"));
            return;
        }
        // The first key that leads to a picture is the one named in the finding. Later requests
        // for the same path return here, whatever their key or fit.
        if (m_seen.contains(path))
            return;
        m_seen.insert(path);
        const QString file = QDir(m_dir).relativeFilePath(path);
        const QString folder = QFileInfo(path).path();
        // The folder is tested before the file so that a missing folder of ten digits gives one
        // line and not ten. That line carries the key of the first picture looked for in it.
        // Folders share m_seen with the picture paths.
        if (!QFileInfo(folder).isDir()) {
            // One line for a whole folder that is not there.
            if (!m_seen.contains(folder))
                note(QDir(m_dir).relativeFilePath(folder) + QLatin1Char('/'), key,
                     QStringLiteral("missing folder of pictures"));
            m_seen.insert(folder);
        } else if (!QFileInfo::exists(path)) {
            note(file, key, QStringLiteral("missing picture"));
        } else if (PictureCache::load(path, fit, QSize(ScreenWidth, ScreenHeight)).isNull()) {
            // The reason is asked for only after a failed load, with the same fit and size, so
            // that it speaks of the same attempt. It may come back empty, which leaves the plain
            // message.
            const QString why = PictureCache::refusal(path, fit, QSize(ScreenWidth, ScreenHeight));
            note(file, key, why.isEmpty() ? QStringLiteral("unreadable picture")
                                          : QStringLiteral("unreadable picture: ") + why);
        }
    }

    void checkPictures()
    {
        using namespace Skin;
        const QString wallpaper = Settings::read(m_skin, Screen::Wallpaper);
        if (!wallpaper.isEmpty())
            checkPicture(Settings::skinPicture(m_dir, wallpaper), keyName(Screen::Wallpaper),
                         PictureFit::TopLeft);
        // The skin's own base picture matters only when a base is shown at all, so both flags must
        // be on before its absence counts.
        if (Settings::readFlag(m_skin, Screen::ShowBase) && Settings::readFlag(m_skin, Screen::OwnBase))
            checkPicture(Settings::skinPicture(m_dir, OwnBasePicture), keyName(Screen::OwnBase));
        if (Settings::readFlag(m_skin, Screen::Analog)) {
            const QString face = Settings::read(m_skin, Analog::Image);
            if (face.isEmpty())
                note(m_settingsName, keyName(Analog::Image),
                     QStringLiteral("no face picture, but SCREEN/Analog is \"Yes\""));
            else
                checkPicture(Settings::skinPicture(m_dir, face), keyName(Analog::Image));
            // The hands have fixed file names and no key of their own, so their findings name the
            // flag that turns the dial on.
            for (const QString &hand : {AppFile::HourHand, AppFile::MinuteHand})
                checkPicture(Settings::skinPicture(m_dir, hand), keyName(Screen::Analog));
        }

        // Every picture the clock shows over a day and over a leap year, with
        // the groups that place it.
        QStringList pictures;
        QHash<QString, QStringList> groups;
        // Adds what the clock shows at one moment. The list keeps the pictures in the order they
        // first appear, which a QHash would not, and the hash gathers the groups using each one. A
        // digit shown by both HOUR and MIN is thus checked once, under "HOUR, MIN".
        const auto collect = [&](const QDateTime &moment) {
            for (const SkinClock::Image &image : SkinClock::imagesAt(m_skin, m_dir, moment)) {
                if (image.picture.isEmpty())
                    continue;
                QStringList &placedBy = groups[image.picture];
                if (placedBy.isEmpty())
                    pictures.append(image.picture);
                if (!placedBy.contains(image.group))
                    placedBy.append(image.group);
            }
        };
        // UTC: only the fields count, and a local time would ask for the zone each time.
        const QDate day(2024, 1, 1);
        // All 86400 seconds are tried at one date, then each date at midnight. Time and date
        // pictures are picked from separate fields, so the two loops need not be nested.
        for (int second = 0; second < 24 * 60 * 60; ++second)
            collect(QDateTime(day, QTime(0, 0).addSecs(second), Qt::UTC));
        for (QDate date = day; date.year() == day.year(); date = date.addDays(1))
            collect(QDateTime(date, QTime(0, 0), Qt::UTC));
        // Checking waits until both walks are done, because a picture's list of groups is complete
        // only then.
        for (const QString &picture : std::as_const(pictures))
            checkPicture(picture, groups.value(picture).join(QStringLiteral(", ")));
    }

    static QString keyName(const TextSetting &setting)
    {
        return setting.group + QLatin1Char('/') + setting.key;
    }

    const QString m_dir;
    const QString m_settingsName;
    const ZConfig m_skin;
    QList<Finding> m_findings;
    QSet<QString> m_seen;
};

// The limit is tested by Settings, and the message quotes both the minimum and the fallback from
// the same constants, so the text follows them if they change.
QString Checker::intervalProblem(int value) const
{
    if (!Settings::isSaneSkinInterval(value))
        return QStringLiteral("%1 is below %2 milliseconds; the desktop ticks every %3 instead")
            .arg(value)
            .arg(Skin::Screen::MinInterval)
            .arg(Skin::Screen::Interval.fallback);
    return QString();
}

// The pictures and texts, measured on a desktop that shows the skin.
QList<Finding> checkPlaces(const QString &skinDir, const QString &programDir, ZApplication &app)
{
    SkinStage stage;
    QString error;
    // A stage that cannot be prepared becomes one finding with its reason, so the caller still
    // gets the results of Checker.
    if (!stage.prepare(skinDir, programDir, &error))
        return {{AppFile::SkinSettings.mid(1), QString(),
                 QStringLiteral("pictures and texts not measured: ") + error}};
    // Declared before the phone, the clock and the desktop, and therefore destroyed after them:
    // the desktop goes first, while what it was made with still exists. Keep this order.
    const SkinStage::Use use(stage);
    SimulatedPhone phone;
    // A fixed moment keeps the measurements from depending on the hour at which the check is run.
    const SetClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    const std::unique_ptr<ScreenX> desktop = stage.desktop(app, phone, clock);
    // The pictures first: the texts' measures play the music key.
    QList<Finding> found = SkinPlaceFit::check(*desktop, skinDir);
    return found + SkinTextFit::check(*desktop);
}

} // namespace

// A finding with a key reads like "settings.cfg: HOUR/Left: unknown key"; without one the middle
// part and its colon are left out.
QString Finding::line() const
{
    return key.isEmpty() ? file + QStringLiteral(": ") + problem
                         : file + QStringLiteral(": ") + key + QStringLiteral(": ") + problem;
}

QList<Finding> check(const QString &skinDir, const QString &programDir, ZApplication &app)
{
    // The folder is made absolute once, so both passes build their paths from the same base and do
    // not depend on the current folder.
    const QString dir = QFileInfo(skinDir).absoluteFilePath();
    // The findings about settings and picture files stand before the measured ones in the list.
    return Checker(dir).run() + checkPlaces(dir, programDir, app);
}

} // namespace SkinCheck
