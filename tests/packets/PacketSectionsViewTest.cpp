// A packet file's sections: where the editor's caret goes, the heading offer's words, and saving
// the whole file against its base hash through the document's actions.

#include "documents/views/MacRichTextEditor.h"
#include "packets/editing/PacketSectionsView.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace keldra {
namespace {

using test::waitUntil;

PacketEditorTarget heading(const char* title)
{
    return {PacketEditorTarget::Heading{QString::fromUtf8(title)}};
}

TEST(PacketSectionsViewTest, TheCaretGoesToTheFirstLineThatReadsAsTheHeading)
{
    // Positions count UTF-16 units from the start of the text. "Intro" and its line end take six,
    // so a match on the second line gives 6, the start of that line even when spaces or # marks
    // come before the word. Marks, case and outer spaces are ignored in the title and in the line,
    // but the rest must match whole: "Risks today" is no match, and the caret falls back to 0. In
    // the "\r\n" case both characters count, so two lines of three units also give 6.
    const struct {
        PacketEditorTarget target;
        const char* text;
        int expected;
    } cases[] = {
        {heading("Risks"), "Intro\n## Risks\nbody", 6},
        {heading("Risks"), "Intro\n  ##   risks  \n", 6},
        {heading("Risks"), "Intro\nRISKS\n## Risks", 6},
        {heading("Risks"), "Intro\nRisks", 6},
        {heading("Risks"), "Intro\n### Risks", 6},
        {heading("Risks"), "Risks today\nNone", 0},
        {heading("  ## Risks"), "a\r\nb\r\n## risks", 6},
        // A next-line character ends a line as the text view's line walk ends it.
        {heading("Risks"), "Intro\xC2\x85## Risks", 6},
        {{PacketEditorTarget::Start{}}, "Some text", 0},
        // The emoji counts two units, as the text view counts it.
        {{PacketEditorTarget::End{}}, "Plan \xF0\x9F\x9A\x80", 7},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PacketSectionsView::caretLocation(row.target, QString::fromUtf8(row.text)), row.expected) << row.text;
}

TEST(PacketSectionsViewTest, AnAddedHeadingFollowsOneBlankLineAtTheEnd)
{
    // White space at the end is cut first, then a blank line, the heading and a line end are
    // added. When nothing is left after the cut, the heading starts the text with no blank line
    // before it.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Para.\n\n\n  ", "Para.\n\n## Risks\n"},
        {"", "## Risks\n"},
        {" \n\t\n", "## Risks\n"},
        {"## Context\n\nText", "## Context\n\nText\n\n## Risks\n"},
        // Any white space at the end goes, a no-break space too.
        {"Para.\xC2\xA0\n", "Para.\n\n## Risks\n"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PacketSectionsView::appendingHeading(QStringLiteral("Risks"), QString::fromUtf8(row.text)),
                  QString::fromUtf8(row.expected))
            << row.text;
}

TEST(PacketSectionsViewTest, TheOfferNamesEveryMissingHeadingAndAgreesInNumber)
{
    // The number changes "that heading; add it" to "those headings; add them", while the "heading"
    // after the quoted names stays singular. Two names are joined by "and"; with three, a comma
    // parts the first two.
    EXPECT_EQ(PacketSectionsView::missingHeadingsMessage({QStringLiteral("Risks")}),
              QString::fromUtf8("Saved. This file has no \u201CRisks\u201D heading. Agents building it look for that "
                                "heading; add it if you like."));
    EXPECT_EQ(PacketSectionsView::missingHeadingsMessage({QStringLiteral("Risks"), QStringLiteral("Rollout")}),
              QString::fromUtf8("Saved. This file has no \u201CRisks\u201D and \u201CRollout\u201D heading. Agents "
                                "building it look for those headings; add them if you like."));
    EXPECT_EQ(PacketSectionsView::missingHeadingsMessage({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QString::fromUtf8("Saved. This file has no \u201C" "A\u201D, \u201C" "B\u201D and \u201C" "C\u201D heading. "
                                "Agents building it look for those headings; add them if you like."));
}

PacketFileStructure designFile()
{
    // The sections match the headings in designText, and their ids become part of widget names, as
    // in "packet-heading-context". Decisions has an empty body, so a test that clears the body of
    // Context has no section text left at all.
    PacketFileStructure structure;
    structure.path = QStringLiteral("design.md");
    structure.editable = true;
    structure.sections = {PacketSection{QStringLiteral("context"), QStringLiteral("Context"), QStringLiteral("Why."),
                                        QStringLiteral("h1"), true},
                          PacketSection{QStringLiteral("decisions"), QStringLiteral("Decisions"), QString(),
                                        QStringLiteral("h2"), true}};
    // Neither heading is in the text of designText, so a successful save has two headings to
    // offer.
    structure.missingHeadings = std::vector{QStringLiteral("Risks"), QStringLiteral("Rollout")};
    return structure;
}

PacketFile designText(const char* hash = "hash-1")
{
    // The path is the same as the structure's. The hash can be chosen so that a test can tell
    // which version of the file an edit was based on.
    return PacketFile{QStringLiteral("design.md"), QStringLiteral("## Context\n\nWhy.\n\n## Decisions\n"),
                      QString::fromLatin1(hash), QStringLiteral("keldra")};
}

// Answers each save with the next result and keeps what was sent.
struct SaveRecorder {
    struct Sent {
        QString path;
        QString content;
        QString baseHash;
    };
    std::vector<Sent> sent;
    // Each save takes one result from the front, so a test must queue at least as many results as
    // it makes saves, in the order it wants them.
    std::deque<PacketFileSave> results;

    // The strings are taken by value so that the coroutine owns them and no reference to a
    // caller's string can go stale.
    QCoro::Task<PacketFileSave> save(QString path, QString content, QString baseHash)
    {
        // The call is recorded before its result is taken, so what was sent can be checked whether
        // the save succeeds, fails or conflicts.
        sent.push_back({std::move(path), std::move(content), std::move(baseHash)});
        PacketFileSave result = results.front();
        results.pop_front();
        co_return result;
    }

    PacketEditingActions actions()
    {
        PacketEditingActions editing;
        // The lambda holds a pointer to this recorder, so the recorder must outlive the view that
        // gets the actions. The tests declare it before the view for that reason, as locals are
        // destroyed in reverse order. The lambda is no coroutine itself: it hands on the task from
        // save, which needs the recorder but not the lambda.
        editing.saveFile = [this](QString path, QString content, QString baseHash) {
            return save(std::move(path), std::move(content), std::move(baseHash));
        };
        return editing;
    }
};

template <class Widget = QWidget>
Widget* named(QWidget& view, const QString& name)
{
    // The search goes through all descendants and gives null when no widget has both the name and
    // the type. Hidden widgets are found too, so a null means that the widget is gone, not just
    // out of sight.
    return view.findChild<Widget*>(name);
}

TEST(PacketSectionsViewTest, WithoutActionsOrAFileTheTitlesAreTextAndNothingOpens)
{
    SaveRecorder recorder;
    PacketFileStructure structure = designFile();
    // Decisions is empty already, so now neither section has a body to show.
    structure.sections[0].body.clear();
    // Each view lacks one of the two things that editing needs: this one has actions but no file,
    // the next has a file but no actions.
    PacketSectionsView noFile(structure, std::nullopt, recorder.actions());
    PacketSectionsView noActions(structure, designText(), std::nullopt);
    for (PacketSectionsView* view : {&noFile, &noActions}) {
        EXPECT_FALSE(view->canEdit());
        EXPECT_EQ(named(*view, QStringLiteral("packet-edit-file")), nullptr);
        EXPECT_EQ(named(*view, QStringLiteral("packet-heading-context")), nullptr);
        EXPECT_EQ(named(*view, QStringLiteral("packet-preamble")), nullptr);
        // Both sections are left with their titles alone.
        EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("packet-section-body")).size(), 0);
        // The titles are plain labels here. When the file can be edited, they are buttons named
        // after the section's id instead.
        EXPECT_EQ(view->findChildren<QLabel*>(QStringLiteral("packet-section-title")).size(), 2);
    }
    // Both calls must do nothing when there is no file, even though this view has its actions.
    noFile.addHeading(QStringLiteral("Risks"));
    noFile.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    EXPECT_FALSE(noFile.isEditing());
}

TEST(PacketSectionsViewTest, ASectionTitleOpensTheWholeFileAtItsHeading)
{
    SaveRecorder recorder;
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    view.resize(600, 500);
    view.show();
    named<QPushButton>(view, QStringLiteral("packet-heading-decisions"))->click();
    // The click need not open the editor at once, so the test lets events run until it has.
    ASSERT_TRUE(waitUntil([&] { return view.isEditing(); }));
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->placeholderText(), QString::fromUtf8("Write the design\u2026"));
    const QString shown = view.editor()->document()->toPlainText();
    // The caret is compared with a place in the text the editor shows, not in the Markdown source,
    // where "## Decisions" starts at 18 and its word at 21.
    EXPECT_EQ(view.editor()->textCursor().position(), shown.indexOf(QStringLiteral("Decisions")));
    EXPECT_EQ(view.baseHash(), QStringLiteral("hash-1"));
    // The section widgets are removed during an edit, not merely hidden, or the search would still
    // find them.
    EXPECT_EQ(named(view, QStringLiteral("packet-section-decisions")), nullptr);
    named<QPushButton>(view, QStringLiteral("packet-file-cancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return !view.isEditing(); }));
    EXPECT_TRUE(view.draft().isEmpty());
    EXPECT_EQ(view.editor(), nullptr);
    // Cancelling drops the draft without calling the save action.
    EXPECT_TRUE(recorder.sent.empty());
}

// In a pane shorter than the file, the sections scroll within the view under its Edit bar, and the
// editor takes the rest of the pane's height, 16 above its bottom edge.
TEST(PacketSectionsViewTest, ALongFileScrollsInTheViewAndTheEditorFillsThePane)
{
    SaveRecorder recorder;
    PacketFileStructure structure = designFile();
    // Sixty paragraphs are far taller than the 400 of the pane, so the sections have to scroll.
    structure.sections[0].body = QStringLiteral("A line of the design.\n\n").repeated(60);
    PacketSectionsView view(structure, designText(), recorder.actions());
    view.resize(600, 400);
    view.show();
    // Sizes and the scroll range are known only after the layout has run, so pending events are
    // handled before anything is measured.
    QApplication::processEvents();
    auto* scroll = named<QScrollArea>(view, QStringLiteral("packet-sections-scroll"));
    auto* edit = named(view, QStringLiteral("packet-edit-file"));
    ASSERT_NE(edit, nullptr);
    struct Look {
        const char* what;
        bool holds;
    };
    // Each check tests the scroll area for null first, so a missing one is reported by name and
    // doesn't crash the test.
    const Look reading[] = {
        {"the sections scroll", scroll && scroll->verticalScrollBar()->maximum() > 0},
        {"within the pane", scroll && scroll->geometry().bottom() < view.height()},
        {"under the Edit bar", scroll && scroll->mapTo(&view, QPoint()).y() > edit->mapTo(&view, QPoint()).y()},
    };
    for (const Look& look : reading)
        EXPECT_TRUE(look.holds) << look.what;

    view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    QApplication::processEvents();
    QWidget* editor = named(view, QStringLiteral("packet-file-editor"));
    ASSERT_NE(editor, nullptr);
    // A widget's own position is relative to its parent, so the editor's corner is mapped into the
    // view before it is compared with the view's edges.
    const QRect placed(editor->mapTo(&view, QPoint()), editor->size());
    // QRect::bottom() and right() name the last pixel inside the rectangle, one less than the
    // edge, hence the + 1. In a pane of 600 by 400 the editor's edges fall at 24, 576 and 384.
    const Look editing[] = {
        {"the editor ends 16 above the pane's bottom", placed.bottom() + 1 == view.height() - 16},
        {"and is 24 in from either side", placed.left() == 24 && placed.right() + 1 == view.width() - 24},
    };
    for (const Look& look : editing)
        EXPECT_TRUE(look.holds) << look.what;
    // The scroll area is still in the view during an edit and only hidden, unlike the section
    // widgets inside it.
    EXPECT_FALSE(named(view, QStringLiteral("packet-sections-scroll"))->isVisible());

    // A taller pane gives the editor the height it gains.
    const int before = editor->height();
    // The pane grows from 400 to 700, and all 300 must go to the editor while the parts around it
    // keep their height.
    view.resize(600, 700);
    QApplication::processEvents();
    EXPECT_EQ(editor->height(), before + 300);
}

// Whatever the view shows anew around the file (a notice, the offer, an edit that ends), a long file
// stays where the user had scrolled it.
TEST(PacketSectionsViewTest, ALongFileKeepsItsScrollPlaceThroughEditsAndNotices)
{
    SaveRecorder recorder;
    // The order follows the steps below: the first save fails and leaves a notice, the second
    // succeeds and brings the offer. The other steps save nothing.
    recorder.results = {PacketFileSave{PacketFileSave::Failed{QStringLiteral("Couldn't save. Try again.")}},
                        PacketFileSave{PacketFileSave::Saved{}}};
    PacketFileStructure structure = designFile();
    structure.sections[0].body = QStringLiteral("A line of the design.\n\n").repeated(80);
    PacketSectionsView view(structure, designText(), recorder.actions());
    view.resize(600, 400);
    view.show();
    auto* scroll = named<QScrollArea>(view, QStringLiteral("packet-sections-scroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The bar has no range until the layout has run, and a value set before that would be held at
    // 0.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    // The place must be above 0, or a view that jumps back to the top would pass as one that kept
    // its place.
    ASSERT_GT(kept, 0);
    // The steps run on one view and build on each other: the notice of the failed save is left by
    // the third, and the offer that the last one dismisses comes from the fourth.
    const struct {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"an edit cancelled", [&] {
             view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
             view.cancelEditing();
         }},
        {"new inputs", [&] { view.setInputs(structure, designText("hash-2"), recorder.actions()); }},
        {"a failed save's notice", [&] {
             view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
             view.save();
             waitUntil([&] { return !view.isSaving(); });
             // A failed save leaves the editor open, so it has to be closed to bring the sections
             // back.
             view.cancelEditing();
         }},
        {"a save and its offer", [&] {
             view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
             view.save();
             waitUntil([&] { return !view.isEditing(); });
         }},
        {"the offer dismissed", [&] { view.dismissMissingHeadings(); }},
    };
    for (const auto& step : steps) {
        step.run();
        // The scroll area is looked up anew, so the check doesn't rely on the first one still
        // being in use. A bar can't hold a value above its maximum, so the test waits until the
        // range reaches the kept place again before it compares.
        ASSERT_TRUE(waitUntil([&] {
            auto* shown = named<QScrollArea>(view, QStringLiteral("packet-sections-scroll"));
            return shown && shown->isVisible() && shown->verticalScrollBar()->maximum() >= kept
                   && named(view, QStringLiteral("packet-section-context"));
        })) << step.what;
        // Any layout or scrolling still pending gets to run first, so the value read is the one
        // the view settles on.
        QApplication::processEvents();
        auto* shown = named<QScrollArea>(view, QStringLiteral("packet-sections-scroll"));
        EXPECT_EQ(shown->verticalScrollBar()->value(), kept) << step.what;
    }
    EXPECT_EQ(recorder.sent.size(), 2u);
}

TEST(PacketSectionsViewTest, AConflictKeepsTheDraftAndTheNextSaveReplacesTheCurrentText)
{
    SaveRecorder recorder;
    recorder.results = {PacketFileSave{PacketFileSave::Conflict{QStringLiteral("hash-2")}},
                        PacketFileSave{PacketFileSave::Failed{QStringLiteral("Couldn't save. Try again.")}},
                        PacketFileSave{PacketFileSave::Saved{}}};
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    // The text given here opens as the draft in place of the file's own, so the test can tell the
    // user's words from those of the file.
    view.beginEditing({PacketEditorTarget::Start{}}, QStringLiteral("## Context\n\nMine.\n"));
    view.save();
    // The save must be both sent and finished: isSaving alone could be false before it starts.
    ASSERT_TRUE(waitUntil([&] { return recorder.sent.size() == 1 && !view.isSaving(); }));
    EXPECT_EQ(recorder.sent[0].baseHash, "hash-1");
    EXPECT_EQ(recorder.sent[0].path, "design.md");
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(view.draft(), "## Context\n\nMine.\n");
    EXPECT_EQ(view.notice(), QStringLiteral("This file changed while you were editing. Your text is kept; saving "
                                            "replaces what is there now."));
    view.save();
    ASSERT_TRUE(waitUntil([&] { return recorder.sent.size() == 2 && !view.isSaving(); }));
    // The conflict named "hash-2" as the current version, and the view took it as its new base.
    // Without that, each further save would meet the same conflict.
    EXPECT_EQ(recorder.sent[1].baseHash, "hash-2");
    EXPECT_EQ(view.notice(), QStringLiteral("Couldn't save. Try again."));
    // The structure has missing headings all along, but only a save that succeeds may offer them.
    EXPECT_FALSE(view.offersMissingHeadings());
    view.save();
    ASSERT_TRUE(waitUntil([&] { return !view.isEditing(); }));
    EXPECT_EQ(recorder.sent[2].content, "## Context\n\nMine.\n");
    // A successful save ends the edit and clears everything that belongs to it: the notice, the
    // base hash and the draft.
    EXPECT_FALSE(view.notice());
    EXPECT_FALSE(view.baseHash());
    EXPECT_TRUE(view.draft().isEmpty());
}

TEST(PacketSectionsViewTest, CancelAfterAFailureKeepsItsNoticeUntilEditingBegins)
{
    SaveRecorder recorder;
    recorder.results = {PacketFileSave{PacketFileSave::Conflict{std::nullopt}}};
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    view.save();
    ASSERT_TRUE(waitUntil([&] { return !recorder.sent.empty() && !view.isSaving(); }));
    // No current hash: the next save would meet the same conflict.
    EXPECT_EQ(view.baseHash(), QStringLiteral("hash-1"));
    view.cancelEditing();
    // The notice outlives the edit it came from, so the user can still read it after closing the
    // editor. The next edit starts without it.
    EXPECT_TRUE(view.notice());
    view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    EXPECT_FALSE(view.notice());
}

TEST(PacketSectionsViewTest, ASaveOffersTheMissingHeadingsAndAddOpensTheFileWithOneAtTheEnd)
{
    SaveRecorder recorder;
    recorder.results = {PacketFileSave{PacketFileSave::Saved{}}};
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    view.resize(600, 500);
    view.show();
    // Headings are already missing at this point, but nothing is offered before a save.
    EXPECT_EQ(named(view, QStringLiteral("packet-missing-headings")), nullptr);
    view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    view.save();
    ASSERT_TRUE(waitUntil([&] { return !view.isEditing(); }));
    ASSERT_TRUE(view.offersMissingHeadings());
    ASSERT_NE(named(view, QStringLiteral("packet-missing-headings")), nullptr);
    // New inputs for the same file keep the offer.
    view.setInputs(designFile(), designText("hash-3"), recorder.actions());
    ASSERT_NE(named<QPushButton>(view, QStringLiteral("packet-add-heading-Rollout")), nullptr);
    named<QPushButton>(view, QStringLiteral("packet-add-heading-Rollout"))->click();
    ASSERT_TRUE(waitUntil([&] { return view.isEditing(); }));
    // The source ends in "## Decisions" and a line end. That line end is cut, then a blank line
    // and "## Rollout" follow, so nothing else in the file changes.
    EXPECT_EQ(view.draft(), "## Context\n\nWhy.\n\n## Decisions\n\n## Rollout\n");
    // The edit is based on the newest inputs, not on the "hash-1" that the view was built with.
    EXPECT_EQ(view.baseHash(), QStringLiteral("hash-3"));
    EXPECT_FALSE(view.offersMissingHeadings());
    const QTextDocument* text = view.editor()->document();
    // The new heading is last, so the caret belongs after the final character the editor shows,
    // ready for its text.
    EXPECT_EQ(view.editor()->textCursor().position(), text->toPlainText().size());
    view.cancelEditing();
    // Opening the editor used up the offer, and cancelling doesn't bring it back.
    EXPECT_EQ(named(view, QStringLiteral("packet-missing-headings")), nullptr);
}

TEST(PacketSectionsViewTest, Screenshots)
{
    SaveRecorder recorder;
    recorder.results = {PacketFileSave{PacketFileSave::Saved{}}};
    PacketFileStructure structure = designFile();
    structure.preamble.body = QStringLiteral("How drafts stay with their Thread.");
    PacketSectionsView view(structure, designText(), recorder.actions());
    view.resize(640, 560);
    view.show();
    // Each state is laid out before it is taken.
    const auto shoot = [&](const char* name) {
        // Without this, a picture could show the state before, or widgets not yet in their places.
        QCoreApplication::processEvents();
        test::screenshotsLightAndDark(view, QString::fromLatin1(name));
    };
    shoot("packet-sections-reading");
    view.beginEditing({PacketEditorTarget::Heading{QStringLiteral("Decisions")}}, std::nullopt);
    shoot("packet-sections-editing");
    // The save is answered with success, which closes the editor and brings up the offer for the
    // last picture.
    view.save();
    ASSERT_TRUE(waitUntil([&] { return !view.isEditing(); }));
    shoot("packet-sections-offer");
}

TEST(PacketSectionsViewTest, DismissHidesTheOfferUntilTheNextSave)
{
    SaveRecorder recorder;
    // One result for each call of saveOnce.
    recorder.results = {PacketFileSave{PacketFileSave::Saved{}}, PacketFileSave{PacketFileSave::Saved{}}};
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    const auto saveOnce = [&] {
        // The draft is the file's own text, unchanged. A save without changes is still sent and
        // still brings the offer.
        view.beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
        view.save();
        waitUntil([&] { return !view.isEditing(); });
    };
    saveOnce();
    view.dismissMissingHeadings();
    EXPECT_EQ(named(view, QStringLiteral("packet-missing-headings")), nullptr);
    saveOnce();
    EXPECT_NE(named(view, QStringLiteral("packet-missing-headings")), nullptr);
}

TEST(PacketSectionsViewTest, TheProposalAloneGetsTheProposalPlaceholder)
{
    // The whole path is compared, not just the file name: "notes/proposal.md" gets the words for
    // the design.
    for (const auto& [path, words] : {std::pair{"proposal.md", "Write the proposal\u2026"},
                                      std::pair{"notes/proposal.md", "Write the design\u2026"}}) {
        PacketFileStructure structure = designFile();
        structure.path = QString::fromLatin1(path);
        PacketFile file = designText();
        file.path = structure.path;
        SaveRecorder recorder;
        PacketSectionsView view(structure, file, recorder.actions());
        // An empty draft is not the same as none: it opens the editor with no text, where the
        // placeholder can show, while std::nullopt would open the file's text.
        view.beginEditing({PacketEditorTarget::Start{}}, QString());
        ASSERT_NE(view.editor(), nullptr);
        EXPECT_EQ(view.editor()->placeholderText(), QString::fromUtf8(words)) << path;
    }
}

// The toolbar comes before its editor, so its undo and redo must follow the editor's history.
TEST(PacketSectionsViewTest, TheToolbarsUndoAndRedoFollowTheEditor)
{
    SaveRecorder recorder;
    PacketSectionsView view(designFile(), designText(), recorder.actions());
    view.beginEditing({PacketEditorTarget::Start{}}, QString());
    ASSERT_NE(view.editor(), nullptr);
    auto* undo = view.findChild<QToolButton*>(QStringLiteral("undo-edit"));
    auto* redo = view.findChild<QToolButton*>(QStringLiteral("redo-edit"));
    ASSERT_TRUE(undo && redo);
    // Filling the editor when it opens must leave no undo step, or the first undo would take away
    // text that the user never typed.
    EXPECT_FALSE(undo->isEnabled());
    const QString before = view.editor()->document()->toPlainText();
    QTest::keyClicks(view.editor(), QStringLiteral("zq"));
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // The two letters were typed in one run and count as one step, so a single click brings back
    // the text from before and leaves nothing more to undo.
    undo->click();
    EXPECT_EQ(view.editor()->document()->toPlainText(), before);
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());
    redo->click();
    EXPECT_NE(view.editor()->document()->toPlainText(), before);
}

} // namespace
} // namespace keldra
