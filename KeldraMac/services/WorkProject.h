#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// The project that holds a piece of work: its root folder's path, its identity (the normalised url
// of the git remote "origin", else "device-" and the device id) and whether the root holds ".git".
struct WorkProject {
    QString root;
    QString identity;
    bool inGit = false;

    // The nearest enclosing git checkout of the folder, none up to the root.
    static std::optional<WorkProject> find(const QString& folder, const QString& deviceId);
    // The configuration text of a ".git" folder, or of the git folder a ".git" file points to.
    static std::optional<QString> gitConfig(const QString& gitEntry);
    // The url of the section [remote "origin"], possibly empty; none without one.
    static std::optional<QString> originURL(const QStringList& configLines);
    // "git@Host:Org/App.git" and "https://host/org/app/" both become "host/org/app".
    static QString identityFromRemote(const QString& remote);

    bool operator==(const WorkProject&) const = default;
};

} // namespace keldra
