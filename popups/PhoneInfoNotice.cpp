#include "popups/PhoneInfoNotice.h"

#include "platform/files/FirstLine.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/PhoneServices.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/ZNoticeDlg.h"
#include "settings/Language.h"
#include "settings/Texts.h"

#include <QDebug>

namespace {

constexpr int MaxVersionLine = 1024;

// The telephony service fills a C buffer: its text ends at the first 0.
QString bufferText(const QByteArray &buffer)
{
    const qsizetype end = buffer.indexOf('\0');
    return QString::fromLatin1(end < 0 ? buffer : buffer.left(end));
}

ZNoticeDlg *showNotice(const QString &text, QWidget *desktop)
{
    auto *notice = new ZNoticeDlg(1, PhoneInfoNotice::NoticeTimeout, QString(), text, desktop, "z",
                                  true, 0);
    // Nobody waits for the notice; it goes once it has been seen.
    QObject::connect(notice, &ZPopup::finished, notice, &QObject::deleteLater);
    return notice;
}

} // namespace

QString PhoneInfoNotice::imeiText(PhoneServices &phone)
{
    QByteArray buffer;
    const int result = phone.imei(buffer);
    if (result != 0) {
        qDebug().noquote() << QStringLiteral("*** FAIL: error %1").arg(result);
        return QString();
    }
    return bufferText(buffer);
}

QString PhoneInfoNotice::versionsText(PhoneServices &phone, const Language &language)
{
    QString text = QStringLiteral("\n%1:\n").arg(language.text(Texts::Calls::VersionAp));
    // Anything can lie at that path (a FIFO, a file of a gigabyte): only the
    // first line of a regular file is read, and no more of it than a version needs.
    const QString version = readFirstLine(PhoneRoot::path(QStringLiteral("/etc/base_version.txt")),
                                          MaxVersionLine);
    if (!version.isNull())
        text += QStringLiteral("%1\n\n").arg(version);
    const QString baseband = bufferText(phone.basebandVersion());
    text += QStringLiteral("%1:\n").arg(language.text(Texts::Calls::VersionBp));
    text += QStringLiteral("%1\n").arg(baseband);
    return text;
}

ZNoticeDlg *PhoneInfoNotice::showImei(PhoneServices &phone, QWidget *desktop)
{
    ZNoticeDlg *notice = showNotice(imeiText(phone), desktop);
    notice->showPopup();
    return notice;
}

ZNoticeDlg *PhoneInfoNotice::showVersions(PhoneServices &phone, const Language &language,
                                          const RES_ICON_Reader &icons, QWidget *desktop)
{
    ZNoticeDlg *notice = showNotice(versionsText(phone, language), desktop);
    notice->setTitle(language.text(Texts::Calls::Properties));
    notice->setTitleIcon(icons.getIcon(QStringLiteral("ok_pop"), false));
    notice->showPopup();
    return notice;
}
