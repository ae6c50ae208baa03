/*
 * Runs the linking of local work to a Thread from end to end: real files in a temporary folder, a
 * TestBackend and a Defaults file of the test's own. The controller reads dropped URLs, links them
 * on the backend, stores an entry per link and has the Thread model reload, so tests compare the
 * notice, the model's response and the stored entries. The sync tests start from such stored
 * entries and check which survive a reply. The last tests cover how a project folder is found,
 * asked for and remembered. Most steps are coroutines that runTask() drives to their end.
 */
#include "api/models/WorkDevice.h"
#include "core/Defaults.h"
#include "services/MacWorkLinks.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadWorkLinkController.h"
#include "threads/views/ThreadWorkDropOverlay.h"
#include "threads/views/ThreadWorkDropTarget.h"
#include "threads/views/WorkProjectQuestion.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QDropEvent>
#include <QCoroSignal>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace keldra;
using namespace keldra::test;

namespace {

// The thread model() opens unless told otherwise. Links to it are accepted, unlike those to
// "thr-unknown" further down.
constexpr char seededThread[] = "thr-seed-0000";
const QString accountKey = QStringLiteral("account-1");

// Creates missing parent folders and replaces an existing file. The QFile closes on return, so the
// text is on disk before the code under test reads it.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Wraps the wait for one signal in a Task that runTask() can drive. Only an emission after the
// wait has begun counts; an earlier one is missed.
template <class Signal>
QCoro::Task<void> signalled(const ThreadWorkLinkController* controller, Signal signal)
{
    co_await qCoro(controller, signal);
}

class ThreadWorkLinkControllerTest : public ::testing::Test {
protected:
    // The change folder has one of two tasks done, and plan.md takes its title, "Launch plan",
    // from its heading. No .git folder exists under app or notes at first, so work there is
    // identified by device rather than by a remote.
    ThreadWorkLinkControllerTest()
    {
        backend.server().seedDemoShapes("demo-user");
        writeFile(path("app/openspec/changes/add-search/proposal.md"), "## Why\nSearch is slow.\n");
        writeFile(path("app/openspec/changes/add-search/tasks.md"), "- [x] 1.1 Index\n- [ ] 1.2 Query\n");
        writeFile(path("notes/plan.md"), "# Launch plan\n\n- [x] Book the room\n- [ ] Invite\n");
        writeFile(path("notes/readme.txt"), "Not work.\n");
    }

    QString path(const QString& relative) const { return files.path() + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // The model is loaded before it is returned, so tests can read lastResponse() and take
    // loadGeneration() as a baseline at once.
    std::unique_ptr<ThreadDetailViewModel> model(const QString& threadId = QString::fromLatin1(seededThread))
    {
        auto made = std::make_unique<ThreadDetailViewModel>(
            threadId, ThreadDetailViewModel::Shell{}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
        runTask(made->load(true));
        return made;
    }

    // The controller receives a bare pointer to the model, which stays the test's own. One test
    // relies on this to destroy the model first.
    std::unique_ptr<ThreadWorkLinkController> controller(ThreadDetailViewModel& thread)
    {
        return std::make_unique<ThreadWorkLinkController>(
            &thread, backend.sharedClient(), [] { return std::optional(accountKey); }, defaults);
    }

    // A missing response or a response without work gives an empty list, the same as a Thread with
    // nothing linked.
    static std::vector<QString> linkedTitles(const ThreadDetailViewModel& thread)
    {
        std::vector<QString> titles;
        if (thread.lastResponse() && thread.lastResponse()->work) {
            for (const auto& item : thread.lastResponse()->work->linked)
                titles.push_back(item.title);
        }
        return titles;
    }

    TestBackend backend;
    // Must stay above defaults: members are initialised in declaration order, and the path of the
    // defaults file is built from this folder.
    QTemporaryDir files;
    Defaults defaults{files.path() + QStringLiteral("/defaults.json")};
};

TEST_F(ThreadWorkLinkControllerTest, LinksADroppedChangeAndChecklistAndReloadsTheThread)
{
    const auto thread = model();
    const auto links = controller(*thread);
    int linkingChanges = 0;
    QObject::connect(links.get(), &ThreadWorkLinkController::isLinkingChanged, [&] { ++linkingChanges; });

    runTask(links->linkUrls({url("app/openspec/changes/add-search"), url("notes/plan.md")}));

    ASSERT_TRUE(links->workNotice());
    EXPECT_EQ(*links->workNotice(),
              (ThreadWorkLinkController::WorkNotice{
                  QStringLiteral("Linked add-search, Launch plan. Keldra follows its progress from your files."), false}));
    // One change to true and one back to false for the whole pass, not a pair for each of the two
    // URLs.
    EXPECT_EQ(linkingChanges, 2);
    EXPECT_FALSE(links->isLinking());
    const auto titles = linkedTitles(*thread);
    EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("add-search")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("Launch plan")), titles.end());

