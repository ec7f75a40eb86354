/*
 * Checks the list box, the popup frame with its dialogs, and the dial, alert profile and notices
 * popups by sending them key events and comparing what they show, return and send out. The popup
 * tests that need phone data first build a Phone, which points process-wide settings at a
 * temporary directory, then construct the popup, fill in its texts and open it with runModal or
 * showPopup. Afterwards they look at the simulated phone's call log, the recorded shell commands
 * or the bus records. Phone has to exist before the popup that reads from it and must outlive it,
 * and two Phones at once would overwrite each other's root and shell.
 */
#include "QCopTestSupport.h"
#include "TestBus.h"

#include "input/zMissed.h"
#include "launch/Launcher.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfigCache.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZMessageDlg.h"
#include "platform/widgets/ZNoticeDlg.h"
#include "platform/widgets/ZNumPickerDlg.h"
#include "platform/widgets/ZPopupDump.h"
#include "platform/widgets/ZSingleSelectDlg.h"
#include "popups/PhoneInfoNotice.h"
#include "popups/zCalls.h"
#include "popups/zProfile.h"

#include "TestFiles.h"
#include "ThemeShots.h"
#include "display/DialogLook.h"
#include "settings/Settings.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using TestFiles::writeFile;

// The notices tests use this channel from both ends: they register it as the server would, send
// additions to the popup over it and look here for the removals the popup sends.
const QByteArray Server = QByteArrayLiteral("UNS/Server");

// A private phone with a theme, a language file and a recording shell.
struct Phone
{
    // The members are already constructed when this body runs, so the steps below may use the
    // directory and the shell. The root has to be set first, because the later file paths are
    // resolved against it.
    Phone()
    {
        PhoneRoot::setRoot(root.path());
        // Drops what an earlier test's files may have left in the cache. Without this a test could
        // read the theme settings of a directory that is already gone.
        ZConfigCache::clear();
        // Registers a pointer to a member, which the destructor has to take back before the member
        // dies.
        ShellRunner::setInstance(&shell);
        // The skin path fixed here is the directory where the theme tests put their own ini files
        // and wallpaper, so the two must stay in step.
        writeFile(PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_theme.cfg")),
                  "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/T\n");
        // Several texts differ from section to section so that a test can tell where a label came
        // from: cancelling reads "Back" in the CALLS section but "Cancel" in the COMMON one.
        const QString languageFile = root.filePath(QStringLiteral("app/languages/en-us"));
        writeFile(languageFile, "[COMMON]\nMENU_SELECT = Select\nMENU_CANCEL = Cancel\n"
                                "[CALLS]\nCALL = Call\nCANCEL = Back\nDIAL = Dial\n"
                                "VERSIONAP = AP\nVERSIONBP = BP\nPROPERTIES = Info\n"
                                "[ALERT]\nTITLE = Alert\nRING = Ring\nVIB = Vib\nSILENT = Silent\n"
                                "RING_VIB = RingVib\nVIB_RING = VibRing\n"
                                "[NOTIFY]\nTITLE = Notices\nMISSEDCALL = Missed calls\n"
                                "MISSEDMSG = New messages\n");
        // Loaded at the end of the body because the file must exist first; until here the member
        // is a default Language.
        language = Language(languageFile);
    }
    // Runs before the members are destroyed, so the global shell pointer is cleared while the
    // shell still exists and the root no longer points into the directory about to be removed.
    ~Phone()
    {
        ShellRunner::setInstance(nullptr);
        PhoneRoot::setRoot(QString());
    }
    // Takes the path as the phone would write it, such as /etc/base_version.txt, and places the
    // file under the temporary root. Call it before whatever reads the file.
    void writePhone(const QString &phonePath, const QByteArray &content)
    {
        writeFile(PhoneRoot::path(phonePath), content);
    }

    // Declared first and therefore destroyed last, so the directory outlives the phone, the icons
    // and the language that were set up on top of it.
    QTemporaryDir root;
    SimulatedPhone phone;
    RES_ICON_Reader icons;
    RecordingShellRunner shell;
    Language language;
};

// Builds a press with no modifiers and no text. Digits travel as their character code, so '5'
// arrives as key 0x35; no release event follows.
QKeyEvent press(int code)
{
    return QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier);
}

// Sends a phone key as the application would: to the widget, passed on to
// its parents while nobody takes it.
void key(QWidget *to, int code)
{
    // sendEvent delivers at once and does not take ownership, so an event on the stack is right
    // here. By the time this function returns the widget has handled the key.
    QKeyEvent event = press(code);
    QApplication::sendEvent(to, &event);
}

// Runs the popup modally, doing the actions from inside its run. False when
// the popup was still open after the actions and had to be ended from outside.
bool runModal(ZPopup &popup, const std::function<void()> &actions)
{
    // The lambdas below capture this by reference. That works because exec() keeps this function
    // on the stack for as long as they can run.
    bool stillOpen = false;
    // A zero timer fires once exec() has started its event loop, so the actions meet a popup that
    // is already running.
    QTimer::singleShot(0, &popup, [&] {
        actions();
        // A popup that closed during the actions is hidden by now even though exec() has not
        // returned yet. Calling done() on it again would replace the result the test wants to
        // read.
        if (popup.isRunning() && popup.isVisible()) {
            stillOpen = true;
            popup.done(ZPopup::Rejected);
        }
    });
    // A popup that never closes must not hang the test.
    QTimer guard;
    // The timer is a local object, so returning early destroys it and a pending timeout cannot
    // strike a later test.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &popup, [&] {
        stillOpen = true;
        popup.done(ZPopup::Rejected);
    });
    // Catches what the check after the actions lets through, such as a popup that hid itself
    // without ending its run. After five seconds it is ended and counted as still open.
    guard.start(5000);
    popup.exec();
    return !stillOpen;
}

// Packs the values one after another, four bytes each, as a notice payload. ints({3, 0}) is
// therefore 8 bytes long, and taking 7 of them cuts into the second value.
QByteArray ints(const QList<qint32> &values)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    for (qint32 v : values)
        PhoneData::writeInt32(out, v);
    return data;
}

// What arrives on a channel, as "message a,b" for the notification server.
class Listener : public QObject
{
public:
    // The channel is registered for as long as the Listener lives. The class declares no signals
    // or slots of its own, so it can do without Q_OBJECT and connect a lambda.
    explicit Listener(const QByteArray &channel) : m_channel(channel, this)
    {
        connect(&m_channel, &QCopChannel::received, this,
                [this](const QByteArray &message, const QByteArray &data) {
                    // The payload's layout depends on the message name: launchApp carries one
                    // uuid, and anything else is read as two integers. Values after the second are
                    // ignored.
                    PayloadReader in(data);
                    if (message == "launchApp") {
                        received << QStringLiteral("launchApp ") + in.readUuid().toString();
                    } else {
                        const qint32 a = in.readInt32();
                        const qint32 b = in.readInt32();
                        received << QStringLiteral("%1 %2,%3").arg(QString::fromLatin1(message)).arg(a).arg(b);
                    }
                });
    }
    QStringList received;

private:
    // Declared after the received list and so destroyed before it; a message cannot be appended to
    // a list that no longer exists.
    QCopChannel m_channel;
};

