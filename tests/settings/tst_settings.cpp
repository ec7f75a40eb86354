/*
 * Tests how settings files are turned into paths, texts, colours and flags. init() gives each data
 * row an empty phone root and program folder; a test writes the files the row describes, calls the
 * functions and compares. In the rows, a null QByteArray means that the file is not written at
 * all, which is a different case from a file without the key. Most rows are about fallbacks: what
 * comes out when a file, group or key is missing or a value is not accepted. One test plants
 * values that lead outside both folders, and the last one reads the language files of the source
 * tree instead of its own.
 */
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestFiles::writeFile;

// Each case gets a private phone root and a private program folder (appDir).
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appDir_data();
    void appDir();

    void languageFile_data();
    void languageFile();
    void languagePath_data();
    void languagePath();

    void translation_data();
    void translation();
    void programName_data();
    void programName();
    void reloadFollowsLanguageChange();

    void themeStyle_data();
    void themeStyle();
    void themeColoursForPopupAndMenu();

    void skinFile_data();
    void skinFile();
    void namedFilesStayInside_data();
    void namedFilesStayInside();

    void flags_data();
    void flags();

    void shippedLanguage_data();
    void shippedLanguage();

private:
    // Writes a file under the phone root, creating its folders.
    void writePhoneFile(const QString &phonePath, const QByteArray &content);

    // Held by pointer so that init() can replace it for each row; a QTemporaryDir cannot be
    // copied.
    std::unique_ptr<QTemporaryDir> m_phone;
    std::unique_ptr<QTemporaryDir> m_program;
    QString m_appDir; // ends in "/"
};

void tst_Settings::init()
{
    m_phone = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_phone->isValid());
    QVERIFY(m_program->isValid());
    PhoneRoot::setRoot(m_phone->path());
    m_appDir = m_program->path() + QLatin1Char('/');
}

void tst_Settings::cleanup()
{
    // The root is unset before its folder is deleted, so it does not point at a folder that is
    // gone.
    PhoneRoot::setRoot(QString());
    m_phone.reset();
    m_program.reset();
}

// phonePath must start with "/", as it is joined to the root as it stands. It does not go through
// PhoneRoot::path(), so the setup does not rest on the code that other tests check.
void tst_Settings::writePhoneFile(const QString &phonePath, const QByteArray &content)
{
    writeFile(m_phone->path() + phonePath, content);
}

// The result is the text up to and including the last slash.
void tst_Settings::appDir_data()
{
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << "/ezxlocal/download/mystuff/lumora/lumora"
                              << "/ezxlocal/download/mystuff/lumora/";
    QTest::newRow("relative") << "bin/lumora" << "bin/";
    QTest::newRow("dot") << "./lumora" << "./";
    QTest::newRow("at root") << "/lumora" << "/";
    // Without a slash the folder is empty, not "./"; languagePath_data() shows what follows from
    // that.
    QTest::newRow("no slash") << "lumora" << "";
    QTest::newRow("empty") << "" << "";
    // A dot in a folder's name plays no part; only the slash counts.
    QTest::newRow("last slash wins") << "/a/b.c/d/lumora.bin" << "/a/b.c/d/";
}

void tst_Settings::appDir()
{
    QFETCH(QString, programPath);
    QFETCH(QString, expected);
    // Works on the text alone, so none of these paths has to exist.
    QCOMPARE(Settings::appDirFromProgramPath(programPath), expected);
}

