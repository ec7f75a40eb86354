/*
 * Shows one folder of the menu tree as a row of cells with a large picture and a name, and turns
 * keys into moves, folder changes and launches. The tree works on m_state; after a load or a move,
 * RecargarIconos() copies the visible entries into the cell arrays, places the widgets and ends in
 * ChangeIcon(). That either sets the large picture at once or starts a timed slide, which
 * timerTick() carries on until the new picture is centred. The redraw needs the folder loaded and
 * the widgets made beforehand.
 */
#include "dialogs/MyMenu.h"

#include "dialogs/MenuCellMark.h"
#include "launch/Launcher.h"
#include "menu/ApplicationRegistry.h"
#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/SlideTimer.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int CellStep = 25;
constexpr int CellSize = 20;
constexpr int SelectedCellSize = 24;
constexpr int ArrowSize = 7;
constexpr int BigSize = 80;
constexpr int BigLeft = 80;
constexpr int OffScreen = 240;
// The slide ends on an exact match with BigLeft, so both starting points must lie a whole number
// of steps from it: -80 and 240 are each 160 away from 80, which makes 16 ticks of 10 pixels.
constexpr int SlideStep = 10;
constexpr int SlideInterval = 5;

const QString FolderType = QStringLiteral("1");
const QString ActionType = QStringLiteral("4");
const QString BlankArrow = QStringLiteral("/ezxlocal/Orvane/usr/bin/orvfm/images/null.png");

// A picture that did not load leaves the widget out of sight rather than at
// the size of the one it showed before.
void showPicture(ZImage *image, const QPixmap &picture)
{
    image->setPixmap(picture);
    image->setVisible(!picture.isNull());
}

} // namespace

// Loads the root folder last, because RecargarIconos() needs every widget and the computed
// positions. m_tree is built from m_state, so m_state has to stay declared ahead of it.
MyMenu::MyMenu(const DesktopContext &desktop, const QString &folder)
    : MyBaseDlg(desktop)
    , m_tree(m_state)
{
    Q_UNUSED(folder);
    m_tree.reset();
    // The applications installed now.
    ApplicationRegistry::makeSnapshot();
    setMainWidgetTitle(text(Texts::Common::MenuMain));

    m_menuTimer = SlideTimer::make(this);
    connect(m_menuTimer, &QTimer::timeout, this, &MyMenu::timerTick);

    m_menuPanel = new ZScrollPanel(this, "menuPanel", 0, 4);
    m_menuPanel->resize(ScreenWidth, ScreenHeight);
    // Made before the cells, so that it lies under them.
    m_cellMark = new MenuCellMark(this);
    m_menuPanel->addChild(m_cellMark, 0, 0);
    for (int k = 1; k <= MenuState::Cells; ++k) {
        m_cellImages[size_t(k)] = new ZImage(this);
        m_cellImages[size_t(k)]->setObjectName(QStringLiteral("cellImages[%1]").arg(k));
        m_menuPanel->addChild(m_cellImages[size_t(k)], 0, 0);
    }
    for (int k = 1; k <= 2; ++k) {
        m_menuArrowImages[size_t(k)] = new ZImage(this);
        m_menuArrowImages[size_t(k)]->setObjectName(QStringLiteral("menuArrowImages[%1]").arg(k));
        m_menuPanel->addChild(m_menuArrowImages[size_t(k)], 0, 0);
    }

    m_entryNameLabel = new ZLabel(this, "entryNameLabel", 0, 85);
    // A long name takes a second line before it is cut.
    m_entryNameLabel->setGeometry(0, 0, 230, 46);
    m_entryNameLabel->setLines(2);
    m_entryNameLabel->setAlignment(Qt::AlignCenter);
    takeNameColour();
    QFont font = m_entryNameLabel->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    m_entryNameLabel->setFont(font);

    if (auto *app = qobject_cast<ZApplication *>(QCoreApplication::instance()))
        connect(app, &ZApplication::signalLanguageChange, this, &MyMenu::ChangeLang);
    setContentWidget(m_menuPanel);

    m_menuSoftKeys = setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(mClicked()),
                                   text(Texts::Common::MenuBack), SLOT(slot_cancel()));
    m_menuSoftKeys->setObjectName(QStringLiteral("menuSoftKeys"));

    // The positions are meant for the full screen height, so the space taken by the title and the
    // bar is subtracted. With a chrome of 40 the row starts at 250, m_mid is 140, the large
    // picture covers 75 to 155 and the name starts at 167.
    const QWidget *bar = getCSTWidget();
    const int chrome = headerSize() + (bar ? bar->height() : 0);
    m_rowTop = 290 - chrome;
    m_mid = (320 - chrome) / 2;
    m_bigIconTop = m_mid - 65;
    m_bigIconImage = new ZImage(this, "bigIconImage");
    m_incomingIconImage = new ZImage(this, "incomingIconImage");
    m_menuPanel->addChild(m_bigIconImage, BigLeft, m_bigIconTop);
    m_menuPanel->addChild(m_incomingIconImage, 200, m_bigIconTop);
    m_menuPanel->addChild(m_entryNameLabel, 5, m_mid + 27);

    CargarData(MenuTree::RootId);
    RecargarIconos();
}