// What reached a channel, in the Listener's words, once everything sent so
// far has come back from the bus: later extras cannot slip by.
QStringList settledOn(QCopTest::BusSpy &bus, const QByteArray &channel)
{
    // Reads the spy's record of the whole bus and filters it by channel, which keeps the order of
    // sending. The tests still create a Listener so that the channel has a registered receiver.
    QStringList seen;
    for (const QCopTest::BusRecord &r : bus.settled()) {
        if (r.channel != QLatin1String(channel))
            continue;
        // The decoding has to match the Listener's, branch for branch, because a payload read with
        // the wrong layout gives a misleading text instead of an error.
        PayloadReader in(r.data);
        if (r.message == QLatin1String("launchApp")) {
            seen << QStringLiteral("launchApp ") + in.readUuid().toString();
        } else {
            const qint32 a = in.readInt32();
            const qint32 b = in.readInt32();
            seen << QStringLiteral("%1 %2,%3").arg(r.message).arg(a).arg(b);
        }
    }
    return seen;
}

// The kinds as they appear on the bus: 0 stands for missed calls and 3 for new messages. A removal
// carries the kind in both integers.
const QString Removed00 = QStringLiteral("removeItem(int,int) 0,0");
const QString Removed33 = QStringLiteral("removeItem(int,int) 3,3");

// Gives the rows from top to bottom as the list holds them, and an empty result for an empty list,
// so one comparison checks number, order and text together.
QStringList rowsOf(const ZListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->text(i);
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, with initTestCase first, and feeds a test from the
// slot of the same name ending in _data. Helpers such as makeCalls belong in the plain private
// section, since among the slots they would be taken for tests.
class TestPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // --- the list box
    void listMovesWithinItsRows_data();
    void listMovesWithinItsRows();
    void listRemovingTheCurrentRowKeepsACurrentRow();
    void listChoosingARadioRowChecksOnlyIt();
    void listRowElementsCountInFormatOrder();

    // --- the popup frame
    void popupSitsOnTheBottomOfItsWindow();
    void popupSoftKeysReachItPastAFocusedChild();
    void messageDialogAnswers_data();
    void messageDialogAnswers();
    void noticeClosesOnAKeyOrItsTimeout();
    void dumpListsAnOpenPopup();
    void singleSelectChoosesOrCancels_data();
    void singleSelectChoosesOrCancels();
    void singleSelectDumpShowsCursorAndChoice();
    void numberPickerKeys_data();
    void numberPickerKeys();

    // --- dial popup
    void dialStartsWithTheTypedText();
    void dialKeys_data();
    void dialKeys();
    void dialTakesItsColourFromTheTheme();
    void popupWearsTheTheme();
    void dialShowsTheEndOfALongNumber();
    void imeiCodeShowsTheNoticeAndEndsTheDialRun();
    void imeiFailureGivesAnEmptyText();
    void versionsText_data();
    void versionsText();

    // --- alert profile popup
    void profileChecksTheActiveStyle_data();
    void profileChecksTheActiveStyle();
    void profileChoosingARowSetsItsStyle_data();
    void profileChoosingARowSetsItsStyle();
    void profileClosingKeysChangeNothing_data();
    void profileClosingKeysChangeNothing();

    // --- notices popup
    void noticesRowsFollowTheFlags_data();
    void noticesRowsFollowTheFlags();
    void noticesMessages_data();
    void noticesMessages();
    void noticesNewKindWhileOpenAddsARow();
    void noticesChoosingTheOnlyMissedCallRow();
    void noticesChoosingTheMessageRowRunsTheInbox_data();
    void noticesChoosingTheMessageRowRunsTheInbox();
    void noticesRejectTellsTheServerBothWereSeen();

private:
    // Returns a popup the caller owns, which the tests hold in a unique_ptr. The popup writes the
    // number back into the given state, so phone and state are declared before that pointer and
    // die after it.
    zCalls *makeCalls(Phone &p, PopupState &state, int *cancelled = nullptr,
                      std::function<void()> showImei = {}, std::function<void()> showFlex = {})
    {
        PopupHooks hooks;
        // The pointer is captured by value because the hook outlives this call. The counter it
        // points to must outlive the popup; with a null pointer closings are simply not counted.
        hooks.cancelCall = [cancelled] {
            if (cancelled)
                ++*cancelled;
        };
        hooks.showImei = std::move(showImei);
        hooks.showFlex = std::move(showFlex);
        return new zCalls(state, p.phone, p.icons, hooks);
    }
};

void TestPopups::initTestCase()
{
    // Has to pass before any test runs, since the tests register names such as UNS/Server and send
    // messages on them that must not mix with those of a running session.
    TestBus::requirePrivate();
}

// ------------------------------------------------------------------ list box

void TestPopups::listMovesWithinItsRows_data()
{
    // Each case starts on row 0 of four rows, so valid positions are 0 to 3. The cursor stops at
    // the ends and does not wrap.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("current");
    QTest::newRow("down twice") << QList<int>{PhoneKey::Down, PhoneKey::Down} << 2;
    // Round brackets make six copies of the key. Braces would give a list of two values, 6 and the
    // key code. Six steps from row 0 would reach 6 and are held at 3.
    QTest::newRow("down stops at the last row") << QList<int>(6, PhoneKey::Down) << 3;
    QTest::newRow("up stops at the first row") << QList<int>{PhoneKey::Up} << 0;
    QTest::newRow("down then up") << QList<int>{PhoneKey::Down, PhoneKey::Down, PhoneKey::Up} << 1;
}

void TestPopups::listMovesWithinItsRows()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, current);
    ZListBox list(QStringLiteral("%I%M"));
    for (const char *text : {"a", "b", "c", "d"})
        list.insertItem(QString::fromLatin1(text));
    // Inserting rows is enough to get a current row; the first one becomes current without any
    // call to set it.
    QCOMPARE(list.currentItem(), 0);
    for (int k : keys)
        key(&list, k);
    QCOMPARE(list.currentItem(), current);
}

// Follows the cursor through removals. From a, b, c with c current, removing c moves the cursor
// back to b at index 1; removing a keeps b current, now at index 0; removing b leaves nothing and
// the index becomes -1.
void TestPopups::listRemovingTheCurrentRowKeepsACurrentRow()
{
    ZListBox list;
    for (const char *text : {"a", "b", "c"})
        list.insertItem(QString::fromLatin1(text));
    list.setCurrentItem(2);
    list.removeItem(2);
    QCOMPARE(list.currentItem(), 1);
    QCOMPARE(list.text(list.currentItem()), QStringLiteral("b"));
    list.removeItem(0);
    // Compared by text and not by index, because the row stays the same while its index drops by
    // one.
    QCOMPARE(list.text(list.currentItem()), QStringLiteral("b"));
    list.removeItem(0);
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.currentItem(), -1);
    // Callers have to expect a null item from an empty list.
    QVERIFY(!list.currentListItem());
}

// Moving the cursor leaves the mark alone; it is the centre key that moves it. Starting with row 0
// checked, two steps down and the centre key must leave row 2 as the one checked row.
void TestPopups::listChoosingARadioRowChecksOnlyIt()
{
    ZListBox list(QStringLiteral("%R%M"));
    for (const char *text : {"a", "b", "c"})
        list.insertItem(QString::fromLatin1(text));
    list.checkItem(0, true);
    QSignalSpy chosen(&list, &ZListBox::returnPressed);
    key(&list, PhoneKey::Down);
    key(&list, PhoneKey::Down);
    key(&list, PhoneKey::Center);
    QCOMPARE(chosen.size(), 1);
    // The signal hands over the item itself, so the test compares pointers: the chosen row has to
    // be the very object the list holds at index 2.
    QCOMPARE(chosen.at(0).at(0).value<ZListBoxItem *>(), list.item(2));
    QCOMPARE(list.getCheckedItemIndex(), 2);
    QVERIFY(!list.itemChecked(0));
}

