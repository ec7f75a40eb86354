// Feeds arbitrary bytes to the settings store as a file: every group is listed
// and read, one entry is written, and a fresh store must read it back with no
// group lost or added by accident.
#include "FuzzSupport.h"
#include "platform/store/ZConfig.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

using FuzzSupport::check;
using FuzzSupport::putFile;

QString scratchFile()
{
    static const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/settings.cfg");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile();
    putFile(path, QByteArrayView(data, qsizetype(size)));

    QStringList before;
    {
        ZConfig config(path);
        config.getGroupsKeyList(before);
        int read = 0;
        for (const QString &group : before) {
            if (++read > 64)
                break;
            (void)config.readEntry(group, QStringLiteral("Name"));
            (void)config.readNumEntry(group, QStringLiteral("Type"), -1);
            (void)config.readListEntry(group, QStringLiteral("Items"), QLatin1Char(';'));
        }
    }

    // Write into one of the file's own groups most of the time, so changes in
    // place are exercised, not only appends. A name read from invalid UTF-8
    // (U+FFFD) or holding a CR cannot name the same group when written back.
    const QStringList keys{"Name", "Type", "Items", "Exec1"};
    const int pick = size ? data[0] : 0;
    QString group = QStringLiteral("FUZZ");
    if (!before.isEmpty() && pick % 4 != 0) {
        const QString candidate = before.at((pick / 4) % before.size());
        if (!candidate.contains(QChar::ReplacementCharacter) && !candidate.contains(QLatin1Char('\r')))
            group = candidate;
    }
    const QString key = keys.at((pick >> 6) % keys.size());
    // Part of the input too: line breaks, blanks, quotes and backslashes in a
    // value must come back as written.
    const QString value = QStringLiteral("fuzz %1 ").arg(size)
                          + QString::fromUtf8(reinterpret_cast<const char *>(data),
                                              qsizetype(std::min<size_t>(size, 24)));
    {
        ZConfig config(path);
        config.writeEntry(group, key, value);
        check(config.readEntry(group, key) == value, "own write not seen");
        check(config.flush(), "flush failed");
    }

    ZConfig again(path);
    check(again.readEntry(group, key) == value, "written value not read back");
    QStringList after;
    again.getGroupsKeyList(after);
    QStringList expected = before;
    if (!before.contains(group))
        expected.append(group);
    check(after == expected, "groups changed");
    return 0;
}
