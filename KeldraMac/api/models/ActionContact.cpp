/*
 * Moves contacts between action JSON, typed text and a plain struct. Reading from JSON takes any
 * string as an email, while typed text must pass isValidEmail before it becomes a contact. The
 * hash follows the struct's equality, not its lower-cased id.
 */
#include "ActionContact.h"

#include "core/SpacesAndTabs.h"

#include <QHash>
#include <QRegularExpression>

namespace keldra {

std::vector<ActionContact> ActionContact::contacts(const std::optional<ActionJSON>& value)
{
    std::vector<ActionContact> found;
    const ActionJSON::Array* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        return found;
    for (const ActionJSON& element : *elements) {
        // member gives null for an element that is not an object, so stray strings or numbers in
        // the array are skipped like objects without an email.
        const ActionJSON* email = element.member(QStringLiteral("email"));
        if (!email || !email->stringValue())
            continue;
        ActionContact contact;
        contact.email = *email->stringValue();
        // An empty name is kept as an empty string here but left out by json, so reading back what
        // was written turns it into no name.
        if (const ActionJSON* name = element.member(QStringLiteral("name")); name && name->stringValue())
            contact.name = *name->stringValue();
        found.push_back(std::move(contact));
    }
    return found;
}

ActionJSON ActionContact::json(const std::vector<ActionContact>& contacts)
{
    ActionJSON::Array elements;
    elements.reserve(contacts.size());
    for (const ActionContact& contact : contacts) {
        ActionJSON::Object members{{QStringLiteral("email"), ActionJSON::string(contact.email)}};
        if (contact.name && !contact.name->isEmpty())
            members.emplace(QStringLiteral("name"), ActionJSON::string(*contact.name));
        elements.push_back(ActionJSON::object(std::move(members)));
    }
    return ActionJSON::array(std::move(elements));
}

bool ActionContact::isValidEmail(const QString& address)
{
    // The Unicode option makes \s cover spaces beyond ASCII, such as the no-break space. A domain
    // without a dot does not match.
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@<>",;()]+@[^\s@<>",;()]+\.[^\s@<>",;()]+$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // `$` also matches before a final line break; the match must cover the whole text.
    const QRegularExpressionMatch match = pattern.match(address);
    return match.hasMatch() && match.capturedLength() == address.size();
}

std::optional<ActionContact> ActionContact::parse(const QString& text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    std::optional<QString> name;
    QString address = trimmed;
    const qsizetype open = trimmed.indexOf(QLatin1Char('<'));
    if (open >= 0 && trimmed.endsWith(QLatin1Char('>'))) {
        name = trimmedSpacesAndTabs(trimmed.left(open));
        // The length leaves out everything up to "<" as well as the closing ">". In "Ann <x>" size
        // is 7 and open is 4, so 7 - 4 - 2 = 1 character is taken from index 5. An unclosed "<"
        // stays in the address, and the pattern then refuses it.
        address = trimmedSpacesAndTabs(trimmed.mid(open + 1, trimmed.size() - open - 2));
    }
    if (!isValidEmail(address))
        return std::nullopt;
    // "<address>" without a name before it yields no name rather than an empty one.
    if (name && name->isEmpty())
        name.reset();
    return ActionContact{std::move(name), address};
}

std::size_t qHash(const ActionContact& contact, std::size_t seed)
{
    // The presence of a name is hashed too, because no name and an empty name are not equal.
    return qHashMulti(seed, contact.name.has_value(), contact.name.value_or(QString()), contact.email);
}

} // namespace keldra
