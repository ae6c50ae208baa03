#include "core/CodeLanguage.h"
#include "core/CodeTokenizer.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The tokens as "kind:text" pieces, in order.
QStringList tokenTexts(const char* language, const QString& text)
{
    const CodeLanguage* rules = CodeLanguage::named(QString::fromLatin1(language));
    if (!rules)
        return {QStringLiteral("no language")};
    static const char* const kindNames[] = {"keyword", "builtIn", "type",  "literal", "number",   "string",
                                            "comment", "title",   "meta", "variable", "attribute"};
    QStringList texts;
    for (const CodeToken& token : CodeTokenizer::tokenize(*rules, text))
        texts.append(QString::fromLatin1(kindNames[static_cast<int>(token.kind)]) + u':' + text.mid(token.start, token.length));
    return texts;
}

TEST(CodeTokenizerTest, ReadsEachLanguagesWordsStringsAndComments)
{
    const struct {
        const char* language;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"python", "def area(r): return 3.14 * r ** 2  # circle",
         {"keyword:def", "title:area", "keyword:return", "number:3.14", "number:2", "comment:# circle"}},
        {"python", "@cache\nx = f'{a}' if None else print(\"a # b\")",
         {"meta:@cache", "string:f'{a}'", "keyword:if", "literal:None", "keyword:else", "builtIn:print", "string:\"a # b\""}},
        {"python", "s = 'it\\'s'  # quoted", {"string:'it\\'s'", "comment:# quoted"}},
        {"sql", "SELECT count(*) FROM t WHERE name = 'it''s' -- all",
         {"keyword:SELECT", "builtIn:count", "keyword:FROM", "keyword:WHERE", "string:'it'", "string:'s'", "comment:-- all"}},
        {"sql", "select 1e-3, NULL /* x */ as n",
         {"keyword:select", "number:1e-3", "literal:NULL", "comment:/* x */", "keyword:as"}},
        {"json", "{\"a\": [1, true, \"b\"], \"c\" : null}",
         {"attribute:\"a\"", "number:1", "literal:true", "string:\"b\"", "attribute:\"c\"", "literal:null"}},
        {"bash", "echo $HOME ${X} $1 a#b # note", {"builtIn:echo", "variable:$HOME", "variable:${X}", "variable:$1", "comment:# note"}},
        {"latex", "\\frac{a}{2} % half", {"keyword:\\frac", "number:2", "comment:% half"}},
        {"javascript", "const x = 0x1F; // hex", {"keyword:const", "number:0x1F", "comment:// hex"}},
        {"python", "naïve = 1", {"number:1"}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(tokenTexts(row.language, QString::fromUtf8(row.text)), row.expected) << row.text;
}

TEST(CodeTokenizerTest, CommentsAndStringsCarryOverLines)
{
    const struct {
        const char* language;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"python", "x = \"\"\"one\ntwo\"\"\" + 1", {"string:\"\"\"one", "string:two\"\"\"", "number:1"}},
        {"python", "'''a\n\nb'''", {"string:'''a", "string:b'''"}},
        {"sql", "/* a\n b */ select", {"comment:/* a", "comment: b */", "keyword:select"}},
        {"javascript", "`a\nb` + 1", {"string:`a", "string:b`", "number:1"}},
        // A one-line string left open ends with its line.
        {"python", "x = 'open\ny = 2", {"string:'open", "number:2"}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(tokenTexts(row.language, QString::fromUtf8(row.text)), row.expected) << row.text;

    // A line's state is what the next line starts from.
    const CodeLanguage& python = *CodeLanguage::named(u"python");
    std::vector<CodeToken> tokens;
    const int open = CodeTokenizer::tokenizeLine(python, u"doc = \"\"\"start", 0, tokens);
    EXPECT_NE(open, 0);
    EXPECT_EQ(CodeTokenizer::tokenizeLine(python, u"end\"\"\"", open, tokens), 0);
    EXPECT_EQ(CodeTokenizer::tokenizeLine(python, u"still", open, tokens), open);
}

TEST(CodeTokenizerTest, LanguagesAreNamedExactly)
{
    EXPECT_TRUE(CodeLanguage::named(u"python"));
    EXPECT_FALSE(CodeLanguage::named(u"Python"));
    EXPECT_FALSE(CodeLanguage::named(u"py"));
    EXPECT_FALSE(CodeLanguage::named(u""));
    const QStringList names = CodeLanguage::names();
    EXPECT_TRUE(names.contains(QStringLiteral("sql")));
    EXPECT_TRUE(names.contains(QStringLiteral("json")));
    EXPECT_TRUE(names.contains(QStringLiteral("latex")));
    EXPECT_FALSE(names.contains(QStringLiteral("markdown")));
}

} // namespace
} // namespace keldra
