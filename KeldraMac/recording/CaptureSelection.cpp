/*
 * Holds a recording's capture type and keyed inputs to what the matching context pack declares,
 * and turns the inputs into JSON text and back. The pack is looked up by id on each call and not
 * kept, so a new captureType counts from the next call on. missingRequiredInputs and choiceValue
 * share one option test, so a stored choice that the pack does not offer is passed over by both in
 * favour of the input's default.
 */
#include "recording/CaptureSelection.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "core/JsonCoder.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

namespace {

bool selectionHasOption(const ContextPackInput& input, const QString& id)
{
    return std::any_of(input.options.begin(), input.options.end(),
                       [&](const ContextPackInputOption& option) { return option.id == id; });
}

std::map<QString, CaptureInputValue> selectionDecodedInputs(const std::optional<QString>& inputsJSON)
{
    if (!inputsJSON)
        return {};
    try {
        // Text that is not JSON and JSON of the wrong shape both end in the catch, so a selection
        // can still be built from an unreadable row.
        return json::JsonCoder<std::map<QString, CaptureInputValue>>::decode(json::parse(inputsJSON->toUtf8()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

CaptureSelection::CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs)
    : captureType(memory_type::contextPackId(type))
    , captureInputs(std::move(inputs))
{
}

CaptureSelection::CaptureSelection(QString captureType, const std::optional<QString>& inputsJSON)
    : captureType(std::move(captureType))
    , captureInputs(selectionDecodedInputs(inputsJSON))
{
}

void CaptureSelection::setInput(std::optional<CaptureInputValue> value, const QString& key)
{
    // Trimming serves the test only: a text of spaces erases the key, while a name with a trailing
    // space is stored with that space, so typing is not altered midway.
    if (value && !value->trimmedText().isEmpty())
        captureInputs.insert_or_assign(key, std::move(*value));
    else
        captureInputs.erase(key);
}

void CaptureSelection::switchType(MemoryType type)
{
    captureType = memory_type::contextPackId(type);
    const ContextPackDefinition* pack = ContextPackDefinition::byId(captureType);
    // A key that both packs declare keeps its value. An id without a pack clears the map.
    std::erase_if(captureInputs, [&](const auto& entry) {
        return !pack || std::none_of(pack->inputs.begin(), pack->inputs.end(),
                                     [&](const ContextPackInput& input) { return input.key == entry.first; });
    });
}

std::vector<ContextPackInput> CaptureSelection::missingRequiredInputs() const
{
    std::vector<ContextPackInput> missing;
    const ContextPackDefinition* pack = ContextPackDefinition::byId(captureType);
    if (!pack)
        return missing;
    for (const ContextPackInput& input : pack->inputs) {
        if (!input.required)
            continue;
        const auto stored = captureInputs.find(input.key);
        // A choice with a default is never missing, whatever is stored. The other kinds need text
        // that is not blank, and the variant that holds it is not checked.
        const bool satisfied = input.kind == ContextPackInputKind::choice
            ? (stored != captureInputs.end() && std::holds_alternative<QString>(stored->second.value)
               && selectionHasOption(input, std::get<QString>(stored->second.value)))
                || input.defaultOption.has_value()
            : stored != captureInputs.end() && !stored->second.trimmedText().isEmpty();
        if (!satisfied)
            missing.push_back(input);
    }
    return missing;
}

std::optional<QString> CaptureSelection::choiceValue(const ContextPackInput& input) const
{
    const auto stored = captureInputs.find(input.key);
    if (stored != captureInputs.end()) {
        // A stored person, or an option id the input does not list, falls through to the default.
        // The stored value itself stays untouched.
        const QString* text = std::get_if<QString>(&stored->second.value);
        if (text && selectionHasOption(input, *text))
            return *text;
    }
    return input.defaultOption;
}

std::optional<QString> CaptureSelection::captureInputsJSON() const
{
    if (captureInputs.empty())
        return std::nullopt;
    // nlohmann's plain json keeps object members sorted by key, the person objects' included.
    try {
        nlohmann::json sorted = nlohmann::json::object();
        for (const auto& [key, value] : captureInputs) {
            json::Json encoded;
            to_json(encoded, value);
            sorted[key.toStdString()] = nlohmann::json::parse(encoded.dump());
        }
        // dump() leaves slashes bare, so they are escaped here: a/b becomes a\/b. In JSON a slash
        // occurs only inside strings, so the text still parses to the same values.
        return QString::fromStdString(sorted.dump()).replace(QLatin1Char('/'), QLatin1String("\\/"));
    } catch (const nlohmann::json::exception&) {
        // One value that cannot be written gives up the whole text, and the caller sees the same
        // result as for no inputs.
        return std::nullopt;
    }
}

void from_json(const json::Json& j, CaptureSelection& selection)
{
    selection.captureType = json::required<QString>(j, "captureType");
    selection.captureInputs = json::required<std::map<QString, CaptureInputValue>>(j, "captureInputs");
}

void to_json(json::Json& j, const CaptureSelection& selection)
{
    j = json::Json::object();
    json::put(j, "captureType", selection.captureType);
    json::put(j, "captureInputs", selection.captureInputs);
}

} // namespace keldra
