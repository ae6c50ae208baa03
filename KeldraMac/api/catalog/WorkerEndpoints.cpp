#include "api/catalog/WorkerEndpoints.h"

#include "api/APIClient.h"
#include "api/models/CLIEnvelope.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString cliWorkersPath = QStringLiteral("/api/private/cli/v1/workers");
const QString cliInvestigationsPath = QStringLiteral("/api/private/cli/v1/investigations/");

// The reply's data of any shape, passed on untouched.
struct WorkerReplyData {
    ServiceControlJSON value;
};

void from_json(const json::Json& j, WorkerReplyData& data)
{
    data.value = ServiceControlJSON::fromJson(j);
}

struct WorkerStopBody {};

void to_json(json::Json& j, const WorkerStopBody&)
{
    j = json::Json::object();
}

} // namespace

template <class Body>
QCoro::Task<ServiceControlJSON> WorkerEndpoints::post(QString path, QString requestId, Body body) const
{
    APIClient::Headers headers{{QStringLiteral("x-request-id"), std::move(requestId)},
        {QStringLiteral("Accept"), QStringLiteral("application/vnd.keldra.cli.v1+json")}};
    // Named before awaiting: g++ 12 destroys temporaries of a co_await expression twice.
    auto sending = client_->post<CLIEnvelope<WorkerReplyData>>(std::move(path), std::move(body), std::move(headers));
    CLIEnvelope<WorkerReplyData> reply = co_await std::move(sending);
    co_return std::move(reply.data.value);
}

QCoro::Task<ServiceControlJSON> WorkerEndpoints::registerWorker(QString requestId, WorkerRegisterRequest body) const
{
    return post(cliWorkersPath, std::move(requestId), std::move(body));
}

QCoro::Task<ServiceControlJSON> WorkerEndpoints::claim(
    QString workerId, QString requestId, WorkerClaimRequest body) const
{
    return post(cliWorkersPath + u'/' + workerId + QStringLiteral("/claim"), std::move(requestId), std::move(body));
}

QCoro::Task<ServiceControlJSON> WorkerEndpoints::heartbeat(
    QString workerId, QString requestId, WorkerHeartbeatRequest body) const
{
    return post(cliWorkersPath + u'/' + workerId + QStringLiteral("/heartbeat"), std::move(requestId), std::move(body));
}

QCoro::Task<ServiceControlJSON> WorkerEndpoints::complete(
    QString investigationId, QString requestId, InvestigationCompleteRequest body) const
{
    return post(cliInvestigationsPath + investigationId + QStringLiteral("/complete"), std::move(requestId),
                std::move(body));
}

QCoro::Task<ServiceControlJSON> WorkerEndpoints::stop(QString workerId, QString requestId) const
{
    return post(cliWorkersPath + u'/' + workerId + QStringLiteral("/stop"), std::move(requestId), WorkerStopBody{});
}

} // namespace keldra
