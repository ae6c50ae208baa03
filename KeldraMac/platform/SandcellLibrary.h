#pragma once

namespace sandcell {
struct LibraryEntries;
}

namespace keldra {

// The sandbox library (lib/keldra/libsandcell.so), opened (dlopen) where a notebook first needs it
// rather than linked: no first paint runs a notebook. Once, from any thread, and kept open; none
// where it cannot be opened, after a warning naming the loader's reason.
const sandcell::LibraryEntries* sandcellLibrary();

// The same where the program cannot go on without it: it stops with a message naming the library,
// as the loader would have at start had it been linked.
const sandcell::LibraryEntries& requiredSandcellLibrary();

} // namespace keldra
