/*
 * Reads and writes the edits of a plan step and the stance nested in them. Both directions use the
 * same keys, so a key changed in one must change in the other.
 */
#include "PlanStepEdits.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, StepStance& stance)
{
    stance.option = json::optional<QString>(j, "option");
    stance.text = json::optional<QString>(j, "text");
}

void to_json(json::Json& j, const StepStance& stance)
{
    j = json::Json::object();
    json::put(j, "option", stance.option);
    json::put(j, "text", stance.text);
}

void from_json(const json::Json& j, PlanStepEdits& edits)
{
    edits.type = json::optional<QString>(j, "type");
    edits.instruction = json::optional<QString>(j, "instruction");
    edits.stance = json::optional<StepStance>(j, "stance");
    edits.requirements = json::optional<std::vector<QString>>(j, "requirements");
}

void to_json(json::Json& j, const PlanStepEdits& edits)
{
    j = json::Json::object();
    json::put(j, "type", edits.type);
    json::put(j, "instruction", edits.instruction);
    // An absent stance leaves the key out, while a stance with neither field set is written as an
    // empty object.
    json::put(j, "stance", edits.stance);
    json::put(j, "requirements", edits.requirements);
}

} // namespace keldra
