/*
 * Reads a packet with its files, validation and structure from JSON, and maps packet parts and
 * agents to their texts. Decoding runs from the document down through nested records, so a bad
 * required member deep inside fails the whole document. Times, hashes and most state words are
 * kept as the text that was sent. Nothing here writes JSON.
 */
#include "api/models/PacketDocument.h"

#include "core/JsonCoder.h"
#include "core/RawValueCase.h"

#include <array>

namespace keldra {

namespace {

// Indexed by the enumerator's value, so the order must follow that of PacketPart: value 1 gives
// "design". A new or moved enumerator needs the same change here.
constexpr std::array<const char*, 4> partRaw{"proposal", "design", "requirements", "tasks"};
// Ordered by PacketAgent's values in the same way.
constexpr std::array<const char*, 2> agentRaw{"claude", "codex"};

} // namespace

namespace packet_part {

const std::vector<PacketPart>& allCases()
{
    // Listed by hand apart from the text table, so a new part has to be added in both places. The
    // list is built once and the reference stays valid.
    static const std::vector<PacketPart> parts{PacketPart::proposal, PacketPart::design, PacketPart::requirements,
                                               PacketPart::tasks};
    return parts;
}

QString toRaw(PacketPart part)
{
    // The index is not checked, so the value must be a declared part that has an entry in the
    // table.
    return QString::fromLatin1(partRaw[static_cast<std::size_t>(part)]);
}

std::optional<PacketPart> fromRaw(const QString& raw)
{
    // Looks in the table that toRaw uses, so both directions share one spelling.
    return caseOfRawValue<PacketPart>(partRaw, raw);
}

} // namespace packet_part

namespace packet_agent {

QString toRaw(PacketAgent agent)
{
    return QString::fromLatin1(agentRaw[static_cast<std::size_t>(agent)]);
}

std::optional<PacketAgent> fromRaw(const QString& raw)
{
    return caseOfRawValue<PacketAgent>(agentRaw, raw);
}

QString displayName(PacketAgent agent)
{
    // A two-way choice: whatever is not claude reads as Codex, so a third agent would need its own
    // branch.
    return agent == PacketAgent::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

} // namespace packet_agent

QString PacketIssue::id() const
{
    return part + u':' + rule + u':' + QString::number(line.value_or(0)) + u':' + message;
}

void from_json(const json::Json& j, PacketRepo& repo)
{
    repo.identity = json::required<QString>(j, "identity");
    repo.commit = json::optional<QString>(j, "commit");
}

void from_json(const json::Json& j, PacketProgress& progress)
{
    // The counts are taken as sent; done is not held to total, and total may be 0, which matters
    // to code that divides by it.
    progress.total = json::required<qint64>(j, "total");
    progress.done = json::required<qint64>(j, "done");
}

void from_json(const json::Json& j, PacketArchive& archive)
{
    archive.archivedAt = json::required<QString>(j, "archivedAt");
    archive.startCommit = json::optional<QString>(j, "startCommit");
    archive.endCommit = json::optional<QString>(j, "endCommit");
    // Both lists must be present even when there is nothing to list; an empty array is accepted, a
    // missing member fails the archive.
    archive.changedFiles = json::required<std::vector<QString>>(j, "changedFiles");
    archive.openTasks = json::required<std::vector<QString>>(j, "openTasks");
}

void from_json(const json::Json& j, PacketBuildSession::Device& device)
{
    device.id = json::required<QString>(j, "id");
    device.label = json::required<QString>(j, "label");
}

void from_json(const json::Json& j, PacketBuildSession& session)
{
    session.id = json::required<QString>(j, "id");
    // Kept as text and not turned into a PacketAgent, so a session of an unknown agent still
    // decodes. Code that needs the enum has to go through fromRaw and handle an empty result.
    session.agent = json::optional<QString>(j, "agent");
    // Required, so a session without a device fails, and with it the summary that lists it.
    session.device = json::required<PacketBuildSession::Device>(j, "device");
    session.folder = json::optional<QString>(j, "folder");
    session.branch = json::optional<QString>(j, "branch");
    session.prUrl = json::optional<QString>(j, "prUrl");
    session.sessionUrl = json::optional<QString>(j, "sessionUrl");
    session.sessionLabel = json::optional<QString>(j, "sessionLabel");
    session.lastActiveAt = json::required<QString>(j, "lastActiveAt");
    session.agentActiveAt = json::optional<QString>(j, "agentActiveAt");
}

void from_json(const json::Json& j, PacketPullRequest& pullRequest)
{
    pullRequest.url = json::required<QString>(j, "url");
    pullRequest.number = json::required<qint64>(j, "number");
    pullRequest.title = json::optional<QString>(j, "title");
    // Text here, while the packet's own state is read as a PacketState.
    pullRequest.state = json::required<QString>(j, "state");
    pullRequest.mergedAt = json::optional<QString>(j, "mergedAt");
    pullRequest.checkedAt = json::optional<QString>(j, "checkedAt");
    pullRequest.source = json::required<QString>(j, "source");
    pullRequest.confirmed = json::required<bool>(j, "confirmed");
    pullRequest.reason = json::optional<QString>(j, "reason");
    pullRequest.addedAt = json::required<QString>(j, "addedAt");
}

void from_json(const json::Json& j, PacketSummary& summary)
{
    summary.id = json::required<QString>(j, "id");
    summary.assetId = json::required<QString>(j, "assetId");
    summary.title = json::required<QString>(j, "title");
    summary.name = json::required<QString>(j, "name");
    summary.state = json::required<PacketState>(j, "state");
    summary.threadId = json::optional<QString>(j, "threadId");
    summary.repo = json::optional<PacketRepo>(j, "repo");
    summary.progress = json::optional<PacketProgress>(j, "progress");
    summary.workItemId = json::optional<QString>(j, "workItemId");
    summary.pulledAt = json::optional<QString>(j, "pulledAt");
    summary.startCommit = json::optional<QString>(j, "startCommit");
    summary.archive = json::optional<PacketArchive>(j, "archive");
    // An absent list stays unset, but a list that is present must decode entry by entry: one
    // session without lastActiveAt fails the summary.
    summary.sessions = json::optional<std::vector<PacketBuildSession>>(j, "sessions");
    summary.format = json::optional<QString>(j, "format");
    summary.pullRequests = json::optional<std::vector<PacketPullRequest>>(j, "pullRequests");
}

void from_json(const json::Json& j, PacketFile& file)
{
    file.path = json::required<QString>(j, "path");
    file.content = json::required<QString>(j, "content");
    file.contentHash = json::required<QString>(j, "contentHash");
    file.updatedBy = json::required<QString>(j, "updatedBy");
}

void from_json(const json::Json& j, PacketIssue& issue)
{
    issue.level = json::required<QString>(j, "level");
    issue.part = json::required<QString>(j, "part");
    // Left unset when the issue belongs to no single line; id() then puts 0 in its place.
    issue.line = json::optional<qint64>(j, "line");
    issue.rule = json::required<QString>(j, "rule");
    issue.message = json::required<QString>(j, "message");
    issue.fix = json::required<QString>(j, "fix");
}

void from_json(const json::Json& j, PacketValidation& validation)
{
    // Taken from the reply and not worked out from the issues below, so read this member and do
    // not infer it from an empty list.
    validation.valid = json::required<bool>(j, "valid");
    validation.issues = json::required<std::vector<PacketIssue>>(j, "issues");
    validation.present = json::required<std::vector<QString>>(j, "present");
    validation.missing = json::required<std::vector<QString>>(j, "missing");
}

void from_json(const json::Json& j, PacketPreamble& preamble)
{
    preamble.body = json::required<QString>(j, "body");
    // Carried beside the body as sent; it is not computed or compared here.
    preamble.bodyHash = json::required<QString>(j, "bodyHash");
}

void from_json(const json::Json& j, PacketSection& section)
{
    section.key = json::required<QString>(j, "key");
    section.title = json::required<QString>(j, "title");
    section.body = json::required<QString>(j, "body");
    section.bodyHash = json::required<QString>(j, "bodyHash");
    section.required = json::required<bool>(j, "required");
}

void from_json(const json::Json& j, PacketTaskItem& item)
{
    // The JSON key is "id" although the member is taskID. It may be absent, so a task cannot be
    // relied on to have an identifier.
    item.taskID = json::optional<QString>(j, "id");
    item.title = json::required<QString>(j, "title");
    item.done = json::required<bool>(j, "done");
    item.group = json::optional<qint64>(j, "group");
}

void from_json(const json::Json& j, PacketFileStructure& structure)
{
    structure.path = json::required<QString>(j, "path");
    structure.editable = json::required<bool>(j, "editable");
    structure.preamble = json::required<PacketPreamble>(j, "preamble");
    structure.sections = json::required<std::vector<PacketSection>>(j, "sections");
    // Unset means that the reply gave no task list for the file, which differs from a list with no
    // tasks.
    structure.tasks = json::optional<std::vector<PacketTaskItem>>(j, "tasks");
    structure.missingHeadings = json::optional<std::vector<QString>>(j, "missingHeadings");
}

void from_json(const json::Json& j, PacketDocument& document)
{
    document.packet = json::required<PacketSummary>(j, "packet");
    document.files = json::required<std::vector<PacketFile>>(j, "files");
    document.validation = json::required<PacketValidation>(j, "validation");
    // The one optional member: without it the document still decodes and the files' full content
    // remains, but there are no sections to work from.
    document.structure = json::optional<std::vector<PacketFileStructure>>(j, "structure");
}

} // namespace keldra
