// A connect gate followed through the browser and back: the one-time loopback address, the
// stand-in's connect page and the return address the program is opened with.

#include "ActionSurfaceFixture.h"

#include "core/Detached.h"
#include "providers/ActionGateReturns.h"
#include "providers/IntegrationActionConnector.h"
#include "providers/IntegrationService.h"
#include "support/BrowserVisit.h"
#include "support/OpenedLinks.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include <stdexcept>

namespace keldra {
namespace {

using GatePhase = ActionSurfaceViewModel::GatePhase;
using test::runTask;
using test::waitUntil;

using test::visit;
using Visit = test::BrowserVisit;

// The fixture stands in for the desktop: http addresses the program opens land in `browser`
// instead of a real browser, and the tests then request them one by one. The connector is set in
// the constructor, so it is in place before a test body calls loaded().
class ActionGateConnectTest : public test::ActionSurfaceFixture {
protected:
    ActionGateConnectTest()
    {
        // Qt keeps a plain pointer to the handler and calls its slot by name. The destructor body
        // unregisters it while `browser` is still alive, since members are destroyed only after
        // that body has run.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        connector = std::make_shared<IntegrationActionConnector>([]() -> QCoro::Task<QString> {
            co_return QString::fromLatin1(test::TestBackend::initialToken);
        });
    }
    ~ActionGateConnectTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    // Plays the browser from the opened address to the program's return address, and opens the
    // program with it.
    void followBrowser()
    {
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails in its
        // own wait.
        ASSERT_FALSE(browser.urls.empty());
        // The newest address is the one to follow, because the address of an earlier connect has
        // already been used up.
        const QUrl opened = browser.urls.back();
        // Redirects are taken by hand: the loopback address answers 302 to the connect page, and
        // that page answers 302 to the return address.
        const Visit loopback = visit(opened);
        ASSERT_EQ(loopback.status, 302);
        const Visit page = visit(loopback.location);
        ASSERT_EQ(page.status, 302);
        // The loopback address served its one visit.
        EXPECT_NE(visit(opened).error, QNetworkReply::NoError);
        // Fully encoded, so that percent escapes reach the callback as they stand in the address.
        ASSERT_TRUE(IntegrationService::handleCallback(page.location.toString(QUrl::FullyEncoded)));
    }

    test::OpenedLinks browser;
};

TEST_F(ActionGateConnectTest, AConnectGateIsPassedThroughTheBrowser)
{
    auto model = loaded("act-invite");
    // The announcer is shared by the whole process, so the model is the context object and the
    // connection ends with it. The return is captured by value because the coroutine may outlast
    // the signal's reference argument.
    QObject::connect(&ActionGateReturns::shared(), &ActionGateReturns::actionGateReturned, model.get(),
                     [surface = model.get()](const ActionGateReturn& gateReturn) {
                         detach(surface, [surface, gateReturn](Bound bound) -> QCoro::Task<void> {
                             co_await bound(surface->receiveGateReturn(gateReturn));
                         }, QStringLiteral("ActionGateConnectTest"));
                     });

    // The scripted outcome covers one connect: the second one below gets through without a new
    // script.
    backend.server().scriptGateConnect(devserver::ConnectOutcome::declined);
    runTask(model->connect());
    // connect() finishes once the address is opened; the phase then stays waiting until a return
    // arrives.
    EXPECT_EQ(model->gatePhase(), GatePhase::waiting);
    ASSERT_EQ(browser.urls.size(), 1u);
    const QUrl opened = browser.urls[0];
    EXPECT_EQ(opened.host(), QStringLiteral("127.0.0.1"));
    // The opened address carries neither token nor query. Both appear only in the request for the
    // page behind the redirect, checked at the end.
    EXPECT_FALSE(opened.toString().contains(QLatin1String(test::TestBackend::initialToken)));
    EXPECT_FALSE(opened.hasQuery());

    followBrowser();
    ASSERT_TRUE(waitUntil([&] { return model->gatePhase() == GatePhase::declined; }));
    // Declining leaves the gate up, so connect() can be called again on the same model.
    EXPECT_EQ(model->view()->surface, ActionSurfaceKind::gate);

    runTask(model->connect());
    followBrowser();
    ASSERT_TRUE(waitUntil([&] { return model->gatePhase() == GatePhase::idle && model->view()->surface == ActionSurfaceKind::preview; }));
    EXPECT_FALSE(model->notice());
    EXPECT_TRUE(model->isCalendarInvitation());

    const auto pages = backend.server().requests("GET", "/calendar/redirect/google");
    // One page request for each followBrowser(). The repeated visit to the spent loopback address
    // fails before it gets as far as the page.
    ASSERT_EQ(pages.size(), 2u);
    // The items in their order, the scope addresses as they are written.
    EXPECT_EQ(pages[0].query, "scopes=https://www.googleapis.com/auth/calendar.events&mobile=1&scheme=ai.keldraapp.mac"
                              "&access_token=token-initial&resume=task-demo-actions:act-invite");
    // The raw string above fixes order and escaping; these lookups check that a query parser finds
    // the same values.
    const QUrlQuery query(QString::fromStdString(pages[0].query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded),
              QStringLiteral("https://www.googleapis.com/auth/calendar.events"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("resume")), QStringLiteral("task-demo-actions:act-invite"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scheme")), QStringLiteral("ai.keldraapp.mac"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mobile")), QStringLiteral("1"));
}

// Each case has a single flaw. The last pairs a well-formed two-piece token with no scopes, so
// only the empty list can make it fail.
TEST_F(ActionGateConnectTest, NothingIsOpenedForABadResumeTokenOrNoScopes)
{
    const std::vector<QString> scopes{QStringLiteral("https://www.googleapis.com/auth/calendar.events")};
    const std::vector<std::pair<QString, std::vector<QString>>> cases = {
        {QStringLiteral("task:action:extra"), scopes},
        {QStringLiteral("task_1"), scopes},
        {QString(), scopes},
        {QStringLiteral("task:action"), {}},
    };
    for (const auto& [resume, asked] : cases) {
        SCOPED_TRACE(resume.toStdString());
        EXPECT_EQ(IntegrationService::openActionConnect(QStringLiteral("token"), asked, resume),
                  ActionGateReturn::Status::failed);
    }
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception comes
    // out when the task is awaited. connect() turns it into a failed status.
    IntegrationActionConnector signedOut([]() -> QCoro::Task<QString> {
        throw std::runtime_error("no account");
        co_return QString();
    });
    EXPECT_EQ(runTask(signedOut.connect(scopes, QStringLiteral("task:action"))), ActionGateReturn::Status::failed);
    // Checked after all the cases and the signed-out connector, so none of them may have opened an
    // address.
    EXPECT_TRUE(browser.urls.empty());

    // A stand-in page that is refused never reaches the program.
    const auto page = IntegrationService::actionGateConnectURL(QStringLiteral("not-a-token"), scopes, QStringLiteral("task-demo-actions"));
    ASSERT_TRUE(page);
    EXPECT_EQ(visit(*page).status, 401);
}

} // namespace
} // namespace keldra
