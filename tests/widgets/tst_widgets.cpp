/*
 * Drives the phone widgets on a 240 x 320 screen with host key events and bus messages, then
 * judges them by their pixels, their recorded slot calls and the entries of ZWidgetDump. main()
 * builds one ZApplication that the whole run shares through qApp. initTestCase() insists on a
 * private session bus, and init() and cleanup() wrap each test function, or each of its data rows,
 * in a phone root of its own. The helpers in the unnamed namespace gather the evidence: Desk and
 * Receiver log keys and slot calls, grabImage() and renderAlone() give images for the colour
 * helpers, and dumpOf() looks up one dump entry.
 */
#include "KeyRecorder.h"
#include "TestBus.h"
#include "TestPictures.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"
#include "platform/application/ZApplication.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZMessageDlg.h"
#include "platform/widgets/ZNoticeDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZScrollPanel.h"
#include "platform/widgets/ZSoftKey.h"
#include "platform/widgets/ZWidgetDump.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// In a marker column: the label keeps the marker it has from the start.
const QString DefaultMarker = QStringLiteral("<default>");

// A window that, like the desktop, consumes every key and paints nothing.
class Desk : public ZKbMainWidget
{
public:
    Desk() : ZKbMainWidget(2, nullptr, "ZMainWidget", 1) {}
    // Phone codes of the presses that got as far as the window, in order; they are recorded after
    // translation, so Return appears as PhoneKey::Center.
    QList<int> keys;
    // Compared before and after a grab; showing the window may already have painted it, so just
    // the growth means something.
    int paints = 0;

protected:
    // The base class is not called, so a key that gets here stops here. An empty `keys` list
    // therefore shows that a soft key or a menu took the key before the window could.
    void keyPressEvent(QKeyEvent *e) override { keys.append(e->key()); }
    // Releases are swallowed without a record, so one keyClick() adds one entry to `keys` and not
    // two.
    void keyReleaseEvent(QKeyEvent *) override {}
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Counts and logs the slot calls that soft keys and menu items make. The connections are made by
// name with SLOT(), which needs the meta-object: hence Q_OBJECT here and the moc include at the
// end of the file.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<int> chosen;
    int plain = 0;
    int left = 0;
    int right = 0;
    // Runs parallel to `chosen`: entry i tells whether the watched menu was still on screen when
    // chosen[i] arrived.
    QList<bool> menuVisibleInSlot;
    // A QPointer turns null when its widget is deleted, and it starts null, so onChosen() then
    // records false instead of following a dangling pointer.
    QPointer<QWidget> watch;

public slots:
    void onChosen(int id)
    {
        chosen.append(id);
        menuVisibleInSlot.append(watch && watch->isVisible());
    }
    void onPlain() { ++plain; }
    void onLeft() { ++left; }
    void onRight() { ++right; }
    // Its signature takes neither nothing nor an int; menuItemsChange() uses it to have a
    // connection refused.
    void takesText(const QString &) {}
};

QPixmap solid(const QSize &size, const QColor &color)
{
    // A new QPixmap has undefined pixels until it is filled.
    QPixmap p(size);
    p.fill(color);
    return p;
}

// Compares channel by channel and ignores alpha. With the default tolerance (200, 40, 160) matches
// (206, 34, 160) but not (207, 40, 160). A caller that cares about transparency has to test it
// separately, as countColour() does.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels that are clearly the given colour (opaque enough, channels close).
int countColour(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // near() does not look at alpha, so the alpha test keeps faint fringe pixels of the
            // right colour out. The wide tolerance of 40 lets slightly blended glyph pixels count.
            if (c.alpha() > 200 && near(c, color, 40))
                ++n;
        }
    }
    return n;
}

// Bounding box of every non-transparent pixel.
QRect inkBox(const QImage &image)
{
    // Starts null; uniting a null QRect with another gives the other, so the first pixel found
    // sets the box. An image without ink returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha of 60 or less is passed over, so the faint shade around an outlined text does
            // not stretch the box.
            if (qAlpha(image.pixel(x, y)) > 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Paints the widget with its background and its children, as the screen would show it. The
// conversion gives pixel readers one known format with an alpha channel.
QImage grabImage(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The widget alone, on a transparent ground (no window background under it).
QImage renderAlone(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents too, and the callers read alpha 0 as "nothing was drawn
    // here".
    image.fill(Qt::transparent);
    // DrawWindowBackground, which render() includes by default, is left out: with it the window
    // colour would cover the transparent ground.
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // In the premultiplied format colours are scaled by alpha: half-transparent full red is stored
    // with red 128. Plain ARGB32 stores 255, so colours compare the same at any alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Collects the dump afresh at each call, so a call after a change sees that change, while an Entry
// kept from before does not. The first entry of that name wins. A name that is not there gives a
// default-made Entry and no failure.
ZWidgetDump::Entry dumpOf(const ZMainWidget *window, const QString &name)
{
    const QList<ZWidgetDump::Entry> entries = ZWidgetDump::collect(window);
    for (const ZWidgetDump::Entry &e : entries) {
        if (e.name == name)
            return e;
    }
    return {};
}

// QDataStream writes big-endian by default, so 1 becomes the four bytes 00 00 00 01. This is the
// argument format of the "(int)" messages in applicationChannel().
QByteArray int32Payload(qint32 value)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << value;
    return data;
}

} // namespace


// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the ending, which then runs once for each row and
// reads its values with QFETCH.
class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void contrastRatio_data();
    void contrastRatio();
    void readableColour_data();
    void readableColour();

    void hostKeyToPhoneKey_data();
    void hostKeyToPhoneKey();
    void keyMapCoversEveryPhoneKey();
    void keyEventsArriveTranslated_data();
    void keyEventsArriveTranslated();

    void mainWidgetGeometry_data();
    void mainWidgetGeometry();
    void moveChildOutsideHides();
    void fullScreenBackgroundIsShown();
    void dumpShowsWhatTheScreenCuts_data();
    void dumpShowsWhatTheScreenCuts();
    void fullScreenBackgroundFitsScreen_data();
    void fullScreenBackgroundFitsScreen();
    void fullScreenModeHidesChrome();

    void labelOutline_data();
    void labelOutline();
    void labelAlignment_data();
    void labelAlignment();
    void labelTruncation_data();
    void labelTruncation();
    void labelOfZeroWidthGrows();

    void imageTakesPictureSize();
    void imagePlaysMovie();

    void softKeyRunsClickedSlot();
    void softKeyTextsShareTheBar_data();
    void softKeyTextsShareTheBar();
    void softKeyOpensMenu();
    void menuChoiceByKeys_data();
    void menuChoiceByKeys();
    void menuItemsChange();
    void menuFitsItsItemsWhenShown();
    void menuDrawsWholeTextsThatFit_data();
    void menuDrawsWholeTextsThatFit();
    void listCutsAWideFieldWhereTheRowEnds();
    void listShowsWholeRows();
    void noticeReadsAsALetter();
    void windowsComeToTheFrontQuietly();

    void nestedPopupsGiveKeysBackInTurn();
    void noticeOverClosingPopupKeepsKeys();

    void applicationChannel();
    void dumpDescribesElements();
    void dumpMeasuresDrawnText();

private:
    // Held by pointer so that init() can make a new folder each time; destroying the QTemporaryDir
    // removes the folder with what the case wrote into it.
    std::unique_ptr<QTemporaryDir> m_root;
};

// A failure here makes Qt Test skip the test functions, so nothing is measured on a bus where
// other programs could send messages.
void TestWidgets::initTestCase()
{
    TestBus::requirePrivate();
}

void TestWidgets::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // Checked before the root is set, so that the root does not point to a folder that could not
    // be made.
    QVERIFY(m_root->isValid());
    PhoneRoot::setRoot(m_root->path());
}

void TestWidgets::cleanup()
{
    // The root lets go of the folder before reset() deletes it; in the other order the root would
    // for a moment name a folder that is gone.
    PhoneRoot::setRoot(QString());
    m_root.reset();
}

// --- keys -----------------------------------------------------------------

void TestWidgets::hostKeyToPhoneKey_data()
{
    // The expected codes are plain numbers and not PhoneKey constants: a renumbered constant then
    // fails here instead of changing the expectation along with the result.
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("phone");

    QTest::newRow("Return is centre") << int(Qt::Key_Return) << 0x1004;
    QTest::newRow("keypad Enter is centre") << int(Qt::Key_Enter) << 0x1004;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0x1012;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0x1013;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0x1014;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0x1015;
    QTest::newRow("PgUp is volume up") << int(Qt::Key_PageUp) << 0x1016;
    QTest::newRow("PgDn is volume down") << int(Qt::Key_PageDown) << 0x1017;
    QTest::newRow("F1 is call") << int(Qt::Key_F1) << 0x1030;
    QTest::newRow("Esc is red") << int(Qt::Key_Escape) << 0x1031;
    QTest::newRow("Backspace is clear") << int(Qt::Key_Backspace) << 0x1032;
    QTest::newRow("F4 is music") << int(Qt::Key_F4) << 0x1033;
    QTest::newRow("F5 is camera") << int(Qt::Key_F5) << 0x1034;
    QTest::newRow("F6 is voice") << int(Qt::Key_F6) << 0x1035;
    QTest::newRow("F7 is side") << int(Qt::Key_F7) << 0x1005;
    QTest::newRow("F9 is left soft") << int(Qt::Key_F9) << 0x1038;
    QTest::newRow("F10 is right soft") << int(Qt::Key_F10) << 0x103A;
    QTest::newRow("Delete is back") << int(Qt::Key_Delete) << 0x1046;
    QTest::newRow("Camera key") << int(Qt::Key_Camera) << 0x1034;
    // Several host keys may lead to one phone key: F2 and Esc both give 0x1031, and F23 and Delete
    // both give 0x1046.
    QTest::newRow("F2 keeps the old numbering") << int(Qt::Key_F2) << 0x1031;
    QTest::newRow("Home keeps the old numbering") << int(Qt::Key_Home) << 0x1010;
    QTest::newRow("F23 keeps the old numbering") << int(Qt::Key_F23) << 0x1046;
    // 0xffff is the answer for a special key without a counterpart. It has to survive a second
    // translation as well, like every other code in this table.
    QTest::newRow("special key the phone never had") << int(Qt::Key_Yes) << 0xffff;
    // Qt's codes for digits, signs and capital letters are their character codes, so these pass
    // through unchanged: 5 is 0x35 on both sides.
    QTest::newRow("digit 5") << int(Qt::Key_5) << 0x35;
    QTest::newRow("star") << int(Qt::Key_Asterisk) << 0x2A;
    QTest::newRow("hash") << int(Qt::Key_NumberSign) << 0x23;
    QTest::newRow("letter") << int(Qt::Key_A) << 0x41;
    QTest::newRow("a phone code stays") << 0x1004 << 0x1004;
}

