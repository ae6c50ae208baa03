/*
 * Converts a success signal to and from its editable state and derives new states from user input.
 * tap() and with() leave the current object unchanged and return a copy, so a caller can still
 * hold the earlier state.
 */
#include "threads/SuccessSignalState.h"

#include <QTextBoundaryFinder>

namespace keldra {

// Counts grapheme clusters, so that no character is cut in half.
QString SuccessSignalState::clippedDetail(const QString& text)
{
    // size() counts UTF-16 units, and a grapheme cluster takes at least one, so text this short
    // cannot exceed the limit.
    if (text.size() <= detailLimit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == detailLimit)
            return text.left(finder.position());
    }
    return text;
}

SuccessSignalState SuccessSignalState::from(const APISuccessSignal& signal)
{
    return {signal.itemRef, signal.direction, signal.targetKind, signal.targetRef, signal.detail};
}

APISuccessSignal SuccessSignalState::toSignal() const
{
    return {itemRef, direction, targetKind, targetRef, detail};
}

SuccessSignalState::Tap SuccessSignalState::tap(SuccessSignalDirection tapped) const
{
    // Tapping the direction already chosen clears it; tapping the other one switches to it.
    const bool selects = direction != tapped;
    Tap result{*this, selects};
    result.next.direction = selects ? std::optional(tapped) : std::nullopt;
    return result;
}

SuccessSignalState SuccessSignalState::with(SuccessSignalTargetKind kind, QString ref, const QString& detailText) const
{
    SuccessSignalState next = *this;
    next.targetKind = kind;
    next.targetRef = std::move(ref);
    const QString trimmed = detailText.trimmed();
    // Trimming comes before clipping, so outer spaces do not use up the limit and a detail of
    // spaces alone becomes none.
    next.detail = trimmed.isEmpty() ? std::nullopt : std::optional(clippedDetail(trimmed));
    return next;
}

} // namespace keldra
