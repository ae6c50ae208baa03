#include "chat/views/ChatScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "chat/views/MacChatView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

// A home tab's item is its conversation; a tab opened with a first message starts a new one.
void registerChatScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::home, [](const MacViewEnvironment& env, const MacTab& tab,
                                                     const std::shared_ptr<MacTabSession>& session, QWidget* parent) {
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
