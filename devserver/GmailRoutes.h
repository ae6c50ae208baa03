#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// What Gmail did to the copy of a draft since it was saved there: changed it, deleted it, or
// sent it. A save of that draft is then refused with "edited_in_gmail" (until it overwrites),
// "gmail_draft_gone" (until it saves a new one in its place) or "sent" (for good).
enum class GmailDraftRefusal { editedInGmail, gone, sent };

// The refusals scripted per user and draft. Thread-safe.
class GmailDraftScript {
public:
    void set(const std::string& userId, const std::string& assetId, GmailDraftRefusal refusal);
    std::optional<GmailDraftRefusal> find(const std::string& userId, const std::string& assetId) const;
    void clear(const std::string& userId, const std::string& assetId);

private:
    mutable std::mutex mutex_;
    std::map<std::string, GmailDraftRefusal> refusals_;
};

// The Gmail side of the demo account: its setup state (two connected accounts, the second needing
// to be connected again), putting the setup aside, and saving an email draft into Gmail's Drafts:
// the first save asks which account, the second account refuses drafts, a draft saved before is
// updated in place, and a scripted refusal answers as Gmail's copy stands. A saved draft's Gmail
// copy reaches the asset's shape row.
void addGmailRoutes(Router& router, Store& store, ShapeLog& shapes, GmailDraftScript& refusals);

// Scripts the refusal; a draft changed in Gmail is marked so on its shape row, as the backend
// notes it when Gmail tells of the change.
void refuseGmailDraft(GmailDraftScript& refusals, ShapeLog& shapes, const std::string& userId,
    const std::string& assetId, GmailDraftRefusal refusal);

} // namespace keldra::devserver
