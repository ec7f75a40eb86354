#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <limits>
#include <vector>

// One settings file as read from disk: its exact bytes plus an index of the
// "[Group]" sections and "key = value" entries found in them. It never changes
// once parsed, so every store and the process-wide cache can share one copy.
//
// Reading rules:
// - a header is a line whose trimmed text starts with '[' and ends with ']';
//   the name is what lies between them, taken exactly (case and blanks kept);
// - an entry is a line with '=' whose key (text before the first '=', trimmed)
//   is not empty; the value is the rest, trimmed of blanks (CR of CRLF too);
// - a value in double quotes ("...", quotes at both ends) is taken from
//   between them, with \\, \n and \r read as a backslash, LF and CR; this is
//   how a value that a plain line would change is written: one with a line
//   break, blanks at either end, or quotes at both ends. Every other value is
//   written and read as it stands;
// - lines starting with '#' or ';', blank lines and anything else are kept
//   as they are but mean nothing;
// - entries before the first header, or after a broken header such as
//   "[Group" without ']', belong to no group: they cannot be read, so they are
//   never mistaken for keys of the group above;
// - a key that appears more than once in a group, also across repeated
//   "[Group]" sections, reads as its LAST occurrence; a write changes that
//   last occurrence and a removal drops all of them.
// Bytes are UTF-8 (a byte-order mark at the start is skipped, and kept);
// invalid sequences read as U+FFFD and lines that are not rewritten go back
// to disk byte for byte.
class IniDocument
{
public:
    struct Edit
    {
        QByteArray group; // UTF-8
        QByteArray key;   // UTF-8
        QByteArray value; // UTF-8, as it is to read back
        bool remove = false;
    };

    // Null when the file has more than maxEntries entries: its index would
    // hold too much.
    static QSharedPointer<const IniDocument>
    parse(const QByteArray &bytes, qsizetype maxEntries = std::numeric_limits<qint32>::max());
    static QSharedPointer<const IniDocument> empty();

    // Whether an entry written under these names reads back under them: a
    // group on one line, a key that the reader would not take for a header, a
    // comment or a shorter key. Other names are never written.
    static bool isWritable(QByteArrayView group, QByteArrayView key);

    const QByteArray &bytes() const { return m_bytes; }
    // The "key = value" lines indexed.
    qsizetype entryCount() const { return qsizetype(m_entries.size()); }
    // Unique to this parse within the process (never 0).
    quint64 serial() const { return m_serial; }

    // False when the group or key is missing. The value is valid as long as
    // the document.
    bool find(QByteArrayView group, QByteArrayView key, QByteArrayView *value) const;
    // The entry a read of the key gives, or -1; its value as UTF-8 and as
    // text. The text of the first few values read is kept and shared after
    // that: the desktop reads the same few values at every tick.
    int entryOf(QByteArrayView group, QByteArrayView key) const;
    QByteArrayView value(int entry) const { return valueOf(m_entries[entry]); }
    QString text(int entry) const;
    bool hasGroup(QByteArrayView group) const { return groupOf(group) >= 0; }
    QStringList groupNames() const;
    // The distinct keys of a group, in file order.
    QStringList keyNames(QByteArrayView group) const;
    // Calls visit(key, value) once for each key of the group, with the value
    // a read gives, in the order of the keys' last lines; without a string
    // made per key, for a reader of a whole group that may be large.
    template<typename Visit>
    void visitGroup(QByteArrayView group, Visit &&visit) const
    {
        const int g = groupOf(group);
        if (g < 0)
            return;
        for (qint32 s = m_groups[g].firstSection; s >= 0; s = m_sections[s].nextOfGroup) {
            const Section &section = m_sections[s];
            for (qint32 i = section.firstEntry; i < section.endEntry; ++i) {
                const Entry &e = m_entries[i];
                if (!m_groups[g].keysRepeat || entryOf(g, keyOf(e)) == i)
                    visit(keyOf(e), valueOf(e));
            }
        }
    }

