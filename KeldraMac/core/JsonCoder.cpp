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

qint64 JsonCoder<qint64>::decode(const Json& j)
{
    if (j.is_number_integer())
        return j.get<qint64>();
    if (j.is_number_float()) {
        // A float that holds a whole number in range is accepted, as a lenient JSON reader would.
        const double value = j.get<double>();
        if (value == value && value >= -9.2e18 && value <= 9.2e18 && double(qint64(value)) == value)
            return qint64(value);
    }
    throw DecodingError::typeMismatch({}, QStringLiteral("Int"));
}

double JsonCoder<double>::decode(const Json& j)
{
    if (!j.is_number())
        throw DecodingError::typeMismatch({}, QStringLiteral("Double"));
    return j.get<double>();
}

Json parse(const QByteArray& bytes)
{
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
