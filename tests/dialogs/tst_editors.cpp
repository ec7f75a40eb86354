// The screen options editor and the programs and buttons editor, driven by
// their keys, and the desktop that opens them.
#include "../app/DesktopFixture.h"
#include "platform/widgets/ZImage.h"
#include "TestFiles.h"
#include "ThemeShots.h"

#include "dialogs/EditorState.h"
#include "dialogs/ZScreen.h"
#include "dialogs/ZSettings.h"
#include "dialogs/ZWall.h"
#include "dialogs/myListBox.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZMessageDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZSingleSelectDlg.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"

#include <QTimer>

#include <functional>

namespace {

const QString Missing = QStringLiteral("<missing>");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestFiles::writeFile;

// The window that takes a key press now, as a person's press would reach it.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The newest visible popup of ours sits on top.
        if (qobject_cast<ZPopup *>(w) && w->isVisible())
            return w->focusWidget() ? w->focusWidget() : w;
    }
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    return QApplication::focusWidget();
}

void press(int code)
{
    QWidget *target = keyTarget();
    QVERIFY2(target, "no window takes keys");
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

template <class W>
W *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *match = qobject_cast<W *>(w); match && match->isVisible())
            return match;
    }
    return nullptr;
}

// Steps run in order from a timer, each once its window is up, so they go on
// inside the nested loops of the dialogs and popups they open. Whatever is
// still open when the steps run out (or stall) is closed, and the test fails.
class Script : public QObject
{
public:
    using Ready = std::function<bool()>;

    Script()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(2);
    }
    ~Script() override { closeEverything(); }

    Script &when(Ready ready, std::function<void()> act)
    {
        m_steps.append({std::move(ready), std::move(act)});
        return *this;
    }
    template <class W>
    Script &inside(std::function<void(W *)> act)
    {
        return when([] { return shown<W>() != nullptr; }, [act] { act(shown<W>()); });
    }
    Script &keys(std::initializer_list<int> codes)
    {
        const QList<int> list(codes);
        return when([] { return true; }, [list] {
            for (int code : list)
                press(code);
        });
    }

    bool finished() const
    {
        return m_steps.isEmpty() && !m_starting && m_running.isEmpty() && !m_stalled;
    }

private:
    struct Step
    {
        Ready ready;
        std::function<void()> act;
    };

    // Each action runs from a timer of its own: one that opens a popup or a
    // dialog waits in its loop while the next steps go on there. Until an
    // action has opened a window (or ended), the next step waits: an action
    // that lets pending events run must not find its successor done.
    void tick()
    {
        if (m_steps.isEmpty() || m_starting)
            return;
        if (!m_running.isEmpty() && topWindow() == m_running.last())
            return;
        if (!m_steps.first().ready()) {
            // A window that never comes: give up rather than hang.
            if (++m_waits > 2500) {
                m_stalled = true;
                m_steps.clear();
                closeEverything();
            }
            return;
        }
        m_waits = 0;
        m_starting = true;
        QTimer::singleShot(0, this, [this, act = m_steps.takeFirst().act] {
            m_starting = false;
            m_running.append(topWindow());
            act();
            m_running.removeLast();
        });
    }

    static QWidget *topWindow()
    {
        QWidget *target = keyTarget();
        return target ? target->window() : nullptr;
    }

    static void closeEverything()
    {
        for (int round = 0; round < 5; ++round) {
            if (auto *popup = shown<ZPopup>())
                popup->done(-1);
            else if (auto *dialog = shown<MyBaseDlg>())
                dialog->done(-1);
        }
    }

    QTimer m_timer;
    QList<Step> m_steps;
    int m_waits = 0;
    bool m_starting = false;
    // The window in front as each running action started, innermost last.
    QList<QPointer<QWidget>> m_running;
    bool m_stalled = false;
};

// The desktop's files, the shipped languages, and the editors' context,
// without a desktop unless a test starts one.
struct Editors : DesktopFixture
{
    Editors() { EditorState::process() = EditorState(); }

    DesktopContext context() { return {appDir(), Language(), QString(), phone, clock, icons}; }
    QString read(const QString &group, const QString &key, const QString &fallback = Missing)
    {
        return ZConfig(settingsPath(), false).readEntry(group, key, fallback);
    }
    QString text(const QString &group, const QString &key)
    {
        return Language(appDir() + "languages/en-us").text(group, key);
    }

    // Program k: "P<k>", exec "{id-<k>}", icon "icon<k>".
    void programs(int n)
    {
        ZConfig settings(settingsPath());
        for (int k = 1; k <= n; ++k) {
            settings.writeEntry("PROGRAMS", ProgramKey::name(k), QStringLiteral("P%1").arg(k));
            settings.writeEntry("PROGRAMS", ProgramKey::exec(k), QStringLiteral("{id-%1}").arg(k));
            settings.writeEntry("PROGRAMS", ProgramKey::icon(k), QStringLiteral("icon%1").arg(k));
        }
        settings.writeEntry("AM", "Icons", n);
    }
    QStringList programExecs()
    {
        const ZConfig settings(settingsPath(), false);
        QStringList execs;
        const int n = settings.readNumEntry("AM", "Icons", 0);
        for (int k = 1; k <= n; ++k)
            execs << settings.readEntry("PROGRAMS", ProgramKey::exec(k), Missing);
        return execs;
    }
    void buttons()
    {
        ZConfig settings(settingsPath());
        for (int k = 1; k <= 8; ++k) {
            settings.writeEntry("BUTTONS", ProgramKey::name(k), QStringLiteral("B%1").arg(k));
            settings.writeEntry("BUTTONS", ProgramKey::exec(k), QStringLiteral("{b-%1}").arg(k));
            settings.writeEntry("BUTTONS", ProgramKey::icon(k), QStringLiteral("b%1").arg(k));
        }
    }
    // Offered: Zeta, Alpha (an action), Beta (icon beside it); not offered:
    // a folder and an application without a big icon.
    void registry()
    {
        writeFile(Settings::registryFile(),
                  "[app-zeta]\nName = Zeta\nType = 2\nBigIcon = zeta_big\nDirectory = /usr/zeta\n"
                  "[folder-x]\nName = Folder\nType = 1\nBigIcon = folder_big\n"
                  "[act-alpha]\nName = Alpha\nType = 4\nBigIcon = alpha_big\n"
                  "[app-nobig]\nName = Nobig\nType = 2\nDirectory = /usr/nobig\n"
                  "[app-beta]\nName = Beta\nType = 2\nBigIcon = icons/beta.png\n"
                  "Directory = ../../usr/beta\n");
    }