void TestWidgets::hostKeyToPhoneKey()
{
    QFETCH(int, host);
    QFETCH(int, phone);
    // Compared as text so that a mismatch prints readable key codes.
    QCOMPARE(PhoneKey::codeText(PhoneKey::fromHost(host)), PhoneKey::codeText(phone));
    // Translating an already translated key must not move it again.
    QCOMPARE(PhoneKey::fromHost(PhoneKey::fromHost(host)), phone);
}

// Checks the key table in both directions: each row must agree with fromHost() and use a host key
// of its own, and the phone keys gathered on the way must include those a user needs.
void TestWidgets::keyMapCoversEveryPhoneKey()
{
    const QList<PhoneKey::MapRow> rows = PhoneKey::keyMap();
    QSet<int> reachable;
    QSet<int> hostKeys;
    for (const PhoneKey::MapRow &row : rows) {
        // Tested before the insert below; a host key listed twice would make one of its two rows
        // meaningless.
        QVERIFY2(!hostKeys.contains(row.hostKey), qPrintable(row.hostName + " listed twice"));
        hostKeys.insert(row.hostKey);
        QCOMPARE(PhoneKey::fromHost(row.hostKey), row.phoneKey);
        QVERIFY(!row.hostName.isEmpty());
        QVERIFY(!row.meaning.isEmpty());
        reachable.insert(row.phoneKey);
    }
    const QList<int> needed = {
        PhoneKey::Center, PhoneKey::Side,     PhoneKey::Left,      PhoneKey::Up,
        PhoneKey::Right,  PhoneKey::Down,     PhoneKey::VolumeUp,  PhoneKey::VolumeDown,
        PhoneKey::Call,   PhoneKey::Red,      PhoneKey::Clear,     PhoneKey::Music,
        PhoneKey::Camera, PhoneKey::Voice,    PhoneKey::SoftLeft,  PhoneKey::SoftRight,
        PhoneKey::Back,   PhoneKey::Star,     PhoneKey::Hash,
    };
    // The message names the phone key that no host key reaches.
    for (int code : needed)
        QVERIFY2(reachable.contains(code), qPrintable(PhoneKey::codeText(code)));
    // Relies on Digit0 to Digit9 being consecutive codes, as the digit characters are.
    for (int digit = PhoneKey::Digit0; digit <= PhoneKey::Digit9; ++digit)
        QVERIFY(reachable.contains(digit));
}

void TestWidgets::keyEventsArriveTranslated_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("phone");
    QTest::addColumn<int>("phoneModifiers");

    QTest::newRow("centre keeps its text") << int(Qt::Key_Return) << 0 << "\r" << false << 0x1004 << 0;
    QTest::newRow("held clear key repeats") << int(Qt::Key_Backspace) << 0 << "\b" << true << 0x1032 << 0;
    // The keypad flag belongs to the host keyboard: the same 7 must look alike to a widget whether
    // it comes from the keypad or the top row. Shift, in the next row, has to be passed on.
    QTest::newRow("keypad digit loses the keypad flag")
        << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7" << false << 0x37 << 0;
    QTest::newRow("shift stays") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "" << false
                                 << 0x1030 << int(Qt::ShiftModifier);
}

void TestWidgets::keyEventsArriveTranslated()
{
    QFETCH(int, host);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, autoRepeat);
    QFETCH(int, phone);
    QFETCH(int, phoneModifiers);

    KeyRecorder w;
    // Press and release are both sent, since a translation applied to just one of them would leave
    // a widget with a press that has no matching release.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, host, Qt::KeyboardModifiers(modifiers), text, autoRepeat);
        // sendEvent() delivers at once and straight to the widget, so the recorder need not be
        // shown or have the focus.
        QApplication::sendEvent(&w, &event);
        QVERIFY(event.isAccepted());
    }
    // Exactly two: a translated event sent on in addition to the original would show up as extra
    // entries.
    QCOMPARE(w.seen.size(), 2);
    for (const KeyRecorder::Seen &s : std::as_const(w.seen)) {
        // Besides the key, the text and the repeat flag are compared, because translating means
        // building the event anew and each of its parts could get lost.
        QCOMPARE(PhoneKey::codeText(s.key), PhoneKey::codeText(phone));
        QCOMPARE(int(s.modifiers), phoneModifiers);
        QCOMPARE(s.text, text);
        QCOMPARE(s.autoRepeat, autoRepeat);
    }
    QCOMPARE(w.seen.at(0).type, QEvent::KeyPress);
    QCOMPARE(w.seen.at(1).type, QEvent::KeyRelease);
}

// --- main window ----------------------------------------------------------

void TestWidgets::mainWidgetGeometry_data()
{
    QTest::addColumn<int>("header");
    // -1 leaves setHeaderSize() uncalled, so that row tests the built-in height of 20.
    QTest::newRow("default header") << -1;
    QTest::newRow("taller header") << 26;
    QTest::newRow("no header") << 0;
}

