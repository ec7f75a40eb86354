#include "skinkit/SkinSheet.h"

#include "app/ScreenX.h"
#include "platform/application/ZApplication.h"
#include "platform/bus/QCopChannel.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/Clock.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "sim/SimRoot.h"
#include "skinkit/SkinKeys.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace SkinSheet {

namespace {

const QDate DefaultDay(2024, 3, 5);
// Rockbox's channel: while it is registered the desktop shows the album art.
const QByteArray RockboxChannel("EZX/Application/rockboxui.portrait");
constexpr int SettleMs = 150;
constexpr int Gap = 8;
constexpr int LabelHeight = 36;
constexpr int TitleHeight = 28;
constexpr int MaxColumns = 6;

const QColor SheetBackground(0x20, 0x24, 0x2a);
const QColor LabelInk(0xf0, 0xf0, 0xf0);
const QColor TitleInk(0xa8, 0xc8, 0xe8);

// The program folder the sheet's desktop runs from: links to the shipped
// files and a copy of the skin, which the bar positions are written into;
// and the demo phone shipped beside those files.
struct ProgramFolder
{
    QString appDir;
    QString skinName;
    QString skinSettings;
    QString demoPhone;
};

bool link(const QString &from, const QString &to, QString *error)
{
    if (!QFileInfo::exists(from))
        return true; // the desktop copes without it, as on the phone
    if (QFile::link(from, to))
        return true;
    *error = QStringLiteral("cannot link %1 to %2").arg(to, from);
    return false;
}

std::optional<ProgramFolder> makeProgramFolder(const QString &work, const QString &programDir,
                                               const QString &skinDir, QString *error)
{
    ProgramFolder folder;
    folder.appDir = work + QStringLiteral("/program/");
    folder.skinName = QStringLiteral("sheet");
    const QString screens = folder.appDir + AppFile::ScreenFolder.mid(1);
    if (!QDir().mkpath(screens)) {
        *error = QStringLiteral("cannot make ") + screens;
        return std::nullopt;
    }
    const QString program = QDir(programDir).absolutePath() + QLatin1Char('/');
    const QString languages = QDir::cleanPath(AppFile::LanguagesFolder);
    const QString bases = QFileInfo(AppFile::BaseUp).path();
    for (const QString &name : {languages.mid(1), bases, AppFile::Placeholder, AppFile::HourHand,
                                AppFile::MinuteHand, AppFile::Backup}) {
        if (!link(program + name, folder.appDir + name, error))
            return std::nullopt;
    }
    const QString skinCopy = Settings::skinDir(folder.appDir, folder.skinName);
    if (!SimRoot::copyTree(QDir(skinDir).absolutePath(), skinCopy, error))
        return std::nullopt;
    folder.skinSettings = skinCopy + AppFile::SkinSettings;
    folder.demoPhone = SimRoot::demoPhone(program);
    return folder;
}

// The demo phone with the desktop in clock-skin mode on the sheet's skin.
bool makePhone(const QString &root, const ProgramFolder &folder, QString *error)
{
    if (!SimRoot::copyTree(folder.demoPhone, root, error))
        return false;
    const QString previous = PhoneRoot::root();
    PhoneRoot::setRoot(root);
    const QString settings = Settings::settingsPath();
    QDir().mkpath(QFileInfo(settings).path());
    QFile::remove(settings);
    QFile::copy(Settings::backupSettingsPath(folder.appDir), settings);
    ZConfig store(settings);
    store.writeEntry(Am::Group, Am::Walltype.key, Am::WalltypeClock);
    store.writeEntry(Am::Group, Am::WallclockSelected.key, folder.skinName);
    const bool written = store.flush();
    PhoneRoot::setRoot(previous);
    if (!written)
        *error = QStringLiteral("cannot write ") + settings;
    return written;
}

QImage renderFrame(const QString &appDir, ZApplication &app, const QDateTime &moment)
{
    SimulatedPhone phone;
    SetClock clock(moment);
    ScreenX desktop(appDir + QStringLiteral("lumora"), app, phone, clock);
    QEventLoop settle;
    QTimer::singleShot(SettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    return desktop.grab().toImage();
}

QString frameLabel(const QDateTime &moment, const QString &bar)
{
    const QLocale c = QLocale::c();
    return c.toString(moment, QStringLiteral("ddd d MMM yyyy  HH:mm:ss")) + QLatin1Char('\n')
           + QStringLiteral("bar ") + bar;
}

struct Frame
{
    QImage image;
    QString label;
    int column;
    int row;
};

QImage compose(const QList<Frame> &frames, const QString &title)
{
    const QSize frameSize = frames.first().image.size();
    int columns = 0;
    int rows = 0;
    for (const Frame &frame : frames) {
        columns = std::max(columns, frame.column + 1);
        rows = std::max(rows, frame.row + 1);
    }
    const int cellWidth = frameSize.width() + Gap;
    const int cellHeight = frameSize.height() + LabelHeight + Gap;
    QImage sheet(Gap + columns * cellWidth, TitleHeight + rows * cellHeight + Gap,
                 QImage::Format_RGB32);
    sheet.fill(SheetBackground);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(TitleInk);
    painter.drawText(QRect(Gap, 0, sheet.width() - 2 * Gap, TitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(LabelInk);
    for (const Frame &frame : frames) {
        const QPoint at(Gap + frame.column * cellWidth, TitleHeight + frame.row * cellHeight);
        painter.drawImage(at, frame.image);
        painter.drawText(QRect(at.x(), at.y() + frameSize.height() + 2, frameSize.width(),
                               LabelHeight - 2),
                         Qt::AlignHCenter | Qt::AlignTop, frame.label);
    }
    return sheet;
}

std::optional<QDateTime> parseMoment(const QString &text)
{
    for (const char *format : {"H:mm", "H:mm:ss"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return QDateTime(DefaultDay, time);
    }
    for (const char *format :
         {"yyyy-MM-dd H:mm", "yyyy-MM-dd H:mm:ss", "yyyy-MM-ddTH:mm", "yyyy-MM-ddTH:mm:ss"}) {
        const QDateTime moment = QDateTime::fromString(text, QLatin1String(format));
        if (moment.isValid())
            return moment;
    }
    return std::nullopt;
}

} // namespace

QList<QDateTime> defaultMoments()
{
    return {QDateTime(DefaultDay, QTime(0, 0)),
            QDateTime(DefaultDay, QTime(9, 5)),
            QDateTime(DefaultDay, QTime(12, 30)),
            QDateTime(DefaultDay, QTime(23, 59)),
            QDateTime(QDate(2024, 8, 17), QTime(16, 42, 37)),
            QDateTime(QDate(2024, 11, 28), QTime(7, 18, 21))};
}

std::optional<QList<QDateTime>> parseMoments(const QString &list, QString *error)
{
    QList<QDateTime> moments;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<QDateTime> moment = parseMoment(item.trimmed());
        if (!moment) {
            *error = QStringLiteral("not a time: \"%1\" (write HH:MM or YYYY-MM-DD HH:MM)")
                         .arg(item.trimmed());
            return std::nullopt;
        }
        moments.append(*moment);
    }
    if (moments.isEmpty()) {
        *error = QStringLiteral("no times given");
        return std::nullopt;
    }
    return moments;
}

std::optional<QStringList> parseBars(const QString &list, QString *error)
{
    const QStringList places = SkinKeys::barPlaces();
    QStringList bars;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!places.contains(item.trimmed())) {
            *error = QStringLiteral("not a bar position: \"%1\" (write %2)")
                         .arg(item.trimmed(), places.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        bars.append(item.trimmed());
    }
    if (bars.isEmpty()) {
        *error = QStringLiteral("no bar positions given");
        return std::nullopt;
    }
    return bars;
}

bool write(const Options &options, const QString &programDir, ZApplication &app, QString *error)
{
    if (!QFileInfo(options.skinDir).isDir()) {
        *error = QStringLiteral("not a folder: ") + options.skinDir;
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const std::optional<ProgramFolder> folder =
        makeProgramFolder(work.path(), programDir, options.skinDir, error);
    const QString root = work.path() + QStringLiteral("/phone");
    if (!folder || !makePhone(root, *folder, error))
        return false;

    const QList<QDateTime> moments =
        options.moments.isEmpty() ? defaultMoments() : options.moments;
    QStringList bars = options.bars;
    if (bars.isEmpty())
        bars << ZConfig(folder->skinSettings, false)
                    .readEntry(Skin::Screen::Icons.group, Skin::Screen::Icons.key,
                               Skin::Screen::Icons.fallback);

    // The desktop runs on the sheet's phone; its shell commands are only noted.
    const QString previousRoot = PhoneRoot::root();
    PhoneRoot::setRoot(root);
    ShellRunner &previousShell = ShellRunner::instance();
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    QCopChannel rockbox(RockboxChannel);

    // One row (or more, after MaxColumns moments) per bar position.
    QList<Frame> frames;
    const int rowsPerBar = (int(moments.size()) + MaxColumns - 1) / MaxColumns;
    for (int b = 0; b < bars.size(); ++b) {
        if (!options.bars.isEmpty()) {
            ZConfig skin(folder->skinSettings);
            skin.writeEntry(Skin::Screen::Icons.group, Skin::Screen::Icons.key, bars[b]);
        }
        for (int m = 0; m < moments.size(); ++m) {
            frames.append({renderFrame(folder->appDir, app, moments[m]),
                           frameLabel(moments[m], bars[b]), m % MaxColumns,
                           b * rowsPerBar + m / MaxColumns});
        }
    }

    ShellRunner::setInstance(&previousShell);
    PhoneRoot::setRoot(previousRoot);

    const QString title = QStringLiteral("Skin %1  (%2)")
                              .arg(QDir(options.skinDir).dirName(),
                                   QDir(options.skinDir).absolutePath());
    if (!compose(frames, title).save(options.output, "PNG")) {
        *error = QStringLiteral("cannot write ") + options.output;
        return false;
    }
    return true;
}

} // namespace SkinSheet
