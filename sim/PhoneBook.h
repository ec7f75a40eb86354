#pragma once

#include <QString>

// The simulated phone's phone book: "/.simulator/phonebook.cfg" under the
// phone root, one group per contact with its Name and Number. Read at each
// look-up, so an edit shows at the next call.
namespace PhoneBook {

// The phone path of the book.
extern const QString File;

// The name of the contact with this number, empty when none has it. Numbers
// match by their digits; one written with a country code matches the same
// number without it when their last nine digits agree.
QString nameOf(const QString &number);

// "Name (number)", or the number alone for a stranger.
QString caller(const QString &number);

} // namespace PhoneBook
