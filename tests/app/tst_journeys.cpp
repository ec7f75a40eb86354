/*
 * Drives a whole desktop by key presses and bus messages, and checks what a user would see: which
 * popup is open, who holds the keyboard and what text is shown. Each test builds its own fixture,
 * starts the desktop, and lists presses, actions and expectations in a Journey. Running the
 * journey gives back a failure text, where empty means that it passed. What the simulated phone
 * was asked to do, and the state the desktop keeps, are compared after that run. Conditions are
 * passed as lambdas, so they look at the live widgets and not at values taken while the steps were
 * listed.
 */
#include "DesktopFixture.h"
#include "Journey.h"
#include "TestBus.h"

#include "input/zMissed.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZPopup.h"
#include "platform/widgets/ZSoftKey.h"

#include <QApplication>
#include <QDataStream>

namespace {

// Packs the values in the order given, as the argument data of a bus message: ints({0, 1}) writes
// 0, then 1.
QByteArray ints(std::initializer_list<qint32> values)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    for (qint32 v : values)
        PhoneData::writeInt32(out, v);
    return data;
}

// The popup or dialog that is in front, if any.
ZPopup *popupInFront()
{
    // Closed popups may still exist as hidden top-level widgets, so visibility decides, not
    // existence. The result is the first visible one found, or null.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *popup = qobject_cast<ZPopup *>(w);
        if (popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

// Shown and holding the keyboard, as a person sees a popup before pressing
// keys in it.
bool hasKeyboard(const QWidget *w)
{
    // The focus may sit on a child, such as a list inside the popup, so an ancestor counts too. A
    // null widget, or no focus at all, gives false, which lets callers pass a popup that was never
    // created.
    const QWidget *focus = QApplication::focusWidget();
    return w && w->isVisible() && focus && (focus == w || w->isAncestorOf(focus));
}

// Expected wording is read from the language file, so a changed translation does not break the
// tests. The path is joined by plain concatenation, so appDir() has to end in a slash.
QString languageText(const DesktopFixture &f, const char *group, const char *key)
{
    return ZConfig(f.appDir() + "languages/en-us").readEntry(group, key);
}

} // namespace

// QTest runs the private slots in the order declared. The slot ending in _data is not a test
// itself but fills the table for the slot that shares its name.
class TestJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialPopupOpensAgainAfterTheRedKey();
    void profilePopupOpensAgainAfterClosing();
    void lockFromTheMenuThenThePhoneUnlocks();
    void rightSoftKeyOpensTheMainMenu_data();
    void rightSoftKeyOpensTheMainMenu();
    void noticeWhileTheDialPopupIsOpen();
    void secondNoticeWhileTheNoticesAreOpen();
};

void TestJourneys::initTestCase()
{
    // QTest calls this slot before the first test, so the bus requirement is settled before any
    // fixture starts.
    TestBus::requirePrivate();
}

