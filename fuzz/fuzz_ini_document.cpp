// Parses arbitrary bytes as a settings file in memory, makes one or two edits
// picked from the input, writes the result to a buffer and parses that again.
// The second parse must read what the first read with the edits made (groups,
// keys, values, their order), and every line no edit touched must come back
// as it was. The edits are made one at a time, each checked, then both at
// once, as a store saves them (one edit per group and key, the last one made).
//
// Input: the whole input is the file, so any INI-style file is a seed; the
// edits are drawn from a hash of it and take their names and values from its
// bytes.
#include "FuzzSupport.h"
#include "platform/store/IniDocument.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using FuzzSupport::check;

// What a reader of the file sees, through the same calls a store makes.
// Values are views of the parsed bytes, or the edit's own value.
struct Group
{
    QString name;
    QStringList keys;
    QVector<std::optional<QByteArray>> values; // one per key
    bool operator==(const Group &o) const
    {
        return name == o.name && keys == o.keys && values == o.values;
    }
};
using Model = QVector<Group>;

Model modelOf(const IniDocument &doc)
{
    Model model;
    const QStringList groups = doc.groupNames();
    model.reserve(groups.size());
    for (const QString &name : groups) {
        const QByteArray group = name.toUtf8();
        Group g{name, doc.keyNames(group), {}};
        g.values.reserve(g.keys.size());
        for (const QString &key : std::as_const(g.keys)) {
            QByteArrayView value;
            if (doc.find(group, key.toUtf8(), &value))
                g.values.append(QByteArray::fromRawData(value.data(), value.size()));
            else
                g.values.append(std::nullopt);
        }
        model.append(std::move(g));
    }
    return model;
}

// What the edit must do to what a reader sees.
void apply(Model &model, const IniDocument::Edit &edit)
{
    const QString groupName = QString::fromUtf8(edit.group);
    const QString keyName = QString::fromUtf8(edit.key);
    auto group = std::find_if(model.begin(), model.end(),
                              [&](const Group &g) { return g.name == groupName; });
    if (edit.remove) {
        if (group == model.end())
            return;
        for (qsizetype i = group->keys.size() - 1; i >= 0; --i) {
            if (group->keys.at(i) == keyName) {
                group->keys.removeAt(i);
                group->values.removeAt(i);
            }
        }
        return;
    }
    if (group == model.end()) {
        model.append(Group{groupName, {}, {}});
        group = model.end() - 1;
    }
    const qsizetype key = group->keys.indexOf(keyName);
    if (key >= 0) {
        group->values[key] = edit.value;
    } else {
        group->keys.append(keyName);
        group->values.append(edit.value);
    }
}

// Lines with their line ends.
QVector<QByteArrayView> linesOf(const QByteArray &bytes)
{
    QVector<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines.append(QByteArrayView(bytes).sliced(from, next - from));
        from = next;
    }
    return lines;
}

// One edit may change only its own bytes: a changed value part of its one
// line; a new key one line, inserted (after a line end that the last line
// lacked); a new group at the end, its header and key line, after a blank
// line; a removal drops whole lines.
void checkLinesKept(const IniDocument &doc, const QByteArray &after, const IniDocument::Edit &edit)
{
    const QByteArray &before = doc.bytes();
    if (edit.remove) {
        const QVector<QByteArrayView> in = linesOf(before);
        qsizetype i = 0;
        for (const QByteArrayView line : linesOf(after)) {
            while (i < in.size() && in.at(i) != line)
                ++i;
            check(i < in.size(), "a removal changed a line");
            ++i;
        }
        return;
    }
    // The bytes between the common start and the common end.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const QByteArrayView removed = QByteArrayView(before).sliced(prefix, before.size() - prefix - suffix);
    const QByteArrayView added = QByteArrayView(after).sliced(prefix, after.size() - prefix - suffix);
    const qsizetype breaks = added.count('\n');
    QByteArrayView value;
    if (doc.find(edit.group, edit.key, &value)) {
        check(!removed.contains('\n') && breaks == 0, "a changed value touched other lines");
    } else if (doc.hasGroup(edit.group)) {
        check(removed.isEmpty() && breaks >= 1 && breaks <= 2, "a new key touched other lines");
    } else {
        check(after.startsWith(before) && breaks >= 2 && breaks <= 4, "a new group touched other lines");
    }
}

