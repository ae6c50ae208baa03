#include "tasks/TaskItem.h"

#include "core/ServerDate.h"
#include "core/RawValueCase.h"
#include "storage/TaskRecord.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

constexpr std::array<const char*, 4> priorityRaw{"high", "medium", "low", "none"};
constexpr std::array<const char*, 6> categoryRaw{"product", "finance", "engineering", "design", "personal", "research"};

} // namespace

namespace task_priority {

const std::array<TaskPriority, 4>& allCases()
{
    static constexpr std::array<TaskPriority, 4> cases{TaskPriority::high, TaskPriority::medium, TaskPriority::low,
                                                        TaskPriority::none};
    return cases;
}

QString toRaw(TaskPriority priority)
{
    return QString::fromLatin1(priorityRaw[static_cast<std::size_t>(priority)]);
}

std::optional<TaskPriority> fromRaw(const QString& raw)
{
    return caseOfRawValue<TaskPriority>(priorityRaw, raw);
}

TaskPriority parse(const std::optional<QString>& text)
{
    if (!text)
        return TaskPriority::none;
    const QString lower = text->toLower();
    if (lower == QLatin1String("high") || lower == QLatin1String("urgent"))
        return TaskPriority::high;
    if (lower == QLatin1String("medium"))
        return TaskPriority::medium;
    if (lower == QLatin1String("low"))
        return TaskPriority::low;
    return TaskPriority::none;
}

std::optional<QString> serverText(TaskPriority priority)
{
    if (priority == TaskPriority::none)
        return std::nullopt;
    return toRaw(priority).toUpper();
}

Color color(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return Color(Color::fromHex(0xF43F5E));
    case TaskPriority::medium:
        return Color(Color::fromHex(0xFBBF24));
    case TaskPriority::low:
    case TaskPriority::none:
        break;
    }
    return Color(Color::fromHex(0xA3A3A3), Color::fromHex(0x8C847E));
}

} // namespace task_priority

namespace task_category {

const std::array<TaskCategory, 6>& allCases()
{
    static constexpr std::array<TaskCategory, 6> cases{TaskCategory::product, TaskCategory::finance,
                                                        TaskCategory::engineering, TaskCategory::design,
                                                        TaskCategory::personal, TaskCategory::research};
    return cases;
}

QString toRaw(TaskCategory category)
{
    return QString::fromLatin1(categoryRaw[static_cast<std::size_t>(category)]);
}

std::optional<TaskCategory> fromRaw(const QString& raw)
{
    return caseOfRawValue<TaskCategory>(categoryRaw, raw);
}

TaskCategory from(const std::vector<QString>& tags)
{
    for (const QString& tag : tags) {
        if (const auto category = fromRaw(tag.toLower()))
            return *category;
    }
    return TaskCategory::personal;
}

} // namespace task_category

std::vector<QString> decodeTaskTags(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const QByteArray bytes = text->toUtf8();
    const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!parsed.is_array())
        return {};
    std::vector<QString> tags;
    tags.reserve(parsed.size());
    for (const auto& element : parsed) {
        if (!element.is_string())
            return {};
        tags.push_back(QString::fromStdString(element.get_ref<const std::string&>()));
    }
    return tags;
}

TaskItem TaskItem::fromRecord(const TaskRecord& record)
{
    TaskItem item;
    item.id = record.id;
    item.title = record.name;
    item.priority = task_priority::parse(record.priority);
    item.tags = decodeTaskTags(record.tags);
    item.category = task_category::from(item.tags);
    if (record.dueDate)
        item.dueDate = parseServerDate(*record.dueDate);
    const QString status = record.status.toLower();
    item.isCompleted = status == QLatin1String("done");
    item.hasProgress = status == QLatin1String("in_progress");
    item.isFavorite = record.isFavorite;
    item.workspaceId = record.workspaceId;
    item.sourceMemoryId = record.transcriptId ? record.transcriptId : record.memoryId;
    return item;
}

} // namespace keldra
