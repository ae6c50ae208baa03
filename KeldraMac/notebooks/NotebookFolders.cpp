#include "notebooks/NotebookFolders.h"

#include "platform/FileManager.h"
#include "platform/SandcellLibrary.h"

#include <sandcell/LibraryEntries.h>

#include <cerrno>

namespace keldra {

NotebookFolders NotebookFolders::defaultFolders()
{
    return {requiredSandcellLibrary().defaultFolders().root};
}

bool NotebookFolders::isValidId(const QString& notebookId)
{
    return requiredSandcellLibrary().isValidId(notebookId);
}

// The sandbox's own layout, with the program's file error for an id that cannot be a folder name.
QString NotebookFolders::folder(const QString& notebookId) const
{
    if (!isValidId(notebookId))
        throw FileSystemError(FileSystemError::Operation::name, EINVAL, QString());
    return requiredSandcellLibrary().folder(root, notebookId);
}

QString NotebookFolders::work(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("work/");
}

} // namespace keldra