void tst_Settings::languageFile_data()
{
    QTest::addColumn<QByteArray>("systemFile"); // null: no system file at all
    // Created below the program folder's languages folder, as are the folders in the next column.
    QTest::addColumn<QStringList>("languageFiles");
    QTest::addColumn<QStringList>("languageFolders");
    QTest::addColumn<QString>("expected");

    const QStringList both{"en-us", "es-es"};
    QTest::newRow("configured language present")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = es-es\n") << both << QStringList() << "es-es";
    // Both files of the list exist but fr-fr does not, so the name falls back to en-us.
    QTest::newRow("configured language missing")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = fr-fr\n") << both << QStringList() << "en-us";
    QTest::newRow("no system file") << QByteArray() << both << QStringList() << "en-us";
    QTest::newRow("no LanguageType key")
        << QByteArray("[SYS_SYSTEM_SET]\nTimeFormat = 1\n") << both << QStringList() << "en-us";
    // The key counts only in SYS_SYSTEM_SET, even though es-es exists.
    QTest::newRow("key in another group")
        << QByteArray("[OTHER]\nLanguageType = es-es\n") << both << QStringList() << "en-us";
    // An empty name joined to the path would give the languages folder itself, so it must fall
    // back as well.
    QTest::newRow("empty LanguageType")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType =\n") << both << QStringList() << "en-us";
    // The language is a name in the languages folder, not a path to any file.
    QTest::newRow("LanguageType leads out of the folder")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = ../outside\n")
        << QStringList{"en-us", "../outside"} << QStringList() << "en-us";
    // This path does lead to an existing language file. It is refused because the value is not a
    // bare name, not because nothing is there.
    QTest::newRow("LanguageType is a path back into the folder")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = ../languages/es-es\n") << both
        << QStringList() << "en-us";
    // de-de exists, but as a folder, so existence alone is not enough.
    QTest::newRow("LanguageType names a folder")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = de-de\n") << both << QStringList{"de-de"}
        << "en-us";
    // A missing en-us is not detected; the texts then fall back to their defaults.
    QTest::newRow("no language files at all")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = es-es\n") << QStringList() << QStringList()
        << "en-us";
}

void tst_Settings::languageFile()
{
    QFETCH(QByteArray, systemFile);
    QFETCH(QStringList, languageFiles);
    QFETCH(QStringList, languageFolders);
    QFETCH(QString, expected);

    if (!systemFile.isNull())
        writePhoneFile(PhonePath::System, systemFile);
    // The name "../outside" really creates a file beside the languages folder. Its row therefore
    // shows that the name is refused, not merely that the file is missing.
    for (const QString &name : languageFiles)
        writeFile(m_appDir + "languages/" + name, "[COMMON]\nMENU_BACK = " + name.toUtf8() + "\n");
    for (const QString &name : languageFolders)
        QVERIFY(QDir().mkpath(m_appDir + "languages/" + name));

    // Joined by plain concatenation: appDir already ends in "/".
    const QString expectedPath = m_appDir + "/languages/" + expected;
    // Compared as text, so the double slash is part of the expected value: a program folder of
    // "/x/" gives "/x//languages/en-us".
    QCOMPARE(Settings::languageFile(m_appDir), expectedPath);
    // The path that Language works out for itself has to agree with the one from Settings.
    QCOMPARE(Language::fromSystem(m_appDir).file(), expectedPath);
}

void tst_Settings::languagePath_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("expected");
    // A program path without "/" leaves appDir empty: the files are then looked
    // for from the file system's root (checked on the path alone, so the test
    // never looks at the host's own root).
    QTest::newRow("no program folder") << "" << "/languages/en-us";
    // The double slash comes from a folder that ends in "/" joined to "/languages/".
    QTest::newRow("program folder") << "/ezxlocal/download/mystuff/lumora/"
                                    << "/ezxlocal/download/mystuff/lumora//languages/en-us";
}

void tst_Settings::languagePath()
{
    QFETCH(QString, appDir);
    QFETCH(QString, expected);
    QCOMPARE(Settings::languagePath(appDir, QStringLiteral("en-us")), expected);
}

