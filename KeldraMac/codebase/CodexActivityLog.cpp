/*
 * Keeps a bounded log of Codex questions and replies in two SQLite tables. Each reply is inserted
 * as a new row, while the asked and finished events of one investigation are merged: store reads
 * the existing row, applied folds the event into it, and save writes the whole record back. Both
 * store overloads prune right after writing, so the limits are applied in the same transaction.
 * Bind indexes start at 1 and column indexes at 0, and the question helpers depend on the order
 * set by questionColumns.
 */
#include "codebase/CodexActivityLog.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// No value is stored as NULL, while an empty string stays an empty string, so textAt can tell the
// two apart when reading.
void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& text)
{
    if (text)
        statement.bind(index, text->toStdString());
    else
        statement.bind(index);
}

void bindNumber(SQLite::Statement& statement, int index, const std::optional<std::int64_t>& number)
{
    if (number)
        statement.bind(index, static_cast<int64_t>(*number));
    else
        statement.bind(index);
}

std::optional<QString> textAt(SQLite::Statement& row, int index)
{
    if (row.getColumn(index).isNull())
        return std::nullopt;
    return QString::fromStdString(row.getColumn(index).getString());
}

std::optional<std::int64_t> numberAt(SQLite::Statement& row, int index)
{
    if (row.getColumn(index).isNull())
        return std::nullopt;
    return row.getColumn(index).getInt64();
}

// The columns of "codex_question", in the record's order.
constexpr const char* questionColumns
    = R"("investigationId", "designRunId", "question", "state", "detail", "askedAtMs", "finishedAtMs")";

CodexQuestionRecord questionAt(SQLite::Statement& row)
{
    // These positions and the field order of the record both follow questionColumns, as do the
    // binds in save; change them together.
    return {QString::fromStdString(row.getColumn(0).getString()), textAt(row, 1), textAt(row, 2),
            QString::fromStdString(row.getColumn(3).getString()), textAt(row, 4), numberAt(row, 5), numberAt(row, 6)};
}

std::optional<CodexQuestionRecord> questionRow(SQLite::Database& db, const QString& investigationId)
{
    SQLite::Statement query(db, std::string("SELECT ") + questionColumns
                                    + R"( FROM "codex_question" WHERE "investigationId" = ?)");
    query.bind(1, investigationId.toStdString());
    if (!query.executeStep())
        return std::nullopt;
    return questionAt(query);
}

void save(SQLite::Database& db, const CodexQuestionRecord& row)
{
    // REPLACE removes the old row only through a uniqueness constraint, so the table has to keep
    // investigationId unique. It rewrites every listed column, which is why callers pass a
    // complete merged record.
    SQLite::Statement upsert(db, std::string(R"(INSERT OR REPLACE INTO "codex_question" ()") + questionColumns
                                     + ") VALUES (?, ?, ?, ?, ?, ?, ?)");
    upsert.bind(1, row.investigationId.toStdString());
    bindText(upsert, 2, row.designRunId);
    bindText(upsert, 3, row.question);
    upsert.bind(4, row.state.toStdString());
    bindText(upsert, 5, row.detail);
    bindNumber(upsert, 6, row.askedAtMs);
    bindNumber(upsert, 7, row.finishedAtMs);
    upsert.exec();
}

CodexQuestionRecord applied(std::optional<CodexQuestionRecord> existing, const InvestigationAsked& asked)
{
    if (!existing)
        return {asked.investigationId, asked.designRunId, asked.question, QStringLiteral("working"), std::nullopt,
                asked.atMs, std::nullopt};
    // The row exists because the finish came first or the question was reported before. State,
    // detail and finish time are left alone, so a late ask cannot turn a finished question back to
    // working. For example, a finish at 900 followed by an ask at 400 keeps finishedAtMs 900 and
    // gains askedAtMs 400.
    existing->designRunId = asked.designRunId;
    existing->question = asked.question;
    // The first ask time wins on a repeat, which keeps the question's place in the newest-first
    // order.
    if (!existing->askedAtMs)
        existing->askedAtMs = asked.atMs;
    return *existing;
}

