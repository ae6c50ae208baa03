/*
 * Drives the locator against a scripted checker and a made-up set of executable paths, so the
 * outcome does not depend on what is installed on the machine. Each test scripts verdicts by path,
 * builds a locator through the fixture, runs refresh or choose to its end, then reads the setup,
 * the stored path and the paths the checker was asked about. The settings and the checker last for
 * one whole test while the locator may be replaced, so a later locator sees what an earlier step
 * stored and scripted.
 */
#include "codebase/CodebaseServiceError.h"
#include "codebase/CodexLocator.h"
#include "core/Defaults.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

namespace keldra {
namespace {

using test::runTask;

// The service's verdicts, scripted per path, and the paths it was asked about in order.
class ScriptedChecker final : public CodexChecking {
public:
    // Tests fill this by position, so the order of the fields matters: {false, reason, error}. A
    // thrown error wins over the other two, since checkCodex throws before it reads them.
    struct Answer {
        bool ready = false;
        std::optional<QString> problem;
        std::optional<CodebaseServiceError> thrown;
    };
    std::map<QString, Answer> answers;
    std::vector<QString> asked;

    QCoro::Task<CodexCheck> checkCodex(std::optional<QString> path) override
    {
        // Recorded before the throw below, so a path whose check fails still counts as asked. An
        // absent path is recorded and looked up as an empty string.
        asked.push_back(path.value_or(QString()));
        // Indexing inserts a default entry for a path nobody scripted, so such a path reads as
        // refused without a reason.
        const Answer answer = answers[path.value_or(QString())];
        // This is a coroutine, so the error is kept in the task and reaches the locator when it
        // awaits the check.
        if (answer.thrown)
            throw *answer.thrown;
        co_return CodexCheck{path, answer.ready ? std::optional(QStringLiteral("0.162.1")) : std::nullopt, answer.ready,
                             answer.problem};
    }
};

const QString homebrew = QStringLiteral("/opt/homebrew/bin/codex");
const QString usrLocal = QStringLiteral("/usr/local/bin/codex");
const QString home = QStringLiteral("/home/ada");

class CodexLocatorTest : public ::testing::Test {
protected:
    CodexLocator& locator(std::set<QString> executable)
    {
        // Destroys the locator of an earlier call, so a reference returned before must not be used
        // after this. The lambda holds its own copy of the set, because the locator keeps the
        // predicate after this function has returned.
        made = std::make_unique<CodexLocator>(defaults, CodexLocator::defaultCandidates(home),
                                              [executable](const QString& path) { return executable.contains(path); });
        return *made;
    }

