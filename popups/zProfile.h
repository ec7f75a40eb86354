#pragma once

#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZPopup.h"
#include "popups/PopupState.h"

#include <QPointer>

class PhoneServices;

// The alert-profile popup: the phone's five alert styles with the active one
// checked; choosing a row makes its style active and closes the popup.
// The opener prepares it, runs exec() and destroys it after exec() returns.
class zProfile : public ZPopup
{
    Q_OBJECT
public:
    static constexpr int RowCount = 5;

    zProfile(PopupState &state, PhoneServices &phone, PopupHooks hooks,
             QWidget *parent = nullptr);

    // Builds the list from the phone's active style; called before each run.
    void prepare(const Language &language);
    // The texts in another language, the cursor and the marked row kept.
    void relabel(const Language &language);

    ZListBox *listBox() const { return m_list; }
    // The platform alert style of a row, -1 outside the rows.
    static int styleOfRow(int row);

public slots:
    // Applies the current row and closes.
    void brClicked();
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PopupState &m_state;
    PhoneServices &m_phone;
    PopupHooks m_hooks;
    QPointer<ZListBox> m_list;
};
