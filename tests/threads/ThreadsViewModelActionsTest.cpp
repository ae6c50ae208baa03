#include "ThreadsListFixture.h"

#include "support/ScriptedReply.h"
#include "support/SentRequest.h"

#include <QRegularExpression>

#include <functional>
#include <set>

using namespace keldra;
using namespace keldra::test;

namespace {

// Spelled out here and compared whole with actionError, so a change of wording in the model has to
// be made here too.
const QString archiveFailed = QStringLiteral("Couldn't archive the Thread. Check your connection and try again.");
const QString updateFailed = QStringLiteral("Couldn't update the Thread. Check your connection and try again.");

using ThreadListActionsTest = ThreadsListFixture;

TEST_F(ThreadListActionsTest, ArchiveRemovesAtOnceWritesTheRowAndUndoesOnRefusal)
{
    struct Case {
        const char* name;
        QString id;
        // Empty means the server answers by its own rules, which can still be a refusal, as for
        // the id with dot segments.
        std::optional<int> refusal; // the stand-in's scripted status
        bool kept;                  // the archive holds after the server's answer
    };
    const Case cases[] = {
        {"accepted", "thr-seed-0000", std::nullopt, true},
        {"id holding a slash reaches its own route", "thr-seed/slash", std::nullopt, true},
        {"refused", "thr-seed-0001", 500, false},
        // Sent as one segment it names no Thread: refused, and it never reaches the asset.
        {"dot segments stay inside the id", "x/../../assets/A1", std::nullopt, false},
    };
    // UTC to the second with a closing Z and no fraction, such as 2025-01-01T00:00:00Z.
    const QRegularExpression internetDate(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log and the error last from one case to the next, so both are cleared for
        // the checks below to speak of this case alone.
        backend.server().clearRequests();
        model.setActionError(std::nullopt);
        addThread(c.id);
        // The id goes in unchanged, slashes and dots included; a request whose path had been
        // collapsed would not match.
        const std::string path = threadsPath + c.id.toStdString();
        // The answer waits, so that the row is read before a refusal can undo the archive.
        devserver::Fault answer = c.refusal ? scriptedReply(*c.refusal, R"({"message":"no"})") : devserver::Fault{};
        answer.delay = std::chrono::milliseconds(300);
        // Set for accepted cases too: a Fault without a scripted status only delays the server's
        // own answer.
        backend.server().failNext("DELETE", path, answer);

        // The task has run as far as its wait for the server when this returns, so the Thread is
        // off the list and deletedAt is written before runTask.
        QCoro::Task<void> archiving = model.archive(c.id);
        EXPECT_EQ(listed(c.id), nullptr);
        // A missing value becomes an empty string, which the pattern rejects, so an unwritten row
        // fails here as well.
        EXPECT_TRUE(internetDate.match(column(c.id, "deletedAt").value_or(QString())).hasMatch());
        runTask(std::move(archiving));

        expectOneRequest(backend.server().requests(), "DELETE", path, "", "");
        // A refusal sets deletedAt back to NULL; an accepted archive leaves it.
        EXPECT_EQ(column(c.id, "deletedAt").has_value(), c.kept);
        EXPECT_EQ(model.actionError(), c.kept ? std::nullopt : std::optional(archiveFailed));
        EXPECT_EQ(listed(c.id), nullptr) << "the observation, not the action, brings a refused Thread back";
    }
}

TEST_F(ThreadListActionsTest, WithoutClientArchiveStaysLocalAndMovesSendNothing)
{
    addThread("thr-seed-0000", ThreadListSection::action);
    // Without a client the archive still writes the row, and the move ends without an error.
    model.setApiClient(nullptr);
    runTask(model.archive("thr-seed-0000"));
    runTask(model.moveThread("thr-seed-0000", ThreadListSection::resolved, ThreadMove::resolved));
    EXPECT_TRUE(column("thr-seed-0000", "deletedAt").has_value());

    model.setApiClient(client());
    // The client is back, so it is the unlisted id alone that keeps this from being sent. The
    // empty log below covers the whole test.
    runTask(model.resolveThread("not-listed", ThreadListSection::resolved));
    EXPECT_TRUE(backend.server().requests().empty());
    EXPECT_EQ(model.actionError(), std::nullopt);
}

TEST_F(ThreadListActionsTest, SectionMovesShowAtOnceThenTakeTheServersSectionOrGoBack)
{
    using Section = ThreadListSection;
    using Action = std::function<QCoro::Task<void>(ThreadsViewModel&, QString, std::optional<Section>)>;
    // These wrappers give the move, resolve and unresolve calls one signature, so that a single
    // table can run them all.
    const Action later = [](ThreadsViewModel& m, QString id, std::optional<Section> o) {
        return m.moveThread(std::move(id), o, ThreadMove::later);
    };
    const Action dismiss = [](ThreadsViewModel& m, QString id, std::optional<Section> o) {
        return m.moveThread(std::move(id), o, ThreadMove::dismissed);
    };
    const Action resolve = [](ThreadsViewModel& m, QString id, std::optional<Section> o) {
        return m.resolveThread(std::move(id), o);
    };
    const Action unresolve = [](ThreadsViewModel& m, QString id, std::optional<Section> o) {
        return m.unresolveThread(std::move(id), o);
    };
    struct Case {
        const char* name;
        QString id;
        Action action;
        // Method and path ending in one string, split at the space: "PUT /user-state" gives "PUT"
        // and "/user-state".
        std::string route;
        Section before;
        // Empty when nothing is to show early; the Thread then stays in its old section until the
        // answer comes.
        std::optional<Section> optimistic;
        bool refused;
        Section after;
    };
    // In the second case the dismissal shows resolved at first, but the server answers other, and
    // that is what list and table must end with.
    const Case cases[] = {
        {"do later", "thr-seed-0002", later, "PUT /user-state", Section::other, Section::action, false, Section::action},
        {"server wins over the optimistic section", "thr-seed-0003", dismiss, "PUT /user-state", Section::action,
         Section::resolved, false, Section::other},
        {"resolve", "thr-seed-0004", resolve, "POST /resolve", Section::action, std::nullopt, false, Section::resolved},
        {"refused move goes back", "thr-seed-0005", later, "PUT /user-state", Section::resolved, Section::action, true,
         Section::resolved},
        {"refused unresolve writes the unchanged section", "thr-seed-0006", unresolve, "DELETE /resolve",
         Section::resolved, std::nullopt, true, Section::resolved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setActionError(std::nullopt);
        addThread(c.id, c.before);
        const std::string method = c.route.substr(0, c.route.find(' '));
        const std::string path = threadsPath + c.id.toStdString() + c.route.substr(c.route.find(' ') + 1);
        if (c.refused)
            backend.server().failNext(method, path, scriptedReply(503, "{}"));
        backend.server().clearRequests();

        QCoro::Task<void> moving = c.action(model, c.id, c.optimistic);
        // Looked up anew each time, because a change publishes another list and an earlier pointer
        // would still show the old section.
        EXPECT_EQ(listed(c.id)->section, c.optimistic.value_or(c.before));
        runTask(std::move(moving));

        ASSERT_EQ(backend.server().requests(method, path).size(), 1u);
        EXPECT_EQ(listed(c.id)->section, c.after);
        // The table has to agree with the list after a refusal too, or the next read of the table
        // would bring the abandoned section back.
        EXPECT_EQ(column(c.id, "listSection"), thread_list_section::toRaw(c.after));
        EXPECT_EQ(model.actionError(), c.refused ? std::optional(updateFailed) : std::nullopt);
    }
}

TEST_F(ThreadListActionsTest, CancelledRequestsAreNeitherUndoneNorReported)
{
    addThread("thr-seed-0000");
    addThread("thr-seed-0001", ThreadListSection::other);
    // Set before the actions, so both requests end as cancelled and not as refused.
    cancelRequests();

    runTask(model.archive("thr-seed-0000"));
    runTask(model.moveThread("thr-seed-0001", ThreadListSection::action, ThreadMove::later));

    // A refusal would have cleared this. A cancelled request says nothing about what the server
    // decided, so the local change stands.
    EXPECT_TRUE(column("thr-seed-0000", "deletedAt").has_value());
    EXPECT_EQ(listed("thr-seed-0001")->section, ThreadListSection::action);
    EXPECT_EQ(column("thr-seed-0001", "listSection"), "action");
    EXPECT_EQ(model.actionError(), std::nullopt);
}

// Views keep pointers into the list they were given: each change publishes a new list and leaves
// the shared one as it was.
TEST_F(ThreadListActionsTest, ChangesPublishANewListAndLeaveTheSharedOneAsItWas)
{
    const QString id = "thr-seed-0007";
    addThread(id);
    // The changes run one after another on the same Thread, so each has to alter something the
    // earlier ones left alone, or the "front differs" check would fail.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"favourite", [&] { model.toggleFavorite(id); }},
        {"workspace", [&] { model.setWorkspace(QStringLiteral("ws-1"), id); }},
        {"section", [&] { model.setArchived(ThreadListSection::resolved, id, false); }},
    };
    for (const auto& [name, change] : changes) {
        // Holding the shared pointer keeps the old list alive after the model has moved on to a
        // new one.
        const std::shared_ptr<const std::vector<ThreadTrack>> shared = model.sharedThreads();
        // A copy, not a reference: an edit made in place would change both sides of the last
        // comparison and go unseen.
        const ThreadTrack before = shared->front();
        change();
        EXPECT_NE(model.sharedThreads(), shared) << name;
        EXPECT_NE(model.threads().front(), before) << name;
        EXPECT_EQ(shared->front(), before) << name;
    }
}

TEST_F(ThreadListActionsTest, FavouriteWorkspaceAndRenameChangeAtOnceAndIgnoreTheServer)
{
    const QString id = "thr-seed-0007";
    addThread(id);
    model.setWorkspace(QStringLiteral("ws-1"), id);
    const std::string path = threadsPath + id.toStdString();
    // Only the next favourite request gets the 500. The flag must stay set all the same, and no
    // error may be reported.
    backend.server().failNext("PUT", path + "/favorite", scriptedReply(500, "{}"));

    model.toggleFavorite(id);
    EXPECT_TRUE(listed(id)->isFavorite);
    // The table follows through the writer, which a long sync write may hold.
    ASSERT_TRUE(waitUntil([&] { return column(id, "isFavorite") == "1" && column(id, "workspaceId") == "ws-1"; }));
    // The second round takes back the first, once the table is known to have held the first
    // values.
    model.toggleFavorite(id);
    model.setWorkspace(std::nullopt, id);
    // An empty name is passed on as it is, while the rename of an unlisted id sends nothing.
    model.rename(id, QString());
    model.rename("not-listed", "Ignored");

    EXPECT_FALSE(listed(id)->isFavorite);
    EXPECT_EQ(listed(id)->workspaceId, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return column(id, "isFavorite") == "0" && !column(id, "workspaceId"); }));
    // Five in all: two favourites, two workspace changes and one rename.
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests().size() == 5; }));
    // The requests are not awaited one by one, so they may arrive in any order. A multiset ignores
    // the order but still notices a body sent twice.
    std::multiset<std::string> favourites;
    for (const auto& request : backend.server().requests("PUT", path + "/favorite"))
        favourites.insert(request.body);
    EXPECT_EQ(favourites, (std::multiset<std::string>{R"({"isFavorite":true})", R"({"isFavorite":false})"}));
    const auto workspaces = backend.server().requests("PATCH", "/api/private/threads/" + id.toStdString());
    std::multiset<std::string> workspaceBodies;
    for (const auto& request : workspaces)
        workspaceBodies.insert(request.body);
    // Clearing the workspace sends an empty object: the field is left out, not sent as null.
    EXPECT_EQ(workspaceBodies, (std::multiset<std::string>{R"({"workspaceId":"ws-1"})", "{}"}));
    const auto renames = backend.server().requests("PUT", path);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].body, R"({"subject":""})");
    EXPECT_EQ(model.actionError(), std::nullopt);
}

