#pragma once

#include "core/DecodingError.h"
#include "core/JsonFwd.h"

namespace keldra {

// The envelope of every reply of the command-line API: the payload sits under "data", other
// members are ignored.
template <class Payload>
struct CLIEnvelope {
    Payload data;
};

namespace cli_envelope {
// The value under "data", for the payload's own decoding; a missing key fails the reply.
const json::Json& payload(const json::Json& j);
} // namespace cli_envelope

template <class Payload>
void from_json(const json::Json& j, CLIEnvelope<Payload>& envelope)
{
    const json::Json& data = cli_envelope::payload(j);
    try {
        envelope.data = json::JsonCoder<Payload>::decode(data);
    } catch (const DecodingError& error) {
        throw error.nested(QStringLiteral("data"));
    }
}

} // namespace keldra
