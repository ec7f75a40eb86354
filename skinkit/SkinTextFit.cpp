#include "skinkit/SkinTextFit.h"

#include "app/ScreenX.h"
#include "display/ClockText.h"
#include "platform/bus/QCopChannel.h"
#include "platform/files/PhoneRoot.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZLabel.h"
#include "settings/Settings.h"
#include "sim/PhoneSystemFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <array>

namespace SkinTextFit {

namespace {

// Memory reports whose figures make the widest sizes: the longest megabytes
// ("1023.99 Mb") and eight-digit fields in every line read; a four-digit
// processor speed.
constexpr qint64 WideMegabytes = 1048565;
constexpr qint64 EightDigits = 99999999;
constexpr qint64 WideMhz = 9999;

// A note line with letters above and below the line.
const QString NoteLine = QStringLiteral("Pick up keys, 9:30");
// A title longer than the track's box; the box ends it with "...".
const QString LongTitle =
    QStringLiteral("Lumen Drift - Tidal Lines - 01 First Light (Extended Harbour Mix)");
// While Rockbox's channel is registered, the music key shows its track.
const QByteArray RockboxChannel("EZX/Application/rockboxui.portrait");

// A text element and the keys of the skin that size and place it.
struct Element
{
    ZLabel *label;
    QString group;
    QString widthKey;  // what sets the box's width, or the text's size when the desktop fixes it
    QString heightKey;
    QString leftKey;
    QString topKey;
};

class Fitter
{
public:
    explicit Fitter(ScreenX &desktop) : m_desktop(desktop), m_w(desktop.widgets()) {}

    QList<SkinCheck::Finding> run()
    {
        using namespace Skin;
        // The desktop fixes the boxes of the time and the date.
        const auto textBlock = [](ZLabel *label, const QString &group) {
            return Element{label, group, Key::TextSize, Key::TextSize, Key::Left, Key::Top};
        };
        judgeWidest(textBlock(m_w.timeLabel, TextBlock::TimeGroup), timeTexts());
        judgeWidest(textBlock(m_w.dateLabel, TextBlock::DateGroup), dateTexts());
        checkSystemInfo();
        checkNotes();
        checkIconText();
        checkTrack();
        return m_findings;
    }

private:
    static QStringList timeTexts()
    {
        QStringList texts;
        for (int format : {0, 1}) {
            for (int minute = 0; minute < 24 * 60; ++minute)
                texts << ClockText::timeText(QTime(minute / 60, minute % 60), format);
        }
        return texts;
    }

    static QStringList dateTexts()
    {
        QStringList texts;
        const QDate first(2024, 1, 1);
        for (int format : {0, 1, 2}) {
            for (QDate day = first; day.year() == first.year(); day = day.addDays(1))
                texts << ClockText::dateText(day, format);
        }
        return texts;
    }

    // Each line at the widest the desktop writes it, from memory reports of
    // the widest figures.
    void checkSystemInfo()
    {
        std::array<QString, 3> widest;
        std::array<int, 3> widths{-1, -1, -1};
        const qint64 reports[][3] = {{WideMegabytes, 0, WideMegabytes},
                                     {EightDigits, EightDigits, EightDigits}};
        for (const auto &report : reports) {
            PhoneSystemFiles::write(PhoneSystemFiles::meminfo(report[0], report[1], report[2]),
                                    PhoneSystemFiles::operatingPoint(0, WideMhz));
            m_desktop.SystemInfo();
            for (int n = 0; n < 3; ++n) {
                const int width = uncutRect(m_w.sysInfoLabels[n]).width();
                if (width > widths[n]) {
                    widths[n] = width;
                    widest[n] = m_w.sysInfoLabels[n]->text();
                }
            }
        }
        using namespace Skin::SysInfo;
        for (int n = 0; n < 3; ++n) {
            judge({m_w.sysInfoLabels[n], Group, Skin::Key::TextSize, Skin::Key::TextSize,
                   lineLeft(n + 1).key, lineTop(n + 1).key},
                  widest[n]);
        }
    }

