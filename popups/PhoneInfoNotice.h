#pragma once

#include <QString>

class Language;
class PhoneServices;
class QWidget;
class RES_ICON_Reader;
class ZNoticeDlg;

// The notices of the two dial service codes: the IMEI ("*#06#") and the
// software versions ("*#5317#"). Each notice is shown over the desktop, stays
// until a key or its 10-second time-out, and is deleted once it closes.
namespace PhoneInfoNotice {

constexpr int NoticeTimeout = 10000;

// The IMEI as the telephony service reports it; "" when the query fails.
QString imeiText(PhoneServices &phone);
// Application-processor version (first line of "/etc/base_version.txt") and
// baseband version, each under its label.
QString versionsText(PhoneServices &phone, const Language &language);

ZNoticeDlg *showImei(PhoneServices &phone, QWidget *desktop);
ZNoticeDlg *showVersions(PhoneServices &phone, const Language &language,
                         const RES_ICON_Reader &icons, QWidget *desktop);

} // namespace PhoneInfoNotice
