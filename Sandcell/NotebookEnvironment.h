#pragma once

#include "sandcell/EnvironmentMounts.h"
#include "sandcell/NotebookFolders.h"
#include "sandcell/PreparedRuntime.h"

#include <QString>

#include <stdexcept>

namespace sandcell {

// A notebook's Python environment in its "env" folder: a venv over the system's Python and its
// packages, beside "environment.json" naming the runtime it was built for. It is built whole in
// "env.staging" and then moved in, so a notebook has a complete environment or none. Blocking:
// run it off the main thread.
struct NotebookEnvironment {
    // The venv could not be made; the text says why.
    class BuildError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static inline const QString interpreter = QStringLiteral("/usr/bin/python3");
    static inline const QString venvName = QStringLiteral("venv");

    // Reuses the environment whenever its record reads, whatever version it names and whatever
    // it holds; otherwise builds a new one with the record. Throws FileError for an invalid id,
    // std::filesystem::filesystem_error or BuildError.
    static EnvironmentMounts prepare(const NotebookFolders& folders, const QString& notebookId,
                                     const PreparedRuntime& runtime, const NotebookFolders::Environment& record);
    // Removes "env" with everything in it, when there is one. Throws FileError for an invalid id,
    // std::filesystem::filesystem_error when it cannot be removed.
    static void remove(const NotebookFolders& folders, const QString& notebookId);
};

} // namespace sandcell
