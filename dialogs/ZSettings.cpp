#include "dialogs/ZSettings.h"

#include "dialogs/myListBox.h"
#include "menu/ApplicationRegistry.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/files/ZConfigFile.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZMessageDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryFile>

namespace {

using Mode = EditorState::Mode;
using Target = EditorState::Target;
namespace T = Texts::Settings;

const QString ProgramRowFormat = QStringLiteral("%I%M240%M20%M10%M10%M10");
const QString PlainRowFormat = QStringLiteral("%I%M");
const QString ReorderIcon = QStringLiteral("gen_reorder_arrw_small");
constexpr int IconSize = 19;
// The icon bar keeps at least this many programs.
constexpr int MinPrograms = 5;

const QList<TextSetting> ButtonLabels{T::SideButton, T::Music,    T::Voice,      T::Camera,
                                      T::ButtonUp,   T::ButtonDown, T::ButtonLeft, T::ButtonRight};

// An icon file no taller than a row, or decoded at the row's size; cached.
QPixmap smallFile(const QString &hostPath)
{
    return PictureCache::naturalSize(hostPath).height() > IconSize
               ? PictureCache::loadScaled(hostPath, {IconSize, IconSize})
               : PictureCache::load(hostPath);
}

// The chooser offers applications (Type 2) and actions (Type 4) with a name
// and a big icon.
bool offered(const RegistryEntry &app)
{
    return !app.name.isEmpty() && !app.bigIcon.isEmpty()
        && (app.type == QLatin1String("2") || app.type == QLatin1String("4"));
}

// The icon written for a chosen application: a relative file name completed
// from its folder with the first "../.." taken out, under "/usr/SYSqtapp/"
// when that folder is not absolute.
QString storedIcon(const RegistryEntry &app)
{
    const QString upTwo = QStringLiteral("../..");
    QString folder = app.storedDirectory;
    if (const qsizetype at = folder.indexOf(upTwo); at >= 0)
        folder.remove(at, upTwo.size());
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QStringLiteral("/usr/SYSqtapp/"));
    if (app.bigIcon.contains(QLatin1Char('/')) && !app.bigIcon.startsWith(QLatin1Char('/')))
        return folder + QLatin1Char('/') + app.bigIcon;
    return app.bigIcon;
}

QString readText(const ZConfig &store, const QString &group, const QString &key)
{
    return store.readEntry(group, key, QString());
}

// The icon-bar programs that are really stored: slots 1, 2, ... as far as the
// PROGRAMS group holds them, fewer when AM/Icons says so. A count that is no
// number, or negative, or beyond the stored slots, neither hides programs nor
// makes up empty ones, and the work stays bounded by what the file holds.
int storedPrograms(const ZConfig &settings)
{
    QStringList keys;
    settings.getKeyList(Programs::Group, keys);
    const QSet<QString> present(keys.cbegin(), keys.cend());
    int stored = 0;
    while (present.contains(ProgramKey::exec(stored + 1))
           || present.contains(ProgramKey::name(stored + 1))
           || present.contains(ProgramKey::icon(stored + 1)))
        ++stored;
    return stored;
}

int programCount(const ZConfig &settings)
{
    const int stored = storedPrograms(settings);
    const int icons = settings.readNumEntry(Am::Group, Am::Icons.key, -1);
    return icons < 0 ? stored : qMin(icons, stored);
}

// The settings file copied to "/tmp/ezx_lumora.cfg" in-process. Whatever
// another program left at that name (a link included) is removed, and the
// copy is written to a new file of its own and renamed into place only while
// the name is free: nothing is ever written through a link. False when there
// is no complete copy.
bool copySettings()
{
    const std::optional<QByteArray> source =
        BoundedRead::whole(Settings::settingsPath(), ZConfigFile::MaxFileSize);
    if (!source)
        return false;
    const QByteArray &bytes = *source;
    const QString target = Settings::settingsCopyPath();
    QFile::remove(target);
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    if (!copy.rename(target))
        return false;
    copy.setAutoRemove(false);
    return true;
}

} // namespace

