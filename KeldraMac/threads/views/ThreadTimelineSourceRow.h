#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace keldra {

class TimelineCard;

// A timeline row that shows a source's evidence on a card: it may carry the origin mark, is drawn
// highlighted on request, and asks its owner to open the source on a click anywhere on the row.
class ThreadTimelineSourceRow : public QWidget {
    Q_OBJECT

public:
    bool isOrigin() const;
    void setOrigin(bool isOrigin);
    bool isHighlighted() const;
    // The highlight leaves over fadeMilliseconds.
    void setHighlighted(bool isHighlighted, int fadeMilliseconds = 0);

protected:
    ThreadTimelineSourceRow(std::function<void()> onOpen, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    std::function<void()> onOpen_;
    bool opens_ = false;
    TimelineCard* card_ = nullptr;
    QLabel* origin_ = nullptr; // none on a row that never carries the mark
};

} // namespace keldra
