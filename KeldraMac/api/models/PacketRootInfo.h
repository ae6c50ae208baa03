#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// Where the command-line tool keeps a checkout's packet files.
struct PacketRootInfo {
    QString root;
    // The tool's own account of how it chose the root, kept as it is.
    QString source;
    bool inRepo = false;
    std::optional<QString> repoSlug;

    bool operator==(const PacketRootInfo&) const = default;
};

void from_json(const json::Json& j, PacketRootInfo& info);

// The tool's answer: a bare root object, or one under "data". None when it is neither.
std::optional<PacketRootInfo> decodePacketRootInfo(const QByteArray& output);

} // namespace keldra
