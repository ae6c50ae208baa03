/*
 * Translates search scopes, result kinds and recency windows into raw texts, tooltips, filter sets
 * and lengths, and reads raw values back as optionals. Scope and kind lookups use the enum's
 * number as an index into a fixed table, so a table and its enum must keep the same order; moving
 * an entry on one side alone would pair a scope with another one's text or filters. The text
 * versions of fromRaw compare against rawValue, so both directions share one spelling.
 */
#include "search/MacSearchScope.h"

#include <algorithm>

namespace keldra {

namespace mac_search_kind {

std::optional<MacSearchResult::Kind> fromRaw(int raw)
{
    // Tested before the cast to size_t, which would turn -1 into a huge index. 5 still gives
    // person, 6 gives none.
    if (raw < 0 || raw >= static_cast<int>(all.size()))
        return std::nullopt;
    return all[static_cast<size_t>(raw)];
}

QString eventName(MacSearchResult::Kind kind)
{
    static const std::array<const char*, 6> names{"thread", "memory", "chat", "task", "document", "person"};
    return QString::fromLatin1(names[static_cast<size_t>(raw(kind))]);
}

} // namespace mac_search_kind

namespace mac_search_scope {

namespace {

struct ScopeEntry {
    const char* raw;
    const char* description;
    std::optional<MacSearchResult::Kind> kind;
};

const ScopeEntry& entry(MacSearchScope scope)
{
    // A scope's number is not its kind's number: threads is scope 1 but kind 0. Going from one to
    // the other therefore needs this table, not a cast.
    static const std::array<ScopeEntry, 8> table{{
        {"all", "Search everything", std::nullopt},
        {"threads", "Show only threads", MacSearchResult::Kind::thread},
        {"memories", "Show only memories", MacSearchResult::Kind::memory},
        {"chats", "Show only chats", MacSearchResult::Kind::chat},
        {"tasks", "Show only tasks", MacSearchResult::Kind::task},
        {"documents", "Show only work: documents and designs", MacSearchResult::Kind::document},
        {"emails", "Show only emails", std::nullopt},
        {"people", "Show only people", MacSearchResult::Kind::person},
    }};
    return table[static_cast<size_t>(scope)];
}

} // namespace

QString rawValue(MacSearchScope scope) { return QString::fromLatin1(entry(scope).raw); }

std::optional<MacSearchScope> fromRaw(const QString& raw)
{
    const auto found = std::find_if(all.begin(), all.end(), [&](MacSearchScope scope) { return rawValue(scope) == raw; });
    if (found == all.end())
        return std::nullopt;
    return *found;
}

std::optional<MacSearchResult::Kind> resultKind(MacSearchScope scope) { return entry(scope).kind; }

// resultKind returns none for both all and emails, so it cannot answer this question.
bool includesEmail(MacSearchScope scope) { return scope == MacSearchScope::all || scope == MacSearchScope::emails; }

QString helpText(MacSearchScope scope, int position)
{
    const QString description = QString::fromUtf8(entry(scope).description);
    // The position is the button's place in the bar, not the scope's number. 8 gives "(Ctrl+9)", 9
    // gives the description alone.
    if (position < 0 || position > 8)
        return description;
    return description + QStringLiteral(" (Ctrl+%1)").arg(position + 1);
}

const std::set<MacBrowseFilterKind>& filterKinds(MacSearchScope scope)
{
    using Kind = MacBrowseFilterKind;
    // Built once and kept until the program ends, so the returned reference stays valid.
    static const std::array<std::set<MacBrowseFilterKind>, 8> table{{
        {},
        {},
        {Kind::recency},
        {Kind::favorites, Kind::workspace},
        {Kind::hasOutput},
        {Kind::documentType, Kind::fromAction, Kind::recency, Kind::workspace},
        {},
        {},
    }};
    return table[static_cast<size_t>(scope)];
}

} // namespace mac_search_scope

namespace mac_recency_window {

QString rawValue(MacRecencyWindow window)
{
    switch (window) {
    case MacRecencyWindow::week:
        return QStringLiteral("week");
    case MacRecencyWindow::month:
        return QStringLiteral("month");
    case MacRecencyWindow::any:
        break;
    }
    return QStringLiteral("any");
}

std::optional<MacRecencyWindow> fromRaw(const QString& raw)
{
    for (MacRecencyWindow window : {MacRecencyWindow::any, MacRecencyWindow::week, MacRecencyWindow::month}) {
        if (rawValue(window) == raw)
            return window;
    }
    return std::nullopt;
}

qint64 seconds(MacRecencyWindow window)
{
    switch (window) {
    case MacRecencyWindow::week:
        return 604800;
    // Thirty days of 86400 seconds, whatever the calendar month's length.
    case MacRecencyWindow::month:
        return 2592000;
    case MacRecencyWindow::any:
        break;
    }
    // Test for 0 before using it as a length: taken literally it would be a window that holds
    // nothing older than now.
    return 0;
}

} // namespace mac_recency_window

} // namespace keldra