ZSettings::ZSettings(const DesktopContext &desktop, EditorState &state)
    : MyBaseDlg(desktop), m_state(state)
{
    m_state.settingsMode = Mode::Browser;
    setMainWidgetTitle(text(m_state.settingsTarget == Target::Teclas ? Texts::Screen::Shortcut
                                                                     : Texts::Screen::Buttons));
    m_list = new myListBox(PlainRowFormat, this, 0, 40);
    setUpList(m_list);
    m_list->sort(false);
    CargarBrowser();
    connect(m_list, &ZListBox::returnPressed, this, &ZSettings::brClicked);
    m_softKeys = setUpSoftKeys(QString(), nullptr, QString(), nullptr);
    CargarSoftKeys();
}

QPixmap ZSettings::programIcon(const QString &iconSpec, const QString &exec) const
{
    if (!iconSpec.contains(QLatin1Char('/')))
        return context().iconReader.getIconAtMost(iconSpec, IconSize);
    QString file = iconSpec;
    if (!file.startsWith(QLatin1Char('/')))
        file.prepend(exec.left(exec.lastIndexOf(QLatin1Char('/')) + 1));
    return smallFile(PhoneRoot::path(file));
}

ZListBoxItem *ZSettings::programRow(int slot, const QString &name, const QString &exec,
                                    const QString &icon) const
{
    auto *row = new ZListBoxItem(m_list, ProgramRowFormat);
    row->setPixmap(0, programIcon(icon, exec));
    row->appendSubItem(myListBox::NameField, context().language.programName(name));
    row->appendSubItem(myListBox::ExecField, exec);
    row->appendSubItem(myListBox::IconField, icon);
    row->appendSubItem(myListBox::MoveField, Flag::No);
    row->appendSubItem(myListBox::SlotField, QString::number(slot));
    return row;
}

ZListBoxItem *ZSettings::buttonRow(int button, const QString &name, const QString &exec,
                                   const QString &icon) const
{
    auto *row = new ZListBoxItem(m_list, PlainRowFormat);
    row->appendSubItem(1, text(ButtonLabels.at(button - 1)));
    row->appendSubItem(1, context().language.programName(name), false, programIcon(icon, exec));
    return row;
}

void ZSettings::CargarBrowser()
{
    const ZConfig settings(Settings::settingsPath(), false);
    m_list->clear();
    m_list->sort(false);
    if (m_state.settingsTarget == Target::Teclas || m_state.settingsMode == Mode::Reorder) {
        m_state.editorProgramCount = programCount(settings);
        const QString &g = Programs::Group;
        for (int k = 1; k <= m_state.editorProgramCount; ++k) {
            m_list->insertItem(programRow(k, readText(settings, g, ProgramKey::name(k)),
                                          readText(settings, g, ProgramKey::exec(k)),
                                          readText(settings, g, ProgramKey::icon(k))),
                               k - 1, true);
        }
    }
    if (m_state.settingsTarget == Target::Botones) {
        const QString &g = Buttons::Group;
        for (int k = 1; k <= Buttons::Count; ++k) {
            m_list->insertItem(buttonRow(k, readText(settings, g, ProgramKey::name(k)),
                                         readText(settings, g, ProgramKey::exec(k)),
                                         readText(settings, g, ProgramKey::icon(k))),
                               k - 1, true);
        }
    }
}

void ZSettings::setMenu(ZOptionsMenu *menu)
{
    if (m_menu) {
        m_softKeys->setOptMenu(ZSoftKey::LEFT, nullptr);
        // Later: this may run from one of the old menu's own items.
        m_menu->deleteLater();
    }
    m_menu = menu;
    if (menu)
        m_softKeys->setOptMenu(ZSoftKey::LEFT, menu);
}

void ZSettings::CargarSoftKeys()
{
    using Texts::Common::MenuBack;
    using Texts::Common::MenuSelect;
    if (m_state.settingsTarget == Target::Teclas && m_state.settingsMode == Mode::Browser) {
        auto *menu = new ZOptionsMenu(QRect(), m_softKeys, nullptr, 0, 54);
        menu->setItemSpacing(10);
        const struct
        {
            const TextSetting &text;
            const char *slot;
        } items[] = {{T::Add, SLOT(AgregarApp())},
                     {T::Delete, SLOT(BorrarApp())},
                     {T::Reorder, SLOT(Reordenar())}};
        int id = 0;
        for (const auto &item : items) {
            menu->insertItem(text(item.text), nullptr, QPixmap(), true, id, id);
            menu->connectItem(id, this, item.slot);
            ++id;
        }
        setMenu(menu);
        m_softKeys->setText(ZSoftKey::LEFT, text(Texts::Common::MenuMenu));
        m_softKeys->setTextForOptMenuHide(text(Texts::Common::MenuMenu));
        m_softKeys->setTextForOptMenuShow(text(MenuSelect), text(Texts::Common::MenuCancel));
        m_softKeys->setText(ZSoftKey::RIGHT, text(MenuBack));
        m_softKeys->setClickedSlot(ZSoftKey::LEFT, nullptr, nullptr);
    } else {
        setMenu(nullptr);
        m_softKeys->setText(ZSoftKey::LEFT, text(MenuSelect));
        m_softKeys->setClickedSlot(ZSoftKey::LEFT, this, SLOT(brClicked()));
        m_softKeys->setText(ZSoftKey::RIGHT,
                            text(m_state.settingsMode == Mode::Reorder ? T::Done : MenuBack));
    }
    m_softKeys->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(slot_cancel()));
}

