/*
 * Sends cell changes, run requests and build restarts for a notebook, each as one POST below the
 * notebook's path. Only applyCellOps returns something from the reply, the written ids; the other
 * calls wait for the answer and drop it. Each request is started in a statement of its own, so its
 * temporaries end there and not inside the co_await expression.
 */
#include "api/catalog/NotebookCellEndpoints.h"

#include "api/models/StartAgainBody.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString notebookCellsPath(const QString& assetId, const char* rest)
{
    return QStringLiteral("/api/private/mobile/notebooks/") + APIClient::pathSegment(assetId) + QLatin1String(rest);
}

QStringList writtenIds(const CellOpsResponse& response)
{
    QStringList ids;
    // Order and repeats are kept as received; an empty reply list gives an empty result.
    for (const CellOpsResponse::Written& written : response.written)
        ids.append(written.id);
    return ids;
}

} // namespace

QCoro::Task<QStringList> NotebookCellEndpoints::applyCellOps(QString assetId, std::vector<CellOpRequest> ops) const
{
    CellOpsBody body{std::move(ops)};
    auto sending = client_.post<CellOpsResponse>(notebookCellsPath(assetId, "/cells"), std::move(body));
    co_return writtenIds(co_await std::move(sending));
}

QCoro::Task<void> NotebookCellEndpoints::restoreCell(QString assetId, QString cellId, qint64 revision) const
{
    // Goes to the same address as applyCellOps, as a list holding a single "restore" operation.
    OpsBody body{{RestoreOp{QStringLiteral("restore"), std::move(cellId), revision}}};
    auto sending = client_.post<APIClient::EmptyResponse>(notebookCellsPath(assetId, "/cells"), std::move(body));
    co_await std::move(sending);
}

QCoro::Task<void> NotebookCellEndpoints::startRun(QString assetId, RunBody run) const
{
    auto sending = client_.post<APIClient::EmptyResponse>(notebookCellsPath(assetId, "/runs"), std::move(run));
    co_await std::move(sending);
}

QCoro::Task<void> NotebookCellEndpoints::startBuildAgain(QString assetId) const
{
    auto sending = client_.post<StartAgainAnswer>(notebookCellsPath(assetId, "/build/again"), StartAgainBody{});
    co_await std::move(sending);
}

} // namespace keldra
