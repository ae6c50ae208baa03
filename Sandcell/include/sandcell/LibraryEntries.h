#pragma once

#include "sandcell/ContainerizationKernelHost.h"
#include "sandcell/KernelRunLoop.h"
#include "sandcell/NotebookFolders.h"
#include "sandcell/NotebookRunAPI.h"
#include "sandcell/NotebookVM.h"
#include "sandcell/RuntimeLayout.h"
#include "sandcell/RuntimeManifest.h"
#include "sandcell/RuntimeProvisioner.h"
#include "sandcell/SetupPackages.h"
#include "sandcell/VerifiedDownloader.h"

namespace sandcell {

// What the library offers a program that opens it (dlopen) where it first needs it rather than
// linking it: one table, exported under libraryEntriesSymbol and found with dlsym. Each entry is
// the function of that name, or makes what the program would otherwise construct itself.
struct LibraryEntries {
    decltype(&NotebookVM::sandboxProblem) sandboxProblem;
    decltype(&NotebookVM::launcher) launcher;
    decltype(&KernelRunLoop::make) makeRunLoop;
    decltype(&RuntimeLayout::standard) standardLayout;
    decltype(&SetupPackages::run) setupPackages;
    decltype(&NotebookFolders::defaultFolders) defaultFolders;
    decltype(&NotebookFolders::isValidId) isValidId;
    // NotebookFolders(root).folder(notebookId).
    QString (*folder)(const QString& root, const QString& notebookId);
    decltype(&RuntimeManifest::load) loadManifest;
    decltype(&RuntimeProvisioner::availableBytes) availableBytes;
    decltype(&RuntimeProvisioner::make) makeProvisioner;
    std::shared_ptr<RuntimePreparing> (*makePreparer)();
    // A downloader on a session of its own.
    VerifiedDownloader (*makeDownloader)();
    decltype(&ContainerizationKernelHost::standard) standardHost;
    decltype(&RunClaim::decode) decodeClaim;
    QByteArray (*encodeExecution)(const ExecutionReport& execution);
};

inline constexpr char libraryEntriesSymbol[] = "sandcell_library_entries";

} // namespace sandcell
