/*
 * Decodes the inputs of an action and their choices, and derives a choice's identity and a field's
 * source caption. Keys read as required fail the decoding when absent; the others become empty
 * optionals, so a missing list of choices stays distinct from an empty one.
 */
#include "ActionInputField.h"

#include "core/JsonCoder.h"

namespace keldra {

QString ActionChoice::id() const
{
    // Without an account, value "work" gives "|work"; with account "a1" it gives "a1|work".
    return accountId.value_or(QString()) + QLatin1Char('|') + value;
}

std::optional<QString> ActionInputField::sourceLabel() const
{
    // The order sets which caption wins: a default that is also cited 3 times reads "Suggested". A
    // citation count of 0 is passed over, so the source can still decide.
    if (isDefault)
        return QStringLiteral("Suggested");
    if (cited && *cited >= 1)
        return QStringLiteral("From your conversations");
    if (source == QStringLiteral("provider"))
        return QStringLiteral("From your calendar");
    return std::nullopt;
}

void from_json(const json::Json& j, ActionChoice& choice)
{
    choice.value = json::required<QString>(j, "value");
    choice.label = json::required<QString>(j, "label");
    choice.recommended = json::optional<bool>(j, "recommended");
    choice.accountId = json::optional<QString>(j, "accountId");
}

void from_json(const json::Json& j, ActionInputField& field)
{
    field.key = json::required<QString>(j, "key");
    field.label = json::required<QString>(j, "label");
    field.control = json::required<QString>(j, "control");
    field.required = json::required<bool>(j, "required");
    // A null value is no value; nulls inside arrays and objects stay.
    field.value = json::optional<ActionJSON>(j, "value");
    field.source = json::optional<QString>(j, "source");
    field.cited = json::optional<qint64>(j, "cited");
    field.choices = json::optional<std::vector<ActionChoice>>(j, "choices");
    field.blocking = json::required<bool>(j, "blocking");
    field.material = json::required<bool>(j, "material");
    field.isDefault = json::required<bool>(j, "isDefault");
    field.hint = json::optional<QString>(j, "hint");
}

} // namespace keldra
