/*
 * Tests that a dialog's modal run starts, ends and returns its result as expected, and that its
 * title, list and soft keys work. Each test body creates a Phone first, which points the
 * process-wide phone root at a temporary folder, and then builds dialogs from its context. Because
 * exec() blocks, most checks go through runModal, which queues the actions to run inside the
 * dialog's event loop and ends a dialog they leave open. The Phone has to outlive the dialogs,
 * since its destructor resets the shared root and main widget.
 */
#include "dialogs/MyBaseDlg.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/Clock.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/store/ZConfigCache.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using TestFiles::writeFile;

// A phone root and program folder of its own, with two languages.
struct Phone
{
    Phone() : clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)))
    {
        PhoneRoot::setRoot(root.path());
        // The cache is reached through the class, as the root is, so it is shared by the Phones
        // that successive tests create and has to start empty for each.
        ZConfigCache::clear();
        writeFile(appDir() + "languages/en-us",
                  "[COMMON]\nMENU_SELECT = Select\nMENU_BACK = Back\n[SCREEN]\nWALL = Wallpaper\n");
        writeFile(appDir() + "languages/es-es",
                  "[COMMON]\nMENU_SELECT = Elegir\nMENU_BACK = Volver\n[SCREEN]\nWALL = Fondo\n");
    }
    // Runs before the members are destroyed, so the temporary folder still exists while the global
    // state is reset.
    ~Phone()
    {
        MainScreen::setWidget(nullptr);
        PhoneRoot::setRoot(QString());
    }
    QString appDir() const { return root.path() + "/app/"; }
    // Affects dialogs built afterwards. The settings folder may not exist yet in a fresh root,
    // hence the mkpath.
    void setLanguage(const QString &name)
    {
        QDir().mkpath(QFileInfo(Settings::systemFile()).absolutePath());
        ZConfig(Settings::systemFile()).writeEntry(QStringLiteral("SYS_SYSTEM_SET"),
                                                   QStringLiteral("LanguageType"), name);
    }
    // The Language passed here is default-constructed; the frame test still expects texts from the
    // files under appDir(), picked by the stored LanguageType.
    DesktopContext context() { return {appDir(), Language(), QString(), phone, clock, icons}; }

    // Declared first, so the folder exists before the other members are built and is removed after
    // they are gone.
    QTemporaryDir root;
    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
};

// A settings dialog as the dialogs build themselves: title, list, two keys.
class ListDialog : public MyBaseDlg
{
    Q_OBJECT
public:
    explicit ListDialog(const DesktopContext &desktop) : MyBaseDlg(desktop)
    {
        setMainWidgetTitle(text(Texts::Screen::Wall));
        list = setUpList();
        list->insertItem(QStringLiteral("one"));
        list->insertItem(QStringLiteral("two"));
        connect(list, &ZListBox::returnPressed, this, [this] { ++chosen; });
        // SLOT() turns the slot names into strings, so renaming brClicked still compiles and only
        // fails at run time.
        setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(brClicked()),
                      text(Texts::Common::MenuBack), SLOT(reject()));
    }
    ZListBox *list = nullptr;
    int chosen = 0;
    int leftClicks = 0;

public slots:
    void brClicked() { ++leftClicks; }
};

// sendEvent delivers synchronously and ignores keyboard focus: when this returns, the key has been
// handled and its effects can be checked.
void sendKey(QWidget *to, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Runs the dialog, doing the actions from inside its run. False when the
// dialog was still open after them and had to be ended from outside.
bool runModal(MyBaseDlg &dialog, const std::function<void()> &actions, int *result = nullptr)
{
    bool stillOpen = false;
    // A zero timer cannot fire before an event loop runs, so the actions start inside exec()
    // below. Capturing by reference works because this frame waits there.
    QTimer::singleShot(0, &dialog, [&] {
        actions();
        if (dialog.isRunning()) {
            stillOpen = true;
            // Without this, exec() would block forever. The -1 differs from reject (0) and accept
            // (1), so callers can recognise a forced end.
            dialog.done(-1);
        }
    });
    const int r = dialog.exec();
    if (result)
        *result = r;
    return !stillOpen;
}

} // namespace

class TstDialogs : public QObject
{
    Q_OBJECT
private slots:
    void execReturnsTheResultOfDone_data();
    void execReturnsTheResultOfDone();
    void otherEventsArriveWhileOpen();
    void closingKeys_data();
    void closingKeys();
    void frameFromTheLanguageOfTheDay();
    void softKeysRunTheirSlots();
    void nestedDialogEndsOnlyItsOwnRun();
};

void TstDialogs::execReturnsTheResultOfDone_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("reject") << 0 << 0;
    QTest::newRow("accept") << 1 << 1;
    QTest::newRow("done(7)") << 2 << 7;
}

void TstDialogs::execReturnsTheResultOfDone()
{
    QFETCH(int, how);
    QFETCH(int, expected);
    Phone phone;
    MyBaseDlg dialog(phone.context());
    QCOMPARE(dialog.isRunning(), false);
    // No row expects -99, so a result that was never written cannot pass.
    int result = -99;
    QVERIFY(runModal(dialog, [&] {
        // A failing QVERIFY leaves only this lambda; runModal then ends the open dialog, so the
        // test fails instead of hanging.
        QVERIFY(dialog.isRunning());
        QVERIFY(dialog.isVisible());
        if (how == 0)
            dialog.reject();
        else if (how == 1)
            dialog.accept();
        else
            dialog.done(7);
    }, &result));
    QCOMPARE(result, expected);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.isRunning());

    // Run again: the result starts over at 0.
    QVERIFY(runModal(dialog, [&] { dialog.done(dialog.result()); }, &result));
    // The second run passes its own result() to done(), so in the done(7) row a leftover 7 would
    // show here.
    QCOMPARE(result, 0);
}

