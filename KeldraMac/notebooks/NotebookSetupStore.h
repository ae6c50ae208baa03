#pragma once

#include "codebase/CodebaseServiceScope.h"

#include <QStringList>

#include <optional>

namespace keldra {

// What a user has set up for notebooks: shared folders, packages, allowed hosts and tunnels.
struct NotebookSetup {
    QStringList folders;
    QStringList packages;
    QStringList hosts;
    QStringList tunnels;

    bool operator==(const NotebookSetup&) const = default;
    // None when the text is not a setup.
    static std::optional<NotebookSetup> fromJSON(const QByteArray& text);
};

// The notebook setup of the signed-in user, kept in one file per user and server. Main thread only.
class NotebookSetupStore {
public:
    static NotebookSetupStore& shared();
    NotebookSetupStore() = default;

    std::optional<CodebaseServiceScope> scope;
    NotebookSetup setup;

    // "<application support>/notebook-setup/<scope identifier>.json".
    static QString setupFileURL(const QString& userId, const QString& server);
    // Takes the user's scope and reads its setup; a missing or unreadable file gives an empty one.
    void load(const QString& userId, const QString& server);
    void clear();
};

} // namespace keldra
