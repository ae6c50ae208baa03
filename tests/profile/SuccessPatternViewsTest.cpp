/*
 * Drives the Success Pattern widgets as a user would and reads back what they show. The fixture
 * joins a test backend, the service, the view model and a section of cards; clicks on named
 * buttons go through the model to the backend, and the tests wait for the answer before they look
 * at the widgets again. Other tests call the text functions directly, or build the evidence view
 * and the links view on their own. Since most widgets here are never put on screen, the helpers
 * judge visibility by hidden flags.
 */
#include "devserver/DevServer.h"
#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternCardView.h"
#include "profile/views/SuccessPatternEvidenceView.h"
#include "profile/views/SuccessPatternFocusView.h"
#include "profile/views/SuccessPatternLinksView.h"
#include "profile/views/SuccessPatternsSection.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Phase = SuccessPatternsViewModel::Phase;

// The list is read at this path itself; a review is posted to it with the pattern's id and
// "/review" added.
const std::string patternsPath = "/api/private/mobile/profile/success-patterns";

// The texts a layout shows, in its order: labels and button titles of visible widgets.
void collectShownTexts(const QLayout& layout, QStringList& texts)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        // A layout item is a nested layout, a widget or a spacer. Nested layouts are walked in
        // place, which keeps the texts in reading order.
        if (QLayout* inner = item->layout()) {
            collectShownTexts(*inner, texts);
            continue;
        }
        QWidget* widget = item->widget();
        // Spacers have no widget. isHidden is used because isVisible would be false for everything
        // in a window that is not on screen; a hidden widget takes all it contains out of the
        // result.
        if (!widget || widget->isHidden())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            texts << button->text();
        // A widget's own text comes before the texts of the layout inside it.
        if (widget->layout())
            collectShownTexts(*widget->layout(), texts);
    }
}

QStringList shownTexts(const QWidget& widget)
{
    QStringList texts;
    // The root's own hidden flag is not looked at, since a window that was never shown counts as
    // hidden.
    if (widget.layout())
        collectShownTexts(*widget.layout(), texts);
    return texts;
}