void TestJourneys::dialPopupOpensAgainAfterTheRedKey()
{
    DesktopFixture f;
    ScreenX &desktop = f.start();
    // Builds a condition for one number. The number is captured by value because the argument is
    // gone by the time the condition runs. The popup is asked for anew each time, and
    // hasKeyboard() rejects null before the text is read.
    const auto dialShows = [&](const QString &number) {
        return [&desktop, number] {
            zCalls *dial = desktop.callsPopup();
            return hasKeyboard(dial) && dial->instructText() == number;
        };
    };
    Journey j;
    j.press('5');
    j.expect("the dial popup shows 5", dialShows("5"));
    j.press(PhoneKey::Red);
    j.expect("the dial popup is gone", [] { return !popupInFront(); });
    j.expect("the desktop has the keyboard again", [&] { return desktop.hasFocus(); });
    j.press('7');
    // Expecting "7" and not "57" shows that the digit from the first opening was not carried over.
    j.expect("the dial popup shows 7", dialShows("7"));
    j.press(PhoneKey::Red);
    j.expect("the dial popup is gone again", [] { return !popupInFront(); });
    j.expect("the desktop has the keyboard at the end", [&] { return desktop.hasFocus(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The red key must only close the popup; any recorded call containing "makeCall" fails the
    // test.
    QVERIFY(f.phone.calls().filter("makeCall").isEmpty());
}

void TestJourneys::profilePopupOpensAgainAfterClosing()
{
    DesktopFixture f;
    // Set before start(), so the desktop comes up with style 3 already in place.
    SimulatedPhone::setState(SimulatedPhone::State::AlertStyle, "3");
    ScreenX &desktop = f.start();
    const auto profileShows = [&desktop] {
        return hasKeyboard(desktop.profilePopup());
    };
    Journey j;
    j.press(PhoneKey::VolumeUp);
    j.expect("the profile popup opens", profileShows);
    j.press(PhoneKey::Back);
    j.expect("the profile popup is gone", [] { return !popupInFront(); });
    j.expect("the desktop has the keyboard again", [&] { return desktop.hasFocus(); });
    j.press(PhoneKey::VolumeDown);
    j.expect("the profile popup opens again", profileShows);
    j.press(PhoneKey::Red);
    j.expect("the profile popup is gone again", [] { return !popupInFront(); });
    j.expect("the desktop has the keyboard at the end", [&] { return desktop.hasFocus(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Opening with either volume key and leaving with Back or Red must not change the style, so it
    // is still 3.
    QCOMPARE(f.phone.alertStyle(), 3);
}

// Locked from the options menu; the phone's own unlock (its keypad reported
// unlocked) is noticed when the desktop is drawn again.
void TestJourneys::lockFromTheMenuThenThePhoneUnlocks()
{
    DesktopFixture f;
    ScreenX &desktop = f.start();
    ZSoftKey *softKeys = desktop.getSoftKey();
    Journey j;
    j.press(PhoneKey::SoftLeft);
    j.expect("the options menu opens", [&] {
        // The menu may not exist yet, hence the null test here. The later step that waits for it
        // to close has none, so it must stay after this one.
        ZOptionsMenu *menu = softKeys->optMenu(ZSoftKey::LEFT);
        return menu && menu->isVisible();
    });
    j.press(PhoneKey::Center); // the first item locks
    j.expect("the desktop is locked", [&] { return desktop.lockState().locked(); });
    j.expect("the menu is gone and the desktop has the keyboard", [&] {
        return !softKeys->optMenu(ZSoftKey::LEFT)->isVisible() && desktop.hasFocus();
    });
    j.act("the phone's keypad is unlocked, and the desktop drawn again", [&] {
        SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, "0");
        // update() only schedules a repaint, so the unlocking is left to the next step and not
        // checked here.
        desktop.update();
    });
    j.expect("the desktop unlocks", [&] { return !desktop.lockState().locked(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Locking has to reach the phone too, not just the desktop's own state. The two soft key
    // labels then show that the normal texts came back after unlocking.
    QVERIFY(f.phone.calls().contains("UTIL_KeyboardLockClient::lockKeyboard()"));
    QCOMPARE(softKeys->text(ZSoftKey::LEFT), languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(softKeys->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_MAIN"));
}

void TestJourneys::rightSoftKeyOpensTheMainMenu_data()
{
    // Column names and types must match the QFETCH lines of the test.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("phoneMenu");
    QTest::newRow("Menu 0: the phone's main menu") << "0" << true;
    QTest::newRow("Menu 1: the desktop's own menu") << "1" << false;
}

// Either way the desktop has the keyboard afterwards: a digit still dials.
void TestJourneys::rightSoftKeyOpensTheMainMenu()
{
    QFETCH(QString, menu);
    QFETCH(bool, phoneMenu);
    DesktopFixture f;
    // Written before start(), so that the desktop starts with this setting.
    f.am("Menu", menu);
    ScreenX &desktop = f.start();
    Journey j;
    j.press(PhoneKey::SoftRight);
    if (phoneMenu) {
        j.expect("the phone shows its main menu", [&] {
            return f.phone.calls().contains("AM_MainMenuInterface::ShowMainMenu()");
        });
    } else {
        j.expect("the desktop's menu is in front", [&] {
            QWidget *front = QApplication::activeWindow();
            // The desktop is ruled out by name, since it could itself be the active window with
            // the keyboard.
            return front && front != &desktop && hasKeyboard(front);
        });
        // Only the desktop's own menu has to be closed; in the other row no such window is
        // expected.
        j.press(PhoneKey::Red);
    }
    j.expect("the desktop has the keyboard", [&] {
        return QApplication::activeWindow() == &desktop && desktop.hasFocus();
    });
    j.press('3');
    j.expect("a digit opens the dial popup", [&] {
        zCalls *dial = desktop.callsPopup();
        return hasKeyboard(dial) && dial->instructText() == QLatin1String("3");
    });
    j.press(PhoneKey::Red);
    j.expect("the dial popup is gone", [] { return !popupInFront(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Checked in both directions: the row with Menu 1 must not have called the phone's menu at
    // all.
    QCOMPARE(f.phone.calls().contains("AM_MainMenuInterface::ShowMainMenu()"), phoneMenu);
}

// The notice is kept for later: no second popup over the dial popup, which
// goes on as it was.
void TestJourneys::noticeWhileTheDialPopupIsOpen()
{
    DesktopFixture f;
    QCopChannel server("UNS/Server"); // the notification server
    ScreenX &desktop = f.start();
    // Checked before the journey, so a missing listener is reported here and not as a notice that
    // never arrived.
    QVERIFY(desktop.noticeListener());
    Journey j;
    j.press('5');
    j.expect("the dial popup opens", [&] { return hasKeyboard(desktop.callsPopup()); });
    j.act("a missed call is reported", [] {
        QCopChannel::send("UNS/Server", "addItem(int,...)", ints({0, 1}));
    });
    // This step comes before the next digit so that the notice has been taken in while the popup
    // is open; otherwise the digit might be handled first and prove nothing.
    j.expect("the desktop notes it", [&] { return desktop.noticeState().missedCall == 1; });
    j.press('1');
    // 5 followed by 1 gives "51" only if the same popup kept its number and its keyboard.
    j.expect("the dial popup is still in front, with 51", [&] {
        zCalls *dial = desktop.callsPopup();
        return popupInFront() == dial && hasKeyboard(dial)
               && dial->instructText() == QLatin1String("51");
    });
    j.press(PhoneKey::Red);
    j.expect("the dial popup is gone", [] { return !popupInFront(); });
    j.expect("the desktop has the keyboard again", [&] { return desktop.hasFocus(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // No notice popup exists even after the dial popup has closed, yet the count stays at 1, so
    // the missed call is not lost.
    QVERIFY(desktop.findChildren<zMissed *>().isEmpty());
    QCOMPARE(desktop.noticeState().missedCall, 1);
}

// A new message while the missed-call notice is open joins it as a row; the
// red key closes it, both are marked seen, and the keys work again.
void TestJourneys::secondNoticeWhileTheNoticesAreOpen()
{
    DesktopFixture f;
    QCopChannel server("UNS/Server");
    ScreenX &desktop = f.start();
    // Gives the rows only when exactly one notice popup exists and holds the keyboard. Otherwise
    // the list is empty and matches neither expectation, so a second popup fails the test as well.
    const auto noticeRows = [&desktop] {
        QStringList rows;
        const auto popups = desktop.findChildren<zMissed *>();
        if (popups.size() != 1 || !hasKeyboard(popups.first()))
            return rows;
        const ZListBox *list = popups.first()->listBox();
        for (int i = 0; i < list->count(); ++i)
            rows << list->text(i);
        return rows;
    };
    const QString calls = languageText(f, "NOTIFY", "MISSEDCALL");
    const QString messages = languageText(f, "NOTIFY", "MISSEDMSG");
    Journey j;
    j.act("a missed call is reported", [] {
        QCopChannel::send("UNS/Server", "addItem(int,...)", ints({0, 1}));
    });
    j.expect("the notices open with it", [&] { return noticeRows() == QStringList{calls}; });
    j.act("a new message is reported", [] {
        // The first value is 3 where the missed call sent 0, and the message row is expected in
        // return.
        QCopChannel::send("UNS/Server", "addItem(int,...)", ints({3, 1}));
    });
    j.expect("it joins the open notices", [&] {
        // Order counts: the new row goes below the one already there.
        return noticeRows() == QStringList{calls, messages};
    });
    j.press(PhoneKey::Red);
    // Looks for the objects themselves, so a popup that was merely hidden would not pass.
    j.expect("the notices are gone", [&] { return desktop.findChildren<zMissed *>().isEmpty(); });
    j.expect("the desktop has the keyboard again", [&] { return desktop.hasFocus(); });
    j.press('9');
    j.expect("a digit opens the dial popup", [&] { return hasKeyboard(desktop.callsPopup()); });
    j.press(PhoneKey::Red);
    j.expect("the dial popup is gone", [] { return !popupInFront(); });
    const QString failure = j.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Closing the notices resets both counts, unlike the test above, where the notice was never
    // shown and its count stayed at 1.
    QCOMPARE(desktop.noticeState().missedCall, 0);
    QCOMPARE(desktop.noticeState().newMessage, 0);
}

// The application object must exist before any widget is made. The exit code is the result of
// qExec, which is zero when no test failed.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestJourneys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journeys.moc"