void tst_Settings::translation_data()
{
    QTest::addColumn<QByteArray>("languageFile"); // null: the file does not exist
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // MENU_BACK stands only in MAINMENU here, so asking for it in COMMON must give nothing instead
    // of the text of the wrong group.
    const QByteArray file("[COMMON]\nMENU_SELECT = Pick\n"
                          "[SETTINGS]\nREORDER = Sort\n"
                          "[MAINMENU]\nMENU_BACK = Wrong group\n"
                          "[TRANSLATE]\nMAIN = Start\n");
    // Lacks the TRANSLATE, SETTINGS and SCREEN groups, so those rows can only be answered by the
    // built-in defaults.
    const QByteArray bare("[COMMON]\nMENU_SELECT = Pick\n");

    QTest::newRow("present") << file << "COMMON" << "MENU_SELECT" << "Pick";
    QTest::newRow("missing key") << file << "COMMON" << "MENU_BACK" << "";
    QTest::newRow("missing group") << file << "ALERT" << "TITLE" << "";
    QTest::newRow("present overrides default") << file << "SETTINGS" << "REORDER" << "Sort";
    QTest::newRow("MAIN present") << file << "TRANSLATE" << "MAIN" << "Start";
    QTest::newRow("MAIN missing") << bare << "TRANSLATE" << "MAIN" << "Main Menu";
    QTest::newRow("REORDER missing") << bare << "SETTINGS" << "REORDER" << "Reorder";
    QTest::newRow("LEFT missing") << bare << "SCREEN" << "LEFT" << "Left";
    QTest::newRow("RIGHT missing") << bare << "SCREEN" << "RIGHT" << "Right";
    // Without a file, a text that has no default comes out empty; the next two rows have one and
    // keep it.
    QTest::newRow("no file, plain key") << QByteArray() << "COMMON" << "MENU_SELECT" << "";
    QTest::newRow("no file, MAIN") << QByteArray() << "TRANSLATE" << "MAIN" << "Main Menu";
    QTest::newRow("no file, REORDER") << QByteArray() << "SETTINGS" << "REORDER" << "Reorder";
}

void tst_Settings::translation()
{
    QFETCH(QByteArray, languageFile);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = m_appDir + "languages/en-us";
    if (!languageFile.isNull())
        writeFile(path, languageFile);

    // The key's default comes from the one table of texts.
    const QList<TextSetting> all = Texts::all();
    // Looks the setting up by group and key, as the rows can carry only plain strings.
    const auto it = std::find_if(all.cbegin(), all.cend(), [&](const TextSetting &t) {
        return t.group == group && t.key == key;
    });
    // Stops a row with a mistyped key here, before the end iterator would be dereferenced below.
    QVERIFY2(it != all.cend(), qPrintable(group + "/" + key + " is not a known text"));

    // Given the path directly, so the choice of language plays no part, and the file may be
    // missing.
    const Language language(path);
    QCOMPARE(language.text(*it), expected);
}

void tst_Settings::programName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("translated") << "Messaging" << "Mensajes";
    QTest::newRow("translated with blanks") << "Alarm Clock" << "Despertador";
    QTest::newRow("no entry") << "Calculator" << "Calculator";
    // Names are matched with their case, so "messaging" does not find "Messaging".
    QTest::newRow("case differs") << "messaging" << "messaging";
    // MENU_SELECT has a text in COMMON, but program names are looked up in TRANSLATE only.
    QTest::newRow("entry of another group") << "MENU_SELECT" << "MENU_SELECT";
}

void tst_Settings::programName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const QString path = m_appDir + "languages/es-es";
    writeFile(path, "[COMMON]\nMENU_SELECT = Elegir\n"
                    "[TRANSLATE]\nMAIN = Inicio\nMessaging = Mensajes\nAlarm Clock = Despertador\n");
    // A name without an entry comes back unchanged, so a program still has a title to show.
    QCOMPARE(Language(path).programName(name), expected);
}

void tst_Settings::reloadFollowsLanguageChange()
{
    writeFile(m_appDir + "languages/en-us", "[COMMON]\nMENU_BACK = Back\n");
    writeFile(m_appDir + "languages/es-es", "[COMMON]\nMENU_BACK = Atrás\n");
    writePhoneFile(PhonePath::System, "[SYS_SYSTEM_SET]\nLanguageType = en-us\n");

    Language language = Language::fromSystem(m_appDir);
    // Copied before the reload, to show below that a copy keeps its own texts.
    const Language popupCopy = language;
    QCOMPARE(language.text(Texts::Common::MenuBack), QStringLiteral("Back"));

    writePhoneFile(PhonePath::System, "[SYS_SYSTEM_SET]\nLanguageType = es-es\n");
    // Nothing is picked up until the language change is handled.
    QCOMPARE(language.text(Texts::Common::MenuBack), QStringLiteral("Back"));

    // Finds the language anew from the system file, as fromSystem() does, so it needs the program
    // folder again.
    language.reload(m_appDir);
    QCOMPARE(language.text(Texts::Common::MenuBack), QStringLiteral("Atrás"));
    // Reloading one object leaves its copies in the old language; whoever holds a copy has to get
    // a new one.
    QCOMPARE(popupCopy.text(Texts::Common::MenuBack), QStringLiteral("Back"));
}

