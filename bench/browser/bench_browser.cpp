// bench_browser [ENTRIES]
// Builds a phone whose folder /mmc/mmca1/Big holds ENTRIES entries (10 000 by
// default: a tenth folders, the rest files, hidden ones among them) and
// measures, as the median of several rounds in this run:
//   browser  the folder browser listing the folder: the listing, the rows with
//            their icons, and the first paint of the list;
//   bare     QDir listing the same folder sorted by name, as a floor;
// and prints both in milliseconds, their ratio, and whether the browser stays
// under the 100 ms a user would notice.
#include "dialogs/ZBrowser2.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/Clock.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/widgets/ZListBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 7;
constexpr double BudgetMs = 100.0;
const QString Folder = QStringLiteral("/mmc/mmca1/Big");

void makePhone(const QString &root, int entries)
{
    PhoneRoot::setRoot(root);
    QDir().mkpath(PhoneRoot::path("/theme"));
    QFile theme(PhoneRoot::path("/ezxlocal/download/appwrite/setup/ezx_theme.cfg"));
    QDir().mkpath(QFileInfo(theme).absolutePath());
    theme.open(QIODevice::WriteOnly);
    theme.write("[THEME_GROUP_LOG]\nCurrentSkin = /theme\n");
    theme.close();
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    for (const char *name : {"gen_back_to_arrw_thb", "fm_folder_small", "msg_receipt_request_small"})
        icon.save(PhoneRoot::path(QStringLiteral("/theme/%1.png").arg(name)));

    const QString host = PhoneRoot::path(Folder);
    QDir().mkpath(host);
    for (int i = 0; i < entries; ++i) {
        // Mixed case and hidden names, in no particular order on disk.
        const int n = (i * 7919) % entries;
        const QString name = QStringLiteral("%1%2_%3")
                                 .arg(n % 17 == 0 ? "." : "")
                                 .arg(n % 3 == 0 ? "Photo" : "photo")
                                 .arg(n, 5, 10, QLatin1Char('0'));
        if (i % 10 == 0) {
            QDir().mkdir(host + QLatin1Char('/') + name);
        } else {
            QFile file(host + QLatin1Char('/') + name + QStringLiteral(".jpg"));
            file.open(QIODevice::WriteOnly);
        }
    }
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    QTemporaryDir root;
    makePhone(root.path(), entries);
    SimulatedPhone phone;
    SetClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    RES_ICON_Reader icons;
    const DesktopContext context{QCoreApplication::applicationDirPath() + "/", Language(),
                                 QString(), phone, clock, icons};

    ZBrowser2 browser(context, QStringLiteral("/"));
    browser.list()->resize(240, 270);
    QList<double> browserMs;
    QList<double> bareMs;
    int rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        browser.CargarBrowser(Folder);
        browser.list()->grab();
        browserMs << timer.nsecsElapsed() / 1e6;
        rows = browser.list()->count();
        browser.CargarBrowser(QStringLiteral("/"));

        timer.start();
        const QDir dir(PhoneRoot::path(Folder), QStringLiteral("*"), QDir::Name | QDir::DirsFirst,
                       QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        const int listed = int(dir.entryList().size());
        bareMs << timer.nsecsElapsed() / 1e6;
        if (listed != entries)
            std::fprintf(stderr, "bare listing saw %d entries\n", listed);
    }

    const double b = median(browserMs);
    const double bare = median(bareMs);
    std::printf("entries %d rows %d\n", entries, rows);
    std::printf("browser_ms %.1f bare_listing_ms %.1f ratio %.2f\n", b, bare, b / bare);
    std::printf("budget_ms %.0f %s\n", BudgetMs, b < BudgetMs ? "within" : "OVER");
    PhoneRoot::setRoot(QString());
    return rows == entries + 1 ? 0 : 1;
}
