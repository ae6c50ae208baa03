#pragma once

#include "providers/DeviceCalendarWriting.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QScrollArea;

namespace keldra {

// The event exactly as "Add" will write it, with "Cancel" and "Add" above it. Only "Add" writes
// anything, and only through its callback.
class DeviceCalendarPreview : public QWidget {
    Q_OBJECT

public:
    static const QString title;

    DeviceCalendarPreview(DeviceCalendarEvent event, bool inPast, std::function<void()> onAdd,
                          std::function<void()> onCancel, QWidget* parent = nullptr);

    // The start's full date, then start and end times and the zone's short name, all in the event's
    // own zone rather than the computer's.
    static QString whenText(const DeviceCalendarEvent& event, const QLocale& locale = QLocale());
    // Each attendee by name, else by address, and the reminder that nobody is invited.
    static QString peopleText(const std::vector<ActionContact>& attendees);

    const DeviceCalendarEvent& calendarEvent() const { return event_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBody(bool inPast);

    const DeviceCalendarEvent event_;
    QPushButton* cancel_;
    QPushButton* add_;
    QScrollArea* scroll_;
};

} // namespace keldra