void TestWidgets::mainWidgetGeometry()
{
    QFETCH(int, header);
    ZKbMainWidget window(2);
    if (header >= 0)
        window.setHeaderSize(header);
    const int h = header >= 0 ? header : 20;
    auto *panel = new ZScrollPanel(&window, nullptr, 0, 4);
    window.setContentWidget(panel);
    auto *bar = new ZSoftKey(nullptr, &window, &window);
    window.setSoftKey(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The phone's screen: header and soft keys over it, the content between.
    QCOMPARE(window.headerSize(), h);
    QCOMPARE(window.size(), QSize(240, 320));
    // The content takes what the header and the 30-pixel soft key bar leave: 270 rows from y 20 by
    // default, 264 from y 26 with the taller header, 290 from y 0 with none.
    QCOMPARE(panel->geometry(), QRect(0, h, 240, 320 - h - 30));
    QCOMPARE(window.contentRect(), panel->geometry());
    QCOMPARE(window.getContentWidget(), panel);
    QCOMPARE(window.getSoftKey(), bar);
    // S as the desktop measures it: bottom - top + 1.
    QCOMPARE(bar->geometry().bottom() - bar->geometry().top() + 1, 30);
    // With top 290 and height 30 the bar's bottom is 319, since QRect::bottom() is top + height -
    // 1; hence the + 1 in the measurement above.
    QCOMPARE(bar->geometry().top(), 320 - 30);

    // A second bar replaces the first on screen.
    auto *second = new ZSoftKey(nullptr, &window, &window);
    // A child made while its parent is already on screen stays hidden until something shows it, so
    // setSoftKey() has to show the new bar as well as hide the old one.
    window.setSoftKey(second);
    QVERIFY(!bar->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry(), QRect(0, 320 - 30, 240, 30));
}

void TestWidgets::moveChildOutsideHides()
{
    ZKbMainWidget window(2);
    auto *panel = new ZScrollPanel(&window);
    window.setContentWidget(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *image = new ZImage(nullptr, "marker");
    image->setPixmap(solid(QSize(20, 20), QColor(0, 200, 0)));
    // The image was made without a parent; addChild() must make the panel its parent and place it
    // in the panel's coordinates.
    panel->addChild(image, 50, 60);
    QCOMPARE(image->parentWidget(), panel);
    QCOMPARE(image->pos(), QPoint(50, 60));
    QImage shot = grabImage(&window);
    // The 20 x 20 picture lies at (50, 60) in the panel, so (60, 70) is its middle; the 20 pixels
    // of header turn that into y 90 in the window.
    QVERIFY(near(shot.pixelColor(60, 20 + 70), QColor(0, 200, 0)));
    QVERIFY(dumpOf(&window, "marker").visible);

    // (321, 321) is past both edges of the 240 x 320 screen. The position must be kept as given
    // and not clamped, since the dump is expected to report it.
    panel->moveChild(image, 321, 321);
    QCOMPARE(image->pos(), QPoint(321, 321));
    shot = grabImage(&window);
    // Looks at the whole window, so a picture moved to some wrong place on the screen is noticed
    // too.
    QCOMPARE(countColour(shot, QColor(0, 200, 0)), 0);
    const ZWidgetDump::Entry hidden = dumpOf(&window, "marker");
    QCOMPARE(hidden.geometry.topLeft(), QPoint(321, 321));
    QVERIFY(!hidden.visible);

    // Partly off the content area still counts as seen; below it, the soft
    // keys cut it off.
    panel->moveChild(image, 230, 260);
    // At x 230 ten of the twenty columns are left of 240, and at y 260 ten of the twenty rows are
    // above 270, so a corner remains in sight.
    QVERIFY(dumpOf(&window, "marker").visible);
    // 320 - 20 - 30 = 270 is the first content row under the soft keys, so not one row of the
    // picture is left.
    panel->moveChild(image, 100, 320 - 20 - 30);
    QVERIFY(!dumpOf(&window, "marker").visible);
}

void TestWidgets::dumpShowsWhatTheScreenCuts_data()
{
    // A label of "Messages" in the content area, placed so that the screen's
    // edge falls after `before` (x: the width of `before` left of the right
    // edge, less `more` pixels; "-" before the text: left of the left edge).
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("more");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("shown");
    QTest::newRow("inside") << "" << 0 << 100 << "Messages";
    QTest::newRow("right edge after a letter") << "Mess" << 0 << 100 << "Mess";
    // A single pixel column of a letter is enough for the dump to count the letter as shown.
    QTest::newRow("one column of the next letter") << "Mess" << 1 << 100 << "Messa";
    QTest::newRow("left edge after two letters") << "-Me" << 0 << 100 << "ssages";
    QTest::newRow("under the soft keys") << "" << 0 << 320 - 20 - 30 << "";
    QTest::newRow("off the screen") << "" << 0 << 321 << "";
}

// The dump's shown text is what the screen shows of a label, not only what
// the label's own box holds.
void TestWidgets::dumpShowsWhatTheScreenCuts()
{
    QFETCH(QString, before);
    QFETCH(int, more);
    QFETCH(int, y);
    QFETCH(QString, shown);
    Desk window;
    auto *panel = new ZScrollPanel(&window);
    window.setContentWidget(panel);
    auto *label = new ZLabel(QStringLiteral("Messages"), nullptr, "iconTextLabel");
    // Wide enough for the whole word, as the "inside" row confirms, so in the other rows it is the
    // screen's edge that cuts the text and not the label's box.
    label->resize(200, 30);
    // Measured in the label's own font, so the edge falls between the intended letters whichever
    // font the machine has.
    const QFontMetrics fm(label->font());
    // Stays 10 when `before` is empty. If "Mess" were 30 pixels wide, x would become 240 - 30 =
    // 210; with `more` at 1 it is 209, which brings one column of the "a" onto the screen.
    int x = 10;
    if (before.startsWith(QLatin1Char('-')))
        x = -fm.horizontalAdvance(before.mid(1));
    else if (!before.isEmpty())
        x = 240 - fm.horizontalAdvance(before) - more;
    panel->addChild(label, x, y);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const ZWidgetDump::Entry e = dumpOf(&window, "iconTextLabel");
    // `text` remains the label's full text however much is cut; `shown` is the part that changes.
    QCOMPARE(e.text, QStringLiteral("Messages"));
    QCOMPARE(e.shown, shown);
}

void TestWidgets::fullScreenBackgroundIsShown()
{
    Desk window;
    auto *panel = new ZScrollPanel(&window);
    window.setContentWidget(panel);
    window.setSoftKey(new ZSoftKey(nullptr, &window, &window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Exactly the size of the screen, so nothing needs scaling and the window can hand back the
    // very same pixmap, which the cacheKey() comparison below expects.
    QPixmap picture(240, 320);
    picture.fill(QColor(200, 40, 160));
    {
        // The inner block ends the painter before the pixmap is handed over; a pixmap should not
        // be copied or shared while a painter is still active on it.
        QPainter p(&picture);
        // The band is a ruler for the vertical position: rows 100 to 109 must appear there in the
        // window. A picture laid from the content's top would show them 20 rows lower.
        p.fillRect(0, 100, 240, 10, QColor(20, 220, 220));
    }
    window.setScreenFSBA(picture, 100, 5);
    QCOMPARE(window.getScreenFSBA().cacheKey(), picture.cacheKey());

    // Taken after the window was exposed, so the paints that showing it caused are not counted.
    const int pausedPaints = window.paints;
    const QImage shot = grabImage(&window);
    // The content area is transparent: the picture shows, placed from the window's top.
    QVERIFY(near(shot.pixelColor(120, 50), QColor(200, 40, 160)));
    QVERIFY(near(shot.pixelColor(120, 105), QColor(20, 220, 220)));
    // The header darkens it but lets it through.
    const QColor header = shot.pixelColor(200, 10);
    // The picture there is (200, 40, 160), red five times green. Darkening by half gives (100, 20,
    // 80), which passes; an opaque grey header would have red equal to green and fail.
    QVERIFY(header.red() > 60 && header.red() > header.green() * 2);
    // The window's own paint hook still runs although it draws nothing.
    QVERIFY(window.paints > pausedPaints);

    // A second picture must replace the first, and the window must show it at the next paint.
    window.setScreenFSBA(solid(QSize(240, 320), QColor(10, 10, 230)));
    QVERIFY(near(grabImage(&window).pixelColor(120, 50), QColor(10, 10, 230)));
}

void TestWidgets::fullScreenBackgroundFitsScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("kept"); // what covers the screen, centred
    QTest::newRow("larger") << QSize(480, 640) << QRect(0, 0, 480, 640);
    // The height fits already, so 240 of the 960 columns are kept: (960 - 240) / 2 = 360 are cut
    // from each side.
    QTest::newRow("wider") << QSize(960, 320) << QRect(360, 0, 240, 320);
    QTest::newRow("smaller") << QSize(120, 160) << QRect(0, 0, 120, 160);
    // 320 / 256 = 1.25 is the scale that covers the screen. At that scale 240 / 1.25 = 192 source
    // columns are seen, starting at (256 - 192) / 2 = 32.
    QTest::newRow("smaller square") << QSize(256, 256) << QRect(32, 0, 192, 256);
}

// Whatever its size, the background is the screen's: layers drawn over it at
// screen positions land on it.
void TestWidgets::fullScreenBackgroundFitsScreen()
{
    QFETCH(QSize, size);
    QFETCH(QRect, kept);
    ZKbMainWidget window;
    // The window is never shown: the picture is expected to be fitted when it is set, not when it
    // is painted.
    window.setScreenFSBA(QPixmap::fromImage(TestPictures::framed(size, kept)), 100, 5);
    const QImage installed = window.getScreenFSBA().toImage();
    QCOMPARE(installed.size(), QSize(240, 320));
    // framed() paints everything outside `kept` red, so a wrong scale or an off-centre cut brings
    // red to the probed points near the edges, or moves the line between blue and green.
    const QString problem = TestPictures::keptPartProblem(installed);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestWidgets::fullScreenModeHidesChrome()
{
    ZKbMainWidget window(2);
    window.setMainWidgetTitle(QStringLiteral("Title"));
    window.setSoftKey(new ZSoftKey(nullptr, &window, &window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(dumpOf(&window, "header").visible);
    QCOMPARE(dumpOf(&window, "header").text, QStringLiteral("Title"));

    // Both are shown beforehand; otherwise finding them hidden would prove nothing about the mode.
    window.setFullScreenMode(true, true);
    QVERIFY(!dumpOf(&window, "header").visible);
    QVERIFY(!dumpOf(&window, "ZSoftKey").visible);
    window.setFullScreenMode(false, false);
    QVERIFY(dumpOf(&window, "header").visible);
    QVERIFY(dumpOf(&window, "ZSoftKey").visible);
    // Leaving the mode has to restore the header's height too, not just its visibility.
    QCOMPARE(window.headerSize(), 20);
}

// --- labels ---------------------------------------------------------------

void TestWidgets::labelOutline_data()
{
    QTest::addColumn<bool>("outline");
    QTest::newRow("outline on") << true;
    QTest::newRow("outline off") << false;
}

// Draws white text with or without a red ring on a transparent ground, then sorts every pixel by
// its distance from the nearest white one and checks what may lie at each distance.
void TestWidgets::labelOutline()
{
    QFETCH(bool, outline);
    const QColor ring(255, 0, 0);
    const QColor ink(255, 255, 255);
    ZLabel label(QStringLiteral("Hg 12:45"));
    label.setFontPixelSize(16);
    label.setGeometry(0, 0, 120, 30);
    label.setOutline(outline, ring, ink);
    // Without the outline the text colour is set through setFontColor(), so both rows can look for
    // the same white ink.
    if (!outline)
        label.setFontColor(ink);

    const QImage shot = renderAlone(&label);
    // Makes sure that text was drawn at all; a blank image would pass the "no ring" check below.
    QVERIFY(countColour(shot, ink) > 20);
    const int ringPixels = countColour(shot, ring);
    if (!outline) {
        QCOMPARE(ringPixels, 0);
        return;
    }
    QVERIFY(ringPixels > 20);
    // The ring closes around the glyphs, and beyond it a shade of its colour
    // fades out a few pixels away (so the text reads on a pale picture too);
    // nothing lies further out.
    QList<int> alphaSum(8, 0);
    // Both lists are indexed by the distance from the ink, 0 to 7.
    QList<int> count(8, 0);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (near(c, ink, 40))
                continue;
            // Means that no ink lies within the 7 pixels searched in each direction.
            int nearest = 99;
            for (int dy = -7; dy <= 7; ++dy) {
                for (int dx = -7; dx <= 7; ++dx) {
                    // valid() keeps the search inside the image near its borders. The distance is
                    // the larger of the two offsets: (3, -1) counts as 3, and a diagonal neighbour
                    // as 1, so the corners of the ring are checked like its sides.
                    if (shot.valid(x + dx, y + dy) && near(shot.pixelColor(x + dx, y + dy), ink, 40))
                        nearest = qMin(nearest, qMax(qAbs(dx), qAbs(dy)));
                }
            }
            const QString at = QStringLiteral("(%1, %2) %3 %4").arg(x).arg(y).arg(c.name(QColor::HexArgb)).arg(nearest);
            // A gap in the ring right beside a glyph would let the ground touch the text.
            if (nearest == 1)
                QVERIFY2(c.alpha() > 200, qPrintable(at));
            // Distances of 7 and more, the 99 included, have to be fully clear. The rest go into
            // the sums, so the index into the two lists stays at 6 or below.
            if (nearest > 6)
                QVERIFY2(c.alpha() == 0, qPrintable(at));
            else if (nearest < 8) {
                alphaSum[nearest] += c.alpha();
                ++count[nearest];
                // Past the glyphs' smoothed edges, only the ring's colour (faint
                // pixels round their colour coarsely).
                QVERIFY2(nearest < 3 || c.alpha() < 40 || near(c, ring, 40), qPrintable(at));
            }
        }
    }
    // A whole-number mean, with 0 when no pixel lies at that distance, which avoids dividing by
    // zero.
    const auto meanAlpha = [&](int d) { return count[d] ? alphaSum[d] / count[d] : 0; };
    // Four pixels out the shade must still be noticeable (above 40) yet weaker than the ring
    // beside the glyphs: the sign that it fades.
    QVERIFY2(meanAlpha(4) > 40 && meanAlpha(4) < meanAlpha(1),
             qPrintable(QStringLiteral("%1 then %2").arg(meanAlpha(1)).arg(meanAlpha(4))));
}

void TestWidgets::labelAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("right") << int(Qt::AlignRight);
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter);
}

void TestWidgets::labelAlignment()
{
    QFETCH(int, alignment);
    ZLabel label(QStringLiteral("ab"));
    label.setFontPixelSize(14);
    label.setGeometry(0, 0, 200, 40);
    // The black outline and its shade belong to the ink measured below, so the limits leave a few
    // pixels for them.
    label.setOutline(true, Qt::black, Qt::white);
    label.setAlignment(Qt::Alignment(alignment));

    const QRect ink = inkBox(renderAlone(&label));
    QVERIFY(!ink.isEmpty());
    // Two letters are narrow. A wider box would mean that a ground was drawn behind the text, and
    // the box would then touch every side whatever the alignment.
    QVERIFY(ink.width() < 60);
    if (alignment & Qt::AlignRight) {
        // The last column is 199, so at most three columns may stay free on the right.
        QVERIFY2(ink.right() >= 196, qPrintable(QString::number(ink.right())));
    } else if (alignment & Qt::AlignHCenter) {
        // The middle of the 200 x 40 label is (100, 20); the vertical limit is looser because "a"
        // and "b" do not fill the line's height evenly.
        QVERIFY(qAbs(ink.center().x() - 100) <= 3);
        QVERIFY(qAbs(ink.center().y() - 20) <= 4);
    } else {
        QVERIFY2(ink.left() <= 3, qPrintable(QString::number(ink.left())));
        // AlignLeft has no vertical part, and the text is then expected at the top of the label.
        QVERIFY(ink.top() <= 6);
    }
}

void TestWidgets::labelTruncation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("lines");
    // -1 stands for "more than two, but within `lines`": how many lines the title wraps into at 90
    // pixels depends on the font.
    QTest::addColumn<int>("expectedLines");
    QTest::addColumn<bool>("marked");

    const QString longTitle = QStringLiteral("A rather long track title that goes on");
    QTest::newRow("fits, no marker added") << "Song" << 146 << "..." << 1 << 1 << false;
    QTest::newRow("too wide, marked") << longTitle << 146 << "..." << 1 << 1 << true;
    QTest::newRow("too wide without a marker is only clipped") << longTitle << 146 << "" << 1 << 1 << false;
    QTest::newRow("wrapped, text fits") << longTitle << 90 << "..." << 6 << -1 << false;
    QTest::newRow("wrapped, more text than lines") << longTitle << 90 << "..." << 2 << 2 << true;
    QTest::newRow("one line of a two-line note") << "first line\nsecond" << 146 << "..." << 1 << 1 << true;
    QTest::newRow("two-line note on two lines") << "first line\nsecond" << 146 << "..." << 2 << 2 << false;
    // Not even the marker fits into 4 pixels, yet the label must still show it and not go blank.
    QTest::newRow("marker wider than the label") << longTitle << 4 << "..." << 1 << 1 << true;
    // A label nobody gave a marker ends a cut text in "…" rather than losing
    // both ends of it when centred or right-aligned.
    QTest::newRow("too wide, default marker") << longTitle << 146 << DefaultMarker << 1 << 1 << true;
    QTest::newRow("more lines than room, default marker") << longTitle << 90 << DefaultMarker << 2 << 2 << true;
}

void TestWidgets::labelTruncation()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, marker);
    QFETCH(int, lines);
    QFETCH(int, expectedLines);
    QFETCH(bool, marked);

    ZLabel label;
    label.setFontPixelSize(13);
    // The height of 200 has room for more lines than the tables allow, so the number of lines is
    // limited by setLines() and not by the box.
    label.setGeometry(0, 0, width, 200);
    label.setOutline(true, Qt::black, Qt::white);
    // For the default row setTruncationMarker() is not called at all; the variable takes the
    // label's own marker so that the checks below work for every row.
    if (marker == DefaultMarker)
        marker = ZLabel::defaultTruncationMarker();
    else
        label.setTruncationMarker(marker);
    label.setLines(lines);
    label.setText(text);

    const QStringList shown = label.shownLines();
    if (expectedLines < 0) {
        // Three lines or more prove that the text was wrapped.
        QVERIFY(shown.size() > 2 && shown.size() <= lines);
    } else {
        QCOMPARE(shown.size(), expectedLines);
    }
    const QFontMetrics fm(label.font());
    if (marked) {
        QVERIFY2(shown.last().endsWith(marker), qPrintable(shown.last()));
        // What is left of the text is the text's own beginning.
        const QString kept = shown.join(QLatin1Char(' ')).chopped(marker.size());
        // Wrapping swallows spaces and line breaks, so both sides are simplified first. If "first
        // line\nsecond" is shown as "first line...", the kept part "first line" begins "first line
        // second".
        QVERIFY(text.simplified().startsWith(kept.simplified()));
    } else {
        // Every string ends with the empty string, so the second test would fail for the row
        // without a marker if that case were not let through first.
        QVERIFY(marker.isEmpty() || !shown.last().endsWith(marker));
        // Nothing was dropped: the lines hold every word.
        QCOMPARE(shown.join(QLatin1Char(' ')).simplified(), QString(text).replace('\n', ' ').simplified());
    }
    // Every cut or wrapped line fits the width inside the outline.
    if (!marker.isEmpty() && width > fm.horizontalAdvance(marker) + 2) {
        // The outline takes one pixel on each side, so at width 146 a line may be 144 wide. The
        // row without a marker is left out because its clipped line runs past the edge, and the
        // 4-pixel label because its marker cannot fit.
        for (const QString &line : shown)
            QVERIFY2(fm.horizontalAdvance(line) <= width - 2, qPrintable(line));
    }
}

