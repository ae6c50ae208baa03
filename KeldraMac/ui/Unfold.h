#pragma once

#include "ui/Easing.h"

#include <Qt>

#include <functional>

class QWidget;

namespace keldra::unfold {

// A block that comes into or leaves a column (a section's body, a row) or a row of panes (a
// sidebar) grows or shrinks along the orientation while it fades, ease-in-out (or on the curve asked
// for) over the duration; what follows it moves with it. While it moves, a picture of the block at
// its own size stands in its place, cut at the top (or leading) edge, so the block is revealed
// rather than squeezed. Off screen, or when the user asks for less motion, the end comes at once.

// Grows the block from nothing, or from where a close cut short left it, to its own extent. A
// block already open and shown stays as it is.
void open(QWidget* block, int milliseconds, Qt::Orientation orientation = Qt::Vertical,
          const QEasingCurve& curve = Easing::easeInOut());

// Shrinks the block from where it stands to nothing, then hides it and runs done (a leaving
// block's removal).
void close(QWidget* block, int milliseconds, std::function<void()> done = {},
           Qt::Orientation orientation = Qt::Vertical, const QEasingCurve& curve = Easing::easeInOut());

// A block drawn anew for the last time (a row that leaves, the body of a section that folds): it
// takes no clicks, shrinks to nothing, goes, and then done runs.
void leave(QWidget* block, int milliseconds, std::function<void()> done = {},
           const QEasingCurve& curve = Easing::easeInOut());

// A section's body drawn anew after its fold went from wasOpen to isOpen: it grows when the section
// opens and leaves when it folds.
void refold(QWidget* body, bool wasOpen, bool isOpen, int milliseconds);

// Whether the block is growing or shrinking.
bool moving(const QWidget* block);
// How much of the block shows along its orientation, and how opaque: what its stand-in shows while
// it moves, else all of it (opaque) while shown and nothing while hidden.
int shownExtent(const QWidget* block, Qt::Orientation orientation = Qt::Vertical);
qreal shownOpacity(const QWidget* block);

} // namespace keldra::unfold