void TestPopups::listRowElementsCountInFormatOrder()
{
    // Each format element is one cell, counted from zero: the radio mark is cell 0, the picture
    // cell 1 and the text cell 2. The indexes used below depend on this order.
    ZListBox list(QStringLiteral("%R%I%M"));
    // The row brings its own format, with %I20 in place of the list's %I. The number after the
    // letter does not add a cell, so the text is still cell 2.
    auto *row = new ZListBoxItem(&list, QStringLiteral("%R%I20%M"));
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    row->setPixmap(1, icon);
    row->appendSubItem(2, QStringLiteral("Ring"));
    row->appendSubItem(2, QStringLiteral("second line"));
    list.insertItem(row, 0);
    // The text of a row is the first line of its text cell; further lines are reached by cell and
    // line number, as in the next check.
    QCOMPARE(row->text(), QStringLiteral("Ring"));
    QCOMPARE(row->getSubItemText(2, 1), QStringLiteral("second line"));
    QVERIFY(!row->pixmap(1).isNull());
    // A text sent to the picture cell is not a text of the row.
    row->appendSubItem(1, QStringLiteral("lost"));
    QCOMPARE(row->subItemCount(1), 0);
    QVERIFY(row->isRadio());
}

// ------------------------------------------------------------- popup frame

