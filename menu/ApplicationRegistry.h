#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ZConfig;

// One application or folder of the phone's registry, keyed by its id.
struct RegistryEntry
{
    QString id;
    // As stored; callers translate it.
    QString name;
    // With a leading "../.." taken off (see normaliseDirectory).
    QString directory;
    // As stored, before normalising.
    QString storedDirectory;
    QString bigIcon;
    // "1" folder, "2" application, "4" action; "" when missing.
    QString type;
    // Missing and empty differ: the menu and the launcher use other defaults.
    std::optional<QString> action;

    QString actionOr(const QString &fallback) const { return action.value_or(fallback); }
    // bigIcon with a relative file name completed from the directory; a bare
    // name (a theme icon) or an absolute file stays as it is.
    QString iconSpec() const;
};

// The snapshot "/tmp/AMmenu" of the phone's application registries. One reader
// for everything that looks applications up: launcher, icon bar, main menu,
// programs editor.
class ApplicationRegistry
{
public:
    // The phone's registries, in the order the snapshot joins them.
    static QStringList sourcePaths();

    // Joins the registries into the snapshot, as cat would: a missing one is
    // left out. A registry that does not end its last line gets a line end,
    // so its last key cannot swallow the next registry's first group. Only
    // regular files are read; one that would take the snapshot past the
    // settings store's size limit is left out; whatever lies at "/tmp/AMmenu"
    // is replaced, never written through.
    static void makeSnapshot();

    // Reads the snapshot (or another registry file, for tests and tools).
    ApplicationRegistry();
    explicit ApplicationRegistry(const QString &hostPath);
    ~ApplicationRegistry();

    ApplicationRegistry(const ApplicationRegistry &) = delete;
    ApplicationRegistry &operator=(const ApplicationRegistry &) = delete;

    // Group names (application ids) in file order.
    QStringList ids() const;
    RegistryEntry entry(const QString &id) const;
    QList<RegistryEntry> entries() const;
    // Type read as a number, 0 when missing or not a number.
    int typeNumber(const QString &id) const;

    // "../../usr/app" -> "/usr/app": only a "../.." that starts the text and
    // appears nowhere after it is taken off.
    static QString normaliseDirectory(const QString &directory);

private:
    std::unique_ptr<ZConfig> m_store;
};
