/*
 * Runs a table of Markdown snippets through one function that makes a single line break hard by
 * putting two spaces before it, and leaves blank lines, fenced code and breaks that are already
 * hard as they are.
 */
#include "ui/MarkdownHardLineBreaks.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MarkdownHardLineBreaksTest, RewritesOnlySingleLineBreaksOutsideFences)
{
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    // In "one\ntwo\nthree" the first two lines gain two spaces because text follows them, while
    // the last has no break to harden.
    const Case cases[] = {
        {"two lines", "one\ntwo", "one  \ntwo"},
        {"blank line between", "one\n\ntwo", "one\n\ntwo"},
        {"last line untouched", "one\ntwo\nthree", "one  \ntwo  \nthree"},
        {"already hard", "one  \ntwo", "one  \ntwo"},
        {"backslash break", "one\\\ntwo", "one\\\ntwo"},
        {"spaces-only line is empty", "one\n   \ntwo", "one\n   \ntwo"},
        {"spaces-only current line", "  \t\nnext", "  \t\nnext"},
        {"backtick fence", "a\n```\ncode\nmore\n```\nb\nc", "a  \n```\ncode\nmore\n```\nb  \nc"},
        {"tilde fence", "~~~\nx\ny\n~~~", "~~~\nx\ny\n~~~"},
        {"indented fence", "  ```\nx\ny\n  ```\nz\nw", "  ```\nx\ny\n  ```\nz  \nw"},
        {"carriage return stays in line", "one\r\ntwo", "one\r  \ntwo"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = markdownWithHardLineBreaks(c.input);
        EXPECT_EQ(result, c.expected);
        // Spaces may be added, but no line is ever joined or split.
        EXPECT_EQ(result.count(u'\n'), c.input.count(u'\n'));
    }
}

} // namespace
} // namespace keldra
