#pragma once

namespace keldra {

// The kinds of file the import menu offers, in menu order.
enum class ImportMenuChoice { audio, notes, transcript, document, notebook };

} // namespace keldra