    // Entries come back in the order the URLs were given: the change first, the checklist second.
    const auto stored = MacWorkLinks::entries(accountKey, defaults);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored[0].key.startsWith(QStringLiteral("openspec:device-")));
    // The root is the folder that holds openspec, two levels above changes/add-search's parent
    // chain end, not the change folder itself.
    EXPECT_EQ(stored[0].projectRoot, path("app"));
    EXPECT_TRUE(stored[1].key.startsWith(QStringLiteral("checklist:device-")));
    for (const auto& entry : stored) {
        EXPECT_EQ(entry.threadId, QString::fromLatin1(seededThread));
        EXPECT_FALSE(entry.workItemId.isEmpty());
        EXPECT_TRUE(entry.bookmark.contains("\"inode\""));
    }

    // The same folder again keeps one entry under its key.
    runTask(links->linkUrls({url("app/openspec/changes/add-search/")}));
    // The trailing slash must not lead to another key, or a third entry would appear here.
    EXPECT_EQ(MacWorkLinks::entries(accountKey, defaults).size(), 2u);
}

TEST_F(ThreadWorkLinkControllerTest, AFailedItemShowsItsErrorWhileTheOthersAreLinked)
{
    writeFile(path("busy/openspec/changes/a/tasks.md"), "- [ ] a\n");
    writeFile(path("busy/openspec/changes/b/tasks.md"), "- [ ] b\n");
    // This change has a proposal but no tasks.md and still counts towards the 4 in the notice,
    // which names the first three and cuts the rest.
    writeFile(path("busy/openspec/changes/c/proposal.md"), "## Why\nc\n");
    writeFile(path("busy/openspec/changes/d/tasks.md"), "- [ ] d\n");
    const struct {
        const char* name;
        QUrl dropped;
        QString notice;
    } cases[] = {
        {"not on this computer", QUrl(QStringLiteral("https://example.com/plan.md")),
         ThreadWorkLinkController::notLocalText},
        {"not Markdown", url("notes/readme.txt"),
         QStringLiteral("Only a Markdown checklist or an OpenSpec change can be linked.")},
        {"several changes", url("busy"),
         QStringLiteral("This project has 4 OpenSpec changes (a, b, c…). Drop the change's own folder.")},
        {"gone", url("notes/gone.md"), QStringLiteral("Keldra couldn't read gone.md.")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The cases share one Defaults. Without this, the entry for plan.md left by the case
        // before would satisfy the count of 1 even if this pass stored nothing.
        defaults.remove(QStringLiteral("macWorkLinks|") + accountKey);
        const auto thread = model();
        const auto links = controller(*thread);
        // The failing item comes first, so finding plan.md linked shows that the pass goes on
        // after a failure.
        runTask(links->linkUrls({item.dropped, url("notes/plan.md")}));
        ASSERT_TRUE(links->workNotice());
        // When a pass has both, the error text takes the notice and the success is not mentioned.
        EXPECT_EQ(*links->workNotice(), (ThreadWorkLinkController::WorkNotice{item.notice, true}));
        const auto titles = linkedTitles(*thread);
        EXPECT_NE(std::find(titles.begin(), titles.end(), QStringLiteral("Launch plan")), titles.end());
        EXPECT_EQ(MacWorkLinks::entries(accountKey, defaults).size(), 1u);
    }
}

TEST_F(ThreadWorkLinkControllerTest, ALinkTheBackendRefusesIsAnErrorNoticeAndStoresNothing)
{
    const auto thread = model(QStringLiteral("thr-unknown"));
    const auto links = controller(*thread);
    // Taken after the load inside model(), so an equal value later means that the refused link
    // caused no reload.
    const int loads = thread->loadGeneration();
    runTask(links->linkUrls({url("notes/plan.md")}));
    ASSERT_TRUE(links->workNotice());
    EXPECT_TRUE(links->workNotice()->isError);
    EXPECT_FALSE(links->workNotice()->text.isEmpty());
    EXPECT_EQ(thread->loadGeneration(), loads);
    EXPECT_TRUE(MacWorkLinks::entries(accountKey, defaults).empty());
}

TEST_F(ThreadWorkLinkControllerTest, UnlinkRemovesTheItemAndAFailedUnlinkKeepsIt)
{
    const auto thread = model();
    const auto links = controller(*thread);
    runTask(links->linkUrls({url("app/openspec/changes/add-search")}));
    // This refers into the model's current response, which a successful unlink replaces. The item
    // is therefore copied below before unlink() runs, and neither this reference nor the iterator
    // is used after it.
    const auto& linked = thread->lastResponse()->work->linked;
    const auto found = std::find_if(linked.begin(), linked.end(),
                                    [](const auto& item) { return item.title == QStringLiteral("add-search"); });
    ASSERT_NE(found, linked.end());
    const APIThreadWork::Linked item = *found;

    runTask(links->unlink(item));
    EXPECT_EQ(*links->workNotice(),
              (ThreadWorkLinkController::WorkNotice{
                  QStringLiteral("Unlinked add-search. What it already recorded stays on the timeline."), false}));
    const auto titles = linkedTitles(*thread);
    EXPECT_EQ(std::find(titles.begin(), titles.end(), QStringLiteral("add-search")), titles.end());
    // Unlinking removes the stored entry as well as the backend's link, so a later sync would not
    // report it again.
    EXPECT_TRUE(MacWorkLinks::entries(accountKey, defaults).empty());

    // The backend no longer knows the link: the failure shows and nothing reloads.
    const int loads = thread->loadGeneration();
    runTask(links->unlink(item));
    ASSERT_TRUE(links->workNotice());
    EXPECT_TRUE(links->workNotice()->isError);
    EXPECT_EQ(thread->loadGeneration(), loads);

    // The notice stays until it is dismissed or replaced, even when it is an error.
    links->dismissWorkNotice();
    EXPECT_FALSE(links->workNotice());
}

TEST_F(ThreadWorkLinkControllerTest, AWorkItemIdStaysOnePathSegment)
{
    const auto thread = model();
    const auto links = controller(*thread);
    // The first id has slashes and may still be sent, provided they stay inside its segment. The
    // second is nothing but a step to the parent folder, so it must be refused before any request.
    const struct {
        const char* id;
        bool sent;
    } cases[] = {{"work-1/../../threads", true}, {"..", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.id);
        runTask(links->unlink({.id = QString::fromUtf8(item.id), .title = QStringLiteral("Plan")}));
        ASSERT_TRUE(links->workNotice());
        EXPECT_TRUE(links->workNotice()->isError);
        // Refused before sending: no server sentence, the fallback.
        EXPECT_EQ(links->workNotice()->text == QStringLiteral("Couldn't unlink Plan. Try again."), !item.sent);
    }
}

// The tab may drop its model while a link is in flight: the pass ends without reloading it.
TEST_F(ThreadWorkLinkControllerTest, AModelDroppedMidLinkIsNotReloaded)
{
    auto thread = model();
    const auto links = controller(*thread);
    // The task runs up to its first wait as soon as it is called, so linking is already under way
    // when the model is destroyed two lines on.
    auto linking = links->linkUrls({url("notes/plan.md")});
    EXPECT_TRUE(links->isLinking());
    thread.reset();
    runTask(std::move(linking));
    ASSERT_TRUE(links->workNotice());
    EXPECT_FALSE(links->workNotice()->isError);
    EXPECT_FALSE(links->isLinking());
    // Only the reload is skipped: the link itself still completes and its entry is stored.
    EXPECT_EQ(MacWorkLinks::entries(accountKey, defaults).size(), 1u);
}

// With no account key, both calls end silently. There is no error notice, because nothing was
// attempted.
TEST_F(ThreadWorkLinkControllerTest, WithoutASignedInAccountNothingHappens)
{
    const auto thread = model();
    ThreadWorkLinkController links(thread.get(), backend.sharedClient(), [] { return std::optional<QString>(); },
                                   defaults);
    runTask(links.linkUrls({url("notes/plan.md")}));
    runTask(links.unlink({.id = QStringLiteral("work-1"), .title = QStringLiteral("Plan")}));
    EXPECT_FALSE(links.workNotice());
    EXPECT_FALSE(links.isLinking());
}

TEST_F(ThreadWorkLinkControllerTest, AFileDroppedOnTheScreenIsLinked)
{
    const auto thread = model();
    const auto links = controller(*thread);
    QWidget screen;
    screen.resize(400, 300);
    const auto* target = ThreadWorkDropTarget::install(&screen, links.get());
    // The events below keep only a pointer to this object, so it has to live until both have been
    // delivered.
    QMimeData mime;
    mime.setUrls({url("notes/plan.md")});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers synchronously, so the effects can be checked on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(&screen, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(links->isDropTargeted());
    EXPECT_FALSE(target->overlay()->isHidden());
    EXPECT_EQ(target->overlay()->geometry(), screen.rect());

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop ends the hover and starts the link in the same step. The overlay stays up across
    // that change because linking is now the reason to show it.
    EXPECT_FALSE(links->isDropTargeted());
    EXPECT_TRUE(links->isLinking());
    EXPECT_FALSE(target->overlay()->isHidden());
    // The drop handler started the link itself, so the test holds no task to run. The change to
    // true has already been emitted during sendEvent(), which makes the next emission the one that
    // ends the pass.
    runTask(signalled(links.get(), &ThreadWorkLinkController::isLinkingChanged));
    ASSERT_TRUE(links->workNotice());
    EXPECT_FALSE(links->workNotice()->isError);
    EXPECT_FALSE(links->isLinking());
    EXPECT_TRUE(target->overlay()->isHidden());
}

// A screen whose model changes installs a target for the new controller; the old one and its
// overlay go with their controller.
TEST_F(ThreadWorkLinkControllerTest, ADropTargetGoesWithItsController)
{
    const auto thread = model();
    auto links = controller(*thread);
    QWidget screen;
    // QPointer turns null when its object is destroyed, which is how the test sees both deletions.
    QPointer<ThreadWorkDropTarget> target = ThreadWorkDropTarget::install(&screen, links.get());
    QPointer<QWidget> overlay = target->overlay();
    links.reset();
    // No event loop runs here, so objects waiting on deleteLater() would stay alive unless their
    // deferred deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(overlay.isNull());
    EXPECT_TRUE(screen.findChildren<QWidget*>().isEmpty());
}

// ---- The sync at sign-in ----------------------------------------------------------------------

class MacWorkLinksSyncTest : public ThreadWorkLinkControllerTest {
protected:
    const std::string syncPath = "/api/private/cli/v1/work/sync";

    // The model and controller are gone on return, leaving only the stored entries and the
    // backend's links, which is all that sync() has to work with. Index 0 is the change and index
    // 1 the checklist.
    std::vector<MacWorkLinks::Entry> linkBoth()
    {
        const auto thread = model();
        const auto links = controller(*thread);
        runTask(links->linkUrls({url("app/openspec/changes/add-search"), url("notes/plan.md")}));
        return MacWorkLinks::entries(accountKey, defaults);
    }

    void sync() { runTask(MacWorkLinks::sync(backend.sharedClient(), accountKey, defaults)); }
};

TEST_F(MacWorkLinksSyncTest, EachLinkIsReportedAgainAndOneThatNoLongerReadsUnderItsKeyIsDropped)
{
    // Run before anything is linked: an empty list must not cost a request.
    sync();
    EXPECT_TRUE(backend.server().requests("POST", syncPath).empty()) << "no links, nothing sent";

    const auto stored = linkBoth();
    ASSERT_EQ(stored.size(), 2u);
    // A checklist given another name follows its bookmark, but reads as other work.
    ASSERT_TRUE(QFile::rename(path("notes/plan.md"), path("notes/launch.md")));
    // Ticking the second task moves the change from 1 of 2 to 2 of 2, so the progress checked
    // below must come from reading the file again rather than from what was sent when linking.
    writeFile(path("app/openspec/changes/add-search/tasks.md"), "- [x] 1.1 Index\n- [x] 1.2 Query\n");
    sync();

    const auto sent = backend.server().requests("POST", syncPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto requestId = sent[0].header("x-request-id");
    ASSERT_TRUE(requestId);
    // The id must be lower case and 36 characters long, the length of a UUID with its 32 hex
    // digits and 4 hyphens.
    EXPECT_EQ(*requestId, QString::fromStdString(*requestId).toLower().toStdString());
    EXPECT_EQ(requestId->size(), 36u);
    const nlohmann::json body = nlohmann::json::parse(sent[0].body);
    // Ten characters is the length of a date written as year, month and day with hyphens.
    EXPECT_EQ(body["localDate"].get<std::string>().size(), 10u);
    // The renamed checklist is left out of the request and, as checked below, loses its stored
    // entry too.
    ASSERT_EQ(body["items"].size(), 1u);
    EXPECT_EQ(body["items"][0]["key"], stored[0].key.toStdString());
    EXPECT_EQ(body["items"][0]["progress"], (nlohmann::json{{"done", 2}, {"total", 2}}));
    EXPECT_FALSE(body["items"][0].contains("relative"));
    const auto left = MacWorkLinks::entries(accountKey, defaults);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], stored[0]);
}

TEST_F(MacWorkLinksSyncTest, TheReplyDropsUnlinkedKeysAndAFailedCallKeepsEverything)
{
    const auto stored = linkBoth();
    ASSERT_EQ(stored.size(), 2u);
    struct Case {
        const char* name;
        devserver::Fault fault;
    };
    // Two of these arrive with status 200. A reply of the wrong shape has to count as a failed
    // call, since reading it as "nothing is linked" would wipe the user's entries.
    const Case failures[] = {
        {"a server error", scriptedReply(500, R"({"error":"down"})")},
        {"a reply without items", scriptedReply(200, R"({"data":{}})")},
        {"an entry without its key", scriptedReply(200, R"({"data":{"items":[{"item":null}]}})")},
        {"a cut reply", truncatedReply()},
    };
    for (const Case& failure : failures) {
        backend.server().failNext("POST", syncPath, failure.fault);
        sync();
        // The cases need no reset between them: each must leave the entries exactly as they were
        // before the first.
        EXPECT_EQ(MacWorkLinks::entries(accountKey, defaults), stored) << failure.name;
    }

    const std::string first = stored[0].key.toStdString();
    const std::string second = stored[1].key.toStdString();
    // The first item comes back without a link and the second with a link to another thread, so
    // only the second entry is to be kept.
    backend.server().failNext("POST", syncPath,
        scriptedReply(200, R"({"data":{"items":[{"key":")" + first + R"(","item":{"id":"w1"}},{"key":")" + second
                               + R"(","item":{"id":"w2","link":{"threadId":"elsewhere"}}}]}})"));
    sync();
    const auto left = MacWorkLinks::entries(accountKey, defaults);
    ASSERT_EQ(left.size(), 1u) << "an item without a link is dropped, a linked one stays wherever it points";
    EXPECT_EQ(left[0], stored[1]);

    // A null item for a known key means that the backend no longer has that work, so the last
    // entry goes. Compare the failure above where the null item came without a key.
    backend.server().failNext("POST", syncPath,
        scriptedReply(200, R"({"data":{"items":[{"key":")" + second + R"(","item":null}]}})"));
    sync();
    EXPECT_TRUE(MacWorkLinks::entries(accountKey, defaults).empty());
}

