/*
 * Each table row is run through TextEdit and checked as one plain string, so a wrong range, a
 * wrong replacement and a wrong caret all show up in the same comparison. The newline, indent and
 * pairing functions return an edit rather than changing the text, and the applied helper carries
 * it out and draws the caret into the result. Bracket matching returns a position instead, so it
 * is compared directly.
 */
#include "notebooks/TextEdit.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The text with the edit applied, and the caret marked by "|".
QString applied(const QString& text, const TextEdit& edit)
{
    // The replacement has to come before the caret mark, because the cursor counts positions in
    // the edited text. Typing "(" over "word" in "say word" first gives "say (word)", and cursor 9
    // then puts the bar just before the closing bracket.
    QString result = text;
    result.replace(edit.range.start, edit.range.length, edit.replacement);
    return result.insert(edit.cursor, u'|');
}

TEST(TextEditTest, ReturnKeepsOrDeepensTheIndentation)
{
    // A colon at the end of a line deepens the indentation for python but not for sql, while an
    // open bracket does so for sql too. A caret between a bracket and its partner also moves the
    // closer to a line of its own. The tab in "\tf(" is kept, with four spaces added after it.
    const struct {
        const char* text;
        TextRange selection;
        const char* language;
        const char* expected;
    } cases[] = {
        {"  if x:", {7, 0}, "python", "  if x:\n      |"},
        {"  if x:", {7, 0}, "sql", "  if x:\n  |"},
        {"\tf(", {3, 0}, "sql", "\tf(\n\t    |"},
        {"f()", {2, 0}, "python", "f(\n    |\n)"},
        {"  g[]", {4, 0}, "python", "  g[\n      |\n  ]"},
        {"x = 1  ", {7, 0}, "python", "x = 1  \n|"},
        {"a\n    b: c", {10, 0}, "python", "a\n    b: c\n    |"},
        // A selection is replaced; the caret lands after the new line's indentation.
        {"if y: pass", {5, 5}, "python", "if y:\n    |"},
    };
    for (const auto& row : cases) {
        const QString text = QString::fromUtf8(row.text);
        const TextEdit edit = TextEdit::newline(text, row.selection, QString::fromUtf8(row.language));
        // Return replaces exactly the selection, so the new indentation has to travel in the
        // replacement text.
        EXPECT_EQ(edit.range, row.selection) << row.text;
        EXPECT_EQ(applied(text, edit), QString::fromUtf8(row.expected)) << row.text;
    }
}

TEST(TextEditTest, TabAndShiftTabWorkOnCaretsAndWholeLines)
{
    // A selection that ends at the very start of a line leaves that line alone: {0, 6} in
    // "a\nb\nc\nd" stops just before "d", which stays unindented. Outdenting takes up to four
    // leading spaces or fewer if there are fewer, so "  y" loses two.
    const struct {
        const char* text;
        TextRange selection;
        bool outdent;
        const char* expected;
    } cases[] = {
        {"ab", {1, 0}, false, "a    |b"},
        {"  \tx", {3, 0}, true, "\t|x"},
        {"a\nb\nc\nd", {0, 6}, false, "    |a\n    b\n    c\nd"},
        {"a\nb\nc\n", {1, 4}, false, "    a|\n    b\n    c\n"},
        {"one\n\ntwo", {0, 8}, false, "    |one\n    \n    two"},
        {"      x\n  y", {8, 3}, true, "      x\n|y"},
        {"    x\n    y", {6, 3}, true, "    x\n|y"},
        // The caret never moves back past its line's start.
        {"    x", {2, 0}, true, "|x"},
        {"xy", {1, 0}, true, "x|y"},
    };
    for (const auto& row : cases) {
        const QString text = QString::fromUtf8(row.text);
        const TextEdit edit = TextEdit::indent(text, row.selection, row.outdent);
        EXPECT_EQ(applied(text, edit), QString::fromUtf8(row.expected)) << row.text;
    }
}

TEST(TextEditTest, TypedBracketsAndQuotesPairAndStepOver)
{
    // A quote typed next to a letter is left as typed, as in "it" or before the "a" of "(a".
    // Typing a closer or quote that already stands at the caret moves past it instead of doubling
    // it.
    const struct {
        char16_t typed;
        const char* text;
        TextRange selection;
        const char* expected; // nullptr: typed as it is
    } cases[] = {
        {u'(', "say word", {4, 4}, "say (word|)"},
        {u'[', "", {0, 0}, "[|]"},
        {u']', "x[]", {2, 0}, "x[]|"},
        {u')', "x", {1, 0}, nullptr},
        {u'\'', "it", {2, 0}, nullptr},
        {u'\'', "x = ", {4, 0}, "x = '|'"},
        {u'"', "x = ab", {4, 2}, "x = \"ab|\""},
        {u'"', "(a", {1, 0}, nullptr},
        {u'\'', "é", {1, 0}, nullptr},
        {u'\'', "'", {0, 0}, "'|"},
        {u'a', "b", {1, 0}, nullptr},
    };
    for (const auto& row : cases) {
        const QString text = QString::fromUtf8(row.text);
        const std::optional<TextEdit> edit = TextEdit::pairing(QChar(row.typed), text, row.selection);
        if (!row.expected) {
            EXPECT_FALSE(edit) << row.text;
            continue;
        }
        // The check must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(edit) << row.text;
        EXPECT_EQ(applied(text, *edit), QString::fromUtf8(row.expected)) << row.text;
    }
    // A letter beyond the basic plane counts as a letter too.
    EXPECT_FALSE(TextEdit::pairing(u'\'', QString::fromUtf8("\xF0\x9D\x91\xA5"), {2, 0}));
}

TEST(TextEditTest, BracketsFindPartnersOfTheirOwnKind)
{
    // In the mixed text the pairs overlap: "[" at 0 meets "]" at 2, and "(" at 1 meets ")" at 4.
    // This works only if brackets of another kind are ignored while counting.
    const QString nested = QStringLiteral("(a(b)c)");
    const QString mixed = QStringLiteral("[(]x)");
    const struct {
        const QString* text;
        qsizetype position;
        std::optional<qsizetype> expected;
    } cases[] = {
        {&nested, 0, 6}, {&nested, 6, 0}, {&nested, 2, 4}, {&nested, 4, 2}, {&nested, 1, std::nullopt},
        {&nested, 7, std::nullopt}, {&nested, -1, std::nullopt}, {&mixed, 0, 2}, {&mixed, 1, 4},
        {&mixed, 4, 1},
    };
    for (const auto& row : cases)
        EXPECT_EQ(TextEdit::matchingBracket(*row.text, row.position), row.expected) << row.position;
    // The inner pair closes first, which leaves the bracket at 0 still open when the text ends.
    EXPECT_EQ(TextEdit::matchingBracket(QStringLiteral("(()"), 0), std::nullopt);
}

} // namespace
} // namespace keldra
