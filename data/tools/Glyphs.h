#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Flat pictograms drawn in a 100 x 100 design box scaled to any rectangle.
// ink is the glyph; cut is the colour of the holes and inner lines (the
// colour of whatever the glyph sits on).
enum class Glyph {
    Phone, Message, Envelope, Person, Camera, Note, Globe, Calendar, Alarm,
    Notepad, Gear, Folder, Calculator, Recent, Play, Prev, Next, Lock, Signal,
    Bluetooth, Bell, Vibrate, Silent, Check, Exclaim, Question, CallIn, MissedCall, Back,
    Reorder, Document, Gamepad, Snake, Sudoku, Wrench, MediaPlayer, Equalizer,
    Star, ArrowLeft, ArrowRight, ArrowUp, ArrowDown
};

void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &ink,
               const QColor &cut);
