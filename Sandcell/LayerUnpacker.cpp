/*
 * Unpacks image layers into one folder, entry by entry: the name is checked and split, its parent
 * folder is opened, whatever stands in the way is removed, and the new entry is made and
 * remembered. Entries are made relative to an open folder descriptor, not by full path, so links
 * on disk cannot redirect them. The set of names made in the current layer ties the steps
 * together, because whiteouts consult it to spare them. Layers must be applied lowest first, since
 * each one edits what is already on disk. A failure throws and leaves the folder partly unpacked.
 */
#include "LayerUnpacker.h"

#include "ArchiveLibrary.h"
#include "CacheFolders.h"
#include "sandcell/ContainerizationPreparer.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace sandcell {

namespace {

using PrepareError = ContainerizationPreparer::PrepareError;

const ArchiveLibrary& libarchive()
{
    return ArchiveLibrary::get();
}

constexpr std::string_view whiteoutPrefix = ".wh.";
constexpr std::string_view opaqueWhiteout = ".wh..wh..opq";
// Deeper folders below an opaque one are not walked, so a layer cannot exhaust the descriptors.
constexpr int maxOpaqueDepth = 64;

[[noreturn]] void refuseLayerEntry(std::string_view name, const char* why)
{
    throw PrepareError("An image layer holds " + std::string(why) + ": \"" + std::string(name.substr(0, 200)) + "\".");
}

// Reads errno, so it must be called straight after the call that failed, before another can
// overwrite the reason.
[[noreturn]] void failLayerEntry(std::string_view name)
{
    throw PrepareError("An image layer's entry \"" + std::string(name.substr(0, 200))
                       + "\" could not be written: " + std::strerror(errno) + ".");
}

// The components of a path, "" and "." dropped.
std::vector<std::string_view> layerPathComponents(std::string_view path)
{
    std::vector<std::string_view> components;
    // "a//./b/" gives "a" and "b". The views point into the caller's text, which must outlive
    // them.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty() && component != ".")
            components.push_back(component);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return components;
}

// A path inside the folder: never absolute, never "..".
std::optional<std::vector<std::string_view>> insideLayerPath(std::string_view path)
{
    if (path.starts_with('/'))
        return std::nullopt;
    std::vector<std::string_view> components = layerPathComponents(path);
    for (const std::string_view component : components) {
        if (component == "..")
            return std::nullopt;
    }
    return components;
}

// The target a link at that depth gets, or none when it would point outside the folder. Absolute
// targets name places in the image's own root and become relative to the link; relative ones may
// climb only at their start and no higher than the folder.
std::optional<std::string> insideLinkTarget(std::string_view target, std::size_t depth)
{
    if (target.empty())
        return std::nullopt;
    const bool absolute = target.starts_with('/');
    const std::vector<std::string_view> components = layerPathComponents(target);
    std::size_t climbs = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i] != "..")
            continue;
        // Leading ".." keep i and climbs equal: "../../lib" counts to 2, while "a/../b" meets ".."
        // at 1 with climbs still 0 and is refused. An absolute target may hold none at all.
        if (absolute || i != climbs)
            return std::nullopt;
        ++climbs;
    }
    // A relative target is kept as written. For a link at "usr/bin/x" the depth is 2, so two
    // climbs reach the folder itself and a third is refused.
    if (!absolute)
        return climbs <= depth ? std::optional<std::string>(target) : std::nullopt;
    // One ".." for each folder above the link, then the target: "/lib/a" at depth 2 becomes
    // "../../lib/a". The target "/" at depth 0 leaves nothing, which becomes ".".
    std::string relative;
    for (std::size_t i = 0; i < depth; ++i)
        relative += i == 0 ? ".." : "/..";
    for (const std::string_view component : components)
        relative.append(relative.empty() ? "" : "/").append(component);
    return relative.empty() ? std::string(".") : relative;
}

std::string layerArchiveError(archive* reader)
{
    const char* text = libarchive().errorString(reader);
    return text != nullptr ? text : "unknown error";
}