void TestWidgets::labelOfZeroWidthGrows()
{
    ZScrollPanel panel;
    auto *label = new ZLabel(&panel);
    label->setFontPixelSize(14);
    // A width and height of 0 mean that nobody has set a size, and the label then sizes itself to
    // its text.
    label->setGeometry(8, 30, 0, 0);
    panel.addChild(label, 8, 30);
    panel.show();
    label->setText(QStringLiteral("CPU: 312 MHz"));
    const QFontMetrics fm(label->font());
    QCOMPARE(label->width(), fm.horizontalAdvance(label->text()));
    QCOMPARE(label->height(), fm.height());

    // Later and longer texts keep it growing; shorter ones shrink it.
    label->setText(QStringLiteral("Memory: 12345 kB free"));
    QCOMPARE(label->width(), fm.horizontalAdvance(label->text()));
    // The longer text must be shown in one whole line: had it been cut to the earlier width before
    // the label grew, a marker would appear here.
    QCOMPARE(label->shownLines(), QStringList{label->text()});
    label->setText(QStringLiteral("1"));
    QCOMPARE(label->width(), fm.horizontalAdvance(QStringLiteral("1")));

    // A size given from outside ends the growing.
    label->resize(40, 26);
    // This text is wider than 40 pixels, so a label that was still growing would be caught.
    label->setText(QStringLiteral("Memory: 12345 kB free"));
    QCOMPARE(label->size(), QSize(40, 26));

    // Width 0 with a height: only the width follows the text.
    label->setGeometry(8, 6, 0, 26);
    // Giving width 0 again starts the growing anew after the fixed size, while the height of 26
    // counts as given and stays.
    label->setText(QStringLiteral("Swap: 0 kB"));
    QCOMPARE(label->size(), QSize(fm.horizontalAdvance(label->text()), 26));
}

// --- images ---------------------------------------------------------------

void TestWidgets::imageTakesPictureSize()
{
    ZImage image;
    image.setPixmap(solid(QSize(30, 30), Qt::red));
    QCOMPARE(image.size(), QSize(30, 30));
    image.resize(80, 80);
    // A new picture sets the size again, even after a resize from outside: 80 x 80 becomes 16 x
    // 12.
    image.setPixmap(solid(QSize(16, 12), Qt::blue));
    QCOMPARE(image.size(), QSize(16, 12));

    // Transparent around the picture: nothing drawn outside it.
    image.resize(40, 40);
    // In the 40 x 40 widget the 16 x 12 picture lies at the top left, so (5, 5) is inside it and
    // (30, 30) is not.
    const QImage shot = renderAlone(&image);
    QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(qAlpha(shot.pixel(30, 30)), 0);
}

