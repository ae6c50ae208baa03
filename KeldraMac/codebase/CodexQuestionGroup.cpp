/*
 * Joins question rows and Codex replies into one group per investigation for display. build sorts
 * the replies by investigation id and calls make for each question row, then for the ids that have
 * replies but no row. make puts the replies in time order, picks the final one and leaves the rest
 * as progress. Status turns a row's state into a kind, from which its label and note are worded.
 */
#include "codebase/CodexQuestionGroup.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace keldra {

namespace {

using Kind = CodexQuestionGroup::Status::Kind;

QDateTime timeOf(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

CodexQuestionGroup::Status CodexQuestionGroup::Status::of(const QString& state, const std::optional<QString>& detail)
{
    static const std::map<QString, Kind> named{{QStringLiteral("working"), Kind::working},
                                               {QStringLiteral("answered"), Kind::answered},
                                               {QStringLiteral("partial"), Kind::partial},
                                               {QStringLiteral("needs_context"), Kind::needsContext},
                                               {QStringLiteral("late"), Kind::late}};
    if (const auto found = named.find(state); found != named.end())
        return {found->second, std::nullopt};
    if (state == QStringLiteral("not_delivered"))
        return {Kind::notDelivered, detail};
    // An unlisted state counts as a failure and becomes its own explanation when no detail came:
    // "crashed" without detail carries "crashed".
    return {Kind::failed, detail.value_or(state)};
}

QString CodexQuestionGroup::Status::label() const
{
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("Failed");
    case Kind::notDelivered:
        return QStringLiteral("Not delivered");
    case Kind::working:
        return QStringLiteral("Working");
    case Kind::answered:
        return QStringLiteral("Answered");
    case Kind::partial:
        return QStringLiteral("Partly answered");
    case Kind::needsContext:
        return QStringLiteral("Needs a decision");
    case Kind::late:
        return QStringLiteral("Answered late");
    // The kind of a default Status, which build gives to groups that have replies but no question
    // row.
    case Kind::unknown:
        break;
    }
    return QStringLiteral("Earlier");
}

std::optional<QString> CodexQuestionGroup::Status::note() const
{
    switch (kind) {
    case Kind::needsContext:
        return QStringLiteral("Codex needs a decision from you before it can answer.");
    case Kind::late:
        return QStringLiteral("Codex answered after the draft had stopped waiting, so this answer is not in the draft.");
    case Kind::notDelivered:
        return QStringLiteral("Keldra did not accept this answer, so the draft never saw it")
            + (carried ? QStringLiteral(": ") + *carried : QStringLiteral("."));
    case Kind::failed:
        if (carried)
            return QStringLiteral("Codex could not answer: ") + *carried;
        break;
    default:
        break;
    }
    return std::nullopt;
}

CodexQuestionGroup CodexQuestionGroup::make(QString id, std::optional<QString> question, Status status,
                                            std::optional<QDateTime> askedAt, std::vector<CodexReplyRecord> replies)
{
    // Replies of the same millisecond are ordered by id, a missing id counting as 0. The steps
    // below need this order to find the latest and earliest reply.
    std::stable_sort(replies.begin(), replies.end(), [](const CodexReplyRecord& a, const CodexReplyRecord& b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.id.value_or(0) < b.id.value_or(0);
    });
    CodexQuestionGroup group{std::move(id), std::move(question), std::move(status), std::move(askedAt), {}, {}, {}};
    std::optional<std::size_t> final;
    // Runs from the latest reply back and stops at the first that parses. The index is unsigned,
    // so it is tested before being lowered: three replies give 2, 1, 0.
    for (std::size_t i = replies.size(); i-- > 0 && !final;) {
        if ((group.answer = CodexAnswer::parse(replies[i].text)))
            final = i;
    }
    // Runs only when no reply parsed. If a valid answer is followed by broken JSON, the answer
    // stays final and the broken reply goes to progress.
    for (std::size_t i = replies.size(); i-- > 0 && !final;) {
        if (replies[i].text.startsWith(u'{')) {
            group.rawFinal = replies[i];
            final = i;
        }
    }
    if (!group.askedAt && !replies.empty())
        group.askedAt = timeOf(replies.front().atMs);
    // With no final reply the comparison with the empty optional holds for each index, so they all
    // become progress. The replies are moved out here, so nothing may read them afterwards.
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i != final)
            group.progress.push_back(std::move(replies[i]));
    }
    return group;
}

std::vector<CodexQuestionGroup> CodexQuestionGroup::build(const std::vector<CodexQuestionRecord>& questions,
                                                          const std::vector<CodexReplyRecord>& replies)
{
    std::unordered_map<QString, std::vector<CodexReplyRecord>> byInvestigation;
    // The map has no stable order, so the ids are also kept in the order they first appear.
    std::vector<QString> order;
    for (const CodexReplyRecord& reply : replies) {
        if (!reply.investigationId)
            continue;
        auto [entry, added] = byInvestigation.try_emplace(*reply.investigationId);
        if (added)
            order.push_back(*reply.investigationId);
        entry->second.push_back(reply);
    }
    std::vector<CodexQuestionGroup> groups;
    std::set<QString> asked;
    for (const CodexQuestionRecord& row : questions) {
        asked.insert(row.investigationId);
        // A row without an asking time is dated by when it finished; with neither, make falls back
        // to its earliest reply.
        const std::optional<std::int64_t> at = row.askedAtMs ? row.askedAtMs : row.finishedAtMs;
        const auto found = byInvestigation.find(row.investigationId);
        // The replies are copied, not moved, so a second row with the same id would still find
        // them.
        groups.push_back(make(row.investigationId, row.question, Status::of(row.state, row.detail),
                              at ? std::optional(timeOf(*at)) : std::nullopt,
                              found == byInvestigation.end() ? std::vector<CodexReplyRecord>{} : found->second));
    }
    // Each id is in `order` once, so its replies can be moved out here.
    for (const QString& id : order) {
        if (!asked.contains(id))
            groups.push_back(make(id, std::nullopt, Status{}, std::nullopt, std::move(byInvestigation[id])));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const CodexQuestionGroup& a, const CodexQuestionGroup& b) {
        // Undated groups go last and keep their order among themselves: times 5, none, 9 become 9,
        // 5, none. Two undated groups must compare as equal, or the sort would have no valid
        // order.
        if (!b.askedAt)
            return a.askedAt.has_value();
        return a.askedAt && *a.askedAt > *b.askedAt;
    });
    return groups;
}

} // namespace keldra