const char* layerEntryText(const char* utf8, const char* local)
{
    return utf8 != nullptr ? utf8 : local;
}

void writeLayerBytes(int fd, const char* bytes, std::size_t size, off_t offset, std::string_view name)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            failLayerEntry(name);
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
}

timespec layerEntryTimes(archive_entry* entry)
{
    if (!libarchive().mtimeIsSet(entry))
        return {0, UTIME_OMIT};
    return {libarchive().mtime(entry), libarchive().mtimeNanoseconds(entry)};
}

} // namespace

LayerUnpacker::LayerUnpacker(const QString& folder, quint64 capacity)
    : root_(::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)), capacity_(capacity)
{
    if (!root_.isOpen())
        throw PrepareError("The folder to unpack into cannot be opened: " + std::string(std::strerror(errno)) + ".");
}

void LayerUnpacker::apply(const QString& layerPath)
{
    const std::unique_ptr<archive, int (*)(archive*)> reader(libarchive().readNew(), libarchive().readFree);
    libarchive().supportAllFilters(reader.get());
    libarchive().supportTar(reader.get());
    if (libarchive().openFile(reader.get(), layerPath.toUtf8().constData(), 1 << 16) != ARCHIVE_OK)
        throw PrepareError("An image layer cannot be read: " + layerArchiveError(reader.get()) + ".");
    // Starts afresh for each layer, so that entries of the layer before count as lower ones.
    // written_ is not reset, which makes the capacity a limit on all layers together. Dropping the
    // parent also clears one left by an apply() that threw.
    madeInLayer_.clear();
    forgetParent();
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = libarchive().nextHeader(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw PrepareError("An image layer is damaged: " + layerArchiveError(reader.get()) + ".");
        applyEntry(reader.get(), entry);
    }
    forgetParent();
}

