/*
 * Finds pictures of a skin that are cut by the screen's edges, the status bar or the soft keys, or
 * covered by another picture. Placer first gathers Elements from a desktop that already shows the
 * skin, taking positions from the real widgets and not from the settings. It then judges each
 * element against the part of the screen left free, and each pair for overlap. The keys stored in
 * an Element serve to name the setting to change and to drop what the skin hides. Gathering the
 * icons moves the desktop's selection, so the desktop is not left as it was found.
 */
#include "skinkit/SkinPlaceFit.h"

#include "app/ScreenX.h"
#include "display/SkinClock.h"
#include "platform/files/PictureCache.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QImage>
#include <QTransform>

#include <cmath>

namespace SkinPlaceFit {

namespace {

// A picture where the desktop put it, in screen coordinates.
struct Element
{
    // The layer and the selection are not parameters: they keep their defaults until add() and
    // addIcons() set them. A picture is passed only for elements without a widget.
    Element(const QString &n, const QRect &r, const QString &g, const QString &l, const QString &t,
            const QImage &p = QImage())
        : name(n), rect(r), group(g), leftKey(l), topKey(t), picture(p)
    {
    }
    QString name;
    QRect rect;
    QString group;
    QString leftKey;
    QString topKey;
    QImage picture; // as drawn at rect's corner; null: not looked at for overlaps
    int layer = -1; // stacking among the panel's children; -1: the background
    int whileSelected = 0; // the icon selected while it shows this way; 0: always
};

// Lives for one run over one desktop. The add methods fill m_elements, the judge methods only read
// it and write findings.
class Placer
{
public:
    Placer(ScreenX &desktop, const QString &skinDir)
        : m_desktop(desktop)
        , m_w(desktop.widgets())
        , m_dir(skinDir)
        , m_skin(skinDir + AppFile::SkinSettings, false)
        , m_header(desktop.headerSize())
        , m_shown(0, m_header, ZMainWidget::ScreenSize.width(),
                  ZMainWidget::ScreenSize.height() - m_header - desktop.softKeySize())
    {
    }

    // The icons come last among the add calls because they press the right key and so change what
    // the desktop shows. Judging starts when the list is complete, since an overlap may involve
    // any two elements.
    QList<SkinCheck::Finding> run()
    {
        addClockImages();
        addDial();
        addAlbumArt();
        addArrows();
        addIcons();
        for (const Element &e : std::as_const(m_elements))
            judgeEdges(e);
        judgeOverlaps();
        return m_findings;
    }

private:
    // Screen position of a panel child and its stacking among its siblings.
    QPoint at(const QWidget *w) const { return w->mapTo(&m_desktop, QPoint(0, 0)); }
    int layerOf(const QWidget *w) const
    {
        // Qt keeps child widgets in stacking order, the topmost last, so a higher index is drawn
        // over a lower one. A widget that is not a direct child of the panel gets -1 and counts as
        // background.
        return m_w.scrollPanel ? m_w.scrollPanel->children().indexOf(w) : 0;
    }

    // The key written as the file has it: "GROUP/Key = value", or the name alone.
    QString keyText(const QString &group, const QString &key) const
    {
        // The value is quoted as text, so a finding shows what the author wrote, even if it is no
        // number.
        const QString value = m_skin.readEntry(group, key).trimmed();
        const QString name = group + QLatin1Char('/') + key;
        return value.isEmpty() ? name : name + QStringLiteral(" = ") + value;
    }
    bool hiddenBySkin(const QString &group, const QString &left, const QString &top) const
    {
        // One hidden coordinate is enough. The default of 0 means that a missing key does not hide
        // the element.
        return m_skin.readNumEntry(group, left, 0) == Position::Hidden
               || m_skin.readNumEntry(group, top, 0) == Position::Hidden;
    }

    // Every element enters the list here, so the tests for emptiness and hiding hold for all of
    // them. With a null widget the element keeps layer -1 and the picture it came with.
    void add(Element e, const QWidget *widget)
    {
        if (e.rect.isEmpty() || hiddenBySkin(e.group, e.leftKey, e.topKey))
            return;
        // Put away by the desktop itself.
        if (widget && widget->pos() == QPoint(Position::Hidden, Position::Hidden))
            return;
        if (widget) {
            e.layer = layerOf(widget);
            // The picture is taken as the widget shows it at this moment, and this is what the
            // overlap test looks at.
            if (auto *image = qobject_cast<const ZImage *>(widget))
                e.picture = image->currentPicture().toImage();
        }
        m_elements.append(e);
    }

