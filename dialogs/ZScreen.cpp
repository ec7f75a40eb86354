/*
 * Runs the screen options as a two-level list in a single list box, with m_state.screenListLevel
 * telling which level is on show. CargarBrowser() fills the list for that level and brClicked()
 * reads the row number by the same level, so the level has to change before the list is refilled.
 * A row opens another editor, switches level or runs a single-choice popup whose result choose()
 * writes to the settings.
 */
#include "dialogs/ZScreen.h"

#include "dialogs/ScreenChoice.h"
#include "dialogs/ZSettings.h"
#include "dialogs/ZWall.h"
#include "platform/phone/PhoneServices.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZSingleSelectDlg.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

namespace S = Texts::Screen;

// The position in this list is the row number that brClicked() compares with its case names, so
// the two orders must agree; the same holds for the icon bar rows below.
const QList<TextSetting> MainRows{S::Skin, S::Wall,  S::IconBar, S::Buttons, S::Menu,
                                  S::SysInfo, S::Notes, S::Date,   S::Clock};
const QList<TextSetting> IconBarRows{S::Shortcut, S::BarStyle, S::BarPosition, S::IconText,
                                     S::CenterKey};

} // namespace

ZScreen::ZScreen(const DesktopContext &desktop, EditorState &state)
    : MyBaseDlg(desktop), m_state(state)
{
    // The state belongs to the caller and may still hold the sub-list level, so it is reset before
    // the list is first filled.
    m_state.screenListLevel = 0;
    setMainWidgetTitle(text(S::Screen));
    m_list = setUpList();
    CargarBrowser();
    connect(m_list, &ZListBox::returnPressed, this, &ZScreen::brClicked);
    setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(brClicked()),
                  text(Texts::Common::MenuBack), SLOT(slot_cancel()));
}

void ZScreen::CargarBrowser()
{
    m_list->clear();
    const QList<TextSetting> &rows = m_state.screenListLevel == 1 ? IconBarRows : MainRows;
    for (int i = 0; i < rows.size(); ++i)
        m_list->insertItem(text(rows.at(i)), i);
}

void ZScreen::slot_cancel()
{
    if (m_state.screenListLevel == 1) {
        m_state.screenListLevel = 0;
        CargarBrowser();
        // Back on the row the sub-list came from, not on the theme row.
        m_list->setCurrentItem(IconBar);
        return;
    }
    reject();
}

void ZScreen::accept()
{
    brClicked();
}

// The red and back keys act like the right soft key: in the sub-list they return to the main list
// first. Other keys are ignored here, which lets Qt pass them on to the parent widget.
void ZScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == PhoneKey::Red || event->key() == PhoneKey::Back) {
        slot_cancel();
        return;
    }
    event->ignore();
}

void ZScreen::brClicked()
{
    // Handles waiting events, such as repaints, before a popup or editor takes over.
    QCoreApplication::processEvents();
    const int row = m_list->currentItem();
    if (row < 0)
        return;
    if (m_state.screenListLevel == 0) {
        switch (row) {
        case Skin:
            context().phone.runThemeSetup();
            QCoreApplication::processEvents();
            return;
        case Wall:
            QCoreApplication::processEvents();
            openWallpaperEditor();
            return;
        case IconBar:
            QCoreApplication::processEvents();
            m_state.screenListLevel = 1;
            CargarBrowser();
            return;
        case Buttons:
            openProgramsEditor(EditorState::Target::Botones);
            return;
        case Menu: return choose(ScreenChoice::menuStyle());
        case SysInfo: return choose(ScreenChoice::systemInfo());
        case Notes: return choose(ScreenChoice::notes());
        case Date: return choose(ScreenChoice::date());
        case Clock: return choose(ScreenChoice::clock());
        }
        return;
    }
    // Row numbers start again at 0 in the sub-list, so row 1 is the bar style here but the
    // wallpaper on the main list.
    switch (row) {
    case Shortcut: return openProgramsEditor(EditorState::Target::Teclas);
    case BarStyle: return choose(ScreenChoice::barStyle());
    case BarPosition: return choose(ScreenChoice::barPosition());
    case IconText: return choose(ScreenChoice::iconText());
    case CenterKey: return choose(ScreenChoice::centreKey());
    }
}

void ZScreen::choose(const ScreenChoice &choice)
{
    // The temporary store is gone at the end of this statement, so it is not held while the popup
    // is open.
    const int preselected = choice.preselectedRow(ZConfig(Settings::settingsPath(), false));
    ZSingleSelectDlg popup(choice.titleText(context().language), QString(), nullptr,
                           "ZSingleSelectDlg", true, 0, 0);
    setUpPopup(popup, Texts::Common::MenuSelect);
    popup.addItemsList(choice.rowTexts(context().language));
    if (preselected >= 0)
        popup.getListBox()->checkItem(preselected, true);
    if (popup.exec() != ZSingleSelectDlg::Accepted)
        return;
    ZListBox *rows = popup.getListBox();
    // The row's position in the popup is its index in the choice's values. The first checked row
    // is written; if none is checked, or the popup was cancelled, the setting stays as it was.
    for (int i = 0; i < rows->count(); ++i) {
        if (rows->itemChecked(i)) {
            // A store of its own: the desktop may have written while the popup was open.
            ZConfig settings(Settings::settingsPath());
            choice.write(settings, i);
            return;
        }
    }
}

void ZScreen::openProgramsEditor(EditorState::Target target)
{
    QCoreApplication::processEvents();
    // Set before the editor is built, because the editor is given this state and the target tells
    // which set of programs was asked for.
    m_state.settingsTarget = target;
    ZSettings editor(context(), m_state);
    editor.exec();
}

void ZScreen::openWallpaperEditor()
{
    ZWall editor(context());
    editor.exec();
}
