#include "TaskActionType.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace task_action_type {

namespace {

constexpr std::array<const char*, 16> rawValues{
    "email", "summary", "proposal", "minutes", "analysis", "report", "brief", "campaign",
    "article", "strategy", "outline", "creative", "design", "review", "slides", "launch",
};

} // namespace

const std::array<TaskActionType, 16>& allCases()
{
    static const std::array<TaskActionType, 16> cases = [] {
        std::array<TaskActionType, 16> values{};
        for (std::size_t index = 0; index < values.size(); ++index)
            values[index] = static_cast<TaskActionType>(index);
        return values;
    }();
    return cases;
}

QString toRaw(TaskActionType type)
{
    return QString::fromLatin1(rawValues.at(static_cast<std::size_t>(type)));
}

std::optional<TaskActionType> fromRaw(const QString& raw)
{
    for (std::size_t index = 0; index < rawValues.size(); ++index) {
        if (raw == QLatin1String(rawValues[index]))
            return static_cast<TaskActionType>(index);
    }
    return std::nullopt;
}

} // namespace task_action_type

void from_json(const json::Json& j, TaskActionType& type)
{
    const QString raw = json::JsonCoder<QString>::decode(j);
    auto parsed = task_action_type::fromRaw(raw);
    if (!parsed)
        parsed = task_action_type::fromRaw(raw.toLower());
    type = parsed.value_or(TaskActionType::brief);
}

void to_json(json::Json& j, const TaskActionType& type)
{
    json::JsonCoder<QString>::encode(j, task_action_type::toRaw(type));
}

} // namespace keldra