// Names that a store can be asked for: valid UTF-8 that reads back the same.
// A name in the file may be neither, or not writable (a CR inside).
bool isUsable(const QByteArray &name)
{
    const QString text = QString::fromUtf8(name);
    return !text.contains(QChar::ReplacementCharacter) && text.toUtf8() == name;
}

class Picker
{
public:
    Picker(const uint8_t *data, size_t size)
        : m_data(data), m_size(size)
    {
        m_state = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < size; ++i)
            m_state = (m_state ^ data[i]) * 0x100000001b3ull;
    }

    quint32 below(quint32 n)
    {
        m_state += 0x9e3779b97f4a7c15ull;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return n ? quint32((z ^ (z >> 31)) % n) : 0;
    }

    // A piece of the input, so that quotes, backslashes, blanks and line
    // breaks of the file turn up in names and values.
    QByteArray piece(quint32 maxLength)
    {
        if (m_size == 0)
            return QByteArray();
        const quint32 from = below(quint32(m_size));
        const quint32 length = std::min<quint32>(below(maxLength + 1), quint32(m_size - from));
        return QByteArray(reinterpret_cast<const char *>(m_data) + from, length);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    quint64 m_state;
};

QByteArray freshName(Picker &pick, bool isKey)
{
    const QByteArray name = pick.piece(12);
    const bool writable = isKey ? IniDocument::isWritable("G", name) : IniDocument::isWritable(name, "k");
    if (isUsable(name) && writable)
        return name;
    return (isKey ? "k" : "G") + QByteArray::number(pick.below(4));
}

// Mostly the file's own groups and keys, so that changes in place, removals
// and repeated keys are exercised, not only appends.
IniDocument::Edit pickEdit(Picker &pick, const Model &model)
{
    IniDocument::Edit edit;
    const quint32 kind = pick.below(5);
    const Group *group = nullptr;
    if (!model.isEmpty() && kind != 4) {
        group = &model.at(pick.below(quint32(model.size())));
        edit.group = group->name.toUtf8();
        if (!isUsable(edit.group) || !IniDocument::isWritable(edit.group, "k"))
            group = nullptr;
    }
    if (!group)
        edit.group = freshName(pick, false);
    edit.key = freshName(pick, true);
    if (group && !group->keys.isEmpty() && kind % 2 == 0) {
        const QByteArray existing = group->keys.at(pick.below(quint32(group->keys.size()))).toUtf8();
        if (isUsable(existing) && IniDocument::isWritable(edit.group, existing))
            edit.key = existing;
    }
    edit.remove = kind == 2 || kind == 3;
    if (!edit.remove) {
        edit.value = pick.piece(40);
        switch (pick.below(6)) {
        case 0: edit.value = ' ' + edit.value; break;
        case 1: edit.value = '"' + edit.value + '"'; break;
        case 2: edit.value += "\\"; break;
        default: break;
        }
    }
    return edit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSharedPointer<const IniDocument> first = IniDocument::parse(bytes);
    check(first->applied({}) == bytes, "unchanged file not written back as it was");

    Picker pick(data, size);
    QVector<IniDocument::Edit> edits;
    QSharedPointer<const IniDocument> doc = first;
    const Model firstModel = modelOf(*doc);
    Model expected = firstModel;
    const quint32 count = 1 + pick.below(2);
    for (quint32 i = 0; i < count; ++i) {
        const IniDocument::Edit edit = pickEdit(pick, expected);
        check(IniDocument::isWritable(edit.group, edit.key), "edit names not writable");
        const QByteArray written = doc->applied({edit});
        checkLinesKept(*doc, written, edit);
        apply(expected, edit);
        doc = IniDocument::parse(written);

        const auto same = std::find_if(edits.begin(), edits.end(), [&](const IniDocument::Edit &e) {
            return e.group == edit.group && e.key == edit.key;
        });
        if (same != edits.end())
            *same = edit;
        else
            edits.append(edit);
    }
    check(modelOf(*doc) == expected, "second parse disagrees with the edits");

    const QByteArray saved = first->applied(edits);
    if (saved == doc->bytes())
        return 0;
    const QSharedPointer<const IniDocument> savedDoc = IniDocument::parse(saved);
    // Not always the same as one by one: a removal and a write of the same key
    // in one save leave the key where it stood.
    Model together = firstModel;
    for (const IniDocument::Edit &edit : std::as_const(edits))
        apply(together, edit);
    check(modelOf(*savedDoc) == together, "edits saved at once read back wrong");
    return 0;
}
