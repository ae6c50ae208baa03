#pragma once

#include <Qt>

#include <functional>

class QWidget;

namespace keldra::unfold {

// A block that comes into or leaves a column (a section's body, a row) or a row of panes (a
// sidebar) grows or shrinks along the orientation while it fades, ease-in-out over the duration;
// what follows it moves with it. When the user asks for less motion, the end comes at once.

// Grows the block from nothing, or from where a close cut short left it, to its own extent, and
// then lets it take its own extent again. A block already open and shown stays as it is.
void open(QWidget* block, int milliseconds, Qt::Orientation orientation = Qt::Vertical);

// Shrinks the block from where it stands to nothing, then hides it and runs done (a leaving
// block's removal). A block not on screen ends at once.
void close(QWidget* block, int milliseconds, std::function<void()> done = {},
           Qt::Orientation orientation = Qt::Vertical);

// A block drawn anew for the last time (a row that leaves, the body of a section that folds): it
// takes no clicks, shrinks to nothing, goes, and then done runs.
void leave(QWidget* block, int milliseconds, std::function<void()> done = {});

// A section's body drawn anew after its fold went from wasOpen to isOpen: it grows when the section
// opens and leaves when it folds.
void refold(QWidget* body, bool wasOpen, bool isOpen, int milliseconds);

// Whether the block is growing or shrinking.
bool moving(const QWidget* block);

} // namespace keldra::unfold
