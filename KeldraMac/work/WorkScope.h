#pragma once

namespace keldra {

// The scopes the work list narrows its entries to; each tab keeps its own.
enum class WorkScope { all, needsYou, working, inProgress, quiet, archived };

} // namespace keldra