    // Declared before the defaults, whose initializer takes its file path from here. Destruction
    // runs the other way: the locator goes first, then the settings, then the folder.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    ScriptedChecker checker;
    std::unique_ptr<CodexLocator> made;
};

TEST_F(CodexLocatorTest, TheUsualPlacesComeInTheirOrder)
{
    const std::vector<QString> places = CodexLocator::defaultCandidates(home);
    // Stops the test when the size is wrong, since the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(places.size(), 8u);
    EXPECT_EQ(places[0], homebrew);
    EXPECT_EQ(places[2], QStringLiteral("/home/ada/.local/bin/codex"));
    EXPECT_EQ(places[7], QStringLiteral("/home/ada/Applications/Codex.app/Contents/Resources/codex"));
}

TEST_F(CodexLocatorTest, LooksFromTheChosenPathThroughTheUsualPlaces)
{
    // Only /usr/local holds one, and it is ready: one question, and nothing remembered.
    checker.answers[usrLocal].ready = true;
    CodexLocator& only = locator({usrLocal});
    runTask(only.refresh(checker));
    ASSERT_TRUE(only.setup().ready());
    EXPECT_EQ(only.setup().ready()->path, usrLocal);
    EXPECT_EQ(checker.asked, std::vector<QString>{usrLocal});
    EXPECT_EQ(only.storedPath(), std::nullopt);

    // A stored path equal to a usual place is tried once, first; refused, a later one is taken
    // and the stored path stays.
    defaults.setString(CodexLocator::pathKey, usrLocal);
    checker.asked.clear();
    checker.answers[usrLocal] = {false, QStringLiteral("Too old."), std::nullopt};
    checker.answers[homebrew].ready = true;
    // From here on the earlier reference is dead, as its locator has just been replaced. The
    // stored path lives in the shared defaults and carries over.
    CodexLocator& stored = locator({usrLocal, homebrew});
    runTask(stored.refresh(checker));
    // Homebrew leads the usual order, so finding it second shows that the stored path was put in
    // front. The stored path is also a usual place, yet it is asked about once.
    EXPECT_EQ((std::vector<QString>{usrLocal, homebrew}), checker.asked);
    ASSERT_TRUE(stored.setup().ready());
    EXPECT_EQ(stored.setup().ready()->path, homebrew);
    EXPECT_EQ(stored.storedPath(), usrLocal);
}

TEST_F(CodexLocatorTest, FoldsRefusalsAndFailuresIntoOneState)
{
    using Setup = CodexSetup;
    const CodebaseServiceError unavailable(CodebaseServiceError::Case::codexUnavailable, QStringLiteral("Signed out of Codex."));
    const CodebaseServiceError stopped(CodebaseServiceError::Case::stoppedByUser);
    // One scripted search: the checker's whole map, the setup it must end in, and how many paths
    // reach the checker before the search stops.
    struct Case {
        const char* name;
        std::map<QString, ScriptedChecker::Answer> answers;
        CodexSetup expected;
        std::size_t asked;
    };
    // Homebrew is looked at before /usr/local, so its reason is the one kept. A thrown
    // codexUnavailable is a verdict on that one path and the search goes on, giving 2 questions. A
    // service stopped by the user ends it after 1, although the second path would have been ready.
    const std::vector<Case> cases = {
        {"both refused: the first reason", {{homebrew, {false, QStringLiteral("First.")}}, {usrLocal, {false, QStringLiteral("Second.")}}},
         {Setup::Unsupported{homebrew, QStringLiteral("First.")}}, 2},
        {"a thrown refusal counts, a bare one gets the sentence",
         {{homebrew, {false, std::nullopt, unavailable}}, {usrLocal, {false, std::nullopt}}},
         {Setup::Unsupported{homebrew, QStringLiteral("Signed out of Codex.")}}, 2},
        {"a thrown refusal without words still counts",
         {{homebrew, {false, std::nullopt, CodebaseServiceError(CodebaseServiceError::Case::codexUnavailable, QString())}},
          {usrLocal, {false, QStringLiteral("Second.")}}},
         {Setup::Unsupported{homebrew, QString()}}, 2},
        {"a service stopped by the user ends the search", {{homebrew, {false, std::nullopt, stopped}}, {usrLocal, {true}}},
         {Setup::Unreachable{stopped.userMessage()}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole map, so no verdict of the previous case is left over.
        checker.answers = c.answers;
        checker.asked.clear();
        CodexLocator& found = locator({homebrew, usrLocal});
        runTask(found.refresh(checker));
        EXPECT_EQ(found.setup(), c.expected);
        EXPECT_EQ(checker.asked.size(), c.asked);
    }
    // A bare refusal of a single place reads the fixed sentence.
    checker.answers = {{usrLocal, {false, std::nullopt}}};
    CodexLocator& bare = locator({usrLocal});
    runTask(bare.refresh(checker));
    EXPECT_EQ(bare.setup(), (Setup{Setup::Unsupported{usrLocal, CodexLocator::noReason}}));
}

TEST_F(CodexLocatorTest, NothingExecutableListsEveryPlaceLookedAt)
{
    // With an empty set no candidate passes the executable test, so the checker is not asked and
    // the setup carries the list of places instead: 8 usual ones, then 9 once a stored path is
    // added.
    CodexLocator& none = locator({});
    runTask(none.refresh(checker));
    // Points into this locator's own setup, which goes away when the next locator is built, so it
    // is fetched again below.
    const auto* missing = std::get_if<CodexSetup::Missing>(&none.setup().value);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->searched.size(), 8u);
    EXPECT_TRUE(checker.asked.empty());

    // A stored path that is gone is listed first and stays stored.
    defaults.setString(CodexLocator::pathKey, QStringLiteral("/gone/codex"));
    CodexLocator& gone = locator({});
    runTask(gone.refresh(checker));
    missing = std::get_if<CodexSetup::Missing>(&gone.setup().value);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->searched.size(), 9u);
    EXPECT_EQ(missing->searched.front(), QStringLiteral("/gone/codex"));
    EXPECT_EQ(gone.storedPath(), QStringLiteral("/gone/codex"));
}

TEST_F(CodexLocatorTest, AChoiceIsRememberedOnlyWhenReady)
{
    const QString mine = QStringLiteral("/home/ada/tools/codex");
    const QString other = QStringLiteral("/home/ada/tools/other");
    checker.answers[mine].ready = true;
    checker.answers[other] = {false, QStringLiteral("Not Codex.")};
    // The chosen paths are not in the executable set either, so the ready verdict below comes from
    // the checker's answer alone.
    CodexLocator& chooser = locator({});
    int changes = 0;
    QObject::connect(&chooser, &CodexLocator::setupChanged, [&changes] { ++changes; });
    runTask(chooser.choose(mine, checker));
    EXPECT_TRUE(chooser.setup().ready());
    EXPECT_EQ(chooser.storedPath(), mine);
    EXPECT_EQ(changes, 2) << "checking, then ready";

    runTask(chooser.choose(other, checker));
    // The refused choice becomes the visible setup, while the path stored by the earlier ready
    // choice stays as it was.
    EXPECT_EQ(chooser.setup(), (CodexSetup{CodexSetup::Unsupported{other, QStringLiteral("Not Codex.")}}));
    EXPECT_EQ(chooser.storedPath(), mine);
}

} // namespace
} // namespace keldra
