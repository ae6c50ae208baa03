/*
 * Runs code snippets through the tokenizer and compares the coloured pieces with what a reader
 * should see. The helpers turn each token's kind into a word through one table, so a failure reads
 * as names instead of numbers. One test compares whole token lists, another probes single offsets
 * in each listed language, and a third follows the state that one line hands to the next. Text
 * without a token counts as plain: it is missing from the lists and reads "plain" at an offset.
 */
#include "core/CodeLanguage.h"
#include "core/CodeTokenizer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace keldra {
namespace {

const char* kindName(CodeTokenKind kind)
{
    // Indexed by the enumerator's value, so the order here must be the order of CodeTokenKind.
    static const char* const names[] = {"keyword", "builtIn", "type",     "literal",   "number",   "string", "comment",
                                        "title",   "meta",    "variable", "attribute", "emphasis", "strong"};
    // Catches a kind added without a name, which would otherwise read past the end of the table.
    // It compares counts only: two names in swapped places still compile.
    static_assert(std::size(names) == codeTokenKindCount);
    return names[static_cast<int>(kind)];
}

// The tokens as "kind:text" pieces, in order.
QStringList tokenTexts(const char* language, const QString& text)
{
    const CodeLanguage* rules = CodeLanguage::named(QString::fromLatin1(language));
    // An unknown name gives a list that matches no expected row, so the comparison fails with a
    // readable text instead of following a null pointer.
    if (!rules)
        return {QStringLiteral("no language")};
    QStringList texts;
    // Token positions count from the start of the whole text, not of their line, so mid() cuts the
    // right piece after a line feed too.
    for (const CodeToken& token : CodeTokenizer::tokenize(*rules, text))
        texts.append(QString::fromLatin1(kindName(token.kind)) + u':' + text.mid(token.start, token.length));
    return texts;
}

// The kind of the token that covers the offset, or "plain".
const char* kindAt(const CodeLanguage& language, const QString& text, qsizetype offset)
{
    // The end is exclusive: a token at 17 with length 3 covers 17, 18 and 19, and offset 20 is
    // already outside it. The text is tokenized again for each probe, which is cheap enough for
    // snippets.
    for (const CodeToken& token : CodeTokenizer::tokenize(language, text))
        if (offset >= token.start && offset < token.start + token.length)
            return kindName(token.kind);
    return "plain";
}

TEST(CodeTokenizerTest, ReadsEachLanguagesWordsStringsAndComments)
{
    // Names, operators and brackets have no token and so do not appear in the expected lists. Some
    // rows fix less obvious readings: SQL's doubled quote ends one string and starts the next, so
    // 'it''s' gives two tokens; a JSON string is an attribute when a colon follows, even after a
    // space; the # inside a#b starts no bash comment; and the digit-free part of "naïve = 1" gives
    // nothing, also with its non-ASCII letter.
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

// Every language the highlighter reads, at offsets of a snippet: the role that colours the
// character there. Offsets count UTF-16 units from the snippet's start.
TEST(CodeTokenizerTest, EveryLanguageColoursItsPartsByRole)
{
    // One character to look up and the kind expected there, with "plain" standing for a place that
    // no token covers.
    struct Probe {
        qsizetype offset;
        const char* kind;
    };
    // To find an offset, add up the lines before it, each with its line feed. In the markdown row
    // "# Title" takes 0 to 7, so the quote mark is at 8; "> quoted" takes 8 to 16, so the list
    // dash is at 17. Changing a snippet shifts the probes behind the change.
    const struct {
        const char* language;
        const char* text;
        std::vector<Probe> probes;
    } cases[] = {
        {"bash", "if [ -f $F ]; then echo 'x'; fi # done",
         {{0, "keyword"}, {8, "variable"}, {19, "builtIn"}, {25, "string"}, {33, "comment"}, {3, "plain"}}},
        {"c", "static int n = 0x10; /* c */ printf(\"%d\", NULL);",
         {{0, "keyword"}, {7, "type"}, {15, "number"}, {22, "comment"}, {29, "builtIn"}, {37, "string"}, {42, "literal"}}},
        {"cpp", "namespace app { auto p = nullptr; } // cpp",
         {{0, "keyword"}, {10, "title"}, {25, "literal"}, {37, "comment"}, {21, "plain"}}},
        {"go", "func main() { fmt.Println(`raw`, nil) }",
         {{0, "keyword"}, {5, "title"}, {26, "string"}, {33, "literal"}, {14, "plain"}}},
        {"html", "<!DOCTYPE html>\n<a href=\"/x\">Tom &amp; Jerry</a> <!-- c -->",
         {{2, "meta"}, {17, "keyword"}, {19, "attribute"}, {24, "string"}, {29, "plain"}, {33, "literal"}, {46, "keyword"},
          {50, "comment"}}},
        {"java", "@Override public void run() { return; }",
         {{0, "meta"}, {10, "keyword"}, {17, "type"}, {30, "keyword"}, {22, "plain"}}},
        {"javascript", "const s = `a${b}`; // js\nlet n = undefined;",
         {{0, "keyword"}, {10, "string"}, {19, "comment"}, {33, "literal"}, {6, "plain"}}},
        {"json", "{\"key\": [1.5, false, \"v\"]}",
         {{1, "attribute"}, {9, "number"}, {14, "literal"}, {21, "string"}, {0, "plain"}}},
        {"latex", "\\section{Intro} $x^2$ % note",
         {{0, "keyword"}, {9, "plain"}, {19, "number"}, {24, "comment"}}},
        {"markdown",
         "# Title\n> quoted\n- item with **bold**, *it*, _em_ and `code`\n1. [link](https://x.org) <https://a.b>\n"
         "---\n```python\nx = 1\n```\nafter 2 * 3",
         {{0, "title"}, {5, "title"}, {8, "comment"}, {17, "keyword"}, {19, "plain"}, {29, "strong"}, {33, "strong"},
          {39, "emphasis"}, {46, "emphasis"}, {55, "string"}, {61, "keyword"}, {64, "attribute"}, {70, "variable"},
          {87, "variable"}, {100, "meta"}, {104, "string"}, {114, "string"}, {120, "string"}, {124, "plain"}, {132, "plain"}}},
        {"python", "class A:\n    x = \"s\"  # c",
         {{0, "keyword"}, {6, "title"}, {17, "string"}, {22, "comment"}, {13, "plain"}}},
        {"r", "f <- function(x) TRUE # r",
         {{5, "keyword"}, {17, "literal"}, {22, "comment"}, {0, "plain"}}},
        {"rust", "fn main() { let v: Vec<u8> = vec![]; }",
         {{0, "keyword"}, {3, "title"}, {19, "type"}, {23, "type"}, {29, "builtIn"}, {16, "plain"}}},
        {"sql", "Select name From t Where id = 3 -- one",
         {{0, "keyword"}, {12, "keyword"}, {30, "number"}, {32, "comment"}, {7, "plain"}}},
        {"typescript", "interface P { n: number } // ts",
         {{0, "keyword"}, {10, "title"}, {17, "type"}, {26, "comment"}, {14, "plain"}}},
        {"xml", "<?xml version=\"1.0\"?>\n<ns:item id='7'>a &#169; b</ns:item>\n<!-- open\nstill -->",
         {{0, "meta"}, {24, "keyword"}, {26, "keyword"}, {32, "attribute"}, {35, "string"}, {38, "plain"}, {42, "literal"},
          {52, "keyword"}, {62, "comment"}, {73, "comment"}}},
        {"yaml", "---\nname: demo # note\n- key: \"v\"\n  on: true\nbase: &b 3\nref: *b",
         {{0, "meta"}, {4, "attribute"}, {10, "plain"}, {16, "comment"}, {24, "attribute"}, {29, "string"}, {35, "attribute"},
          {40, "literal"}, {51, "variable"}, {53, "number"}, {61, "variable"}}},
    };
    // Collected in row order and compared as a list at the end, so the rows must stand in the
    // order in which names() gives the languages, each exactly once.
    QStringList covered;
    for (const auto& row : cases) {
        const QString text = QString::fromUtf8(row.text);
        const CodeLanguage* language = CodeLanguage::named(QString::fromLatin1(row.language));
        // Ends the test here, because the probes below dereference the pointer.
        ASSERT_NE(language, nullptr) << row.language;
        covered << QString::fromLatin1(row.language);
        for (const Probe& probe : row.probes)
            EXPECT_STREQ(kindAt(*language, text, probe.offset), probe.kind)
                << row.language << " at " << probe.offset << " '" << text.mid(probe.offset, 6).toStdString() << "'";
    }
    // A language without a row here is not checked.
    EXPECT_EQ(covered, CodeLanguage::names());
}

TEST(CodeTokenizerTest, CommentsAndStringsCarryOverLines)
{
    // A token never spans a line feed here: a string or comment over two lines gives one piece per
    // line, without the line feed. The empty middle line of the second row gives no piece at all,
    // yet the string is still open on the line after it.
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
    // The calls below share this list, but only the states they return are checked.
    std::vector<CodeToken> tokens;
    // State 0 means that nothing is open. The three quotes are not closed on this line, so another
    // value comes back.
    const int open = CodeTokenizer::tokenizeLine(python, u"doc = \"\"\"start", 0, tokens);
    EXPECT_NE(open, 0);
    // Fed with the open state, the line closes the string and the state returns to 0.
    EXPECT_EQ(CodeTokenizer::tokenizeLine(python, u"end\"\"\"", open, tokens), 0);
    // Without closing quotes the state comes back unchanged, so a string can run over any number
    // of lines.
    EXPECT_EQ(CodeTokenizer::tokenizeLine(python, u"still", open, tokens), open);
}

TEST(CodeTokenizerTest, LanguagesAreNamedExactly)
{
    // named() gives a null pointer for a name it does not know. Upper case and short forms such as
    // "py" are not matched, so a caller must bring the exact name.
    EXPECT_TRUE(CodeLanguage::named(u"python"));
    EXPECT_FALSE(CodeLanguage::named(u"Python"));
    EXPECT_FALSE(CodeLanguage::named(u"py"));
    EXPECT_FALSE(CodeLanguage::named(u""));
    // Only membership is checked here; the full list and its order are compared in the test of
    // roles above.
    const QStringList names = CodeLanguage::names();
    EXPECT_TRUE(names.contains(QStringLiteral("sql")));
    EXPECT_TRUE(names.contains(QStringLiteral("json")));
    EXPECT_TRUE(names.contains(QStringLiteral("latex")));
    EXPECT_TRUE(names.contains(QStringLiteral("markdown")));
}

} // namespace
} // namespace keldra
