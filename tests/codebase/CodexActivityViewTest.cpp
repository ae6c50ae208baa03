/*
 * Drives the Codex activity list on a real database and checks the resulting widgets by object
 * name. Tests store questions and replies through the fixture, and the view receives them as
 * snapshots by way of the sync manager. Those arrive asynchronously, so a test polls for a visible
 * sign of the new snapshot before it checks details. Between them the tests follow a question from
 * asked to cleared, and check rows made on scrolling, colours in light and dark, and the spacing
 * of an opened answer. The appearance override and the default locale are shared by the whole
 * process.
 */
#include "codebase/CodexActivityLog.h"
#include "codebase/views/CodexActivityView.h"
#include "codebase/views/MacActivityPane.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/ProgressSpinner.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimeZone>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

namespace keldra {
namespace {

const QString investigation = QStringLiteral("inv-1");
// An answer travels as JSON in the text of an ordinary reply, where progress is a plain sentence.
// This one holds a single finding with a single citation, which is where the counts in the summary
// line come from.
const QString answer = QStringLiteral(
    R"({"status":"answered","answer":"It starts in main.c.","findings":[{"kind":"fact","detail":"main.c holds main.",)"
    R"("citations":[{"path":"main.c","line":3}]}],"options":[],"unknowns":[],"questionsForKeldra":[]})");

class CodexActivityViewTest : public ::testing::Test {
protected:
    CodexActivityViewTest()
    {
        database = std::make_shared<AppDatabase>(QStringLiteral("codex-view.test/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The deleter does nothing because the builder belongs to backend and must not be freed
        // here. The pointer stays valid for the manager's whole life, as backend is declared first
        // and therefore destroyed last.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}), backend.tokens);
    }

    // The order matters: syncs are told to stop, then waited for, and only then is the queue
    // closed. Closing it earlier could leave a running sync working on a closed database.
    ~CodexActivityViewTest() override
    {
        sync->stopAll();
        sync->waitForStoppedSyncs();
        database->dbQueue()->close();
    }

    // The view is not told to reload after a write. Storing through this queue is enough to bring
    // it a new snapshot, which is why tests wait after calling this.
    void write(const std::function<void(SQLite::Database&)>& body)
    {
        database->dbQueue()->write([&body](SQLite::Database& db) { body(db); });
    }

    // Searches the whole widget tree under the view, and gives an empty list when no label has the
    // name. Comparing with a one-element list therefore also proves that there is no second such
    // label.
    static QStringList texts(QWidget& view, const QString& name)
    {
        QStringList found;
        for (const QLabel* label : view.findChildren<QLabel*>(name))
            found << label->text();
        return found;
    }

    test::TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
};

TEST_F(CodexActivityViewTest, ShowsEachQuestionWithItsProgressAndAnswerAndClears)
{
    MacActivityPane pane({}, sync);
    pane.resize(720, 520);
    pane.show();
    EXPECT_EQ(pane.tab(), MacActivityPane::Tab::pipelines);
    pane.findChild<QPushButton*>(QStringLiteral("activity-tab-Codex"))->click();
    // The pane starts on the pipelines tab, so the Codex view is looked up only after its tab has
    // been clicked.
    auto* view = pane.findChild<CodexActivityView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return texts(*view, QStringLiteral("codex-empty")) == QStringList{QStringLiteral("Nothing from Codex yet")}; }));
    // With nothing listed there is nothing to clear, so the button is disabled.
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("codex-clear"))->isEnabled());

    // A question being worked on shows its last line while closed.
    write([](SQLite::Database& db) {
        CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{investigation, QString(), QStringLiteral("Where does it start?"), 1000}});
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), investigation,
                                                             QStringLiteral("Reading main.c"), false, 2000});
    });
    ASSERT_TRUE(test::waitUntil([&] { return view->groups().size() == 1; }));
    EXPECT_EQ(texts(*view, QStringLiteral("codex-question")), QStringList{QStringLiteral("Where does it start?")});
    EXPECT_EQ(texts(*view, QStringLiteral("codex-last")), QStringList{QStringLiteral("Reading main.c")});

    // The answer arrives: closed it is summarised, opened it shows findings and what Codex did.
    write([](SQLite::Database& db) {
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), investigation, answer, false, 3000});
        CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{investigation, QStringLiteral("answered"), std::nullopt, 3100}});
    });
    ASSERT_TRUE(test::waitUntil([&] { return !texts(*view, QStringLiteral("codex-answer-summary")).isEmpty(); }));
    EXPECT_EQ(texts(*view, QStringLiteral("codex-answer-summary")), QStringList{QStringLiteral("1 findings · 1 code references")});
    // The id is copied now because groups() is empty after the clear, while the expanded state is
    // still asked for by id.
    const QString id = view->groups().front().id;
    view->findChild<QToolButton*>(QStringLiteral("codex-toggle"))->click();
    EXPECT_TRUE(view->isExpanded(id));
    EXPECT_EQ(texts(*view, QStringLiteral("codex-citation")), QStringList{QStringLiteral("main.c:3")});
    // Only the plain sentence counts as progress. The JSON reply is shown as the answer and must
    // not turn up again as raw text in this list.
    EXPECT_EQ(texts(*view, QStringLiteral("codex-progress")), QStringList{QStringLiteral("Reading main.c")});
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("codex-toggle"))->accessibleName(), QStringLiteral("Show less"));
    // Lets pending layout and paint events run, so that the screenshots show the opened group in
    // its final place.
    QCoreApplication::processEvents();
    test::screenshotsLightAndDark(pane, QStringLiteral("codex-activity-pane"));

    // Clearing empties the list at the next snapshot and keeps the group open for when it comes back.
    view->findChild<QPushButton*>(QStringLiteral("codex-clear"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->groups().empty(); }));
    EXPECT_TRUE(view->isExpanded(id));

    // Leaving the tab and coming back closes every group.
    pane.findChild<QPushButton*>(QStringLiteral("activity-tab-Pipelines"))->click();
    pane.findChild<QPushButton*>(QStringLiteral("activity-tab-Codex"))->click();
    // The view is looked up again, so the check does not depend on the earlier pointer surviving
    // the change of tab.
    EXPECT_FALSE(pane.findChild<CodexActivityView*>()->isExpanded(id));
}