void TestWidgets::imagePlaysMovie()
{
    // A 1 x 1 red GIF.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);
    // The movie reads from this buffer for as long as it lives, so the buffer is declared first
    // and thereby destroyed last. The explicit length given with the data above is needed because
    // the bytes contain zeros.
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    QVERIFY(movie.isValid());

    ZImage image;
    // Set first so that the movie has something to replace: both the old pixmap and its 30 x 30
    // size have to go.
    image.setPixmap(solid(QSize(30, 30), Qt::red));
    image.setMovie(&movie);
    // A movie with a single frame may have come to its end already, so a current frame counts as
    // proof that it was started.
    QVERIFY(movie.state() != QMovie::NotRunning || movie.currentFrameNumber() >= 0);
    QVERIFY(image.pixmap().isNull());
    QCOMPARE(image.size(), QSize(1, 1));
    QCOMPARE(image.currentPicture().toImage().pixelColor(0, 0), QColor(Qt::red));

    // An empty movie shows nothing.
    QMovie empty;
    // The last frame of the previous movie must not remain on view.
    image.setMovie(&empty);
    QVERIFY(image.currentPicture().isNull());
}

// --- soft keys and menu ---------------------------------------------------

void TestWidgets::softKeyRunsClickedSlot()
{
    // Desk accepts every key that reaches it, so the soft keys work here only if they are taken
    // before the window's own key handler.
    Desk window;
    auto *bar = new ZSoftKey(nullptr, &window, &window);
    bar->setText(ZSoftKey::LEFT, QStringLiteral("Menu"));
    bar->setText(ZSoftKey::RIGHT, QStringLiteral("Main"));
    Receiver receiver;
    QVERIFY(bar->setClickedSlot(ZSoftKey::RIGHT, &receiver, SLOT(onRight())));
    QVERIFY(bar->setClickedSlot(ZSoftKey::LEFT, &receiver, SLOT(onLeft())));
    window.setSoftKey(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setFocus();

    QTest::keyClick(&window, Qt::Key_F10);
    QCOMPARE(receiver.right, 1);
    // Also checks that the sides are not mixed up: the left slot was connected after the right
    // one.
    QCOMPARE(receiver.left, 0);
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(receiver.left, 1);
    // The window, which takes every key, never saw the soft keys.
    QVERIFY(window.keys.isEmpty());
    // Ordinary keys still reach the window, so the soft keys take none but their own.
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(window.keys, QList<int>{PhoneKey::Center});

    // A held key clicks once.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, QString(), true);
    // Built by hand because QTest::keyClick() has no way to mark a press as an automatic repeat;
    // the last constructor argument does that.
    QApplication::sendEvent(&window, &repeat);
    QCOMPARE(receiver.right, 1);

    // A new slot replaces the old one.
    QVERIFY(bar->setClickedSlot(ZSoftKey::RIGHT, &receiver, SLOT(onPlain())));
    QTest::keyClick(&window, Qt::Key_F10);
    // Still 1: the old connection has to be dropped, or one press would run both slots.
    QCOMPARE(receiver.right, 1);
    QCOMPARE(receiver.plain, 1);

    // Tapping the right half of the bar clicks the right key.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
    QCOMPARE(receiver.plain, 2);
}

void TestWidgets::softKeyTextsShareTheBar_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("leftWhole");
    QTest::addColumn<bool>("rightWhole");
    // Row "both too long" has this text on each side; rows that need one text too long for the
    // whole bar double it.
    const QString longText = QStringLiteral("Configuración del escritorio");
    QTest::newRow("short and long") << "Menú" << "Menú principal" << true << true;
    QTest::newRow("long and short") << "Menú principal" << "Atrás" << true << true;
    QTest::newRow("short and too long") << "Menú" << longText + longText << true << false;
    QTest::newRow("both too long") << longText << longText << false << false;
    // An empty text counts as whole, and the other key may then use its room too; the doubled text
    // is still too long.
    QTest::newRow("one key") << QString() << longText + longText << true << false;
}

// Each key's text takes the room the other leaves, and a text that does not
// fit ends in "…"; the two never meet.
void TestWidgets::softKeyTextsShareTheBar()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, leftWhole);
    QFETCH(bool, rightWhole);
    // The texts are measured at the width the bar has from the start; it is neither placed in a
    // window nor shown.
    ZSoftKey bar(nullptr, nullptr, nullptr);
    bar.setText(ZSoftKey::LEFT, left);
    bar.setText(ZSoftKey::RIGHT, right);
    const QString shownLeft = bar.drawnText(ZSoftKey::LEFT);
    const QString shownRight = bar.drawnText(ZSoftKey::RIGHT);
    const auto check = [](const QString &shown, const QString &text, bool whole) {
        if (whole)
            return shown == text;
        // Beyond the marker at least one character of the text must be left. chopped(1) takes off
        // the marker, which is a single character.
        return shown.endsWith(ZLabel::defaultTruncationMarker()) && shown.size() > 1 && text.startsWith(shown.chopped(1));
    };
    QVERIFY2(check(shownLeft, left, leftWhole), qPrintable(shownLeft));
    QVERIFY2(check(shownRight, right, rightWhole), qPrintable(shownRight));
    const QFontMetrics fm(bar.font());
    // From left to right: margin, left text, gap, right text, margin. The sum may not exceed the
    // bar, which also rules out that the texts overlap.
    QVERIFY(2 * ZSoftKey::TextMargin + fm.horizontalAdvance(shownLeft) + ZSoftKey::TextGap
                + fm.horizontalAdvance(shownRight)
            <= bar.width());
}

void TestWidgets::softKeyOpensMenu()
{
    Desk window;
    auto *bar = new ZSoftKey(nullptr, &window, &window);
    // With no valid size in the rectangle the menu fits itself to its items; compare
    // menuFitsItsItemsWhenShown(), where a real size is kept.
    auto *menu = new ZOptionsMenu(QRect(0, 0, -1, -1), bar, nullptr, 0, 54);
    menu->setItemSpacing(10);
    Receiver receiver;
    receiver.watch = menu;
    for (int i = 0; i < 3; ++i) {
        // The last two arguments are the item's id and its position, and the id given is handed
        // back.
        QCOMPARE(menu->insertItem(QStringLiteral("Item %1").arg(i), nullptr,
                                  solid(QSize(16, 16), Qt::green), true, i, i),
                 i);
        QVERIFY(menu->connectItem(i, &receiver, SLOT(onChosen(int))));
    }
    bar->setOptMenu(ZSoftKey::LEFT, menu);
    bar->setText(ZSoftKey::LEFT, QStringLiteral("Menu"));
    // While the menu is open the bar shows the two texts of setTextForOptMenuShow() in place of
    // its own; this one returns to the left key when the menu closes.
    bar->setTextForOptMenuHide(QStringLiteral("Menu"));
    bar->setTextForOptMenuShow(QStringLiteral("Select"), QStringLiteral("Cancel"));
    bar->setText(ZSoftKey::RIGHT, QStringLiteral("Main"));
    window.setSoftKey(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(&window, Qt::Key_F9);
    QVERIFY(menu->isVisible());
    QCOMPARE(bar->shownText(ZSoftKey::LEFT), QStringLiteral("Select"));
    QCOMPARE(bar->shownText(ZSoftKey::RIGHT), QStringLiteral("Cancel"));
    QCOMPARE(menu->currentItem(), 0);
    // Just above the bar.
    const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // An open menu has screen coordinates, hence the mapping of the bar. bottom() is the last row
    // inside the menu, so it must be one less than the bar's first row.
    QCOMPARE(menu->geometry().bottom(), barOnScreen.top() - 1);
    QVERIFY(menu->height() >= 3 * 26);

    // Keys now go to the open menu, wherever they are sent from.
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QCOMPARE(menu->currentItem(), 1);
    // The right key, which reads "Cancel" by now, closes the menu without a choice. The empty
    // window.keys below shows that the desk saw neither this key nor the one before it.
    QTest::keyClick(window.windowHandle(), Qt::Key_F10);
    QVERIFY(!menu->isVisible());
    QVERIFY(receiver.chosen.isEmpty());
    QCOMPARE(bar->shownText(ZSoftKey::LEFT), QStringLiteral("Menu"));
    QVERIFY(window.keys.isEmpty());

    // Locking blanks the left key; opening and closing the menu restores it.
    bar->setText(ZSoftKey::LEFT, QString());
    QCOMPARE(bar->shownText(ZSoftKey::LEFT), QString());
    // The key still opens the menu although its text is blank.
    QTest::keyClick(&window, Qt::Key_F9);
    QVERIFY(menu->isVisible());
    // Up from the first of the three items wraps to the last, id 2, which the left soft key then
    // chooses.
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QTest::keyClick(window.windowHandle(), Qt::Key_F9);
    QVERIFY(!menu->isVisible());
    QCOMPARE(receiver.chosen, QList<int>{2});
    // The menu must be gone before the slot runs, so that a slot which opens a window of its own
    // does not find the menu in front of it.
    QCOMPARE(receiver.menuVisibleInSlot, QList<bool>{false});
    QCOMPARE(bar->shownText(ZSoftKey::LEFT), QStringLiteral("Menu"));
}

void TestWidgets::menuChoiceByKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    // Index of the item that is inserted disabled, -1 for none.
    QTest::addColumn<int>("disabled");
    QTest::addColumn<QList<int>>("chosen");

    using L = QList<int>;
    QTest::newRow("centre on the first item") << L{Qt::Key_Return} << -1 << L{0};
    QTest::newRow("down twice then centre") << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << -1 << L{2};
    // The menu has seven items, so the last one is number 6.
    QTest::newRow("up from the top wraps to the last") << L{Qt::Key_Up, Qt::Key_Return} << -1 << L{6};
    QTest::newRow("down from the last wraps to the first")
        << L{Qt::Key_Up, Qt::Key_Down, Qt::Key_F9} << -1 << L{0};
    // Down from item 0 passes over the disabled item 1 and lands on 2.
    QTest::newRow("disabled item is skipped") << L{Qt::Key_Down, Qt::Key_Return} << 1 << L{2};
    QTest::newRow("left soft key chooses") << L{Qt::Key_Down, Qt::Key_F9} << -1 << L{1};
    QTest::newRow("red key closes") << L{Qt::Key_Down, Qt::Key_Escape} << -1 << L{};
    // The Return after the closing key is not sent, because the loop stops once the menu is
    // hidden; it would choose an item if Delete had failed to close the menu.
    QTest::newRow("back key closes") << L{Qt::Key_Delete, Qt::Key_Return} << -1 << L{};
    QTest::newRow("right soft key closes") << L{Qt::Key_F10} << -1 << L{};
    QTest::newRow("other keys do nothing") << L{Qt::Key_5, Qt::Key_Left, Qt::Key_Return} << -1 << L{0};
}