void TestPopups::popupSitsOnTheBottomOfItsWindow()
{
    QWidget window;
    window.setFixedSize(240, 370);
    // Moves the window away from the screen's corner, so that a popup placed against the screen
    // instead of its window fails the comparison.
    window.move(40, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ZPopup popup(0, &window);
    popup.setTitle(QStringLiteral("Title"));
    popup.setSoftkeyText(QStringLiteral("Yes"), QStringLiteral("No"));
    auto *list = new ZListBox;
    for (const char *text : {"a", "b", "c"})
        list->insertItem(QString::fromLatin1(text));
    popup.insertChild(list, 0);
    popup.showPopup();
    // Both rectangles are taken in global coordinates, since the popup's own position may be
    // relative to something else than the window's.
    const QRect shown(popup.mapToGlobal(QPoint(0, 0)), popup.size());
    const QRect screen(window.mapToGlobal(QPoint(0, 0)), window.size());
    QCOMPARE(shown.bottom(), screen.bottom());
    QCOMPARE(shown.left(), screen.left());
    QCOMPARE(shown.width(), 240);
    // Together with the bottom and width checks this shows that the popup takes the full width but
    // just the height it needs, leaving the top of the window uncovered.
    QVERIFY(shown.height() < screen.height());
    // All three rows fit.
    QVERIFY(list->height() >= list->sizeHint().height());
}

void TestPopups::popupSoftKeysReachItPastAFocusedChild()
{
    // A popup whose own key handler takes nothing: the soft keys still work.
    class Deaf : public ZPopup
    {
    public:
        int accepted = 0;
        int rejected = 0;
        // The override must call done() itself; counting alone would leave the run open until
        // runModal ends it.
        void accept() override { ++accepted; done(Accepted); }
        void reject() override { ++rejected; done(Rejected); }

    protected:
        // Accepting each press without acting on it also stops it from travelling on to parents.
        // The counters can thus rise only if the soft keys are handled outside this method.
        void keyPressEvent(QKeyEvent *event) override { event->accept(); }
    };
    Deaf popup;
    auto *list = new ZListBox;
    list->insertItem(QStringLiteral("a"));
    popup.insertChild(list, 0);
    // The key goes to the list, not to the popup, which puts a child between the key and the frame
    // that has to react to it.
    QVERIFY(runModal(popup, [&] { key(list, PhoneKey::SoftLeft); }));
    QCOMPARE(popup.accepted, 1);
    QCOMPARE(popup.result(), int(ZPopup::Accepted));
    // Runs the same object a second time, so it also shows that a popup can be reopened and that
    // the new result replaces the old one.
    QVERIFY(runModal(popup, [&] { key(list, PhoneKey::SoftRight); }));
    QCOMPARE(popup.rejected, 1);
    QCOMPARE(popup.result(), int(ZPopup::Rejected));
}

void TestPopups::messageDialogAnswers_data()
{
    // The centre key counts as yes and the red key as no. The expected results are plain numbers,
    // which also fixes the values that result() returns.
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << PhoneKey::SoftLeft << 1;
    QTest::newRow("centre") << PhoneKey::Center << 1;
    QTest::newRow("no") << PhoneKey::SoftRight << 0;
    QTest::newRow("red") << PhoneKey::Red << 0;
}

void TestPopups::messageDialogAnswers()
{
    QFETCH(int, keyCode);
    QFETCH(int, result);
    ZMessageDlg dialog(QStringLiteral("Lumora"), QStringLiteral("Exit?"), ZMessageDlg::YesNo);
    // The dialog gets this name without the test setting it. The dumps identify widgets by object
    // name, so a changed name would break lookups elsewhere in these tests.
    QCOMPARE(dialog.objectName(), QStringLiteral("ZMessageDlg"));
    QVERIFY(runModal(dialog, [&] { key(&dialog, keyCode); }));
    QCOMPARE(dialog.result(), result);
}

void TestPopups::noticeClosesOnAKeyOrItsTimeout()
{
    // The timeout of 0 leaves this notice to be closed by the key alone. Down is a key without a
    // meaning of its own here, and it still closes the notice.
    ZNoticeDlg byKey(1, 0, QString(), QStringLiteral("text"));
    byKey.showPopup();
    QVERIFY(byKey.isVisible());
    key(&byKey, PhoneKey::Down);
    QVERIFY(!byKey.isVisible());

    ZNoticeDlg byTime(1, 50, QString(), QStringLiteral("text"));
    byTime.showPopup();
    QVERIFY(byTime.isVisible());
    // The timeout needs a running event loop to fire, and QTRY_VERIFY keeps one going while it
    // waits. A plain QVERIFY would look once, too early.
    QTRY_VERIFY(!byTime.isVisible());
}

void TestPopups::dumpListsAnOpenPopup()
{
    Phone p;
    PopupState state;
    zProfile popup(state, p.phone, {});
    popup.prepare(p.language);
    popup.showPopup();
    QVERIFY(ZPopupDump::openPopups().contains(&popup));
    // The map keeps one entry per name, the last one collected, so the lookups below suit names
    // that occur once in the popup.
    QMap<QString, ZWidgetDump::Entry> byName;
    for (const ZWidgetDump::Entry &e : ZPopupDump::collect(&popup))
        byName.insert(e.name, e);
    QCOMPARE(byName.value(QStringLiteral("zProfile")).text, QStringLiteral("Alert"));
    // In the dumped text "> " marks the cursor's row and (*) the checked one. No alert style was
    // set for this phone, and the first row comes out both checked and current.
    QCOMPARE(byName.value(QStringLiteral("ZListBox")).text,
             QStringLiteral("> (*) Ring\n( ) Vib\n( ) Silent\n( ) RingVib\n( ) VibRing"));
    QVERIFY(byName.value(QStringLiteral("ZListBox")).visible);
    QCOMPARE(byName.value(QStringLiteral("popupSoftKey")).text, QStringLiteral("Select|Cancel"));
    popup.hide();
    // Hiding is enough to leave the list of open popups; the object itself still exists at this
    // point.
    QVERIFY(!ZPopupDump::openPopups().contains(&popup));
}

void TestPopups::singleSelectChoosesOrCancels_data()
{
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("result");
    // The mark expected after the run, with -1 for none. Accepting moves it to the cursor's row,
    // while cancelling leaves it where it was: preselected on 1 and moved down to 2, the right
    // soft key still gives 1.
    QTest::addColumn<int>("checked");
    // Without a preselection the cursor stands on row 0, so the centre key chooses that row.
    QTest::newRow("centre, nothing preselected")
        << -1 << QList<int>{PhoneKey::Center} << 1 << 0;
    QTest::newRow("centre starts on the preselection")
        << 2 << QList<int>{PhoneKey::Center} << 1 << 2;
    QTest::newRow("left soft key takes the cursor's row")
        << 2 << QList<int>{PhoneKey::Up, PhoneKey::SoftLeft} << 1 << 1;
    QTest::newRow("right soft key keeps the preselection")
        << 1 << QList<int>{PhoneKey::Down, PhoneKey::SoftRight} << 0 << 1;
    QTest::newRow("red key, nothing marked") << -1 << QList<int>{PhoneKey::Red} << 0 << -1;
    QTest::newRow("back key") << 0 << QList<int>{PhoneKey::Down, PhoneKey::Back} << 0 << 0;
}

void TestPopups::singleSelectChoosesOrCancels()
{
    QFETCH(int, preselected);
    QFETCH(QList<int>, keys);
    QFETCH(int, result);
    QFETCH(int, checked);
    ZSingleSelectDlg dialog(QStringLiteral("Position"), QString());
    QCOMPARE(dialog.objectName(), QStringLiteral("ZSingleSelectDlg"));
    dialog.addItemsList({QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Left")});
    // With -1 the list is left untouched, which is how the cases without a preselection start out
    // with no row marked.
    if (preselected >= 0)
        dialog.getListBox()->checkItem(preselected, true);
    // The keys are sent to the list box inside the dialog, so keys the list does not take, such as
    // the soft keys, have to find their way up to the dialog.
    QVERIFY(runModal(dialog, [&] {
        for (int k : keys)
            key(dialog.getListBox(), k);
    }));
    QCOMPARE(dialog.result(), result);
    QCOMPARE(dialog.getCheckedItemIndex(), checked);
    // Looks at each row and not just the reported index: at most one row may be marked, and none
    // at all when -1 is expected.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(dialog.getListBox()->itemChecked(row), row == checked);
}

void TestPopups::singleSelectDumpShowsCursorAndChoice()
{
    ZSingleSelectDlg dialog(QStringLiteral("Clock"), QString());
    dialog.addItemsList({QStringLiteral("Analog"), QStringLiteral("Digital"), QStringLiteral("Hide")});
    // Checking a row before the dialog opens also places the cursor there. One step down then
    // separates the two, so the dump shows the mark on row 1 and the cursor on row 2.
    dialog.getListBox()->checkItem(1, true);
    dialog.showPopup();
    key(dialog.getListBox(), PhoneKey::Down);
    QMap<QString, QString> text;
    for (const ZWidgetDump::Entry &e : ZPopupDump::collect(&dialog))
        text.insert(e.name, e.text);
    QCOMPARE(text.value(QStringLiteral("ZSingleSelectDlg")), QStringLiteral("Clock"));
    QCOMPARE(text.value(QStringLiteral("ZListBox")),
             QStringLiteral("( ) Analog\n(*) Digital\n> ( ) Hide"));
    dialog.hide();
}

void TestPopups::numberPickerKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("value");
    const int ok = PhoneKey::SoftLeft;
    const int centre = PhoneKey::Center;
    // Turns typed text into key codes, one per character, so "120" becomes the presses '1', '2'
    // and '0'.
    auto digits = [](const char *text) {
        QList<int> keys;
        for (const char *c = text; *c; ++c)
            keys << int(*c);
        return keys;
    };
    QTest::newRow("up twice") << 5 << QList<int>{PhoneKey::Up, PhoneKey::Up, centre} << 1 << 7;
    QTest::newRow("down stops at the minimum") << 1 << QList<int>{PhoneKey::Down, ok} << 1 << 1;
    QTest::newRow("up stops at the maximum") << 300 << QList<int>{PhoneKey::Up, ok} << 1 << 300;
    // The test limits the value to 1 to 300, so a start of 500 becomes 300. In the next case -4
    // becomes 1, and one step up gives 2.
    QTest::newRow("start above the maximum") << 500 << QList<int>{ok} << 1 << 300;
    QTest::newRow("start below the minimum") << -4 << QList<int>{PhoneKey::Up, ok} << 1 << 2;
    // The first typed digit replaces the starting value instead of extending it: with 5 preset,
    // typing 120 gives 120 and not a number beginning with 5.
    QTest::newRow("typed number") << 5 << digits("120") + QList<int>{centre} << 1 << 120;
    QTest::newRow("a number past the maximum gives the maximum")
        << 5 << digits("500") + QList<int>{ok} << 1 << 300;
    // 3 and 35 fit, and 359 is cut to 300. The following 4 is not appended to that, which would be
    // cut to 300 again, but begins a new number, so the result is 4.
    QTest::newRow("after the maximum a digit starts anew")
        << 5 << digits("3594") + QList<int>{ok} << 1 << 4;
    // Clear works on the typed digits: 12 becomes 1.
    QTest::newRow("clear takes a digit back")
        << 5 << digits("12") + QList<int>{PhoneKey::Clear, ok} << 1 << 1;
    // Cancelling does not bring the old value back. The picker reports 6 after one step up from 5,
    // so a caller has to look at the result before it uses the value.
    QTest::newRow("cancelled") << 5 << QList<int>{PhoneKey::Up, PhoneKey::SoftRight} << 0 << 6;
    QTest::newRow("red key") << 5 << QList<int>{PhoneKey::Red} << 0 << 5;
}

void TestPopups::numberPickerKeys()
{
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, result);
    QFETCH(int, value);
    ZNumPickerDlg picker(10, nullptr, "ZNumPickerDlg");
    ZNumModule *module = picker.getNumModule();
    // The limits are in place before the value is set, so setValue already works against the range
    // of this test and not the picker's default one.
    module->setMaxValue(300);
    module->setMinValue(1);
    module->setValue(start);
    module->setLabel(new ZLabel(QStringLiteral("minutes"), nullptr, nullptr, 0, 4), 0);
    picker.setTitle(QStringLiteral("Interval"));
    QVERIFY(runModal(picker, [&] {
        for (int k : keys)
            key(module, k);
    }));
    QCOMPARE(picker.result(), result);
    QCOMPARE(picker.getNumValue(), value);
    // The unit text is separate from the number, and key input must leave it as it was.
    QCOMPARE(module->label()->text(), QStringLiteral("minutes"));
}

// ----------------------------------------------------------------- dial popup

void TestPopups::dialStartsWithTheTypedText()
{
    Phone p;
    PopupState state;
    // A number left over from an earlier dial. start() has to replace it both in the popup and in
    // the shared state, not append to it.
    state.dialNumber = QStringLiteral("987");
    std::unique_ptr<zCalls> popup(makeCalls(p, state));
    popup->prepare(p.language);
    popup->start(QStringLiteral("5"));
    QCOMPARE(popup->instructText(), QStringLiteral("5"));
    QCOMPARE(state.dialNumber, QStringLiteral("5"));
    QCOMPARE(popup->title(), QStringLiteral("Dial"));
    // Both soft key texts come from the CALLS section: the right one reads "Back", whereas the
    // COMMON section would give "Cancel".
    QCOMPARE(popup->softkeyText(0), QStringLiteral("Call"));
    QCOMPARE(popup->softkeyText(1), QStringLiteral("Back"));
}

// A number wider than the popup keeps in view its end, where the next digit
// appears; the number itself stays whole.
void TestPopups::dialShowsTheEndOfALongNumber()
{
    Phone p;
    PopupState state;
    std::unique_ptr<zCalls> popup(makeCalls(p, state));
    popup->prepare(p.language);
    popup->start(QStringLiteral("0"));
    popup->showPopup();
    // What is shown depends on the width of the laid-out label, so the popup must be on screen
    // before its visible text is checked.
    QVERIFY(QTest::qWaitForWindowExposed(popup.get()));
    // Going through a QByteArray yields just the three digits. A loop over the bare literal would
    // also send its terminating zero as a key.
    for (const char digit : QByteArray("123"))
        key(popup.get(), digit);
    QCOMPARE(popup->instructShownText(), QStringLiteral("0123"));

    QString number = QStringLiteral("0123");
    for (int n = 0; n < 30; ++n) {
        const char digit = char('0' + n % 10);
        key(popup.get(), digit);
        number += QLatin1Char(digit);
        const QString shown = popup->instructShownText();
        // The first shown character is either the ellipsis or the first digit, so it is left out.
        // What remains must be the tail of the full number, whether or not the text has been
        // shortened.
        QVERIFY2(number.endsWith(shown.mid(1)), qPrintable(shown));
        if (shown != number) {
            QCOMPARE(shown.left(1), QString(QChar(0x2026)));
            // At least four digits must stay visible beside the ellipsis; otherwise a label
            // showing nearly nothing would pass the check above.
            QVERIFY(shown.size() > 4);
        }
    }
    QCOMPARE(popup->instructText(), number);
    QVERIFY(popup->instructShownText() != number);
    const QWidget *line = popup->findChild<QWidget *>(QStringLiteral("popupInstruct"));
    // right() is the last column inside the label, so being less than the popup's width means that
    // the label does not stick out.
    QVERIFY(line->geometry().right() < popup->width());
    // After a deletion the view has to follow the new end of the number and not keep the digit
    // that was just removed.
    key(popup.get(), PhoneKey::Clear);
    number.chop(1);
    QVERIFY(number.endsWith(popup->instructShownText().mid(1)));
    popup->hide();
}

void TestPopups::dialKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("number");
    // True when the popup ended its run by itself; false when it was still open after the keys and
    // runModal had to end it.
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("calls");

    // The form in which the simulated phone logs a voice call, with %1 replaced by the dialled
    // number.
    const QString call = QStringLiteral("PHONE_VoiceCallSender::makeCall(\"%1\", 0)");
    // Clearing the last remaining digit also closes the popup. In the next case 51 becomes 5,
    // something is left and it stays open.
    QTest::newRow("clear on 5 closes") << "5" << QList<int>{PhoneKey::Clear} << "" << true
                                       << QStringList();
    QTest::newRow("clear keeps the rest") << "5" << QList<int>{'1', PhoneKey::Clear} << "5"
                                          << false << QStringList();
    // The call key does not look at the number: an empty one is still passed to the phone and the
    // popup closes.
    QTest::newRow("empty number still calls") << "" << QList<int>{PhoneKey::Call} << "" << true
                                              << QStringList{call.arg(QString())};
    QTest::newRow("call dials") << "0" << QList<int>{'1', '*', '#', PhoneKey::Call} << "01*#"
                                << true << QStringList{call.arg(QStringLiteral("01*#"))};
    // A hash triggers something only when it completes a known code. This text has the same shape
    // as *#06# but is kept as an ordinary number.
    QTest::newRow("hash without a code") << "*" << QList<int>{'#', '0', '#'} << "*#0#" << false
                                         << QStringList();
    // Codes in the range of plain characters that are not dialling characters are dropped without
    // changing the number or closing the popup.
    QTest::newRow("other low code adds nothing") << "7" << QList<int>{0x20, 0x10} << "7" << false
                                                 << QStringList();
    QTest::newRow("red closes") << "7" << QList<int>{PhoneKey::Red} << "7" << true
                                << QStringList();
    QTest::newRow("back closes") << "7" << QList<int>{PhoneKey::Back} << "7" << true
                                 << QStringList();
    QTest::newRow("arrow does nothing") << "7" << QList<int>{PhoneKey::Up} << "7" << false
                                        << QStringList();
}

