/*
 * Writes a tar archive into a string in memory through libarchive, optionally compressed with gzip
 * or xz. The constructor opens the archive, the add methods append entries through one shared
 * helper, and finish() closes it and hands the bytes over. Fixed times keep the output the same
 * for the same entries in the same order.
 */
#include "devserver/StandInTar.h"

#include <archive.h>
#include <archive_entry.h>

namespace keldra::devserver {

StandInTar::StandInTar(Filter filter)
    : writer_(archive_write_new(), archive_write_free)
{
    archive_write_set_format_pax_restricted(writer_.get());
    if (filter == Filter::gzip) {
        archive_write_add_filter_gzip(writer_.get());
        // A null value turns the option off, so the gzip header carries no time of writing.
        archive_write_set_filter_option(writer_.get(), "gzip", "timestamp", nullptr);
    } else if (filter == Filter::xz) {
        archive_write_add_filter_xz(writer_.get());
    }
    // libarchive keeps the address of bytes_, so this object must stay where it is while entries
    // are added.
    archive_write_open(
        writer_.get(), &bytes_, nullptr,
        [](archive*, void* sink, const void* data, size_t count) -> la_ssize_t {
            static_cast<std::string*>(sink)->append(static_cast<const char*>(data), count);
            return static_cast<la_ssize_t>(count);
        },
        nullptr);
}

StandInTar::~StandInTar() = default;

void StandInTar::addFile(const std::string& name, unsigned perm, const std::string& bytes)
{
    add(name, AE_IFREG, perm, bytes, nullptr);
}

void StandInTar::addFolder(const std::string& name, unsigned perm)
{
    add(name, AE_IFDIR, perm, {}, nullptr);
}

void StandInTar::addLink(const std::string& name, const std::string& target)
{
    add(name, AE_IFLNK, 0755, {}, target.c_str());
}

std::string StandInTar::finish()
{
    // Closing writes the end of the archive and flushes the compressor; before it the bytes are
    // incomplete. Call finish() once, after the last entry.
    archive_write_close(writer_.get());
    return std::move(bytes_);
}

void StandInTar::add(const std::string& name, unsigned type, unsigned perm, const std::string& bytes, const char* link)
{
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), perm);
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    if (link)
        archive_entry_set_symlink(entry.get(), link);
    // The header records the size, so it is set before the header is written; folders and links
    // have 0.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    archive_write_header(writer_.get(), entry.get());
    if (!bytes.empty())
        archive_write_data(writer_.get(), bytes.data(), bytes.size());
}

} // namespace keldra::devserver
