#pragma once

#include "threads/ThreadTimelineBuilder.h"
#include "threads/views/ThreadTimelineSourceRow.h"

#include <functional>

class QLabel;

namespace keldra {

// One unit of evidence on its own: a rounded card beside the timeline's rail naming the source,
// showing the unit's text and, when the unit can be opened, saying so. A click anywhere on the row
// asks the owner to open it.
class ThreadTimelineEntryRow : public ThreadTimelineSourceRow {
    Q_OBJECT

public:
    ThreadTimelineEntryRow(ThreadTimelineBuilder::Entry entry, bool isOrigin, bool isHighlighted,
                           std::function<void()> onOpen, QWidget* parent = nullptr);

    // The label above the text, and the text, as the row words them for the entry.
    static QString sourceTitle(const ThreadTimelineBuilder::Entry& entry);
    static QString bodyText(const ThreadTimelineBuilder::Entry& entry);

private:
    ThreadTimelineBuilder::Entry entry_;
};

} // namespace keldra