    RES_ICON_Reader icons;
};

int rowOf(const ZListBox *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->text(i) == text)
            return i;
    }
    return -1;
}

QStringList rowTexts(const ZListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->text(i);
    return texts;
}

QStringList shownRows(const QStringList &keys, Editors &f, const QString &group = "SCREEN")
{
    QStringList texts;
    for (const QString &key : keys)
        texts << f.text(group, key);
    return texts;
}

const QStringList MainKeys{"SKIN", "WALL", "ICONBAR", "BUTTONS", "MENU",
                           "SYSINFO", "NOTES", "DATE", "CLOCK"};
const QStringList IconBarKeys{"SHORTCUT", "BARSTYLE", "BARPOSITION", "ICONTEXT", "CENTERKEY"};

// Where the rows of a dialog's list are on its screen, those wholly shown.
QList<QRect> rowBoxes(const ZListBox *list)
{
    QList<QRect> boxes;
    int top = list->mapTo(list->window(), QPoint(0, 0)).y();
    const int bottom = top + list->height();
    for (int i = 0; i < list->count() && top + list->item(i)->height() <= bottom; ++i) {
        boxes << QRect(0, top, list->width(), list->item(i)->height());
        top += list->item(i)->height();
    }
    return boxes;
}

// Beside a row's text, where nothing is drawn: its right end, clear of the
// separator line and the scroll bar.
QRect groundOf(const QRect &row)
{
    return QRect(196, row.top() + 4, 32, row.height() - 8);
}

QRect textOf(const QRect &row)
{
    return QRect(0, row.top() + 2, 190, row.height() - 4);
}

} // namespace

class TstEditors : public QObject
{
    Q_OBJECT
private slots:
    void popupPreselection_data();
    void popupPreselection();
    void popupWritesItsValue_data();
    void popupWritesItsValue();
    void cancelledPopupWritesNothing();
    void popupSoftKeysSpeakTheLanguage();
    void backFromTheSubList_data();
    void backFromTheSubList();
    void leavingAChooserKeepsTheRow_data();
    void leavingAChooserKeepsTheRow();

    void deleteProgram_data();
    void deleteProgram();
    void deleteWorksWhateverLiesAtTheCopy();
    void addAppendsAfterTheLast();
    void programsAreThoseStored_data();
    void programsAreThoseStored();
    void reorder_data();
    void reorder();
    void buttonGetsAnApplication();

    void desktopFollowsTheEditor();
    void themeSetupRefreshesMenuIcons();
    void dialogsWearTheTheme_data();
    void dialogsWearTheTheme();
    void themeOwnDialogPictureIsShown();
    void openEditorFollowsAThemeChange();
};

// Which row starts checked for a stored value, and the popup's title.
void TstEditors::popupPreselection_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("checked");

    QTest::newRow("menu 2: none") << 0 << 4 << "Menu" << "2" << "MENU" << -1;
    QTest::newRow("menu 1") << 0 << 4 << "Menu" << "1" << "MENU" << 1;
    QTest::newRow("menu missing") << 0 << 4 << "Menu" << Missing << "MENU" << 0;
    QTest::newRow("system info Yes") << 0 << 5 << "SysInfo" << "Yes" << "SYSINFO" << 0;
    QTest::newRow("system info yes: hide") << 0 << 5 << "SysInfo" << "yes" << "SYSINFO" << 1;
    QTest::newRow("notes missing: hide") << 0 << 6 << "Notes" << Missing << "NOTES" << 1;
    QTest::newRow("date No") << 0 << 7 << "Date" << "No" << "DATE" << 1;
    QTest::newRow("clock Digital") << 0 << 8 << "Clock" << "Digital" << "CLOCK" << 1;
    QTest::newRow("clock missing: hidden") << 0 << 8 << "Clock" << Missing << "CLOCK" << 2;
    QTest::newRow("clock analog: none") << 0 << 8 << "Clock" << "analog" << "CLOCK" << -1;
    QTest::newRow("bar style 2") << 1 << 1 << "BarStyle" << "2" << "BARPSTYLE" << 2;
    QTest::newRow("bar style missing") << 1 << 1 << "BarStyle" << Missing << "BARPSTYLE" << 0;
    QTest::newRow("position Right") << 1 << 2 << "BarPosition" << "Right" << "BARPOSITION" << 3;
    // As the desktop lays it out: an unknown position is Up, any case names its row.
    QTest::newRow("position Top: Up") << 1 << 2 << "BarPosition" << "Top" << "BARPOSITION" << 0;
    QTest::newRow("position left: Left") << 1 << 2 << "BarPosition" << "left" << "BARPOSITION" << 2;
    QTest::newRow("icon text Yes") << 1 << 3 << "IconText" << "Yes" << "ICONTEXT" << 0;
    QTest::newRow("centre key missing: 1") << 1 << 4 << "CenterKey" << Missing << "CENTERKEY" << 1;
    QTest::newRow("centre key 0") << 1 << 4 << "CenterKey" << "0" << "CENTERKEY" << 0;
    QTest::newRow("centre key 1") << 1 << 4 << "CenterKey" << "1" << "CENTERKEY" << 1;
}

