#pragma once

#include "notebooks/NotebookFolders.h"

#include <QString>

#include <optional>

namespace keldra {

class FileManager;

// Keeps a notebook's work where its user can see it: a real folder under the visible root, named
// after the notebook's title with the id's first eight characters in brackets, and the runtime's
// own work path made a symbolic link to it. A new title moves the folder and re-points the link;
// a work path left as a real folder is emptied into the visible one. Nothing here deletes a
// visible folder or what is in it. Main thread; every step is a synchronous file operation.
struct NotebookWorkFolder {
    NotebookFolders folders;
    // Directory path.
    QString visibleRoot;
    FileManager* fileManager = nullptr;

    // The runtime's default folders and "Keldra/Notebooks/" in the home folder.
    static NotebookWorkFolder makeDefault();

    // The visible work folder (a directory path ending in "/"). Throws FileSystemError; what was
    // moved before a failure stays where it was moved.
    QString prepare(const QString& notebookId, const QString& title) const;

    static QString visibleName(const QString& title, const QString& notebookId);
    // The first entry of the visible root whose name ends in the id's suffix; a root that cannot
    // be listed has none.
    std::optional<QString> findExisting(const QString& notebookId) const;
    // There, a directory, and not itself a link.
    bool isRealDirectory(const QString& path) const;
    // Moves `source` to `destination` when it is a real directory elsewhere and nothing is at
    // the destination; otherwise the source stays where it is.
    void moveIfRealDirectory(const std::optional<QString>& source, const QString& destination) const;
    // `name` inside `folder` when free, else the first free "base n.ext" from n = 2.
    QString uniqueDestination(const QString& name, const QString& folder) const;

private:
    FileManager& files() const;
    bool anythingAt(const QString& path) const;
    void moveEntries(const QString& from, const QString& to) const;
};

} // namespace keldra
