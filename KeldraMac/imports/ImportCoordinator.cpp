#include "imports/ImportCoordinator.h"

namespace keldra {

ImportCoordinator::ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent)
    : QObject(parent)
    , storage_(storage)
    , localWork_(localWork)
{
}

void ImportCoordinator::setAccount(QString key)
{
    if (accountKey_ == key)
        return;
    accountKey_ = std::move(key);
    emit accountKeyChanged();
}

void ImportCoordinator::deactivate()
{
    if (!accountKey_)
        return;
    accountKey_.reset();
    emit accountKeyChanged();
}

void ImportCoordinator::choose(ImportMenuChoice choice)
{
    emit chooseRequested(choice);
}

void ImportCoordinator::openImport(QString importId)
{
    emit openImportRequested(importId);
}

QCoro::Task<void> ImportCoordinator::reloadImports()
{
    co_return;
}

} // namespace keldra