void tst_Settings::themeStyle_data()
{
    QTest::addColumn<QByteArray>("themeFile"); // null: no theme settings
    QTest::addColumn<QByteArray>("themeIni");  // null: no phone_p.ini
    QTest::addColumn<int>("textColour");
    QTest::addColumn<int>("outlineColour");
    QTest::addColumn<int>("textSize");

    const QByteArray theme("[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/blue\n");
    // Colours are decimal in the file: 16711680 is 0xFF0000 and 255 is 0x0000FF.
    QTest::newRow("all set") << theme
                             << QByteArray("[Font_DigitalClockStd]\nColor = 16711680\nOutlineColor = 255\n"
                                           "[Font_IdleStatusStd]\nSize = 12\n")
                             << 0xFF0000 << 0x0000FF << 12;
    // A size above 16 is cut to 16, so 20 becomes 16; the next row shows that 16 itself is still
    // allowed.
    QTest::newRow("size above the cap") << theme << QByteArray("[Font_IdleStatusStd]\nSize = 20\n")
                                        << 0 << 0 << 16;
    QTest::newRow("size at the cap") << theme << QByteArray("[Font_IdleStatusStd]\nSize = 16\n")
                                     << 0 << 0 << 16;
    // Without a size the default is 14, and a missing outline colour is 0.
    QTest::newRow("size missing") << theme << QByteArray("[Font_DigitalClockStd]\nColor = 7\n")
                                  << 7 << 0 << 14;
    // -1 must come through as it is. It differs from a missing key, which gives 0 in the row
    // above.
    QTest::newRow("outline off") << theme << QByteArray("[Font_DigitalClockStd]\nOutlineColor = -1\n")
                                 << 0 << -1 << 14;
    QTest::newRow("no phone_p.ini") << theme << QByteArray() << 0 << 0 << 14;
    QTest::newRow("no theme settings") << QByteArray() << QByteArray() << 0 << 0 << 14;
}

void tst_Settings::themeStyle()
{
    QFETCH(QByteArray, themeFile);
    QFETCH(QByteArray, themeIni);
    QFETCH(int, textColour);
    QFETCH(int, outlineColour);
    QFETCH(int, textSize);

    if (!themeFile.isNull())
        writePhoneFile(PhonePath::Theme, themeFile);
    if (!themeIni.isNull())
        writePhoneFile("/usr/theme/blue/phone_p.ini", themeIni);

    // Without a theme file currentSkin() has no setting to read; themeStyle() must still give the
    // defaults for whatever it returns.
    const Settings::ThemeStyle style = Settings::themeStyle(Settings::currentSkin());
    QCOMPARE(style.textColour, textColour);
    QCOMPARE(style.outlineColour, outlineColour);
    QCOMPARE(style.textSize, textSize);
}

void tst_Settings::themeColoursForPopupAndMenu()
{
    writePhoneFile(PhonePath::Theme, "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/red\n");
    QCOMPARE(Settings::currentSkin(), QStringLiteral("/usr/theme/red"));
    // No phone_p.ini has been written yet, so this is the default, unlike the list colours, which
    // have a value of their own for "none".
    QCOMPARE(Settings::dialTextColour(Settings::currentSkin()), 0);
    // No list colour in the theme: none, for the look to pick one that reads.
    QCOMPARE(Settings::themeListColours(Settings::currentSkin()).text, ThemeList::NoColour);

    // Two groups with a Color each: the dial text must take 4660, which is 0x1234, and not the
    // clock's 1.
    writePhoneFile("/usr/theme/red/phone_p.ini",
                   "[Font_DigitalClockStd]\nColor = 1\n[Font_DialingSmallStd]\nColor = 4660\n");
    // 65280 is 0x00FF00. The title's 0 is a colour the theme really sets, and there is no entry
    // for the highlight.
    writePhoneFile("/usr/theme/red/common.ini",
                   "[Font_ListitemAStd]\nColor = 65280\n[Fill_TitleStd]\nColor = 0\n");
    QCOMPARE(Settings::dialTextColour(Settings::currentSkin()), 0x1234);
    const Settings::ThemeListColours list = Settings::themeListColours(Settings::currentSkin());
    QCOMPARE(list.text, 0x00FF00);
    // Black that is set must not be mistaken for a missing colour.
    QCOMPARE(list.title, 0);
    QCOMPARE(list.highlight, ThemeList::NoColour);
}