// ---- The project of a linked item --------------------------------------------------------------

TEST_F(ThreadWorkLinkControllerTest, TheProjectIsAskedForOnceAndOnlyAnEnclosingAnswerCounts)
{
    const QString change = path("app/openspec/changes/add-search");
    std::vector<std::pair<QString, QString>> asked;
    std::optional<QString> answer;
    // Records each question and replies with whatever answer holds at that moment, so every step
    // sets answer before it calls project(). The captures live in the lambda held by ask, which
    // outlasts all the calls.
    const MacWorkLinks::ProjectQuestion ask = [&](QString guess, QString item) -> QCoro::Task<std::optional<QString>> {
        asked.emplace_back(guess, item);
        co_return answer;
    };
    // The identity used where there is no checkout. The keys stored by linking carry the same
    // device prefix.
    const QString device = QStringLiteral("device-") + WorkDevice::current(defaults).id;

    // Cancelled: the guess (above the openspec folder) with this device's identity.
    WorkProject found = runTask(MacWorkLinks::project(change, defaults, ask));
    EXPECT_EQ(found, (WorkProject{path("app"), device, false}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair{path("app"), change}));
    EXPECT_EQ(MacWorkLinks::projectQuestionMessage(change),
              QStringLiteral("Choose the project folder that holds add-search, so Keldra names this work the way the "
                             "keldra CLI does. Keldra asks once per project."));

    // The item itself does not enclose it: the guess, nothing remembered.
    answer = change;
    // An answer counts only if it is a folder above the item. The item itself fails that test, so
    // the result is the same as after cancelling.
    found = runTask(MacWorkLinks::project(change, defaults, ask));
    EXPECT_EQ(found.root, path("app"));
    EXPECT_TRUE(MacWorkLinks::projectBookmarks(defaults).empty());

    // A file's own folder, the question's first guess for it, encloses the file.
    const QString loose = path("loose/list.md");
    writeFile(loose, "- [ ] one\n");
    answer = path("loose");
    found = runTask(MacWorkLinks::project(loose, defaults, ask));
    EXPECT_EQ(found, (WorkProject{path("loose"), device, false}));
    // Emptied so that the check below speaks only for the next call, which must be answered from
    // the remembered folder.
    asked.clear();
    found = runTask(MacWorkLinks::project(loose, defaults, ask));
    EXPECT_EQ(found.root, path("loose"));
    EXPECT_TRUE(asked.empty()) << "remembered once chosen";

    // An enclosing folder is remembered and answers every later link inside it without asking.
    answer = files.path();
    // The remembered loose folder does not contain the change, so the question is asked again and
    // the new answer is added behind the first.
    found = runTask(MacWorkLinks::project(change, defaults, ask));
    EXPECT_EQ(found, (WorkProject{files.path(), device, false}));
    EXPECT_EQ(MacWorkLinks::projectBookmarks(defaults), (std::vector<QString>{path("loose"), files.path()}));
    asked.clear();
    // notes/plan.md has not been asked about before, but it lies inside the remembered outer
    // folder and so needs no question.
    found = runTask(MacWorkLinks::project(path("notes/plan.md"), defaults, ask));
    EXPECT_EQ(found.root, files.path());
    EXPECT_TRUE(asked.empty());

    // A checkout answers first, and a stored list with one foreign element reads as empty.
    writeFile(path("notes/.git/config"), "[remote \"origin\"]\n\turl = git@example.com:Org/App.git\n");
    // The checkout in notes wins although the outer folder is remembered. Its identity is built
    // from the remote: the user part and the .git ending go, the colon becomes a slash and the
    // letters are lowered.
    found = runTask(MacWorkLinks::project(path("notes/plan.md"), defaults, ask));
    EXPECT_EQ(found, (WorkProject{path("notes"), QStringLiteral("example.com/org/app"), true}));
    // The number makes the whole list read as empty; the valid string beside it is not kept.
    defaults.setString(QStringLiteral("macWorkProjectBookmarks"), QStringLiteral("[\"AAAA\", 5]"));
    EXPECT_TRUE(MacWorkLinks::projectBookmarks(defaults).empty());
}

TEST_F(ThreadWorkLinkControllerTest, TheProjectQuestionIsAFolderDialogThatDoesNotBlock)
{
    // Two layers with different meanings: the outer one is empty until the question has been
    // answered at all, the inner one is empty when the answer was to cancel.
    std::optional<std::optional<QString>> answered;
    auto asking = [&]() -> QCoro::Task<void> {
        answered = co_await askForWorkProject(path("app"), path("app/openspec/changes/add-search"));
    };
    // The coroutine runs until it waits for the dialog, so the dialog is already open when this
    // call returns, with no event loop run.
    QCoro::Task<void> running = asking();
    QFileDialog* dialog = nullptr;
    // askForWorkProject() does not hand out its dialog, so it is found among the application's
    // windows by name; one that is no longer visible is passed over.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("work-project-question") && window->isVisible())
            dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(answered) << "open, not waited for";
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose Project"));
    EXPECT_TRUE(dialog->windowTitle().startsWith(QStringLiteral("Choose the project folder that holds add-search")));
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), path("app"));
    dialog->reject();
    // Rejecting the dialog completes the wait, and the task is then run to its end so that
    // answered is set before it is read.
    runTask(std::move(running));
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, std::nullopt);
}

} // namespace
