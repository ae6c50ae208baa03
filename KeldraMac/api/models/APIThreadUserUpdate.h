#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// An update the user wrote on a Thread (a note the backend keeps).
struct APIThreadUserUpdate {
    QString noteId;
    QString title = QStringLiteral("Untitled note");
    QString preview;
    std::optional<Timestamp> occurredAt;

    bool operator==(const APIThreadUserUpdate&) const = default;
};

void from_json(const json::Json& j, APIThreadUserUpdate& update);

} // namespace keldra
