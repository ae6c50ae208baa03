/*
 * Drives the connection store, the Codex log book, the design controller and the settings page
 * through their public calls, then compares what they hold in memory, write to disk or show. The
 * store tests start in the scope storeAlice, which their fixture sets; the controller tests set a
 * scope themselves before they connect a folder. Statuses come from real Git checkouts read
 * through the service the fixture has bound. Coroutines are run to their end with runTask, while
 * changes that follow a click or a page being shown are awaited with waitUntil.
 */
#include "codebase/CodebaseFixtures.h"

#include <QLabel>
#include <QPushButton>

namespace keldra {
namespace {

TEST_F(CodebaseConnectionStoreTest, OneConnectionPerFolderHoweverItIsNamed)
{
    // folder() gives the canonical path, so the comparison with folderPath below also holds where
    // the temporary directory is itself reached through a link.
    const QString app = folder(QStringLiteral("app"));
    const QString link = QDir(work.path()).filePath(QStringLiteral("app-link"));
    ASSERT_TRUE(QFile::link(app, link));

    // The added slash must not become part of the stored path, nor leave the display name empty.
    const CodebaseConnection first = store.connect(app + u'/', QStringLiteral("github.com/acme/app"));
    EXPECT_EQ(first.folderPath, app);
    EXPECT_EQ(first.displayName, QStringLiteral("app"));
    EXPECT_FALSE(first.isAuthorized());
    EXPECT_TRUE(first.recentSteps.isEmpty());
    EXPECT_TRUE(first.bookmark);

    // The 123 milliseconds are there to be lost: the time is read back below as exactly
    // 1'700'000'000 seconds, the precision the stored file has too.
    store.authorize(first.id, QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    store.recordStep(QStringLiteral("task-1/action-1"), first.id);
    // The link resolves to the folder already connected, so the old record comes back with its
    // authorization and steps. Passing no repository identity keeps the known one, while the call
    // with "other" further down replaces it.
    const CodebaseConnection again = store.connect(link, std::nullopt);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.repositoryIdentity, QStringLiteral("github.com/acme/app"));
    EXPECT_EQ(again.authorizedAt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    EXPECT_EQ(again.recentSteps, QStringList{QStringLiteral("task-1/action-1")});
    EXPECT_EQ(store.connect(app, QStringLiteral("other")).repositoryIdentity, QStringLiteral("other"));
    EXPECT_EQ(store.connections().size(), 1u);
}

TEST_F(CodebaseConnectionStoreTest, RecentStepsStayUniqueNewestFirstAndBounded)
{
    const CodebaseConnection a = store.connect(folder(QStringLiteral("a")), std::nullopt);
    const CodebaseConnection b = store.connect(folder(QStringLiteral("b")), std::nullopt);
    // Steps t/0 to t/20 are 21, one more than the list holds, so t/0 falls out and t/20 to t/1
    // remain. Recording t/5 again then moves it to the front instead of adding a second entry, and
    // the size stays 20.
    for (int i = 0; i < 21; ++i)
        store.recordStep(QStringLiteral("t/%1").arg(i), a.id);
    store.recordStep(QStringLiteral("t/5"), a.id);
    // The same step is now recorded for both connections. The first keeps its entry, and the
    // lookup by step still answers with the first although the second recorded it later.
    store.recordStep(QStringLiteral("t/5"), b.id);
    const QStringList steps = store.connections()[0].recentSteps;
    ASSERT_EQ(steps.size(), 20);
    EXPECT_EQ(steps.front(), QStringLiteral("t/5"));
    EXPECT_EQ(steps.count(QStringLiteral("t/5")), 1);
    EXPECT_FALSE(steps.contains(QStringLiteral("t/0")));
    EXPECT_EQ(store.connectionForStep(QStringLiteral("t/5"))->id, a.id);
    EXPECT_EQ(store.connectionForStep(QStringLiteral("t/nothing")), std::nullopt);
}

TEST_F(CodebaseConnectionStoreTest, ForgettingTellsFirstAndOnlyForAKnownConnection)
{
    std::vector<QUuid> told;
    // The hook takes the connection by value, so the coroutine has its own copy while the store
    // removes the record.
    store.willForget = [&told](CodebaseConnection connection) -> QCoro::Task<void> {
        told.push_back(connection.id);
        co_return;
    };
    const CodebaseConnection a = store.connect(folder(QStringLiteral("a")), std::nullopt);
    // An id the store has never seen must end quietly, without a call to the hook.
    runTask(store.forget(QUuid::createUuid()));
    EXPECT_TRUE(told.empty());
    // A status other than the default is set first, so that finding the default after forgetting
    // shows the status went with the connection.
    store.setStatus({Status::Missing{}}, a.id);
    runTask(store.forget(a.id));
    EXPECT_EQ(told, std::vector<QUuid>{a.id});
    EXPECT_TRUE(store.connections().empty());
    EXPECT_EQ(store.status(a.id), Status{});
    // Forgetting the last connection leaves a file with an empty array, not a missing file, for
    // which stored() would give no bytes.
    EXPECT_EQ(stored(), "[]");
}

TEST_F(CodebaseConnectionStoreTest, StoresEachScopeInAPrivateFileAndReadsItBack)
{
    // With the mask cleared, a file created with ordinary permissions would come out as 0666, so
    // the 0700 and 0600 expected below have to be set by the store itself. The mask belongs to the
    // whole process and is put back as soon as the writes are done.
    const mode_t previous = ::umask(0);
    const CodebaseConnection a = store.connect(folder(QStringLiteral("app")), QStringLiteral("github.com/acme/app"));
    store.authorize(a.id, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    ::umask(previous);
    EXPECT_EQ(test::modeOf(QFileInfo(store.filePath(storeAlice)).absolutePath()), 0700);
    EXPECT_EQ(test::modeOf(store.filePath(storeAlice)), 0600);
    const QByteArray text = stored();
    // These three checks pin the file format: authorizedAt comes before bookmark, dates are UTC in
    // whole seconds (1'700'000'000 becomes 2023-11-14T22:13:20Z), slashes are escaped, and ids are
    // upper case without braces.
    EXPECT_TRUE(text.startsWith(R"([{"authorizedAt":"2023-11-14T22:13:20Z","bookmark":")")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("folderPath":"\/)")) << text.toStdString();
    EXPECT_TRUE(text.contains(QByteArray(R"("id":")") + a.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));

    // The copy is taken before the scope changes, because connections() follows the current scope.
    // Bob must see none of these, and returning to alice must bring back equal records, bookmark
    // and date included.
    const std::vector<CodebaseConnection> written = store.connections();
    store.setScope(storeBob);
    EXPECT_TRUE(store.connections().empty());
    store.setScope(storeAlice);
    EXPECT_EQ(store.connections(), written);

    // Nothing is written without a scope, and the next scope drops what was added.
    store.setScope(std::nullopt);
    store.connect(folder(QStringLiteral("loose")), std::nullopt);
    // One, not two: dropping the scope has also dropped alice's connection from memory, so the
    // loose folder stands alone.
    EXPECT_EQ(store.connections().size(), 1u);
    store.setScope(storeAlice);
    EXPECT_EQ(store.connections(), written);
}

TEST_F(CodebaseConnectionStoreTest, AFileThatDoesNotDecodeWholeLoadsEmpty)
{
    const char* id = R"("id":"6F1C2D4E-0000-4000-8000-000000000001")";
    // Each case gives the bytes of the file and the number of connections expected from it. The
    // first shows that an unknown key and absent optional fields such as bookmark do no harm,
    // while a missing recentSteps costs the whole record. Ids may be in either case but not in
    // braces.
    const struct {
        const char* name;
        QByteArray bytes;
        std::size_t loaded;
    } cases[] = {
        {"whole", QByteArray("[{") + id + R"(,"displayName":"a","folderPath":"\/a","recentSteps":[],"x":1}])", 1},
        {"a fraction of a second",
         QByteArray("[{") + id + R"(,"displayName":"a","folderPath":"/a","recentSteps":[],"authorizedAt":"2023-11-14T22:13:20.5Z"}])", 0},
        {"no recentSteps", QByteArray("[{") + id + R"(,"displayName":"a","folderPath":"/a"}])", 0},
        {"not JSON", "[{", 0},
        {"a lower-case id", R"([{"id":"6f1c2d4e-0000-4000-8000-000000000001","displayName":"a","folderPath":"/a","recentSteps":[]}])", 1},
        {"a braced id", R"([{"id":"{6F1C2D4E-0000-4000-8000-000000000001}","displayName":"a","folderPath":"/a","recentSteps":[]}])", 0},
    };
    for (const auto& c : cases) {
        writeStored(c.bytes);
        // The scope is storeAlice already, so setting it again has to read the file anew. If it
        // did nothing, the count from the case before would remain.
        store.setScope(storeAlice);
        EXPECT_EQ(store.connections().size(), c.loaded) << c.name;
    }
}

// The statuses come from the real service reading real checkouts.

TEST_F(CodebaseConnectionStatusTest, ReadsEachFolderOnDiskAndThroughTheService)
{
    test::GitCheckout checkout;
    const CodebaseConnection git = store.connect(checkout.path(), std::nullopt);
    // Connecting checks nothing by itself; the status stays at its default until a refresh.
    EXPECT_EQ(store.status(git.id), Status{});
    const Status clean = refreshed(git);
    ASSERT_TRUE(clean.ready());
    EXPECT_EQ(clean.ready()->branch, QStringLiteral("main"));
    EXPECT_FALSE(clean.ready()->hasLocalChanges);
    // No identity was given at connect, so the refresh has filled it in from the checkout.
    EXPECT_EQ(store.connections()[0].repositoryIdentity, clean.ready()->repository);
    checkout.write(QStringLiteral("change.txt"), "x");
    EXPECT_TRUE(refreshed(git).ready()->hasLocalChanges);

    const CodebaseConnection plain = store.connect(folder(QStringLiteral("plain")), std::nullopt);
    EXPECT_EQ(refreshed(plain), Status{Status::NotGit{QStringLiteral("That folder is not a Git checkout.")}});

    // A file where the folder was is no folder: the bookmark is asked, and leads nowhere else.
    const QString gone = folder(QStringLiteral("gone"));
    const CodebaseConnection vanished = store.connect(gone, std::nullopt);
    // The folder is removed only after it was connected, since the bookmark is made while it still
    // exists. Opening the blocker for writing then creates an empty file at the same path.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QFile blocker(gone);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(refreshed(vanished), Status{Status::Missing{}});
}

TEST_F(CodebaseConnectionStatusTest, FindsAMovedFolderByItsBookmarkAndRelocates)
{
    const QString old = folder(QStringLiteral("projects/app"));
    const CodebaseConnection connection = store.connect(old, std::nullopt);
    const QString moved = QDir(work.path()).filePath(QStringLiteral("projects/archive/app-renamed"));
    // A rename does not create missing parents, so the archive folder has to be there first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
    ASSERT_TRUE(QDir().rename(old, moved));

    // The refresh reports where the folder went; relocate then takes the new path. It also resets
    // the status to the default, as what was read at the old place no longer counts, and the
    // display name follows the new folder name.
    EXPECT_EQ(refreshed(connection), Status{Status::Moved{QDir(moved).canonicalPath()}});
    store.relocate(connection.id, moved, std::nullopt);
    EXPECT_EQ(store.status(connection.id), Status{});
    EXPECT_EQ(store.connections()[0].displayName, QStringLiteral("app-renamed"));
    EXPECT_EQ(store.connections()[0].folderPath, QDir(moved).canonicalPath());

    // With the service stopped by the user, a refresh still ends in a status.
    runTask(service->stop(ServiceCommandStopReason::user, true));
    // The connection is fetched again because the copy from connect() still holds the old path.
    const Status stopped = refreshed(store.connections()[0]);
    EXPECT_EQ(stopped, Status{Status::Unavailable{
                           QStringLiteral("Codebase access is stopped. Start it in Settings to use a codebase.")}});
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

// The attempt is fixed, so a line's id depends on its time alone: a reply at 1010 gets the id
// "attempt-1010".
ServiceMessageCodexReply codexReply(const QString& design, qint64 atMs, const QString& text)
{
    return {design, QStringLiteral("attempt"), std::nullopt, text, false, atMs};
}

TEST(CodexLogBookTest, KeepsTheLast40LinesOfEachDesignAndMergesByDate)
{
    const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces);
    CodexLogBook book;
    // The 41 replies lie at 1000, 1010 and so on up to 1400. With room for 40, a0 is dropped and
    // a1 at 1010 becomes the oldest.
    for (int i = 0; i < 41; ++i)
        book.append(codexReply(a, 1000 + i * 10, QStringLiteral("a%1").arg(i)));
    // Appended last but dated 1005, b0 must still sort before a1. The reply for an unreadable
    // design id is not kept, hence two designs in the book.
    book.append(codexReply(b, 1005, QStringLiteral("b0")));
    book.append(codexReply(QStringLiteral("not-a-design"), 1006, QStringLiteral("x")));
    EXPECT_EQ(book.lines.size(), 2u);
    // Naming a design twice must not double its lines, and the junk id adds nothing: 1 line of b
    // and 40 of a make 41.
    const std::vector<CodexLogLine> lines = book.linesFor({a, b, a, QStringLiteral("junk")}, Timestamp{});
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0].text, QStringLiteral("b0"));
    EXPECT_EQ(lines[1].text, QStringLiteral("a1"));
    EXPECT_EQ(lines[1].id, QStringLiteral("attempt-1010"));
    // The limit is inclusive: the lines at 1390 and 1400 are both returned.
    const auto since = Timestamp(std::chrono::milliseconds(1390));
    EXPECT_EQ(book.linesFor({a}, since).size(), 2u);
}

TEST(CodexLogBookTest, ReadsDesignIdsOnlyInThePlainForm)
{
    const QString design = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    const struct {
        QString text;
        bool read;
    } cases[] = {
        {design, true},
        {design.toUpper(), true},
        {u'{' + design + u'}', false},
        {u' ' + design, false},
        {design + QStringLiteral("ab"), false},
        {design.chopped(1), false},
    };
    for (const auto& c : cases) {
        CodexLogBook book;
        book.append(codexReply(c.text, 1000, QStringLiteral("line")));
        // The id is tried in both directions, first as the one written and then as the one asked
        // for. A readable spelling finds 2 lines the second time, since both replies land under
        // one design and equal lines are not merged.
        EXPECT_EQ(book.linesFor({design}, Timestamp{}).size(), c.read ? 1u : 0u) << c.text.toStdString();
        book.append(codexReply(design, 1000, QStringLiteral("line")));
        EXPECT_EQ(book.linesFor({c.text}, Timestamp{}).size(), c.read ? 2u : 0u) << c.text.toStdString();
    }
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

TEST_F(CodebaseDesignControllerTest, AStepConnectsAFolderAndSeesItsCheckout)
{
    controller->setScope(storeAlice);
    test::GitCheckout checkout;
    const QString step = QStringLiteral("task-1/action-2");
    // Connecting also checks the folder, so the status below is ready without a refresh of its
    // own.
    runTask(controller->connectFolder(checkout.path(), step));
    const std::optional<CodebaseConnection> chosen = controller->connection(step);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->folderPath, QDir(checkout.path()).canonicalPath());
    const Status status = controller->store().status(chosen->id);
    ASSERT_TRUE(status.ready());
    EXPECT_EQ(status.ready()->branch, QStringLiteral("main"));
    EXPECT_EQ(controller->lastProblem(step), std::nullopt);

    // A refused folder does not fail the task; the reason is kept as the last problem of that
    // step, apart from the first step's.
    runTask(controller->connectFolder(folder(QStringLiteral("plain")), QStringLiteral("task-1/action-3")));
    EXPECT_EQ(controller->lastProblem(QStringLiteral("task-1/action-3")), QStringLiteral("That folder is not a Git checkout."));

    // Forgetting the folder ends the step's choice; a new user starts with none.
    runTask(controller->forget(*chosen));
    EXPECT_EQ(controller->connection(step), std::nullopt);
    runTask(controller->connectFolder(checkout.path(), step));
    controller->setScope(storeBob);
    EXPECT_EQ(controller->connection(step), std::nullopt);
    EXPECT_TRUE(controller->store().connections().empty());
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

QString labelText(QWidget& page, const char* name)
{
    // A missing label and one that is itself hidden both give an empty string, so an empty
    // expectation means that nothing is shown there.
    const auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
    return label && !label->isHidden() ? label->text() : QString();
}

TEST_F(CodebaseDesignControllerTest, TheSettingsPageStartsAndStopsTheServiceAndListsFolders)
{
    controller->setScope(storeAlice);
    test::GitCheckout checkout;
    runTask(controller->connectFolder(checkout.path(), QStringLiteral("task-1/action-1")));

    CodebaseSettingsView page(*service, controller);
    page.resize(640, 480);
    page.show();
    auto* startStop = page.findChild<QPushButton*>(QStringLiteral("settings.codebase.startStop"));
    ASSERT_TRUE(startStop);
    // Showing the page checks the folders, which starts the service.
    ASSERT_TRUE(test::waitUntil([&] { return labelText(page, "settings.codebases.status").startsWith(u"main"); }));
    EXPECT_EQ(labelText(page, "settings.codebases.status"), QStringLiteral("main · clean · Not yet allowed"));
    EXPECT_EQ(labelText(page, "settings.codebase.state"), QStringLiteral("Running, idle"));
    // A running service with nothing to do is not said to be not running.
    EXPECT_EQ(labelText(page, "settings.codebase.detail"), QString());
    EXPECT_EQ(startStop->accessibleName(), QStringLiteral("Stop"));
    test::screenshotsLightAndDark(page, QStringLiteral("codebase-settings-running"));

    startStop->click();
    // The labels are read as soon as the phase has changed, with no wait of their own, so the page
    // has to follow the service at once.
    ASSERT_TRUE(test::waitUntil([&] { return service->phase() == ManagedCodebaseService::Phase::stopped; }));
    EXPECT_EQ(labelText(page, "settings.codebase.state"), QStringLiteral("Stopped"));
    EXPECT_EQ(labelText(page, "settings.codebase.detail"), QStringLiteral("It stays stopped until you start it."));
    EXPECT_EQ(startStop->accessibleName(), QStringLiteral("Start"));
    EXPECT_TRUE(service->manuallyStopped());
    test::screenshotsLightAndDark(page, QStringLiteral("codebase-settings-stopped"));

    // The same button now starts the service, which also clears the mark that the user stopped it.
    startStop->click();
    ASSERT_TRUE(test::waitUntil([&] { return service->phase() == ManagedCodebaseService::Phase::running; }));
    EXPECT_FALSE(service->manuallyStopped());
    EXPECT_EQ(labelText(page, "settings.codebase.state"), QStringLiteral("Running, idle"));
}

} // namespace
} // namespace keldra