void TestPopups::dialKeys()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, number);
    QFETCH(bool, closed);
    QFETCH(QStringList, calls);

    Phone p;
    PopupState state;
    int cancelled = 0;
    std::unique_ptr<zCalls> popup(makeCalls(p, state, &cancelled));
    popup->prepare(p.language);
    popup->start(typed);
    const bool closedItself = runModal(*popup, [&] {
        for (int k : keys)
            key(popup.get(), k);
    });
    QCOMPARE(closedItself, closed);
    QCOMPARE(state.dialNumber, number);
    // The number lives in two places, the shared state and the visible text, and each key has to
    // keep them equal.
    QCOMPARE(popup->instructText(), number);
    QCOMPARE(p.phone.calls(), calls);
    // Dialling counts as closing too, so it also runs cancelCall once. When runModal has to end
    // the popup through done(), the hook does not run, which is why the open cases expect 0.
    QCOMPARE(cancelled, closed ? 1 : 0);
}

void TestPopups::dialTakesItsColourFromTheTheme()
{
    Phone p;
    p.writePhone(QStringLiteral("/usr/theme/T/phone_p.ini"),
                 "[Font_DialingSmallStd]\nColor = 1193046\n"); // 0x123456
    PopupState state;
    std::unique_ptr<zCalls> popup(makeCalls(p, state));
    popup->prepare(p.language);
    popup->start(QStringLiteral("5"));
    // Found by object name because the label is internal to the popup; renaming it there would
    // break this lookup.
    auto *label = popup->findChild<QLabel *>(QStringLiteral("popupInstruct"));
    QVERIFY(label);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    // The ini file gives a colour but no size, so the 30 pixels have to come from somewhere other
    // than this theme section.
    QCOMPARE(label->font().pixelSize(), 30);
}

