#pragma once

#include "api/models/PacketDocument.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// A tab of a packet view: one of its parts, or the hand-off.
struct PacketTab {
    struct Handoff {
        bool operator==(const Handoff&) const = default;
    };
    std::variant<PacketPart, Handoff> value;

    static PacketTab part(PacketPart part) { return PacketTab{part}; }
    static PacketTab handoff() { return PacketTab{Handoff{}}; }

    bool operator==(const PacketTab&) const = default;
};

// The hand-off box: the work still to build, with task counts when known, or the built work.
struct PacketHandoff {
    struct Build {
        QString heading;
        std::optional<PacketProgress> progress;

        bool operator==(const Build&) const = default;
    };
    struct Built {
        QString heading;
        std::vector<QString> summary;

        bool operator==(const Built&) const = default;
    };
    std::variant<Build, Built> value;

    // The built work's lines: commits, changed files and open tasks from the archive; without one,
    // the counts.
    static std::vector<QString> builtSummary(const std::optional<PacketArchive>& archive,
                                             const std::optional<PacketProgress>& counts);

    bool operator==(const PacketHandoff&) const = default;
};

namespace packet_part {
QString fileName(PacketPart part);
// The parts the coding agent writes: requirements and tasks.
bool isWrittenByAgent(PacketPart part);
} // namespace packet_part

namespace packet_document {
std::optional<QString> content(const PacketDocument& document, PacketPart part);
std::optional<PacketFileStructure> structure(const PacketDocument& document, PacketPart part);
std::vector<PacketIssue> issues(const PacketDocument& document, PacketPart part);
std::vector<PacketTab> tabs(const PacketDocument& document);
// The tab picked when the document still offers it, else design for a handed-off packet and
// proposal otherwise, whether or not the document has that part.
PacketTab shownTab(const PacketDocument& document, const std::optional<PacketTab>& selected);
std::optional<PacketHandoff> handoff(const PacketDocument& document);
QString tasksIntro(const PacketDocument& document);
// The packet's progress when it counts any task, else the items of its tasks file.
std::optional<PacketProgress> taskCounts(const PacketDocument& document);
} // namespace packet_document

// Checklist items of Markdown outside fenced code, indented by at most one character: total, done.
std::pair<qint64, qint64> countMarkdownTasks(const QString& markdown);

// The number before the first "." of a section title ("12. Tests" gives 12); none when there is
// none or it does not fit.
std::optional<qint64> leadingGroupNumber(const QString& title);

} // namespace keldra
