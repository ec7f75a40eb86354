#pragma once

#include "desktop/DesktopWidgets.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"

#include <QTimer>

// The widgets the display parts fill, as the desktop lays them out: a main
// window with a 20-pixel header, its panel, the labels and pictures, and the
// clock timer at its 5-second beat. Shared by the display tests and benchmark.
struct DisplayWidgetSet
{
    DisplayWidgetSet()
    {
        desktop.setHeaderSize(20);
        panel = new ZScrollPanel(&desktop);
        desktop.setContentWidget(panel);
        widgets.desktop = &desktop;
        widgets.scrollPanel = panel;
        widgets.wallpaperImage = new ZImage(panel);
        widgets.timeLabel = new ZLabel(panel);
        widgets.dateLabel = new ZLabel(panel);
        widgets.notesLabel = new ZLabel(&desktop);
        for (auto &label : widgets.sysInfoLabels)
            label = new ZLabel(panel);
        for (auto &image : widgets.skinClockImages) {
            image = new ZImage(panel);
            panel->addChild(image, 321, 321);
        }
        timer.setInterval(5000);
        widgets.clockTimer = &timer;
    }

    ZKbMainWidget desktop{2};
    ZScrollPanel *panel = nullptr;
    QTimer timer;
    DesktopWidgets widgets;
};
