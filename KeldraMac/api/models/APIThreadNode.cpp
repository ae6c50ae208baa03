/*
 * Reads a source item of a Thread and lets the metadata decoder pick the payload type.
 */
#include "APIThreadNode.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* threadNodeOwner = "APIThreadNode";
}

void from_json(const json::Json& j, APIThreadNode& node)
{
    node.id = SafeDecode::required<QString>(j, "id", threadNodeOwner);
    node.text = SafeDecode::optional<QString>(j, "text", threadNodeOwner);
    node.type = SafeDecode::optional<QString>(j, "type", threadNodeOwner).value_or(QString());
    const auto metadata = j.find("metadata");
    // The type must already be read, because it serves as the hint for the metadata.
    node.metadata = APIThreadNodeMetadata::decode(metadata == j.end() ? json::Json() : *metadata, node.type);
}

} // namespace keldra