    // Each clock picture at the largest size it takes over a day and a year,
    // where the desktop placed it.
    void addClockImages()
    {
        // Only the choice of names depends on this flag; imagesAt is given the skin and picks the
        // pictures itself.
        const bool binary = Settings::readFlag(m_skin, Skin::Screen::Binary);
        static const char *const digitNames[] = {
            "hour tens digit", "hour units digit", "minute tens digit", "minute units digit",
            "day of the week", "day tens digit",   "day units digit",   "month"};
        static const char *const binaryNames[] = {"hour picture", "minute picture",
                                                  "second picture"};
        // Width and height grow separately: pictures of 20 x 30 and 24 x 28 give 24 x 30, a box
        // that holds each of them. A slot that shows nothing at any moment keeps an invalid size
        // and is skipped later.
        std::array<QSize, 8> largest{};
        std::array<QString, 8> groups;
        const auto collect = [&](const QDateTime &moment) {
            const auto images = SkinClock::imagesAt(m_skin, m_dir, moment);
            for (int n = 0; n < 8; ++n) {
                if (images[n].picture.isEmpty())
                    continue;
                groups[n] = images[n].group;
                // As the desktop shows it: nothing for a picture it refuses.
                largest[n] = largest[n].expandedTo(PictureCache::load(images[n].picture).size());
            }
        };
        const QDate day(2024, 1, 1);
        // Loading is costly, so the day is walked by minutes, 1440 steps, and the seconds only
        // within the first minute. Second 0 is already covered by the first step.
        for (int minute = 0; minute < 24 * 60; ++minute)
            collect(QDateTime(day, QTime(minute / 60, minute % 60), Qt::UTC));
        for (int second = 1; second < 60; ++second)
            collect(QDateTime(day, QTime(0, 0, second), Qt::UTC));
        // Midnight of each date is enough here, as the weekday, day and month pictures do not
        // depend on the time.
        for (QDate date = day; date.year() == day.year(); date = date.addDays(1))
            collect(QDateTime(date, QTime(0, 0), Qt::UTC));

        for (int n = 0; n < 8; ++n) {
            const ZImage *image = m_w.skinClockImages[n];
            if (!image || groups[n].isEmpty() || !largest[n].isValid())
                continue;
            // There are three names for the binary clock but eight slots, so the index is held at
            // 2 to stay inside the array.
            const QString name = QLatin1String(binary ? binaryNames[qMin(n, 2)] : digitNames[n]);
            // The corner comes from the widget and the size from the walk above, so the box covers
            // the largest picture of the year and not just the one showing now.
            add({name, QRect(at(image), largest[n]), groups[n], Skin::Key::Left, Skin::Key::Top},
                image);
        }
    }

    // The dial on the background, and the reach of its hands turning round
    // its centre.
    void addDial()
    {
        if (m_desktop.layoutState().analogClockOn != 1)
            return;
        const QRect face = m_desktop.wallpaperState().analogFaceRect;
        const QString image = Settings::read(m_skin, Skin::Analog::Image);
        QImage picture;
        // The face is part of the background and has no widget to take a picture from, so it is
        // loaded here. Without it the dial would be left out of the overlap test.
        if (!image.isEmpty())
            picture = PictureCache::load(Settings::skinPicture(m_dir, image)).toImage();
        add({QStringLiteral("dial"), face, Skin::Analog::Group, Skin::Key::Left, Skin::Key::Top,
             picture},
            nullptr);
        int reach = 0;
        for (const QString &hand : {AppFile::HourHand, AppFile::MinuteHand}) {
            const QSize size = PictureCache::naturalSize(Settings::skinPicture(m_dir, hand));
            // A picture turning about its centre reaches as far as half its diagonal. For a hand
            // of 6 x 80 that is 40.1, rounded up to 41, and the longer of the two hands decides.
            if (size.isValid())
                reach = qMax(reach, int(std::ceil(std::hypot(size.width(), size.height()) / 2)));
        }
        // The hands are entered as a square around the dial's centre, 82 pixels wide for a reach
        // of 41. They carry no picture, so they are judged against the edges but not for overlaps:
        // the square is mostly empty.
        if (reach > 0 && face.isValid()) {
            const QPoint centre(face.x() + face.width() / 2, face.y() + face.height() / 2);
            add({QStringLiteral("clock hands"),
                 QRect(centre - QPoint(reach, reach), QSize(2 * reach, 2 * reach)),
                 Skin::Analog::Group, Skin::Key::Left, Skin::Key::Top},
                nullptr);
        }
    }