// Searches all depths below the root. A name that is not found, or belongs to another widget type,
// records a failure with the name and returns null; the test goes on.
template <class T = QPushButton>
T* named(const QWidget& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Shown while neither it nor a parent is hidden; the fixtures' own windows are never put on screen.
bool isShown(const QWidget* widget)
{
    if (!widget)
        return false;
    // The walk ends at the widget without a parent, whose own flag is left out: a window that was
    // never shown would make everything in it count as hidden.
    for (; widget->parentWidget(); widget = widget->parentWidget())
        if (widget->isHidden())
            return false;
    return true;
}

class SuccessPatternViewsTest : public ::testing::Test {
protected:
    // The model needs its client before it can load. The assertion leaves only this helper, so a
    // test that calls it still runs on when the load fails.
    void load()
    {
        model.setClient(service);
        runTask(model.load());
        ASSERT_EQ(model.phase(), Phase::ready);
    }
    SuccessPatternCardView* card(const QString& id) const
    {
        for (SuccessPatternCardView* each : section.cards())
            if (each->summary().id == id)
                return each;
        // Records the failure with the id and hands back null, which callers check where they go
        // on to use the card at length.
        ADD_FAILURE() << id.toStdString();
        return nullptr;
    }

    // The order of these members matters: the service is built from the backend and the section
    // from the model, and destruction runs the other way, so the section goes before the model it
    // refers to.
    TestBackend backend;
    std::shared_ptr<SuccessPatternsService> service = std::make_shared<SuccessPatternsService>(backend.sharedClient());
    SuccessPatternsViewModel model;
    QStringList openedThreads;
    SuccessPatternsSection section{model, [this](const QString& id) { openedThreads << id; }};
};

// The line is built from parts joined by a middle dot. With 3 supporting and 1 conflicting matter
// a refined active pattern reads "in your words", "seen in 3 matters" and "1 went differently";
// without conflicts that last part is left out, and only a count of 1 takes the singular "matter".
TEST(SuccessPatternCardText, TheStatusLineNamesLifecycleWordsMattersAndUse)
{
    using L = SuccessPatternLifecycle;
    const struct {
        L lifecycle;
        bool refined;
        qint64 supporting;
        qint64 conflicting;
        bool supported;
        const char* line;
    } cases[] = {
        {L::active, true, 3, 1, true, "Guiding your agent · in your words · seen in 3 matters · 1 went differently"},
        {L::proposed, false, 1, 0, true, "Proposed by Keldra · seen in 1 matter"},
        {L::dismissed, false, 0, 0, true, "Dismissed · seen in 0 matters"},
        {L::proposed, false, 2, 2, false,
         "Proposed by Keldra · seen in 2 matters · 2 went differently · not enough evidence is still available, so "
         "your agent is not using it"},
    };
    for (const auto& c : cases) {
        SuccessPatternSummary summary;
        summary.lifecycle = c.lifecycle;
        summary.refined = c.refined;
        summary.supportingMatters = c.supporting;
        summary.conflictingMatters = c.conflicting;
        summary.supported = c.supported;
        EXPECT_EQ(SuccessPatternCardView::statusLine(summary), QString::fromUtf8(c.line));
    }
}

TEST(SuccessPatternEvidenceText, SourceLinesAndStartTimes)
{
    // Milliseconds are cut off, not rounded, so 59999 still shows 0:59. Minutes are not carried
    // into hours: 3600000 is 60:00.
    const struct {
        qint64 ms;
        const char* shown;
    } times[] = {{0, "0:00"}, {59999, "0:59"}, {61000, "1:01"}, {3600000, "60:00"}};
    for (const auto& t : times)
        EXPECT_EQ(SuccessPatternEvidenceView::startTime(t.ms), QString::fromLatin1(t.shown)) << t.ms;

    // A fixed zone and locale keep the expected dates the same on every machine.
    const QTimeZone utc = QTimeZone::utc();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Empty braces leave a field unset, which differs from an empty string: the table below uses
    // both.
    const auto source = [](std::optional<QString> quote, std::optional<QString> speaker, std::optional<qint64> startMs,
                           std::optional<QString> occurredAt, const char* availability) {
        SuccessPatternSource s;
        s.quote = std::move(quote);
        s.speaker = std::move(speaker);
        s.startMs = startMs;
        s.occurredAt = std::move(occurredAt);
        s.availability = QString::fromLatin1(availability);
        return s;
    };
    // Speaker, start time and date share one pair of brackets, and unset ones are left out; 83000
    // ms becomes 1:23. An empty speaker still counts as set and gives "()", while an empty quote
    // gives nothing. A date needs a time with it, with or without fractions of a second, and a
    // deleted source adds a note in place of the brackets.
    const struct {
        const char* name;
        SuccessPatternSource source;
        const char* line;
    } lines[] = {
        {"everything", source(QStringLiteral("I'll write it up"), QStringLiteral("You"), 83000, QStringLiteral("2025-03-04T10:15:00.123Z"), "available"),
         "\u201CI'll write it up\u201D (You · 1:23 · Mar 4, 2025)"},
        {"available alone", source({}, {}, {}, {}, "available"), ""},
        {"whole seconds", source({}, {}, {}, QStringLiteral("2025-03-04T10:15:00Z"), "available"), "(Mar 4, 2025)"},
        {"a bare date is no date", source({}, QStringLiteral("Dana"), {}, QStringLiteral("2025-03-04"), "available"), "(Dana)"},
        {"an empty speaker counts, an empty quote does not", source(QStringLiteral(""), QStringLiteral(""), {}, {}, "available"), "()"},
        {"gone", source(QStringLiteral("Agenda"), {}, {}, {}, "deleted"), "\u201CAgenda\u201D · source no longer available"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(SuccessPatternEvidenceView::sourceLine(l.source, utc, english), QString::fromUtf8(l.line)) << l.name;
}

// Only the exact word "conflicts" moves an observation under the second heading. "Conflicts" and
// "conflict" stay in the first group, and within a group the given order is kept.
TEST_F(SuccessPatternViewsTest, TheEvidenceGroupsObservationsByTheExactStance)
{
    const auto observation = [](const char* subject, const char* stance) {
        SuccessPatternObservation o;
        o.threadId = QStringLiteral("thr-") + QString::fromLatin1(stance);
        // A null subject leaves the optional unset, which the view shows as a Thread that is no
        // longer available.
        if (subject)
            o.threadSubject = QString::fromLatin1(subject);
        o.approach = QStringLiteral("approach ") + QString::fromLatin1(stance);
        o.development = QStringLiteral("it went");
        o.stance = QString::fromLatin1(stance);
        return o;
    };
    SuccessPatternDetail detail;
    detail.summary.id = QStringLiteral("sp-1");
    detail.interpretation.observations = {observation("A", "conflicts"), observation("B", "Conflicts"),
                                          observation(nullptr, "conflict"), observation("D", "supports")};
    SuccessPatternEvidenceView evidence(detail, model, QStringLiteral("sp-1"), {});
    EXPECT_EQ(shownTexts(evidence),
              (QStringList{"What Keldra observed", "B", "approach Conflicts", "Then: it went",
                           "A Thread that is no longer available", "approach conflict", "Then: it went", "D",
                           "approach supports", "Then: it went", "Where it went differently", "A",
                           "approach conflicts", "Then: it went", "Work it informed", "Not used in your work yet."}));
    const QList<QPushButton*> threads = evidence.findChildren<QPushButton*>(QStringLiteral("success-pattern-observation-thread"));
    ASSERT_EQ(threads.size(), 4);
    // The buttons come in the order shown, B, the one without a subject, D and A, so index 1 is
    // the row whose Thread is unknown.
    EXPECT_FALSE(threads.at(1)->isEnabled()) << "an unknown Thread is no link";

    // Only the statement of the revision is filled in, so the view has no reason to show beside
    // it.
    detail.pending = SuccessPatternPendingRevision{QStringLiteral("New words"), {}, {}, {}};
    detail.summary.refined = true;
    detail.interpretation.statement = QStringLiteral("Keldra's words");
    detail.interpretation.observations.clear();
    SuccessPatternEvidenceView revised(detail, model, QStringLiteral("sp-1"), {});
    // Only the first eight texts are compared; whatever follows the heading for informed work is
    // left open.
    EXPECT_EQ(shownTexts(revised).mid(0, 8),
              (QStringList{"Proposed revision", "New words", "Your current version stays until you choose.",
                           "Use the revision", "Keep current", "Keldra's reading of the evidence: Keldra's words",
                           "What Keldra observed", "Work it informed"}))
        << "an empty reason is left out, the second heading is absent without conflicts";
}

TEST_F(SuccessPatternViewsTest, EachLifecycleOffersItsControlsAndTheEvidenceOpensAndLinks)
{
    load();
    ASSERT_EQ(section.cards().size(), 3u);
    // The three seeded patterns cover the three sets of controls: all of them, all but Keep, and
    // none. The evidence toggle is expected on each card.
    const struct {
        const char* id;
        bool keep;
        bool refineAndDismiss;
    } cases[] = {{"sp-recap", true, true}, {"sp-agenda", false, true}, {"sp-late", false, false}};
    for (const auto& c : cases) {
        SuccessPatternCardView* shown = card(QString::fromLatin1(c.id));
        ASSERT_TRUE(shown);
        EXPECT_EQ(isShown(named(*shown, "success-pattern-keep")), c.keep) << c.id;
        EXPECT_EQ(isShown(named(*shown, "success-pattern-refine")), c.refineAndDismiss) << c.id;
        EXPECT_EQ(isShown(named(*shown, "success-pattern-dismiss")), c.refineAndDismiss) << c.id;
        EXPECT_TRUE(isShown(named<QAbstractButton>(*shown, "success-pattern-evidence-toggle"))) << c.id;
    }
    SuccessPatternCardView* agenda = card(QStringLiteral("sp-agenda"));
    EXPECT_TRUE(isShown(named<QLabel>(*agenda, "success-pattern-revision-notice")));
    auto* toggle = named<QAbstractButton>(*agenda, "success-pattern-evidence-toggle");
    // Assistive tools read the toggle as a button that is collapsed or expanded, not from its description.
    const auto expectRead = [toggle](bool expanded) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(toggle);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Button);
        EXPECT_TRUE(read->state().expandable);
        EXPECT_EQ(read->state().expanded, expanded);
        EXPECT_EQ(read->state().collapsed, !expanded);
        EXPECT_EQ(read->text(QAccessible::Value), expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
        EXPECT_TRUE(read->text(QAccessible::Description).isEmpty());
    };
    expectRead(false);
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide evidence")) << "open before the detail arrives";
    expectRead(true);
    // The evidence view is created once the detail has come in, so its presence is the sign to
    // wait for.
    ASSERT_TRUE(waitUntil([&] { return agenda->findChild<SuccessPatternEvidenceView*>() != nullptr; }));
    expectRead(true);

    // Choosing on the revision: the choices wait while it is sent, then the backend's answer drops it.
    auto* evidence = agenda->findChild<SuccessPatternEvidenceView*>();
    // The click marks the pattern as busy and sends the review. The buttons are disabled at once,
    // which keeps a second choice from being sent while the first is under way.
    named(*evidence, "success-pattern-use-revision")->click();
    EXPECT_FALSE(named(*evidence, "success-pattern-use-revision")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !model.busy().contains(QStringLiteral("sp-agenda")); }));
    // A widget given to deleteLater stays a child until its deferred delete is delivered.
    // Delivering it here keeps findChild from returning an outdated evidence view; the pointer is
    // then fetched again, as the earlier one may be gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    evidence = agenda->findChild<SuccessPatternEvidenceView*>();
    ASSERT_TRUE(evidence);
    EXPECT_FALSE(evidence->findChild<QPushButton*>(QStringLiteral("success-pattern-use-revision")));
    EXPECT_FALSE(isShown(named<QLabel>(*agenda, "success-pattern-revision-notice")));
    // The words of the accepted revision are now the card's statement.
    EXPECT_EQ(named<QLabel>(*agenda, "success-pattern-statement")->text(),
              QStringLiteral("Share an agenda two days before a meeting with more than three people."));

    // The click travels from the evidence through the card to the section's callback, which notes
    // the Thread's id.
    named(*evidence, "success-pattern-observation-thread")->click();
    EXPECT_EQ(openedThreads, QStringList{"thr-seed-0004"});
}

