#pragma once

class QWidget;

// The widget the application shows as its screen. Popups opened without a
// parent place themselves over it; the application object sets it.
namespace MainScreen {

QWidget *widget();
void setWidget(QWidget *widget);

} // namespace MainScreen
