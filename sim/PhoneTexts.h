#pragma once

#include <QString>

class Language;

// What the simulated phone writes on its own screen (the keylock's prompt,
// the notice of a program starting), in the language the phone is set to:
// the shipped language files' group PHONE, read at each use so a language
// change shows at once; English where a file has no text.
class PhoneTexts
{
public:
    explicit PhoneTexts(const QString &appDir);

    // The keylock's prompt when `matched` keys of its combination are typed.
    QString unlockPrompt(int matched) const;
    // The notice of a program the phone starts: a registry name, an action
    // ("TakingPhoto" is the registry's Camera) or one of the phone's own
    // programs ("Inbox"); "" for a program nobody knows.
    QString starting(const QString &program) const;

private:
    Language language() const;

    QString m_appDir;
};