// The dial popup stands on the theme: its title band in the theme's title
// colour (not a fixed blue), its body on the theme's wallpaper, and the typed
// number readable there even when the theme's dial colour is not (the theme's
// text colour then).
void TestPopups::popupWearsTheTheme()
{
    Phone p;
    const QColor title(0x2A, 0x6E, 0x1E);
    const QColor wallpaper(230, 120, 30);
    p.writePhone(QStringLiteral("/usr/theme/T/phone_p.ini"),
                 "[Font_DialingSmallStd]\nColor = 1193046\n"); // 0x123456, dark on dark
    // rgb() carries the alpha value in its top byte, and the mask removes it. The title colour
    // 0x2A6E1E is then written as the decimal number 2780702, the form the theme files use.
    p.writePhone(QStringLiteral("/usr/theme/T/common.ini"),
                 "[Fill_TitleStd]\nColor = " + QByteArray::number(title.rgb() & 0xFFFFFF) + "\n");
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/wallpaper.png"), {240, 320}, wallpaper);
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/T/wallpaper.png");
    // Applied after the theme files are written and before the popup is built, since it takes the
    // look from those files and the popup is to be drawn with it.
    DialogLook::apply(Settings::currentSkin(), p.phone);

    PopupState state;
    std::unique_ptr<zCalls> popup(makeCalls(p, state));
    popup->prepare(p.language);
    popup->start(QStringLiteral("5551234"));
    popup->showPopup();
    // The picture is taken while the popup is still showing; it is closed only afterwards, and the
    // checks then work on the image.
    const QImage shot = popup->grab().toImage();
    popup->done(ZPopup::Rejected);

    const QWidget *band = popup->findChild<QWidget *>(QStringLiteral("popupTitle"));
    QVERIFY(band);
    // Samples a patch of 30 by 4 pixels near the band's lower right corner, ending 10 pixels
    // before its right edge and 2 above its lower edge. An average over an area is less sensitive
    // to single pixels.
    const QColor bandColour = ThemeShots::average(
        shot, QRect(band->x() + band->width() - 40, band->y() + band->height() - 6, 30, 4));
    QVERIFY2(ThemeShots::chromaDistance(bandColour, title) < 0.05, qPrintable(bandColour.name()));

    const auto *number = popup->findChild<QLabel *>(QStringLiteral("popupInstruct"));
    QVERIFY(number);
    // The picture covers the whole popup, so the label's corner has to be translated into popup
    // coordinates; its own geometry is relative to its direct parent.
    const QRect line(number->mapTo(popup.get(), QPoint(0, 0)), number->size());
    const ThemeShots::DrawnText drawn =
        ThemeShots::drawnText(shot, line, QRect(line.left() + 2, line.top(), 20, line.height()));
    QVERIFY2(ThemeShots::chromaDistance(drawn.ground, wallpaper) < 0.05,
             qPrintable(drawn.ground.name()));
    // Contrast is measured on the drawn pixels, so it holds for what is really on screen and not
    // just for the colours the widgets were given.
    QVERIFY2(drawn.contrast >= ThemeLook::MinContrast,
             qPrintable(QStringLiteral("%1 on %2: %3")
                            .arg(drawn.ink.name(), drawn.ground.name())
                            .arg(drawn.contrast)));
    // Not the theme's dial colour lightened into a grey that looks disabled:
    // the theme's text colour, which reads.
    QVERIFY2(ThemeShots::chromaDistance(drawn.ink, ThemeLook::current().text) < 0.05,
             qPrintable(drawn.ink.name() + QStringLiteral(" for ")
                        + ThemeLook::current().text.name()));
}