// The first save is made to fail and the second goes through with the same words, so the test sees
// both what the editor keeps and what is finally sent.
TEST_F(SuccessPatternViewsTest, RefineSendsTrimmedWordsAndKeepsTheEditorWhenTheSaveFails)
{
    load();
    SuccessPatternCardView* recap = card(QStringLiteral("sp-recap"));
    ASSERT_TRUE(recap);
    named(*recap, "success-pattern-refine")->click();
    auto* statement = named<QPlainTextEdit>(*recap, "success-pattern-edit-statement");
    auto* applicability = named<QPlainTextEdit>(*recap, "success-pattern-edit-applicability");
    QPushButton* save = named(*recap, "success-pattern-save");
    EXPECT_EQ(statement->toPlainText(), recap->summary().statement) << "the editor starts from the pattern";
    EXPECT_FALSE(isShown(named(*recap, "success-pattern-refine"))) << "the editor takes the controls' place";

    statement->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(save->isEnabled()) << "white space alone is no statement";
    // The padding is there on purpose: the editor must keep it as typed, while the request must
    // carry the words without it.
    statement->setPlainText(QStringLiteral("  Recap within a day.\n"));
    applicability->setPlainText(QStringLiteral(" "));
    EXPECT_TRUE(save->isEnabled());

    // Only the next matching request fails, and its message is the text the card's failure label
    // must show. The second click on Save then reaches the backend's normal answer.
    backend.server().failNext("POST", patternsPath + "/sp-recap/review", scriptedReply(500, R"({"message":"Busy."})"));
    save->click();
    EXPECT_FALSE(save->isEnabled()) << "one review at a time";
    // Cancel stays usable while the review is under way, unlike Save.
    EXPECT_TRUE(named(*recap, "success-pattern-cancel")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !model.busy().contains(QStringLiteral("sp-recap")); }));
    EXPECT_TRUE(recap->isRefining()) << "a failed save keeps the user's words";
    EXPECT_EQ(statement->toPlainText(), QStringLiteral("  Recap within a day.\n"));
    EXPECT_EQ(named<QLabel>(*recap, "success-pattern-failure")->text(), QStringLiteral("Busy."));

    save->click();
    ASSERT_TRUE(waitUntil([&] { return !recap->isRefining(); }));
    // This is the second of two requests. Both ends of the statement are trimmed, the single space
    // in the applicability becomes an empty string, and the expected version is still 1 because
    // the failed attempt changed nothing.
    EXPECT_EQ(backend.server().requests("POST", patternsPath + "/sp-recap/review").back().body,
              R"({"action":"refine","expectedVersion":1,"statement":"Recap within a day.","applicability":""})");
    EXPECT_TRUE(named<QLabel>(*recap, "success-pattern-status")->text().contains(QStringLiteral("in your words")));
    // The same widget must serve the pattern after the reload; a rebuilt card would lose its open
    // editor and leave the pointers taken above dangling.
    EXPECT_EQ(card(QStringLiteral("sp-recap")), recap) << "the card keeps its identity across the new list";
}

