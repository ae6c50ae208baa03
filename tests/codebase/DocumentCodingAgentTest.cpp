/*
 * Checks what the controller reports to the backend about this computer's coding agent when a
 * document is opened. The fixture connects and authorizes one checkout and keeps its repository
 * identity; each case then refreshes a new asset id and reads the first report recorded for that
 * id. Because the id is new each time, a report from an earlier case cannot be taken for the
 * present one.
 */
#include "codebase/CodebaseFixtures.h"
#include "codebase/GroundedDesignHosting.h"
#include "core/JsonFwd.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

// An open document offered to this computer's coding agent, against the stand-in's session route:
// one connected and allowed checkout, Codex not yet looked for.
class DocumentCodingAgentTest : public CodebaseDesignControllerTest {
protected:
    // The base class goes first, as the service, folders and backend used below come from it.
    void SetUp() override
    {
        CodebaseDesignControllerTest::SetUp();
        // The locator has an empty list of places to look, so a Codex installed on the machine
        // running the test cannot change the result.
        made = std::make_unique<CodebaseDesignController>(
            *service, support.path(),
            std::make_unique<CodexLocator>(defaults, std::vector<QString>{}, &CodexLocator::isExecutableFile), nullptr,
            nullptr, makeCodingAgentSessionAPI(backend.sharedClient()));
        controller = made.get();
        controller->setScope(storeAlice);
        runTask(controller->connectFolder(checkout.path(), QStringLiteral("task-1/act-1")));
        const std::optional<CodebaseConnection> connection = controller->connection(QStringLiteral("task-1/act-1"));
        // Both the connection and its identity are optional, and the lines below dereference them.
        ASSERT_TRUE(connection && connection->repositoryIdentity);
        controller->authorize(connection->id);
        identity = *connection->repositoryIdentity;
    }

    std::vector<devserver::RecordedRequest> reports(const QString& asset)
    {
        return backend.server().requests("POST", "/api/private/mobile/assets/" + asset.toStdString() + "/coding-agent-session");
    }

    test::GitCheckout checkout;
    QString identity;
};

TEST_F(DocumentCodingAgentTest, EveryOpenDocumentIsCheckedAndReportedWhateverItsRepository)
{
    // Codex is missing in all three cases, yet the first two report the folder. The folder is thus
    // the reason given first, and codex_not_found shows only once a connected checkout matches the
    // repository.
    const struct {
        const char* name;
        std::function<std::optional<QString>()> repository;
        const char* why;
    } cases[] = {
        {"no repository", [] { return std::optional<QString>(); }, "folder_missing"},
        {"a repository no folder holds", [] { return std::optional<QString>(QStringLiteral("elsewhere/other")); },
         "folder_missing"},
        {"the connected checkout's", [this] { return std::optional<QString>(identity); }, "codex_not_found"},
    };
    // Makes sure nobody has searched yet; otherwise finding Missing later would not show that the
    // refresh did the search.
    ASSERT_TRUE(std::holds_alternative<CodexSetup::Unchecked>(controller->locator().setup().value));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString asset = QUuid::createUuid().toString(QUuid::WithoutBraces);
        controller->refreshCodingAgent(asset, c.repository());
        // The refresh returns no task to run, so the test waits for the request to arrive at the
        // server.
        ASSERT_TRUE(test::waitUntil([&] { return !reports(asset).empty(); }));
        const nlohmann::json report = nlohmann::json::parse(reports(asset).front().body);
        EXPECT_EQ(report.value("state", ""), "not_ready");
        EXPECT_EQ(report.value("why", ""), c.why);
        ASSERT_FALSE(controller->codingAgents().open().empty());
        // The newest document is last in the list, and a document without a repository is kept
        // with an empty string.
        EXPECT_EQ(controller->codingAgents().open().back(), std::pair(asset, c.repository().value_or(QString())));
        // Codex was looked for first, as it was not ready.
        EXPECT_TRUE(std::holds_alternative<CodexSetup::Missing>(controller->locator().setup().value));
    }
}

} // namespace
} // namespace keldra