void ZSettings::AgregarApp()
{
    m_returnRow = m_list->currentItem();
    m_state.settingsMode = Mode::AddApp;
    CargarSoftKeys();
    CargarApps();
}

void ZSettings::Reordenar()
{
    m_pickedRow = -1;
    m_state.settingsMode = Mode::Reorder;
    CargarSoftKeys();
}

void ZSettings::CargarApps()
{
    m_list->clear();
    const RES_ICON_Reader &icons = context().iconReader;
    for (const RegistryEntry &app : ApplicationRegistry().entries()) {
        if (!offered(app))
            continue;
        const QString iconFile = app.iconSpec();
        QPixmap icon = icons.getIconAtMost(iconFile, IconSize);
        const QPixmap file = smallFile(PhoneRoot::path(iconFile));
        if (!file.isNull())
            icon = file;
        auto *row = new ZListBoxItem(m_list, PlainRowFormat);
        row->setPixmap(0, icon);
        row->appendSubItem(1, context().language.programName(app.name));
        m_list->insertItem(row, -1, true);
    }
    m_list->sort(true);
    m_list->setCurrentItem(0, true);
}

void ZSettings::storeApplication(const QString &group, int n, const QString &shown) const
{
    ZConfig settings(Settings::settingsPath());
    for (const RegistryEntry &app : ApplicationRegistry().entries()) {
        if (app.id.isEmpty() || context().language.programName(app.name) != shown)
            continue;
        // Several matches each fill the same slot: the last one stays.
        settings.writeEntry(group, ProgramKey::exec(n),
                            QLatin1Char('{') + app.id + QLatin1Char('}'));
        settings.writeEntry(group, ProgramKey::name(n), app.name);
        settings.writeEntry(group, ProgramKey::icon(n), storedIcon(app));
        if (group == Programs::Group)
            settings.writeEntry(Am::Group, Am::Icons.key, n);
    }
}

void ZSettings::accept()
{
    brClicked();
}

void ZSettings::brClicked()
{
    CargarSoftKeys();
    switch (m_state.settingsMode) {
    case Mode::AddApp: {
        const ZListBoxItem *row = m_list->currentListItem();
        if (!row)
            return;
        // After the last program stored, even one AM/Icons leaves out: a
        // slot written over would lose the program in it.
        storeApplication(Programs::Group,
                         storedPrograms(ZConfig(Settings::settingsPath(), false)) + 1,
                         row->getSubItemText(1, 0, true));
        m_state.settingsMode = Mode::Browser;
        CargarSoftKeys();
        CargarBrowser();
        return;
    }
    case Mode::Reorder: {
        if (m_pickedRow == -1) {
            QCoreApplication::processEvents();
            const int c = m_list->currentItem();
            ZListBoxItem *row = m_list->item(c);
            if (!row)
                return;
            row->setPixmap(0, context().iconReader.getIconAtMost(ReorderIcon, IconSize));
            row->setSubItem(myListBox::MoveField, 0, Flag::Yes);
            m_softKeys->setText(ZSoftKey::LEFT, text(T::Release));
            m_pickedRow = c;
            return;
        }
        ZListBoxItem *row = m_list->currentListItem();
        if (row) {
            row->setPixmap(0, programIcon(row->getSubItemText(myListBox::IconField, 0, true),
                                          row->getSubItemText(myListBox::ExecField, 0, true)));
            row->setSubItem(myListBox::MoveField, 0, Flag::No);
        }
        m_softKeys->setText(ZSoftKey::LEFT, text(Texts::Common::MenuSelect));
        m_pickedRow = -1;
        return;
    }
    case Mode::Browser: {
        if (m_state.settingsTarget == Target::Teclas)
            return;
        QCoreApplication::processEvents();
        const int g = m_list->currentItem();
        if (g < 0)
            return;
        m_returnRow = g;
        CargarApps();
        m_state.settingsMode = Mode::Apps;
        m_state.editedButton = g + 1;
        CargarSoftKeys();
        return;
    }
    case Mode::Apps: {
        const ZListBoxItem *row = m_list->currentListItem();
        if (!row)
            return;
        storeApplication(Buttons::Group, m_state.editedButton, row->getSubItemText(1, 0, true));
        m_state.settingsMode = Mode::Browser;
        CargarSoftKeys();
        CargarBrowser();
        m_list->setCurrentItem(m_state.editedButton - 1);
        return;
    }
    }
}