void TstEditors::popupPreselection()
{
    QFETCH(int, level);
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, title);
    QFETCH(int, checked);
    Editors f;
    f.am("Walltype", "Default");
    if (stored != Missing)
        f.am(key, stored);
    const QByteArray before = bytesOf(f.settingsPath());
    ZScreen screen(f.context());
    if (level == 1) {
        screen.listBox()->setCurrentItem(ZScreen::IconBar);
        screen.brClicked();
    }
    screen.listBox()->setCurrentItem(row);

    int seen = -2;
    QString seenTitle;
    Script script;
    script.inside<ZSingleSelectDlg>([&](ZSingleSelectDlg *popup) {
        seen = popup->getCheckedItemIndex();
        seenTitle = popup->title();
        // The cursor starts on the checked row.
        if (seen >= 0)
            QCOMPARE(popup->getListBox()->currentItem(), seen);
        press(PhoneKey::SoftRight);
    });
    screen.brClicked();
    QVERIFY(script.finished());
    QCOMPARE(seen, checked);
    QCOMPARE(seenTitle, f.text("SCREEN", title));
    QCOMPARE(bytesOf(f.settingsPath()), before);
}

// Choosing row `pick` (centre key) writes the row's value, whatever the row reads.
void TstEditors::popupWritesItsValue_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");

    QTest::newRow("menu plus") << 0 << 4 << 1 << "Menu" << "1";
    QTest::newRow("system info show") << 0 << 5 << 0 << "SysInfo" << "Yes";
    QTest::newRow("notes hide") << 0 << 6 << 1 << "Notes" << "No";
    QTest::newRow("date show") << 0 << 7 << 0 << "Date" << "Yes";
    QTest::newRow("clock analog") << 0 << 8 << 0 << "Clock" << "Analog";
    QTest::newRow("clock hidden") << 0 << 8 << 2 << "Clock" << "No";
    QTest::newRow("bar style fixed") << 1 << 1 << 2 << "BarStyle" << "2";
    QTest::newRow("position down") << 1 << 2 << 1 << "BarPosition" << "Down";
    QTest::newRow("position left") << 1 << 2 << 2 << "BarPosition" << "Left";
    QTest::newRow("icon text hide") << 1 << 3 << 1 << "IconText" << "No";
    QTest::newRow("centre key selects") << 1 << 4 << 1 << "CenterKey" << "1";
}

void TstEditors::popupWritesItsValue()
{
    QFETCH(int, level);
    QFETCH(int, row);
    QFETCH(int, pick);
    QFETCH(QString, key);
    QFETCH(QString, written);
    Editors f;
    // Without translations of LEFT and RIGHT the rows read "Left" and "Right".
    QByteArray language = bytesOf(f.appDir() + "languages/en-us");
    language.replace("\nLEFT = Left\n", "\n").replace("\nRIGHT = Right\n", "\n");
    writeFile(f.appDir() + "languages/en-us", language);
    f.am("Menu", "0");
    ZScreen screen(f.context());
    if (level == 1) {
        screen.listBox()->setCurrentItem(ZScreen::IconBar);
        screen.brClicked();
    }
    screen.listBox()->setCurrentItem(row);

    QStringList rows;
    Script script;
    script.inside<ZSingleSelectDlg>([&](ZSingleSelectDlg *popup) {
        rows = rowTexts(popup->getListBox());
        popup->getListBox()->setCurrentItem(pick);
        press(PhoneKey::Center);
    });
    screen.brClicked();
    QVERIFY(script.finished());
    QCOMPARE(f.read("AM", key), written);
    if (key == "BarPosition")
        QCOMPARE(rows, QStringList({f.text("SCREEN", "UP"), f.text("SCREEN", "DOWN"), "Left", "Right"}));
    // The editor stays on its list.
    QCOMPARE(screen.listBox()->count(), level == 1 ? 5 : 9);
}

void TstEditors::cancelledPopupWritesNothing()
{
    Editors f;
    f.am("Clock", "Digital");
    const QByteArray before = bytesOf(f.settingsPath());
    ZScreen screen(f.context());
    screen.listBox()->setCurrentItem(ZScreen::Clock);
    Script script;
    script.inside<ZSingleSelectDlg>([](ZSingleSelectDlg *popup) {
        popup->getListBox()->setCurrentItem(0);
        press(PhoneKey::Down);
        press(PhoneKey::Red);
    });
    screen.brClicked();
    QVERIFY(script.finished());
    QCOMPARE(bytesOf(f.settingsPath()), before);
}

// The platform's choice popup has the soft keys of the phone's language.
void TstEditors::popupSoftKeysSpeakTheLanguage()
{
    Editors f;
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
        .writeEntry("SYS_SYSTEM_SET", "LanguageType", "es-es");
    const Language spanish(f.appDir() + "languages/es-es");
    ZScreen screen(f.context());
    screen.listBox()->setCurrentItem(ZScreen::Clock);
    QStringList keys;
    Script script;
    script.inside<ZSingleSelectDlg>([&](ZSingleSelectDlg *popup) {
        keys << popup->softkeyText(0) << popup->softkeyText(1);
        press(PhoneKey::Red);
    });
    screen.brClicked();
    QVERIFY(script.finished());
    QCOMPARE(keys, QStringList({spanish.text("COMMON", "MENU_SELECT"),
                                spanish.text("COMMON", "MENU_CANCEL")}));
    QVERIFY(keys.first() != QLatin1String("Select"));
}

