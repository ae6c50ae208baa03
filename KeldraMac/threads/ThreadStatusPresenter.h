#pragma once

#include "threads/ThreadTimelineBuilder.h"
#include "threads/ThreadTrack.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct APIThreadStatus;

// Turns the backend's reading of where a Thread stands into what the "Next steps" card shows.
// Pure: no state, no failure; any thread may call it.
struct ThreadStatusPresenter {
    enum class Kind { readyForUser, waiting, unfolding, resolved, unclear };

    struct NextStep {
        QString text; // as the server words it
        QString actorLabel;

        bool operator==(const NextStep&) const = default;
    };

    // A timeline entry the reading rests on.
    struct EvidenceLink {
        QString entryId;
        QString label; // source and date

        bool operator==(const EvidenceLink&) const = default;
    };

    struct Presentation {
        Kind kind = Kind::unclear;
        QString label;
        QString headline;
        QString explanation;
        std::optional<NextStep> nextStep;
        std::optional<QString> asOfText;
        std::vector<EvidenceLink> evidence; // in timeline order
        bool isDismissed = false;

        // The spoken summary of the whole card.
        QString accessibilityText() const;

        bool operator==(const Presentation&) const = default;
    };

    // `entries` in timeline order; dates read in the calendar's zone and locale.
    static Presentation present(const APIThreadStatus& status, const std::vector<ThreadTimelineBuilder::Entry>& entries,
        const ThreadTrackCalendar& calendar = {});
    // The entries any evidence reference names, in timeline order, each once.
    static std::vector<EvidenceLink> evidenceLinks(const APIThreadStatus& status,
        const std::vector<ThreadTimelineBuilder::Entry>& entries, const ThreadTrackCalendar& calendar = {});
};

} // namespace keldra
