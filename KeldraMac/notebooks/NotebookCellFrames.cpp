/*
 * Keeps the frames in a list, in the order their cells were first set, and searches it from the
 * front.
 */
#include "notebooks/NotebookCellFrames.h"

#include <algorithm>

namespace keldra {

namespace {

// QRectF::contains() would also accept the right and bottom edges, so the half-open test is
// spelled out.
bool frameHolds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
        && point.y() < frame.top() + frame.height();
}

} // namespace

void NotebookCellFrames::setFrame(const QString& cellId, const QRectF& frame)
{
    // A known cell keeps its place in the list, which decides the winner in cellAt() if frames
    // overlap.
    const auto found = std::ranges::find(frames_, cellId, &std::pair<QString, QRectF>::first);
    if (found == frames_.end())
        frames_.emplace_back(cellId, frame);
    else
        found->second = frame;
}

void NotebookCellFrames::remove(const QString& cellId)
{
    std::erase_if(frames_, [&](const auto& entry) { return entry.first == cellId; });
}

std::optional<QString> NotebookCellFrames::cellAt(const QPointF& point) const
{
    const auto found = std::ranges::find_if(frames_, [&](const auto& entry) { return frameHolds(entry.second, point); });
    if (found == frames_.end())
        return std::nullopt;
    return found->first;
}

} // namespace keldra