void TstDialogs::otherEventsArriveWhileOpen()
{
    Phone phone;
    MyBaseDlg dialog(phone.context());
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, &dialog, [&] {
        if (++ticks == 3)
            dialog.reject();
    });
    timer.start();
    QTimer guard;
    // Keeps a broken run from hanging. It also yields 0, so the tick count below is what shows
    // that the third tick closed the dialog.
    connect(&guard, &QTimer::timeout, &dialog, &MyBaseDlg::reject);
    guard.start(5000);
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(ticks, 3);
}

void TstDialogs::closingKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("toList");
    QTest::addColumn<bool>("closes");
    QTest::newRow("red") << PhoneKey::Red << false << true;
    QTest::newRow("back") << PhoneKey::Back << false << true;
    QTest::newRow("red at the list") << PhoneKey::Red << true << true;
    QTest::newRow("back at the list") << PhoneKey::Back << true << true;
    QTest::newRow("clear") << PhoneKey::Clear << false << false;
    QTest::newRow("centre at the list") << PhoneKey::Center << true << false;
    QTest::newRow("down at the list") << PhoneKey::Down << true << false;
}

void TstDialogs::closingKeys()
{
    QFETCH(int, code);
    QFETCH(bool, toList);
    QFETCH(bool, closes);
    Phone phone;
    ListDialog dialog(phone.context());
    int result = -99;
    const bool closed = runModal(dialog, [&] {
        // The cast gives both branches a common type, as ZListBox and ListDialog pointers do not
        // convert to each other.
        sendKey(toList ? static_cast<QWidget *>(dialog.list) : &dialog, code);
    }, &result);
    QCOMPARE(closed, closes);
    // Closing keys act as reject, giving 0; for the others the dialog stays open and runModal ends
    // it with -1.
    QCOMPARE(result, closes ? 0 : -1);
    if (code == PhoneKey::Center)
        QCOMPARE(dialog.chosen, 1);
    if (code == PhoneKey::Down)
        QCOMPARE(dialog.list->currentItem(), 1);
}

void TstDialogs::frameFromTheLanguageOfTheDay()
{
    Phone phone;
    {
        ListDialog dialog(phone.context());
        QCOMPARE(dialog.getMainWidgetTitle(), QStringLiteral("Wallpaper"));
        QCOMPARE(dialog.getContentWidget(), dialog.list);
        QCOMPARE(dialog.list->width(), 240);
        QCOMPARE(dialog.list->format(), QStringLiteral("%I%M"));
        QCOMPARE(dialog.getSoftKey()->text(ZSoftKey::LEFT), QStringLiteral("Select"));
        QCOMPARE(dialog.getSoftKey()->text(ZSoftKey::RIGHT), QStringLiteral("Back"));
        QCOMPARE(dialog.getSoftKey()->layoutName(), QStringLiteral("CST_2A"));
    }
    // The next dialog speaks the language the phone has now; a language
    // without a file falls back to en-us.
    phone.setLanguage(QStringLiteral("es-es"));
    {
        ListDialog dialog(phone.context());
        QCOMPARE(dialog.getMainWidgetTitle(), QStringLiteral("Fondo"));
        QCOMPARE(dialog.getSoftKey()->text(ZSoftKey::RIGHT), QStringLiteral("Volver"));
    }
    phone.setLanguage(QStringLiteral("xx-xx"));
    ListDialog dialog(phone.context());
    // A leftover Spanish text would read "Fondo", so this also shows that the previous language
    // was dropped.
    QCOMPARE(dialog.getMainWidgetTitle(), QStringLiteral("Wallpaper"));
}

void TstDialogs::softKeysRunTheirSlots()
{
    Phone phone;
    ListDialog dialog(phone.context());
    int result = -99;
    // The soft keys reach the bar whichever widget of the dialog has the keyboard.
    QVERIFY(runModal(dialog, [&] {
        // Qt reports no focus widget until a window of the application is active, so the focus
        // check has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.list);
        sendKey(dialog.list, PhoneKey::SoftLeft);
        QCOMPARE(dialog.leftClicks, 1);
        QVERIFY(dialog.isRunning());
        sendKey(dialog.list, PhoneKey::SoftRight);
    }, &result));
    QCOMPARE(result, 0);
}

void TstDialogs::nestedDialogEndsOnlyItsOwnRun()
{
    Phone phone;
    MyBaseDlg outer(phone.context());
    bool outerRanOn = false;
    int innerResult = -99;
    QVERIFY(runModal(outer, [&] {
        // Lives inside the outer dialog's timer callback, so its exec() nests in the outer one and
        // it is destroyed before the outer run ends.
        MyBaseDlg inner(phone.context());
        QVERIFY(runModal(inner, [&] {
            QVERIFY(outer.isRunning());
            inner.accept();
        }, &innerResult));
        // Back in the outer run, which the inner one's end did not touch.
        outerRanOn = outer.isRunning() && outer.isVisible();
        outer.reject();
    }));
    QCOMPARE(innerResult, 1);
    QVERIFY(outerRanOn);
    // The inner run gave 1 and the outer gives 0, so a result passed to the wrong dialog would be
    // noticed.
    QCOMPARE(outer.result(), 0);
}

// Supplies a main() with the QApplication that widgets need; the moc include follows because
// Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
