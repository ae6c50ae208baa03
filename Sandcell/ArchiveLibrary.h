#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace sandcell {

// libarchive's entries, opened with the first layer unpacked rather than linked: with libxml2,
// nettle, acl and its compressors it is half a dozen libraries whose relocations every start of
// the program would pay for, where layers are read only while a runtime is set up. Opened once and
// kept for the life of the process.
struct ArchiveLibrary {
    decltype(&archive_read_new) readNew;
    decltype(&archive_read_free) readFree;
    decltype(&archive_read_support_filter_all) supportAllFilters;
    decltype(&archive_read_support_format_tar) supportTar;
    decltype(&archive_read_open_filename) openFile;
    decltype(&archive_read_next_header) nextHeader;
    decltype(&archive_read_data_block) dataBlock;
    decltype(&archive_error_string) errorString;
    decltype(&archive_entry_pathname) pathname;
    decltype(&archive_entry_pathname_utf8) pathnameUTF8;
    decltype(&archive_entry_symlink) symlink;
    decltype(&archive_entry_symlink_utf8) symlinkUTF8;
    decltype(&archive_entry_hardlink) hardlink;
    decltype(&archive_entry_hardlink_utf8) hardlinkUTF8;
    decltype(&archive_entry_filetype) filetype;
    decltype(&archive_entry_perm) perm;
    decltype(&archive_entry_size) size;
    decltype(&archive_entry_mtime_is_set) mtimeIsSet;
    decltype(&archive_entry_mtime) mtime;
    decltype(&archive_entry_mtime_nsec) mtimeNanoseconds;

    // Throws ContainerizationPreparer::PrepareError when the library or an entry is missing; a
    // later call tries again.
    static const ArchiveLibrary& get();
};

} // namespace sandcell