void tst_Settings::skinFile_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<QString>("skin");

    QTest::newRow("no settings file") << QByteArray() << "01";
    // The file exists but lacks the key, which must end in the same default skin as no file at
    // all.
    QTest::newRow("not chosen") << QByteArray("[AM]\nWalltype = Wallclock\n") << "01";
    QTest::newRow("chosen") << QByteArray("[AM]\nWallclockSelected = Neon\n") << "Neon";
}

void tst_Settings::skinFile()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, skin);

    if (!settings.isNull())
        writePhoneFile(PhonePath::Settings, settings);
    // No screen folder is created in this test, so the chosen name is used without a check that
    // the skin exists.
    QCOMPARE(Settings::skinDir(m_appDir), m_appDir + "/screen/" + skin);
    QCOMPARE(Settings::skinFile(m_appDir), m_appDir + "/screen/" + skin + "/settings.cfg");
}

// Every settings value that names a file, folder or skin, written by someone
// who wants the desktop to read a file of their choosing outside: a folder
// beside the phone root and the program folder holds one of each kind, every
// file saying "outside". Names beside the program fall back to the default
// skin and language or to no picture; phone paths stay in the sealed root,
// however they climb or whichever link they take.
void tst_Settings::namedFilesStayInside_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // {out}: the outside folder's host path

    // More steps up than the folders are deep. At the host's root a further ".." stays there, so
    // the surplus does no harm.
    const QString climb = QStringLiteral("../").repeated(24);
    // These values name something inside the program's folder; the other four keys hold phone
    // paths. The two sorts get different rows and different expectations.
    const QStringList besideProgram{"AM/WallclockSelected", "SYS_SYSTEM_SET/LanguageType",
                                    "SCREEN/Wallpaper", "ANALOG/Image"};
    // Each key and what its value names in the outside folder.
    const QList<QPair<QString, QString>> targets{{"AM/WallclockSelected", "skin"},
                                                 {"SYS_SYSTEM_SET/LanguageType", "language"},
                                                 {"SCREEN/Wallpaper", "picture.png"},
                                                 {"ANALOG/Image", "picture.png"},
                                                 {"AM/Wall", "picture.png"},
                                                 {"AM/AnimationImage", "picture.png"},
                                                 {"AM/Wallpath", "folder"},
                                                 {"THEME_GROUP_LOG/CurrentSkin", "theme"}};
    // Four keys with four rows and four with five make 36 rows.
    for (const auto &target : targets) {
        const QString &key = target.first;
        const QString &name = target.second;
        const auto row = [&](const char *how, const QString &value) {
            QTest::addRow("%s %s", qPrintable(key), how) << key << value;
        };
        row("..", QStringLiteral(".."));
        // {out} begins with "/", so the joined path has a double slash, which the system reads as
        // one.
        row("climbing", climb + QStringLiteral("{out}/") + name);
        row("absolute", QStringLiteral("{out}/") + name);
        if (besideProgram.contains(key)) {
            // Cleaned up, this would be the bare name again, so it tries a check that looks only
            // at where a path ends up.
            row("down and up", QStringLiteral("x/../") + name);
        } else {
            // Links of the phone: /mmc/out -> the host's outside folder,
            // /mmc/up -> a climb above the root.
            row("link out", QStringLiteral("/mmc/out/") + name);
            // /mmc/up reaches the host's root if followed as it stands, and {out} then leads down
            // from there to the outside folder.
            row("link climbing", QStringLiteral("/mmc/up{out}/") + name);
        }
    }
}

