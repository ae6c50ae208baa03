/*
 * Keeps one tab's chat state and passes the tab's lifecycle calls on to the chat, attachment and
 * voice models. The calls grow in reach: pausing ends only background following, stopping ends
 * running work, and resetting also empties the content.
 */
#include "chat/ChatTabState.h"

#include "core/AssignChanged.h"

namespace keldra {

ChatTabState::ChatTabState(const MacTabSession&) {}

void ChatTabState::setComposeDraft(QString draft)
{
    assignChanged(*this, composeDraft_, std::move(draft), &ChatTabState::composeDraftChanged);
}

void ChatTabState::setVisibleSectionsCount(int count)
{
    assignChanged(*this, visibleSectionsCount_, count, &ChatTabState::visibleSectionsCountChanged);
}

void ChatTabState::setDidConfigure(bool configured)
{
    assignChanged(*this, didConfigure_, configured, &ChatTabState::didConfigureChanged);
}

void ChatTabState::setDidSendInitialMessage(bool sent)
{
    assignChanged(*this, didSendInitialMessage_, sent, &ChatTabState::didSendInitialMessageChanged);
}

void ChatTabState::pauseObservation()
{
    // An answer still streaming goes on; only the history side is halted.
    viewModel_.stopHistoryObservation();
}

void ChatTabState::stopActivity()
{
    // The answer stops here only: the server is not asked to stop it.
    viewModel_.stopStreaming(false);
    voiceViewModel_.cancel();
}

void ChatTabState::resetItem(MacSection)
{
    // The conversation is reset first, which also stops its running work, before the fields around
    // it return to their initial values.
    viewModel_.resetConversation();
    attachmentsViewModel_.clear();
    setComposeDraft({});
    setVisibleSectionsCount(initialVisibleSections);
    setDidConfigure(false);
    setDidSendInitialMessage(false);
}

} // namespace keldra
