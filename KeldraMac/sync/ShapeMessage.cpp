/*
 * Turns one JSON entry of a shape log into a typed message, and that message into the row
 * operation to be written, if it carries one. decode checks the entry's form and throws on a wrong
 * type; shapeOperation then moves the parts out of the message, so a message is good for one call.
 * An entry without an operation, such as a control message, gives nothing and prints nothing,
 * while a change that names no row is dropped with a debug line.
 */
#include "sync/ShapeMessage.h"

#include "core/Console.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// An absent field and a JSON null both count as not sent; any other non-string value throws,
// naming the key.
std::optional<QString> optionalString(const json::Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw DecodingError::typeMismatch(QString::fromLatin1(key), QStringLiteral("String"));
    return QString::fromStdString(found->get_ref<const std::string&>());
}

std::optional<QString> lsnText(const json::Json& headers)
{
    const auto found = headers.find("global_last_seen_lsn");
    if (found == headers.end())
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get_ref<const std::string&>());
    // The parser keeps a non-negative number as unsigned; the signed test further down takes one
    // that was set from code as a signed value.
    if (found->is_number_unsigned())
        return QString::number(found->get<std::uint64_t>());
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return QString::number(found->get<std::int64_t>());
    return std::nullopt;
}

std::optional<QString> idFromKey(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    const qsizetype slash = key->lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    // For the key "public"."asset"/"a1" the part after the last slash is "a1" with its quotes, 4
    // characters; mid(1, 2) leaves a1.
    QString id = key->mid(slash + 1);
    // A lone quote both starts and ends the part: stripping it leaves nothing.
    if (id.startsWith(QLatin1Char('"')) && id.endsWith(QLatin1Char('"')))
        id = id.size() >= 2 ? id.mid(1, id.size() - 2) : QString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// A change message that names no row cannot be written: a debug line says so; the batch counts
// them on one line once it is written.
std::optional<ShapeOperation> skipWithoutRow(const QString& operation)
{
    printLine(lcSync, QtDebugMsg, QStringLiteral("[Electric] %1 message without a row: not applied").arg(operation.left(16)));
    return std::nullopt;
}

} // namespace

ShapeMessage ShapeMessage::decode(const json::Json& j)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    const auto headers = j.find("headers");
    if (headers == j.end())
        throw DecodingError::keyNotFound({}, QStringLiteral("headers"));
    if (!headers->is_object())
        throw DecodingError::typeMismatch(QStringLiteral("headers"), QStringLiteral("Dictionary"));

    ShapeMessage message;
    try {
        message.headers = ShapeHeaders{optionalString(*headers, "operation"), optionalString(*headers, "control"),
                                       optionalString(*headers, "offset"),    optionalString(*headers, "handle"),
                                       optionalString(*headers, "cursor"),    lsnText(*headers)};
    } catch (const DecodingError& e) {
        throw e.nested(QStringLiteral("headers"));
    }
    message.key = optionalString(j, "key");
    // A null value is left absent, just like a missing one, so a delete may come with its key
    // alone.
    if (const auto value = j.find("value"); value != j.end() && !value->is_null()) {
        if (!value->is_object())
            throw DecodingError::typeMismatch(QStringLiteral("value"), QStringLiteral("Dictionary"));
        message.value = ShapeValue::decodeObject(*value);
    }
    return message;
}

std::optional<ShapeOperation> shapeOperation(ShapeMessage&& message)
{
    if (!message.headers.operation)
        return std::nullopt;
    if (*message.headers.operation != QLatin1String("delete")) {
        // An empty object still counts as a value here; the row writer later notes it as not
        // applied.
        if (!message.value)
            return skipWithoutRow(*message.headers.operation);
        return ShapeOperation{std::move(*message.headers.operation), std::move(*message.value)};
    }
    std::optional<QString> id;
    if (message.value && !message.value->empty()) {
        if (const QString* text = findString(*message.value, u"id"))
            id = *text;
    }
    // The key is read only when the value gave no text id.
    if (!id)
        id = idFromKey(message.key);
    if (!id)
        return skipWithoutRow(*message.headers.operation);
    return ShapeOperation{std::move(*message.headers.operation), ShapeObject{{QStringLiteral("id"), ShapeValue{*id}}}};
}

} // namespace keldra
