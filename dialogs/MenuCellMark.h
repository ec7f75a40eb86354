#pragma once

#include <QWidget>

// The plate behind the main menu's selected cell, in the theme's highlight
// colour: the larger icon alone did not tell the selection at a glance.
class MenuCellMark : public QWidget
{
public:
    explicit MenuCellMark(QWidget *parent = nullptr);

    // Placed around an icon of this side whose top left corner is at.
    void surround(const QPoint &at, int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int Margin = 4;
};
