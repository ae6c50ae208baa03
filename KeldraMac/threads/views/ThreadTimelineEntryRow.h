#pragma once

#include "threads/ThreadTimelineBuilder.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace keldra {

class TimelineCard;

// One unit of evidence on its own: a rounded card beside the timeline's rail naming the source,
// showing the unit's text and, when the unit can be opened, saying so. A click anywhere on the row
// asks the owner to open it.
class ThreadTimelineEntryRow : public QWidget {
    Q_OBJECT

public:
    ThreadTimelineEntryRow(ThreadTimelineBuilder::Entry entry, bool isOrigin, bool isHighlighted,
                           std::function<void()> onOpen, QWidget* parent = nullptr);

    // The label above the text, and the text, as the row words them for the entry.
    static QString sourceTitle(const ThreadTimelineBuilder::Entry& entry);
    static QString bodyText(const ThreadTimelineBuilder::Entry& entry);

    bool isOrigin() const;
    void setOrigin(bool isOrigin);
    bool isHighlighted() const;
    void setHighlighted(bool isHighlighted);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ThreadTimelineBuilder::Entry entry_;
    std::function<void()> onOpen_;
    bool opens_ = false;
    TimelineCard* card_ = nullptr;
    QLabel* origin_ = nullptr;
};

} // namespace keldra
