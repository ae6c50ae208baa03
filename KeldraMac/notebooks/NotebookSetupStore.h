#pragma once

#include "codebase/CodebaseServiceScope.h"
#include "notebooks/NotebookSetup.h"

#include <QObject>

#include <functional>
#include <optional>

namespace keldra {

// The signed-in account's notebook setup, kept in one file per account. Every change by an add,
// rename or remove is saved at once; an entry the rules refuse throws NotebookSetupError and
// changes nothing. Main thread only.
class NotebookSetupStore : public QObject {
    Q_OBJECT

public:
    static NotebookSetupStore& shared();
    NotebookSetupStore() = default;

    const NotebookSetup& setup() const { return setup_; }
    void setSetup(NotebookSetup setup);
    const std::optional<CodebaseServiceScope>& scope() const { return scope_; }
    void setScope(std::optional<CodebaseServiceScope> scope);

    // "<application support>/notebook-setup/<scope identifier>.json".
    static QString setupFileURL(const CodebaseServiceScope& scope);
    // A missing or unreadable file gives the empty setup and stays as it is.
    void load(const CodebaseServiceScope& scope);
    void clear();
    // Writes atomically, the file 0600 from its first byte and its folder 0700; a failure is
    // silent and the next change tries again. Nothing without a scope.
    void save() const;

    NotebookSetup::Folder addFolder(const QString& pickedPath);
    std::optional<QString> renameFolder(const QUuid& id, const QString& text);
    void removeFolder(const QUuid& id);
    void addPackage(const QString& entered);
    void removePackage(const QString& package);
    void addHost(const QString& entered);
    void removeHost(const QString& host);
    NotebookSetup::Tunnel addTunnel(const QString& name, const QString& host, qint64 port, qint64 localPort);
    void removeTunnel(const QUuid& id);

    static std::optional<QString> resolvedURL(const NotebookSetup::Folder& folder);
    static QString sanitizedFolderName(const QString& text);
    QString uniqueFolderName(const QString& base, const std::optional<QUuid>& excluding) const;
    static QString packageKey(const QString& requirement);

signals:
    void setupChanged();
    void scopeChanged();
    // The shared folders changed: shown notebooks' folder listings are stale.
    void sharedFoldersChanged();

private:
    // Applies the change to a copy; stores and saves it when it differs, or always when `always`.
    template <class Change>
    auto change(Change change, bool always = false);
    void changed(const NotebookSetup& before, NotebookSetup after, bool always);

    NotebookSetup setup_;
    std::optional<CodebaseServiceScope> scope_;
};

} // namespace keldra
