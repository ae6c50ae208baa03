#include "APIThreadNode.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* owner = "APIThreadNode";
}

void from_json(const json::Json& j, APIThreadNode& node)
{
    node.id = SafeDecode::required<QString>(j, "id", owner);
    node.text = SafeDecode::optional<QString>(j, "text", owner);
    node.type = SafeDecode::optional<QString>(j, "type", owner).value_or(QString());
    const auto metadata = j.find("metadata");
    node.metadata = APIThreadNodeMetadata::decode(metadata == j.end() ? json::Json() : *metadata, node.type);
}

} // namespace keldra
