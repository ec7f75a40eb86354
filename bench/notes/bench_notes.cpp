// bench_notes [NOTES] [ROUNDS] [KEYS]
// The desktop on a copy of the demo phone against the same phone whose notepad
// holds NOTES (60000) notes, all hidden but the last (3.5 MB): the time from
// the start of the process to the end of its first frame, and of a hardware
// key (which refreshes the texts, the note with them). Each round starts one
// process on each phone, in turn; the figures are the medians of the rounds'
// ratios, notes ÷ demo, so a machine whose speed drifts slows both sides of a
// ratio alike.
//
// bench_notes run ROOT KEYS: one such process; prints "start_us N key_us M".
#include "app/ScreenX.h"
#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "sim/SimRoot.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer sinceMain;

// The end of the first frame: the first paint starts a pass that paints the
// whole window, and the event loop comes back only after it.
class FirstPaint : public QObject
{
public:
    std::function<void()> done;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_started) {
            m_started = true;
            QTimer::singleShot(0, this, [this] { done(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_started = false;
};

int runOne(int argc, char **argv)
{
    PhoneRoot::setRoot(QString::fromLocal8Bit(argv[2]));
    const int keys = QByteArray(argv[3]).toInt();
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    SimulatedPhone phone;
    const SetClock clock(QDateTime(QDate(2008, 5, 9), QTime(9, 41)));
    ScreenX screen(QString::fromLocal8Bit(argv[0]), app, phone, clock);
    firstPaint.done = [&] {
        const qint64 startUs = sinceMain.nsecsElapsed() / 1000;
        screen.widgets().clockTimer->stop();
        // A broadcast key that starts nothing (volume up, released): the
        // desktop refreshes its texts, the note with them.
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << qint32(0x1016) << qint32(0);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < keys; ++i)
            screen.Presionado("keyMsg(int,int)", data);
        std::printf("start_us %lld key_us %lld\n", startUs, timer.nsecsElapsed() / 1000 / keys);
        app.quit();
    };
    return app.exec();
}

struct Times
{
    double startUs = 0;
    double keyUs = 0;
};

Times spawn(const QString &self, const QString &root, int keys)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(self, {QStringLiteral("run"), root, QString::number(keys)});
    child.waitForFinished(-1);
    const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
    const int at = words.indexOf("start_us");
    if (at < 0 || at + 3 >= words.size()) {
        std::fprintf(stderr, "no figures from a run on %s\n", qPrintable(root));
        std::exit(1);
    }
    return {words.at(at + 1).toDouble(), words.at(at + 3).toDouble()};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool copyDemo(const QString &to)
{
    QString error;
    if (SimRoot::copyTree(QStringLiteral(LUMORA_DEMO_PHONE), to, &error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    if (argc == 4 && qstrcmp(argv[1], "run") == 0)
        return runOne(argc, argv);

    const int notes = argc > 1 ? QByteArray(argv[1]).toInt() : 60000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 9;
    const int keys = argc > 3 ? QByteArray(argv[3]).toInt() : 10;
    if (notes < 1 || rounds < 1 || keys < 1) {
        std::fprintf(stderr, "usage: bench_notes [NOTES] [ROUNDS] [KEYS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir work;
    const QString demo = work.path() + QStringLiteral("/demo");
    const QString many = work.path() + QStringLiteral("/notes");
    if (!work.isValid() || !copyDemo(demo) || !copyDemo(many))
        return 1;
    QByteArray notepad = "[NOTES]\nCount = " + QByteArray::number(notes) + "\n";
    for (int n = 1; n < notes; ++n) {
        const QByteArray number = QByteArray::number(n);
        notepad += "Note" + number + "flag = No\nNote" + number + "text = A note that is not shown\n";
    }
    notepad += "Note" + QByteArray::number(notes) + "flag = Yes\nNote" + QByteArray::number(notes)
               + "text = The last note\n";
    QFile file(many + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_notepad.cfg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(notepad) != notepad.size())
        return 1;
    file.close();
    // Files as the phone has them most of the time: not written a moment ago
    // (the settings store compares the bytes of a file changed within that time).
    QThread::msleep(ZConfigFile::RecentNs / 1'000'000 + 500);

    // The first start of each pays for what the system caches.
    spawn(self, demo, 1);
    spawn(self, many, 1);
    std::vector<double> startRatios, keyRatios, demoStart, demoKey, manyStart, manyKey;
    for (int r = 0; r < rounds; ++r) {
        Times d, m;
        if (r % 2) {
            m = spawn(self, many, keys);
            d = spawn(self, demo, keys);
        } else {
            d = spawn(self, demo, keys);
            m = spawn(self, many, keys);
        }
        startRatios.push_back(m.startUs / d.startUs);
        keyRatios.push_back(m.keyUs / qMax(1.0, d.keyUs));
        demoStart.push_back(d.startUs);
        demoKey.push_back(d.keyUs);
        manyStart.push_back(m.startUs);
        manyKey.push_back(m.keyUs);
    }
    std::printf("notepad of %d notes (%lld bytes), %d rounds of %d keys\n", notes,
                qint64(notepad.size()), rounds, keys);
    std::printf("start to first frame: demo %.0f us, notes %.0f us; notes / demo %.2f\n",
                median(demoStart), median(manyStart), median(startRatios));
    std::printf("a key: demo %.0f us, notes %.0f us; notes / demo %.2f\n", median(demoKey),
                median(manyKey), median(keyRatios));
    return 0;
}
