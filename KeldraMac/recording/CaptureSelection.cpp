#include "recording/CaptureSelection.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "core/JsonCoder.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

CaptureSelection::CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs)
    : captureType(memory_type::contextPackId(type))
    , captureInputs(std::move(inputs))
{
}

void CaptureSelection::switchType(MemoryType type)
{
    captureType = memory_type::contextPackId(type);
    const ContextPackDefinition* pack = ContextPackDefinition::byId(captureType);
    std::erase_if(captureInputs, [&](const auto& entry) {
        return !pack || std::none_of(pack->inputs.begin(), pack->inputs.end(),
                                     [&](const ContextPackInput& input) { return input.key == entry.first; });
    });
}

std::optional<QString> CaptureSelection::captureInputsJSON() const
{
    if (captureInputs.empty())
        return std::nullopt;
    // nlohmann's plain json keeps object members sorted by key, the person objects' included.
    nlohmann::json sorted = nlohmann::json::object();
    for (const auto& [key, value] : captureInputs) {
        json::Json encoded;
        to_json(encoded, value);
        sorted[key.toStdString()] = nlohmann::json::parse(encoded.dump());
    }
    return QString::fromStdString(sorted.dump()).replace(QLatin1Char('/'), QLatin1String("\\/"));
}

} // namespace keldra
