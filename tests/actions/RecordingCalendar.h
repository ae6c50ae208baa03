#pragma once

#include "providers/DeviceCalendarWriting.h"
#include "support/ManualSleep.h"

#include <chrono>
#include <vector>

namespace keldra::test {

// Stands in for the desktop calendar: records each event and answers as told once the test's
// manual time passes its pause.
class RecordingCalendar : public DeviceCalendarWriting {
public:
    static constexpr std::chrono::milliseconds pause{10};

    explicit RecordingCalendar(ManualSleep& sleep) : sleep_(sleep) {}

    QCoro::Task<DeviceCalendarWriteResult> add(DeviceCalendarEvent event) override
    {
        events.push_back(std::move(event));
        auto pausing = sleep_.sleeper()(pause);
        co_await std::move(pausing);
        co_return answer;
    }

    std::vector<DeviceCalendarEvent> events;
    DeviceCalendarWriteResult answer = DeviceCalendarWriteResult::saved();

private:
    ManualSleep& sleep_;
};

} // namespace keldra::test
