#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Language;
class QWidget;
class ZNoticeDlg;

// A save of the settings that failed (the file a folder, a FIFO, a device,
// too large, or the disk full) is told, never dropped without a word: a line
// on the program's error output saying why, and a notice over the desktop. A
// burst of failures shows one notice, until it closes.
class SaveFailedNotice : public QObject
{
public:
    SaveFailedNotice(const Language &language, QWidget *desktop);
    ~SaveFailedNotice() override;

private:
    void show(const QString &path);

    const Language &m_language;
    QWidget *m_desktop;
    QPointer<ZNoticeDlg> m_notice;
};
