/*
 * Wires the codebase views into the objects that ask for them, through a factory of two callbacks:
 * one makes a step's row, the other wraps a packet document around its classic widget. install()
 * serves the local controller and installRemote() the remote designs, with a worker picker and a
 * reader instead. The callbacks hold the controller or the designs by reference and run later, so
 * those objects must outlive the factory's use.
 */
#include "codebase/views/CodebaseViews.h"

#include "codebase/CodebaseDesignController.h"
#include "codebase/views/CodebaseStepSection.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "codebase/views/OpenPanelPicker.h"
#include "codebase/views/RemoteWorkerPicker.h"
#include "core/Clock.h"
#include "packets/APIPacketFetcher.h"
#include "packets/BundledCLIPacketRoot.h"
#include "packets/BundledCLIPacketTool.h"
#include "packets/views/PacketDocumentHost.h"
#include "packets/views/PacketReaderHost.h"

#include <QDir>

namespace keldra::CodebaseViews {

namespace {

// Gathers the services one document needs. The fetcher, the resolver and the connections lookup
// are set in all cases; the pusher and the searcher stay empty unless the tool is found.
PacketDocumentHost* makePacketDocument(CodebaseDesignController& controller, const QString& assetID,
                                       const QString& revision, QWidget* classic,
                                       const std::function<std::optional<QString>()>& currentAccount)
{
    PacketToolSetup tool = PacketToolSetup::installed();
    // The account is looked up at each call, not once here, so a document left open follows an
    // account switch.
    tool.account = [currentAccount]() -> QCoro::Task<std::optional<QString>> { co_return currentAccount(); };
    PacketDocumentHost::Services services;
    services.fetcher = std::make_shared<APIPacketFetcher>(controller.packetClient());
    services.resolver = std::make_shared<BundledCLIPacketRoot>(tool.locate);
    // Reads the store when asked, so folders connected after the document opened are included.
    services.connections = [&controller] { return controller.store().connections(); };
    // Without the tool nothing is pushed and pull requests are not searched.
    if (tool.locate()) {
        services.pusher = std::make_shared<BundledCLIPacketPusher>(tool);
        services.searcher = std::make_shared<BundledCLIPacketPullRequests>(
            tool, [] { return BundledCLIPacketPullRequests::defaultCodexPath(QDir::homePath()); });
    }
    return new PacketDocumentHost(assetID, revision, classic, std::move(services), Clock::system());
}

} // namespace

void install(CodebaseDesignController& controller, QWidget* window,
             std::function<std::optional<QString>()> currentAccount)
{
    controller.setPicker(std::make_unique<OpenPanelPicker>(window));
    CodebaseDesignCapability::ViewFactory factory;
    factory.stepSection = [&controller](CodebaseDesignCapability&, const CodebaseStepContext& context, QWidget* parent) {
        return static_cast<QWidget*>(new CodebaseStepSection(controller, context, parent));
    };
    factory.packetDocument = [&controller, currentAccount](CodebaseDesignCapability&, const QString& assetID,
                                                           const QString& revision, QWidget* classic) {
        // Without a packet client nothing could be fetched, so the classic widget is returned as
        // it came. The check is made per document, not at install time.
        return controller.packetClient()
            ? static_cast<QWidget*>(makePacketDocument(controller, assetID, revision, classic, currentAccount))
            : classic;
    };
    controller.setViewFactory(std::move(factory));
}

void installRemote(RemoteCodebaseDesigns& designs, std::shared_ptr<PacketFetching> fetcher)
{
    CodebaseDesignCapability::ViewFactory factory;
    factory.stepSection = [&designs](CodebaseDesignCapability&, const CodebaseStepContext& context, QWidget* parent) {
        return static_cast<QWidget*>(new RemoteWorkerPicker(designs, context, Clock::system(), parent));
    };
    factory.packetDocument = [fetcher](CodebaseDesignCapability&, const QString& assetID, const QString& revision,
                                       QWidget* classic) {
        // The fetcher is shared by the readers this callback makes, and the callback's copy keeps
        // it alive between them.
        return static_cast<QWidget*>(new PacketReaderHost(assetID, revision, classic, fetcher, nullptr, Clock::system()));
    };
    designs.setViewFactory(std::move(factory));
}

} // namespace keldra::CodebaseViews
