#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldra {

// One cell operation sent to the backend ("insert", "update", "delete", "move", "view"). The two
// levels of absence of `afterId` and `collapsed` differ on the wire: an absent outer value leaves
// the key out, an absent inner value sends null. "collapsed" travels inside a "metadata" object.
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

struct CellOpsBody {
    std::vector<CellOpRequest> ops;
};

// The ids the backend wrote, one per operation, in its order.
struct CellOpsResponse {
    struct Written {
        QString id;
    };
    std::vector<Written> written;
};

// Brings a deleted cell back; the revision names the deleted row.
struct RestoreOp {
    QString op;
    QString id;
    qint64 revision = 0;
};

struct OpsBody {
    std::vector<RestoreOp> ops;
};

// A run of "cell" or "render" (one cell) or "runAll" and "restartRunAll" (no cells).
struct RunBody {
    QString kind;
    QStringList cellIds;
};

// The revision an accepted change of a row at `revision` comes back with; the largest stays put.
qint64 nextRevision(qint64 revision);

void to_json(json::Json& j, const CellOpRequest& request);
void to_json(json::Json& j, const CellOpsBody& body);
void to_json(json::Json& j, const RestoreOp& op);
void to_json(json::Json& j, const OpsBody& body);
void to_json(json::Json& j, const RunBody& body);
void from_json(const json::Json& j, CellOpsResponse::Written& written);
void from_json(const json::Json& j, CellOpsResponse& response);

} // namespace keldra