// The right soft key, the red key and the back key step back from the
// icon-bar list to the main list, and close the editor from there.
void TstEditors::backFromTheSubList_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("right soft key") << PhoneKey::SoftRight;
    QTest::newRow("red") << PhoneKey::Red;
    QTest::newRow("back") << PhoneKey::Back;
}

void TstEditors::backFromTheSubList()
{
    QFETCH(int, code);
    Editors f;
    EditorState::process().screenListLevel = 1;
    ZScreen screen(f.context());
    // Every editor starts on the main list.
    QCOMPARE(rowTexts(screen.listBox()), shownRows(MainKeys, f));
    QCOMPARE(screen.getMainWidgetTitle(), f.text("SCREEN", "SCREEN"));

    QStringList subList;
    QStringList afterBack;
    int rowAfterBack = -1;
    bool openAfterBack = false;
    Script script;
    script.keys({PhoneKey::Down, PhoneKey::Down, PhoneKey::Center})
        .when([] { return true; }, [&] {
            subList = rowTexts(screen.listBox());
            press(code);
            afterBack = rowTexts(screen.listBox());
            rowAfterBack = screen.listBox()->currentItem();
            openAfterBack = screen.isRunning();
            press(code);
        });
    QCOMPARE(screen.exec(), int(MyBaseDlg::Rejected));
    QVERIFY(script.finished());
    QCOMPARE(subList, shownRows(IconBarKeys, f));
    QCOMPARE(afterBack, shownRows(MainKeys, f));
    // On the icon-bar row, where the sub-list was opened (not on the theme row).
    QCOMPARE(rowAfterBack, int(ZScreen::IconBar));
    QVERIFY(openAfterBack);
    QCOMPARE(EditorState::process().screenListLevel, 0);
}

// Leaving a chooser without choosing puts the cursor back on the row it was
// opened from: a button, or the program highlighted when Add was chosen.
void TstEditors::leavingAChooserKeepsTheRow_data()
{
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("leave");
    QTest::newRow("button 6, right soft key") << true << 5 << PhoneKey::SoftRight;
    QTest::newRow("program 4, right soft key") << false << 3 << PhoneKey::SoftRight;
}

void TstEditors::leavingAChooserKeepsTheRow()
{
    QFETCH(bool, buttons);
    QFETCH(int, row);
    QFETCH(int, leave);
    Editors f;
    f.programs(6);
    f.buttons();
    f.registry();
    EditorState::process().settingsTarget =
        buttons ? EditorState::Target::Botones : EditorState::Target::Teclas;
    ZSettings editor(f.context());
    editor.listBox()->setCurrentItem(row);
    const QByteArray before = bytesOf(f.settingsPath());
    QStringList chooser;
    int rowAfter = -1;
    Script script;
    script.keys(buttons ? std::initializer_list<int>{PhoneKey::Center}
                        : std::initializer_list<int>{PhoneKey::SoftLeft, PhoneKey::Center})
        .when([] { return true; }, [&] {
            chooser = rowTexts(editor.listBox());
            press(leave);
            rowAfter = editor.listBox()->currentItem();
        })
        .keys({PhoneKey::Red});
    editor.exec();
    QVERIFY(script.finished());
    QCOMPARE(chooser, QStringList({"Alpha", "Beta", "Zeta"}));
    QCOMPARE(rowAfter, row);
    QCOMPARE(bytesOf(f.settingsPath()), before);
}

// Delete through the options menu: the highlighted program goes, the ones
// after it move up; the icon bar keeps five.
void TstEditors::deleteProgram_data()
{
    QTest::addColumn<int>("programs");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("third of six") << 6 << 2
                                  << QStringList{"{id-1}", "{id-2}", "{id-4}", "{id-5}", "{id-6}"};
    QTest::newRow("no current row: the last") << 6 << -1
                                  << QStringList{"{id-1}", "{id-2}", "{id-3}", "{id-4}", "{id-5}"};
    QTest::newRow("first of seven") << 7 << 0
                                  << QStringList{"{id-2}", "{id-3}", "{id-4}", "{id-5}", "{id-6}",
                                                 "{id-7}"};
    QTest::newRow("five stay") << 5 << 1
                               << QStringList{"{id-1}", "{id-2}", "{id-3}", "{id-4}", "{id-5}"};
}

void TstEditors::deleteProgram()
{
    QFETCH(int, programs);
    QFETCH(int, current);
    QFETCH(QStringList, left);
    Editors f;
    f.programs(programs);
    const QByteArray before = bytesOf(f.settingsPath());
    EditorState::process().settingsTarget = EditorState::Target::Teclas;
    ZSettings editor(f.context());
    myListBox *list = editor.listBox();
    QCOMPARE(list->count(), programs);
    if (current < 0) {
        // Rows put back without a cursor.
        QList<ZListBoxItem *> rows;
        while (list->count() > 0)
            rows << list->takeItem(0);
        for (ZListBoxItem *row : rows)
            list->insertItem(row, -1, false);
        QCOMPARE(list->currentItem(), -1);
    } else {
        list->setCurrentItem(current);
    }

    QString caption;
    Script script;
    script.keys({PhoneKey::SoftLeft})
        .inside<ZOptionsMenu>([](ZOptionsMenu *menu) {
            QCOMPARE(menu->count(), 3);
            press(PhoneKey::Down);
            press(PhoneKey::Center);
        });
    if (programs <= 5) {
        script.inside<ZMessageDlg>([&](ZMessageDlg *message) {
            caption = message->caption();
            press(PhoneKey::Red);
        });
    }
    script.keys({PhoneKey::Red});
    editor.exec();
    QVERIFY(script.finished());
    QCOMPARE(f.programExecs(), left);
    QCOMPARE(rowTexts(list).size(), left.size());
    QVERIFY(!QFileInfo::exists(Settings::settingsCopyPath()));
    if (programs <= 5) {
        QCOMPARE(caption, f.text("SETTINGS", "ERROR1"));
        QCOMPARE(bytesOf(f.settingsPath()), before);
        return;
    }
    QCOMPARE(f.read("AM", "Icons"), QString::number(programs - 1));
    QCOMPARE(f.read("PROGRAMS", ProgramKey::exec(programs)), Missing);
    QCOMPARE(f.read("PROGRAMS", ProgramKey::name(programs)), Missing);
    // Names and icons move with their programs.
    const int moved = int(left.indexOf("{id-5}"));
    QCOMPARE(f.read("PROGRAMS", ProgramKey::name(moved + 1)), QStringLiteral("P5"));
    QCOMPARE(f.read("PROGRAMS", ProgramKey::icon(moved + 1)), QStringLiteral("icon5"));
}

