/*
 * Lets a user save an email to an existing Thread or start a new one from it, and then poll how
 * that save is getting on. Both POST routes run through saveReply, which checks the request
 * against the email's current revision and records the outcome under the user and operation id. A
 * repeated POST is answered from that record, and the GET route reads it too, so polling works
 * after a successful save. The records live in memory, guarded by one mutex, and are gone when the
 * process ends.
 */
#include "devserver/EmailInterestRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/EmailConversationSeed.h"
#include "devserver/EmailSeed.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/ThreadRoutes.h"
#include "devserver/ThreadStore.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

struct InterestOperation {
    std::string request; // the request without its operation id, for telling a replay from a reuse
    std::string action;
    ordered_json result;
    // Counts the status requests answered so far; the reported progress is derived from this
    // number alone.
    int polls = 0;
};

struct InterestOperations {
    std::mutex mutex;
    std::map<std::string, InterestOperation> byId; // "user|operation id"
};

// The key is tested first because indexing a const JSON object with a missing key is undefined.
bool isText(const ordered_json& body, const char* key)
{
    return body.contains(key) && body[key].is_string();
}

std::optional<std::string> readableRevision(const RouteRequest& request)
{
    const std::string& account = request.params.at("account");
    const std::string& message = request.params.at("message");
    const auto detail = seededReadableDetail(account, message);
    if (!detail)
        return std::nullopt;
    // A detail without the field gives an empty string, which still counts as readable; none is
    // kept for an email that cannot be read.
    return detail->value("bodyRevision", "");
}

// The new Thread, named as the user asked, in the user's Threads and their shape rows.
std::string startThread(ThreadStore& threads, ShapeLog& shapes, const std::string& userId, const std::string& title)
{
    ThreadStore::Thread thread;
    thread.id = crypto::newId("thread-");
    thread.subject = title;
    thread.createdAt = internetNow();
    thread.listSection = "action";
    thread.userStatus = "unset";
    thread.ttsStatus = "none";
    // The Thread is stored before its shape row is published, and both carry the same creation
    // time.
    threads.add(userId, {thread});
    shapes.upsert(userId, "Thread", threadShapeRow(thread, thread.createdAt));
    return thread.id;
}

Reply saveReply(InterestOperations& operations, ThreadStore& threads, ShapeLog& shapes, const RouteRequest& request,
                bool starting)
{
    // The type checks come before the get call, which would throw on a value that is not a string.
    // The new title or the target Thread is required depending on the route.
    auto body = objectBody(request);
    if (!body || !isText(*body, "operationId") || !isText(*body, "expectedBodyRevision") || !isText(*body, "intent")
        || !isText(*body, starting ? "title" : "threadId") || (*body)["operationId"].get<std::string>().empty())
        return errorReply(400, "The save request is not complete.", "invalid_request");
    const auto revision = readableRevision(request);
    if (!revision)
        return errorReply(409, "This email cannot be read now.", "source_unavailable");
    // The email is checked before any record is looked up, so a replay also needs it to be
    // readable and at the expected revision.
    if ((*body)["expectedBodyRevision"] != *revision)
        return errorReply(409, "The email changed since it was read.", "body_changed");
    const std::string operationId = (*body)["operationId"];
    body->erase("operationId");
    // The user id is part of the key, so two users may use the same operation id without meeting
    // each other's records.
    const std::string key = request.userId + '|' + operationId;
    // Covers the account, message and remaining body fields. The same operation id with another
    // title or intent therefore gives 409 instead of the earlier result.
    const std::string fingerprint = request.params.at("account") + '|' + request.params.at("message") + '|' + body->dump();
    // Held from the lookup until the record is written. If it were released in between, two equal
    // requests arriving together could both miss the record and start two Threads.
    std::lock_guard lock(operations.mutex);
    if (const auto known = operations.byId.find(key); known != operations.byId.end()) {
        if (known->second.request != fingerprint)
            return errorReply(409, "That operation id was used for another request.", "operation_conflict");
        // The flag is set on a copy, so the stored result keeps replayed as false.
        ordered_json replayed = known->second.result;
        replayed["replayed"] = true;
        return jsonReply(200, replayed);
    }
    std::string threadId;
    if (starting) {
        threadId = startThread(threads, shapes, request.userId, (*body)["title"]);
    } else {
        threadId = (*body)["threadId"];
        // Leaving here with 404 or 410 records nothing, so the same operation id can be sent again
        // with another Thread.
        const auto thread = threads.thread(request.userId, threadId);
        if (!thread)
            return errorReply(404, "That Thread isn't available.", "unknown_thread");
        if (thread->archivedAt)
            return errorReply(410, "That Thread was deleted.", "thread_deleted");
    }
    const ordered_json result{{"operationId", operationId}, {"evidenceId", crypto::newId("evidence-")},
        {"linkId", crypto::newId("link-")}, {"threadId", threadId}, {"userEvidenceRevision", 1}, {"replayed", false}};
    operations.byId[key] = {fingerprint, starting ? "start_thread" : "add_to_thread", result, 0};
    return jsonReply(200, result);
}

// An operation of another user gives the same 404 as an unknown id, because the user is part of
// the key.
Reply statusReply(InterestOperations& operations, const RouteRequest& request)
{
    std::lock_guard lock(operations.mutex);
    const auto known = operations.byId.find(request.userId + '|' + request.params.at("id"));
    if (known == operations.byId.end())
        return errorReply(404, "Not found", "NOT_FOUND");
    InterestOperation& operation = known->second;
    static const char* const progression[] = {"queued", "pending", "done"};
    // The first poll reports "queued", the second "pending", and the third and later ones "done".
    // The count is raised after it is read; raising it first would skip "queued".
    const char* progress = progression[std::min(operation.polls, 2)];
    ++operation.polls;
    return jsonReply(200, ordered_json{{"operationId", operation.result["operationId"]}, {"action", operation.action},
        {"progress", progress}, {"evidenceId", operation.result["evidenceId"]}, {"linkId", operation.result["linkId"]},
        {"threadId", operation.result["threadId"]}, {"userEvidenceRevision", 1}});
}

} // namespace

void addEmailInterestRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    const std::string root = "/api/private/mobile/emails/";
    // The handlers share ownership of these two objects, which keeps them alive after this
    // function returns. Both POST routes use one set of records, so an operation id is known
    // across them.
    const auto operations = std::make_shared<InterestOperations>();
    const auto threads = std::make_shared<ThreadStore>(store);
    // A plain pointer without ownership: the shape log must outlive the routes.
    ShapeLog* log = &shapes;
    router.add("POST", root + "{account}/{message}/add-to-thread", true, [operations, threads, log](const RouteRequest& request) {
        return saveReply(*operations, *threads, *log, request, false);
    });
    router.add("POST", root + "{account}/{message}/start-thread", true, [operations, threads, log](const RouteRequest& request) {
        return saveReply(*operations, *threads, *log, request, true);
    });
    router.add("GET", root + "interest/operations/{id}", true,
        [operations](const RouteRequest& request) { return statusReply(*operations, request); });
}

} // namespace keldra::devserver
