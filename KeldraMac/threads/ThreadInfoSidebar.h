#pragma once

#include "api/models/APIThreadNode.h"
#include "api/models/ThreadDetailResponse.h"
#include "core/Timestamp.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadTimelineBuilder.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <vector>

namespace keldra {

// What the Thread screen's info sidebar sums up of a Thread, derived afresh from its model on every
// redraw: participants, sources with their counts, and its first and latest dates.
struct ThreadInfoSidebar {
    // One person met in the Thread's e-mails; identified by the lower-cased address.
    struct Participant {
        std::optional<QString> name;
        QString email;

        bool operator==(const Participant&) const = default;
    };

    // A memory tab to open for a transcript source.
    struct MemoryTab {
        QString memoryId;
        QString title;

        bool operator==(const MemoryTab&) const = default;
    };

    std::vector<Participant> participants;
    std::vector<ThreadTimelineBuilder::Source> sources;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> latest;

    static ThreadInfoSidebar of(const ThreadDetailViewModel& model);

    qsizetype emailCount() const { return countOf(QStringLiteral("email")); }
    qsizetype transcriptCount() const { return countOf(QStringLiteral("transcript")); }

    // The newest entry date of a loaded timeline; none while it is not loaded or has no dates.
    static std::optional<Timestamp> latestDate(const ThreadDetailViewModel::EvidenceState& evidence);
    // Everyone on the from, to, cc and bcc lines of the e-mail nodes, first appearance kept. One
    // pass with a set of seen addresses, so a long Thread costs linear time.
    static std::vector<Participant> participantsIn(const std::vector<APIThreadNode>& nodes);
    // Two letters for an avatar: the first letters of the first two words, or the first two
    // characters when there are fewer words; upper-cased.
    static QString initials(const QString& text);
    // The avatar colour of an address: one of eight, the same for an address throughout a run.
    static QColor avatarColor(const QString& address);
    static std::size_t avatarColorIndex(const QString& address);

    // The conversation in Gmail on the web for an e-mail source with a Gmail thread id.
    static std::optional<QUrl> gmailAddress(const ThreadTimelineBuilder::Source& source);
    // The memory of a transcript source.
    static std::optional<MemoryTab> memoryTab(const ThreadTimelineBuilder::Source& source);

private:
    qsizetype countOf(const QString& type) const;
};

} // namespace keldra
