#include "SuccessSignalDirection.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace success_signal_direction {

QString toRaw(SuccessSignalDirection direction)
{
    return direction == SuccessSignalDirection::up ? QStringLiteral("up") : QStringLiteral("down");
}

std::optional<SuccessSignalDirection> fromRaw(const QString& raw)
{
    for (auto direction : {SuccessSignalDirection::up, SuccessSignalDirection::down}) {
        if (raw == toRaw(direction))
            return direction;
    }
    return std::nullopt;
}

} // namespace success_signal_direction

void from_json(const json::Json& j, SuccessSignalDirection& direction)
{
    const auto value = success_signal_direction::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize SuccessSignalDirection from invalid String value"));
    direction = *value;
}

} // namespace keldra