bool MyMenu::isSliding() const
{
    return m_menuTimer->isActive();
}

// Refreshes the entries and the title only; the cells keep their old contents until
// RecargarIconos() runs, so a caller has to follow up with it.
void MyMenu::CargarData(const QString &folderId)
{
    setMainWidgetTitle(m_tree.load(folderId, context().language));
}

void MyMenu::openFolder(const QString &folderId)
{
    setMainWidgetTitle(m_tree.open(folderId, context().language));
    RecargarIconos();
}

// back() reports false when there is no folder to return to, and the menu then closes; otherwise
// it has filled in the title.
void MyMenu::slot_cancel()
{
    QString title;
    if (!m_tree.back(context().language, &title)) {
        reject();
        return;
    }
    setMainWidgetTitle(title);
    RecargarIconos();
}

void MyMenu::themeChanged()
{
    MyBaseDlg::themeChanged();
    takeNameColour();
}

// The mask drops the alpha byte, so 0xFF336699 is kept as 0x336699 and fits a positive int;
// fromRgb() ignores alpha and gives an opaque colour. The label must exist before this is called.
void MyMenu::takeNameColour()
{
    // The theme's list colour, or one that reads on the menu's background.
    m_menuTextColour = int(ThemeLook::current().text.rgb() & 0xFFFFFF);
    m_entryNameLabel->setFontColor(QColor::fromRgb(QRgb(m_menuTextColour)));
}

// The language is reloaded first, since the entries and the title are then read again through
// context().language.
void MyMenu::ChangeLang()
{
    reloadLanguage();
    CargarData(m_state.currentFolder);
    RecargarIconos();
}

// "name" is looked up as a theme icon, "/dir/a.png" is mapped below the phone root, and
// "dir/a.png" gives an empty path.
QString MyMenu::iconFile(const QString &icon)
{
    if (icon.isEmpty())
        return QString();
    if (!icon.contains(QLatin1Char('/')))
        return RES_ICON_Reader::iconPath(icon);
    // Icon files are phone paths; a relative one names nothing we can find.
    return icon.startsWith(QLatin1Char('/')) ? PhoneRoot::path(icon) : QString();
}

// An index outside the list, such as the -1 that ChangeIcon() passes for an empty folder, gives a
// null picture, and showPicture() then hides the widget.
QPixmap MyMenu::largePicture(int entry) const
{
    if (entry < 0 || entry >= m_state.entryIcons.size())
        return QPixmap();
    const QString icon = m_state.entryIcons.at(entry);
    QPixmap picture =
        PictureCache::loadScaled(iconFile(MenuTree::largePictureName(icon)), {BigSize, BigSize});
    if (picture.isNull())
        picture = PictureCache::loadScaled(iconFile(icon), {BigSize, BigSize});
    return picture;
}

