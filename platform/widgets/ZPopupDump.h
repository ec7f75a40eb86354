#pragma once

#include "platform/widgets/ZWidgetDump.h"

class QWidget;
class ZMainWidget;
class ZPopup;

// Dump entries for windows that are not main widgets: the open popups and
// dialogs over the desktop. Places are given in the content-area coordinates
// of the main window the popup covers, as ZWidgetDump gives the desktop's.
namespace ZPopupDump {

// The popups now shown, oldest first.
QList<ZPopup *> openPopups();

// The window itself (its title as text) and every named descendant of it.
// Without a main window, places are relative to the window's own corner.
QList<ZWidgetDump::Entry> collect(const QWidget *window, const ZMainWidget *over = nullptr);

} // namespace ZPopupDump