void TestWidgets::menuChoiceByKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, disabled);
    QFETCH(QList<int>, chosen);

    ZSoftKey bar;
    // The bar stands alone here, without a window around it, so it needs a size before the menu
    // can be placed against it.
    bar.resize(240, 30);
    bar.show();
    auto *menu = new ZOptionsMenu(QRect(0, 0, -1, -1), &bar);
    Receiver receiver;
    for (int i = 0; i < 7; ++i) {
        menu->insertItem(QStringLiteral("Item %1").arg(i), nullptr, QPixmap(), i != disabled, i, i);
        QVERIFY(menu->connectItem(i, &receiver, SLOT(onChosen(int))));
    }
    // Watched beside the slots: each choice has to be announced once by the signal as well, and
    // closing without a choice not at all.
    QSignalSpy activated(menu, &ZOptionsMenu::activated);
    menu->popup();
    QVERIFY(menu->isVisible());

    for (int key : keys) {
        // A key sent to a hidden menu would say nothing about what a user can do.
        if (!menu->isVisible())
            break;
        QTest::keyClick(menu, Qt::Key(key));
    }
    QCOMPARE(receiver.chosen, chosen);
    QCOMPARE(activated.size(), int(chosen.size()));
    // After a choice the menu has to be closed. Rows without a choice are not tested for it here.
    QVERIFY(!menu->isVisible() || chosen.isEmpty());
}

// A menu is measured when it pops up and whenever its items change while it
// is open, not at every item added while it is hidden.
void TestWidgets::menuFitsItsItemsWhenShown()
{
    ZSoftKey bar;
    bar.resize(240, 30);
    bar.show();
    auto *menu = new ZOptionsMenu(QRect(0, 0, -1, -1), &bar);
    for (int i = 0; i < 6; ++i)
        menu->insertItem(QStringLiteral("Item %1").arg(i));
    menu->popup();
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->size(), menu->sizeHint());
    // The reference for the rest of the test: growing is measured against it, and removing the
    // extra item must lead back to exactly this size.
    const QSize six = menu->size();

    // Open: a longer item widens it, one more row lengthens it.
    menu->insertItem(QStringLiteral("A much longer item than the others"), nullptr, QPixmap(),
                     true, 10);
    QCOMPARE(menu->size(), menu->sizeHint());
    QVERIFY(menu->width() > six.width());
    QVERIFY(menu->height() > six.height());
    // Takes away the widest item, so the width has to be worked out again from those that remain,
    // not just ever increased.
    QVERIFY(menu->removeItem(10));
    QCOMPARE(menu->size(), six);

    // Hidden: changes wait for the next popup, which fits them.
    menu->hide();
    for (int i = 0; i < 3; ++i)
        menu->insertItem(QStringLiteral("More %1").arg(i));
    menu->popup();
    QCOMPARE(menu->size(), menu->sizeHint());
    // Nine items now instead of six, so the popup must be taller than before.
    QVERIFY(menu->height() > six.height());

    // A menu given a size keeps it.
    auto *fixed = new ZOptionsMenu(QRect(0, 0, 150, 90), &bar);
    // A size of 150 x 90 is kept through both an insert and a popup, even though one short item
    // would need less.
    fixed->insertItem(QStringLiteral("One"));
    QCOMPARE(fixed->size(), QSize(150, 90));
    fixed->popup();
    QCOMPARE(fixed->size(), QSize(150, 90));
}

// A menu sized to its items draws each of them whole, whatever fraction of a
// pixel its text is wide; only a text wider than the screen is cut, with "…".
void TestWidgets::menuDrawsWholeTextsThatFit_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("programs editor, Spanish")
        << QStringList{QString::fromUtf8("Añadir programa"), "Quitar programa", "Ordenar"};
    QTest::newRow("programs editor, English") << QStringList{"Add program", "Delete program", "Reorder"};
    QTest::newRow("options menu, Spanish")
        << QStringList{"Bloquear teclado", "Hacer foto", QString::fromUtf8("Activar modo avión"),
                       "Ajustes del escritorio", "Despertador"};
    QTest::newRow("narrow letters") << QStringList{"iiiiiiiiiiiiiiiiiiil", "fffffffffrrrrrrtt", "x"};
}

void TestWidgets::menuDrawsWholeTextsThatFit()
{
    QFETCH(QStringList, items);
    ZSoftKey bar;
    bar.resize(240, 30);
    bar.show();
    auto *menu = new ZOptionsMenu(QRect(), &bar);
    for (const QString &item : items)
        menu->insertItem(item);
    menu->popup();
    QVERIFY(menu->isVisible());
    // If the menu had reached the width of the screen, a cut text would be allowed; below 240
    // there is no excuse for one.
    QVERIFY(menu->width() < 240);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(menu->drawnText(menu->idAt(i)), items.at(i));
    // Sixty capital Ws cannot fit on the screen, so the open menu stops growing at 240 and this
    // text has to end in the marker.
    const int longest = menu->insertItem(QString(60, QLatin1Char('W')));
    QCOMPARE(menu->width(), 240);
    QVERIFY(menu->drawnText(longest).endsWith(QChar(0x2026)));
}

// A field of fixed width that goes on past the row's right edge (the programs
// list's name field) ends in "…" where the row ends, drawn as a field that
// takes the row's width would be; not cut off by the edge.
// A list taller than its view scrolls from row to row: its top row shows
// whole and a row the view would cut at the bottom is left out, wherever the
// cursor goes.
void TestWidgets::listShowsWholeRows()
{
    ZListBox list;
    for (int i = 0; i < 12; ++i)
        list.insertItem(QStringLiteral("Row %1").arg(i));
    // The row height depends on the font, so it is taken from an item and the view is sized from
    // it.
    const int row = list.item(0)->height();
    QVERIFY(row > 0);
    // Four and a half rows: with rows of 20 pixels the view is 90 high, and pixel rows 80 to 89
    // are the half row that must stay empty.
    list.resize(240, 4 * row + row / 2);
    // Goes from the top to a row below the view, one step further, to the very last row and back
    // up, so the list has to scroll both ways.
    for (const int current : {0, 5, 6, 11, 3}) {
        list.setCurrentItem(current);
        const QImage shot = renderAlone(&list);
        // The current row is among the four whole ones.
        QVERIFY(current >= list.topItem() && current < list.topItem() + 4);
        // Nothing is drawn in the half row's place but the scroll bar (a
        // view scrolled to show the current row's bottom would draw it there).
        for (int y = 4 * row; y < shot.height(); ++y) {
            // The last five columns are left out because the scroll bar may be drawn there.
            for (int x = 0; x < shot.width() - 5; ++x)
                QVERIFY2(qAlpha(shot.pixel(x, y)) == 0,
                         qPrintable(QStringLiteral("row %1: (%2, %3)").arg(current).arg(x).arg(y)));
        }
    }
}

// A notice says how it closes (OK on its soft key) and shows its text
// without the blank lines it came with; a version and its date stay on one
// line. What it was given is kept.
void TestWidgets::noticeReadsAsALetter()
{
    ZKbMainWidget desk;
    static_cast<ZApplication *>(qApp)->showMainWidget(&desk);
    // Has a blank line before and after the text and a break between its lines: the outer ones
    // must go from the display, the inner one must stay.
    const QString given = QStringLiteral("\nSoftware version:\nLUMORA-DEMO_AP R1.0.3 2024-05-14\n\n");
    ZNoticeDlg notice(1, 0, QString(), given, &desk, "z");
    notice.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    // text() returns the original with its blank lines; the trimmed form is found in the inner
    // label alone.
    QCOMPARE(notice.text(), given);
    QCOMPARE(notice.softkeyText(ZSoftKey::LEFT), QStringLiteral("OK"));
    QVERIFY(notice.softKey()->isVisible());
    auto *body = notice.findChild<QLabel *>(QStringLiteral("noticeText"));
    QVERIFY(body);
    QCOMPARE(body->text(), QStringLiteral("Software version:\nLUMORA-DEMO_AP R1.0.3 2024-05-14"));
    const QFontMetrics metrics(body->font());
    // The line is measured in the label's own font against the room inside it, so a pass means
    // that the version and its date need no wrapping.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("LUMORA-DEMO_AP R1.0.3 2024-05-14"))
            <= body->contentsRect().width());
    QTest::keyClick(&notice, Qt::Key_F9); // the left soft key
    QVERIFY(!notice.isVisible());
}