// A list without patterns under a refresh status.
class EmptyPatterns final : public SuccessPatternsClient {
public:
    // The status is passed on exactly as given, so a test can also try spellings the section does
    // not know.
    explicit EmptyPatterns(QString status) : status_(std::move(status)) {}
    QCoro::Task<SuccessPatternOutcome<SuccessPatternList>> list() override
    {
        // A successful answer with collection revision 1, the given refresh status and no
        // patterns.
        co_return SuccessPatternOutcome<SuccessPatternList>::ok({1, {status_, std::nullopt}, {}});
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> detail(QString) override
    {
        co_return SuccessPatternOutcome<SuccessPatternDetail>::failed(QStringLiteral("none"));
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> review(QString, SuccessPatternReview, qint64) override
    {
        co_return SuccessPatternOutcome<SuccessPatternDetail>::failed(QStringLiteral("none"));
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> settings() override
    {
        co_return SuccessPatternOutcome<SuccessPatternSettings>::disabled();
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> updateSettings(bool) override
    {
        co_return SuccessPatternOutcome<SuccessPatternSettings>::disabled();
    }

private:
    QString status_;
};

// Takes one section through loading, failed, ready and empty by changing what its client answers,
// and a second one to hidden.
TEST_F(SuccessPatternViewsTest, TheSectionFollowsThePhases)
{
    // No client is set yet, so the loading state is what a fresh section shows.
    EXPECT_TRUE(isShown(named<QWidget>(section, "success-patterns-loading")));
    EXPECT_EQ(named<QWidget>(section, "success-patterns-loading")->accessibleName(), QStringLiteral("Loading Success Patterns"));

    // The failure must be in place before the load, which sends the request it is meant for.
    backend.server().failNext("GET", patternsPath, scriptedReply(500, R"({"message":"down"})"));
    model.setClient(service);
    runTask(model.load());
    ASSERT_EQ(model.phase(), Phase::failed);
    EXPECT_TRUE(isShown(named<QWidget>(section, "success-patterns-failed")));
    named(section, "success-patterns-retry")->click();
    // The phase is read straight after the click, before any events run, so the change must happen
    // in the click itself.
    EXPECT_EQ(model.phase(), Phase::loading) << "Retry starts the load at once";
    ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::ready; }));
    EXPECT_FALSE(isShown(named<QWidget>(section, "success-patterns-failed")));
    EXPECT_EQ(section.cards().size(), 3u);
    // One request for the failed load and one for the retry make two; a retry that loaded twice
    // would show up here as three.
    EXPECT_EQ(backend.server().requests("GET", patternsPath).size(), 2u) << "one load per Retry";

    // Only the exact words "running" and "pending" say that a search is still going on. "Running"
    // with a capital and an empty status both give the text for no patterns.
    const struct {
        const char* status;
        const QString& text;
    } empties[] = {{"running", SuccessPatternsSection::lookingText},
                   {"pending", SuccessPatternsSection::lookingText},
                   {"Running", SuccessPatternsSection::noPatternsText},
                   {"", SuccessPatternsSection::noPatternsText}};
    for (const auto& e : empties) {
        // Each round swaps the client and loads again, so the cards of the earlier client must be
        // gone as well.
        model.setClient(std::make_shared<EmptyPatterns>(QString::fromLatin1(e.status)));
        runTask(model.load());
        EXPECT_TRUE(section.cards().empty());
        EXPECT_EQ(named<QLabel>(section, "success-patterns-empty")->text(), e.text) << e.status;
    }

    QWidget host;
    // The section gets a parent because a window that was never shown counts as hidden anyway. For
    // a child, isHidden is true only if the section hid itself.
    auto* placed = new SuccessPatternsSection(model, {}, &host);
    // Turning the setting off on the backend is what leads the next load to the hidden phase.
    ASSERT_EQ(runTask(service->updateSettings(false)).kind, SuccessPatternOutcomeKind::ok);
    // The model still has the last empty client, so the real service has to be set again.
    model.setClient(service);
    runTask(model.load());
    ASSERT_EQ(model.phase(), Phase::hidden);
    EXPECT_TRUE(placed->isHidden()) << "no title, no description";
}

// The first link names a pattern the backend has, the second one it does not have. Together they
// cover a sheet that focuses a card and a sheet that can only say the pattern is gone.
TEST_F(SuccessPatternViewsTest, ALinkOpensAFreshSheetOnItsPatternAndAThreadClosesItFirst)
{
    std::vector<APIAppliedPattern> applied{{QStringLiteral("sp-recap"), 1, QStringLiteral("You recap client calls.")},
                                           {QStringLiteral("sp-gone"), 1, QStringLiteral("An older habit.")}};
    QWidget window;
    QStringList hostOpened;
    // Starts as true, so the later check for false can pass only if the callback ran and found no
    // open sheet.
    bool sheetOpenWhenHostRan = true;
    // Declared before it is created because the callback captures it by reference; the pointer is
    // read when a Thread is opened, long after the assignment.
    SuccessPatternLinksView* links = nullptr;
    links = new SuccessPatternLinksView(
        applied, backend.sharedClient(),
        [&](const QString& id) {
            hostOpened << id;
            sheetOpenWhenHostRan = links->opened() != nullptr;
        },
        &window);
    const QList<QAbstractButton*> rows = links->findChildren<QAbstractButton*>(QStringLiteral("success-pattern-link"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("Based on your Success Pattern · You recap client calls."));
    // A widget that is not on screen gets no layout pass by itself, so the size is set and the
    // layout activated by hand before the row's width is read.
    links->resize(420, links->heightForWidth(420));
    links->layout()->activate();
    EXPECT_EQ(rows.at(0)->width(), 420) << "a line takes the width it is given";

    rows.at(0)->click();
    SuccessPatternFocusView* sheet = links->opened();
    ASSERT_TRUE(sheet);
    EXPECT_GE(sheet->minimumWidth(), 480);
    // The sheet is really shown, so isVisible can be used here. The wait covers both the list and
    // the detail, and the evidence opens without a click on the toggle.
    ASSERT_TRUE(waitUntil([&] {
        auto* evidence = sheet->findChild<SuccessPatternEvidenceView*>();
        return evidence && evidence->isVisible();
    }));
    EXPECT_EQ(sheet->findChildren<SuccessPatternCardView*>().size(), 1) << "the focused pattern alone";
    EXPECT_FALSE(isShown(named<QLabel>(*sheet, "success-pattern-gone")));
    screenshotsLightAndDark(*sheet, QStringLiteral("success-pattern-focus"));

    // The sheet must be gone as soon as the click returns, while the host's callback may come
    // later and is waited for. From here on the old sheet pointer must not be used.
    named(*sheet->findChild<SuccessPatternEvidenceView*>(), "success-pattern-observation-thread")->click();
    EXPECT_FALSE(links->opened()) << "the sheet closes first";
    ASSERT_TRUE(waitUntil([&] { return !hostOpened.isEmpty(); }));
    EXPECT_EQ(hostOpened, QStringList{"thr-seed-0001"});
    EXPECT_FALSE(sheetOpenWhenHostRan);

    // The first sheet has already asked for the list, so the new request is counted against this
    // number.
    const std::size_t listsBefore = backend.server().requests("GET", patternsPath).size();
    rows.at(1)->click();
    sheet = links->opened();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->model().phase() == Phase::ready; }));
    EXPECT_EQ(backend.server().requests("GET", patternsPath).size(), listsBefore + 1) << "a fresh model loads again";
    EXPECT_TRUE(isShown(named<QLabel>(*sheet, "success-pattern-gone")));
    EXPECT_EQ(named<QLabel>(*sheet, "success-pattern-gone")->text(), SuccessPatternFocusView::goneText);
    // The one line fits: no scroll bar stands beside it.
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Size changes post layout requests. Delivering them now settles the scroll area before its
    // scroll bar is judged.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Asks whether the bar would be visible if the sheet is, so the answer does not hang on the
    // sheet's own state.
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisibleTo(sheet));
    named(*sheet, "success-pattern-focus-done")->click();
    EXPECT_FALSE(links->opened());

    SuccessPatternLinksView empty({}, backend.sharedClient(), {});
    EXPECT_TRUE(empty.isHidden());
    EXPECT_TRUE(empty.findChildren<QAbstractButton*>().isEmpty());
}

