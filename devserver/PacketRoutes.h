#pragma once

#include <string>

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// A document's work packet: GET ".../assets/{id}/packet" and the PUTs of its pull requests, one
// file and one task. Every change answers with the packet as it now is and refreshes the asset
// row's "packetSummary".
void addPacketRoutes(Router& router, Store& store, ShapeLog& shapes);

// Two design documents with packets, one handed off and one archived, and one without a packet.
void seedPackets(ShapeLog& shapes, Store& store, const std::string& userId);

constexpr const char* handedOffPacketAssetId = "asset-demo-packet";
constexpr const char* archivedPacketAssetId = "asset-demo-packet-archived";
constexpr const char* packetlessDesignAssetId = "asset-demo-design-doc";

} // namespace keldra::devserver
