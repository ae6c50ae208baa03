/*
 * Holds the current notebook setup in memory together with the account scope that decides its
 * file. Loading and clearing replace both without writing, while the add, rename and remove
 * methods go through change(), which edits a copy, and changed(), which stores it, announces it
 * and saves it. An edit that throws therefore leaves memory and file untouched. Without a scope,
 * edits still take effect in memory but nothing reaches the disk.
 */
#include "notebooks/NotebookSetupStore.h"

#include "core/AppStorageRoots.h"
#include "core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace keldra {

NotebookSetupStore& NotebookSetupStore::shared()
{
    // Allocated once and not deleted, so the object outlives the destruction of other statics at
    // exit.
    static NotebookSetupStore* store = new NotebookSetupStore;
    return *store;
}

void NotebookSetupStore::setSetup(NotebookSetup setup)
{
    // An equal setup emits nothing. This path neither saves nor emits sharedFoldersChanged, which
    // come from changed() alone.
    if (setup == setup_)
        return;
    setup_ = std::move(setup);
    emit setupChanged();
}

void NotebookSetupStore::setScope(std::optional<CodebaseServiceScope> scope)
{
    if (scope == scope_)
        return;
    scope_ = std::move(scope);
    emit scopeChanged();
}

QString NotebookSetupStore::setupFileURL(const CodebaseServiceScope& scope)
{
    return AppStorageRoots::shared().applicationSupport + QStringLiteral("notebook-setup/") + scope.identifier()
        + QStringLiteral(".json");
}

void NotebookSetupStore::load(const CodebaseServiceScope& scope)
{
    // The scope goes first, so a scopeChanged listener still sees the previous setup until
    // setSetup runs below.
    setScope(scope);
    QFile file(setupFileURL(scope));
    std::optional<NotebookSetup> read;
    if (file.open(QIODevice::ReadOnly))
        read = NotebookSetup::fromJSON(file.readAll());
    setSetup(read.value_or(NotebookSetup{}));
}

void NotebookSetupStore::clear()
{
    setScope(std::nullopt);
    setSetup(NotebookSetup{});
}

void NotebookSetupStore::save() const
{
    if (!scope_)
        return;
    const QString path = setupFileURL(*scope_);
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly))
        return;
    const QByteArray bytes = setup_.toJSON();
    // QSaveFile replaces the real file at commit. After a short write the commit is skipped, and
    // the old file keeps its contents.
    if (file.write(bytes) == bytes.size())
        file.commit();
}

// `before` is the stored setup itself: everything is compared before it is replaced.
void NotebookSetupStore::changed(const NotebookSetup& before, NotebookSetup after, bool always)
{
    // Both comparisons must come before the move into setup_, because `before` refers to setup_
    // and would afterwards show the new value.
    const bool differs = after != before;
    if (!always && !differs)
        return;
    const bool foldersChanged = after.folders != before.folders;
    setup_ = std::move(after);
    if (differs)
        emit setupChanged();
    // Runs after setupChanged, so listeners of that signal may run before the file holds the new
    // setup; with `always` set, an unchanged setup is written again too.
    save();
    if (foldersChanged)
        emit sharedFoldersChanged();
}

template <class Change>
auto NotebookSetupStore::change(Change change, bool always)
{
    // The edit works on this copy. If it throws, changed() is not reached and setup_ stays as it
    // was.
    NotebookSetup after = setup_;
    if constexpr (std::is_void_v<decltype(change(after))>) {
        change(after);
        changed(setup_, std::move(after), always);
    } else {
        // The result is taken before the copy is moved away, then returned once the change is
        // stored. The void branch exists because a void result cannot be held in a variable.
        auto result = change(after);
        changed(setup_, std::move(after), always);
        return result;
    }
}

NotebookSetup::Folder NotebookSetupStore::addFolder(const QString& pickedPath)
{
    return change([&](NotebookSetup& s) { return s.addFolder(pickedPath); });
}

std::optional<QString> NotebookSetupStore::renameFolder(const QUuid& id, const QString& text)
{
    // An unknown id ends here with no result, no save and no signal. It also ensures the folder
    // exists before the edit looks it up by id.
    const auto folder = std::find_if(setup_.folders.begin(), setup_.folders.end(), [&](const auto& f) { return f.id == id; });
    if (folder == setup_.folders.end())
        return std::nullopt;
    return change(
        [&](NotebookSetup& s) {
            s.renameFolder(id, text);
            // Reads the name back from the edited copy, so the caller gets the name as stored,
            // which may differ from the text passed in.
            return std::optional<QString>(
                std::find_if(s.folders.begin(), s.folders.end(), [&](const auto& f) { return f.id == id; })->name);
        },
        true);
}

void NotebookSetupStore::removeFolder(const QUuid& id)
{
    change([&](NotebookSetup& s) { s.removeFolder(id); }, true);
}

void NotebookSetupStore::addPackage(const QString& entered)
{
    change([&](NotebookSetup& s) { s.addPackage(entered); });
}

void NotebookSetupStore::removePackage(const QString& package)
{
    change([&](NotebookSetup& s) { s.removePackage(package); }, true);
}

void NotebookSetupStore::addHost(const QString& entered)
{
    change([&](NotebookSetup& s) { s.addHost(entered); });
}

void NotebookSetupStore::removeHost(const QString& host)
{
    change([&](NotebookSetup& s) { s.removeHost(host); }, true);
}

NotebookSetup::Tunnel NotebookSetupStore::addTunnel(const QString& name, const QString& host, qint64 port, qint64 localPort)
{
    return change([&](NotebookSetup& s) { return s.addTunnel(name, host, port, localPort); });
}

void NotebookSetupStore::removeTunnel(const QUuid& id)
{
    change([&](NotebookSetup& s) { s.removeTunnel(id); }, true);
}

std::optional<QString> NotebookSetupStore::resolvedURL(const NotebookSetup::Folder& folder)
{
    return NotebookSetup::resolvedURL(folder);
}

QString NotebookSetupStore::sanitizedFolderName(const QString& text)
{
    return NotebookSetup::sanitizedFolderName(text);
}

QString NotebookSetupStore::uniqueFolderName(const QString& base, const std::optional<QUuid>& excluding) const
{
    return setup_.uniqueFolderName(base, excluding);
}

QString NotebookSetupStore::packageKey(const QString& requirement)
{
    return NotebookSetup::packageKey(requirement);
}

} // namespace keldra
