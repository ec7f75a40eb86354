/*
 * Joins the phone's registries into one snapshot file and looks applications up in it.
 * makeSnapshot() writes the file that the default constructor opens, so it has to run before
 * lookups can find anything current. Each lookup goes through the one ZConfig store an object
 * owns, with the application id as the group name. An id that is not there is no error: its entry
 * has empty texts and no action.
 */
#include "menu/ApplicationRegistry.h"

#include "platform/files/JoinedFile.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"


namespace {

const QString NameKey = QStringLiteral("Name");
const QString DirectoryKey = QStringLiteral("Directory");
const QString BigIconKey = QStringLiteral("BigIcon");
const QString TypeKey = QStringLiteral("Type");
const QString ActionKey = QStringLiteral("Action");
const QString UpTwo = QStringLiteral("../..");

} // namespace

QString RegistryEntry::iconSpec() const
{
    // With the directory "/usr/app", "icons/a.png" becomes "/usr/app/icons/a.png". A name without
    // "/" is left alone, because completing it would turn a theme icon into a file path.
    if (bigIcon.contains(QLatin1Char('/')) && !bigIcon.startsWith(QLatin1Char('/')))
        return directory + QLatin1Char('/') + bigIcon;
    return bigIcon;
}

QStringList ApplicationRegistry::sourcePaths()
{
    return {QStringLiteral("/mmc/mmca1/.system/java/CardRegistry"),
            QStringLiteral("/ezxlocal/download/appwrite/am/UserRegistry"),
            QStringLiteral("/ezxlocal/download/appwrite/am/InstalledDB"),
            QStringLiteral("/usr/data_resource/preloadapps/SysRegistry")};
}

void ApplicationRegistry::makeSnapshot()
{
    QStringList sources;
    for (const QString &source : sourcePaths())
        sources << PhoneRoot::path(source);
    // A run-time copy in the shared /tmp, made again at every start. Bounded
    // like any settings file: a larger one would read as empty.
    JoinedFile::write(sources, Settings::registryFile(), ZConfigFile::MaxFileSize);
}

ApplicationRegistry::ApplicationRegistry()
    : ApplicationRegistry(Settings::registryFile())
{
}

ApplicationRegistry::ApplicationRegistry(const QString &hostPath)
    : m_store(std::make_unique<ZConfig>(hostPath, false))
{
}

// Defined here, where ZConfig is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
ApplicationRegistry::~ApplicationRegistry() = default;

QStringList ApplicationRegistry::ids() const
{
    QStringList groups;
    m_store->getGroupsKeyList(groups);
    return groups;
}

RegistryEntry ApplicationRegistry::entry(const QString &id) const
{
    RegistryEntry e;
    e.id = id;
    e.name = m_store->readEntry(id, NameKey, QString());
    e.storedDirectory = m_store->readEntry(id, DirectoryKey, QString());
    e.directory = normaliseDirectory(e.storedDirectory);
    e.bigIcon = m_store->readEntry(id, BigIconKey, QString());
    e.type = m_store->readEntry(id, TypeKey, QString());
    // Two reads with different defaults tell a missing key from an empty one.
    const QString action = m_store->readEntry(id, ActionKey, QString());
    // A missing key reads as "" and then "-", which differ, so action stays unset. A stored "" or
    // even a stored "-" reads the same twice and is kept.
    if (action == m_store->readEntry(id, ActionKey, QStringLiteral("-")))
        e.action = action;
    return e;
}

QList<RegistryEntry> ApplicationRegistry::entries() const
{
    QList<RegistryEntry> list;
    for (const QString &id : ids())
        list.append(entry(id));
    return list;
}

int ApplicationRegistry::typeNumber(const QString &id) const
{
    return m_store->readNumEntry(id, TypeKey, 0);
}

QString ApplicationRegistry::normaliseDirectory(const QString &directory)
{
    // Searching from the end makes a repeated climb fail the test: in "../../../../x" the last
    // match is at 6, not 0, so the text stays whole.
    if (directory.lastIndexOf(UpTwo) == 0)
        return directory.mid(UpTwo.size());
    return directory;
}