void TestWidgets::listCutsAWideFieldWhereTheRowEnds()
{
    const QString name = QStringLiteral("A program with a name far too long for one row of the list");
    // Builds a list with one row in the given format and returns its picture. The calls differ in
    // nothing but the format, so any difference between the pictures comes from it.
    const auto drawn = [&name](const QString &format) {
        ZListBox list(format);
        list.resize(240, 60);
        auto *row = new ZListBoxItem(&list, format);
        row->appendSubItem(0, name);
        row->appendSubItem(1, QStringLiteral("{hidden}"));
        list.insertItem(row, -1, false);
        return list.grab().toImage();
    };
    // The first field is 240 wide, as wide as the whole list, against a field with no width given.
    // Equal pictures mean that the text is shortened at the same place in both.
    const QImage wide = drawn(QStringLiteral("%M240%M20"));
    const QImage fitted = drawn(QStringLiteral("%M%M20"));
    // Two null images compare equal, so without this check a grab that failed twice would pass.
    QVERIFY(!wide.isNull());
    QCOMPARE(wide, fitted);
}

// Headless (offscreen) the phone's windows are shown and put in front
// without the platform's warning for every window that opens.
void TestWidgets::windowsComeToTheFrontQuietly()
{
    // Has to stand before the windows open: it applies to warnings that come after it, until this
    // test function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not support raise")));
    auto *app = static_cast<ZApplication *>(qApp);
    ZKbMainWidget desk;
    app->showMainWidget(&desk);
    QVERIFY(desk.isVisible());
    ZPopup popup(0, &desk);
    popup.showPopup();
    QVERIFY(popup.isVisible());
    popup.hide();
    app->showMainWidget(nullptr);
}

void TestWidgets::menuItemsChange()
{
    ZOptionsMenu menu;
    Receiver receiver;
    QCOMPARE(menu.insertItem(QStringLiteral("Airplane on"), nullptr, solid(QSize(16, 16), Qt::red),
                             true, 3, 0),
             3);
    // Inserted at position 0 as well, so it pushes id 3 down to position 1.
    QCOMPARE(menu.insertItem(QStringLiteral("Lock"), nullptr, QPixmap(), true, 0, 0), 0);
    // A taken id is refused; -1 picks a free one.
    QCOMPARE(menu.insertItem(QStringLiteral("Again"), nullptr, QPixmap(), true, 3), -1);
    // Ids 0 and 3 are taken, so 1 is the lowest free one. Without a position the item goes to the
    // end, which gives the order 0, 3, 1 checked below.
    QCOMPARE(menu.insertItem(QStringLiteral("Free")), 1);
    QCOMPARE(menu.idAt(0), 0);
    QCOMPARE(menu.idAt(1), 3);
    QCOMPARE(menu.idAt(2), 1);

    // An item is changed by its id, not its position: id 3 is in second place by now.
    QVERIFY(menu.changeItem(3, QStringLiteral("Airplane off"), solid(QSize(16, 16), Qt::blue)));
    QCOMPARE(menu.text(3), QStringLiteral("Airplane off"));
    QCOMPARE(menu.pixmap(3).toImage().pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(!menu.changeItem(9, QStringLiteral("none")));

    // A no-argument slot, an unknown slot and a slot of the wrong kind.
    QVERIFY(menu.connectItem(3, &receiver, SLOT(onPlain())));
    // Must come before the call that warns. It keeps the expected warning out of the log and also
    // fails the test if that warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no such method"));
    QVERIFY(!menu.connectItem(0, &receiver, SLOT(missing())));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("arguments other than an int"));
    QVERIFY(!menu.connectItem(0, &receiver, SLOT(takesText(QString))));
    // Chooses the item without opening the menu. Once the item is disabled, the same call must do
    // nothing, so the count stays at 1.
    menu.activateItem(3);
    QCOMPARE(receiver.plain, 1);
    menu.setItemEnabled(3, false);
    menu.activateItem(3);
    QCOMPARE(receiver.plain, 1);
}

// --- application ----------------------------------------------------------

void TestWidgets::applicationChannel()
{
    // The cast yields null if the running application is not a ZApplication, so the check below
    // reports that instead of a crash.
    auto *app = qobject_cast<ZApplication *>(qApp);
    QVERIFY(app);
    // The last part is the name that main() gives to the application.
    QCOMPARE(app->getAppChannelName(), QStringLiteral("EZX/Application/Lumora"));
    QVERIFY(QCopChannel::isRegistered("EZX/Application/Lumora"));

    // The spies are set up before anything is sent, so no signal can be missed.
    QSignalSpy slider(app, &ZApplication::sliderStatusChanged);
    QSignalSpy idle(app, &ZApplication::askReturnToIdle);
    QSignalSpy theme(app, &ZApplication::signalThemeChange);
    QSignalSpy language(app, &ZApplication::signalLanguageChange);

    QCopChannel::sendLocally("EZX/Application/Lumora", "sliderStatusChanged(int)", int32Payload(1));
    QCopChannel::sendLocally("EZX/Application/Lumora", "askReturnToIdle(int)", int32Payload(7));
    QCopChannel::sendLocally("EZX/Application/Lumora", "signalThemeChange()", QByteArray());
    QCopChannel::sendLocally("EZX/Application/Lumora", "signalLanguageChange()", QByteArray());
    // A cut-off payload reads as 0.
    QCopChannel::sendLocally("EZX/Application/Lumora", "sliderStatusChanged(int)", QByteArray("\0\0", 2));
    // Polls with the event loop running, since the signals may arrive later than the call. Two are
    // expected: one for the full payload and one for the cut-off one.
    QTRY_COMPARE(slider.size(), 2);
    QTRY_COMPARE(idle.size(), 1);
    QTRY_COMPARE(theme.size(), 1);
    QTRY_COMPARE(language.size(), 1);
    QCOMPARE(slider.at(0).at(0).toInt(), 1);
    // Two of the four bytes an int needs are not enough to read it, so the argument falls back to
    // 0 while the signal is still sent.
    QCOMPARE(slider.at(1).at(0).toInt(), 0);
    QCOMPARE(idle.at(0).at(0).toInt(), 7);

    ZKbMainWidget window(2);
    // One call both makes the window the application's main widget and shows it, as the two checks
    // below require.
    app->showMainWidget(&window);
    QCOMPARE(app->mainWidget(), &window);
    QVERIFY(window.isVisible());
}

// Closing a popup gives the keys to what is underneath it: the popup it was
// opened from, and that one's closing to the window.
void TestWidgets::nestedPopupsGiveKeysBackInTurn()
{
    Desk desk;
    desk.show();
    desk.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&desk));
    QVERIFY(desk.hasFocus());

    ZPopup outer(0, &desk);
    // Made with the desk as its parent and not `outer`, so the keys can find their way back only
    // through the order in which the popups were opened.
    ZMessageDlg inner(QStringLiteral("Sure?"), QStringLiteral("Really"), ZMessageDlg::YesNo, 0,
                      &desk);
    bool outerHadKeysBack = false;
    // exec() does not return until its popup closes, so the steps are queued beforehand and run
    // inside its event loop. The sequence is: outer opens, inner opens, inner is rejected, outer
    // gets the focus, outer is rejected.
    QTimer::singleShot(0, &outer, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&outer));
        QTimer::singleShot(0, &inner, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&inner));
            inner.reject();
        });
        inner.exec();
        // Looked at while `outer` is still open, as it is the popup's turn that matters. The
        // result goes into a flag so that outer.reject() runs whatever the outcome.
        outerHadKeysBack = QTest::qWaitFor([&] { return outer.hasFocus(); }, 2000);
        outer.reject();
    });
    outer.exec();
    QVERIFY(outerHadKeysBack);
    QTRY_VERIFY(desk.hasFocus());
    // Focus alone could mislead, so a real key is sent and must arrive translated.
    QTest::keyClick(&desk, Qt::Key_5);
    QCOMPARE(desk.keys, QList<int>{0x35});
}

// A notice that comes up while a popup runs keeps the keys when that popup
// closes underneath it; the window gets them once the notice goes too.
void TestWidgets::noticeOverClosingPopupKeepsKeys()
{
    Desk desk;
    desk.show();
    desk.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&desk));

    ZPopup popup(0, &desk);
    ZNoticeDlg notice(1, 0, QString(), QStringLiteral("Hello"), &desk);
    QTimer::singleShot(0, &popup, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        // showPopup() returns at once, unlike exec(), so the popup underneath can be closed while
        // the notice is still up.
        notice.showPopup();
        QVERIFY(QTest::qWaitForWindowActive(&notice));
        popup.reject();
    });
    popup.exec();
    // Gives a late change of the active window time to happen; checked straight away, a popup that
    // passes the keys on too far could go unnoticed.
    QTest::qWait(50);
    QVERIFY(notice.isActiveWindow());
    notice.reject();
    QTRY_VERIFY(desk.hasFocus());
}

