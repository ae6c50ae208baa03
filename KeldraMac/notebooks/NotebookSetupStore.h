#pragma once

#include "codebase/CodebaseServiceScope.h"
#include "notebooks/NotebookSetup.h"

#include <optional>

namespace keldra {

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
