#pragma once

#include "codebase/CodexLogLine.h"
#include "codebase/protocol/ServiceMessage.h"

#include <QUuid>

#include <map>
#include <vector>

namespace keldra {

// The last lines Codex wrote for each design, at most 40 a design, in arrival order.
struct CodexLogBook {
    static constexpr std::size_t linesPerDesign = 40;

    std::map<QUuid, std::vector<CodexLogLine>> lines;

    // Drops a reply whose design id is no UUID.
    void append(const ServiceMessageCodexReply& reply);
    // The lines of these designs (malformed and repeated ids skipped) from `since` on, by date; lines
    // of one date keep their order.
    std::vector<CodexLogLine> linesFor(const std::vector<QString>& designIDs, Timestamp since) const;

    bool operator==(const CodexLogBook&) const = default;
};

} // namespace keldra
