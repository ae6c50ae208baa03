#pragma once

#include "core/Clock.h"
#include "threads/ThreadTitleRowState.h"
#include "ui/EditableTitlePopover.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace keldra {

// The top of the Thread screen's column: the editable title, a chip with the Thread's place in the
// lists, its memory count and creation date, and the next meeting.
// It keeps no state: the owner passes fields and acts in the callbacks.
class ThreadTitleRow : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title;
        ThreadDetailViewModel::Placement placement = ThreadDetailViewModel::Placement::other;
        qint64 memoryCount = 0;
        std::optional<Timestamp> createdAt;
        std::optional<ThreadNextMeeting> nextMeeting;
        // The Thread's likely next step, which names the meeting when it mentions it.
        std::optional<QString> nextStep;
    };

    struct Actions {
        EditableTitlePopover::Save rename;
        // Opens the meeting's calendar page; by default in the browser, web addresses only.
        std::function<void(const ThreadNextMeeting&)> openNextMeeting = &ThreadTitleRowState::openNextMeeting;
    };

    ThreadTitleRow(Fields fields, Actions actions, const Clock& clock = Clock::system(), QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // Redraws from the new fields. Safe to call from inside one of the callbacks.
    void setFields(Fields fields);

    // The fields of a model: its header's title, its placement and what its last reply holds.
    static Fields fieldsOf(const ThreadDetailViewModel& model);

private:
    void rebuild();
    QWidget* makeChipRow(QWidget* parent) const;
    QWidget* makeNextMeeting(QWidget* parent) const;

    Fields fields_;
    Actions actions_;
    const Clock& clock_;
    EditableTitlePopover* title_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* details_ = nullptr;
};

} // namespace keldra
