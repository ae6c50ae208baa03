#include "SuccessSignalTargetKind.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {
constexpr std::pair<SuccessSignalTargetKind, const char*> names[] = {
    {SuccessSignalTargetKind::timelineEvent, "timeline-event"},
    {SuccessSignalTargetKind::action, "action"},
    {SuccessSignalTargetKind::draft, "draft"},
    {SuccessSignalTargetKind::update, "update"},
};
} // namespace

namespace success_signal_target_kind {

QString toRaw(SuccessSignalTargetKind kind)
{
    for (const auto& [value, name] : names) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<SuccessSignalTargetKind> fromRaw(const QString& raw)
{
    for (const auto& [value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace success_signal_target_kind

void from_json(const json::Json& j, SuccessSignalTargetKind& kind)
{
    const auto value = success_signal_target_kind::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize SuccessSignalTargetKind from invalid String value"));
    kind = *value;
}

} // namespace keldra