void ZSettings::BorrarApp()
{
    const int n = programCount(ZConfig(Settings::settingsPath(), false));
    if (n <= MinPrograms) {
        ZMessageDlg message(text(T::Error1), text(T::Error2), ZMessageDlg::Error, 0, nullptr,
                            "ZMessageDlg", true);
        message.setSoftkeyText(text(Texts::Common::MenuAccept), QString());
        message.exec();
        return;
    }
    const int c = m_list->currentItem();
    // The phone's copy in /tmp, made as the phone makes it; whatever lies at
    // that name (a folder, say) does not stop the removal, which reads the
    // programs from the settings as they are before it: a store keeps the
    // file as it was when opened.
    copySettings();
    {
        const ZConfig copy(Settings::settingsPath(), false);
        // Should the file have changed since it was counted, nothing is
        // touched: the slots would otherwise be filled with empty texts.
        if (programCount(copy) == n) {
            ZConfig settings(Settings::settingsPath());
            const QString &g = Programs::Group;
            for (int i = 0; i < n; ++i) {
                const int s = (c >= 0 && i >= c) ? i + 2 : i + 1;
                settings.writeEntry(g, ProgramKey::exec(i + 1), readText(copy, g, ProgramKey::exec(s)));
                settings.writeEntry(g, ProgramKey::name(i + 1), readText(copy, g, ProgramKey::name(s)));
                settings.writeEntry(g, ProgramKey::icon(i + 1), readText(copy, g, ProgramKey::icon(s)));
            }
            settings.removeEntry(g, ProgramKey::exec(n));
            settings.removeEntry(g, ProgramKey::name(n));
            settings.removeEntry(g, ProgramKey::icon(n));
            settings.writeEntry(Am::Group, Am::Icons.key, n - 1);
        }
    }
    QFile::remove(Settings::settingsCopyPath());
    CargarBrowser();
    CargarSoftKeys();
}

void ZSettings::slot_cancel()
{
    // The list comes back with the cursor on the row the user came from.
    int row = m_returnRow;
    switch (m_state.settingsMode) {
    case Mode::Reorder: {
        row = m_list->currentItem();
        // Only the slots whose program moved are written, each with the
        // moved program's entries as the file has them (the list shows
        // translated names); every other line stays as it was.
        ZConfig settings(Settings::settingsPath());
        const int n = qMin(programCount(settings), m_list->count());
        const QString &g = Programs::Group;
        const QList<QString (*)(int)> keys{ProgramKey::name, ProgramKey::exec, ProgramKey::icon};
        QList<std::pair<int, QStringList>> moved;
        for (int i = 0; i < n; ++i) {
            bool read = false;
            const int from = m_list->item(i)->getSubItemText(myListBox::SlotField, 0, true).toInt(&read);
            if (!read || from == i + 1 || from < 1 || from > n)
                continue;
            QStringList values;
            for (const auto key : keys)
                values << readText(settings, g, key(from));
            moved.append({i + 1, values});
        }
        for (const auto &[slot, values] : moved) {
            for (int k = 0; k < keys.size(); ++k)
                settings.writeEntry(g, keys.at(k)(slot), values.at(k));
        }
        break;
    }
    case Mode::Browser:
        reject();
        return;
    case Mode::AddApp:
    case Mode::Apps:
        break;
    }
    m_pickedRow = -1;
    m_state.settingsMode = Mode::Browser;
    CargarSoftKeys();
    CargarBrowser();
    m_list->setCurrentItem(row);
}
