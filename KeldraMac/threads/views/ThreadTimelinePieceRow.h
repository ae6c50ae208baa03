#pragma once

#include "threads/ThreadTimelineBuilder.h"
#include "threads/views/ThreadTimelineSourceRow.h"

#include <functional>

class QLabel;
class QVBoxLayout;

namespace keldra {

// One excerpt of a source drawn as a piece of a torn sheet: neighbouring pieces of one source tear
// alike along their shared seam and read as one page. The first piece carries the source's header,
// the last one the source link. A click asks the owner to open the piece's entry.
class ThreadTimelinePieceRow : public ThreadTimelineSourceRow {
    Q_OBJECT

public:
    ThreadTimelinePieceRow(ThreadTimelineBuilder::Piece piece, bool isOrigin, bool isHighlighted,
                           std::function<void()> onOpen, QWidget* parent = nullptr);

private:
    void addHeader(QVBoxLayout& stack, bool isOrigin);

    ThreadTimelineBuilder::Piece piece_;
};

} // namespace keldra
