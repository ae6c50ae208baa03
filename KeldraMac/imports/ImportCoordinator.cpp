#include "imports/ImportCoordinator.h"

#include <QFileInfo>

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

QList<QUrl> ImportCoordinator::chooseFiles(std::optional<ImportMenuChoice> kind) const
{
    return openPanel ? openPanel(kind) : QList<QUrl>{};
}

void ImportCoordinator::importFiles(const QList<QUrl>& files, std::optional<ImportMenuChoice>)
{
    if (!accountKey_)
        return;
    bool added = false;
    for (const QUrl& file : files) {
        if (!file.isLocalFile())
            continue;
        items_.push_back(ImportItem::chosen(QFileInfo(file.toLocalFile()).fileName()));
        added = true;
    }
    if (added)
        emit itemsChanged();
}

void ImportCoordinator::openImport(QString importId)
{
    emit openImportRequested(importId);
}

void ImportCoordinator::setPresentedIds(QStringList ids)
{
    if (presentedIds_ == ids)
        return;
    presentedIds_ = std::move(ids);
    emit presentedIdsChanged();
}

void ImportCoordinator::setSelectedId(std::optional<QString> id)
{
    if (selectedId_ == id)
        return;
    selectedId_ = std::move(id);
    emit selectedIdChanged();
}

void ImportCoordinator::setNotice(std::optional<QString> notice)
{
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

// There are no staged or uploading imports to settle yet; closing forgets what the sheet showed.
void ImportCoordinator::sheetDidClose()
{
    setPresentedIds({});
    setSelectedId(std::nullopt);
}

QCoro::Task<void> ImportCoordinator::reloadImports()
{
    co_return;
}

} // namespace keldra
