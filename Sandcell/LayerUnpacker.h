#pragma once

#include "Descriptor.h"

#include <QString>

#include <QtGlobal>
#include <string>
#include <unordered_set>
#include <vector>

struct archive;
struct archive_entry;

namespace sandcell {

// Applies image layers (tar, compressed or not) one above the other into a folder, with their
// whiteouts. Nothing it writes can land outside the folder: entry paths that are absolute or
// climb with "..", and paths through links, are refused; every link points inside (absolute
// link targets are made relative to the folder); device nodes are refused; set-id bits are
// dropped and folders stay writable by their owner. Throws ContainerizationPreparer::PrepareError.
class LayerUnpacker {
public:
    // The folder must exist and be empty; the layers together may write at most capacity bytes.
    LayerUnpacker(const QString& folder, quint64 capacity);

    void apply(const QString& layerPath);

private:
    struct EntryPath {
        std::vector<std::string> parents;
        std::string name;
        std::string key;
    };

    Descriptor root_;
    quint64 capacity_;
    quint64 written_ = 0;
    // Paths this layer made: whiteouts hide only what lower layers left.
    std::unordered_set<std::string> madeInLayer_;
    std::string cachedParentKey_;
    Descriptor cachedParent_;

    void applyEntry(archive* reader, archive_entry* entry);
    void applyWhiteout(int parent, const EntryPath& path);
    void hideLowerEntries(int folder, const std::string& folderKey, int depth);
    void clearForEntry(int parent, const EntryPath& path, bool isFolder);
    void writeFile(archive* reader, archive_entry* entry, int parent, const EntryPath& path);
    void linkHard(archive_entry* entry, int parent, const EntryPath& path);
    int parentFolder(const EntryPath& path);
    Descriptor walk(const std::vector<std::string>& parents, bool create);
    void forgetParent();
};

} // namespace sandcell
