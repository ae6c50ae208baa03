#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppStorageRoots;
class LocalWork;

// The kinds of file the import menu offers, in menu order.
enum class ImportMenuChoice { audio, notes, transcript, document, notebook };

// Imports of files into the account. For now it keeps the bound account and the connections the
// application model gives it; choosing files and opening an import are asked of the views through
// signals. Main thread only.
class ImportCoordinator : public QObject {
    Q_OBJECT

public:
    ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent = nullptr);

    // The backend client uploads go through; none until the program has started.
    std::function<std::shared_ptr<APIClient>()> api;
    std::function<void()> ensureMainWindow;
    std::function<void(QString memoryId, QString title)> openMemory;
    std::function<void()> requestNotificationPermission;

    const std::optional<QString>& accountKey() const { return accountKey_; }
    void setAccount(QString key);
    void deactivate();

    void choose(ImportMenuChoice choice);
    // Reloads the account's import list; there is none to load yet.
    QCoro::Task<void> reloadImports();
    void openImport(QString importId);

signals:
    void accountKeyChanged();
    void chooseRequested(keldra::ImportMenuChoice choice);
    void openImportRequested(const QString& importId);

private:
    const AppStorageRoots& storage_;
    LocalWork& localWork_;
    std::optional<QString> accountKey_;
};

} // namespace keldra
