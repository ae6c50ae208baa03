#pragma once

#include "TemplateFieldValue.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// A memory's summary. Every member is optional; a present value of the wrong type fails the whole
// summary.
struct MemorySummary {
    std::optional<QString> text;
    std::optional<std::vector<QString>> mainPoints;
    std::optional<std::vector<QString>> actionItems;
    std::optional<std::vector<QString>> followUp;
    std::optional<QString> sentiment;
    std::optional<std::map<QString, TemplateFieldValue>> templateFields;

    bool operator==(const MemorySummary&) const = default;
};

void from_json(const json::Json& j, MemorySummary& summary);
void to_json(json::Json& j, const MemorySummary& summary);

} // namespace keldra
