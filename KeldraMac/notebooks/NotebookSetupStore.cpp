#include "NotebookSetupStore.h"

#include "core/AppStorageRoots.h"

#include <QFile>

namespace keldra {

NotebookSetupStore& NotebookSetupStore::shared()
{
    static NotebookSetupStore store;
    return store;
}

QString NotebookSetupStore::setupFileURL(const QString& userId, const QString& server)
{
    return AppStorageRoots::shared().applicationSupport + QStringLiteral("notebook-setup/")
        + CodebaseServiceScope{userId, server}.identifier() + QStringLiteral(".json");
}

void NotebookSetupStore::load(const QString& userId, const QString& server)
{
    scope = CodebaseServiceScope{userId, server};
    QFile file(setupFileURL(userId, server));
    std::optional<NotebookSetup> read;
    if (file.open(QIODevice::ReadOnly))
        read = NotebookSetup::fromJSON(file.readAll());
    setup = read.value_or(NotebookSetup{});
}

void NotebookSetupStore::clear()
{
    scope.reset();
    setup = NotebookSetup{};
}

} // namespace keldra
