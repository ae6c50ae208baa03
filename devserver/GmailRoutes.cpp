/*
 * Answers the Gmail setup and draft-save requests with a scripted Gmail behind them. A save passes
 * through checks in a fixed order: the body, the asset, a scripted refusal, then the account. What
 * gets through is noted in the shared GmailState, clears the refusal and is written to the asset's
 * shape row. That row is read back on the next save, so a draft keeps its Gmail id. Tests or tools
 * script refusals through refuseGmailDraft, which uses the same key and the same row.
 */
#include "devserver/GmailRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

constexpr const char* gmailMainAccount = "google";
constexpr const char* gmailMainAddress = "demo@keldra.local";
constexpr const char* gmailSecondAccount = "google/work";
constexpr const char* gmailSecondAddress = "demo@acme.io";

// What each user put aside and saved, while the server runs.
struct GmailState {
    // Guards the three collections below; the handlers share one GmailState, so each of them takes
    // this lock before touching them.
    std::mutex mutex;
    std::set<std::string> dismissed;
    // "user|asset" of the drafts saved so far.
    std::set<std::string> saved;
    // "user|asset" and how many new drafts took the place of one gone from Gmail.
    std::map<std::string, int> replaced;
};

// One key form serves GmailState and GmailDraftScript alike: user "u1" and asset "a7" give
// "u1|a7". The user is part of it, so two users' entries for the same asset id stay apart.
std::string draftKey(const std::string& userId, const std::string& assetId)
{
    return userId + '|' + assetId;
}

ordered_json setupState(bool dismissed)
{
    // One flag drives four fields, so an account that can't be read is also the one that needs
    // reconnecting and is neither enabled nor selected.
    const auto account = [](const char* id, const char* address, bool readable) {
        return ordered_json{{"providerId", id}, {"address", address}, {"readable", readable},
            {"needsReconnect", !readable}, {"enabledForThreads", readable}, {"selected", readable}};
    };
    return {{"version", 1}, {"status", "ready"},
        {"accounts", {account(gmailMainAccount, gmailMainAddress, true), account(gmailSecondAccount, gmailSecondAddress, false)}},
        {"focusProviderId", gmailMainAccount}, {"dismissed", dismissed}, {"emailThreadCount", 3},
        {"capabilities", {{"emailSearch", true}, {"emailInterest", true}}}};
}

Reply setupReply(GmailState& state, const RouteRequest& request, bool dismiss)
{
    std::lock_guard lock(state.mutex);
    // The insert comes before the lookup, so the reply to a dismissal already says dismissed.
    // Dismissing twice changes nothing, as the ids are a set.
    if (dismiss)
        state.dismissed.insert(request.userId);
    return jsonReply(200, setupState(state.dismissed.contains(request.userId)));
}

bool draftAssetExists(const Store& store, const std::string& userId, const std::string& assetId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        // COUNT(*) yields a row even when nothing matches, so it is the count that decides. The
        // user id in the condition makes another user's asset look missing.
        SQLite::Statement query(db, "SELECT COUNT(*) FROM assets WHERE user_id = ? AND id = ?");
        query.bind(1, userId);
        query.bind(2, assetId);
        return query.executeStep() && query.getColumn(0).getInt() > 0;
    });
}

ordered_json accountChoice(const char* id, const char* address)
{
    return {{"id", id}, {"email", address}};
}

// Refusals carry "code", "error" and "accounts", never "message".
Reply draftRefusal(int status, const std::string& code, const std::string& error, ordered_json accounts = nullptr)
{
    ordered_json body{{"code", code}, {"error", error}};
    // The default argument nullptr becomes a JSON null, which leaves "accounts" out of the reply
    // instead of sending it as null.
    if (!accounts.is_null())
        body["accounts"] = std::move(accounts);
    return jsonReply(status, body);
}

// The Gmail copy that the asset's shape row names, when it names one.
std::optional<ordered_json> storedGmailDraft(const ShapeLog& shapes, const std::string& userId, const std::string& assetId)
{
    const std::optional<ordered_json> data = assetShapeData(shapes, userId, assetId);
    // A "gmailDraft" that is present but null, or anything other than an object, counts as no
    // copy, so callers can look up its keys directly.
    if (!data || !data->contains("gmailDraft") || !(*data)["gmailDraft"].is_object())
        return std::nullopt;
    return (*data)["gmailDraft"];
}

