/*
 * Checks a downloaded archive and unpacks it through libarchive, whose functions are looked up at
 * run time. verifyAndUnpack drives the work: it maps the file, tests size and signature, then
 * hands the mapped bytes to unpack. That walks the tar entries in order, passes each name through
 * safeEntryPath and streams regular files to disk with writeFile. Failures are thrown as
 * UpdateError, and one during unpacking first removes the staging folder.
 */
#include "platform/updates/UpdateArchive.h"

#include "platform/OpenedLibrary.h"
#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include <dlfcn.h>

namespace keldra::update_archive {

namespace {

// libarchive, opened with the first archive unpacked: updates are rare, its libraries many.
struct ArchiveFunctions {
    // Taking the types from libarchive's own declarations keeps every pointer's signature in step
    // with the header, and decltype alone creates no link-time reference to the library.
    decltype(&archive_read_new) readNew = nullptr;
    decltype(&archive_read_support_filter_xz) supportXz = nullptr;
    decltype(&archive_read_support_format_tar) supportTar = nullptr;
    decltype(&archive_read_open_memory) openMemory = nullptr;
    decltype(&archive_read_next_header) nextHeader = nullptr;
    decltype(&archive_read_data) readData = nullptr;
    decltype(&archive_read_free) readFree = nullptr;
    decltype(&archive_entry_pathname) pathname = nullptr;
    decltype(&archive_entry_filetype) filetype = nullptr;
    decltype(&archive_entry_perm) perm = nullptr;
};

std::optional<ArchiveFunctions> openArchiveFunctions()
{
    // RTLD_NOW resolves everything here, so a missing dependency shows as a null handle and not in
    // the middle of an unpacking. The handle stays open because the pointers taken from it are
    // valid only while the library is loaded.
    void* library = ::dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    ArchiveFunctions f;
    // The chain stops at the first missing symbol, and a partly filled table is not returned, so
    // callers need not test single pointers.
    const bool complete = takeFunction(f.readNew, ::dlsym(library, "archive_read_new"))
        && takeFunction(f.supportXz, ::dlsym(library, "archive_read_support_filter_xz"))
        && takeFunction(f.supportTar, ::dlsym(library, "archive_read_support_format_tar"))
        && takeFunction(f.openMemory, ::dlsym(library, "archive_read_open_memory"))
        && takeFunction(f.nextHeader, ::dlsym(library, "archive_read_next_header"))
        && takeFunction(f.readData, ::dlsym(library, "archive_read_data"))
        && takeFunction(f.readFree, ::dlsym(library, "archive_read_free"))
        && takeFunction(f.pathname, ::dlsym(library, "archive_entry_pathname"))
        && takeFunction(f.filetype, ::dlsym(library, "archive_entry_filetype"))
        && takeFunction(f.perm, ::dlsym(library, "archive_entry_perm"));
    return complete ? std::optional(f) : std::nullopt;
}

// Being noreturn, this can stand alone as the failure branch: the code after a call may rely on
// the tested condition, as verifyAndUnpack does when it dereferences `f`.
[[noreturn]] void unsafe(const QString& why)
{
    throw UpdateError(UpdateError::archiveUnsafe, QStringLiteral("The update's archive is not usable: ") + why);
}

[[noreturn]] void notWritten(const QString& path)
{
    throw UpdateError(UpdateError::installFailed, QStringLiteral("The update could not be written to ") + path + u'.');
}

// Writes the data of the entry the reader stands on, so it must run after that entry's nextHeader
// call and before the next one.
void writeFile(const ArchiveFunctions& f, archive* reader, const QString& path, bool executable)
{
    QFile file(path);
    // NewOnly refuses an existing file, so a repeated name ends the unpacking and the later entry
    // never replaces the earlier.
    if (file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        unsafe(QStringLiteral("two entries name ") + QFileInfo(path).fileName() + u'.');
    char buffer[65536];
    la_ssize_t read = 0;
    // readData gives the bytes read, 0 at the entry's end and a negative value on failure. An
    // entry of 150000 bytes arrives as 65536, 65536 and 18928.
    while ((read = f.readData(reader, buffer, sizeof buffer)) > 0) {
        if (file.write(buffer, read) != read)
            notWritten(path);
    }
    if (read < 0)
        unsafe(QStringLiteral("an entry is cut short."));
    // The mode becomes 0755 or 0644. Of the archive's own permission bits only the executable one
    // has an effect.
    file.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther
                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther);
}

void unpack(const ArchiveFunctions& f, QByteArrayView bytes, const QString& folder)
{
    // The deleter frees the reader on every way out, including the throws below.
    const std::unique_ptr<archive, decltype(f.readFree)> reader(f.readNew(), f.readFree);
    // Only the xz filter and the tar format are enabled, so other kinds of archive are not
    // recognised. The reader works on `bytes` in place, which must therefore outlive it.
    if (!reader || f.supportXz(reader.get()) != ARCHIVE_OK || f.supportTar(reader.get()) != ARCHIVE_OK
        || f.openMemory(reader.get(), bytes.data(), std::size_t(bytes.size())) != ARCHIVE_OK)
        unsafe(QStringLiteral("it is not a .tar.xz archive."));
    const QDir root(folder);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // Even a libarchive warning ends this loop. Only ARCHIVE_EOF then counts as a complete read,
    // and any other status is reported as damage.
    while ((status = f.nextHeader(reader.get(), &entry)) == ARCHIVE_OK) {
        // A null name turns into an empty string, which safeEntryPath refuses.
        const auto relative = safeEntryPath(QString::fromUtf8(f.pathname(entry)));
        if (!relative)
            unsafe(QStringLiteral("an entry's path leads outside its folder."));
        const QString path = root.filePath(*relative);
        const auto type = f.filetype(entry);
        if (type == AE_IFDIR) {
            if (!root.mkpath(*relative))
                notWritten(path);
        } else if (type == AE_IFREG) {
            // A tar file may list a file without listing its folder first. For "bin/keldra" this
            // makes "bin"; for a top-level file the path is ".", which already exists.
            if (!root.mkpath(QFileInfo(*relative).path()))
                notWritten(path);
            writeFile(f, reader.get(), path, (f.perm(entry) & 0100) != 0);
        } else {
            // Symbolic links land here. Were they unpacked, a later entry with a clean path could
            // still be written through one to a place outside the folder.
            unsafe(QStringLiteral("it holds an entry that is neither a file nor a folder."));
        }
    }
    if (status != ARCHIVE_EOF)
        unsafe(QStringLiteral("it is damaged."));
}

} // namespace

// Works on the text alone and never looks at the disk. "./bin//keldra" splits into ".", "bin" and
// "keldra" and comes back as "bin/keldra". Any ".." is refused, even in "bin/../lib", which would
// stay inside.
std::optional<QString> safeEntryPath(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return std::nullopt;
    QStringList kept;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            kept << part;
    }
    // Names such as "./", common for a tar file's top folder, leave no parts; "." stands for the
    // folder itself.
    if (kept.isEmpty())
        return QStringLiteral(".");
    return kept.join(u'/');
}

