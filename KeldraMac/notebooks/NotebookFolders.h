#pragma once

#include <QString>

namespace keldra {

// The notebook runtime's private folders, one per notebook under `root`, as the sandbox lays them
// out. Only computes paths.
struct NotebookFolders {
    // Directory paths end in "/".
    QString root;

    // Under the user's data folder: "Keldra/Notebooks/".
    static NotebookFolders defaultFolders();

    // root + id + "/". Throws FileSystemError (an invalid name) unless the id has 1 to 64
    // characters, each an ASCII letter or digit, "-" or "_": the id becomes a path component.
    QString folder(const QString& notebookId) const;
    // folder(id) + "work/", with the same check.
    QString work(const QString& notebookId) const;

    static bool isValidId(const QString& notebookId);

    bool operator==(const NotebookFolders&) const = default;
};

} // namespace keldra
