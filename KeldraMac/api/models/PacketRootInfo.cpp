/*
 * Reads the command-line tool's JSON answer about a packet root, trying the bare record first and
 * the wrapped one second.
 */
#include "api/models/PacketRootInfo.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, PacketRootInfo& info)
{
    info.root = json::required<QString>(j, "root");
    info.source = json::required<QString>(j, "source");
    info.inRepo = json::required<bool>(j, "inRepo");
    info.repoSlug = json::optional<QString>(j, "repoSlug");
}

std::optional<PacketRootInfo> decodePacketRootInfo(const QByteArray& output)
{
    try {
        const json::Json answer = json::parse(output);
        // A failed bare decode leads to the second attempt inside the handler; a DecodingError
        // thrown there, or by the parse above, reaches the outer catch.
        try {
            return json::JsonCoder<PacketRootInfo>::decode(answer);
        } catch (const DecodingError&) {
            return json::required<PacketRootInfo>(answer, "data");
        }
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace keldra
