#pragma once

#include "core/Clock.h"
#include "core/Timestamp.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// A kind of object the local search and the recently opened list know.
enum class SearchKind { thread, memory, draft, chat, person };

// What a local search looks through.
enum class SearchScope { all, threads, memories, emails, drafts, chats, people };

namespace search_kind {
QString rawValue(SearchKind kind);
std::optional<SearchKind> fromRaw(const QString& raw);
} // namespace search_kind

struct SearchResult {
    SearchKind kind = SearchKind::thread;
    QString id;
    QString title;
    QString subtitle;
    Timestamp updatedAt;
    std::optional<QString> conversationId;
    std::optional<QString> assetType;
    bool fromServer = false;
    double strength = 1.0;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> openedAt;
    std::optional<QString> taskId;

    bool operator==(const SearchResult&) const = default;
};

// The account's own threads, memories, drafts (action drafts and task plans) and chats in its local
// database, found by every word of a query (each word in one of the kind's texts, ASCII letters in
// either case) or, without one, the newest of each kind. Runs on the read connection its caller
// opened; throws its errors.
namespace local_search {

// The id of the plan the work list shows for a task, read in the caller's read. The work area
// installs it, as it sits above the search; without one no task plan is found.
using CurrentPlanLookup = std::function<std::optional<QString>(SQLite::Database& db, const QString& taskId)>;
void setCurrentPlanLookup(CurrentPlanLookup lookup);

// The newest of each kind of the scope: 4 of each in the all scope, else 20.
std::vector<SearchResult> recentResults(SearchScope scope, SQLite::Database& db, const Clock& clock = Clock::system());
// Up to 12 of each kind holding every word; nothing for a blank query.
std::vector<SearchResult> results(const QString& query, SearchScope scope, SQLite::Database& db,
                                  const Clock& clock = Clock::system());
// "AND (<column> LIKE ? ESCAPE '\' OR ...)" once per term; empty without terms.
QString likeClause(const QStringList& columns, const QStringList& terms);
// "%word%" with the LIKE wildcards and the escape character of the word escaped.
QString likePattern(const QString& word);
// A query's words: its pieces between runs of any white space (a no-break or an em space as much
// as a tab or a line break), empty ones dropped.
QStringList queryWords(const QString& query);
// The task plans the work list shows, newest first, up to the limit; three times as many rows are
// read, since older plans of a task are skipped.
std::vector<SearchResult> taskPlanResults(const QStringList& patterns, int limit, SQLite::Database& db, Timestamp now);
// Later updatedAt first; on equal times the greater id.
void sortNewestFirst(std::vector<SearchResult>& results);

} // namespace local_search

} // namespace keldra
