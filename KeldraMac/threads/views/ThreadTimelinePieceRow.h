#pragma once

#include "threads/ThreadTimelineBuilder.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace keldra {

class TimelineCard;

// One excerpt of a source drawn as a piece of a torn sheet: neighbouring pieces of one source tear
// alike along their shared seam and read as one page. The first piece carries the source's header,
// the last one the source link. A click asks the owner to open the piece's entry.
class ThreadTimelinePieceRow : public QWidget {
    Q_OBJECT

public:
    ThreadTimelinePieceRow(ThreadTimelineBuilder::Piece piece, bool isOrigin, bool isHighlighted,
                           std::function<void()> onOpen, QWidget* parent = nullptr);

    bool isOrigin() const;
    void setOrigin(bool isOrigin);
    bool isHighlighted() const;
    void setHighlighted(bool isHighlighted);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addHeader(QVBoxLayout& stack, bool isOrigin);

    ThreadTimelineBuilder::Piece piece_;
    std::function<void()> onOpen_;
    bool opens_ = false;
    TimelineCard* card_ = nullptr;
    QLabel* origin_ = nullptr; // only on the first piece of a sheet
};

} // namespace keldra
