#include "ThreadListSection.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace thread_list_section {

QString toRaw(ThreadListSection section)
{
    switch (section) {
    case ThreadListSection::action:
        return QStringLiteral("action");
    case ThreadListSection::other:
        return QStringLiteral("other");
    case ThreadListSection::resolved:
        break;
    }
    return QStringLiteral("resolved");
}

std::optional<ThreadListSection> fromRaw(const QString& raw)
{
    for (auto section : allCases) {
        if (raw == toRaw(section))
            return section;
    }
    return std::nullopt;
}

} // namespace thread_list_section

void from_json(const json::Json& j, ThreadListSection& section)
{
    section = thread_list_section::fromRaw(json::JsonCoder<QString>::decode(j)).value_or(ThreadListSection::other);
}

} // namespace keldra
