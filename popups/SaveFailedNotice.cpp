/*
 * Turns a failed save into a line of debug output and a popup. The constructor puts a handler into
 * ZConfig, the handler posts the path to this object, and show() does the reporting from the event
 * loop. The destructor takes the handler out again.
 */
#include "popups/SaveFailedNotice.h"

#include "platform/store/ZConfig.h"
#include "platform/widgets/ZNoticeDlg.h"
#include "popups/PhoneInfoNotice.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QDebug>

SaveFailedNotice::SaveFailedNotice(const Language &language, QWidget *desktop)
    : m_language(language), m_desktop(desktop)
{
    // A save may fail on another thread, or inside a dialog's save.
    ZConfig::setSaveFailedHandler([this](const QString &path) {
        QMetaObject::invokeMethod(this, [this, path] { show(path); }, Qt::QueuedConnection);
    });
}

SaveFailedNotice::~SaveFailedNotice()
{
    // The handler captured this, so leaving it set would call into a destroyed object.
    ZConfig::setSaveFailedHandler({});
}

void SaveFailedNotice::show(const QString &path)
{
    // The QPointer turns null once deleteLater has destroyed the notice, which lets a later
    // failure show a new one.
    if (m_notice)
        return;
    const QString problem = Settings::fileProblem(path);
    qWarning().noquote() << QStringLiteral("lumora: the settings could not be saved to %1%2")
                                .arg(path, problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
    m_notice = new ZNoticeDlg(1, PhoneInfoNotice::NoticeTimeout, QString(),
                              m_language.text(Texts::Common::SaveFailed), m_desktop, "z", true, 0);
    // Nobody waits for the notice; it goes once it has been seen.
    connect(m_notice, &ZPopup::finished, m_notice, &QObject::deleteLater);
    m_notice->showPopup();
}