// Whatever lies at the copy's name, the program goes: a folder there is left
// alone, a link is replaced, never written through.
void TstEditors::deleteWorksWhateverLiesAtTheCopy()
{
    Editors f;
    f.programs(7);
    QVERIFY(QDir().mkpath(Settings::settingsCopyPath()));
    EditorState::process().settingsTarget = EditorState::Target::Teclas;
    {
        ZSettings editor(f.context());
        editor.listBox()->setCurrentItem(0);
        editor.BorrarApp();
        QCOMPARE(editor.listBox()->count(), 6);
    }
    QCOMPARE(f.programExecs().size(), 6);
    QCOMPARE(f.programExecs().first(), QStringLiteral("{id-2}"));
    QVERIFY(QFileInfo(Settings::settingsCopyPath()).isDir());

    QVERIFY(QDir(Settings::settingsCopyPath()).removeRecursively());
    const QString outside = f.root.path() + "/outside.txt";
    writeFile(outside, "keep me");
    QVERIFY(QFile::link(outside, Settings::settingsCopyPath()));
    ZSettings editor(f.context());
    editor.listBox()->setCurrentItem(0);
    editor.BorrarApp();
    QCOMPARE(f.programExecs().size(), 5);
    QCOMPARE(f.programExecs().first(), QStringLiteral("{id-3}"));
    QCOMPARE(bytesOf(outside), QByteArray("keep me"));
    QVERIFY(!QFileInfo(Settings::settingsCopyPath()).isSymLink());
}

// The chooser offers named applications and actions with a big icon, sorted;
// the chosen one goes after the last program whatever row was highlighted.
void TstEditors::addAppendsAfterTheLast()
{
    Editors f;
    f.programs(6);
    f.registry();
    // A translated name is shown, the registry's name is stored.
    writeFile(f.appDir() + "languages/en-us",
              bytesOf(f.appDir() + "languages/en-us") + "\n[TRANSLATE]\nBeta = Beta Browser\n");
    EditorState::process().settingsTarget = EditorState::Target::Teclas;
    ZSettings editor(f.context());
    editor.listBox()->setCurrentItem(1);

    QStringList offered;
    QString leftKey;
    Script script;
    script.keys({PhoneKey::SoftLeft, PhoneKey::Center})
        .when([] { return true; }, [&] {
            offered = rowTexts(editor.listBox());
            leftKey = editor.getSoftKey()->text(ZSoftKey::LEFT);
            editor.listBox()->setCurrentItem(rowOf(editor.listBox(), "Beta Browser"));
            press(PhoneKey::Center);
        })
        .keys({PhoneKey::Red});
    editor.exec();
    QVERIFY(script.finished());
    QCOMPARE(offered, QStringList({"Alpha", "Beta Browser", "Zeta"}));
    QCOMPARE(leftKey, f.text("COMMON", "MENU_SELECT"));
    QCOMPARE(f.read("AM", "Icons"), QStringLiteral("7"));
    QCOMPARE(f.read("PROGRAMS", "Exec7"), QStringLiteral("{app-beta}"));
    QCOMPARE(f.read("PROGRAMS", "Program7"), QStringLiteral("Beta"));
    QCOMPARE(f.read("PROGRAMS", "Icon7"), QStringLiteral("/usr/beta/icons/beta.png"));
    QCOMPARE(f.programExecs().mid(0, 6), QStringList({"{id-1}", "{id-2}", "{id-3}", "{id-4}",
                                                      "{id-5}", "{id-6}"}));
    QCOMPARE(EditorState::process().settingsMode, EditorState::Mode::Browser);
    QCOMPARE(editor.listBox()->count(), 7);
    QCOMPARE(editor.listBox()->text(6), QStringLiteral("Beta Browser"));
}

// AM/Icons that is no count of the stored programs: the editor lists the
// programs that are stored (no more than AM/Icons when it is a number), and
// an added one goes after the last one stored, over no program.
void TstEditors::programsAreThoseStored_data()
{
    QTest::addColumn<QString>("icons");
    QTest::addColumn<int>("listed");
    QTest::newRow("not a number") << "abc" << 5;
    QTest::newRow("trailing junk") << "5x" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("negative") << "-3" << 5;
    QTest::newRow("more than stored") << "8" << 5;
    QTest::newRow("huge") << "100000" << 5;
    QTest::newRow("largest int") << "2147483647" << 5;
    QTest::newRow("fewer than stored") << "3" << 3;
}