TEST_F(ThreadListActionsTest, LocalOnlyChangesWriteTheTableWithoutTheServer)
{
    addThread("kept", ThreadListSection::other);
    addThread("filed", ThreadListSection::action);
    // Written past the model: "kept" is marked deleted in the table, and "unlisted" exists there
    // without the model having added it.
    runTask(database->dbQueue()->writeAsync([](SQLite::Database& db) {
        db.exec("UPDATE thread SET deletedAt = '2025-01-01T00:00:00Z' WHERE id = 'kept'");
        db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('unlisted', 'S', 'c', 'u')");
    }));

    model.restoreLocally("kept");
    // Removes the row itself instead of setting deletedAt, and does not need the Thread to be
    // listed.
    model.deleteLocally("unlisted");
    // With true, one call both files the Thread under the section and marks it deleted, which
    // takes it off the list.
    model.setArchived(ThreadListSection::resolved, "filed", true);

    // Read without waiting, so these local writes must be finished when the calls return, unlike
    // the favourite and workspace writes above.
    EXPECT_EQ(column("kept", "deletedAt"), std::nullopt);
    EXPECT_NE(listed("kept"), nullptr);
    EXPECT_EQ(column("unlisted", "id"), std::nullopt);
    EXPECT_EQ(listed("filed"), nullptr);
    EXPECT_EQ(column("filed", "listSection"), "resolved");
    EXPECT_TRUE(column("filed", "deletedAt").has_value());

    // Works on a Thread that has already left the list: false clears deletedAt and still writes
    // the new section.
    model.setArchived(ThreadListSection::other, "filed", false);
    EXPECT_EQ(column("filed", "deletedAt"), std::nullopt);
    EXPECT_EQ(column("filed", "listSection"), "other");
    EXPECT_TRUE(backend.server().requests().empty());
}

} // namespace
