/*
 * Indexes the bytes of a settings file in one pass and answers reads from that index, without
 * changing the bytes. parse() runs index(), which cuts lines into entries, ties entries to
 * sections and chains sections of the same name into groups; groups with many entries then get a
 * hash table of keys. Lookups go from name to group to the last matching entry and return views
 * that live as long as the document. applied() uses the same offsets to build new bytes for a list
 * of edits, leaving this document as it was. After parsing, the small cache of converted texts is
 * the one part that changes, under a lock.
 */
#include "platform/store/IniDocument.h"

#include <QAtomicInteger>
#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Byte-equal, without a library call for names that differ in length.
bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Eight bytes as one number, in the machine's order.
inline quint64 word(const char *at)
{
    quint64 w;
    // Copied rather than read through a cast pointer, because a name may start at an address that
    // is not aligned for eight bytes.
    std::memcpy(&w, at, sizeof w);
    return w;
}

// Of a group or key name, for the tables: a word at a time from the
// process's seed, cheap for the short names of settings files.
size_t nameHash(QByteArrayView name)
{
    // Fixed for the life of the process, so a hash stored while parsing matches one computed at
    // lookup. The values may differ between runs and must not be saved.
    static const quint64 seed = QHashSeed::globalSeed();
    constexpr quint64 Mul = 0x9E3779B97F4A7C15ULL;
    const char *at = name.data();
    qsizetype left = name.size();
    // The length takes part because the tail is padded with zeros: "a" and "a" followed by a zero
    // byte would otherwise mix the same number.
    quint64 h = seed ^ (quint64(left) * Mul);
    for (; left >= 8; at += 8, left -= 8) {
        h = (h ^ word(at)) * Mul;
        h ^= h >> 29;
    }
    // The last 0 to 7 bytes, the first one lowest: "ab" gives 0x6261.
    quint64 tail = 0;
    for (qsizetype i = 0; i < left; ++i)
        tail |= quint64(uchar(at[i])) << (8 * i);
    h = (h ^ tail) * Mul;
    // Folds the high half into the low one, since the tables take their start position from the
    // low bits and a slot stores the low 32.
    return size_t(h ^ (h >> 32));
}

