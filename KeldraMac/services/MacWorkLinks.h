#pragma once

#include "api/models/WorkReport.h"
#include "services/WorkProject.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class Defaults;

// Links between the user's local work (OpenSpec changes, Markdown checklists) and their Threads.
// Main thread only; the stored links live in the user's defaults, one list per account.
namespace MacWorkLinks {

// One stored link; the bookmark is a FileBookmark's data.
struct Entry {
    QString key;
    QString workItemId;
    QString threadId;
    QByteArray bookmark;
    QString projectRoot;
    QString identity;
    bool inGit = false;
    bool operator==(const Entry&) const = default;
};

// The account's stored links in stored order; a missing or undecodable list reads as empty.
std::vector<Entry> entries(const QString& accountKey, const Defaults& defaults);
void save(const std::vector<Entry>& entries, const QString& accountKey, Defaults& defaults);

// Asks the user for the folder of the project that holds the item, starting at the guess; none
// when cancelled. Empty: nobody is asked and the guess stands.
using ProjectQuestion = std::function<QCoro::Task<std::optional<QString>>(QString guess, QString item)>;

// Links the local folder or file at `path` to the Thread and returns the work's title. Throws
// WorkLinkError when the item cannot be read as work, the client's error when the call fails;
// in both cases nothing is stored.
QCoro::Task<QString> link(QString path, QString threadId, std::shared_ptr<APIClient> api, QString accountKey,
                          Defaults& defaults, ProjectQuestion ask = {});
// Removes the work item's link on the backend, then every stored entry of it. Throws the call's
// error, leaving the store as it was.
QCoro::Task<void> unlink(QString workItemId, std::shared_ptr<APIClient> api, QString accountKey,
                         Defaults& defaults);

// Reads every linked folder again, off the main thread, and reports them in one call; drops the
// links that no longer read under their key or that the backend no longer links. A failed call
// leaves the store as it was. Never throws.
QCoro::Task<void> sync(std::shared_ptr<APIClient> api, QString accountKey, Defaults& defaults);
// The report of a stored link read again, none when its folder is gone or now reads as other work.
std::optional<WorkReport> reread(const Entry& entry);

// The project of a dropped item: its nearest enclosing git checkout, else one found from a project
// folder chosen before, else the one the user names once (remembered when it holds the item), else
// the guess with this device's identity.
QCoro::Task<WorkProject> project(QString path, Defaults& defaults, ProjectQuestion ask);
// Where the question starts: the folder above the item's "openspec" folder, else the item when it
// is a folder, else its folder.
QString projectGuess(const QString& path);
// The remembered project folders that still resolve, in stored order.
std::vector<QString> projectBookmarks(const Defaults& defaults);
void rememberProject(const QString& folder, Defaults& defaults);
// The question's words for an item.
QString projectQuestionMessage(const QString& path);

// Reading work from disk: synchronous, reads only.
WorkReport readReport(const QString& path, const WorkProject& project);
std::optional<QString> openSpecRoot(const QString& path);
QString relativePath(const QString& path, const QString& root);
QString workKey(const WorkProject& project, const QString& source, const QString& relative, const QString& path);
QString digest(const QStringList& texts);
QString clip(const QString& text, int limit);

} // namespace MacWorkLinks

} // namespace keldra