void TestWidgets::dumpDescribesElements()
{
    ZKbMainWidget window(2);
    window.setMainWidgetTitle(QStringLiteral("Desk"));
    auto *panel = new ZScrollPanel(&window);
    window.setContentWidget(panel);
    auto *bar = new ZSoftKey(nullptr, &window, &window);
    bar->setText(0, QStringLiteral("Menu"));
    bar->setText(1, QStringLiteral("Main"));
    window.setSoftKey(bar);
    auto *time = new ZLabel(QStringLiteral("12:05am"), nullptr, "timeLabel");
    time->resize(100, 40);
    panel->addChild(time, 130, 248);
    auto *notes = new ZLabel(QStringLiteral("Buy milk"), &window, "notesLabel");
    // Placed in window coordinates, just below the 20-pixel header; the dump takes the header off,
    // so y 26 is reported as 6.
    notes->setGeometry(30, 20 + 6, 200, 26);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const ZWidgetDump::Entry t = dumpOf(&window, "timeLabel");
    QCOMPARE(t.geometry, QRect(130, 248, 100, 40));
    QVERIFY(t.visible);
    QCOMPARE(t.text, QStringLiteral("12:05am"));
    // A child of the window itself is given in content coordinates too.
    QCOMPARE(dumpOf(&window, "notesLabel").geometry, QRect(30, 6, 200, 26));
    // Content coordinates start below the header, so the header itself lies at -20.
    QCOMPARE(dumpOf(&window, "header").geometry, QRect(0, -20, 240, 20));
    const ZWidgetDump::Entry keys = dumpOf(&window, "ZSoftKey");
    // The soft keys at the bottom of the 320-pixel screen, under the content.
    QCOMPARE(keys.geometry, QRect(0, 320 - 20 - 30, 240, 30));
    // The texts of both keys are reported as one entry, left before right, joined by a bar.
    QCOMPARE(keys.text, QStringLiteral("Menu|Main"));

    const QJsonArray json = ZWidgetDump::toJson(ZWidgetDump::collect(&window));
    // Without this flag the loop would pass even if the JSON had no such element.
    bool found = false;
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        if (o.value("name").toString() != QLatin1String("timeLabel"))
            continue;
        found = true;
        QCOMPARE(o.value("x").toInt(), 130);
        QCOMPARE(o.value("y").toInt(), 248);
        QCOMPARE(o.value("w").toInt(), 100);
        QCOMPARE(o.value("h").toInt(), 40);
        QCOMPARE(o.value("visible").toBool(), true);
        QCOMPARE(o.value("text").toString(), QStringLiteral("12:05am"));
    }
    QVERIFY(found);
}

void TestWidgets::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The values follow the WCAG contrast ratio, (L1 + 0.05) / (L2 + 0.05) with the lighter
    // luminance on top: white has 1 and black 0, so 1.05 / 0.05 = 21.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(120, 40, 200) << QColor(120, 40, 200) << 1.0;
    QTest::newRow("#777 on white, just short") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    // Red has a luminance of 0.2126, so 1.05 / 0.2626 gives just under 4.0; green has 0.7152, and
    // 0.7652 / 0.05 gives 15.3.
    QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("pure green on black") << QColor(Qt::green) << QColor(Qt::black) << 15.3;
}

void TestWidgets::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The table is rounded to two decimals at most, hence the tolerance.
    QVERIFY2(qAbs(ThemeLook::contrast(a, b) - ratio) < 0.01,
             qPrintable(QString::number(ThemeLook::contrast(a, b))));
}

void TestWidgets::readableColour_data()
{
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QList<QColor>>("grounds");
    QTest::addColumn<bool>("kept");     // the colour as it was asked for
    QTest::addColumn<bool>("readable"); // else: none reads on every ground
    const QColor dark(30, 30, 40);
    const QColor light(240, 240, 230);
    QTest::newRow("reads: kept") << QColor(Qt::yellow) << QList<QColor>{dark} << true << true;
    QTest::newRow("dark on dark: lightened") << QColor(20, 40, 90) << QList<QColor>{dark} << false << true;
    QTest::newRow("light on light: darkened") << QColor(250, 230, 200) << QList<QColor>{light} << false << true;
    // The wish is almost the same grey as its ground, and has no hue to keep; it has to move away
    // in brightness alone.
    QTest::newRow("mid grey ground") << QColor(128, 128, 128) << QList<QColor>{QColor(118, 118, 118)}
                                     << false << true;
    // The contrast between these two grounds is about 14.4. A colour halfway reaches its square
    // root, about 3.8, on both, and any other does worse on one of them, so the answer expected is
    // "none".
    QTest::newRow("black and white grounds") << QColor(Qt::red) << QList<QColor>{dark, light}
                                             << false << false;
}

// A colour that does not read becomes the nearest one that does, on every
// ground it stands on; none is made up where none can read.
void TestWidgets::readableColour()
{
    QFETCH(QColor, wanted);
    QFETCH(QList<QColor>, grounds);
    QFETCH(bool, kept);
    QFETCH(bool, readable);
    const QColor got = ThemeLook::readableOn(wanted, grounds);
    // An invalid QColor is the way readableOn() says that no colour will do, so callers have to
    // test for it before they paint.
    QCOMPARE(got.isValid(), readable);
    if (!readable)
        return;
    QCOMPARE(got == wanted, kept);
    // worstContrast() covers all the grounds at once: the ground where the colour reads worst
    // decides.
    QVERIFY(ThemeLook::worstContrast(got, grounds) >= ThemeLook::MinContrast);
    // Nearest: keeps the hue of a coloured wish.
    if (wanted.hsvSaturation() > 60 && !kept)
        QVERIFY2(qAbs(got.hsvHue() - wanted.hsvHue()) < 20, qPrintable(got.name()));
}

// What the dump says is drawn is what fits: a cut label shows its "…" and
// needs no more than its box; a word too long to wrap in a plain label
// needs more than its box, so a check over the dump can tell.
void TestWidgets::dumpMeasuresDrawnText()
{
    Desk window;
    auto *cut = new ZLabel(QStringLiteral("Dentist Thu 10:30, bring the card"), &window, "cut");
    cut->setGeometry(30, 26, 120, 26);
    auto *whole = new ZLabel(QStringLiteral("Call Mum"), &window, "whole");
    whole->setGeometry(30, 60, 120, 26);
    // The file name has no place to break, so word wrap can put it on a line of its own but cannot
    // make it fit into 120 pixels.
    auto *plain = new QLabel(QStringLiteral("Cannot read IMG_20240305_120500_HARBOUR.jpg"),
                             &window);
    plain->setObjectName(QStringLiteral("plain"));
    plain->setWordWrap(true);
    plain->setGeometry(0, 100, 120, 80);
    auto *bar = new ZSoftKey(nullptr, &window, &window);
    bar->setText(ZSoftKey::LEFT, QStringLiteral("Menú"));
    bar->setText(ZSoftKey::RIGHT, QStringLiteral("Menú principal"));
    window.setSoftKey(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const ZWidgetDump::Entry c = dumpOf(&window, "cut");
    QVERIFY2(c.shown.endsWith(ZLabel::defaultTruncationMarker()), qPrintable(c.shown));
    // The width measured is that of the shortened text with its marker, not of the full text,
    // which would be wider than the box.
    QVERIFY(c.textWidth > 0 && c.textWidth <= c.geometry.width());
    const ZWidgetDump::Entry w = dumpOf(&window, "whole");
    QCOMPARE(w.shown, w.text);
    QCOMPARE(w.textWidth, QFontMetrics(whole->font()).horizontalAdvance(w.text));
    const ZWidgetDump::Entry p = dumpOf(&window, "plain");
    // For a wrapped label the line breaks that wrapping makes appear as "\n" in the shown text.
    QCOMPARE(p.shown, QStringLiteral("Cannot read\nIMG_20240305_120500_HARBOUR.jpg"));
    QVERIFY(p.textWidth > p.geometry.width());
    const ZWidgetDump::Entry keys = dumpOf(&window, "ZSoftKey");
    QCOMPARE(keys.shown, QStringLiteral("Menú|Menú principal"));
    QVERIFY(keys.textWidth <= keys.geometry.width());

    // Each says the colour its text is drawn in and where the text lies.
    cut->setFontColor(QColor(0x12, 0x34, 0x56));
    // Dumped anew, because `c` was taken before the colour was changed.
    QCOMPARE(dumpOf(&window, "cut").color, QColor(0x12, 0x34, 0x56));
    QCOMPARE(dumpOf(&window, "cut").textRect, cut->textRect());
    QCOMPARE(keys.color, QColor(Qt::white));
    // The rectangle is relative to the element itself: it starts at (0, 0) although the bar lies
    // at the bottom of the screen.
    QCOMPARE(keys.textRect, QRect(QPoint(0, 0), keys.geometry.size()));
    // palette() gives a read-only reference, so a copy is changed and then set.
    QPalette palette = plain->palette();
    palette.setColor(QPalette::WindowText, QColor(0xab, 0xcd, 0xef));
    plain->setPalette(palette);
    QCOMPARE(dumpOf(&window, "plain").color, QColor(0xab, 0xcd, 0xef));
    QCOMPARE(dumpOf(&window, "plain").textRect, plain->contentsRect());

    // Only labels and the soft keys are measured.
    QCOMPARE(dumpOf(&window, "header").textWidth, -1);
    // -1 marks an element that is not measured, and the JSON then leaves the key out altogether,
    // as the header's check below expects.
    const QJsonArray json = ZWidgetDump::toJson(ZWidgetDump::collect(&window));
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        if (o.value("name").toString() == QLatin1String("cut")) {
            // `c` may still be used here: the new colour did not alter the text it recorded.
            QCOMPARE(o.value("shown").toString(), c.shown);
            QCOMPARE(o.value("color").toString(), QStringLiteral("#123456"));
            const QRect at = cut->textRect();
            // The text's place is written as one array of x, y, width and height, whereas the
            // element's own geometry has a key for each number.
            QCOMPARE(o.value("textRect").toArray(),
                     (QJsonArray{at.x(), at.y(), at.width(), at.height()}));
        }
        if (o.value("name").toString() == QLatin1String("header"))
            QVERIFY(!o.contains("textWidth"));
    }
}

int main(int argc, char *argv[])
{
    // A main() of its own, since QTEST_MAIN would create a plain QApplication and the cases cast
    // qApp to ZApplication. It has to exist before any widget does, and the name given here ends
    // up in the channel that applicationChannel() checks.
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestWidgets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgets.moc"