void TstEditors::programsAreThoseStored()
{
    QFETCH(QString, icons);
    QFETCH(int, listed);
    Editors f;
    f.programs(5);
    f.am("Icons", icons);
    f.registry();
    EditorState::process().settingsTarget = EditorState::Target::Teclas;
    ZSettings editor(f.context());
    QStringList shown;
    for (int k = 1; k <= listed; ++k)
        shown << QStringLiteral("P%1").arg(k);
    QCOMPARE(rowTexts(editor.listBox()), shown);

    Script script;
    script.keys({PhoneKey::SoftLeft, PhoneKey::Center})
        .when([] { return true; }, [&] {
            editor.listBox()->setCurrentItem(rowOf(editor.listBox(), "Zeta"));
            press(PhoneKey::Center);
        })
        .keys({PhoneKey::Red});
    editor.exec();
    QVERIFY(script.finished());
    const int added = 6;
    QCOMPARE(f.read("AM", "Icons"), QString::number(added));
    QCOMPARE(f.read("PROGRAMS", ProgramKey::exec(added)), QStringLiteral("{app-zeta}"));
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(f.read("PROGRAMS", ProgramKey::exec(k)), QStringLiteral("{id-%1}").arg(k));
        QCOMPARE(f.read("PROGRAMS", ProgramKey::name(k)), QStringLiteral("P%1").arg(k));
    }
    QCOMPARE(ZConfig(f.settingsPath(), false).readEntry("PROGRAMS", "Exec-2", Missing), Missing);
}

// Reorder from the menu: pick a row up, carry it, put it down; the right key
// saves the order shown, the red key leaves without saving.
void TstEditors::reorder_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("leave");
    QTest::addColumn<QStringList>("order");

    const QStringList unchanged{"{id-1}", "{id-2}", "{id-3}", "{id-4}", "{id-5}", "{id-6}"};
    QTest::newRow("up on the first") << 0 << QList<int>{PhoneKey::Up} << PhoneKey::SoftRight
                                     << unchanged;
    QTest::newRow("down on the last") << 5 << QList<int>{PhoneKey::Down} << PhoneKey::SoftRight
                                      << unchanged;
    QTest::newRow("first down twice")
        << 0 << QList<int>{PhoneKey::Down, PhoneKey::Down} << PhoneKey::SoftRight
        << QStringList{"{id-2}", "{id-3}", "{id-1}", "{id-4}", "{id-5}", "{id-6}"};
    QTest::newRow("third down once")
        << 2 << QList<int>{PhoneKey::Down} << PhoneKey::SoftRight
        << QStringList{"{id-1}", "{id-2}", "{id-4}", "{id-3}", "{id-5}", "{id-6}"};
    QTest::newRow("last up, red loses it")
        << 5 << QList<int>{PhoneKey::Up} << PhoneKey::Red << unchanged;
}

void TstEditors::reorder()
{
    QFETCH(int, start);
    QFETCH(QList<int>, moves);
    QFETCH(int, leave);
    QFETCH(QStringList, order);
    Editors f;
    f.programs(6);
    // Every name is shown translated; the phone's own lines end in blanks.
    QByteArray translations = "\n[TRANSLATE]\n";
    for (int k = 1; k <= 6; ++k)
        translations += "P" + QByteArray::number(k) + " = Shown " + QByteArray::number(k) + "\n";
    writeFile(f.appDir() + "languages/en-us", bytesOf(f.appDir() + "languages/en-us") + translations);
    writeFile(f.settingsPath(), bytesOf(f.settingsPath()).replace("\n", "  \n"));
    const QList<QByteArray> linesBefore = bytesOf(f.settingsPath()).split('\n');
    EditorState::process().settingsTarget = EditorState::Target::Teclas;
    ZSettings editor(f.context());
    myListBox *list = editor.listBox();
    QCOMPARE(list->text(0), QStringLiteral("Shown 1"));

    QString releaseKey;
    QString doneKey;
    int carried = -1;
    Script script;
    script.keys({PhoneKey::SoftLeft})
        .inside<ZOptionsMenu>([](ZOptionsMenu *) {
            press(PhoneKey::Down);
            press(PhoneKey::Down);
            press(PhoneKey::Center);
        })
        .when([] { return true; }, [&] {
            doneKey = editor.getSoftKey()->text(ZSoftKey::RIGHT);
            list->setCurrentItem(start);
            press(PhoneKey::Center);
            releaseKey = editor.getSoftKey()->text(ZSoftKey::LEFT);
            for (int key : moves)
                press(key);
            carried = list->currentItem();
            press(PhoneKey::SoftLeft); // put down
            press(leave);
        });
    if (leave == PhoneKey::SoftRight)
        script.keys({PhoneKey::SoftRight});
    editor.exec();
    QVERIFY(script.finished());
    QCOMPARE(doneKey, f.text("SETTINGS", "DONE"));
    QCOMPARE(releaseKey, f.text("SETTINGS", "RELEASE"));
    QCOMPARE(list->text(carried).isEmpty(), false);
    QCOMPARE(f.programExecs(), order);
    // A program that moved takes its own name and icon as the file words
    // them; the lines of a slot whose program stayed are not touched.
    const QList<QByteArray> linesAfter = bytesOf(f.settingsPath()).split('\n');
    QCOMPARE(linesAfter.size(), linesBefore.size());
    for (int k = 1; k <= 6; ++k) {
        const QString from = order.at(k - 1).mid(4, 1); // "{id-N}"
        QCOMPARE(f.read("PROGRAMS", ProgramKey::name(k)), "P" + from);
        QCOMPARE(f.read("PROGRAMS", ProgramKey::icon(k)), "icon" + from);
        if (from.toInt() != k)
            continue;
        for (int i = 0; i < linesBefore.size(); ++i) {
            const QByteArray &line = linesBefore.at(i);
            for (const QByteArray key : {"Program", "Exec", "Icon"}) {
                if (line.startsWith(key + QByteArray::number(k) + " "))
                    QCOMPARE(linesAfter.at(i), line);
            }
        }
    }
}

