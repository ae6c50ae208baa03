#include "email/EmailDetectors.h"

#include "EmailTestPrinting.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Line = EmailDetectors::Line;

TEST(EmailDetectorsTest, LinesEndAtEachKindOfBreak)
{
    const std::vector<Line> lines = EmailDetectors::lines(u"a\r\nb\rc\n");
    const std::vector<Line> expected{
        {{0, 1}, {1, 3}}, {{3, 4}, {4, 5}}, {{5, 6}, {6, 7}}, {{7, 7}, {7, 7}},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(EmailDetectors::lines(u""), (std::vector<Line>{{{0, 0}, {0, 0}}}));
}

TEST(EmailDetectorsTest, QuotePrefixes)
{
    const struct {
        const char16_t* line;
        int depth;
        qsizetype length;
    } cases[] = {
        {u"> > word", 2, 4}, {u">>word", 2, 2}, {u" > word", 0, 0}, {u">  > x", 2, 5}, {u">   x", 1, 2}, {u"x > y", 0, 0},
    };
    for (const auto& c : cases) {
        const QStringView line(c.line);
        const EmailDetectors::QuotePrefix prefix = EmailDetectors::quoteDepth(line, 0, line.size());
        EXPECT_EQ(prefix.depth, c.depth) << line.toString().toStdString();
        EXPECT_EQ(prefix.length, c.length) << line.toString().toStdString();
    }
}

TEST(EmailDetectorsTest, ListMarkersAndRules)
{
    const auto marker = EmailDetectors::listMarker(u"    12) item");
    ASSERT_TRUE(marker);
    EXPECT_EQ(*marker, (EmailDetectors::ListMarker{8, 4, true, QStringLiteral("12)")}));
    EXPECT_EQ(EmailDetectors::listMarker(u"\u2022 item")->marker, QStringLiteral("\u2022"));
    for (const char16_t* notItem : {u"- - -", u"* * *", u"1234. year", u"-item", u"- ", u"--x"})
        EXPECT_FALSE(EmailDetectors::listMarker(notItem)) << QString::fromUtf16(notItem).toStdString();

    for (const char16_t* rule : {u"- - -", u"* * *", u"---", u" ___ ", u"=====", u"\t** * *"})
        EXPECT_TRUE(EmailDetectors::isRule(rule)) << QString::fromUtf16(rule).toStdString();
    for (const char16_t* notRule : {u"==", u"- -", u"-=-", u"--- x", u"~~~"})
        EXPECT_FALSE(EmailDetectors::isRule(notRule)) << QString::fromUtf16(notRule).toStdString();
}

TEST(EmailDetectorsTest, HistoryHeaders)
{
    const struct {
        QStringList lines;
        std::optional<int> result;
    } cases[] = {
        {{QStringLiteral("  ----- Original Message -----")}, 1},
        {{QStringLiteral("On Tue, 3 May 2022, Ann Lee <ann@example.com> wrote:")}, 1},
        {{QStringLiteral("On Tue, 3 May 2022 at 10:00, Ann Lee"), QStringLiteral("<ann@example.com>"),
          QStringLiteral("wrote:")},
         3},
        {{QStringLiteral("Le mar. 3 mai 2022, Ann a \u00e9crit :")}, 1},
        {{QStringLiteral("Am 03.05.2022 um 10:00 schrieb:")}, 1},
        {{QStringLiteral("On Tuesday we met"), QStringLiteral(""), QStringLiteral("wrote:")}, std::nullopt},
        {{QStringLiteral("on Tuesday Ann wrote:")}, std::nullopt},
        {{QStringLiteral("From: Ann"), QStringLiteral("To: Bob"), QStringLiteral("Sent: Tuesday")}, 1},
        {{QStringLiteral("From: Ann"), QStringLiteral(""), QStringLiteral("Sent: Tuesday")}, std::nullopt},
        {{QStringLiteral("From: Ann"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("Date: now")},
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailDetectors::originalMessageStart(c.lines, 0), c.result) << c.lines.join(u'|').toStdString();
}

TEST(EmailDetectorsTest, LinksFoundInText)
{
    const struct {
        const char16_t* text;
        std::vector<std::pair<QString, QString>> found; // matched text, address
    } cases[] = {
        {u"See https://example.com/a_(b) and (http://example.org/x).",
         {{QStringLiteral("https://example.com/a_(b)"), QStringLiteral("https://example.com/a_(b)")},
          {QStringLiteral("http://example.org/x"), QStringLiteral("http://example.org/x")}}},
        {u"Write to Ann.Lee@example.co.uk, or visit www.example.com!",
         {{QStringLiteral("Ann.Lee@example.co.uk"), QStringLiteral("mailto:Ann.Lee@example.co.uk")},
          {QStringLiteral("www.example.com"), QStringLiteral("http://www.example.com")}}},
        {u"<example.com/path?q=1> MAILTO:bob@example.com",
         {{QStringLiteral("example.com/path?q=1"), QStringLiteral("http://example.com/path?q=1")},
          {QStringLiteral("MAILTO:bob@example.com"), QStringLiteral("MAILTO:bob@example.com")}}},
        {u"To:ann@example.com",
         {{QStringLiteral("ann@example.com"), QStringLiteral("mailto:ann@example.com")}}},
        // Not under a public suffix, a bare suffix, dotted abbreviations, numbers.
        {u"notes.txtx, co.uk, e.g. i.e. 3.14 v1.2.3 end. ann@localhost", {}},
    };
    for (const auto& c : cases) {
        const QStringView text(c.text);
        std::vector<std::pair<QString, QString>> found;
        for (const EmailSpan& span : EmailDetectors::links(text)) {
            EXPECT_EQ(span.kind, EmailSpan::Kind::link);
            EXPECT_EQ(span.origin, EmailSpan::Origin::detected);
            found.emplace_back(text.sliced(span.start, span.end - span.start).toString(), span.url.value_or(QString()));
        }
        EXPECT_EQ(found, c.found) << text.toString().toStdString();
    }
}

TEST(EmailDetectorsTest, PlainTextMarks)
{
    using K = EmailSpan::Kind;
    const QStringView text(u"*bold* snake_case_name _soft_ [Image: Logo] a*b*c");
    std::vector<std::pair<K, QString>> marks;
    for (const EmailDetectors::Marked& mark : EmailDetectors::marks(text))
        marks.emplace_back(mark.kind, text.sliced(mark.inner.lower, mark.inner.length()).toString());
    const std::vector<std::pair<K, QString>> expected{
        {K::strong, QStringLiteral("bold")}, {K::emphasis, QStringLiteral("soft")}, {K::image, QStringLiteral("Logo")}};
    EXPECT_EQ(marks, expected);
}

// Texts on which the shortcuts could go wrong: marks at either end, beside words, blanks and other
// marks, around letters and digits beyond ASCII and surrogate pairs, at the length limit, broken by
// lines, and placeholders in other cases or without their text.
const std::vector<QString>& markAndListTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> list;
        for (const char16_t* text :
             {u"*bold*", u"a *b* c", u"a*b*c", u"*a b*x", u"*a b*_", u"**x**", u"* x*", u"*x *", u"*x\t*", u"*x\v*",
              u"*x\f*", u"*a\nb*", u"*a\rb*", u"\u00e9*x*", u"*x*\u00e9", u"\u0661*x*", u"*x*\u0662", u"*\u00e9*",
              u"*\U0001F600*", u"\U0001F600*x*", u"*x*\U0001F600", u"*x\U0001D7CF*", u"\xd800*x*", u"*x\xdc00*",
              u"\u00a0*x*\u00a0", u"*\u00a0x*", u"\u2003*x*", u"*x\u0301*", u"\u0301*x*", u"*x*\u0301", u"\u200c*x*",
              u"_soft_", u"snake_case_", u"_a*b_", u"*a_b*", u"__x__", u"_x_y", u"(_x_)", u"_x_.", u"\v_x_\v",
              u"[image: Logo]", u"[Image:Logo]", u"[IMAGE: ]", u"[image:]", u"[image: a\nb]", u"[image: x", u"[image",
              u"[\u0130mage: x]", u"[image: \U0001F600]", u"[[image: x]]", u"[image: [x]]", u"[imag: x]",
              u"- item", u"  * item", u"\t+ item", u"\u2022 item", u"1. one", u"12) two", u"123. three", u"1234. year",
              u"1\u0661. mixed", u"\u0661. arabic", u"1.item", u"1.  \u00e9t\u00e9", u"- \u00a0x", u"-\tx", u"- \vx",
              u"- \rx", u"- ", u"-", u"- - -", u"* * *", u"-- x", u"+\U0001F600", u"- \U0001F600", u"7)\t\tx", u"  "})
            list.push_back(QString::fromUtf16(text));
        for (const QString& filler : {QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral(" b")}) {
            for (qsizetype length : {199, 200, 201, 202, 399, 400, 401}) {
                QString inner;
                while (inner.size() < length)
                    inner += filler;
                inner.truncate(length);
                list.push_back(u'*' + inner + u'*');
                list.push_back(QStringLiteral("_x") + inner + QStringLiteral("y_"));
                list.push_back(QStringLiteral("[image: ") + inner + u']');
                list.push_back(QStringLiteral("[image:") + inner + u']');
            }
        }
        return list;
    }();
    return texts;
}

void expectShortcutsAgree(const QString& text)
{
    using D = EmailDetectors::Deciding;
    EXPECT_EQ(EmailDetectors::marks(text, D::shortcuts), EmailDetectors::marks(text, D::expressions))
        << text.toStdString();
    EXPECT_EQ(EmailDetectors::listMarker(text, D::shortcuts), EmailDetectors::listMarker(text, D::expressions))
        << text.toStdString();
}

TEST(EmailDetectorsTest, ShortcutsDecideMarksAndListMarkersAsTheExpressionsDo)
{
    for (const QString& text : markAndListTexts())
        expectShortcutsAgree(text);
    // Every short text over units that each shortcut tests for.
    std::vector<QString> units;
    for (const char16_t* unit : {u"*", u"_", u"a", u" ", u"\n", u"\v", u"1", u".", u"-", u"\u00e9", u"\U0001F600",
                                 u"\xd800", u"[image:", u"]"})
        units.push_back(QString::fromUtf16(unit));
    std::vector<std::size_t> digits(4, 0);
    for (bool done = false; !done;) {
        QString text;
        for (std::size_t digit : digits)
            text += units[digit];
        expectShortcutsAgree(text);
        done = true;
        for (std::size_t& digit : digits) {
            if (++digit < units.size()) {
                done = false;
                break;
            }
            digit = 0;
        }
    }

    // The agreement is not vacuous: plain cases are found.
    EXPECT_EQ(EmailDetectors::marks(u"a *b* c").size(), 1u);
    EXPECT_EQ(EmailDetectors::marks(u"[IMAGE: ]"), (std::vector<EmailDetectors::Marked>{
                                                       {EmailSpan::Kind::image, {0, 9}, {7, 8}}}));
    EXPECT_EQ(EmailDetectors::listMarker(u"1\u0661. mixed")->marker, QStringLiteral("1\u0661."));
}

TEST(EmailDetectorsTest, WrapWidthIsTheNinetiethPercentile)
{
    EXPECT_EQ(EmailDetectors::wrapWidth({72, 70, 68, 10, 71, 5}), 72);
    EXPECT_EQ(EmailDetectors::wrapWidth({72, 70, 10}), std::nullopt);
    EXPECT_EQ(EmailDetectors::wrapWidth({120, 118, 119, 121}), std::nullopt);
    EXPECT_EQ(EmailDetectors::wrapWidth({30, 31, 32}), std::nullopt);
}

} // namespace
