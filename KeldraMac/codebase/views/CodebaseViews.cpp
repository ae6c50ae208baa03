#include "codebase/views/CodebaseViews.h"

#include "codebase/CodebaseDesignController.h"
#include "codebase/views/CodebaseStepSection.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "codebase/views/OpenPanelPicker.h"
#include "codebase/views/RemoteWorkerPicker.h"
#include "core/Clock.h"
#include "packets/views/PacketReaderHost.h"

namespace keldra::CodebaseViews {

void install(CodebaseDesignController& controller, QWidget* window)
{
    controller.setPicker(std::make_unique<OpenPanelPicker>(window));
    CodebaseDesignCapability::ViewFactory factory;
    factory.stepSection = [&controller](CodebaseDesignCapability&, const CodebaseStepContext& context, QWidget* parent) {
        return static_cast<QWidget*>(new CodebaseStepSection(controller, context, parent));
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
        return static_cast<QWidget*>(new PacketReaderHost(assetID, revision, classic, fetcher, nullptr, Clock::system()));
    };
    designs.setViewFactory(std::move(factory));
}

} // namespace keldra::CodebaseViews
