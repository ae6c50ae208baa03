#pragma once

#include "api/APIClient.h"
#include "api/models/CellOpRequest.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

namespace keldra {

// A notebook's cell operations, restores, run requests and build restarts. The changed rows come back through
// shape sync; these calls only hand the changes over. Errors reach the caller unchanged.
class NotebookCellEndpoints {
public:
    explicit NotebookCellEndpoints(APIClient client) : client_(std::move(client)) {}

    // The ids the backend wrote, in its order: for an insert, the new cell's first.
    QCoro::Task<QStringList> applyCellOps(QString assetId, std::vector<CellOpRequest> ops) const;
    QCoro::Task<void> restoreCell(QString assetId, QString cellId, qint64 revision) const;
    QCoro::Task<void> startRun(QString assetId, RunBody run) const;
    // Asks the backend to build the notebook again; its new state arrives with the asset row.
    QCoro::Task<void> startBuildAgain(QString assetId) const;

private:
    APIClient client_;
};

} // namespace keldra
