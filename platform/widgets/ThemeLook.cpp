/*
 * Holds the background and colours that widgets paint with, and the arithmetic for picking colours
 * that read on it. setBackground() fits a picture to the screen and stores colour sums for each
 * scanline, from which the averages of any band come without reading pixels again. Such averages
 * can serve as the backgrounds for readableOn(), which searches for a colour with enough contrast.
 * setCurrent() copies a finished look into the one shared instance and schedules repaints.
 */
#include "platform/widgets/ThemeLook.h"

#include "platform/widgets/ZMainWidget.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

const QColor PlainBackground(28, 34, 44);
const QColor DefaultHighlight(40, 96, 200);
// How far the popup's veil darkens (or lightens) what is behind it.
constexpr int VeilAlpha = 70;
// Blends towards white or black tried per direction before giving up.
constexpr int BlendSteps = 20;

double channel(int value)
{
    // Undoes the sRGB curve, since luminance has to be summed over linear light: 128 becomes about
    // 0.216, not 0.502.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor blend(const QColor &from, const QColor &to, double amount)
{
    // An amount of 0 gives from, 1 gives to. Alpha is not carried over: the result is opaque.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

ThemeLook &installed()
{
    // Built on the first call, not at load time: the constructor makes a QPixmap, which needs the
    // application object.
    static ThemeLook look;
    return look;
}

} // namespace

ThemeLook::ThemeLook()
    : text(Qt::white)
    , highlight(DefaultHighlight)
    , highlightText(Qt::white)
    , title(DefaultHighlight)
    , titleText(Qt::white)
{
    QImage plain(ZMainWidget::ScreenSize, QImage::Format_RGB32);
    plain.fill(PlainBackground);
    setBackground(plain);
}

void ThemeLook::setBackground(const QImage &picture)
{
    const QSize screen = ZMainWidget::ScreenSize;
    // RGB32 makes each pixel one QRgb, which the cast in the summing loop relies on. A null
    // picture stays null and is replaced by the plain colour.
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        image = QImage(screen, QImage::Format_RGB32);
        image.fill(PlainBackground);
    } else if (image.size() != screen) {
        // The picture keeps its proportions and the overhang is cut equally on both sides: for a
        // screen of 100 by 200, a 200 by 200 picture loses 50 columns left and right.
        const QImage covering =
            image.scaled(screen, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = covering.copy(QRect(QPoint((covering.width() - screen.width()) / 2,
                                           (covering.height() - screen.height()) / 2),
                                    screen));
    }
    m_lineWidth = image.width();
    m_lineSums.resize(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::array<qint64, 3> sum{0, 0, 0};
        for (int x = 0; x < image.width(); ++x) {
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
        }
        m_lineSums[y] = sum;
    }
    m_background = QPixmap::fromImage(image);
}

QColor ThemeLook::panelVeil() const
{
    // Away from the text: darker under light text, lighter under dark text.
    return luminance(text) > 0.5 ? QColor(0, 0, 0, VeilAlpha) : QColor(255, 255, 255, VeilAlpha);
}

QColor ThemeLook::averageUnder(int top, int bottom) const
{
    // bottom is clamped against the clamped top, so a reversed range becomes empty instead of
    // negative.
    top = qBound(0, top, int(m_lineSums.size()));
    bottom = qBound(top, bottom, int(m_lineSums.size()));
    std::array<qint64, 3> sum{0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int c = 0; c < 3; ++c)
            sum[size_t(c)] += m_lineSums.at(y)[size_t(c)];
    }
    const qint64 pixels = qint64(bottom - top) * m_lineWidth;
    // An empty range would divide by zero below.
    if (pixels == 0)
        return PlainBackground;
    return QColor(int(sum[0] / pixels), int(sum[1] / pixels), int(sum[2] / pixels));
}

QColor ThemeLook::panelAverageUnder(int top, int bottom) const
{
    const QColor veil = panelVeil();
    // Computes what painting the veil over the background gives: its opaque colour, mixed in by
    // its alpha, 70 / 255 or about 0.27.
    return blend(averageUnder(top, bottom), QColor(veil.rgb()), veil.alphaF());
}

QList<QColor> ThemeLook::bandAverages(int height) const
{
    QList<QColor> bands;
    // Bands overlap, starting on every second row: 320 rows and a height of 20 give tops 0 to 300,
    // or 151 bands. A height above the row count gives an empty list.
    for (int top = 0; top + height <= m_lineSums.size(); top += 2)
        bands.append(averageUnder(top, top + height));
    return bands;
}

const ThemeLook &ThemeLook::current()
{
    return installed();
}

void ThemeLook::setCurrent(const ThemeLook &look)
{
    installed() = look;
    if (!qApp)
        return;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A hidden window paints itself with the new look when it is next shown.
        if (!window->isVisible())
            continue;
        window->update();
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->update();
    }
}

double ThemeLook::luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green())
           + 0.0722 * channel(colour.blue());
}

double ThemeLook::contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite on black: white on black is 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double ThemeLook::worstContrast(const QColor &colour, const QList<QColor> &backgrounds)
{
    // 21 is the highest ratio there is, so it never hides a lower one. An empty list returns it,
    // and any colour then passes.
    double worst = 21.0;
    for (const QColor &background : backgrounds)
        worst = qMin(worst, contrast(colour, background));
    return worst;
}

QColor ThemeLook::readableOn(const QColor &wanted, const QList<QColor> &backgrounds)
{
    if (!wanted.isValid())
        return QColor();
    // Towards whichever of white and black reads better first.
    const QColor first = bestOn(backgrounds);
    const QColor second = first == Qt::white ? QColor(Qt::black) : QColor(Qt::white);
    // Both directions are tried at one strength before a stronger one, so the smallest passing
    // change wins. Step 0 is the wanted colour itself, step 20 pure white or black.
    for (int step = 0; step <= BlendSteps; ++step) {
        for (const QColor &towards : {first, second}) {
            const QColor tried = blend(QColor(wanted.rgb()), towards, double(step) / BlendSteps);
            if (worstContrast(tried, backgrounds) >= MinContrast)
                return tried;
        }
    }
    // Callers have to check isValid(), as no blend passed.
    return QColor();
}

QColor ThemeLook::bestOn(const QList<QColor> &backgrounds)
{
    // A tie goes to white, as does an empty list.
    return worstContrast(Qt::white, backgrounds) >= worstContrast(Qt::black, backgrounds)
               ? QColor(Qt::white)
               : QColor(Qt::black);
}