TEST_F(CodexActivityViewTest, RowsAreMadeAsTheListScrollsAndANewSnapshotKeepsThem)
{
    // 200 is also the most questions the log keeps, so none of these is trimmed and the view can
    // reach the full count.
    constexpr int asked = 200;
    write([](SQLite::Database& db) {
        for (int i = 0; i < asked; ++i)
            CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{QStringLiteral("inv-%1").arg(i), QString(),
                                                                                 QStringLiteral("Question %1").arg(i), 1000 + i}});
    });
    CodexActivityView view(sync);
    view.resize(720, 520);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.groups().size() == std::size_t(asked); }));
    // Counts afresh at each call, as rows are added while the test runs.
    const auto rows = [&] { return view.findChildren<QWidget*>(QStringLiteral("codex-group")).size(); };
    const qsizetype first = rows();
    // All 200 groups are known by now, but only some have widgets: more than none, fewer than all.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, asked);

    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("codex-groups"));
    // One jump to the end is not enough: new rows make the content taller and move the maximum
    // further down. Each poll scrolls to the current end again until all 200 rows exist.
    ASSERT_TRUE(test::waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return rows() == asked;
    }));
    // Another snapshot keeps every row that was shown.
    write([](SQLite::Database& db) {
        // inv-0 is the oldest question, so its row is at the very bottom. No other question has a
        // reply, so the first "codex-last" label to appear shows both that the new snapshot has
        // arrived and that this far row is still there.
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("inv-0"),
                                                             QStringLiteral("Reading main.c"), false, 5000});
    });
    ASSERT_TRUE(test::waitUntil([&] { return !texts(view, QStringLiteral("codex-last")).isEmpty(); }));
    EXPECT_EQ(rows(), asked);
}

