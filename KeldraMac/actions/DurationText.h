#pragma once

#include <QString>

#include <cstdint>

namespace keldra {

// A length of time in hours and minutes as read aloud: "30 minutes", "1 hour 1 minute", "2 hours".
QString durationText(std::int64_t minutes);

} // namespace keldra