    // A note filling every line the skin gives it.
    void checkNotes()
    {
        using namespace Skin::Notes;
        const int lines = qMax(1, m_w.notesLabel->lines());
        judge({m_w.notesLabel, Group, Width.key, Height.key, Left.key, Top.key},
              QStringList(lines, NoteLine).join(QLatin1Char('\n')));
    }

    // The name of each program the icon bar selects as the right key moves
    // along it.
    void checkIconText()
    {
        QStringList names;
        for (int step = 0; step < 5; ++step) {
            m_desktop.Derecha();
            names << m_w.iconTextLabel->text();
        }
        using namespace Skin::IconText;
        judgeWidest({m_w.iconTextLabel, Group, Skin::Key::TextSize, Skin::Key::TextSize, Left.key,
                     Top.key},
                    names);
    }

    // The music key with Rockbox running puts the track's title beside the
    // icons of a horizontal bar.
    void checkTrack()
    {
        QCopChannel rockbox(RockboxChannel);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, PhoneKey::Music, Qt::NoModifier);
            QCoreApplication::sendEvent(&m_desktop, &key);
        }
        using namespace Skin::Icons;
        judge({m_w.trackLabel, Group, left(2), top(1), left(2), top(1)}, LongTitle);
    }

    void judgeWidest(const Element &element, const QStringList &texts)
    {
        QString widest;
        int width = -1;
        for (const QString &text : texts) {
            element.label->setText(text);
            const int w = uncutRect(element.label).width();
            if (w > width) {
                width = w;
                widest = text;
            }
        }
        judge(element, widest);
    }

    // One line per side on which the text, shown in the element's label,
    // is cut: by the label's own box, or by the screen's edge.
    void judge(const Element &element, const QString &text)
    {
        ZLabel *label = element.label;
        label->setText(text);
        const PlainCut plain(label);
        const QRect drawn = label->textRect();
        const QRect seen = label->seenRect();
        if (drawn.isEmpty() || seen.isEmpty())
            return; // hidden, or nothing to show
        const QRect box = label->rect();
        const QString shown = QLatin1Char('"') + label->shownLines().join(QStringLiteral("\\n"))
                              + QLatin1Char('"');
        const auto report = [&](const QString &key, const QString &problem) {
            m_findings.append({AppFile::SkinSettings.mid(1), element.group + QLatin1Char('/') + key,
                               shown + problem});
        };
        if (drawn.left() < box.left() || drawn.right() > box.right()) {
            report(element.widthKey,
                   QStringLiteral(" needs %1 px, box %2").arg(drawn.width()).arg(box.width()));
        } else if (drawn.left() < seen.left() || drawn.right() > seen.right()) {
            report(element.leftKey, QStringLiteral(" runs off the screen: needs %1 px, %2 on the screen")
                                        .arg(drawn.width())
                                        .arg((drawn & seen).width()));
        }
        if (drawn.top() < box.top() || drawn.bottom() > box.bottom()) {
            report(element.heightKey, QStringLiteral(" needs %1 px high, box %2")
                                          .arg(drawn.height())
                                          .arg(box.height()));
        } else if (drawn.top() < seen.top() || drawn.bottom() > seen.bottom()) {
            report(element.topKey, QStringLiteral(" runs off the screen: needs %1 px high, %2 on the screen")
                                       .arg(drawn.height())
                                       .arg((drawn & seen).height()));
        }
    }

    // While it lives a label that only has the default marker cuts its text
    // plainly, so its lines are the whole text and their width the width the
    // text needs. A marker the desktop chose (the track's "...") is the way
    // that text is meant to end, and stays.
    struct PlainCut
    {
        explicit PlainCut(ZLabel *l) : label(l), marker(l->truncationMarker())
        {
            if (marker == ZLabel::defaultTruncationMarker())
                label->setTruncationMarker(QString());
        }
        ~PlainCut() { label->setTruncationMarker(marker); }
        ZLabel *label;
        QString marker;
    };
    static QRect uncutRect(ZLabel *label)
    {
        const PlainCut plain(label);
        return label->textRect();
    }

    ScreenX &m_desktop;
    const DesktopWidgets &m_w;
    QList<SkinCheck::Finding> m_findings;
};

} // namespace

QList<SkinCheck::Finding> check(ScreenX &desktop)
{
    return Fitter(desktop).run();
}

} // namespace SkinTextFit
