#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ZApplication;

// One picture of a clock skin as the desktop itself draws it, at several
// moments and icon-bar positions, each frame labelled: a digit or state that
// never shows correctly is seen at a glance.
namespace SkinSheet {

struct Options
{
    QString skinDir;
    QString output;           // PNG file
    QList<QDateTime> moments; // empty: defaultMoments()
    QStringList bars;         // SCREEN/Icons values; empty: the skin's own
};

// 00:00, 09:05, 12:30 and 23:59 on one day, and a moment on a day of two
// other months.
QList<QDateTime> defaultMoments();

// "HH:MM[:SS]" (on the day of the defaults) or "YYYY-MM-DD HH:MM[:SS]",
// separated by commas; nullopt with *error set when an item is neither.
std::optional<QList<QDateTime>> parseMoments(const QString &list, QString *error);
// Bar positions as a skin writes them (Top, Bottom, Up, Down, Left, Right).
std::optional<QStringList> parseBars(const QString &list, QString *error);

// Draws the sheet with the desktop built from programDir (the folder of the
// desktop's languages, base pictures and hands) on a copy of its demo phone,
// and writes it. Changes nothing in the skin's folder and runs no command on
// the host. False with *error set on failure.
bool write(const Options &options, const QString &programDir, ZApplication &app,
           QString *error);

} // namespace SkinSheet
