#pragma once

#include "APIThreadNodeMetadata.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One source item of a Thread (an e-mail, a transcript, ...). Only its id can fail it.
struct APIThreadNode {
    QString id;
    std::optional<QString> text;
    QString type; // "email", "transcript", ...; "" when missing
    APIThreadNodeMetadata metadata;

    bool operator==(const APIThreadNode&) const = default;
};

void from_json(const json::Json& j, APIThreadNode& node);

} // namespace keldra