void LayerUnpacker::applyEntry(archive* reader, archive_entry* entry)
{
    const char* rawName = layerEntryText(libarchive().pathnameUTF8(entry), libarchive().pathname(entry));
    if (rawName == nullptr)
        throw PrepareError("An image layer holds an entry without a readable name.");
    const std::string_view name(rawName);
    const auto components = insideLayerPath(name);
    if (!components)
        refuseLayerEntry(name, "a path outside its folder");
    // The folder itself, listed as "./", already exists; its mode and times are not taken over.
    if (components->empty())
        return;
    // "./usr/lib/a" gives the parents "usr" and "lib", the name "a" and the key "usr/lib/a", so
    // different spellings of a path share one key.
    EntryPath path{{components->begin(), components->end() - 1}, std::string(components->back()), {}};
    for (const std::string& parent : path.parents)
        path.key.append(parent).append("/");
    path.key.append(path.name);
    // The descriptor belongs to the cache and lasts until another parent is looked up or the cache
    // is forgotten. This runs before the whiteout test, so a whiteout too makes its missing parent
    // folders.
    const int parent = parentFolder(path);
    if (path.name.starts_with(whiteoutPrefix)) {
        applyWhiteout(parent, path);
        return;
    }
    const mode_t type = libarchive().filetype(entry);
    // Tested before the type, since a hard link entry can also report the type of the file it
    // links to.
    const bool isHardLink = libarchive().hardlink(entry) != nullptr || libarchive().hardlinkUTF8(entry) != nullptr;
    clearForEntry(parent, path, !isHardLink && type == AE_IFDIR);
    if (isHardLink) {
        linkHard(entry, parent, path);
    } else if (type == AE_IFREG) {
        writeFile(reader, entry, parent, path);
    } else if (type == AE_IFDIR) {
        // An existing folder is fine, as clearForEntry() left it on purpose to merge with. The
        // mode is set separately because mkdirat() is subject to the umask and changes nothing on
        // an existing folder; 0555 ends as 0755.
        if (::mkdirat(parent, path.name.c_str(), 0700) != 0 && errno != EEXIST)
            failLayerEntry(name);
        // Folders stay writable and searchable by their owner, so later layers and clean-up work.
        if (::fchmodat(parent, path.name.c_str(), (libarchive().perm(entry) & 01777) | 0700, 0) != 0)
            failLayerEntry(name);
    } else if (type == AE_IFLNK) {
        const char* target = layerEntryText(libarchive().symlinkUTF8(entry), libarchive().symlink(entry));
        const auto inside = insideLinkTarget(target == nullptr ? "" : target, path.parents.size());
        if (!inside)
            refuseLayerEntry(name, "a link pointing outside its folder");
        if (::symlinkat(inside->c_str(), parent, path.name.c_str()) != 0)
            failLayerEntry(name);
        const timespec times[2] = {{0, UTIME_OMIT}, layerEntryTimes(entry)};
        ::utimensat(parent, path.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    } else if (type == AE_IFIFO) {
        if (::mkfifoat(parent, path.name.c_str(), libarchive().perm(entry) & 0777) != 0)
            failLayerEntry(name);
    } else {
        refuseLayerEntry(name, "a device node or another special file");
    }
    madeInLayer_.insert(path.key);
}

void LayerUnpacker::applyWhiteout(int parent, const EntryPath& path)
{
    const std::string folderKey = path.key.substr(0, path.key.size() - path.name.size());
    // Must be tested first: it begins with the ordinary prefix as well and would otherwise be read
    // as hiding ".wh..opq".
    if (path.name == opaqueWhiteout) {
        hideLowerEntries(parent, folderKey, 0);
        return;
    }
    const std::string hidden = path.name.substr(whiteoutPrefix.size());
    if (hidden.empty() || hidden == "." || hidden == "..")
        refuseLayerEntry(path.key, "a whiteout of no name");
    // "usr/.wh.a" removes "usr/a" unless this layer made it, so the order of the two entries in
    // the layer does not matter.
    if (!madeInLayer_.contains(folderKey + hidden))
        CacheFolders::removeEntry(parent, QByteArray::fromStdString(hidden));
}

// Below an opaque folder only this layer's entries stay, however deep.
void LayerUnpacker::hideLowerEntries(int folder, const std::string& folderKey, int depth)
{
    // Works wherever the opaque marker stands in the layer: entries made before it are in the set
    // and stay, later ones are written after the clearing.
    for (const CacheFolders::Entry& child : CacheFolders::list(folder)) {
        const std::string key = folderKey + child.name.toStdString();
        if (!madeInLayer_.contains(key)) {
            CacheFolders::removeEntry(folder, child.name);
            continue;
        }
        // A folder of this layer may still hold lower entries, so it is searched too. Files and
        // links fail to open as folders and are left as they are.
        const Descriptor below(::openat(folder, child.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (below.isOpen() && depth < maxOpaqueDepth)
            hideLowerEntries(below.get(), key + "/", depth + 1);
    }
}

// What a lower layer left at the name goes, except a folder that a folder replaces.
void LayerUnpacker::clearForEntry(int parent, const EntryPath& path, bool isFolder)
{
    struct stat status {};
    if (::fstatat(parent, path.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    // Keeping the folder keeps the lower layers' entries in it, which this layer adds to.
    if (isFolder && S_ISDIR(status.st_mode))
        return;
    CacheFolders::removeEntry(parent, QByteArray::fromStdString(path.name));
}

void LayerUnpacker::writeFile(archive* reader, archive_entry* entry, int parent, const EntryPath& path)
{
    const la_int64_t size = libarchive().size(entry);
    // Written as a subtraction so that no sum can overflow; written_ never exceeds capacity_, so
    // the difference cannot wrap either. With capacity 100 and 70 written, 30 passes and 31 is
    // refused. The declared size is charged before any byte lands, and removed files give nothing
    // back.
    if (size < 0 || static_cast<quint64>(size) > capacity_ - written_)
        throw PrepareError("The image unpacks to more than its capacity of " + std::to_string(capacity_) + " bytes.");
    written_ += static_cast<quint64>(size);
    // O_EXCL demands a free name, which clearForEntry() has provided. The file stays private at
    // 0600 until its final mode is set.
    const Descriptor file(::openat(parent, path.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        failLayerEntry(path.key);
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = libarchive().dataBlock(reader, &block, &length, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw PrepareError("An image layer is damaged: " + layerArchiveError(reader) + ".");
        if (offset < 0 || offset + static_cast<la_int64_t>(length) > size)
            refuseLayerEntry(path.key, "a file longer than it says");
        // Blocks carry offsets, so a sparse file's gaps are skipped and read as zeros; ftruncate()
        // below supplies a gap at the end.
        writeLayerBytes(file.get(), static_cast<const char*>(block), length, offset, path.key);
    }
    // Set last, since writing data would change the modification time again.
    const timespec times[2] = {{0, UTIME_OMIT}, layerEntryTimes(entry)};
    // Set-user and set-group bits are dropped: the files are the user's own.
    if (::ftruncate(file.get(), size) != 0 || ::fchmod(file.get(), libarchive().perm(entry) & 0777) != 0
        || ::futimens(file.get(), times) != 0)
        failLayerEntry(path.key);
}

void LayerUnpacker::linkHard(archive_entry* entry, int parent, const EntryPath& path)
{
    // applyEntry() calls this only with at least one of the two texts present, so the view never
    // gets null.
    const std::string_view target(layerEntryText(libarchive().hardlinkUTF8(entry), libarchive().hardlink(entry)));
    const auto components = insideLayerPath(target);
    if (!components || components->empty())
        refuseLayerEntry(path.key, "a hard link pointing outside its folder");
    // Nothing is created for the target: it must already be on disk, from this layer or a lower
    // one. A link adds nothing to written_.
    const Descriptor targetFolder = walk({components->begin(), components->end() - 1}, false);
    const std::string targetName(components->back());
    // Only files: a linked symbolic link would keep its target at another depth and could point out.
    struct stat status {};
    if (targetFolder.isOpen() && ::fstatat(targetFolder.get(), targetName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISREG(status.st_mode))
        refuseLayerEntry(path.key, "a hard link to something other than a file");
    if (!targetFolder.isOpen() || ::linkat(targetFolder.get(), targetName.c_str(), parent, path.name.c_str(), 0) != 0)
        failLayerEntry(path.key);
}

int LayerUnpacker::parentFolder(const EntryPath& path)
{
    const std::string key = path.key.substr(0, path.key.size() - path.name.size());
    // The key alone is not enough: entries directly in the root have an empty parent key, and so
    // has a forgotten cache.
    if (!cachedParent_.isOpen() || key != cachedParentKey_) {
        cachedParent_ = walk(path.parents, true);
        if (!cachedParent_.isOpen())
            failLayerEntry(path.key);
        cachedParentKey_ = key;
    }
    return cachedParent_.get();
}

// The folder at those components below the root, each opened without following a link; when
// asked, missing folders are made (a layer need not list the folders above its files).
Descriptor LayerUnpacker::walk(const std::vector<std::string>& parents, bool create)
{
    Descriptor folder(::dup(root_.get()));
    std::string key;
    for (const std::string& component : parents) {
        key.append(component).append("/");
        // Opened one component at a time because O_NOFOLLOW guards only the last component;
        // opening a whole path would follow links on the way.
        Descriptor next(::openat(folder.get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen() && errno == ENOENT && create && ::mkdirat(folder.get(), component.c_str(), 0755) == 0)
            next = Descriptor(::openat(folder.get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A folder holding an entry of this layer is this layer's too, listed or not.
        if (next.isOpen() && create)
            madeInLayer_.insert(key.substr(0, key.size() - 1));
        if (!next.isOpen() && (errno == ELOOP || errno == ENOTDIR))
            refuseLayerEntry(std::string_view(key).substr(0, key.size() - 1), "a path through a link or a file");
        if (!next.isOpen())
            return next;
        folder = std::move(next);
    }
    return folder;
}

void LayerUnpacker::forgetParent()
{
    cachedParent_ = Descriptor();
    cachedParentKey_.clear();
}

} // namespace sandcell
