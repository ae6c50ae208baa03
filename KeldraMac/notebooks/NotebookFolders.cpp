#include "notebooks/NotebookFolders.h"

#include "platform/FileManager.h"

#include <sandcell/NotebookFolders.h>

#include <cerrno>

namespace keldra {

NotebookFolders NotebookFolders::defaultFolders()
{
    return {sandcell::NotebookFolders::defaultFolders().root};
}

bool NotebookFolders::isValidId(const QString& notebookId)
{
    return sandcell::NotebookFolders::isValidId(notebookId);
}

// The sandbox's own layout, with the program's file error for an id that cannot be a folder name.
QString NotebookFolders::folder(const QString& notebookId) const
{
    if (!isValidId(notebookId))
        throw FileSystemError(FileSystemError::Operation::name, EINVAL, QString());
    return sandcell::NotebookFolders(root).folder(notebookId);
}

QString NotebookFolders::work(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("work/");
}

} // namespace keldra