    // The file's bytes with the edits applied: changed values replace only the
    // value text of their line, new keys go after the last entry of their
    // group, new groups at the end. Every other byte is kept. Each edit names
    // a writable group and key, and no two edits the same pair.
    QByteArray applied(const QVector<Edit> &edits) const;

private:
    // Offsets are 32-bit: files are far below 2 GB (the reader refuses them
    // long before), and a smaller entry makes parsing cheaper.
    struct Entry
    {
        qint32 lineStart;
        qint32 next; // start of the following line
        qint32 eq;
        qint32 keyStart;
        qint32 keyEnd;
        qint32 valueStart;
        qint32 valueEnd;
        qint32 quoted; // index in m_unquoted of the value read from quotes, or -1
    };
    // One "[Group]" header and the entries below it, up to the next header.
    struct Section
    {
        qint32 firstEntry;
        qint32 endEntry;
        qint32 nextOfGroup; // next section with the same name, or -1
    };
    struct Group
    {
        QByteArrayView name;
        qint32 firstSection;
        qint32 lastSection;
        qint32 insertAt; // end of the group's last line
        qint32 entryCount = 0;
        // A large group's table of keys in m_keySlots: slotCount slots (a power
        // of two) from firstSlot; none for a small group.
        qint32 firstSlot = -1;
        qint32 slotCount = 0;
        bool keysRepeat = true; // known not to, for a large group
    };
    struct Slot
    {
        qint32 entry = -1; // the last entry of one key (a group, in m_groupSlots), or -1
        quint32 hash = 0;  // of the name, so that most other names are told apart without a compare
    };

    explicit IniDocument(const QByteArray &bytes);
    // False when there are more than maxEntries entries.
    bool index(qsizetype maxEntries);
    void indexLargeGroups();
    QByteArrayView view(qsizetype from, qsizetype to) const
    {
        return QByteArrayView(m_bytes.constData() + from, to - from);
    }
    QByteArrayView keyOf(const Entry &e) const { return view(e.keyStart, e.keyEnd); }
    QByteArrayView valueOf(const Entry &e) const
    {
        return e.quoted >= 0 ? QByteArrayView(m_unquoted.at(e.quoted)) : view(e.valueStart, e.valueEnd);
    }
    int groupOf(QByteArrayView name) const;
    int groupOf(QByteArrayView name, size_t hash) const;
    // The group of that name, made when there is none yet.
    int groupFor(QByteArrayView name, qint32 section, qint32 insertAt);
    // The entry that a read of the key gives (the last one), or -1.
    int entryOf(int group, QByteArrayView key) const;
    QByteArray rewrittenLine(const Entry &e, const QByteArray &value) const;

    const QByteArray m_bytes;
    const quint64 m_serial;
    QByteArray m_eol = "\n";
    // Groups are hashed, and the keys of a large group: a lookup scans the few
    // keys of a small group, which costs less than hashing every key of a file
    // that is read a few times, but a group of thousands (a notepad's notes)
    // would make reading each of its keys cost the square of its size.
    static constexpr qint32 SmallGroup = 16;
    std::vector<Group> m_groups;          // distinct names, file order
    // Of the groups, by name: open addressing, at most half of the slots used.
    std::vector<Slot> m_groupSlots;
    // Open addressing, at most half of the slots used.
    QVector<Slot> m_keySlots;
    std::vector<Section> m_sections;
    std::vector<qint32> m_sectionGroup;   // per section: its group
    std::vector<Entry> m_entries;         // file order
    QVector<QByteArray> m_unquoted;       // values written in quotes, as read
    // The first values read as text, by entry: the few that are read again
    // and again, not a copy of a large file.
    struct Text
    {
        qint32 entry = -1;
        QString text;
    };
    static constexpr int MaxTexts = 16;
    mutable QMutex m_textsLock;
    mutable std::array<Text, MaxTexts> m_texts;
    mutable int m_textCount = 0;
};
