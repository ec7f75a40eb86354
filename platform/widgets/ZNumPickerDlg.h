#pragma once

#include "platform/widgets/ZPopup.h"

#include <QPointer>

class ZLabel;

// A number between a minimum and a maximum, with a label beside it. Up and
// Down step it by one within the bounds; digits type a number (one that would
// go past the maximum gives the maximum, and the next digit starts a new
// number); the clear key takes the last typed digit back. A start value
// outside the bounds is shown and given back at the nearest bound, so only a
// number within them can be confirmed.
class ZNumModule : public QWidget
{
    Q_OBJECT
public:
    explicit ZNumModule(QWidget *parent = nullptr, const char *name = "ZNumModule");

    void setMaxValue(int value);
    void setMinValue(int value);
    int maxValue() const { return m_max; }
    int minValue() const { return m_min; }
    void setValue(int value);
    // The value within the bounds.
    int getValue() const;

    // The label shown right of the number; the module takes it. Alignment 0
    // centres it vertically beside the number.
    void setLabel(ZLabel *label, int alignment = 0);
    ZLabel *label() const { return m_label; }

signals:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void change(int value);

    int m_min = 0;
    int m_max = 99;
    int m_value = 0;
    // Digits typed since the last step; the number they spell is the value.
    QString m_typed;
    QPointer<ZLabel> m_label;
};

// A popup asking for a number: a title and a number module. The centre key
// and the left soft key accept, the right soft key, the red and the back key
// cancel. exec() is 1 when accepted; getNumValue() is then the number chosen.
class ZNumPickerDlg : public ZPopup
{
    Q_OBJECT
public:
    // type: kept for whoever asks, as the platform passes it.
    explicit ZNumPickerDlg(int type = 10, QWidget *parent = nullptr,
                           const char *name = "ZNumPickerDlg", bool modal = true, int flags = 0);

    ZNumModule *getNumModule() const { return m_module; }
    int getNumValue() const { return m_module->getValue(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ZNumModule *m_module;
};