// A button takes an application: its three keys change, nothing else does.
void TstEditors::buttonGetsAnApplication()
{
    Editors f;
    f.programs(5);
    f.buttons();
    f.registry();
    EditorState::process().settingsTarget = EditorState::Target::Botones;
    ZSettings editor(f.context());
    QCOMPARE(editor.getMainWidgetTitle(), f.text("SCREEN", "BUTTONS"));
    QCOMPARE(editor.listBox()->count(), 8);
    QCOMPARE(editor.listBox()->item(2)->textLines(),
             QStringList({f.text("SETTINGS", "VOICE"), "B3"}));
    const QByteArray before = bytesOf(f.settingsPath());

    Script script;
    script.keys({PhoneKey::Down, PhoneKey::Down, PhoneKey::Center})
        .when([] { return true; }, [&] {
            QCOMPARE(EditorState::process().settingsMode, EditorState::Mode::Apps);
            QCOMPARE(EditorState::process().editedButton, 3);
            editor.listBox()->setCurrentItem(rowOf(editor.listBox(), "Zeta"));
            press(PhoneKey::Center);
        })
        .keys({PhoneKey::SoftRight});
    editor.exec();
    QVERIFY(script.finished());
    QCOMPARE(editor.listBox()->currentItem(), 2);
    QCOMPARE(editor.listBox()->item(2)->textLines(),
             QStringList({f.text("SETTINGS", "VOICE"), "Zeta"}));

    ZConfig now(f.settingsPath(), false);
    QCOMPARE(now.readEntry("BUTTONS", "Exec3"), QStringLiteral("{app-zeta}"));
    QCOMPARE(now.readEntry("BUTTONS", "Program3"), QStringLiteral("Zeta"));
    QCOMPARE(now.readEntry("BUTTONS", "Icon3"), QStringLiteral("zeta_big"));
    // Put button 3 back as it was: the file is then what it was before.
    {
        ZConfig settings(f.settingsPath());
        settings.writeEntry("BUTTONS", "Exec3", "{b-3}");
        settings.writeEntry("BUTTONS", "Program3", "B3");
        settings.writeEntry("BUTTONS", "Icon3", "b3");
    }
    QCOMPARE(bytesOf(f.settingsPath()), before);
}

// Options menu -> desktop settings -> icon bar -> position -> Left, back to
// the desktop: the bar stands on the left and the desktop takes keys again.
void TstEditors::desktopFollowsTheEditor()
{
    Editors f;
    f.am("BarPosition", "Up");
    f.programs(5);
    ScreenX &desktop = f.start();
    QCOMPARE(f.at(desktop.widgets().iconImages[1]), QPoint(23, 10));

    QStringList screenRows;
    Script script;
    script.keys({PhoneKey::SoftLeft})
        .inside<ZOptionsMenu>([](ZOptionsMenu *menu) {
            menu->setCurrentItem(5);
            press(PhoneKey::Center);
        })
        .inside<ZScreen>([&](ZScreen *screen) {
            screenRows = rowTexts(screen->listBox());
            press(PhoneKey::Down);
            press(PhoneKey::Down);
            press(PhoneKey::Center);
            press(PhoneKey::Down);
            press(PhoneKey::Down);
            press(PhoneKey::Center);
        })
        .inside<ZSingleSelectDlg>([](ZSingleSelectDlg *) {
            press(PhoneKey::Down);
            press(PhoneKey::Down);
            press(PhoneKey::Center);
        })
        .when([] { return shown<ZSingleSelectDlg>() == nullptr; }, [&] {
            QCOMPARE(f.read("AM", "BarPosition"), QStringLiteral("Left"));
            // Nothing moves while the editor is open.
            QCOMPARE(f.at(desktop.widgets().iconImages[1]), QPoint(23, 10));
            press(PhoneKey::Red);
            press(PhoneKey::Red);
        });
    QTRY_VERIFY(script.finished());
    QCOMPARE(screenRows, shownRows(MainKeys, f));
    QVERIFY(!shown<ZScreen>());
    QCOMPARE(f.at(desktop.widgets().iconImages[1]), QPoint(10, 30));
    QCOMPARE(f.at(desktop.widgets().iconImages[5]).x(), 10);
    QVERIFY(desktop.hasFocus());
}

// The theme row runs the phone's theme program; when the theme changed, the
// options menu's icons and the wallpaper come from the new theme once the
// editor is closed.
void TstEditors::themeSetupRefreshesMenuIcons()
{
    Editors f;
    f.programs(5);
    TestFiles::writePicture(f.root.path() + "/usr/theme/A/security_std.png", {16, 16}, Qt::red);
    TestFiles::writePicture(f.root.path() + "/usr/theme/B/security_std.png", {16, 16}, Qt::blue);
    TestFiles::writePicture(f.root.path() + "/usr/theme/B/wallpaper.png", {240, 320}, Qt::blue);
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_theme.cfg")
        .writeEntry("THEME_GROUP_LOG", "CurrentSkin", "/usr/theme/A");
    ScreenX &desktop = f.start();
    ZOptionsMenu *menu = desktop.getSoftKey()->optMenu(ZSoftKey::LEFT);
    QTRY_COMPARE(menu->pixmap(0).toImage().pixelColor(8, 8), QColor(Qt::red));

    Script script;
    script.inside<ZScreen>([](ZScreen *screen) {
        screen->listBox()->setCurrentItem(ZScreen::Skin);
        press(PhoneKey::Center);
        press(PhoneKey::SoftRight);
    });
    desktop.ScreenOptions();
    QVERIFY(script.finished());
    QVERIFY(f.phone.calls().join('\n').contains("themesetup"));
    QCOMPARE(Settings::currentSkin(), QStringLiteral("/usr/theme/B"));
    QCOMPARE(menu->pixmap(0).toImage().pixelColor(8, 8), QColor(Qt::blue));
    QCOMPARE(desktop.layoutState().themeWallpaper, QStringLiteral("/usr/theme/B/wallpaper.png"));
}

