#include "core/PlainTextFromMarkdown.h"

#include <gtest/gtest.h>

using namespace keldra;

TEST(PlainTextFromMarkdownTest, DropsMarksKeepsText)
{
    struct Case {
        QString markdown;
        QString plain;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"***all*** and ___all___", "all and all"},
        {"**bold** and __bold__", "bold and bold"},
        {"*it* and _it_", "it and it"},
        {"snake_case_name and 2*3*4", "snake_case_name and 2*3*4"},
        {"~~gone~~ `code`", "gone code"},
        {"**a\nb**", "**a\nb**"},
        {"**a\rb** ~~c\u2028d~~ `e\r\nf`", "**a\rb** ~~c\u2028d~~ `e\r\nf`"},
        {"one\r## two\r- three\u20294. four", "one\rtwo\rthree\u2029four"},
        {"## Plan\n- one\n* two\n12. three", "Plan\none\ntwo\nthree"},
        {"####### seven", "####### seven"},
        {"  padded  ", "  padded  "},
        {"a - b", "a - b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        EXPECT_EQ(plainTextFromMarkdown(c.markdown), c.plain);
    }
}