TEST_F(SuccessPatternViewsTest, TextsTakeThePaletteEntriesOfTheirRoles)
{
    load();
    SuccessPatternCardView* recap = card(QStringLiteral("sp-recap"));
    ASSERT_TRUE(recap);
    // Keep brings up the message label and the toggle brings up the source lines. Both must exist
    // before the table below takes pointers to them, so the wait asks for both.
    named(*recap, "success-pattern-keep")->click();
    named<QAbstractButton>(*recap, "success-pattern-evidence-toggle")->click();
    ASSERT_TRUE(waitUntil([&] {
        return model.messages().contains(QStringLiteral("sp-recap")) && recap->findChild<SuccessPatternEvidenceView*>();
    }));
    // Found by the end of its text, as all source lines share one object name.
    QLabel* removedSource = nullptr;
    for (QLabel* line : recap->findChildren<QLabel*>(QStringLiteral("success-pattern-source")))
        if (line->text().endsWith(QStringLiteral("source no longer available")))
            removedSource = line;
    ASSERT_TRUE(removedSource);

    // Pairs one label per text role with the colour its palette must hold in each appearance.
    const struct {
        const char* role;
        QLabel* label;
        const char* light;
        const char* dark;
    } cases[] = {
        {"primary text", named<QLabel>(section, "success-patterns-title"), "#1c1c1c", "#f0ebe6"},
        {"secondary text", named<QLabel>(section, "success-patterns-description"), "#737373", "#a39b95"},
        {"tertiary text", named<QLabel>(*recap, "success-pattern-status"), "#a3a3a3", "#8c847e"},
        {"success green", named<QLabel>(*recap, "success-pattern-message"), "#2d6a4f", "#7fc3a1"},
        {"faint grey", removedSource, "#d4d4d4", "#48413c"},
    };
    // The labels stay the same in both rounds, so a widget that took its colour once when it was
    // built would fail the dark one.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const auto& c : cases)
            EXPECT_EQ(c.label->palette().color(QPalette::WindowText).name().toStdString(), dark ? c.dark : c.light)
                << c.role << (dark ? " dark" : " light");
    }
    // The override sits in a shared object and would carry over into later tests. The checks above
    // do not stop the test when they fail, so this line is still reached.
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(SuccessPatternViewsTest, TheSectionInLightAndDark)
{
    load();
    // One card has its evidence open and another its editor, so a single pair of pictures shows
    // both states. The evidence has to arrive first, as it changes the height measured below.
    card(QStringLiteral("sp-agenda"))->findChild<QAbstractButton*>(QStringLiteral("success-pattern-evidence-toggle"))->click();
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("sp-agenda"))->findChild<SuccessPatternEvidenceView*>(); }));
    card(QStringLiteral("sp-recap"))->findChild<QPushButton*>(QStringLiteral("success-pattern-refine"))->click();
    // A widget whose height does not depend on its width answers -1 here; the size hint then gives
    // the height.
    const int height = section.heightForWidth(640);
    section.resize(640, height > 0 ? height : section.sizeHint().height());
    screenshotsLightAndDark(section, QStringLiteral("success-patterns-section"));
}

} // namespace
