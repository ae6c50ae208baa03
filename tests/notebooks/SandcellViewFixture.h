#pragma once

// A service launched on the doubles, with a setup store of its own, for the notebook's status,
// run gate and attachment views.

#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellService.h"

#include "SandcellDouble.h"
#include "ScreenshotPage.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace keldra::test {

class SandcellViewFixture : public ::testing::Test {
protected:
    using Provisioner = sandcell::RuntimeProvisioner;

    SandcellViewFixture() { service.setSetupStore(store); }

    void launch()
    {
        SandcellRuntime runtime;
        useSandcellDoubles(runtime, provisioner, host);
        runtime.makeRunLoop = [](sandcell::NotebookRunLoop::Parameters) { return std::make_shared<DoubleRunLoop>(); };
        runtime.setupPackages = [](std::shared_ptr<sandcell::KernelChannel>, std::vector<QString>, bool)
            -> QCoro::Task<std::optional<sandcell::SetupPackages::Report>> { co_return std::nullopt; };
        service.setRuntime(std::move(runtime));
        service.launch();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The notebook's Python running, started with the current setup.
    void running(const QString& id)
    {
        service.setSetup(Provisioner::Ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}});
        service.setRunningNotebooks({id});
        service.setStartedSetups({{id, store.setup()}});
    }

    // Both pictures of the widget, each drawn and the two apart.
    static LightAndDark screenshots(QWidget& widget, const QString& name)
    {
        LightAndDark shots = screenshotsLightAndDark(widget, name);
        EXPECT_TRUE(drawnInLightAndDark(shots)) << name.toStdString();
        return shots;
    }

    NotebookSetupStore store;
    SandcellService service;
    std::shared_ptr<DoubleProvisioner> provisioner = std::make_shared<DoubleProvisioner>();
    std::shared_ptr<DoubleHost> host = std::make_shared<DoubleHost>();
};

} // namespace keldra::test