// Reads m_cellFiles, so CargarProgramas() must have run for the current entries. A picture 22 high
// is scaled for a normal cell of 20 but shown at its own size in the selected one, whose limit is
// 24.
QPixmap MyMenu::cellPicture(int cell, int size) const
{
    const QString &file = m_cellFiles[size_t(cell)];
    // Only an icon taller than the cell is scaled down to it.
    return PictureCache::naturalSize(file).height() > size
               ? PictureCache::loadScaled(file, {size, size})
               : PictureCache::load(file);
}

void MyMenu::CargarProgramas()
{
    for (int k = 1; k <= MenuState::Cells; ++k) {
        const size_t c = size_t(k);
        // Cells count from 1 and entries from 0: with firstEntry 3, cell 2 shows entry 4.
        const int i = m_state.firstEntry + k - 1;
        if (i >= 0 && i < m_state.entryCount) {
            m_cellNames[c] = m_state.entryNames.at(i);
            m_cellIds[c] = m_state.entryIds.at(i);
            m_cellActions[c] = m_state.entryActions.at(i);
            m_cellFiles[c] = iconFile(m_state.entryIcons.at(i));
        } else {
            // A cell without an entry must lose its old id, because mClicked() takes an empty id
            // to mean that there is nothing to open.
            m_cellNames[c].clear();
            m_cellIds[c].clear();
            m_cellActions[c].clear();
            m_cellFiles[c] = Settings::placeholderPicture(context().appDir);
        }
    }
    const QSize arrow(ArrowSize, ArrowSize);
    const QPixmap noArrow = PictureCache::loadScaled(iconFile(BlankArrow), arrow);
    m_menuArrowPixmaps[1] = m_state.firstEntry > 0
                                ? context().iconReader.getIcon(QStringLiteral("left_nav_icon_std"), arrow)
                                : noArrow;
    // The right arrow shows while entries remain beyond the last cell. With 10 entries it is there
    // for firstEntry 0 and 1 and gone at 2, where the cells already show entries 2 to 9.
    m_menuArrowPixmaps[2] = m_state.entryCount - MenuState::Cells > m_state.firstEntry
                                ? context().iconReader.getIcon(QStringLiteral("right_nav_icon_std"), arrow)
                                : noArrow;
}

void MyMenu::RecargarIconos()
{
    CargarProgramas();
    QString name;
    const int x0 = MenuTree::firstCellX(m_state.entryCount);
    bool marked = false;
    for (int k = 1; k <= MenuState::Cells; ++k) {
        const size_t c = size_t(k);
        const bool selected = k == m_state.selectedCell;
        const int cellIconSize = selected ? SelectedCellSize : CellSize;
        if (selected)
            name = m_cellNames[c];
        const int x = x0 + CellStep * (k - 1);
        if (selected) {
            // The selected icon is 24 pixels instead of 20. Two pixels left keeps it centred on
            // its place, and four up keeps its lower edge level with the others (-4 + 24 = 20).
            m_menuPanel->moveChild(m_cellImages[c], x - 2, m_rowTop - 4);
            m_cellMark->surround(QPoint(x - 2, m_rowTop - 4), SelectedCellSize);
            marked = true;
        } else
            m_menuPanel->moveChild(m_cellImages[c], x, m_rowTop);
        showPicture(m_cellImages[c], cellPicture(k, cellIconSize));
    }
    // When no cell matches selectedCell the mark is hidden and the name stays empty.
    m_cellMark->setVisible(marked);
    showPicture(m_menuArrowImages[1], m_menuArrowPixmaps[1]);
    m_menuPanel->moveChild(m_menuArrowImages[1], 6, m_rowTop + 6);
    showPicture(m_menuArrowImages[2], m_menuArrowPixmaps[2]);
    m_menuPanel->moveChild(m_menuArrowImages[2], 227, m_rowTop + 6);
    m_entryNameLabel->setText(name);
    ChangeIcon();
}

