#pragma once

#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QWidget>

// Records the phone keys a widget receives and, like the desktop, takes them all.
class KeyRecorder : public QWidget
{
public:
    struct Seen
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
    };
    QList<Seen> seen;

protected:
    void keyPressEvent(QKeyEvent *e) override { record(e); }
    void keyReleaseEvent(QKeyEvent *e) override { record(e); }

private:
    void record(QKeyEvent *e)
    {
        seen.append({e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat()});
        e->accept();
    }
};
