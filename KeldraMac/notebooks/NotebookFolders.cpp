#include "notebooks/NotebookFolders.h"

#include "platform/FileManager.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>

namespace keldra {

NotebookFolders NotebookFolders::defaultFolders()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return {QDir::cleanPath(base) + QStringLiteral("/Keldra/Notebooks/")};
}

bool NotebookFolders::isValidId(const QString& notebookId)
{
    if (notebookId.isEmpty() || notebookId.size() > 64)
        return false;
    for (const QChar c : notebookId) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                             || u == '_';
        if (!allowed)
            return false;
    }
    return true;
}

QString NotebookFolders::folder(const QString& notebookId) const
{
    if (!isValidId(notebookId))
        throw FileSystemError(FileSystemError::Operation::name, EINVAL, QString());
    QString path = root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + notebookId + QLatin1Char('/');
}

QString NotebookFolders::work(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("work/");
}

} // namespace keldra