    void addAlbumArt()
    {
        const LayoutState &layout = m_desktop.layoutState();
        if (layout.albumArtOn != 1 || !m_w.albumArtImage)
            return;
        // The size comes from the layout and not from the widget, so the space set aside for the
        // art is judged whatever the widget holds.
        add({QStringLiteral("album art"),
             QRect(at(m_w.albumArtImage), QSize(layout.albumArtWidth, layout.albumArtHeight)),
             Skin::AlbumArt::Group, Skin::Key::Left, Skin::Key::Top},
            m_w.albumArtImage);
    }

    void addArrows()
    {
        using namespace Skin::Icons;
        // Placed by the skin only when it shows its own.
        const bool own = Settings::readFlag(m_skin, ShowArrow);
        const NumSetting keys[2][2] = {{Arrow1Left, Arrow1Top}, {Arrow2Left, Arrow2Top}};
        for (int a = 0; a < 2; ++a) {
            const ZImage *arrow = m_w.arrowImages[a];
            // isVisibleTo asks whether the arrow would show if the desktop did, so it works for a
            // desktop that is not on the screen itself.
            if (!arrow || !arrow->isVisibleTo(&m_desktop) || arrow->currentPicture().isNull())
                continue;
            // When the bar places the arrows, the finding names SCREEN/Icons for both directions.
            // That value is a word such as "Top", which reads as the default 0 in hiddenBySkin, so
            // the arrow is not taken for hidden.
            Element e{QStringLiteral("arrow %1").arg(a + 1), QRect(at(arrow), arrow->size()),
                      own ? Group : Skin::Screen::Group, own ? keys[a][0].key : Skin::Screen::Icons.key,
                      own ? keys[a][1].key : Skin::Screen::Icons.key};
            add(e, arrow);
        }
    }

    // Each icon as it shows unselected, then each one selected in turn, as
    // the right key moves the selection along the bar.
    void addIcons()
    {
        using namespace Skin::Icons;
        // Records icon k as it is now. The array is used with the slot number itself, from 1 to 5,
        // to match the key names.
        const auto icon = [&](int k, bool selected) {
            const ZImage *image = m_w.iconImages[k];
            if (!image || image->currentPicture().isNull())
                return;
            const QString name = selected ? QStringLiteral("selected icon %1").arg(k)
                                          : QStringLiteral("icon %1").arg(k);
            Element e{name, QRect(at(image), image->size()), Group, left(k), top(k)};
            // The slot number marks the element as present only while that icon is selected;
            // judgeOverlaps relies on it.
            e.whileSelected = selected ? k : 0;
            add(e, image);
        };
        for (int k = 1; k <= 5; ++k)
            icon(k, false);
        QList<int> seen;
        // Five presses are enough to visit five slots. Some bars keep the selection in one slot or
        // stop at the end, so a slot seen before is skipped and recorded once.
        for (int step = 0; step < 5; ++step) {
            // The press changes the widgets, so the selected icon has to be recorded before the
            // next one.
            m_desktop.Derecha();
            const IconBarState &bar = m_desktop.iconBarState();
            const int k = bar.selectedSlot;
            if (bar.noSelection != 0 || k < 1 || k > 5 || seen.contains(k))
                continue;
            seen << k;
            icon(k, true);
        }
    }

    void note(const QString &key, const QString &problem)
    {
        m_findings.append({AppFile::SkinSettings.mid(1), key, problem});
    }

