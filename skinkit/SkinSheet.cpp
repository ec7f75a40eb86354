/*
 * Renders a skin once for each pair of bar position and moment, then pastes the frames into one
 * labelled PNG. The two list parsers turn command text into option values and reject the whole
 * list at the first bad item. write() prepares a stage, holds it in use while the frames are
 * rendered one after another, and composes the sheet only after letting it go. Each frame carries
 * its own grid position, so composing needs to know nothing about bars or moments.
 */
#include "skinkit/SkinSheet.h"

#include "app/ScreenX.h"
#include "platform/application/ZApplication.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "settings/Settings.h"
#include "skinkit/SkinKeys.h"
#include "skinkit/SkinStage.h"

#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QPainter>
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

// Builds a new phone, clock and desktop for each frame, so nothing carries over from the one
// before. The local event loop lets the desktop's events run for SettleMs before the grab, which
// makes six frames take at least 900 ms. The desktop is declared last and so is destroyed before
// the phone and clock it uses.
QImage renderFrame(const SkinStage &stage, ZApplication &app, const QDateTime &moment)
{
    SimulatedPhone phone;
    SetClock clock(moment);
    const std::unique_ptr<ScreenX> desktop = stage.desktop(app, phone, clock);
    QEventLoop settle;
    QTimer::singleShot(SettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    return desktop->grab().toImage();
}

// The C locale keeps day and month names in English whatever the host's language. 09:05 on the
// default day gives "Tue 5 Mar 2024  09:05:00", with the bar position on a second line.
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

// Needs at least one frame, and takes the cell size from the first, so the frames must be equal in
// size. With 240 x 320 frames a cell is 248 x 364, and six columns in one row make a sheet of 1496
// x 400.
QImage compose(const QList<Frame> &frames, const QString &title)
{
    const QSize frameSize = frames.first().image.size();
    int columns = 0;
    int rows = 0;
    for (const Frame &frame : frames) {
        // Columns and rows count from 0, so the grid's size is the highest index plus one.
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

// Tries a bare time first and puts it on DefaultDay, then a full date and time. "9:05" and "09:05"
// give the same moment, with the seconds at zero.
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

// Six moments, equal to MaxColumns, so by default each bar position fills exactly one row.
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
    // Empty parts are skipped, so "12:30,,9:05" gives two moments, while "," alone gives none and
    // ends in the error below. Order and duplicates are kept.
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
        // The match is exact, including upper and lower case, once surrounding spaces are trimmed.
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
    SkinStage stage;
    if (!stage.prepare(options.skinDir, programDir, error))
        return false;

    const QList<QDateTime> moments =
        options.moments.isEmpty() ? defaultMoments() : options.moments;
    // Without bar options the skin's own position is used only for the label, and setBar() is not
    // called.
    QStringList bars = options.bars;
    if (bars.isEmpty())
        bars << stage.bar();

    QList<Frame> frames;
    {
        // The stage's use and the channel both last for this block: they begin before the first
        // desktop is built and end before the sheet is composed.
        const SkinStage::Use use(stage);
        QCopChannel rockbox(RockboxChannel);
        // One row (or more, after MaxColumns moments) per bar position.
        const int rowsPerBar = (int(moments.size()) + MaxColumns - 1) / MaxColumns;
        for (int b = 0; b < bars.size(); ++b) {
            if (!options.bars.isEmpty())
                stage.setBar(bars[b]);
            for (int m = 0; m < moments.size(); ++m) {
                // With seven moments a bar takes (7 + 5) / 6 = 2 rows; the seventh moment (m = 6)
                // of the second bar (b = 1) lands in column 0, row 1 * 2 + 1 = 3.
                frames.append({renderFrame(stage, app, moments[m]), frameLabel(moments[m], bars[b]),
                               m % MaxColumns, b * rowsPerBar + m / MaxColumns});
            }
        }
    }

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
