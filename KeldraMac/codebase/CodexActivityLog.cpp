#include "codebase/CodexActivityLog.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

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

struct QuestionRow {
    CodexQuestionRecord record;
    std::optional<QString> designRunId;
};

std::optional<QuestionRow> questionRow(SQLite::Database& db, const QString& investigationId)
{
    SQLite::Statement query(db, R"(SELECT "investigationId", "designRunId", "question", "state", "detail", "askedAtMs",
        "finishedAtMs" FROM "codex_question" WHERE "investigationId" = ?)");
    query.bind(1, investigationId.toStdString());
    if (!query.executeStep())
        return std::nullopt;
    return QuestionRow{{investigationId, textAt(query, 2), QString::fromStdString(query.getColumn(3).getString()),
                        textAt(query, 4), numberAt(query, 5), numberAt(query, 6)},
                       textAt(query, 1)};
}

void save(SQLite::Database& db, const QuestionRow& row)
{
    SQLite::Statement upsert(db, R"(INSERT OR REPLACE INTO "codex_question" ("investigationId", "designRunId",
        "question", "state", "detail", "askedAtMs", "finishedAtMs") VALUES (?, ?, ?, ?, ?, ?, ?))");
    upsert.bind(1, row.record.investigationId.toStdString());
    bindText(upsert, 2, row.designRunId);
    bindText(upsert, 3, row.record.question);
    upsert.bind(4, row.record.state.toStdString());
    bindText(upsert, 5, row.record.detail);
    bindNumber(upsert, 6, row.record.askedAtMs);
    bindNumber(upsert, 7, row.record.finishedAtMs);
    upsert.exec();
}

QuestionRow applied(std::optional<QuestionRow> existing, const InvestigationAsked& asked)
{
    if (!existing)
        return {{asked.investigationId, asked.question, QStringLiteral("working"), std::nullopt, asked.atMs, std::nullopt},
                asked.designRunId};
    existing->designRunId = asked.designRunId;
    existing->record.question = asked.question;
    if (!existing->record.askedAtMs)
        existing->record.askedAtMs = asked.atMs;
    return *existing;
}

QuestionRow applied(std::optional<QuestionRow> existing, const InvestigationFinished& finished)
{
    QuestionRow row = existing.value_or(QuestionRow{{finished.investigationId, std::nullopt, {}, {}, std::nullopt, std::nullopt},
                                                    std::nullopt});
    row.record.state = finished.state;
    row.record.detail = finished.detail;
    row.record.finishedAtMs = finished.atMs;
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
    SQLite::Statement prune(db, "DELETE FROM codex_reply WHERE id <= (SELECT MAX(id) FROM codex_reply) - ?");
    prune.bind(1, keptReplies);
    prune.exec();
}

void CodexActivityLog::store(SQLite::Database& db, const InvestigationActivity& activity)
{
    const QString& id = std::visit([](const auto& event) -> const QString& { return event.investigationId; }, activity);
    std::optional<QuestionRow> existing = questionRow(db, id);
    save(db, std::visit([&existing](const auto& event) { return applied(std::move(existing), event); }, activity));
    SQLite::Statement prune(db, "DELETE FROM codex_question WHERE investigationId NOT IN (SELECT investigationId FROM "
                                "codex_question ORDER BY COALESCE(askedAtMs, finishedAtMs) DESC LIMIT ?)");
    prune.bind(1, keptQuestions);
    prune.exec();
}

CodexActivityLog::Snapshot CodexActivityLog::fetch(SQLite::Database& db)
{
    Snapshot snapshot;
    SQLite::Statement questions(db, R"(SELECT "investigationId", "question", "state", "detail", "askedAtMs",
        "finishedAtMs" FROM "codex_question" ORDER BY COALESCE(askedAtMs, finishedAtMs) DESC LIMIT 200)");
    while (questions.executeStep())
        snapshot.questions.push_back({QString::fromStdString(questions.getColumn(0).getString()), textAt(questions, 1),
                                      QString::fromStdString(questions.getColumn(2).getString()), textAt(questions, 3),
                                      numberAt(questions, 4), numberAt(questions, 5)});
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
