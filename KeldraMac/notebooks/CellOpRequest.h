#pragma once

#include <QString>

#include <optional>

namespace keldra {

// One cell operation sent to the backend ("insert", "update", "delete", "move", "view"). The two
// levels of absence of `afterId` and `collapsed` differ on the wire: an absent outer value leaves
// the key out, an absent inner value sends null.
struct CellOpRequest {
    QString op;
    std::optional<QString> id;
    std::optional<qint64> revision;
    std::optional<std::optional<QString>> afterId;
    std::optional<QString> kind;
    std::optional<QString> source;
    std::optional<std::optional<QString>> collapsed;

    bool operator==(const CellOpRequest&) const = default;
};

} // namespace keldra
