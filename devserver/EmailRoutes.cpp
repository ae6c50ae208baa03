/*
 * Looks an email up in the seeds first and in the ThreadStore only when no seed answers, so a
 * seeded id wins over stored mail with the same id. Each outcome is sent with status 200, and the
 * state field inside tells a readable email from an unavailable one.
 */
#include "devserver/EmailRoutes.h"

#include "devserver/EmailConversationSeed.h"
#include "devserver/EmailSeed.h"
#include "devserver/Router.h"
#include "devserver/ThreadStore.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

Reply readEmail(const ThreadStore& threads, const RouteRequest& request)
{
    const std::string& accountId = request.params.at("account");
    const std::string& messageId = request.params.at("message");
    if (auto seeded = seededRead(accountId, messageId))
        return jsonReply(200, *seeded);
    // Stored mail is looked up for the requesting user and only under this account; the same
    // message id under another account ends as not_found.
    if (accountId == "google") {
        if (const auto found = threads.mailByMessageId(request.userId, messageId)) {
            const auto& mail = found->second;
            return jsonReply(200, ordered_json{{"state", "ok"},
                {"detail", seededEmailDetail(accountId, messageId, "gmail-" + mail.id,
                    mail.fromName + " <" + mail.fromAddress + ">", mail.subject, mail.snippet, mail.sentAt)}});
        }
    }
    return jsonReply(200, ordered_json{{"state", "unavailable"}, {"reason", "not_found"},
        {"ref", {{"accountId", accountId}, {"messageId", messageId}}}, {"liveAccess", {{"state", "connected"}}}});
}

} // namespace

void addEmailRoutes(Router& router, Store& store)
{
    const auto threads = std::make_shared<ThreadStore>(store);
    router.add("GET", "/api/private/mobile/emails/{account}/{message}", true,
        [threads](const RouteRequest& request) { return readEmail(*threads, request); });
}

} // namespace keldra::devserver
