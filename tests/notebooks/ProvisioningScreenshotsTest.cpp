// The status line and the run gate in every state the real provisioner passes through, from a first
// setup against the runtime the stand-in serves over https to ready, and a setup that failed.

#include "devserver/DevServer.h"
#include "devserver/StandInRuntime.h"
#include "notebooks/NotebookRunGate.h"
#include "notebooks/views/NotebookRunGateExplanation.h"
#include "notebooks/views/SandcellStatus.h"
#include "sandcell/TestRuntime.h"
#include "support/RunTask.h"

#include "SandcellViewFixture.h"

#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/RuntimeProvisioner.h>

#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>

namespace keldra {
namespace {

using test::runTask;
using Provisioner = sandcell::RuntimeProvisioner;

// Drives a real provisioner against a local TLS server, keeps the states it reports in seen, and
// draws the status line and the run gate for chosen ones. setUp fills seen, distinct thins it out,
// and shoot renders one entry.
class ProvisioningScreenshotsTest : public test::SandcellViewFixture {
protected:
    QTemporaryDir data;
    QTemporaryDir home;
    // Uses data, so it must be declared after it; the server is then also destroyed before its
    // folder. SSL_CERT_FILE makes OpenSSL trust the server's own authority and has to be set
    // before setUp makes the download session.
    std::unique_ptr<devserver::DevServer> standIn = [this] {
        devserver::DevServer::Options options{std::filesystem::path(data.path().toStdString()), 0};
        options.tls = true;
        auto server = std::make_unique<devserver::DevServer>(options);
        server->start();
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(server->certificateAuthority().string()));
        return server;
    }();
    std::vector<Provisioner::State> seen;

    ~ProvisioningScreenshotsTest() override { qunsetenv("SSL_CERT_FILE"); }

    // The shipped form of the stand-in's runtime, loaded and checked as the program loads it.
    sandcell::RuntimeManifest standInManifest()
    {
        const QString path = data.filePath("runtime-manifest.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(
            devserver::publishStandInRuntime(*standIn, std::filesystem::path(SANDCELL_GUEST_DIR),
                                             sandcell::test::placeholderRoot(data.filePath("root")).toStdString())));
        file.close();
        return sandcell::RuntimeManifest::load(path);
    }
    void setUp(const QString& root)
    {
        const auto provisioner = Provisioner::make(
            standInManifest(), sandcell::RuntimeLayout{root}, std::make_shared<sandcell::ContainerizationPreparer>(),
            sandcell::VerifiedDownloader(sandcell::VerifiedDownloader::makeSession()), Provisioner::availableBytes,
            QStringLiteral("https"));
        // Registered before ensureReady so that the states before the first download are caught
        // too.
        provisioner->observe([this](Provisioner::State state) { seen.push_back(std::move(state)); });
        // A failed setup throws as well as reporting Failed; the tests read the outcome from seen,
        // so the exception is dropped.
        try {
            runTask(provisioner->ensureReady());
        } catch (const std::exception&) {
        }
    }
    // The first state of each kind and phase, in the order they came.
    std::vector<Provisioner::State> distinct() const
    {
        std::vector<Provisioner::State> shown;
        // Pairs the kind of state with its phase, or with -1 when it isn't Working, and leaves out
        // whatever else the state carries.
        const auto key = [](const Provisioner::State& state) {
            const auto* working = std::get_if<Provisioner::Working>(&state);
            return std::pair(state.index(), working ? int(working->phase) : -1);
        };
        for (const auto& state : seen) {
            // Compares only with the last state kept: downloading, downloading, verifying becomes
            // downloading, verifying, while a phase that came back later would be listed again.
            if (shown.empty() || key(shown.back()) != key(state))
                shown.push_back(state);
        }
        return shown;
    }
    void shoot(const Provisioner::State& state, const QString& name)
    {
        // Set before the widgets are built, since the gate is computed from the service's state
        // just once, when the explanation is made.
        service.setSetup(state);
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        row->addWidget(new SandcellStatus(QStringLiteral("nb"), false, &page, &service), 1, Qt::AlignTop);
        row->addWidget(new NotebookRunGateExplanation(NotebookRunGate::forState(service.pythonState(QStringLiteral("nb"))),
                                                      {}, &page),
                       0, Qt::AlignTop);
        page.resize(900, 190);
        page.show();
        screenshots(page, QStringLiteral("provisioning-") + name);
    }
};

TEST_F(ProvisioningScreenshotsTest, EveryStateOfAFirstSetup)
{
    setUp(home.filePath("Runtime"));
    const std::vector<Provisioner::State> states = distinct();
    // Has to stop the test on a mismatch, because the loop below indexes the six names by state.
    ASSERT_EQ(states.size(), 6u);
    EXPECT_TRUE(std::holds_alternative<Provisioner::NeedsSetup>(states.front()));
    EXPECT_TRUE(std::holds_alternative<Provisioner::Ready>(states.back()));
    const char* names[] = {"needs-setup", "checking", "downloading", "verifying", "preparing", "ready"};
    for (std::size_t i = 0; i < states.size(); ++i)
        shoot(states[i], QString::fromLatin1(names[i]));

    // States pile up across runs, so without this the list would mix both setups.
    seen.clear();
    devserver::Fault missing;
    missing.status = 404;
    standIn->failNext("GET", "/runtime/vmlinux", missing);
    // A fresh root, so the runtime set up above isn't found there and vmlinux has to be downloaded
    // again, which meets the 404 armed for the next GET.
    setUp(home.filePath("Other"));
    const auto* failed = std::get_if<Provisioner::Failed>(&seen.back());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "The download of vmlinux failed (HTTP 404).");
    shoot(seen.back(), QStringLiteral("failed"));
}

} // namespace
} // namespace keldra