// Must run after m_state has its new selection and direction, since both choose the pictures and
// where the slide starts.
void MyMenu::ChangeIcon()
{
    const int direction = m_state.moveDirection;
    if (direction != MenuState::Left && direction != MenuState::Right) {
        // A slide cut short by a select or a folder change ends here too,
        // rather than ticking on with nothing to move.
        m_menuTimer->stop();
        int i = m_state.selectedEntry();
        // Without a selected entry the last one is shown; in an empty folder this gives 0 - 1 =
        // -1, and the picture is hidden.
        if (i < 0)
            i = m_state.entryCount - 1;
        showPicture(m_bigIconImage, largePicture(i));
        m_menuPanel->moveChild(m_bigIconImage, BigLeft, m_bigIconTop);
        m_menuPanel->moveChild(m_incomingIconImage, OffScreen, m_bigIconTop);
        return;
    }
    // After a slide it is the incoming widget that stands in the centre, so the resting one takes
    // over the leaving entry's picture there before the other is sent off screen and reused. A key
    // pressed in the middle of a slide starts a new one the same way.
    showPicture(m_bigIconImage, largePicture(m_tree.leavingEntry()));
    m_menuPanel->moveChild(m_bigIconImage, BigLeft, m_bigIconTop);
    m_menuPanel->moveChild(m_incomingIconImage, OffScreen, m_bigIconTop);
    showPicture(m_incomingIconImage, largePicture(m_state.selectedEntry()));
    m_slidePos = direction == MenuState::Left ? -BigSize : OffScreen;
    m_menuTimer->stop();
    m_menuTimer->start(SlideInterval);
}

void MyMenu::timerTick()
{
    if (m_slidePos == BigLeft) {
        m_menuTimer->stop();
        return;
    }
    // Moving left, the first tick starts from -80 and puts the new picture at -70 and the old one
    // at 90; the last starts from 70 and puts them at 80 and 240. Moving right mirrors this: 230
    // and 70 first, 80 and -80 last. The 170 is one step plus the 160 that stays between the two
    // pictures.
    if (m_state.moveDirection == MenuState::Left) {
        m_menuPanel->moveChild(m_incomingIconImage, m_slidePos + SlideStep, m_bigIconTop);
        m_menuPanel->moveChild(m_bigIconImage, m_slidePos + 170, m_bigIconTop);
        m_slidePos += SlideStep;
    } else if (m_state.moveDirection == MenuState::Right) {
        m_menuPanel->moveChild(m_incomingIconImage, m_slidePos - SlideStep, m_bigIconTop);
        m_menuPanel->moveChild(m_bigIconImage, m_slidePos - 170, m_bigIconTop);
        m_slidePos -= SlideStep;
    }
    if (m_slidePos == BigLeft)
        m_menuTimer->stop();
}

void MyMenu::mClicked()
{
    const int k = m_state.selectedCell;
    if (k < 1 || k > MenuState::Cells)
        return;
    // A copy, because openFolder() refills m_cellIds while the id is still in use.
    const QString id = m_cellIds[size_t(k)];
    if (id.isEmpty())
        return;
    // The registry, not the cell, tells the type. Whatever is neither a folder nor an action is
    // launched by its id in braces, so "abc" is passed as "{abc}".
    const QString type = ApplicationRegistry().entry(id).type;
    Launcher launcher(context().phone);
    if (type == FolderType)
        openFolder(id);
    else if (type == ActionType)
        launcher.invokeAction(m_cellActions[size_t(k)]);
    else
        launcher.launchById(QLatin1Char('{') + id + QLatin1Char('}'));
}

void MyMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case PhoneKey::Left:
        if (m_state.entryCount > 0) {
            m_tree.moveLeft();
            RecargarIconos();
        }
        break;
    case PhoneKey::Right:
        if (m_state.entryCount > 0) {
            m_tree.moveRight();
            RecargarIconos();
        }
        break;
    case PhoneKey::Center:
        // Clearing the direction makes ChangeIcon() stop a running slide and centre the selected
        // picture before the entry is opened.
        m_state.moveDirection = MenuState::None;
        ChangeIcon();
        mClicked();
        break;
    case PhoneKey::Red:
    case PhoneKey::Back:
        // Closes the menu from whatever folder is open, unlike slot_cancel(), which goes back one
        // folder at a time.
        reject();
        break;
    default:
        break;
    }
}
