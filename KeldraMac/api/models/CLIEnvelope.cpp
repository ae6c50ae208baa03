/*
 * Finds the payload of an enveloped reply, which the CLIEnvelope template then decodes.
 */
#include "CLIEnvelope.h"

#include "core/JsonCoder.h"

namespace keldra::cli_envelope {

const json::Json& payload(const json::Json& j)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    const auto it = j.find("data");
    if (it == j.end())
        throw DecodingError::keyNotFound(QStringLiteral("data"), QStringLiteral("data"));
    // This refers into the caller's document and is valid only while that lives; a null under
    // "data" is passed on for the payload's decoder to judge.
    return *it;
}

} // namespace keldra::cli_envelope