void TstEditors::dialogsWearTheTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("wallpaperEditor"); // else the screen options editor
    for (const auto &[theme, other] : {std::pair{"Ocean", "Sunset"}, std::pair{"Sunset", "Ocean"}}) {
        QTest::addRow("%s, screen options", theme) << theme << other << false;
        QTest::addRow("%s, wallpaper options", theme) << theme << other << true;
    }
}

// A dialog stands on its theme: behind its rows are the colours of the theme's
// picture (not the other theme's), and every row's text, the highlighted one's
// too, reads on what is behind it.
void TstEditors::dialogsWearTheTheme()
{
    QFETCH(QString, theme);
    QFETCH(QString, other);
    QFETCH(bool, wallpaperEditor);
    Editors f;
    // The wall changer's three rows, texts short of the rows' right end.
    f.am("Walltype", Am::WalltypeChanger);
    f.am("Wallpath", "/mmc/p");
    ThemeShots::useDemoTheme(theme);
    std::unique_ptr<MyBaseDlg> dialog;
    if (wallpaperEditor)
        dialog = std::make_unique<ZWall>(f.context());
    else
        dialog = std::make_unique<ZScreen>(f.context());
    const ZListBox *list = dialog->findChild<ZListBox *>();
    QVERIFY(list);
    const QImage shot = dialog->grab().toImage();
    const QList<QRect> rows = rowBoxes(list);
    QVERIFY(rows.size() >= 3);

    const QImage own = ThemeShots::demoThemePicture(theme);
    const QImage others = ThemeShots::demoThemePicture(other);
    for (int i = 0; i < rows.size(); ++i) {
        const QRect ground = groundOf(rows.at(i));
        const ThemeShots::DrawnText drawn =
            ThemeShots::drawnText(shot, textOf(rows.at(i)), ground);
        QVERIFY2(drawn.contrast >= ThemeLook::MinContrast,
                 qPrintable(QStringLiteral("row %1: %2 on %3, contrast %4")
                                .arg(i)
                                .arg(drawn.ink.name(), drawn.ground.name())
                                .arg(drawn.contrast)));
        if (i == list->currentItem())
            continue;
        const double toOwn = ThemeShots::chromaDistance(drawn.ground, ThemeShots::average(own, ground));
        const double toOther =
            ThemeShots::chromaDistance(drawn.ground, ThemeShots::average(others, ground));
        QVERIFY2(toOwn < toOther, qPrintable(QStringLiteral("row %1: %2 looks like the other theme")
                                                 .arg(i)
                                                 .arg(drawn.ground.name())));
    }
}

// A theme with a dialog picture of its own shows it as it is, not its wallpaper.
void TstEditors::themeOwnDialogPictureIsShown()
{
    Editors f;
    const QColor picture(30, 90, 60);
    TestFiles::writePicture(f.root.path() + "/usr/theme/P/dialog_background.png", {240, 320}, picture);
    TestFiles::writePicture(f.root.path() + "/usr/theme/P/wallpaper.png", {240, 320}, Qt::red);
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_theme.cfg")
        .writeEntry("THEME_GROUP_LOG", "CurrentSkin", "/usr/theme/P");
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/P/wallpaper.png");
    ZScreen screen(f.context());
    const QImage shot = screen.grab().toImage();
    const QRect row = rowBoxes(screen.listBox()).at(1);
    const QColor ground = ThemeShots::average(shot, groundOf(row));
    QVERIFY2(qAbs(ground.red() - picture.red()) <= 2 && qAbs(ground.green() - picture.green()) <= 2
                 && qAbs(ground.blue() - picture.blue()) <= 2,
             qPrintable(ground.name()));
}

// The theme changes while the screen options editor is open (its theme row
// runs the phone's theme program, which then tells the application): the open
// editor takes the new theme at once; closed, it leaves the desktop with the
// keyboard.
void TstEditors::openEditorFollowsAThemeChange()
{
    Editors f;
    TestFiles::writePicture(f.root.path() + "/usr/theme/A/wallpaper.png", {240, 320}, QColor(220, 40, 40));
    TestFiles::writePicture(f.root.path() + "/usr/theme/B/wallpaper.png", {240, 320}, QColor(40, 40, 220));
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_theme.cfg")
        .writeEntry("THEME_GROUP_LOG", "CurrentSkin", "/usr/theme/A");
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/A/wallpaper.png");
    ScreenX &desktop = f.start();

    const auto groundColour = [](ZScreen *screen) {
        return ThemeShots::average(screen->grab().toImage(),
                                   groundOf(rowBoxes(screen->listBox()).at(2)));
    };
    QColor before;
    QColor after;
    Script script;
    script.inside<ZScreen>([&](ZScreen *screen) {
              before = groundColour(screen);
              screen->listBox()->setCurrentItem(ZScreen::Skin);
              press(PhoneKey::Center);
              emit static_cast<ZApplication *>(qApp)->signalThemeChange();
          })
        .inside<ZScreen>([&](ZScreen *screen) {
            after = groundColour(screen);
            press(PhoneKey::Red);
        });
    desktop.ScreenOptions();
    QVERIFY(script.finished());
    QCOMPARE(Settings::currentSkin(), QStringLiteral("/usr/theme/B"));
    QVERIFY2(before.red() > 2 * before.blue(), qPrintable(before.name()));
    QVERIFY2(after.blue() > 2 * after.red(), qPrintable(after.name()));
    QVERIFY(!shown<ZScreen>());
    QTRY_VERIFY(desktop.hasFocus());
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TstEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editors.moc"