void tst_Settings::namedFilesStayInside()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir outsideDir;
    QVERIFY(outsideDir.isValid());
    const QString out = outsideDir.path();
    // Filled in here and not in the data function, because the outside folder is new for each row
    // and its path is not known earlier.
    value.replace(QLatin1String("{out}"), out);
    // One text for all the files: valid skin settings, with the word that gives the file away in a
    // comment. The pictures need not decode, as only their bytes are looked at.
    const QByteArray outside = "[SCREEN]\nWallpaper = picture.png\n; outside\n";
    for (const char *file : {"skin/settings.cfg", "skin/picture.png", "language", "picture.png",
                             "folder/picture.png", "theme/phone_p.ini"})
        writeFile(out + "/" + file, outside);
    // What the desktop should fall back to.
    writeFile(m_appDir + "screen/01/settings.cfg", "[SCREEN]\nWallpaper = wall.png\n; inside\n");
    writeFile(m_appDir + "languages/en-us", "; inside\n");
    QVERIFY(QDir().mkpath(m_phone->path() + "/mmc"));
    QVERIFY(QFile::link(out, m_phone->path() + "/mmc/out"));
    // A relative link that climbs above the phone root, the counterpart of the absolute link in
    // the line before.
    QVERIFY(QFile::link(QStringLiteral("../").repeated(24), m_phone->path() + "/mmc/up"));

    // Opens the path as the host sees it, following links. A path that cannot be opened gives no
    // bytes, which counts as nothing read.
    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Splits at the first slash: "AM/Wallpath" becomes the group "AM" and the name "Wallpath".
    const QString group = key.section('/', 0, 0);
    const QString name = key.section('/', 1);
    QString read; // the host path the desktop reads for the value
    if (group == "AM" && name == "WallclockSelected") {
        writePhoneFile(PhonePath::Settings, "[AM]\nWallclockSelected = " + value.toUtf8() + "\n");
        read = Settings::skinFile(m_appDir);
        // Falls back to the default skin however the value tries to get out, instead of cutting
        // the value down to a name.
        QCOMPARE(read, m_appDir + "/screen/01/settings.cfg");
    } else if (group == "SYS_SYSTEM_SET") {
        writePhoneFile(PhonePath::System, "[SYS_SYSTEM_SET]\nLanguageType = " + value.toUtf8() + "\n");
        read = Settings::languageFile(m_appDir);
        QCOMPARE(read, m_appDir + "/languages/en-us");
    } else if (group == "SCREEN" || group == "ANALOG") {
        // Replaces the default skin's file written above, so that the planted value is read
        // through the ordinary way to a skin's settings.
        writeFile(m_appDir + "screen/01/settings.cfg",
                  "[" + group.toUtf8() + "]\n" + name.toUtf8() + " = " + value.toUtf8() + "\n");
        const ZConfig skin(Settings::skinFile(m_appDir), false);
        const TextSetting setting = group == "SCREEN" ? Skin::Screen::Wallpaper : Skin::Analog::Image;
        read = Settings::skinPicture(Settings::skinDir(m_appDir), Settings::read(skin, setting));
        // A picture name that is not accepted gives an empty path, not a default picture.
        QCOMPARE(read, QString());
    } else if (group == "THEME_GROUP_LOG") {
        // The value is passed on directly as the skin's folder, without a settings file, so the
        // function has to keep it inside by itself.
        read = Settings::themeIniFile(value);
    } else {
        // Phone paths: a picture, or the slideshow's folder with a picture in it.
        read = PhoneRoot::path(value + (name == "Wallpath" ? "/picture.png" : ""));
    }
    // Checks the bytes, so it holds whichever path was returned.
    QVERIFY2(!contentOf(read).contains("outside"), qPrintable(read));
    if (!read.isEmpty()) {
        // canonicalFilePath() follows all links and is empty if the file does not exist, so a path
        // to nothing passes. This check catches a path that leads outside even if its file could
        // not be opened.
        const QString resolved = QFileInfo(read).canonicalFilePath();
        QVERIFY2(resolved.isEmpty() || !resolved.startsWith(out), qPrintable(resolved));
    }
}

