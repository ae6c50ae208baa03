#pragma once

#include "api/models/APIDailyDigestSections.h"
#include "home/DigestRows.h"
#include "home/UserCalendar.h"

#include <vector>

class QWidget;

namespace keldra {

// The two cards a digest row unfolds: what moved and what is needed, and the timeline of the
// Thread's changes. Tinted while the user has not opened the Thread from this day's digest.
namespace DigestNewsView {

QWidget* callout(const DigestNews& news, bool unread, QWidget* parent);
QWidget* changeTimeline(const std::vector<APIDailyDigestSections::Change>& changes, bool unread, Timestamp now,
                        const UserCalendar& calendar, QWidget* parent);

} // namespace DigestNewsView

} // namespace keldra
