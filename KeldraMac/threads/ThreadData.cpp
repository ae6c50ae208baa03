/*
 * Reads single values out of a Thread's stored JSON without ever trusting its shape.
 * threadDataObject parses the text once, and the other functions take its result, so each member
 * is checked for presence and type before use. Anything unusable gives none instead of an error.
 */
#include "ThreadData.h"

#include "ThreadIconStyle.h"

namespace keldra {

namespace {

bool isNonEmptyObject(const std::optional<json::Json>& value)
{
    return value && value->is_object() && !value->empty();
}

// A member of another type, such as a number or null, counts as missing; get would throw on it.
std::optional<QString> textMember(const json::Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Both members must agree, so a status with the same state but a newer asOf shows its headline
// again after a dismissal.
bool sameStatus(const json::Json& current, const json::Json& dismissal)
{
    return textMember(current, "state") == textMember(dismissal, "state") &&
           textMember(current, "asOf") == textMember(dismissal, "asOf");
}

} // namespace

std::optional<json::Json> threadDataObject(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    json::Json parsed = json::Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<QString> threadStatusHeadline(const std::optional<json::Json>& data)
{
    if (!isNonEmptyObject(data))
        return std::nullopt;
    const auto current = data->find("currentStatus");
    if (current == data->end() || !current->is_object() || current->empty())
        return std::nullopt;
    const std::optional<QString> headline = textMember(*current, "headline");
    if (!headline)
        return std::nullopt;
    const QString trimmed = headline->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto dismissal = data->find("statusDismissal");
    if (dismissal == data->end() || !dismissal->is_object())
        return trimmed;
    if (sameStatus(*current, *dismissal))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> threadDataIcon(const std::optional<json::Json>& data)
{
    if (!isNonEmptyObject(data))
        return std::nullopt;
    const std::optional<QString> icon = textMember(*data, "icon");
    if (!icon)
        return std::nullopt;
    const QString trimmed = icon->trimmed();
    // Tested after trimming, so " star " is looked up as "star"; an empty text goes through the
    // same lookup.
    if (!isAvailableSymbol(trimmed))
        return std::nullopt;
    return trimmed;
}

} // namespace keldra