// A refusal stands until the save answers it: an overwrite of the changes made in Gmail, a new
// draft in place of the one gone. A sent draft is never saved again.
std::optional<Reply> refusalReply(std::optional<GmailDraftRefusal> refusal, bool replaceSent, bool overwrite)
{
    // An empty optional equals none of the three values and falls through to "no refusal". Each
    // flag lifts just its own refusal: overwrite doesn't help a draft that is gone, nor
    // replaceSent one that was edited.
    if (refusal == GmailDraftRefusal::sent)
        return draftRefusal(409, "sent", "This draft was sent from Gmail.");
    if (refusal == GmailDraftRefusal::editedInGmail && !overwrite)
        return draftRefusal(409, "edited_in_gmail", "This draft was changed in Gmail.");
    if (refusal == GmailDraftRefusal::gone && !replaceSent)
        return draftRefusal(410, "gmail_draft_gone", "This draft is no longer in Gmail.");
    return std::nullopt;
}

// The saved copy on the asset's row, as the backend notes it; its changes in Gmail are gone now.
void recordGmailDraft(ShapeLog& shapes, const std::string& userId, const std::string& assetId, const ordered_json& saved)
{
    const std::string now = internetNow();
    editAssetShapeData(shapes, userId, assetId,
        [&](ordered_json& data) {
            // The whole object is replaced, not merged, and that is what drops the
            // "editedInGmailAt" mark that refuseGmailDraft may have left in it.
            data["gmailDraft"] = {{"draftId", saved["draftId"]}, {"threaded", saved["threaded"]}, {"url", saved["url"]},
                {"savedAt", now}};
        },
        {{"updatedAt", now}});
}

Reply draftReply(const Store& store, ShapeLog& shapes, GmailState& state, GmailDraftScript& refusals,
    const RouteRequest& request)
{
    const std::string& assetId = request.params.at("id");
    const auto body = objectBody(request);
    // The flags are fetched as raw JSON here so that a wrong type gives a 400. Further down they
    // are read as bool, which would throw on, say, a string.
    if (!body || (body->contains("providerId") && !(*body)["providerId"].is_string())
        || !body->value("replaceSent", ordered_json(false)).is_boolean()
        || !body->value("overwrite", ordered_json(false)).is_boolean())
        return draftRefusal(400, "invalid_request", "The draft request is not valid.");
    if (!draftAssetExists(store, request.userId, assetId))
        return draftRefusal(404, "not_found", "That draft doesn't exist.");
    // This is a copy, taken before the entry is cleared, so the code below can still tell which
    // refusal this save answers.
    const std::optional<GmailDraftRefusal> refusal = refusals.find(request.userId, assetId);
    if (auto refused = refusalReply(refusal, body->value("replaceSent", false), body->value("overwrite", false)))
        return std::move(*refused);
    const std::optional<ordered_json> stored = storedGmailDraft(shapes, request.userId, assetId);
    const std::string key = draftKey(request.userId, assetId);
    // Held to the end of the function, so two saves of one draft can't both count as the first or
    // take the same replacement number. GmailDraftScript's own lock is taken inside this one by
    // clear.
    std::lock_guard lock(state.mutex);
    // A draft with a copy in Gmail was saved into the main account.
    const bool savedBefore = state.saved.contains(key) || stored || refusal;
    // A provider named in the request wins over the remembered one, so even a draft saved before
    // gets the 403 when the second account is asked for. With no provider and no earlier save, the
    // user has to choose.
    const std::string providerId = body->value("providerId", savedBefore ? gmailMainAccount : "");
    if (providerId.empty())
        return draftRefusal(409, "choose_account", "Choose the Gmail account to save the draft in.",
            ordered_json::array({accountChoice(gmailMainAccount, gmailMainAddress),
                accountChoice(gmailSecondAccount, gmailSecondAddress)}));
    if (providerId == gmailSecondAccount)
        return draftRefusal(403, "blocked", "Keldra can't make drafts in this Gmail account yet.",
            ordered_json::array({accountChoice(gmailSecondAccount, gmailSecondAddress)}));
    if (providerId != gmailMainAccount)
        return draftRefusal(404, "unknown_account", "That Gmail account isn't connected.");
    // Nothing is changed before this point: a save turned down above leaves its refusal scripted
    // and the draft unsaved.
    state.saved.insert(key);
    refusals.clear(request.userId, assetId);
    const bool replacing = refusal == GmailDraftRefusal::gone;
    std::string draftId = "draft-" + assetId;
    // For asset "a7" the first save gives "draft-a7" and the first replacement "draft-a7-1", then
    // "draft-a7-2". A plain save after that reuses the id on the shape row, so it stays with the
    // latest copy.
    if (replacing)
        draftId += '-' + std::to_string(++state.replaced[key]);
    else if (stored && stored->contains("draftId") && (*stored)["draftId"].is_string())
        draftId = (*stored)["draftId"].get<std::string>();
    // "updated" tells a save in place from a new draft, so it is false both for a first save and
    // for a replacement.
    const ordered_json saved{{"draftId", draftId}, {"threaded", false}, {"updated", savedBefore && !replacing},
        {"providerId", providerId}, {"url", "https://mail.google.com/mail/u/0/?authuser=demo@keldra.local#drafts?compose=" + draftId}};
    recordGmailDraft(shapes, request.userId, assetId, saved);
    return jsonReply(200, saved);
}

} // namespace

