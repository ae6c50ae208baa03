/*
 * Keeps the slash command list of one compose box current by laying this computer's readiness over
 * the skills the backend last gave. A refresh fetches the skills and then applies them; applyLocal
 * skips the fetch and applies the held list again, so a local change needs no request. Both end in
 * apply, which sets the order of the layers.
 */
#include "chat/MacChatSkills.h"

#include "api/APIClient.h"
#include "api/catalog/ChatSessionEndpoints.h"
#include "chat/ChatViewModel.h"
#include "codebase/CodebaseDesignCapability.h"
#include "codebase/LocalCodingStatus.h"
#include "core/Detached.h"
#include "notebooks/SandcellService.h"

#include <exception>
#include <utility>

namespace keldra {

namespace {

// `into` is filled only after the response has arrived, so a value there means success, even when
// the list in it is empty.
QCoro::Task<void> fetchChatSkills(std::shared_ptr<APIClient> api, ChatSkillSurface surface, ChatSkillPlatform platform,
                                  std::optional<QString> conversationId, std::optional<QString> assetId,
                                  std::optional<std::vector<ChatSkillState>>& into)
{
    auto request = ChatSessionEndpoints(*api).chatSkills(surface, platform, std::move(conversationId), std::move(assetId));
    ChatSkillsResponse response = co_await std::move(request);
    into = std::move(response.skills);
}

} // namespace

// The command list is a child of this object, and Qt deletes it together with its parent.
MacChatSkills::MacChatSkills(ChatSkillSurface surface, QObject* parent)
    : QObject(parent)
    , slash_(new SlashCommands(surface, ChatSkillPlatform::mac, this))
{
}

void MacChatSkills::setSheet(std::optional<Sheet> sheet)
{
    sheet_ = std::move(sheet);
    emit sheetChanged();
}

void MacChatSkills::setAwaitingCodebase(std::optional<Pending> pending)
{
    awaitingCodebase_ = std::move(pending);
    emit awaitingCodebaseChanged();
}

QCoro::Task<void> MacChatSkills::refresh(std::shared_ptr<APIClient> api, const ChatViewModel& chat,
                                         std::optional<QString> assetId, CodebaseDesignCapability* codebase)
{
    const Bound bound(this);
    const std::optional<QString> confirmedId = chat.conversationId();
    // A pending conversation id serves only to look up the local codebase readiness; the backend
    // request below is given the confirmed id or none.
    const std::optional<QString> conversationId = confirmedId ? confirmedId : chat.pendingConversationId();
    // Read before the fetch: the capability may be gone when it returns. A later change of
    // readiness comes through applyLocal.
    const std::optional<LocalCodingStatus> coding = codingStatus(conversationId, codebase);
    slash_->setIsLoading(true);
    if (api) {
        // A failed fetch keeps the list the box has; nothing is shown for it.
        std::optional<std::vector<ChatSkillState>> fetched;
        std::exception_ptr failure;
        auto fetch = fetchChatSkills(std::move(api), slash_->surface(), slash_->platform(), confirmedId,
                                     std::move(assetId), fetched);
        auto kept = keepingFailure(std::move(fetch), failure);
        co_await bound(std::move(kept));
        if (fetched)
            fetched_ = std::move(fetched);
    }
    // Runs after a failed fetch and without a client too, so local readiness is folded in either
    // way.
    apply(coding);
    slash_->setIsLoading(false);
}

void MacChatSkills::applyLocal(const std::optional<QString>& conversationId, CodebaseDesignCapability* codebase)
{
    apply(codingStatus(conversationId, codebase));
}

std::optional<LocalCodingStatus> MacChatSkills::codingStatus(const std::optional<QString>& conversationId,
                                                             CodebaseDesignCapability* codebase)
{
    // Without a capability or a conversation there is no status at all, and apply passes that
    // absence on.
    return codebase && conversationId ? codebase->localCodingStatus(*conversationId) : std::nullopt;
}

// The order matters: setting the fetched skills first starts again from the backend's state, and
// the local readiness goes on top. The other way round, the fetched list would replace what was
// just folded in. The Python status is read at this moment, while the coding status was taken by
// the caller.
void MacChatSkills::apply(const std::optional<LocalCodingStatus>& coding)
{
    if (fetched_)
        slash_->setSkills(*fetched_);
    slash_->applyCoding(coding);
    slash_->applyPython(SandcellService::shared().chatPythonStatus());
}

} // namespace keldra
