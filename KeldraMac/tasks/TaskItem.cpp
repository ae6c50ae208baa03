/*
 * Builds the task list's items from synced rows, turning the row's loose text into enums, tags and
 * flags. fromRecord drives it: it parses the priority, decodes the tags, then derives the category
 * from those tags. Unknown or malformed text falls back to a default and raises no error. Keywords
 * are matched without making a lowered copy, and tags take a short scan before the full JSON
 * parser is tried.
 */
#include "tasks/TaskItem.h"

#include "core/ServerDate.h"
#include "core/RawValueCase.h"
#include "storage/TaskRecord.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

// Both tables are indexed by the enum's value, so their order must follow the declarations in the
// header.
constexpr std::array<const char*, 4> priorityRaw{"high", "medium", "low", "none"};
constexpr std::array<const char*, 6> categoryRaw{"product", "finance", "engineering", "design", "personal", "research"};

// Whether the text lowers to the word, a lower-case ASCII word without "k" (the Kelvin sign lowers
// to it), so that only ASCII letters can match: the row's word compared without a lowered copy.
bool lowersTo(QStringView text, QLatin1StringView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Adding 32 lowers an ASCII capital: 'H' is 72 and 'h' is 104. Other characters are
        // compared as they are.
        if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

// The four characters JSON allows between tokens; a wider notion of space would accept text the
// full parser refuses.
bool isJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Tags as the backend writes them, an array of strings without escapes, read without building a
// JSON document; none for anything else, which the full parser then reads.
std::optional<std::vector<QString>> plainTags(QStringView text)
{
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && isJsonSpace(text[at]))
            ++at;
    };
    // Consumes the character only when it is next, so a failed try can be followed by another:
    // after '[', a missing ']' means that a string is expected. Spaces before it are skipped
    // either way.
    const auto take = [&](QChar c) {
        skipSpace();
        if (at == text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    std::vector<QString> tags;
    if (!take(u'['))
        return std::nullopt;
    if (!take(u']')) {
        do {
            if (!take(u'"'))
                return std::nullopt;
            const qsizetype from = at;
            // Stops at a backslash or a control character as well as at the closing quote. Only
            // the quote is accepted below, so a tag with an escape goes to the full parser and is
            // never taken undecoded.
            while (at < text.size() && text[at] != u'"' && text[at] != u'\\' && text[at] >= u' ')
                ++at;
            if (at == text.size() || text[at] != u'"')
                return std::nullopt;
            tags.push_back(text.sliced(from, at - from).toString());
            ++at;
        } while (take(u','));
        if (!take(u']'))
            return std::nullopt;
    }
    skipSpace();
    // Anything after the closing bracket rejects the whole text.
    if (at != text.size())
        return std::nullopt;
    return tags;
}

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
    const auto is = [&](QLatin1StringView word) { return lowersTo(*text, word); };
    if (is(QLatin1StringView("high")) || is(QLatin1StringView("urgent")))
        return TaskPriority::high;
    if (is(QLatin1StringView("medium")))
        return TaskPriority::medium;
    if (is(QLatin1StringView("low")))
        return TaskPriority::low;
    return TaskPriority::none;
}

// Not the inverse of parse for every text: a row's "urgent" becomes high and is written back as
// "HIGH".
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
    // Low and none share one neutral colour, with its own shade for dark.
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
    // Tag order decides, not category order: "design" before "finance" gives design, though
    // finance is declared first. The whole tag must match, so "designs" names nothing.
    for (const QString& tag : tags) {
        for (const TaskCategory category : allCases()) {
            if (lowersTo(tag, QLatin1StringView(categoryRaw[static_cast<std::size_t>(category)])))
                return category;
        }
    }
    return TaskCategory::personal;
}

} // namespace task_category

std::vector<QString> decodeTaskTags(const std::optional<QString>& text)
{
    if (!text)
        return {};
    if (auto tags = plainTags(*text))
        return std::move(*tags);
    const QByteArray bytes = text->toUtf8();
    const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!parsed.is_array())
        return {};
    std::vector<QString> tags;
    tags.reserve(parsed.size());
    for (const auto& element : parsed) {
        // One element that is not a string drops them all: ["a", 1] gives no tags, not just "a".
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
    // Reads the item's tags, so it must come after they are decoded.
    item.category = task_category::from(item.tags);
    if (record.dueDate)
        item.dueDate = parseServerDate(*record.dueDate);
    // The two flags are never both set, and a status that is neither word leaves both false.
    item.isCompleted = lowersTo(record.status, QLatin1StringView("done"));
    item.hasProgress = lowersTo(record.status, QLatin1StringView("in_progress"));
    item.isFavorite = record.isFavorite;
    item.workspaceId = record.workspaceId;
    // The transcript wins when the row names both.
    item.sourceMemoryId = record.transcriptId ? record.transcriptId : record.memoryId;
    return item;
}

} // namespace keldra
