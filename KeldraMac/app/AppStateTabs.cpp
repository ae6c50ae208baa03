// The tabs and history fields of AppState.

#include "app/AppState.h"

#include "app/MacTabSession.h"
#include "logging/RemoteLog.h"

namespace keldra {

// The setters take a whole new value: callers copy the current list or map, change the copy and
// hand it over, so that each change passes through assign() with its signal.
void AppState::setTabs(QList<MacTab> tabs)
{
    assign(tabs_, std::move(tabs), &AppState::tabsChanged);
}

void AppState::setActiveTabId(std::optional<QString> tabId)
{
    assign(activeTabId_, std::move(tabId), &AppState::activeTabIdChanged);
}

void AppState::setEmailTabLinks(std::map<QString, QUrl> links)
{
    assign(emailTabLinks_, std::move(links), &AppState::emailTabLinksChanged);
}

void AppState::setTabSessions(std::map<QString, std::shared_ptr<MacTabSession>> sessions)
{
    assign(tabSessions_, std::move(sessions), &AppState::tabSessionsChanged);
}

void AppState::setNavHistory(QList<MacNavEntry> history)
{
    assign(navHistory_, std::move(history), &AppState::navHistoryChanged);
}

// The index is not checked against the history here. -1 stands for no current entry, and the code
// that reads the history checks the range itself.
void AppState::setNavHistoryIndex(int index)
{
    assign(navHistoryIndex_, index, &AppState::navHistoryIndexChanged);
}

void AppState::setIsNavigatingHistory(bool navigating)
{
    assign(isNavigatingHistory_, navigating, &AppState::isNavigatingHistoryChanged);
}

} // namespace keldra