void TestPopups::imeiCodeShowsTheNoticeAndEndsTheDialRun()
{
    Phone p;
    SimulatedPhone::setState(SimulatedPhone::State::Imei, QStringLiteral("350000111122223"));
    QWidget desktop;
    PopupState state;
    int cancelled = 0;
    // Declared empty ahead of the hook, which captures it by reference. The hook runs during the
    // modal run, when the pointer has long been filled, and closes the popup through it.
    std::unique_ptr<zCalls> popup;
    // Becomes null when the notice is destroyed, so the test can tell "not yet shown" and
    // "deleted" from a notice that is merely hidden.
    QPointer<ZNoticeDlg> notice;
    QString numberAtNotice;
    // As the desktop does it: end the dial run, show the notice; the opener
    // destroys the dial popup once its run has returned.
    popup.reset(makeCalls(p, state, &cancelled, [&] {
        // Remembers the number at the moment the hook fires, which shows that the last hash was
        // already stored by then.
        numberAtNotice = state.dialNumber;
        popup->done(ZPopup::Rejected);
        notice = PhoneInfoNotice::showImei(p.phone, &desktop);
    }));
    popup->prepare(p.language);
    popup->start(QStringLiteral("*"));
    const bool closedItself = runModal(*popup, [&] {
        // Together with the typed "*" this makes "*#06". The notice must not appear yet, since the
        // code is complete only with the final hash.
        for (int k : {'#', '0', '6'})
            key(popup.get(), k);
        QVERIFY(!notice);
        key(popup.get(), '#');
    });
    QVERIFY(closedItself);
    QCOMPARE(numberAtNotice, QStringLiteral("*#06#"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->objectName(), QStringLiteral("z"));
    QCOMPARE(notice->timeout(), 10000);
    QCOMPARE(notice->heading(), QString());
    QCOMPARE(notice->text(), QStringLiteral("350000111122223"));
    QVERIFY(!popup->isVisible());
    // The code is never dialled.
    QVERIFY(!p.phone.calls().join(QLatin1Char(' ')).contains(QLatin1String("makeCall")));
    // Destroys the dial popup while the notice is still open. The notice was given the desktop as
    // its parent, so it does not go away with the popup.
    popup.reset();
    // The notice goes once seen.
    key(notice, PhoneKey::Center);
    // Waits for the pointer to become null, which asks for the notice to be deleted and not just
    // hidden. The wait allows for a deletion that happens later in the event loop.
    QTRY_VERIFY(!notice);
}

void TestPopups::imeiFailureGivesAnEmptyText()
{
    Phone p; // no IMEI in the phone's state: the query fails
    QCOMPARE(PhoneInfoNotice::imeiText(p.phone), QString());
    // Sets the state after the phone was created and after a first query, so the number has to be
    // looked up anew at each call.
    SimulatedPhone::setState(SimulatedPhone::State::Imei, QStringLiteral("123"));
    QCOMPARE(PhoneInfoNotice::imeiText(p.phone), QStringLiteral("123"));
}

void TestPopups::versionsText_data()
{
    QTest::addColumn<QByteArray>("baseVersion"); // "" = no file
    QTest::addColumn<QString>("baseband");
    QTest::addColumn<QString>("text");
    // Only the first line of the version file is used; "second line" must not turn up in the text.
    QTest::newRow("both") << QByteArray("AP-1.0\nsecond line\n") << "BP-7"
                          << "\nAP:\nAP-1.0\n\nBP:\nBP-7\n";
    // Without a file the AP heading is followed directly by the BP heading, with neither a value
    // nor a blank line between them.
    QTest::newRow("no version file") << QByteArray() << "BP-7" << "\nAP:\nBP:\nBP-7\n";
    // A missing baseband version is treated differently from a missing file: its value line stays,
    // but empty.
    QTest::newRow("no baseband") << QByteArray("AP-1.0") << "" << "\nAP:\nAP-1.0\n\nBP:\n\n";
}

void TestPopups::versionsText()
{
    QFETCH(QByteArray, baseVersion);
    QFETCH(QString, baseband);
    QFETCH(QString, text);
    Phone p;
    // An empty value means that the file is not created at all, so this case tests an absent file
    // and not an empty one.
    if (!baseVersion.isEmpty())
        p.writePhone(QStringLiteral("/etc/base_version.txt"), baseVersion);
    SimulatedPhone::setState(SimulatedPhone::State::Baseband, baseband);
    QCOMPARE(PhoneInfoNotice::versionsText(p.phone, p.language), text);

    QWidget desktop;
    // The notice must show exactly the text that versionsText returned above, so both ways of
    // getting it are held to the same expected value.
    QPointer<ZNoticeDlg> notice = PhoneInfoNotice::showVersions(p.phone, p.language, p.icons, &desktop);
    QCOMPARE(notice->title(), QStringLiteral("Info"));
    QCOMPARE(notice->text(), text);
    // The parent is what deletes the notice: the desktop is destroyed at the end of the test,
    // before the phone and icons declared ahead of it.
    QCOMPARE(notice->parent(), &desktop);
}

// -------------------------------------------------------- alert profile popup

void TestPopups::profileChecksTheActiveStyle_data()
{
    // Style numbers do not follow the order of the rows. Rows 0 to 4 stand for the styles 0, 3, 4,
    // 1 and 2, so a row index must not be used as a style.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("checkedRow");
    QTest::newRow("ring") << 0 << 0;
    QTest::newRow("vibrate") << 3 << 1;
    QTest::newRow("silent") << 4 << 2;
    QTest::newRow("ring and vibrate") << 1 << 3;
    QTest::newRow("vibrate then ring") << 2 << 4;
    // A style without a row leaves all rows unchecked, and the cursor then starts on the first
    // one.
    QTest::newRow("unknown style") << 9 << -1;
}

void TestPopups::profileChecksTheActiveStyle()
{
    QFETCH(int, style);
    QFETCH(int, checkedRow);
    Phone p;
    SimulatedPhone::setState(SimulatedPhone::State::AlertStyle, QString::number(style));
    PopupState state;
    zProfile popup(state, p.phone, {});
    popup.prepare(p.language);
    QCOMPARE(rowsOf(popup.listBox()),
             (QStringList{"Ring", "Vib", "Silent", "RingVib", "VibRing"}));
    QCOMPARE(popup.listBox()->getCheckedItemIndex(), checkedRow);
    // Checks each row, so a second mark beside the reported one would be noticed.
    for (int i = 0; i < zProfile::RowCount; ++i)
        QCOMPARE(popup.listBox()->itemChecked(i), i == checkedRow);
    // The cursor starts on the active style (on the first row for none).
    QCOMPARE(popup.listBox()->currentItem(), qMax(checkedRow, 0));
    QCOMPARE(popup.title(), QStringLiteral("Alert"));
}

void TestPopups::profileChoosingARowSetsItsStyle_data()
{
    // The reverse of the mapping tested above, from row to style. Both directions have to be
    // changed together when a row is added or moved.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("style");
    QTest::newRow("first, centre") << 0 << PhoneKey::Center << 0;
    QTest::newRow("second, centre") << 1 << PhoneKey::Center << 3;
    // This picks the style that is already active, as the test starts with 4. The setter is still
    // expected to be called once.
    QTest::newRow("third, centre") << 2 << PhoneKey::Center << 4;
    QTest::newRow("fourth, centre") << 3 << PhoneKey::Center << 1;
    QTest::newRow("fifth, centre") << 4 << PhoneKey::Center << 2;
    QTest::newRow("first, left soft key") << 0 << PhoneKey::SoftLeft << 0;
    QTest::newRow("fifth, left soft key") << 4 << PhoneKey::SoftLeft << 2;
}

void TestPopups::profileChoosingARowSetsItsStyle()
{
    QFETCH(int, row);
    QFETCH(int, keyCode);
    QFETCH(int, style);
    Phone p;
    SimulatedPhone::setState(SimulatedPhone::State::AlertStyle, QStringLiteral("4"));
    PopupState state;
    int cancelled = 0;
    zProfile popup(state, p.phone, PopupHooks{[&] { ++cancelled; }, {}, {}});
    popup.prepare(p.language);
    // From the active style's row, where the cursor starts.
    const int start = popup.listBox()->currentItem();
    // Style 4 is shown in row 2, and the key presses below are counted from there. A different
    // starting row would make them end on the wrong style.
    QCOMPARE(start, 2);
    QVERIFY(runModal(popup, [&] {
        // At most one of the two loops runs. For row 4 it sends Down twice, for row 0 Up twice,
        // and for row 2 neither sends a key.
        for (int i = start; i < row; ++i)
            key(popup.listBox(), PhoneKey::Down);
        for (int i = start; i > row; --i)
            key(popup.listBox(), PhoneKey::Up);
        key(popup.listBox(), keyCode);
    }));
    // Compares the complete call log, so an additional call or a repeated one fails the test as
    // well as a wrong style.
    QCOMPARE(p.phone.calls(),
             QStringList{QStringLiteral("SETUP_Utility::setActiveAlertStyle(%1)").arg(style)});
    QCOMPARE(p.phone.alertStyle(), style);
    QCOMPARE(cancelled, 1);
    QVERIFY(!popup.isVisible());
}

void TestPopups::profileClosingKeysChangeNothing_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::newRow("back 0x1046") << PhoneKey::Back;
    QTest::newRow("red 0x1031") << PhoneKey::Red;
    QTest::newRow("right soft key") << PhoneKey::SoftRight;
}

void TestPopups::profileClosingKeysChangeNothing()
{
    QFETCH(int, keyCode);
    Phone p;
    // Style 3 is row 1. Going down one row before closing puts the cursor on a different style, so
    // a closing key that wrongly took the cursor's row would change the setting.
    SimulatedPhone::setState(SimulatedPhone::State::AlertStyle, QStringLiteral("3"));
    PopupState state;
    int cancelled = 0;
    zProfile popup(state, p.phone, PopupHooks{[&] { ++cancelled; }, {}, {}});
    popup.prepare(p.language);
    // The list has the focus: the key reaches the popup through it.
    QVERIFY(runModal(popup, [&] {
        key(popup.listBox(), PhoneKey::Down);
        key(popup.listBox(), keyCode);
    }));
    QCOMPARE(p.phone.alertStyle(), 3);
    // Other calls to the phone are allowed here; just the setter must not be among them.
    for (const QString &call : p.phone.calls())
        QVERIFY2(!call.contains(QLatin1String("setActiveAlertStyle")), qPrintable(call));
    QCOMPARE(cancelled, 1);
}

// ------------------------------------------------------------- notices popup

void TestPopups::noticesRowsFollowTheFlags_data()
{
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("rows");
    // The two flags choose the rows, and the missed calls come before the messages when both are
    // set.
    QTest::newRow("missed call") << 1 << 0 << QStringList{"Missed calls"};
    QTest::newRow("message") << 0 << 1 << QStringList{"New messages"};
    QTest::newRow("both") << 1 << 1 << QStringList{"Missed calls", "New messages"};
}

void TestPopups::noticesRowsFollowTheFlags()
{
    QFETCH(int, missed);
    QFETCH(int, message);
    QFETCH(QStringList, rows);
    Phone p;
    Launcher launcher(p.phone);
    zMissed popup(p.language, missed, message, launcher, p.icons, {});
    QCOMPARE(rowsOf(popup.listBox()), rows);
    QCOMPARE(popup.title(), QStringLiteral("Notices"));
    QCOMPARE(popup.softkeyText(0), QStringLiteral("Select"));
}

