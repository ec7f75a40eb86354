#pragma once

#include "platform/widgets/ZPopup.h"

class QLabel;
class QTimer;

// A question or a message: a caption over a text. Type 1 asks (left soft key
// "Yes" accepts, right "No" rejects); any other type informs (one "OK" key,
// which accepts). The red and back keys reject. exec() is non-zero for yes.
class ZMessageDlg : public ZPopup
{
    Q_OBJECT
public:
    enum Type { Inform = 0, YesNo = 1, Error = 2 };

    // timeout in ms; 0 or less: no time-out (a time-out rejects).
    ZMessageDlg(const QString &caption, const QString &text, int type = YesNo, int timeout = 0,
                QWidget *parent = nullptr, const char *name = "ZMessageDlg", bool modal = true,
                int flags = 0);

    int messageType() const { return popupType(); }
    QString caption() const { return title(); }
    QString text() const;
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_timeout;
    QLabel *m_text = nullptr;
    QTimer *m_timer = nullptr;
};
