#pragma once

#include "api/models/PacketRowSummary.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The four files of a packet, in listing order; each is its raw value followed by ".md".
enum class PacketPart { proposal, design, requirements, tasks };

// The coding agent a hand-off is written for.
enum class PacketAgent { claude, codex };

namespace packet_part {
const std::vector<PacketPart>& allCases();
QString toRaw(PacketPart part);
std::optional<PacketPart> fromRaw(const QString& raw);
} // namespace packet_part

namespace packet_agent {
QString toRaw(PacketAgent agent);
std::optional<PacketAgent> fromRaw(const QString& raw);
// "Claude Code", "Codex".
QString displayName(PacketAgent agent);
} // namespace packet_agent

// Packet records are read, never written. Every record is strict: a missing required key or a
// value of the wrong type (3.7 where a count belongs, say) fails it and everything holding it.

struct PacketRepo {
    QString identity;
    std::optional<QString> commit;

    bool operator==(const PacketRepo&) const = default;
};

struct PacketProgress {
    qint64 total = 0;
    qint64 done = 0;

    bool operator==(const PacketProgress&) const = default;
};

struct PacketArchive {
    QString archivedAt;
    std::optional<QString> startCommit;
    std::optional<QString> endCommit;
    std::vector<QString> changedFiles;
    // Titles of the tasks left open.
    std::vector<QString> openTasks;

    bool operator==(const PacketArchive&) const = default;
};

struct PacketBuildSession {
    struct Device {
        QString id;
        QString label;

        bool operator==(const Device&) const = default;
    };

    QString id;
    std::optional<QString> agent;
    Device device;
    std::optional<QString> folder;
    std::optional<QString> branch;
    std::optional<QString> prUrl;
    std::optional<QString> sessionUrl;
    std::optional<QString> sessionLabel;
    QString lastActiveAt;
    std::optional<QString> agentActiveAt;

    bool operator==(const PacketBuildSession&) const = default;
};

struct PacketPullRequest {
    QString url;
    qint64 number = 0;
    std::optional<QString> title;
    // "open", "draft", "merged", "closed", or anything else while not read yet.
    QString state;
    std::optional<QString> mergedAt;
    std::optional<QString> checkedAt;
    // "branch", "commit", "agent", "session", or anything else for one the user added.
    QString source;
    bool confirmed = false;
    std::optional<QString> reason;
    QString addedAt;

    bool operator==(const PacketPullRequest&) const = default;
};

struct PacketSummary {
    QString id;
    QString assetId;
    QString title;
    // The reference agent commands carry.
    QString name;
    PacketState state = PacketState::unknown;
    std::optional<QString> threadId;
    std::optional<PacketRepo> repo;
    std::optional<PacketProgress> progress;
    std::optional<QString> workItemId;
    std::optional<QString> pulledAt;
    std::optional<QString> startCommit;
    std::optional<PacketArchive> archive;
    std::optional<std::vector<PacketBuildSession>> sessions;
    // "openspec/1" marks a packet imported from the repository's OpenSpec change.
    std::optional<QString> format;
    std::optional<std::vector<PacketPullRequest>> pullRequests;

    bool operator==(const PacketSummary&) const = default;
};

struct PacketFile {
    QString path;
    QString content;
    QString contentHash;
    QString updatedBy;

    bool operator==(const PacketFile&) const = default;
};

struct PacketIssue {
    QString level;
    QString part;
    std::optional<qint64> line;
    QString rule;
    QString message;
    QString fix;

    // part:rule:line (0 without one):message.
    QString id() const;

    bool operator==(const PacketIssue&) const = default;
};

struct PacketValidation {
    bool valid = false;
    std::vector<PacketIssue> issues;
    std::vector<QString> present;
    std::vector<QString> missing;

    bool operator==(const PacketValidation&) const = default;
};

struct PacketPreamble {
    QString body;
    QString bodyHash;

    bool operator==(const PacketPreamble&) const = default;
};

struct PacketSection {
    QString key;
    QString title;
    QString body;
    QString bodyHash;
    bool required = false;

    bool operator==(const PacketSection&) const = default;
};

struct PacketTaskItem {
    // JSON key "id".
    std::optional<QString> taskID;
    QString title;
    bool done = false;
    // The leading number of the section title the task belongs to.
    std::optional<qint64> group;

    // The task's id, else its title.
    QString id() const { return taskID.value_or(title); }

    bool operator==(const PacketTaskItem&) const = default;
};

struct PacketFileStructure {
    QString path;
    bool editable = false;
    PacketPreamble preamble;
    std::vector<PacketSection> sections;
    std::optional<std::vector<PacketTaskItem>> tasks;
    std::optional<std::vector<QString>> missingHeadings;

    bool operator==(const PacketFileStructure&) const = default;
};

// One packet as the backend serves it.
struct PacketDocument {
    PacketSummary packet;
    std::vector<PacketFile> files;
    PacketValidation validation;
    std::optional<std::vector<PacketFileStructure>> structure;

    bool operator==(const PacketDocument&) const = default;
};

void from_json(const json::Json& j, PacketRepo& repo);
void from_json(const json::Json& j, PacketProgress& progress);
void from_json(const json::Json& j, PacketArchive& archive);
void from_json(const json::Json& j, PacketBuildSession::Device& device);
void from_json(const json::Json& j, PacketBuildSession& session);
void from_json(const json::Json& j, PacketPullRequest& pullRequest);
void from_json(const json::Json& j, PacketSummary& summary);
void from_json(const json::Json& j, PacketFile& file);
void from_json(const json::Json& j, PacketIssue& issue);
void from_json(const json::Json& j, PacketValidation& validation);
void from_json(const json::Json& j, PacketPreamble& preamble);
void from_json(const json::Json& j, PacketSection& section);
void from_json(const json::Json& j, PacketTaskItem& item);
void from_json(const json::Json& j, PacketFileStructure& structure);
void from_json(const json::Json& j, PacketDocument& document);

} // namespace keldra