    // One line per side of the screen's shown part that cuts the picture.
    void judgeEdges(const Element &e)
    {
        // QRect::right() is the last column inside the rectangle, left + width - 1, which is why
        // the screen's limits are also reduced by one. An element at x 220 and 30 wide ends at
        // 249, 10 past column 239.
        const QRect r = e.rect;
        const int screenRight = ZMainWidget::ScreenSize.width() - 1;
        const int screenBottom = ZMainWidget::ScreenSize.height() - 1;
        const QString xKey = keyText(e.group, e.leftKey);
        const QString yKey = keyText(e.group, e.topKey);
        // The cut is limited to the width, because an element wholly outside lies further out than
        // it is wide: at x 250 and 30 wide the distance is 40, but 30 pixels are lost.
        const auto wide = [&](int cut, const QString &where) {
            note(xKey, QStringLiteral("%1: %2 of its %3 px wide %4 (x %5 to %6)")
                           .arg(e.name)
                           .arg(qMin(cut, r.width()))
                           .arg(r.width())
                           .arg(where)
                           .arg(r.left())
                           .arg(r.right()));
        };
        const auto high = [&](int cut, const QString &where) {
            note(yKey, QStringLiteral("%1: %2 of its %3 px high %4 (y %5 to %6)")
                           .arg(e.name)
                           .arg(qMin(cut, r.height()))
                           .arg(r.height())
                           .arg(where)
                           .arg(r.top())
                           .arg(r.bottom()));
        };
        if (r.left() < 0)
            wide(-r.left(), QStringLiteral("past the screen's left edge"));
        if (r.right() > screenRight)
            wide(r.right() - screenRight, QStringLiteral("past the screen's right edge"));
        // The upper limit is the bottom of the status bar, not row 0: with a bar of 20 pixels, a
        // top of 12 loses 8. The tests are separate, so an element too large for the space may
        // give several lines.
        if (r.top() < m_shown.top())
            high(m_shown.top() - r.top(), r.top() < 0
                                              ? QStringLiteral("under the status bar and off the screen")
                                              : QStringLiteral("under the status bar"));
        if (r.bottom() > m_shown.bottom())
            high(r.bottom() - m_shown.bottom(),
                 r.bottom() > screenBottom ? QStringLiteral("under the soft-key bar and off the screen")
                                           : QStringLiteral("under the soft-key bar"));
    }

    // Pixels of a picture that a picture drawn over it covers, where both
    // have ink and the screen shows them.
    static int covered(const Element &below, const Element &above, const QRect &shown)
    {
        // Pixels outside the shown part are left out, since judgeEdges already reports them.
        const QRect common = below.rect & above.rect & shown;
        if (common.isEmpty() || below.picture.isNull() || above.picture.isNull())
            return 0;
        int count = 0;
        for (int y = common.top(); y <= common.bottom(); ++y) {
            for (int x = common.left(); x <= common.right(); ++x) {
                const QPoint p(x, y);
                // The same screen point is turned into a position in each picture by subtracting
                // that picture's own corner.
                const QPoint inBelow = p - below.rect.topLeft();
                const QPoint inAbove = p - above.rect.topLeft();
                // A rectangle can be larger than its picture: clock images use the largest size of
                // the year but hold the picture showing now. Points past the picture's end have no
                // ink.
                if (!below.picture.valid(inBelow) || !above.picture.valid(inAbove))
                    continue;
                // Any alpha above 0 counts as ink, so soft edges and shadows are included, while
                // fully transparent margins may overlap freely.
                if (qAlpha(below.picture.pixel(inBelow)) > 0 && qAlpha(above.picture.pixel(inAbove)) > 0)
                    ++count;
            }
        }
        return count;
    }

    // Looks at ordered pairs, so each pair is counted once, with the lower element as the one
    // reported.
    void judgeOverlaps()
    {
        for (const Element &below : std::as_const(m_elements)) {
            for (const Element &above : std::as_const(m_elements)) {
                // Demanding a strictly higher layer also rules out an element against itself, and
                // an icon against its own selected form, which has the same widget. Two icons that
                // are selected at different times are not on the screen together, so selected icon
                // 2 is not compared with selected icon 3, but it is compared with plain icon 3.
                if (above.layer <= below.layer
                    || (above.whileSelected && below.whileSelected
                        && above.whileSelected != below.whileSelected))
                    continue;
                // A single covered pixel is enough for a finding; the count in the message lets
                // the author judge how much it matters.
                const int hidden = covered(below, above, m_shown);
                if (hidden > 0)
                    note(keyText(below.group, below.leftKey),
                         QStringLiteral("%1: %2 px under the %3 drawn over it")
                             .arg(below.name)
                             .arg(hidden)
                             .arg(above.name));
            }
        }
    }

    ScreenX &m_desktop;
    const DesktopWidgets &m_w;
    const QString m_dir;
    const ZConfig m_skin;
    // Must stay declared before m_shown, whose initial value uses it: members are initialised in
    // the order of declaration, not in that of the constructor's list.
    const int m_header;
    // The rows between the status bar and the soft keys. With 20 pixels above and 30 below on a
    // 320-pixel screen, it covers rows 20 to 289.
    const QRect m_shown; // screen coordinates
    QList<Element> m_elements;
    QList<SkinCheck::Finding> m_findings;
};

} // namespace

// The desktop must already show the skin in skinDir, because positions are read from it while key
// texts and pictures are read from the folder. On return its icon selection has moved, so a caller
// that needs the starting selection has to measure it beforehand.
QList<SkinCheck::Finding> check(ScreenX &desktop, const QString &skinDir)
{
    return Placer(desktop, skinDir).run();
}

} // namespace SkinPlaceFit
