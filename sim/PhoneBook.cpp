/*
 * Finds a contact by walking the groups of the book, opened afresh at each call, and comparing
 * digits only; the first match wins. caller() builds on nameOf() and falls back to the number.
 */
#include "sim/PhoneBook.h"

#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"

#include <QStringList>

namespace PhoneBook {

const QString File = QStringLiteral("/.simulator/phonebook.cfg");

namespace {

constexpr int SameEnding = 9;

QString digits(const QString &number)
{
    QString out;
    for (const QChar c : number) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

bool sameNumber(const QString &a, const QString &b)
{
    const QString x = digits(a);
    const QString y = digits(b);
    // Without this, two numbers that hold no digits would count as equal.
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    // 44123456789 and 0123456789 share the ending 123456789 and match. A number of fewer than nine
    // digits has to agree in full.
    return x.size() >= SameEnding && y.size() >= SameEnding && x.right(SameEnding) == y.right(SameEnding);
}

} // namespace

QString nameOf(const QString &number)
{
    const ZConfig book(PhoneRoot::path(File), false);
    QStringList groups;
    book.getGroupsKeyList(groups);
    for (const QString &group : std::as_const(groups)) {
        if (sameNumber(book.readEntry(group, QStringLiteral("Number")), number))
            return book.readEntry(group, QStringLiteral("Name"));
    }
    return QString();
}

QString caller(const QString &number)
{
    const QString name = nameOf(number);
    return name.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(name, number);
}

} // namespace PhoneBook
