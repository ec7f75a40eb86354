/*
 * Looks up the sentences the phone shows itself, each with its English default given at the call.
 * A public call builds a Language afresh from the stored folder, so nothing is cached between
 * calls; a program's notice also passes through the application registry first.
 */
#include "sim/PhoneTexts.h"

#include "menu/ApplicationRegistry.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

namespace {

const QString Group = QStringLiteral("PHONE");

// The registry's name of the entry that runs this action, else the text as it is.
QString programOf(const QString &program)
{
    // The first entry with this action and a name wins; one without a name is passed over.
    const ApplicationRegistry registry(Settings::registryFile());
    for (const RegistryEntry &entry : registry.entries()) {
        if (entry.action && *entry.action == program && !entry.name.isEmpty())
            return entry.name;
    }
    return program;
}

} // namespace

PhoneTexts::PhoneTexts(const QString &appDir)
    : m_appDir(appDir)
{
}

Language PhoneTexts::language() const
{
    return Language::fromSystem(m_appDir);
}

QString PhoneTexts::unlockPrompt(int matched) const
{
    const Language texts = language();
    // Only a count of 0 asks for Unlock; any other asks for the star.
    if (matched == 0)
        return texts.text(Texts::Common::MenuUnlock.group, Texts::Common::MenuUnlock.key,
                          QStringLiteral("Unlock"));
    return texts.text(Group, QStringLiteral("PRESS_STAR"), QStringLiteral("Press *"));
}

QString PhoneTexts::starting(const QString &program) const
{
    const Language texts = language();
    if (program.isEmpty())
        return texts.text(Group, QStringLiteral("STARTING_UNKNOWN"),
                          QStringLiteral("Starting an unknown program"));
    // "TakingPhoto" becomes the registry's Camera, then that name's text in the phone's language.
    return texts.text(Group, QStringLiteral("STARTING"), QStringLiteral("Starting %1"))
        .arg(texts.programName(programOf(program)));
}