void TestPopups::noticesMessages_data()
{
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("message");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");

    const QByteArray add = "addItem(int,...)";
    const QByteArray remove = "removeItem(int,int)";
    const QStringList call{"Missed calls"};
    const QStringList both{"Missed calls", "New messages"};
    // The first integer is the kind, and 3 adds the message row. The second one, 7 here, makes no
    // difference to the rows.
    QTest::newRow("add message") << 1 << 0 << add << ints({3, 7}) << both;
    // Integers after the second are ignored. The missed-call row is added last but still stands
    // above the message row.
    QTest::newRow("add with more data") << 0 << 1 << add << ints({0, 1, 99, 98})
                                        << both;
    QTest::newRow("remove message") << 1 << 1 << remove << ints({3, 3}) << call;
    // A kind other than 0 and 3 has no row, so it leaves the list as it is.
    QTest::newRow("other kind") << 1 << 0 << add << ints({5, 5}) << call;
    // The full message name has to match, including its argument list; the payload would otherwise
    // be good enough to add a message row.
    QTest::newRow("other message") << 1 << 0 << QByteArray("addItem(int)") << ints({3, 3})
                                   << call;
    // Both flags cleared: the rows stay as they were.
    QTest::newRow("remove the last") << 1 << 0 << remove << ints({0, 0}) << call;
    // A short payload is no notice (read as zeros it would add a missed call).
    QTest::newRow("empty payload") << 0 << 1 << add << QByteArray()
                                   << QStringList{"New messages"};
    QTest::newRow("one int") << 1 << 0 << add << ints({3}) << call;
    // A notice needs two complete integers, which is 8 bytes. With 7 the kind could still be read,
    // but the message has to be ignored as a whole.
    QTest::newRow("seven bytes") << 1 << 0 << add << ints({3, 0}).left(7) << call;
}

void TestPopups::noticesMessages()
{
    QFETCH(int, missed);
    QFETCH(int, message);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, rows);
    Phone p;
    Launcher launcher(p.phone);
    zMissed popup(p.language, missed, message, launcher, p.icons, {});
    // Calls the handler directly, without the bus, so the rows can be compared right away.
    popup.NotiNueva(name, data);
    QCOMPARE(rowsOf(popup.listBox()), rows);
}

void TestPopups::noticesNewKindWhileOpenAddsARow()
{
    Phone p;
    Listener server(Server); // the notification server's side
    // Created before the popup so that whatever the popup sends, from its construction on, is
    // recorded.
    QCopTest::BusSpy bus;
    QVERIFY(QCopChannel::isRegistered(Server));
    Launcher launcher(p.phone);
    zMissed popup(p.language, 1, 0, launcher, p.icons, {});
    QVERIFY(popup.isListening());
    popup.showPopup();
    QVERIFY(QCopChannel::send(Server, "addItem(int,...)", ints({3, 1})));
    // The message travels over the bus, so the row appears only after events have been processed
    // and a check right after sending would come too early.
    QTRY_COMPARE(rowsOf(popup.listBox()), (QStringList{"Missed calls", "New messages"}));
    QCOMPARE(popup.newMessageFlag(), 1);
    // Our own add, and nothing else.
    QCOMPARE(settledOn(bus, Server), QStringList{QStringLiteral("addItem(int,...) 3,1")});
    popup.hide();
}

void TestPopups::noticesChoosingTheOnlyMissedCallRow()
{
    Phone p;
    Listener server(Server);
    // Gives the launcher's channel a registered receiver for the launchApp message; what was sent
    // is then read from the spy.
    Listener launcherChannel("/AM/Launcher");
    QCopTest::BusSpy bus;
    Launcher launcher(p.phone);
    int cleared = 0;
    zMissed popup(p.language, 1, 0, launcher, p.icons, [&] { ++cleared; });
    QVERIFY(runModal(popup, [&] { key(popup.listBox(), PhoneKey::Center); }));
    QCOMPARE(settledOn(bus, "/AM/Launcher"),
             QStringList{QStringLiteral("launchApp ") + Launcher::RecentCallsId});
    // Choosing the row reports kind 0 as removed. That empties the list and closes the popup, and
    // closing reports both kinds again, which gives 0, 0 and 3.
    QCOMPARE(settledOn(bus, Server), (QStringList{Removed00, Removed00, Removed33}));
    QCOMPARE(cleared, 2); // once for the empty list, once by closing
    // Missed calls are opened with a message to the launcher, not with a shell command, unlike the
    // inbox.
    QVERIFY(p.shell.commands.isEmpty());
}

void TestPopups::noticesChoosingTheMessageRowRunsTheInbox_data()
{
    QTest::addColumn<bool>("languageFile");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("language file") << true << QStringList{"Missed calls", "New messages"};
    // Both rows then read "": the second must still open the inbox, not the
    // call list, since rows are known by their kind.
    QTest::newRow("no language file") << false << QStringList{QString(), QString()};
}

void TestPopups::noticesChoosingTheMessageRowRunsTheInbox()
{
    QFETCH(bool, languageFile);
    QFETCH(QStringList, rows);
    Phone p;
    Listener server(Server);
    QCopTest::BusSpy bus;
    Launcher launcher(p.phone);
    int cleared = 0;
    // A Language made from a file that does not exist gives empty texts, so both rows look alike
    // and cannot be told apart by what they say.
    const Language language =
        languageFile ? p.language : Language(p.root.filePath(QStringLiteral("missing")));
    zMissed popup(language, 1, 1, launcher, p.icons, [&] { ++cleared; });
    QCOMPARE(rowsOf(popup.listBox()), rows);
    // Opened without a modal run because the popup is expected to stay open after the choice;
    // runModal would end it.
    popup.showPopup();
    key(popup.listBox(), PhoneKey::Down);
    key(popup.listBox(), PhoneKey::Center);
    // The program's path lies inside the temporary root and is quoted, and the trailing "&" keeps
    // the shell from waiting for it. The recording shell just stores the command.
    QCOMPARE(p.shell.commands,
             QStringList{ShellRunner::quote(PhoneRoot::path(QStringLiteral("/ezxlocal/Orvane/usr/bin/inbox")))
                         + QStringLiteral(" &")});
    // Only the chosen kind is reported as removed, because the popup stays open with the missed
    // calls still unseen.
    QCOMPARE(settledOn(bus, Server), QStringList{Removed33});
    QCOMPARE(bus.settled().size(), 1); // nothing to the launcher
    // The missed-call row is left and the popup stays open.
    QCOMPARE(rowsOf(popup.listBox()), QStringList{rows.first()});
    QVERIFY(popup.isVisible());
    QCOMPARE(cleared, 0);
    popup.hide();
}

void TestPopups::noticesRejectTellsTheServerBothWereSeen()
{
    Phone p;
    Listener server(Server);
    QCopTest::BusSpy bus;
    Launcher launcher(p.phone);
    int cleared = 0;
    zMissed popup(p.language, 0, 1, launcher, p.icons, [&] { ++cleared; });
    QVERIFY(runModal(popup, [&] { key(popup.listBox(), PhoneKey::Back); }));
    // The popup showed nothing but a message row, yet closing it reports both kinds as removed,
    // missed calls first.
    QCOMPARE(settledOn(bus, Server), (QStringList{Removed00, Removed33}));
    QCOMPARE(cleared, 1);
    QVERIFY(p.shell.commands.isEmpty());
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included below, after the class; without it the test would not link.
QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