void verifyAndUnpack(const QString& archivePath, const UpdateItem& item, const QByteArray& publicKey,
                     const QString& destination)
{
    QFile file(archivePath);
    // The feed parser drops items of length 0, so a file matching such an item is not empty and
    // can be mapped below.
    if (!file.open(QIODevice::ReadOnly) || file.size() != item.archiveLength)
        throw UpdateError(UpdateError::archiveLengthWrong,
                          QStringLiteral("The downloaded update is not the size the feed gives."));
    // One mapping serves the check and the unpacking, so what is unpacked is what was checked.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        throw UpdateError(UpdateError::downloadFailed, QStringLiteral("The downloaded update could not be read."));
    // Only a view of the mapping: `file` has to stay open and mapped until unpack returns.
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    if (!update_signature::verify(publicKey, bytes, item.archiveSignature))
        throw UpdateError(UpdateError::archiveSignatureInvalid,
                          QStringLiteral("The downloaded update is not signed by Keldra's key."));
    const ArchiveFunctions* f = openedOnce<ArchiveFunctions, openArchiveFunctions>();
    if (!f)
        unsafe(QStringLiteral("libarchive is missing."));
    // An existing folder is neither merged into nor replaced.
    if (QFileInfo::exists(destination))
        notWritten(destination);
    // Remains of an interrupted run must go first, or writeFile would take them for duplicate
    // entries. A destination ending in "200" is staged in "200.unpacking" beside it, which lets a
    // plain rename finish the work.
    QDir staging(destination + QStringLiteral(".unpacking"));
    staging.removeRecursively();
    if (!QDir().mkpath(staging.path()))
        notWritten(staging.path());
    try {
        unpack(*f, bytes, staging.path());
    } catch (...) {
        staging.removeRecursively();
        throw;
    }
    if (!QDir().rename(staging.path(), destination)) {
        staging.removeRecursively();
        notWritten(destination);
    }
}

} // namespace keldra::update_archive