inline bool isBlank(char c)
{
    // LF is not in the list: lines are cut at it, so it does not occur inside one.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isQuoted(QByteArrayView value)
{
    // The size test keeps a single quote character from counting as both the opening and the
    // closing one.
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// A value that a plain "key = value" line would not give back as it is.
bool needsQuotes(const QByteArray &value)
{
    // Nothing after the '=' already reads back as an empty value; the return also keeps front()
    // and back() off an empty array.
    if (value.isEmpty())
        return false;
    return value.contains('\n') || value.contains('\r') || isBlank(value.front())
           || isBlank(value.back()) || isQuoted(value);
}

QByteArray quoted(const QByteArray &value)
{
    // A backslash alone is no reason for quotes, because escapes are read only between quotes: a\b
    // is written as it stands.
    if (!needsQuotes(value))
        return value;
    QByteArray out;
    out.reserve(value.size() + 8);
    out += '"';
    for (const char c : value) {
        // Once quoted, a backslash has to be doubled, or a value holding a backslash and an n
        // would read back as a line feed. Inner quote characters stay single, as the reader looks
        // at the two ends alone.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    out += '"';
    return out;
}

// The text between the quotes; an escape other than \\, \n and \r stays as written.
QByteArray unquoted(QByteArrayView value)
{
    // Needs a value that passed isQuoted(); a shorter one would give a negative length.
    const QByteArrayView inner = value.sliced(1, value.size() - 2);
    QByteArray out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char c = inner.at(i);
        // A backslash at the very end is paired with a zero byte, matches no escape and is kept.
        const char next = i + 1 < inner.size() ? inner.at(i + 1) : '\0';
        if (c == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            // Steps over the second character of the pair, so two backslashes and an n give one
            // backslash and an n, not a line feed.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

IniDocument::IniDocument(const QByteArray &bytes)
    : m_bytes(bytes), m_serial([] {
          static QAtomicInteger<quint64> last;
          // Counts before returning, so the first document gets 1 and 0 stays free. The counter is
          // atomic because documents may be parsed on several threads.
          return ++last;
      }())
{
}

QSharedPointer<const IniDocument> IniDocument::parse(const QByteArray &bytes,
                                                     qsizetype maxEntries)
{
    QSharedPointer<IniDocument> doc(new IniDocument(bytes));
    // Going over the limit drops the whole document; a partly indexed one is not handed out.
    if (!doc->index(maxEntries))
        return nullptr;
    return doc;
}

bool IniDocument::isWritable(QByteArrayView group, QByteArrayView key)
{
    const auto hasLineBreak = [](QByteArrayView text) {
        return text.contains('\n') || text.contains('\r');
    };
    // An empty group name or one with ']' passes: the reader takes what lies between the first and
    // the last bracket of the line, so [a]b] names the group a]b.
    if (hasLineBreak(group))
        return false;
    // The reader ends a key at the first '=', so the key a=b would come back as the key a.
    if (key.isEmpty() || hasLineBreak(key) || key.contains('='))
        return false;
    // Blanks around a key are trimmed on reading, so a key with them would come back under another
    // name.
    if (isBlank(key.front()) || isBlank(key.back()))
        return false;
    return key.front() != '[' && key.front() != '#' && key.front() != ';';
}

QSharedPointer<const IniDocument> IniDocument::empty()
{
    static const QSharedPointer<const IniDocument> none = parse(QByteArray());
    return none;
}

// One pass over the bytes; names and values stay views into m_bytes, so a
// parse allocates only the index, never a string per line.
bool IniDocument::index(qsizetype maxEntries)
{
    const char *d = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    // Offsets are stored in 32 bits, so a larger file is not indexed. It still counts as parsed,
    // and its groups and keys are reported as missing.
    if (n > std::numeric_limits<qint32>::max())
        return true; // beyond any settings file: kept as bytes, nothing readable
    // Room for the entries of lines of the usual length at once.
    m_entries.reserve(size_t(std::min(n / 24 + 8, maxEntries)));
    m_sections.reserve(16);
    m_sectionGroup.reserve(16);
    m_groups.reserve(16);

    int section = -1; // -1: outside any readable group
    bool eolKnown = false;
    // A UTF-8 byte-order mark is no part of the first line; it stays in the bytes.
    qsizetype pos = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < n) {
        const void *nl = std::memchr(d + pos, '\n', size_t(n - pos));
        const qsizetype lineEnd = nl ? static_cast<const char *>(nl) - d : n;
        const qsizetype next = nl ? lineEnd + 1 : n;
        // The first line break decides the style for lines added later, even when the rest of the
        // file is mixed. A file without one keeps the default LF.
        if (!eolKnown && nl) {
            eolKnown = true;
            if (lineEnd > pos && d[lineEnd - 1] == '\r')
                m_eol = "\r\n";
        }

        // s and e close in on the trimmed text, dropping the CR of CRLF too, while pos and next
        // keep the whole line for rewriting.
        qsizetype s = pos;
        qsizetype e = lineEnd;
        while (s < e && isBlank(d[s]))
            ++s;
        while (e > s && isBlank(d[e - 1]))
            --e;

        if (s < e) {
            const char first = d[s];
            if (first == '[') {
                // A line that starts with '[' closes the open section even when it turns out to be
                // a broken header, so the entries after it belong to no group.
                if (section >= 0)
                    m_sections[section].endEntry = qint32(m_entries.size());
                section = -1;
                if (e - s >= 2 && d[e - 1] == ']') {
                    const QByteArrayView name = view(s + 1, e - 1);
                    section = qint32(m_sections.size());
                    // Starts out empty, with both ends at the next entry; the real end is filled
                    // in when the section closes.
                    m_sections.push_back(Section{qint32(m_entries.size()), qint32(m_entries.size()), -1});
                    // Passes the line after the header as the insertion point, so a group without
                    // entries gets its first key right below its header.
                    m_sectionGroup.push_back(groupFor(name, section, qint32(next)));
                }
            } else if (first != '#' && first != ';' && section >= 0) {
                // The first '=' splits the line, so "url = a=b" has the key url and the value a=b.
                const void *eqp = std::memchr(d + s, '=', size_t(e - s));
                if (eqp) {
                    const qsizetype eq = static_cast<const char *>(eqp) - d;
                    qsizetype keyEnd = eq;
                    while (keyEnd > s && isBlank(d[keyEnd - 1]))
                        --keyEnd;
                    // A line such as "= 5" has no key and is left as plain text.
                    if (keyEnd > s) {
                        qsizetype valueStart = eq + 1;
                        while (valueStart < e && isBlank(d[valueStart]))
                            ++valueStart;
                        qint32 quotedIndex = -1;
                        // The value without its escapes is not a stretch of m_bytes, so it is
                        // stored apart and the entry remembers its index.
                        if (isQuoted(view(valueStart, e))) {
                            quotedIndex = qint32(m_unquoted.size());
                            m_unquoted.append(unquoted(view(valueStart, e)));
                        }
                        if (qsizetype(m_entries.size()) >= maxEntries)
                            return false;
                        m_entries.push_back(Entry{qint32(pos), qint32(next), qint32(eq), qint32(s),
                                                  qint32(keyEnd), qint32(valueStart), qint32(e),
                                                  quotedIndex});
                        Group &group = m_groups[m_sectionGroup[section]];
                        // Follows the last entry and not the last line of the section, so comments
                        // and blank lines below it stay below a key added later.
                        group.insertAt = qint32(next);
                        ++group.entryCount;
                    }
                }
            }
        }
        pos = next;
    }
    if (section >= 0)
        m_sections[section].endEntry = qint32(m_entries.size());
    // Has to wait until the last section is closed, since it walks the sections up to endEntry and
    // needs the final entry counts.
    indexLargeGroups();
    return true;
}

void IniDocument::indexLargeGroups()
{
    for (Group &group : m_groups) {
        if (group.entryCount <= SmallGroup)
            continue;
        qint32 size = 64;
        // Doubles until at least half of the slots stay free: 17 entries fit in 64 slots, while
        // 100 entries need 256.
        while (size < 2 * group.entryCount)
            size *= 2;
        group.firstSlot = qint32(m_keySlots.size());
        group.slotCount = size;
        m_keySlots.resize(m_keySlots.size() + size);
        // Taken after the resize, which may move the storage. For the same reason a group keeps an
        // offset and not a pointer.
        Slot *table = m_keySlots.data() + group.firstSlot;
        const size_t mask = size_t(size - 1);
        qint32 keys = 0;
        // In file order, so a key given again keeps its last entry.
        for (qint32 s = group.firstSection; s >= 0; s = m_sections[s].nextOfGroup) {
            const Section &section = m_sections[s];
            for (qint32 i = section.firstEntry; i < section.endEntry; ++i) {
                const QByteArrayView key = keyOf(m_entries[i]);
                const size_t hash = nameHash(key);
                size_t at = hash & mask;
                // Stops at a free slot or at the slot of the same key. A free one exists because
                // at most half are used, so the loop ends.
                while (table[at].entry >= 0
                       && (table[at].hash != quint32(hash) || keyOf(m_entries[table[at].entry]) != key))
                    at = (at + 1) & mask;
                if (table[at].entry < 0)
                    ++keys;
                table[at] = Slot{i, quint32(hash)};
            }
        }
        // Fewer distinct keys than entries means a repeat. When there is none, visitGroup() can
        // skip a lookup for every entry.
        group.keysRepeat = keys != group.entryCount;
    }
}

int IniDocument::groupOf(QByteArrayView name) const
{
    return groupOf(name, nameHash(name));
}

int IniDocument::groupOf(QByteArrayView name, size_t hash) const
{
    // Without groups there is no table, and the mask of size 0 would be useless as an index.
    if (m_groupSlots.empty())
        return -1;
    const size_t mask = m_groupSlots.size() - 1;
    for (size_t at = hash & mask; m_groupSlots[at].entry >= 0; at = (at + 1) & mask) {
        const Slot &slot = m_groupSlots[at];
        if (slot.hash == quint32(hash) && same(m_groups[slot.entry].name, name))
            return slot.entry;
    }
    return -1;
}

// Links a section to its group while parsing. For a known name it appends the section to the
// group's chain, which keeps the chain in file order, and moves the insertion point to the newest
// section.
int IniDocument::groupFor(QByteArrayView name, qint32 section, qint32 insertAt)
{
    const auto place = [this](const Slot &slot) {
        const size_t mask = m_groupSlots.size() - 1;
        size_t at = slot.hash & mask;
        while (m_groupSlots[at].entry >= 0)
            at = (at + 1) & mask;
        m_groupSlots[at] = slot;
    };
    const size_t hash = nameHash(name);
    const int known = groupOf(name, hash);
    if (known >= 0) {
        Group &g = m_groups[known];
        m_sections[g.lastSection].nextOfGroup = section;
        g.lastSection = section;
        g.insertAt = insertAt;
        return known;
    }
    const qint32 group = qint32(m_groups.size());
    m_groups.push_back(Group{name, section, section, insertAt});
    // Keeps at most half of the slots used: 16 slots serve 8 groups, and the ninth, with 18 > 16,
    // makes it 32. The first group creates the 16.
    if (m_groups.size() * 2 > m_groupSlots.size()) {
        std::vector<Slot> old(std::max<size_t>(16, m_groupSlots.size() * 2));
        // The larger table must be in place before place() runs, because that takes the mask from
        // m_groupSlots. Stored hashes are reused, so no name is hashed again.
        old.swap(m_groupSlots);
        for (const Slot &slot : old) {
            if (slot.entry >= 0)
                place(slot);
        }
    }
    // The new group enters the table after any growth, so the loop above cannot have placed it
    // already.
    place(Slot{group, quint32(hash)});
    return group;
}

int IniDocument::entryOf(int group, QByteArrayView key) const
{
    const Group &g = m_groups[group];
    if (g.firstSlot >= 0) {
        const Slot *table = m_keySlots.constData() + g.firstSlot;
        const size_t mask = size_t(g.slotCount - 1);
        const size_t hash = nameHash(key);
        for (size_t at = hash & mask; table[at].entry >= 0; at = (at + 1) & mask) {
            if (table[at].hash == quint32(hash) && same(keyOf(m_entries[table[at].entry]), key))
                return table[at].entry;
        }
        return -1;
    }
    // In a small group each section is searched from its end, so the first match there is its last
    // one. The walk goes on through later sections, because a match in one of them replaces this.
    int found = -1;
    for (qint32 s = m_groups[group].firstSection; s >= 0; s = m_sections[s].nextOfGroup) {
        const Section &section = m_sections[s];
        for (qint32 i = section.endEntry - 1; i >= section.firstEntry; --i) {
            if (same(keyOf(m_entries[i]), key)) {
                found = i;
                break;
            }
        }
    }
    return found;
}

int IniDocument::entryOf(QByteArrayView group, QByteArrayView key) const
{
    const int g = groupOf(group);
    return g < 0 ? -1 : entryOf(g, key);
}

bool IniDocument::find(QByteArrayView group, QByteArrayView key, QByteArrayView *value) const
{
    // When nothing is found, *value is left untouched.
    const int i = entryOf(group, key);
    if (i < 0)
        return false;
    *value = valueOf(m_entries[i]);
    return true;
}

QString IniDocument::text(int entry) const
{
    // The document is constant to its users but may be shared between threads, and this cache is
    // written during reads.
    QMutexLocker lock(&m_textsLock);
    for (int i = 0; i < m_textCount; ++i) {
        if (m_texts[i].entry == entry)
            return m_texts[i].text;
    }
    // The entry must be a real index from entryOf(); -1 has to be sorted out by the caller.
    const QString text = QString::fromUtf8(valueOf(m_entries[entry]));
    // Nothing is ever dropped from the cache: after 16 distinct entries, further ones are
    // converted anew at each call.
    if (m_textCount < MaxTexts)
        m_texts[m_textCount++] = Text{entry, text};
    return text;
}

QStringList IniDocument::groupNames() const
{
    QStringList names;
    names.reserve(m_groups.size());
    for (const Group &g : m_groups)
        names.append(QString::fromUtf8(g.name));
    return names;
}

QStringList IniDocument::keyNames(QByteArrayView group) const
{
    QStringList names;
    const int g = groupOf(group);
    // A missing group and a group without keys give the same empty list; hasGroup() tells them
    // apart.
    if (g < 0)
        return names;
    // A set, not a search of the list: a group of many keys stays linear.
    QSet<QByteArrayView> seen;
    for (qint32 s = m_groups[g].firstSection; s >= 0; s = m_sections[s].nextOfGroup) {
        const Section &section = m_sections[s];
        for (qint32 i = section.firstEntry; i < section.endEntry; ++i) {
            const QByteArrayView key = keyOf(m_entries[i]);
            // A repeated key keeps the place of its first line here, whereas visitGroup() goes by
            // the last.
            if (!seen.contains(key)) {
                seen.insert(key);
                names.append(QString::fromUtf8(key));
            }
        }
    }
    return names;
}

QByteArray IniDocument::rewrittenLine(const Entry &e, const QByteArray &value) const
{
    // Keeps indentation, key and spacing up to the value, and what follows the value including the
    // line end. Setting "  b =  1" to 2 gives "  b =  2". An old quoted value is replaced with its
    // quotes, as they lie inside the value's range.
    QByteArray line = view(e.lineStart, e.valueStart).toByteArray();
    // "key =" with nothing after it: keep the spacing style of "key = value".
    if (e.valueStart == e.valueEnd && e.valueStart == e.eq + 1 && e.eq > e.keyEnd)
        line += ' ';
    line += quoted(value);
    line += view(e.valueEnd, e.next);
    return line;
}

// Turns edits into pieces that replace, remove or insert text at offsets of the original bytes,
// then sorts them and copies the bytes between them. Since offsets refer to the unchanged bytes,
// one edit does not shift another.
QByteArray IniDocument::applied(const QVector<Edit> &edits) const
{
    struct Piece
    {
        qsizetype from;
        qsizetype to; // == from for an insertion
        int order;
        QByteArray text;
    };
    QVector<Piece> pieces;
    QVector<QByteArray> newGroups;
    QHash<QByteArray, QByteArray> newGroupBodies;

    for (int i = 0; i < edits.size(); ++i) {
        const Edit &edit = edits.at(i);
        const int group = groupOf(edit.group);
        if (group < 0) {
            if (edit.remove)
                continue;
            // The names are kept in a list besides the hash, which has no order, so new groups
            // appear in the order of their first edit.
            if (!newGroupBodies.contains(edit.group))
                newGroups.append(edit.group);
            newGroupBodies[edit.group] += edit.key + " = " + quoted(edit.value) + m_eol;
            continue;
        }
        if (edit.remove) {
            // Each occurrence has to go: if just the last one were removed, an earlier line with
            // the same key would become the value read.
            for (qint32 s = m_groups[group].firstSection; s >= 0; s = m_sections[s].nextOfGroup) {
                const Section &section = m_sections[s];
                for (qint32 e = section.firstEntry; e < section.endEntry; ++e) {
                    const Entry &entry = m_entries[e];
                    if (keyOf(entry) == QByteArrayView(edit.key))
                        pieces.append(Piece{entry.lineStart, entry.next, i, QByteArray()});
                }
            }
            continue;
        }
        const int e = entryOf(group, edit.key);
        if (e >= 0) {
            const Entry &entry = m_entries[e];
            pieces.append(Piece{entry.lineStart, entry.next, i, rewrittenLine(entry, edit.value)});
        } else {
            // Several new keys of one group share this offset; the sort keeps them in the order of
            // the edits.
            const qsizetype at = m_groups[group].insertAt;
            pieces.append(Piece{at, at, i, edit.key + " = " + quoted(edit.value) + m_eol});
        }
    }

    // Insertions at a line start belong to the section above that line, so they
    // go before a replacement of the line itself.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        if (a.from != b.from)
            return a.from < b.from;
        const bool aInsert = a.from == a.to;
        const bool bInsert = b.from == b.to;
        if (aInsert != bInsert)
            return aInsert;
        return a.order < b.order;
    });

    QByteArray out;
    out.reserve(m_bytes.size() + 256);
    const auto endLine = [&] {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += m_eol;
    };
    qsizetype cur = 0;
    for (const Piece &p : pieces) {
        // Relies on pieces that do not overlap, which holds because no two edits name the same
        // group and key.
        out += view(cur, p.from);
        // An insertion at the end of a file whose last line has no line break would otherwise be
        // glued to that line.
        if (p.from == p.to)
            endLine();
        out += p.text;
        cur = p.to;
    }
    out += view(cur, m_bytes.size());

    for (const QByteArray &name : newGroups) {
        endLine();
        // Puts a blank line before the new header unless one is there: "x = 1" and a line break,
        // then a new group B, gives "x = 1", an empty line and "[B]".
        if (!out.isEmpty() && !out.endsWith(m_eol + m_eol) && out != m_eol)
            out += m_eol;
        out += '[' + name + ']' + m_eol + newGroupBodies.value(name);
    }
    return out;
}