CodexQuestionRecord applied(std::optional<CodexQuestionRecord> existing, const InvestigationFinished& finished)
{
    // Without an earlier ask the row starts with only its id; question and ask time stay unset
    // until an ask arrives and fills them.
    CodexQuestionRecord row = existing.value_or(CodexQuestionRecord{.investigationId = finished.investigationId});
    row.state = finished.state;
    row.detail = finished.detail;
    row.finishedAtMs = finished.atMs;
    return row;
}

} // namespace

void CodexActivityLog::store(SQLite::Database& db, const ServiceMessageCodexReply& reply)
{
    SQLite::Statement insert(db, R"(INSERT INTO "codex_reply" ("designId", "attemptId", "investigationId", "text",
        "truncated", "atMs") VALUES (?, ?, ?, ?, ?, ?))");
    insert.bind(1, reply.designId.toStdString());
    insert.bind(2, reply.attemptId.toStdString());
    bindText(insert, 3, reply.investigationId);
    insert.bind(4, reply.text.toStdString());
    insert.bind(5, reply.truncated ? 1 : 0);
    insert.bind(6, static_cast<int64_t>(reply.atMs));
    insert.exec();
    // Counts by id rather than by rows: with a newest id of 1500, ids up to 500 go and 501 to 1500
    // stay. Running after the insert means MAX(id) has a row to find.
    SQLite::Statement prune(db, "DELETE FROM codex_reply WHERE id <= (SELECT MAX(id) FROM codex_reply) - ?");
    prune.bind(1, keptReplies);
    prune.exec();
}

void CodexActivityLog::store(SQLite::Database& db, const InvestigationActivity& activity)
{
    const QString& id = std::visit([](const auto& event) -> const QString& { return event.investigationId; }, activity);
    std::optional<CodexQuestionRecord> existing = questionRow(db, id);
    // The lookup comes first because applied needs the stored row; the event's type then picks the
    // overload that merges it.
    save(db, std::visit([&existing](const auto& event) { return applied(std::move(existing), event); }, activity));
    // A question without an ask time is ranked by its finish time instead. fetch ranks the same
    // way, so pruning and listing agree on which questions are latest.
    SQLite::Statement prune(db, "DELETE FROM codex_question WHERE investigationId NOT IN (SELECT investigationId FROM "
                                "codex_question ORDER BY COALESCE(askedAtMs, finishedAtMs) DESC LIMIT ?)");
    prune.bind(1, keptQuestions);
    prune.exec();
}

CodexActivityLog::Snapshot CodexActivityLog::fetch(SQLite::Database& db)
{
    Snapshot snapshot;
    SQLite::Statement questions(db, std::string("SELECT ") + questionColumns
                                        + R"( FROM "codex_question" ORDER BY COALESCE(askedAtMs, finishedAtMs) DESC LIMIT 200)");
    while (questions.executeStep())
        snapshot.questions.push_back(questionAt(questions));
    // The id breaks ties, so replies with the same millisecond still come back in a fixed order,
    // higher id first.
    SQLite::Statement replies(db, R"(SELECT "id", "designId", "attemptId", "investigationId", "text", "truncated",
        "atMs" FROM "codex_reply" ORDER BY "atMs" DESC, "id" DESC LIMIT 1000)");
    while (replies.executeStep())
        snapshot.replies.push_back({replies.getColumn(0).getInt64(), QString::fromStdString(replies.getColumn(1).getString()),
                                    QString::fromStdString(replies.getColumn(2).getString()), textAt(replies, 3),
                                    QString::fromStdString(replies.getColumn(4).getString()),
                                    replies.getColumn(5).getInt() != 0, replies.getColumn(6).getInt64()});
    return snapshot;
}

void CodexActivityLog::clear(SQLite::Database& db)
{
    db.exec(R"(DELETE FROM "codex_reply")");
    db.exec(R"(DELETE FROM "codex_question")");
}

} // namespace keldra
