/*
 * Finds threads, memories, drafts and chats in the local database by building one SELECT for each
 * read. results turns a query into escaped LIKE patterns while recentResults passes none; both go
 * through search, which calls fetch for each kind of the scope and joins the lists kind after
 * kind, with no sort across kinds. Drafts come from two reads, action drafts and task plans, and
 * the plans depend on the lookup installed through setCurrentPlanLookup. Placeholders are bound in
 * the order they stand in the SQL: filter arguments if there are some, then patterns, then the
 * limit.
 */
#include "search/LocalSearch.h"

#include "api/models/AssetKindDefinition.h"
#include "api/models/PacketRowSummary.h"
#include "core/MarkdownPreview.h"
#include "core/ServerDate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

namespace keldra {

namespace search_kind {

QString rawValue(SearchKind kind)
{
    // The kind's number is the index, so the names have to stay in the order of the enum: thread
    // is 0 and person is 4.
    static const std::array<const char*, 5> names{"thread", "memory", "draft", "chat", "person"};
    return QString::fromLatin1(names[static_cast<size_t>(kind)]);
}

// The comparison is exact, case included; any other text gives none.
std::optional<SearchKind> fromRaw(const QString& raw)
{
    for (SearchKind kind : {SearchKind::thread, SearchKind::memory, SearchKind::draft, SearchKind::chat,
                            SearchKind::person}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace search_kind

namespace local_search {

namespace {

// The order of this list is the order in which the kinds follow each other in the result. The
// emails scope has no local kind and gives an empty list, so nothing is queried for it.
std::vector<SearchKind> kindsOf(SearchScope scope)
{
    switch (scope) {
    case SearchScope::all:
        return {SearchKind::thread, SearchKind::memory, SearchKind::draft, SearchKind::chat, SearchKind::person};
    case SearchScope::threads:
        return {SearchKind::thread};
    case SearchScope::memories:
        return {SearchKind::memory};
    case SearchScope::drafts:
        return {SearchKind::draft};
    case SearchScope::chats:
        return {SearchKind::chat};
    case SearchScope::people:
        return {SearchKind::person};
    case SearchScope::emails:
        break;
    }
    return {};
}

// Keeps NULL apart from an empty text, which comes back as an empty string. The column has to be
// one the statement selects, under that name or alias; SQLiteCpp throws otherwise.
std::optional<QString> text(SQLite::Statement& row, const char* column)
{
    const SQLite::Column value = row.getColumn(column);
    if (value.isNull())
        return std::nullopt;
    return QString::fromUtf8(value.getText());
}

// NULL and empty text both take the fallback, so a row never ends up with a blank title.
QString filled(const std::optional<QString>& value, const QString& fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

// The parts of one kind's SELECT. The LIKE tests go between head and tail, so the head has to end
// inside a WHERE that an AND can continue. The head arguments fill the head's own placeholders,
// which come before those of the patterns.
struct KindStatement {
    QString head;
    QStringList columns;
    QString tail;
    std::vector<QString> headArguments;
};

KindStatement statementOf(SearchKind kind)
{
    switch (kind) {
    case SearchKind::thread:
        // The id settles equal times, so the rows that the limit keeps do not depend on the order
        // in which SQLite happens to read them.
        return {QStringLiteral("    SELECT id, subject, summary, updatedAt FROM thread\n    WHERE deletedAt IS NULL\n      "),
                {QStringLiteral("subject"), QStringLiteral("summary")},
                QStringLiteral("\n    ORDER BY updatedAt DESC, id DESC LIMIT ?"),
                {}};
    case SearchKind::memory:
        // Synced rows may hold the flag as text: 'f' and NULL are live memories too.
        return {QStringLiteral("    SELECT id, name, editedName, summary, userNotes, updatedAt FROM transcript\n"
                               "    WHERE deletedAt IS NULL AND (isDeleted IS NULL OR isDeleted IN (0, 'f', 'false'))\n      "),
                {QStringLiteral("COALESCE(editedName, name, '')"), QStringLiteral("summary"), QStringLiteral("userNotes")},
                QStringLiteral("\n    ORDER BY COALESCE(date, updatedAt) DESC, id DESC LIMIT ?"),
                {}};
    case SearchKind::chat: {
        const AssetKindFilter filter = assetKindFilterSQL(QStringLiteral("assetType"));
        // A conversation that holds a live asset passing the kind filter is left out. The test for
        // NULL in the subquery is needed: one NULL in a NOT IN list makes the condition NULL for
        // every id not in the list, and no chat would be found at all.
        return {QStringLiteral("    SELECT id, COALESCE(editedName, name) AS title, updatedAt FROM conversation\n"
                               "    WHERE deletedAt IS NULL\n      AND id NOT IN (\n        SELECT conversationId FROM asset\n"
                               "        WHERE deletedAt IS NULL AND conversationId IS NOT NULL AND ") +
                    filter.sql + QStringLiteral("\n      )\n      "),
                {QStringLiteral("COALESCE(editedName, name, '')")},
                QStringLiteral("\n    ORDER BY updatedAt DESC, id DESC LIMIT ?"),
                filter.arguments};
    }
    case SearchKind::draft:
    case SearchKind::person:
        break;
    }
    // The empty head tells fetch that this kind has no statement. Drafts do not get this far, as
    // fetch sends them to draftResults first.
    return {};
}

// Built at first use, so it exists however early the lookup is installed. Replacing it is not
// synchronised with a running search: install it before searches start on other threads.
CurrentPlanLookup& currentPlanLookup()
{
    static CurrentPlanLookup lookup;
    return lookup;
}

// Binds in the order likeClause writes its placeholders, the columns inside each term. Two
// patterns over two columns bind as first, first, second, second. The index is advanced for the
// caller, who binds the limit at the position it ends on.
void bindPatterns(SQLite::Statement& select, int& index, const QStringList& patterns, qsizetype columns)
{
    for (const QString& pattern : patterns) {
        for (qsizetype column = 0; column < columns; ++column)
            select.bind(index++, pattern.toStdString());
    }
}

// A missing date stays none, while one that cannot be parsed becomes now. For updatedAt both cases
// become now, since that field is not optional.
std::optional<Timestamp> createdAtOf(SQLite::Statement& row, Timestamp now)
{
    const std::optional<QString> created = text(row, "createdAt");
    if (!created)
        return std::nullopt;
    return parseServerDate(*created).value_or(now);
}

// Live action drafts of the known asset kinds whose title matches, newest first. Task plans are the
// plans' own read, which keeps only the plan each task shows: read here too, a plan would be listed
// twice and a task's replaced plans with it.
std::vector<SearchResult> actionDraftResults(const QStringList& patterns, int limit, SQLite::Database& db,
                                             Timestamp now)
{
    const AssetKindFilter filter = assetKindFilterSQL(QStringLiteral("assetType"));
    // The kind filter's placeholders stand before the LIKE tests, so its arguments are bound first
    // below. Without patterns no clause is added and the newest drafts are read.
    const QString sql = QStringLiteral("SELECT id, conversationId, assetType, title, createdAt, updatedAt, taskId, "
                                       "threadId, actionId, draftState, packetSummary FROM asset WHERE deletedAt IS "
                                       "NULL AND lower(assetType) != 'taskplan' AND ") +
                        filter.sql + (patterns.isEmpty() ? QString() : QLatin1Char(' ') + likeClause({QStringLiteral("title")}, patterns)) +
                        QStringLiteral(" ORDER BY updatedAt DESC, id DESC LIMIT ?");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    for (const QString& argument : filter.arguments)
        select.bind(index++, argument.toStdString());
    bindPatterns(select, index, patterns, 1);
    select.bind(index, limit);
    std::vector<SearchResult> found;
    while (select.executeStep()) {
        SearchResult result;
        result.kind = SearchKind::draft;
        result.id = text(select, "id").value_or(QString());
        result.conversationId = text(select, "conversationId");
        result.assetType = text(select, "assetType");
        result.updatedAt = parseServerDate(text(select, "updatedAt").value_or(QString())).value_or(now);
        result.createdAt = createdAtOf(select, now);
        // Lowered for the lookup, as the SQL also compares the type without regard to case.
        const QString label = AssetKindDefinition::labelFor(result.assetType.value_or(QString()).toLower());
        result.title = filled(text(select, "title"), QStringLiteral("Untitled ") + label.toLower());
        result.subtitle = label;
        // The packet's state is added only when a summary can be decoded; otherwise the subtitle
        // stays the bare label.
        if (const std::optional<PacketRowSummary> packet = PacketRowSummary::decode(text(select, "packetSummary")))
            result.subtitle += QStringLiteral(" · ") + packet_state::label(packet->state, packet->done, packet->total);
        found.push_back(std::move(result));
    }
    return found;
}

// Each read brings up to the limit of its own newest rows, so the newest of both together are
// among them. With a limit of 4, four action drafts and three plans make seven, which are sorted
// and cut to four. Without plans the action drafts already have the order and the length asked
// for.
std::vector<SearchResult> draftResults(const QStringList& patterns, int limit, SQLite::Database& db, Timestamp now)
{
    std::vector<SearchResult> drafts = actionDraftResults(patterns, limit, db, now);
    std::vector<SearchResult> plans = taskPlanResults(patterns, limit, db, now);
    if (plans.empty())
        return drafts;
    drafts.insert(drafts.end(), std::make_move_iterator(plans.begin()), std::make_move_iterator(plans.end()));
    sortNewestFirst(drafts);
    if (std::ssize(drafts) > limit)
        drafts.resize(limit);
    return drafts;
}

SearchResult resultOf(SearchKind kind, SQLite::Statement& row, Timestamp now)
{
    SearchResult result;
    result.kind = kind;
    result.id = text(row, "id").value_or(QString());
    result.updatedAt = parseServerDate(text(row, "updatedAt").value_or(QString())).value_or(now);
    switch (kind) {
    case SearchKind::thread:
        result.title = filled(text(row, "subject"), QStringLiteral("Untitled Thread"));
        result.subtitle = text(row, "summary").value_or(QString());
        break;
    case SearchKind::memory:
        // The edited name wins, then the name, then the fixed text. An edited name that is empty
        // counts as missing: with the name "Standup" beside it, the title is "Standup".
        result.title = filled(text(row, "editedName"), filled(text(row, "name"), QStringLiteral("Untitled meeting")));
        result.subtitle = markdownPreview(text(row, "summary"), text(row, "userNotes"), 200);
        break;
    default:
        // Reached for chats, whose statement already folds the edited name and the name into the
        // title column.
        result.title = filled(text(row, "title"), QStringLiteral("Untitled chat"));
        break;
    }
    return result;
}

// People have no local table: that kind finds nothing here.
std::vector<SearchResult> fetch(SearchKind kind, const QStringList& patterns, int limit, SQLite::Database& db,
                                Timestamp now)
{
    if (kind == SearchKind::draft)
        return draftResults(patterns, limit, db, now);
    const KindStatement statement = statementOf(kind);
    if (statement.head.isEmpty())
        return {};
    // Without patterns the clause is empty and head and tail alone make a valid statement that
    // reads the newest rows.
    const QString sql = statement.head + likeClause(statement.columns, patterns) + QStringLiteral("\n      ") +
                        statement.tail;
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    for (const QString& argument : statement.headArguments)
        select.bind(index++, argument.toStdString());
    bindPatterns(select, index, patterns, statement.columns.size());
    select.bind(index, limit);
    std::vector<SearchResult> found;
    while (select.executeStep())
        found.push_back(resultOf(kind, select, now));
    return found;
}

// The limit holds for each kind, not for the whole. With the all scope and a limit of 12 up to 48
// results come back, 12 from each of four kinds, as people find nothing.
std::vector<SearchResult> search(SearchScope scope, const QStringList& patterns, int limit, SQLite::Database& db,
                                 Timestamp now)
{
    std::vector<SearchResult> all;
    for (SearchKind kind : kindsOf(scope)) {
        std::vector<SearchResult> found = fetch(kind, patterns, limit, db, now);
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return all;
}

} // namespace

QString likePattern(const QString& word)
{
    QString escaped = word;
    // The backslash goes first: done later, it would double the backslashes that the other two
    // replacements put in. The word 50%_a becomes %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QStringList queryWords(const QString& query)
{
    // Each thread its own: the browse search runs off the main thread too.
    static thread_local const QRegularExpression spaces(QStringLiteral("\\s+"),
                                                        QRegularExpression::UseUnicodePropertiesOption);
    return query.split(spaces, Qt::SkipEmptyParts);
}

// The terms are joined by AND and the columns by OR, so two words may be found in two different
// columns of the same row. The columns go into the SQL as they stand and have to be expressions
// from the code, never user text; only the terms travel as bound values. With terms given, at
// least one column is needed, or the empty parentheses would not parse.
QString likeClause(const QStringList& columns, const QStringList& terms)
{
    QStringList tests;
    for (const QString& column : columns)
        tests.append(column + QStringLiteral(" LIKE ? ESCAPE '\\'"));
    const QString test = QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    QStringList clauses;
    for (qsizetype i = 0; i < terms.size(); ++i)
        clauses.append(QStringLiteral("AND ") + test);
    return clauses.join(QLatin1Char(' '));
}

void setCurrentPlanLookup(CurrentPlanLookup lookup)
{
    currentPlanLookup() = std::move(lookup);
}

std::vector<SearchResult> taskPlanResults(const QStringList& patterns, int limit, SQLite::Database& db, Timestamp now)
{
    const CurrentPlanLookup& lookup = currentPlanLookup();
    if (!lookup)
        return {};
    const QStringList columns{QStringLiteral("a.title"), QStringLiteral("t.name")};
    // The test for a deleted task belongs to the join: such a plan, or one whose task is missing,
    // keeps its row with no task name and can still be found by its own title. In the WHERE the
    // test would drop the plans of deleted tasks.
    const QString sql =
        QStringLiteral("    SELECT a.id, a.taskId, a.title, a.updatedAt, a.createdAt, t.name AS taskName FROM asset a\n"
                       "    LEFT JOIN task t ON t.id = a.taskId AND t.deletedAt IS NULL\n"
                       "    WHERE a.deletedAt IS NULL AND lower(a.assetType) = 'taskplan' AND a.taskId IS NOT NULL "
                       "AND a.taskId != ''\n      ") +
        likeClause(columns, patterns) + QStringLiteral("\n      \n    ORDER BY a.updatedAt DESC, a.id DESC LIMIT ?");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindPatterns(select, index, patterns, columns.size());
    // Leaves room for the plans skipped below: for a limit of 4, twelve rows are read at most. If
    // more than eight of those are replaced plans, fewer than four results come back even though
    // older rows might match.
    select.bind(index, 3 * limit);
    std::vector<SearchResult> found;
    // The count is tested before the step, so no further row is read once the limit is reached.
    while (std::ssize(found) < limit && select.executeStep()) {
        SearchResult result;
        result.kind = SearchKind::draft;
        result.id = text(select, "id").value_or(QString());
        const QString taskId = text(select, "taskId").value_or(QString());
        // An older or replaced plan of the task is not the one the work list shows.
        if (lookup(db, taskId) != result.id)
            continue;
        // The plan's own title comes first, then the name of its task, then the plain word.
        result.title = filled(text(select, "title"), filled(text(select, "taskName"), QStringLiteral("Plan")));
        result.subtitle = QStringLiteral("Plan");
        result.assetType = QStringLiteral("taskplan");
        result.taskId = taskId;
        result.updatedAt = parseServerDate(text(select, "updatedAt").value_or(QString())).value_or(now);
        result.createdAt = createdAtOf(select, now);
        found.push_back(std::move(result));
    }
    return found;
}

void sortNewestFirst(std::vector<SearchResult>& results)
{
    std::sort(results.begin(), results.end(), [](const SearchResult& a, const SearchResult& b) {
        // Times are compared for equality first, so the id decides only between equal ones and the
        // order stays strict, as std::sort requires.
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id > b.id;
    });
}

std::vector<SearchResult> recentResults(SearchScope scope, SQLite::Database& db, const Clock& clock)
{
    // Without patterns no LIKE test is added, so each kind simply gives its newest rows.
    return search(scope, {}, scope == SearchScope::all ? 4 : 20, db, clock.now());
}

std::vector<SearchResult> results(const QString& query, SearchScope scope, SQLite::Database& db, const Clock& clock)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList patterns;
    // Each word becomes its own pattern, so the words may stand in any order and apart from each
    // other in the row.
    for (const QString& word : queryWords(trimmed))
        patterns.append(likePattern(word));
    return search(scope, patterns, 12, db, clock.now());
}

} // namespace local_search

} // namespace keldra
