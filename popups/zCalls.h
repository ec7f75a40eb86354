#pragma once

#include "platform/widgets/ZPopup.h"
#include "popups/PopupState.h"

class PhoneServices;
class RES_ICON_Reader;

// The dial popup: shows the number as it is typed in large figures; the call
// key (or the left soft key) dials it, the right soft key or a closing key
// dismisses it. "*#06#" and "*#5317#" call the desktop back the moment their
// last "#" is typed.
//
// The opener prepares and starts it, runs exec(), and destroys it after
// exec() returns. A service code hook that wants the popup gone ends its run
// with done(); it must not delete it, since the hook runs inside the popup's
// own key handler.
class zCalls : public ZPopup
{
    Q_OBJECT
public:
    zCalls(PopupState &state, PhoneServices &phone, RES_ICON_Reader &icons, PopupHooks hooks,
           QWidget *parent = nullptr);

    // Look and texts from the theme and the language; called before each run.
    void prepare(const Language &language);
    // The texts in another language, the number typed so far kept.
    void relabel(const Language &language);
    // The number starts as the typed text.
    void start(const QString &typed);

    QString dialNumber() const { return m_state.dialNumber; }

public slots:
    // Dials the number and closes.
    void accept() override;
    // Closes; the desktop hears of it first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showNumber();

    PopupState &m_state;
    PhoneServices &m_phone;
    RES_ICON_Reader &m_icons;
    PopupHooks m_hooks;
};
