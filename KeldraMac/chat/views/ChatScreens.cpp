#include "chat/views/ChatScreens.h"

#include "app/AppState.h"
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
    // An empty home tab is the page from which a new chat starts.
    registry.registerStartScreen(MacSection::home, [](const MacViewEnvironment& env, QWidget* parent) -> QWidget* {
        const std::optional<MacTab> tab = env.appState.activeTab();
        std::shared_ptr<MacTabSession> session = env.appState.activeTabSession();
        if (!tab || !session)
            return nullptr;
        return new MacChatView(env, {.tabId = tab->id, .session = std::move(session), .startsNewChat = true}, parent);
    });
}

} // namespace keldra
