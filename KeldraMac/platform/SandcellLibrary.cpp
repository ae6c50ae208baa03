/*
 * Opens the sandbox library on first use and hands out its table of entries, in a tolerant and a
 * fatal form.
 */
#include "platform/SandcellLibrary.h"

#include "platform/OpenedLibrary.h"

#include <sandcell/LibraryEntries.h>

namespace keldra {

const sandcell::LibraryEntries* sandcellLibrary()
{
    // The static keeps a null result too, so a failed opening is not tried again.
    static const auto* const entries = static_cast<const sandcell::LibraryEntries*>(openOwnEntries(
        ownLibraryPath(KELDRA_SANDCELL_LIBRARY_FILE), sandcell::libraryEntriesSymbol,
        QStringLiteral("[Sandcell] No notebook can run: ")));
    return entries;
}

const sandcell::LibraryEntries& requiredSandcellLibrary()
{
    const sandcell::LibraryEntries* entries = sandcellLibrary();
    if (!entries)
        qFatal("The library %s could not be opened or lacks a function this program uses.", KELDRA_SANDCELL_LIBRARY_FILE);
    return *entries;
}

} // namespace keldra
