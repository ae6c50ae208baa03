/*
 * Builds a published result from a JSON payload. A missing ref, schema, row count or preview gives
 * nullopt, while the remaining fields are optional and are left unset or given a default.
 */
#include "sandcell/PublishedResult.h"

namespace sandcell {

std::optional<PublishedResult> PublishedResult::fromPayload(const JSONValue& payload)
{
    const JSONValue* ref = payload["ref"];
    const JSONValue* schema = payload["schema"];
    const JSONValue* rowCount = payload["rowCount"];
    const JSONValue* previewRows = payload["previewRows"];
    // Only ref is checked for its type here; schema and previewRows are kept as whatever JSON they
    // are.
    if (!ref || !ref->string() || !schema || !rowCount || !previewRows)
        return std::nullopt;
    // A count that is not a whole number within 64 bits is no count.
    const std::optional<qint64> count = rowCount->integer();
    if (!count)
        return std::nullopt;

    PublishedResult result;
    result.ref = *ref->string();
    result.schema = *schema;
    result.rowCount = *count;
    result.previewRows = *previewRows;
    if (const JSONValue* name = payload["name"])
        result.name = name->string();
    const JSONValue* inputs = payload["inputs"];
    // The default has both arrays, empty, so a reader finds the same keys either way.
    result.inputs = inputs ? *inputs : JSONValue(JSONValue::Object{{"data", JSONValue::Array()}, {"results", JSONValue::Array()}});
    const JSONValue* stored = payload["stored"];
    const JSONValue* parquet = payload["parquet"];
    // A "stored" that is not a boolean counts as not stored, and then "parquet" is ignored.
    if (stored && stored->boolean() == true && parquet)
        result.parquet = parquet->string();
    if (const JSONValue* reason = payload["notStoredReason"])
        result.notStoredReason = reason->string();
    return result;
}

} // namespace sandcell
