/*
 * Shows the event a recording is to be linked to as a menu button, and reports what the user picks
 * or drops through two callbacks. A pick does not touch target_: the label changes only when the
 * owner answers with setState(), which replaces the target and both flags and then calls
 * refresh(). The client is not called here, only handed to the picker.
 */
#include "memories/views/RecordingCalendarEventChip.h"

#include "core/Clock.h"
#include "memories/MemoryCalendarEventTime.h"
#include "memories/views/MemoryCalendarEventMenuButton.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "ui/MacMenuItemLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

namespace keldra {

// clock_ is a reference, so a clock passed in has to outlive the chip; without one the system
// clock serves.
RecordingCalendarEventChip::RecordingCalendarEventChip(Timestamp recordedAt,
                                                       std::optional<MemoryCalendarLinkTarget> target,
                                                       bool isAutomatic, bool isFinding,
                                                       std::shared_ptr<MemoryCalendarLinking> client,
                                                       std::function<void(const MemoryCalendarLinkTarget&)> onChoose,
                                                       std::function<void()> onRemove, QWidget* parent,
                                                       const Clock* clock)
    : QWidget(parent)
    , recordedAt_(recordedAt)
    , target_(std::move(target))
    , isAutomatic_(isAutomatic)
    , isFinding_(isFinding)
    , client_(std::move(client))
    , onChoose_(std::move(onChoose))
    , onRemove_(std::move(onRemove))
    , clock_(clock ? *clock : Clock::system())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new MemoryCalendarEventMenuButton(QStringLiteral("recording-calendar-event"),
                                                [this](QMenu& menu) { fillMenu(menu); }, this);
    layout->addWidget(button_);
    refresh();
}

RecordingCalendarEventChip::~RecordingCalendarEventChip() = default;

void RecordingCalendarEventChip::setState(std::optional<MemoryCalendarLinkTarget> target, bool isAutomatic,
                                          bool isFinding)
{
    target_ = std::move(target);
    isAutomatic_ = isAutomatic;
    isFinding_ = isFinding;
    refresh();
}

QString RecordingCalendarEventChip::labelText() const
{
    // isFinding_ matters only while there is no target; once one is set, its title and time show
    // even if the flag is still on.
    if (!target_)
        return isFinding_ ? tr("Finding event…") : tr("Link event");
    const std::optional<MemoryCalendarLinkTarget::Snapshot>& snapshot = target_->snapshot;
    QStringList parts{snapshot && snapshot->title ? *snapshot->title : QStringLiteral("Calendar event"),
                      snapshot ? eventTimeRange(snapshot->scheduledStart, snapshot->scheduledEnd, clock_.now())
                               : QString()};
    // Drops empty parts before joining: a target without a snapshot gives just "Calendar event",
    // with no trailing separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00b7 "));
}

void RecordingCalendarEventChip::fillMenu(QMenu& menu)
{
    if (!target_) {
        connect(MacMenuItemLabel{tr("Choose an event…"), QStringLiteral("calendar")}.addTo(menu), &QAction::triggered,
                this, &RecordingCalendarEventChip::showPicker);
        return;
    }
    connect(MacMenuItemLabel{tr("Change event…"), QStringLiteral("arrow.triangle.2.circlepath")}.addTo(menu),
            &QAction::triggered, this, &RecordingCalendarEventChip::showPicker);
    connect(MacMenuItemLabel{tr("No event"), QStringLiteral("xmark"), true}.addTo(menu), &QAction::triggered, this, [this] {
        // Calling an empty std::function throws, so an owner that passed no callback simply gets
        // no report.
        if (onRemove_)
            onRemove_();
    });
}

void RecordingCalendarEventChip::showPicker()
{
    // A second request while a picker exists is ignored; picker_ becomes null when that picker is
    // deleted.
    if (picker_)
        return;
    auto* picker = new MemoryCalendarEventPicker(
        recordedAt_, {}, target_ ? std::optional(target_->eventId) : std::nullopt, client_,
        [this](const MemoryCalendarLinkTarget& target) {
            // The sheet is told to close before the owner hears of the pick, so whatever the owner
            // does in onChoose_ finds it already closing.
            closePicker();
            if (onChoose_)
                onChoose_(target);
        },
        [this] { closePicker(); }, this, &clock_);
    // Closing also deletes the picker, through deleteLater() in Qt, so the callbacks above may
    // close it while it is still calling them.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    picker_ = picker;
    picker->open();
}

void RecordingCalendarEventChip::closePicker()
{
    if (picker_)
        picker_->close();
}

void RecordingCalendarEventChip::refresh()
{
    // The automatic mark needs a target as well as the flag, so a flag left on without an event
    // shows nothing.
    button_->setFace(labelText(), target_.has_value(), target_ && isAutomatic_);
}

} // namespace keldra
