/*
 * Exports one constant table of function pointers under a plain C name, so that code loading the
 * library needs to look up a single symbol.
 */
#include "sandcell/LibraryEntries.h"

#include "sandcell/ContainerizationPreparer.h"

namespace {

using namespace sandcell;

// Members and constructors do not fit a plain function pointer, so small wrappers like this one
// stand in for them.
QString notebookFolder(const QString& root, const QString& notebookId)
{
    return NotebookFolders(root).folder(notebookId);
}

std::shared_ptr<RuntimePreparing> makePreparer()
{
    return std::make_shared<ContainerizationPreparer>();
}

VerifiedDownloader makeDownloader()
{
    return VerifiedDownloader(VerifiedDownloader::makeSession());
}

QByteArray encodeExecution(const ExecutionReport& execution)
{
    return execution.encoded();
}

} // namespace

// Filled by position, so the order must match the members of LibraryEntries.
extern "C" __attribute__((visibility("default"))) const sandcell::LibraryEntries sandcell_library_entries{
    NotebookVM::sandboxProblem,
    NotebookVM::launcher,
    KernelRunLoop::make,
    RuntimeLayout::standard,
    SetupPackages::run,
    NotebookFolders::defaultFolders,
    NotebookFolders::isValidId,
    notebookFolder,
    RuntimeManifest::load,
    RuntimeProvisioner::availableBytes,
    RuntimeProvisioner::make,
    makePreparer,
    makeDownloader,
    ContainerizationKernelHost::standard,
    RunClaim::decode,
    encodeExecution,
};