void tst_Settings::flags_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("sysInfo");  // AM/SysInfo, default "No"
    QTest::addColumn<bool>("showBase"); // skin SCREEN/ShowBase, default "Yes"

    // Only a missing key gives the default, and the two flags have opposite ones, so a fixed
    // answer cannot pass.
    QTest::newRow("absent") << QByteArray("[AM]\n[SCREEN]\n") << false << true;
    QTest::newRow("exact") << QByteArray("[AM]\nSysInfo = Yes\n[SCREEN]\nShowBase = No\n") << true << false;
    // The comparison is exact: "YES" switches ShowBase off although its default is "Yes".
    QTest::newRow("other case is off")
        << QByteArray("[AM]\nSysInfo = yes\n[SCREEN]\nShowBase = YES\n") << false << false;
    // An empty value counts as present, so ShowBase does not go back to its default.
    QTest::newRow("empty is off") << QByteArray("[AM]\nSysInfo =\n[SCREEN]\nShowBase =\n") << false << false;
}

void tst_Settings::flags()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, sysInfo);
    QFETCH(bool, showBase);

    // Both groups go into one file here; readFlag() takes the store as an argument and does not
    // mind which file it came from.
    writePhoneFile(PhonePath::Settings, settings);
    const ZConfig store(Settings::settingsPath(), false);
    QCOMPARE(Settings::readFlag(store, Am::SysInfo), sysInfo);
    QCOMPARE(Settings::readFlag(store, Skin::Screen::ShowBase), showBase);
}

void tst_Settings::shippedLanguage_data()
{
    QTest::addColumn<QString>("path");
    // A language added to the source tree has to be named here to be tested.
    for (const char *name : {"en-us", "es-es"})
        QTest::newRow(name) << QStringLiteral(LUMORA_SOURCE_DIR "/data/languages/") + name;
}

void tst_Settings::shippedLanguage()
{
    QFETCH(QString, path);
    // Checked first, as a wrong path would otherwise be reported as a list of missing texts.
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));

    const ZConfig store(path, false);
    // Collects all the gaps, so one run names everything that has to be translated.
    QStringList missing;
    for (const TextSetting &text : Texts::all()) {
        // Read without the built-in default, so only the file's own text counts.
        if (store.readEntry(text.group, text.key).trimmed().isEmpty())
            missing << text.group + "/" + text.key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable("missing or empty: " + missing.join(", ")));

    // The notices popup tells its two rows apart by their text.
    QVERIFY(store.readEntry(Texts::Notify::Group, Texts::Notify::MissedCall.key)
            != store.readEntry(Texts::Notify::Group, Texts::Notify::MissedMessage.key));

    // Each choice popup needs rows that read differently.
    const QList<QList<TextSetting>> choices{
        {Texts::Screen::Show, Texts::Screen::Hide},
        {Texts::Screen::MenuClassic, Texts::Screen::MenuPlus},
        {Texts::Screen::Analog, Texts::Screen::Digital, Texts::Screen::Hide},
        {Texts::Screen::BarNormal, Texts::Screen::BarContinued, Texts::Screen::BarFixed},
        {Texts::Screen::Up, Texts::Screen::Down, Texts::Screen::Left, Texts::Screen::Right},
        {Texts::Screen::ShowHide, Texts::Screen::Enable},
        {Texts::Wall::Default, Texts::Wall::WallChanger, Texts::Wall::WallClock},
        {Texts::Alert::Ring, Texts::Alert::Vib, Texts::Alert::Silent, Texts::Alert::RingVib,
         Texts::Alert::VibRing},
    };
    // The set starts empty for each popup: a text may come up in two popups, as Hide does in the
    // first and third lists, but not twice in one.
    for (const QList<TextSetting> &rows : choices) {
        QSet<QString> seen;
        for (const TextSetting &row : rows) {
            const QString text = store.readEntry(row.group, row.key);
            // Compares the full text as stored, and the message names the key that repeats it, so
            // the row to change can be found in the language file.
            QVERIFY2(!seen.contains(text), qPrintable(row.group + "/" + row.key + " repeats " + text));
            seen.insert(text);
        }
    }
}

// Paths, texts and numbers need no GUI, so this program runs without a display.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
