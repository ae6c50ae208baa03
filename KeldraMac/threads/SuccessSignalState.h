#pragma once

#include "api/models/APISuccessSignal.h"
#include "api/models/SuccessSignalDirection.h"
#include "api/models/SuccessSignalTargetKind.h"

#include <QString>

#include <optional>

namespace keldra {

// A Thread's success signal as the user currently sees it.
struct SuccessSignalState {
    struct Tap;

    static constexpr int detailLimit = 600;

    QString itemRef;
    std::optional<SuccessSignalDirection> direction;
    SuccessSignalTargetKind targetKind = SuccessSignalTargetKind::timelineEvent;
    QString targetRef;
    std::optional<QString> detail;

    // The text cut to its first detailLimit user-perceived characters.
    static QString clippedDetail(const QString& text);

    static SuccessSignalState from(const APISuccessSignal& signal);
    APISuccessSignal toSignal() const;

    // The same thumb again takes it back (panel closed); any other sets it and opens the panel.
    // Target and detail stay either way.
    Tap tap(SuccessSignalDirection tapped) const;
    // Re-aims the signal; the detail is trimmed, empty becomes none, and it keeps at most
    // detailLimit user-perceived characters.
    SuccessSignalState with(SuccessSignalTargetKind kind, QString ref, const QString& detailText) const;

    bool operator==(const SuccessSignalState&) const = default;
};

// The outcome of a thumbs tap: the new state and whether the signal panel opens.
struct SuccessSignalState::Tap {
    SuccessSignalState next;
    bool openPanel = false;
    bool operator==(const Tap&) const = default;
};

} // namespace keldra
