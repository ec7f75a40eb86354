#pragma once

#include "platform/widgets/ZPopup.h"

class QLabel;
class QTimer;

// A notice: a heading text and a body text under an optional title. Any key
// closes it (the left soft key, labelled "OK", accepts, the others reject);
// with a time-out it closes by itself that many milliseconds after it is
// shown. Blank lines at the ends of the body text are not shown.
class ZNoticeDlg : public ZPopup
{
    Q_OBJECT
public:
    // type: kept for whoever asks. timeout in ms; 0 or less: stays until a key.
    ZNoticeDlg(int type, int timeout, const QString &heading, const QString &text,
               QWidget *parent = nullptr, const char *name = nullptr, bool modal = true,
               int flags = 0);

    int noticeType() const { return popupType(); }
    int timeout() const { return m_timeout; }

    QString heading() const;
    QString text() const;
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_timeout;
    QLabel *m_heading = nullptr;
    QLabel *m_text = nullptr;
    QString m_body; // as given; shown without blank lines at its ends
    QTimer *m_timer = nullptr;
};