TEST_F(CodexActivityViewTest, TextsTakeTheirInksAndAWorkingChipSpins)
{
    // A locale whose time of day has no day period: the asked time follows it, not a fixed pattern.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The guard also runs when a failed ASSERT leaves the test early, so the German locale can't
    // leak into later tests.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // Two questions give one row in each state: inv-w has progress but no finish and stays
    // working, while inv-f ends as failed.
    write([](SQLite::Database& db) {
        CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{QStringLiteral("inv-w"), QString(), QStringLiteral("Still at it?"), 1000}});
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("inv-w"),
                                                             QStringLiteral("Reading main.c"), false, 2000});
        CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{QStringLiteral("inv-f"), QString(), QStringLiteral("Gone wrong?"), 3000}});
        CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{QStringLiteral("inv-f"), QStringLiteral("failed"),
                                                                                QStringLiteral("Codex stopped."), 4000}});
    });
    CodexActivityView view(sync);
    view.resize(720, 520);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.groups().size() == 2; }));
    QCoreApplication::processEvents();

    // Label names repeat in every row, and findChild returns just one match. Finding the row by
    // its question text first makes the later lookups unambiguous.
    const auto groupOf = [&](const QString& question) -> QWidget* {
        for (QWidget* group : view.findChildren<QWidget*>(QStringLiteral("codex-group"))) {
            const auto* asked = group->findChild<QLabel*>(QStringLiteral("codex-question"));
            if (asked && asked->text() == question)
                return group;
        }
        return nullptr;
    };
    QWidget* working = groupOf(QStringLiteral("Still at it?"));
    QWidget* failed = groupOf(QStringLiteral("Gone wrong?"));
    ASSERT_TRUE(working && failed);
    const auto label = [](QWidget* in, const char* name) { return in->findChild<QLabel*>(QString::fromLatin1(name)); };

    // The expected text is built with the system time zone and the current default locale, now
    // German, so the check holds wherever the test runs.
    EXPECT_EQ(label(working, "codex-asked")->text(),
              date_formatter::fromSkeleton(Timestamp(std::chrono::milliseconds(1000)), QStringLiteral("jms"),
                                           QTimeZone::systemTimeZone(), QLocale()));
    // The chip shows its label alone, with a spinner beside it while working.
    EXPECT_EQ(label(working, "codex-status")->text(), label(working, "codex-status")->accessibleName().mid(8));
    EXPECT_TRUE(working->findChild<QWidget*>(QStringLiteral("codex-status-chip"))->findChild<ProgressSpinner*>());
    EXPECT_FALSE(failed->findChild<QWidget*>(QStringLiteral("codex-status-chip"))->findChild<ProgressSpinner*>());

    // The label pointers are collected once, before the appearance changes, so the same widgets
    // have to take on new colours in place. The role text only names the case in a failure
    // message.
    const struct {
        const char* role;
        QLabel* label;
        const char* light;
        const char* dark;
    } cases[] = {
        {"title in primary text", view.findChild<QLabel*>(QStringLiteral("codex-title")), "#1c1c1c", "#f0ebe6"},
        {"subtitle in tertiary text", view.findChild<QLabel*>(QStringLiteral("codex-subtitle")), "#a3a3a3", "#8c847e"},
        {"question in primary text", label(working, "codex-question"), "#1c1c1c", "#f0ebe6"},
        {"asked time in tertiary text", label(working, "codex-asked"), "#a3a3a3", "#8c847e"},
        {"last progress in secondary text", label(working, "codex-last"), "#737373", "#a39b95"},
        {"working chip in secondary text", label(working, "codex-status"), "#737373", "#a39b95"},
        {"failed chip in danger", label(failed, "codex-status"), "#ef4444", "#ef4444"},
    };
    for (const bool dark : {false, true}) {
        // No events are processed between the override and the checks, so the palettes must
        // already be right when this call returns.
        Appearance::shared().setOverride(dark);
        for (const auto& c : cases) {
            ASSERT_TRUE(c.label) << c.role;
            // WindowText is the palette role a QLabel draws its text with. The colour's name comes
            // out as lower-case #rrggbb, so the table has to use the same form.
            EXPECT_EQ(c.label->palette().color(QPalette::WindowText).name().toStdString(), dark ? c.dark : c.light)
                << c.role << (dark ? " dark" : " light");
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(CodexActivityViewTest, AnOpenAnswerKeepsEachBlockTogetherAndItsChevronFaint)
{
    // Two citations and two options are the least that lets the spacing between neighbours be
    // measured, and that of a second option as well as the first.
    const QString twoCitations = QStringLiteral(
        R"({"status":"answered","answer":"It starts in main.c.","findings":[{"kind":"fact","detail":"main.c holds main.",)"
        R"("citations":[{"path":"main.c","line":3},{"path":"boot.c","line":9}]}],)"
        R"("options":[{"approach":"Keep as is","consequences":"No change needed."},{"approach":"Split it","consequences":"Two files."}],)"
        R"("unknowns":[],"questionsForKeldra":[]})");
    write([&](SQLite::Database& db) {
        CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{investigation, QString(), QStringLiteral("Where?"), 1000}});
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), investigation,
                                                             QStringLiteral("Reading main.c"), false, 2000});
        CodexActivityLog::store(db, ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), investigation, twoCitations, false, 3000});
        CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{investigation, QStringLiteral("answered"), std::nullopt, 3100}});
    });
    CodexActivityView view(sync);
    view.resize(720, 720);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.groups().size() == 1; }));
    QCoreApplication::processEvents();
    view.findChild<QToolButton*>(QStringLiteral("codex-toggle"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.findChildren<QLabel*>(QStringLiteral("codex-citation")).size() == 2; }));
    // The labels exist at this point but may not have their final geometry. Measuring before the
    // layout has run would give stale positions.
    QCoreApplication::processEvents();

    // An index past the end gives a null pointer, not an out-of-range access, so the loop below
    // can report a missing label by name before anything is measured.
    const auto named = [&](const char* name, int index = 0) { return view.findChildren<QLabel*>(QString::fromLatin1(name)).value(index); };
    for (const char* name : {"codex-finding-kind", "codex-finding-detail", "codex-option-approach", "codex-option-consequences",
                             "codex-progress-time", "codex-progress"})
        ASSERT_TRUE(named(name)) << name;
    // Positions are mapped to the view because the labels may sit in different parent widgets,
    // whose own coordinates can't be compared.
    const auto top = [&](QLabel* label) { return label->mapTo(&view, QPoint(0, 0)).y(); };
    // Distance from the bottom edge of one label to the top of the next: with the upper at 100 and
    // 16 high, and the lower at 119, the gap is 119 - 116 = 3.
    const auto gap = [&](QLabel* upper, QLabel* lower) { return top(lower) - (top(upper) + upper->height()); };
    // Height of the text's baseline: a label at 40 with a top margin of 2 and an ascent of 11 has
    // it at 53. Comparing baselines rather than tops lets labels in different font sizes be
    // checked for alignment.
    const auto baseline = [&](QLabel* label) { return top(label) + label->contentsMargins().top() + QFontMetrics(label->font()).ascent(); };
    const struct {
        const char* what;
        int measured;
        int expected;
    } positions[] = {
        {"citation under its finding", gap(named("codex-finding-detail"), named("codex-citation")), 3},
        {"citation under citation", gap(named("codex-citation"), named("codex-citation", 1)), 3},
        {"consequences under approach", gap(named("codex-option-approach"), named("codex-option-consequences")), 2},
        {"second option's consequences", gap(named("codex-option-approach", 1), named("codex-option-consequences", 1)), 2},
        {"finding kind on the detail's baseline", baseline(named("codex-finding-kind")) - baseline(named("codex-finding-detail")), 0},
        {"progress time on its text's baseline", baseline(named("codex-progress-time")) - baseline(named("codex-progress")), 0},
    };
    for (const auto& p : positions)
        EXPECT_EQ(p.measured, p.expected) << p.what;

    // The chevron is the symbol drawn in the faint ink: its most covered pixel carries that colour, to within
    // the rounding of a partly covered pixel.
    const auto chevronInk = [&] {
        // Converted to ARGB32 so that colour and alpha are read from a known format. The loops use
        // the image's own size, which can exceed 11 by 11 on a high-density screen.
        const QImage image = view.findChild<QToolButton*>(QStringLiteral("codex-toggle"))
                                 ->icon().pixmap(QSize(11, 11)).toImage().convertToFormat(QImage::Format_ARGB32);
        // Starts from alpha 0, so a blank icon leaves the result transparent and fails the alpha
        // check below.
        QColor found(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > found.alpha())
                    found = image.pixelColor(x, y);
        return found;
    };
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The icon is fetched and drawn again for each appearance, since a picture taken before
        // the change would still carry the old ink.
        const QColor drawn = chevronInk();
        const QColor expected(dark ? "#8c847e" : "#a3a3a3");
        // The pixel must be more than half covered, because recovering a colour from a faint pixel
        // magnifies rounding. At alpha 128 a rounding error of one half roughly doubles to 1,
        // hence the tolerance: for an expected red of 163, values from 162 to 164 pass.
        EXPECT_TRUE(drawn.alpha() > 127 && std::abs(drawn.red() - expected.red()) <= 1 && std::abs(drawn.green() - expected.green()) <= 1
                    && std::abs(drawn.blue() - expected.blue()) <= 1)
            << (dark ? "dark " : "light ") << drawn.name().toStdString() << " alpha " << drawn.alpha();
    }
    // Removes the override, so that later tests don't inherit the dark appearance from the last
    // pass.
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(CodexActivityViewTest, WithoutADatabaseTheListIsEmpty)
{
    // Without a sync manager no snapshot will arrive, so the empty message has to be there
    // straight away and the test doesn't poll for it.
    CodexActivityView view(nullptr);
    view.show();
    EXPECT_TRUE(view.groups().empty());
    EXPECT_EQ(texts(view, QStringLiteral("codex-empty")), QStringList{QStringLiteral("Nothing from Codex yet")});
    // Clearing with no database behind the view must simply return. Nothing is checked afterwards,
    // as the test only needs the call not to crash.
    view.clear();
}

} // namespace
} // namespace keldra
