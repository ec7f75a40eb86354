#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>

#include <array>

// What the phone's dialogs, lists, popups and menus are drawn with: a
// screen-sized background from the theme in force and the colours that read
// on it. Widgets ask for current() when they paint; whoever knows the theme
// installs a new look when it changes, and every shown window is redrawn.
// One look is kept, whatever the number of windows.
class ThemeLook
{
public:
    // The least contrast ratio between a text and what is behind it.
    static constexpr double MinContrast = 4.5;

    // The look without a theme: a plain dark background, light text.
    ThemeLook();

    // The background at the screen's size (a picture of another size is
    // scaled to cover it). Scanline averages are kept for averageUnder().
    void setBackground(const QImage &picture);
    const QPixmap &background() const { return m_background; }

    QColor text;          // rows, labels, the main menu's entry name
    QColor highlight;     // the current row
    QColor highlightText;
    QColor title;         // a popup's title band
    QColor titleText;

    // Laid over the background where a popup's body stands, so that it
    // stands out from the screen behind it while its text reads better still.
    QColor panelVeil() const;

    // The average colour of the background over the screen's rows top to
    // bottom - 1 (the rows' full width).
    QColor averageUnder(int top, int bottom) const;
    // The same with the popup's veil laid over.
    QColor panelAverageUnder(int top, int bottom) const;
    // Averages of every band of the given height down the screen.
    QList<QColor> bandAverages(int height) const;

    static const ThemeLook &current();
    // Installs the look and redraws every shown window.
    static void setCurrent(const ThemeLook &look);

    // WCAG 2 contrast ratio of two colours, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);
    // Relative luminance, 0 (black) to 1 (white).
    static double luminance(const QColor &colour);
    // The least contrast of the colour against any of the backgrounds.
    static double worstContrast(const QColor &colour, const QList<QColor> &backgrounds);
    // The colour when it reads on every background; else the nearest of its
    // blends towards white or black that does; invalid when none does.
    static QColor readableOn(const QColor &wanted, const QList<QColor> &backgrounds);
    // White or black, whichever reads better on every background.
    static QColor bestOn(const QList<QColor> &backgrounds);

private:
    QPixmap m_background;
    // Sum of each scanline's red, green and blue, and the pixels summed.
    QList<std::array<qint64, 3>> m_lineSums;
    int m_lineWidth = 0;
};
