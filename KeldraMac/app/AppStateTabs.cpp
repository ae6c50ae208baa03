// The tabs, sections and history fields of AppState.

#include "app/AppState.h"

#include "app/MacTabSession.h"
#include "logging/RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

void AppState::setSelectedSection(MacSection section)
{
    if (section == selectedSection_)
        return;
    selectedSection_ = section;
    emit selectedSectionChanged();
    // Sent later, with the section current then.
    QMetaObject::invokeMethod(this, [this] { trackSectionSwitch(); }, Qt::QueuedConnection);
}

void AppState::trackSectionSwitch() const
{
    if (const auto log = RemoteLog::current()) {
        const QJsonObject properties{{QStringLiteral("section"), mac_section::toRaw(selectedSection_)}};
        log->event(QStringLiteral("User switched section"),
                   QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact)));
    }
}

void AppState::setLoadedMacSections(std::set<MacSection> sections)
{
    assign(loadedMacSections_, std::move(sections), &AppState::loadedMacSectionsChanged);
}

void AppState::insertLoadedMacSection(MacSection section)
{
    loadedMacSections_.insert(section);
    emit loadedMacSectionsChanged();
}

void AppState::setSidebarCollapsed(bool collapsed)
{
    assign(sidebarCollapsed_, collapsed, &AppState::sidebarCollapsedChanged);
}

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

void AppState::setTodayDigestDate(std::optional<QString> date)
{
    assign(todayDigestDate_, std::move(date), &AppState::todayDigestDateChanged);
}

void AppState::setTodayDigestChecked(bool checked)
{
    assign(todayDigestChecked_, checked, &AppState::todayDigestCheckedChanged);
}

void AppState::setNavHistory(QList<MacNavEntry> history)
{
    assign(navHistory_, std::move(history), &AppState::navHistoryChanged);
}

void AppState::setNavHistoryIndex(int index)
{
    assign(navHistoryIndex_, index, &AppState::navHistoryIndexChanged);
}

void AppState::setIsNavigatingHistory(bool navigating)
{
    assign(isNavigatingHistory_, navigating, &AppState::isNavigatingHistoryChanged);
}

} // namespace keldra
