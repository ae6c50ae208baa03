/*
 * Checks how dictated words are written into a QTextEdit while the user may be editing it too. A
 * phrase starts as live words that showPartial replaces each time, and ends when commitFinal puts
 * the finished words in their place or commitShown keeps those on display; resetPhrase then makes
 * room for the next one. The tests compare the text, the caret, the formats and the undo history,
 * since each of these can go wrong while the others look right. Each test builds its own editor
 * and inserter.
 */
#include "speech/views/DictationInserter.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace keldra {
namespace {

// An editor holding `before` with the caret at its end, as if the user had typed it.
std::unique_ptr<QTextEdit> editor(const QString& before)
{
    auto edit = std::make_unique<QTextEdit>();
    // setPlainText clears the undo history, so it is used only to start from nothing. The text
    // itself goes in through a cursor and becomes an undo step, which the undo tests count on.
    edit->setPlainText(QString());
    QTextCursor cursor(edit->document());
    cursor.insertText(before);
    edit->setTextCursor(cursor);
    return edit;
}

TEST(DictationInserterTest, WordsGoInWithTheSeparatorTheTextBeforeCalls)
{
    using Step = std::function<void(DictationInserter&)>;
    // The word is captured by value because the step runs later, when the argument of this helper
    // is gone.
    const auto partial = [](QString w) -> Step { return [w](DictationInserter& i) { i.showPartial(w); }; };
    const auto final = [](QString w) -> Step { return [w](DictationInserter& i) { i.commitFinal(w); }; };
    const auto shown = [](DictationInserter& i) { i.commitShown(); };
    // A space is added after a word, but not in an empty text or after a space, a newline or an
    // emoji. Each partial replaces the one before, so one and then onetwo gives onetwo. Emptying
    // the phrase takes its separator away as well: the text is a again, with no space left behind.
    const struct {
        const char* name;
        QString before;
        std::vector<Step> steps;
        QString after;
    } cases[] = {
        {"empty text", "", {partial("hello")}, "hello"},
        {"after a word", "note", {partial("hello")}, "note hello"},
        {"final replaces partial", "note", {partial("hello"), final("hello world")}, "note hello world"},
        {"after a space", "note ", {partial("hi")}, "note hi"},
        {"after a newline", "note\n", {final("hi")}, "note\nhi"},
        {"after an emoji", QString::fromUtf8("ok \xF0\x9F\x98\x80"), {final("hi")}, QString::fromUtf8("ok \xF0\x9F\x98\x80hi")},
        {"refined", "a", {partial("one"), partial("onetwo")}, "a onetwo"},
        {"refined then emptied", "a", {partial("one"), partial("onetwo"), partial("")}, "a"},
        {"shown words kept", "a", {partial("kept words"), shown}, "a kept words"},
        {"empty final removes partial", "a", {partial("x"), final("")}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = editor(c.before);
        DictationInserter inserter(edit.get());
        for (const Step& step : c.steps)
            step(inserter);
        EXPECT_EQ(edit->toPlainText(), c.after);
    }
}

TEST(DictationInserterTest, EachPhraseIsOneUndoStepAndTheHistoryStays)
{
    auto edit = editor("note");
    QTextDocument* document = edit->document();
    // Counted before any dictation, so that the checks below measure only the steps dictation
    // adds.
    const int typedSteps = document->availableUndoSteps();
    ASSERT_GE(typedSteps, 1);

    DictationInserter inserter(edit.get());
    inserter.showPartial("hello");
    inserter.showPartial("hello wor");
    EXPECT_EQ(document->availableUndoSteps(), typedSteps + 1) << "only the live step, replaced each time";
    inserter.commitFinal("hello world");
    // Closes the first phrase, so the next words are added after it as a phrase with an undo step
    // of its own.
    inserter.resetPhrase();
    inserter.showPartial("again");
    inserter.commitShown();
    EXPECT_EQ(edit->toPlainText(), "note hello world again");
    // Two finished phrases make two steps, however many partials were shown on the way.
    EXPECT_EQ(document->availableUndoSteps(), typedSteps + 2);
    EXPECT_FALSE(document->isRedoAvailable()) << "live words never come back by redo";

    // One undo removes a whole phrase together with the space before it.
    document->undo();
    EXPECT_EQ(edit->toPlainText(), "note hello world");
    document->undo();
    EXPECT_EQ(edit->toPlainText(), "note");
    // Turning undo off in a QTextDocument clears its history, so live words cannot be kept out of
    // it that way without losing the user's steps.
    EXPECT_TRUE(document->isUndoRedoEnabled());
    document->undo();
    EXPECT_EQ(edit->toPlainText(), "") << "the user's own typing is still undoable";
}

TEST(DictationInserterTest, UserEditsInsideTheShownWordsAreLeftAndANewPhraseStartsAtTheCaret)
{
    auto edit = editor("note");
    DictationInserter inserter(edit.get());
    inserter.showPartial("hello world");
    QTextCursor typing(edit->document());
    // Position 7 lies after the e of hello, so the X splits the live words into heX and llo.
    typing.setPosition(7);
    typing.insertText("X");
    edit->setTextCursor(typing);
    // The live words no longer match what was shown, so they stay as the user left them and the
    // phrase starts again at the caret after X. The separator looks only at the text before the
    // caret, so a space goes in front of next and none follows it.
    inserter.showPartial("next");
    EXPECT_EQ(edit->toPlainText(), "note heX nextllo world");
    // The final replaces the new live word, not the old split ones, and as the word is the same
    // the text does not change.
    inserter.commitFinal("next");
    EXPECT_EQ(edit->toPlainText(), "note heX nextllo world");
}

// Qt merges a keystroke right after an edit block into that block's undo step, so taking the live
// words back by undo would take the keystroke with them. Undoing afterwards takes back the phrase,
// then the keystroke, and never brings back live words.
TEST(DictationInserterTest, TypingRightAfterTheLiveWordsIsKept)
{
    using Step = std::function<void(DictationInserter&)>;
    // The undone list holds the text expected after each undo in turn. In the final case these are
    // notex, note and then nothing: the phrase goes first although the x was typed before it was
    // finished. The refined case lists none, because its phrase is still live.
    const struct {
        const char* name;
        Step next;
        QString after;
        std::vector<QString> undone;
    } cases[] = {
        {"refined", [](DictationInserter& i) { i.showPartial("hello world"); }, "note hello worldx", {}},
        {"emptied", [](DictationInserter& i) { i.showPartial(""); }, "notex", {"note", ""}},
        {"final", [](DictationInserter& i) { i.commitFinal("hello world"); }, "note hello worldx", {"notex", "note", ""}},
        {"kept", [](DictationInserter& i) { i.commitShown(); }, "note hellox", {"notex", "note", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = editor("note");
        DictationInserter inserter(edit.get());
        inserter.showPartial("hello");
        // Four letters, a space and five letters make 10; the key press below lands after the live
        // words only if the caret is there.
        ASSERT_EQ(edit->textCursor().position(), 10) << "the caret follows the live words";
        QTest::keyClick(edit.get(), Qt::Key_X);
        ASSERT_EQ(edit->toPlainText(), "note hellox");
        c.next(inserter);
        EXPECT_EQ(edit->toPlainText(), c.after);
        // The expected texts hold a single x, so its index plus one is the place right after the
        // keystroke. In the refined case that is 17.
        EXPECT_EQ(edit->textCursor().position(), c.after.indexOf('x') + 1) << "the caret stays after the keystroke";
        for (const QString& undone : c.undone) {
            edit->document()->undo();
            EXPECT_EQ(edit->toPlainText(), undone);
        }
        // Once the typed note is undone too, no step may be left over from the live words.
        if (!c.undone.empty())
            EXPECT_FALSE(edit->document()->isUndoAvailable());
    }
}

// After the history was cleared (a merged server copy), edits of the user's own can bring the undo
// depth back to the live step's: the next words replace the live ones and leave those edits be.
TEST(DictationInserterTest, EditsAfterTheHistoryWasClearedAreLeftAlone)
{
    auto edit = editor("note");
    DictationInserter inserter(edit.get());
    inserter.showPartial("hello");
    // Includes the live step on top of the typed text, and is the depth the two edits below have
    // to reach again.
    const int liveDepth = edit->document()->availableUndoSteps();
    // Clears the steps but not the text, so the live words stay visible with no undo step behind
    // them.
    edit->document()->clearUndoRedoStacks();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    // Each edit has its own block and its own format, so that they count as two steps and can be
    // told apart afterwards.
    for (const auto& [typed, format] : {std::pair{" Y", bold}, std::pair{" Z", italic}}) {
        QTextCursor end(edit->document());
        end.movePosition(QTextCursor::End);
        end.beginEditBlock();
        end.insertText(QString::fromLatin1(typed), format);
        end.endEditBlock();
    }
    // The test means something only if the depths agree: an inserter going by depth alone would
    // then undo the Z edit instead of its own words.
    ASSERT_EQ(edit->document()->availableUndoSteps(), liveDepth);

    inserter.showPartial("hello world");
    EXPECT_EQ(edit->toPlainText(), "note hello world Y Z");
    const auto formatOf = [&](char letter) {
        QTextCursor reading(edit->document());
        // charFormat describes the character before the cursor, hence the plus one: Y is at index
        // 17 and is read from position 18.
        reading.setPosition(static_cast<int>(edit->toPlainText().indexOf(QLatin1Char(letter))) + 1);
        return reading.charFormat();
    };
    EXPECT_EQ(formatOf('Y').fontWeight(), QFont::Bold) << "the edits keep their formats";
    EXPECT_TRUE(formatOf('Z').fontItalic());
    EXPECT_NE(formatOf('Z').fontWeight(), QFont::Bold);
    inserter.commitShown();
    EXPECT_EQ(edit->toPlainText(), "note hello world Y Z");
}

TEST(DictationInserterTest, ASelectionIsKeptAndWordsFollowIt)
{
    auto edit = editor("one two");
    QTextCursor selection(edit->document());
    selection.setPosition(0);
    // The caret ends up at 3, the end of the selected word. The dictated word goes in there with a
    // space before it, and the selection is not replaced as typing would do.
    selection.setPosition(3, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    DictationInserter inserter(edit.get());
    inserter.commitFinal("three");
    EXPECT_EQ(edit->toPlainText(), "one three two");
}

// A caret whose typing format is not that of the character before it, as right after a list
// item's marker: dictated words look as typed ones would, live, finished or kept.
TEST(DictationInserterTest, WordsTakeTheEditorsTypingFormat)
{
    using Step = std::function<void(DictationInserter&)>;
    const auto partial = [](QString w) -> Step { return [w](DictationInserter& i) { i.showPartial(w); }; };
    const auto final = [](QString w) -> Step { return [w](DictationInserter& i) { i.commitFinal(w); }; };
    const auto shown = [](DictationInserter& i) { i.commitShown(); };
    const auto reset = [](DictationInserter& i) { i.resetPhrase(); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        QString after;
    } cases[] = {
        {"live", {partial("one")}, "one"},
        {"refined", {partial("one"), partial("one two")}, "one two"},
        {"finished", {partial("one"), final("one two")}, "one two"},
        {"kept", {partial("one"), partial("one two"), shown}, "one two"},
        {"next phrase", {final("one"), reset, partial("two")}, "one two"},
    };
    QTextCharFormat marker;
    marker.setForeground(QColor(0xC0, 0x50, 0x20));
    QTextCharFormat typing;
    typing.setForeground(QColor(0x1C, 0x1C, 0x1C));
    // The tab counts as white space, so the first dictated word follows the marker without a
    // separator.
    const QString markerText = QStringLiteral("\u2022\t");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = editor({});
        QTextCursor cursor = edit->textCursor();
        cursor.insertText(markerText, marker);
        edit->setTextCursor(cursor);
        // With nothing selected this sets only the format for coming input. It has to follow
        // setTextCursor, which replaces the cursor holding that format.
        edit->setCurrentCharFormat(typing);
        DictationInserter inserter(edit.get());
        for (const Step& step : c.steps)
            step(inserter);
        ASSERT_EQ(edit->toPlainText(), markerText + c.after);
        // Gathers the characters whose colour is not the typing colour, so a failure prints
        // exactly which ones are wrong. The space between the words is checked as well.
        QString otherwise;
        for (int at = markerText.size(); at < edit->toPlainText().size(); ++at) {
            QTextCursor reading(edit->document());
            // Again one past the character, since the format is read from the one before the
            // cursor.
            reading.setPosition(at + 1);
            if (reading.charFormat().foreground().color() != typing.foreground().color())
                otherwise += edit->toPlainText().at(at);
        }
        EXPECT_EQ(otherwise, QString());
    }
}

TEST(DictationInserterTest, NothingIsWrittenIntoAReadOnlyOrMissingEditor)
{
    auto edit = editor("note");
    edit->setReadOnly(true);
    DictationInserter readOnly(edit.get());
    readOnly.showPartial("a");
    readOnly.commitFinal("b");
    readOnly.commitShown();
    EXPECT_EQ(edit->toPlainText(), "note");

    auto gone = editor("note");
    DictationInserter orphan(gone.get());
    // The editor is destroyed while the inserter still refers to it. There is no text left to
    // compare, so the calls below pass by returning without touching it.
    gone.reset();
    orphan.showPartial("a");
    orphan.commitFinal("b");
    orphan.resetPhrase();
    orphan.commitShown();
}

} // namespace
} // namespace keldra