void GmailDraftScript::set(const std::string& userId, const std::string& assetId, GmailDraftRefusal refusal)
{
    std::lock_guard lock(mutex_);
    // Scripting a draft again replaces its earlier refusal; there is at most one per user and
    // draft.
    refusals_[draftKey(userId, assetId)] = refusal;
}

std::optional<GmailDraftRefusal> GmailDraftScript::find(const std::string& userId, const std::string& assetId) const
{
    std::lock_guard lock(mutex_);
    const auto found = refusals_.find(draftKey(userId, assetId));
    // The value is copied out while the lock is held, so the caller's result doesn't change with
    // later calls to set or clear.
    return found == refusals_.end() ? std::nullopt : std::optional(found->second);
}

void GmailDraftScript::clear(const std::string& userId, const std::string& assetId)
{
    std::lock_guard lock(mutex_);
    refusals_.erase(draftKey(userId, assetId));
}

void addGmailRoutes(Router& router, Store& store, ShapeLog& shapes, GmailDraftScript& refusals)
{
    // The handlers share ownership of this state, so it lasts as long as any of them. The store,
    // shapes and refusals are captured by reference and must outlive the routes.
    const auto state = std::make_shared<GmailState>();
    router.add("GET", "/api/private/mobile/gmail/setup", true,
        [state](const RouteRequest& request) { return setupReply(*state, request, false); });
    router.add("POST", "/api/private/mobile/gmail/setup/dismiss", true,
        [state](const RouteRequest& request) { return setupReply(*state, request, true); });
    router.add("POST", "/api/private/mobile/assets/{id}/gmail-draft", true,
        [&store, &shapes, &refusals, state](const RouteRequest& request) {
            return draftReply(store, shapes, *state, refusals, request);
        });
}

void refuseGmailDraft(GmailDraftScript& refusals, ShapeLog& shapes, const std::string& userId,
    const std::string& assetId, GmailDraftRefusal refusal)
{
    // The refusal is scripted even when the asset has no Gmail copy on its row. The mark needs
    // one: writing the key below would otherwise create a "gmailDraft" holding nothing but the
    // mark.
    refusals.set(userId, assetId, refusal);
    if (refusal != GmailDraftRefusal::editedInGmail || !storedGmailDraft(shapes, userId, assetId))
        return;
    const std::string now = internetNow();
    editAssetShapeData(shapes, userId, assetId, [&](ordered_json& data) { data["gmailDraft"]["editedInGmailAt"] = now; },
        {{"updatedAt", now}});
}

} // namespace keldra::devserver
