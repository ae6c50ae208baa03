#pragma once

#include <QString>

namespace keldra {

// What the user does with a Thread when filing it.
enum class ThreadMove { dismissed, resolved, later };

namespace thread_move {
QString toRaw(ThreadMove move);
} // namespace thread_move

} // namespace keldra
