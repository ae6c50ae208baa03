/*
 * Loads the libarchive shared library at run time and fills a table of function pointers from it.
 * get() hands out the one table, built on first use; a missing library or function throws a
 * PrepareError, so callers never see a half-filled table.
 */
#include "ArchiveLibrary.h"

#include "sandcell/ContainerizationPreparer.h"

#include <string>

#include <dlfcn.h>

namespace sandcell {

namespace {

// Entry is deduced from the field, which thereby sets the type of the cast. dlsym() knows nothing
// of signatures, so each field's type must match the library's function; a mismatch would compile
// and fail only when called.
template <class Entry>
void resolveArchiveEntry(void* library, const char* name, Entry& entry)
{
    entry = reinterpret_cast<Entry>(::dlsym(library, name));
    if (!entry)
        throw ContainerizationPreparer::PrepareError(std::string("The layer reader has no ") + name + ".");
}

ArchiveLibrary openArchiveLibrary()
{
    // RTLD_NOW binds the library's own symbols at once, so an unmet dependency shows here and not
    // in the middle of an archive. RTLD_LOCAL keeps its names from libraries loaded later. The
    // handle stays open because the pointers are valid only while the library is loaded.
    void* library = ::dlopen(SANDCELL_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw ContainerizationPreparer::PrepareError("The layer reader cannot be loaded: " SANDCELL_LIBARCHIVE_SONAME
                                                     ".");
    ArchiveLibrary entries{};
    resolveArchiveEntry(library, "archive_read_new", entries.readNew);
    resolveArchiveEntry(library, "archive_read_free", entries.readFree);
    resolveArchiveEntry(library, "archive_read_support_filter_all", entries.supportAllFilters);
    resolveArchiveEntry(library, "archive_read_support_format_tar", entries.supportTar);
    resolveArchiveEntry(library, "archive_read_open_filename", entries.openFile);
    resolveArchiveEntry(library, "archive_read_next_header", entries.nextHeader);
    resolveArchiveEntry(library, "archive_read_data_block", entries.dataBlock);
    resolveArchiveEntry(library, "archive_error_string", entries.errorString);
    resolveArchiveEntry(library, "archive_entry_pathname", entries.pathname);
    resolveArchiveEntry(library, "archive_entry_pathname_utf8", entries.pathnameUTF8);
    resolveArchiveEntry(library, "archive_entry_symlink", entries.symlink);
    resolveArchiveEntry(library, "archive_entry_symlink_utf8", entries.symlinkUTF8);
    resolveArchiveEntry(library, "archive_entry_hardlink", entries.hardlink);
    resolveArchiveEntry(library, "archive_entry_hardlink_utf8", entries.hardlinkUTF8);
    resolveArchiveEntry(library, "archive_entry_filetype", entries.filetype);
    resolveArchiveEntry(library, "archive_entry_perm", entries.perm);
    resolveArchiveEntry(library, "archive_entry_size", entries.size);
    resolveArchiveEntry(library, "archive_entry_mtime_is_set", entries.mtimeIsSet);
    resolveArchiveEntry(library, "archive_entry_mtime", entries.mtime);
    resolveArchiveEntry(library, "archive_entry_mtime_nsec", entries.mtimeNanoseconds);
    return entries;
}

} // namespace

const ArchiveLibrary& ArchiveLibrary::get()
{
    // Initialised once, even with several threads calling. If opening throws, nothing is stored
    // and the next call tries again.
    static const ArchiveLibrary entries = openArchiveLibrary();
    return entries;
}

} // namespace sandcell
