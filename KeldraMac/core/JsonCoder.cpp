#include "JsonCoder.h"

#include <QByteArray>

namespace keldra::json {

QString JsonCoder<QString>::decode(const Json& j)
{
    if (!j.is_string())
        throw DecodingError::typeMismatch({}, QStringLiteral("String"));
    return QString::fromStdString(j.get_ref<const std::string&>());
}

void JsonCoder<QString>::encode(Json& j, const QString& value)
{
    j = value.toStdString();
}

bool JsonCoder<bool>::decode(const Json& j)
{
    if (!j.is_boolean())
        throw DecodingError::typeMismatch({}, QStringLiteral("Bool"));
    return j.get<bool>();
}

// The scalar table: a string is a JSON string; an integer a JSON number written without fraction or
// exponent that fits 64 bits; a floating-point number any JSON number; a boolean only true or false.
// Null is never a value: required members fail on it, optional ones read it as absent.
qint64 JsonCoder<qint64>::decode(const Json& j)
{
    if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<quint64>() > quint64(INT64_MAX)))
        return j.get<qint64>();
    throw DecodingError::typeMismatch({}, QStringLiteral("Int"));
}

Timestamp JsonCoder<Timestamp>::decode(const Json& j)
{
    return decodeDate(JsonCoder<QString>::decode(j));
}

void JsonCoder<Timestamp>::encode(Json& j, Timestamp value)
{
    j = timestamp::secondsSinceReferenceDate(value);
}

Timestamp decodeDate(const QString& text)
{
    if (auto date = timestamp::parseInternetDateTime(text, true))
        return *date;
    if (auto date = timestamp::parseInternetDateTime(text, false))
        return *date;
    // Quoted input: the console names the rejected text, the remote log never receives it.
    throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot decode date: "), text);
}

double JsonCoder<double>::decode(const Json& j)
{
    if (!j.is_number())
        throw DecodingError::typeMismatch({}, QStringLiteral("Double"));
    return j.get<double>();
}

namespace {

// Building and copying a JSON tree recurses once per level, so nesting is bounded before parsing:
// a small hostile reply must not exhaust the stack.
constexpr int maxNestingDepth = 512;

bool nestsTooDeeply(const QByteArray& bytes)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNestingDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Json parse(const QByteArray& bytes)
{
    if (nestsTooDeeply(bytes))
        throw DecodingError::dataCorrupted({}, QStringLiteral("The given data is nested too deeply."));
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded())
        throw DecodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON."));
    return value;
}

QByteArray serialize(const Json& j)
{
    const std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace keldra::json
