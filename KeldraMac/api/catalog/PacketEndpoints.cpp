/*
 * Reads and changes the packet of one asset, with the asset id as an encoded part of each path.
 * The read turns a 404 into none. The three changes each PUT a small JSON body to a path below the
 * packet and return the document decoded from the reply, and their failures, 404 included, reach
 * the caller as exceptions.
 */
#include "api/catalog/PacketEndpoints.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString packetPath(const QString& assetID)
{
    return QStringLiteral("/api/private/mobile/assets/") + APIClient::pathSegment(assetID) + QStringLiteral("/packet");
}

struct PullRequestBody {
    PacketPullRequestAction action;
    QString url;
};

struct FileBody {
    QString path;
    QString content;
    QString baseHash;
};

struct TaskBody {
    QString taskId;
    bool done;
};

void to_json(json::Json& j, const PullRequestBody& body)
{
    j = json::Json::object();
    json::put(j, "action", packet_pull_request_action::toRaw(body.action));
    json::put(j, "url", body.url);
}

void to_json(json::Json& j, const FileBody& body)
{
    j = json::Json::object();
    json::put(j, "path", body.path);
    json::put(j, "content", body.content);
    json::put(j, "baseHash", body.baseHash);
}

void to_json(json::Json& j, const TaskBody& body)
{
    j = json::Json::object();
    json::put(j, "taskId", body.taskId);
    json::put(j, "done", body.done);
}

// The path is taken by value and so lives in this coroutine's frame. The client is only referenced
// and must outlive the task.
QCoro::Task<PacketDocument> readPacket(const APIClient& client, QString path)
{
    co_return co_await client.get<PacketDocument>(std::move(path));
}

} // namespace

QCoro::Task<std::optional<PacketDocument>> PacketEndpoints::packet(QString assetID) const
{
    std::optional<PacketDocument> document;
    std::exception_ptr failure;
    // A failure is put into the exception pointer instead of being thrown here, so its status can
    // be looked at first.
    co_await keepingFailure(readPacket(client_, packetPath(assetID)), document, failure);
    // A 404 passes this test with the document still empty, which becomes the none returned below.
    // A failure with status 500, for example, is rethrown unchanged.
    if (failure && !isServerStatus(failure, 404))
        std::rethrow_exception(failure);
    co_return document;
}

QCoro::Task<PacketDocument> PacketEndpoints::editPullRequest(QString assetID, PacketPullRequestAction action,
                                                             QString url) const
{
    // Bodies are locals: gcc destroys an aggregate temporary of a co_await expression twice.
    PullRequestBody body{action, std::move(url)};
    co_return co_await client_.put<PacketDocument>(packetPath(assetID) + QStringLiteral("/pull-requests"), std::move(body));
}

// The file's own path travels in the JSON body, so it needs no URL encoding; only the asset id
// becomes part of the address.
QCoro::Task<PacketDocument> PacketEndpoints::saveFile(QString assetID, QString path, QString content,
                                                      QString baseHash) const
{
    FileBody body{std::move(path), std::move(content), std::move(baseHash)};
    co_return co_await client_.put<PacketDocument>(packetPath(assetID) + QStringLiteral("/file"), std::move(body));
}

QCoro::Task<PacketDocument> PacketEndpoints::setTask(QString assetID, QString taskID, bool done) const
{
    TaskBody body{std::move(taskID), done};
    co_return co_await client_.put<PacketDocument>(packetPath(assetID) + QStringLiteral("/task"), std::move(body));
}

} // namespace keldra
