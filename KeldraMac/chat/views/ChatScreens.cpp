#include "chat/views/ChatScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "chat/views/MacChatView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

// A home tab's item is its conversation; a tab opened with a first message starts a new one, and a
// new chat's item without one ("new-" and an id, as Create New opens it) is the page it starts from.
void registerChatScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::home, [](const MacViewEnvironment& env, const MacTab& tab,
                                                     const std::shared_ptr<MacTabSession>& session, QWidget* parent) {
        if (tab.isNewChatPage())
            return new MacChatView(env, {.tabId = tab.id, .session = session, .startsNewChat = true}, parent);
        return new MacChatView(env,
                               {.conversationId = tab.initialMessage ? std::nullopt : tab.itemId,
                                .transcriptId = std::nullopt,
                                .initialMessage = tab.initialMessage,
                                .tabId = tab.id,
                                .owningItemId = *tab.itemId,
                                .session = session},
                               parent);
    });
}

} // namespace keldra
