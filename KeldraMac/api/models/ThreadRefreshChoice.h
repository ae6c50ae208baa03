#pragma once

#include <QString>

namespace keldra {

// How the backend rebuilds the Threads: add what is new since the last refresh, or re-read older
// history and correct the existing Threads.
enum class ThreadRefreshChoice { latest, historical };

namespace thread_refresh_choice {
QString toRaw(ThreadRefreshChoice choice);
} // namespace thread_refresh_choice

} // namespace keldra
