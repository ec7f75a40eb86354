#pragma once

#include "platform/store/IniDocument.h"
#include "platform/files/ZConfigFile.h"

#include <QSharedPointer>
#include <QString>

// Parsed settings files shared by every store of the process. The desktop opens
// a store, reads a few keys and drops it on every tick; this keeps it from
// re-reading and re-parsing files that did not change. An entry is used only
// while stat() still gives the stamp it was read with, and while that stamp is
// recent the bytes are compared too, so a value is never stale.
namespace ZConfigCache {

struct Snapshot
{
    QSharedPointer<const IniDocument> document;
    // False when the file exists but could not be read: its content is unknown,
    // so it must not be overwritten.
    bool readable = true;
};

Snapshot load(const QString &path);

// Records what a store has just written, so the next reader does not parse it again.
void store(const QString &path, const ZConfigFile::Stamp &stamp,
           const QSharedPointer<const IniDocument> &document);

// Drops every entry (tests, benchmarks).
void clear();

// How many times load() has read a file's bytes, rather than answering from
// the stamp alone: tells a test which way a load went.
quint64 fileReads();

} // namespace ZConfigCache
