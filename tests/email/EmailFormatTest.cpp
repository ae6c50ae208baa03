/*
 * Pins down what EmailFormat tolerates, drops or throws on. JSON literals go through readFormat,
 * which tests names and types without a body text; hand-built spans go to fits and validSpans,
 * which judge offsets against one.
 */
#include "api/models/EmailFormat.h"

#include "core/JsonCoder.h"

#include "EmailTestPrinting.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

EmailFormat readFormat(const char* text)
{
    return json::JsonCoder<EmailFormat>::decode(json::parse(QByteArray(text)));
}

EmailSpan span(EmailSpan::Kind kind, qint64 start, qint64 end)
{
    EmailSpan s;
    s.kind = kind;
    s.start = start;
    s.end = end;
    return s;
}

TEST(EmailFormatTest, MembersDegradeInsteadOfFailing)
{
    // A wrong type costs the member that has it: version "2" reads as 0. A maxWidth of the wrong
    // type drops the whole layout, but the unknown name max_width is passed over and leaves a
    // default Layout.
    const struct {
        const char* text;
        qint64 version;
        std::size_t spans;
        std::optional<EmailFormat::Layout> layout;
    } cases[] = {
        {"{}", 0, 0, std::nullopt},
        {R"({"version":"2","spans":{"kind":"link"}})", 0, 0, std::nullopt},
        {R"({"version":3,"spans":null,"layout":null})", 3, 0, std::nullopt},
        {R"({"layout":{"maxWidth":600}})", 0, 0, EmailFormat::Layout{600.0}},
        {R"({"layout":{"maxWidth":"600"}})", 0, 0, std::nullopt},
        {R"({"layout":{"max_width":600}})", 0, 0, EmailFormat::Layout{}},
        {R"({"layout":[600]})", 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EmailFormat format = readFormat(c.text);
        EXPECT_EQ(format.version, c.version);
        EXPECT_EQ(format.spans.size(), c.spans);
        EXPECT_EQ(format.layout, c.layout);
    }
    // A top level that is not an object has nothing to fall back on and throws.
    EXPECT_THROW(readFormat("[]"), DecodingError);
    EXPECT_THROW(readFormat("\"format\""), DecodingError);
}

TEST(EmailFormatTest, BadSpansAreSkippedAndTheRestKeepTheirOrder)
{
    const EmailFormat format = readFormat(R"({"spans":[
        {"kind":"strong","start":0,"end":4},
        {"kind":"Link","start":0,"end":4},
        {"kind":"shout","start":0,"end":4},
        {"kind":"listItem","start":0,"end":4},
        {"kind":"list_item","start":1,"end":5,"level":"2","align":"justify","indent":12},
        {"kind":"link","start":1.5,"end":4},
        {"kind":"link","start":"1","end":4},
        {"kind":"link","start":1},
        7,
        {"kind":"image","start":6,"end":6,"url":"https://example.com/a.png","width":40,"height":20.5,
         "align":"center","level":1}
    ]})");
    // Three of ten entries survive. Names are case-sensitive, and both offsets must be whole
    // numbers: 1.5, "1" and a missing end each drop the span. The assertion guards the indexes
    // below.
    ASSERT_EQ(format.spans.size(), 3u);
    EXPECT_EQ(format.spans[0], span(EmailSpan::Kind::strong, 0, 4));

    // The string level and the unknown align are lost without costing the span.
    EmailSpan item = span(EmailSpan::Kind::listItem, 1, 5);
    item.indent = 12;
    EXPECT_EQ(format.spans[1], item);

    EmailSpan image = span(EmailSpan::Kind::image, 6, 6);
    image.url = QStringLiteral("https://example.com/a.png");
    image.width = 40;
    image.height = 20.5;
    image.align = EmailSpan::Align::center;
    image.level = 1;
    EXPECT_EQ(format.spans[2], image);
    for (const EmailSpan& s : format.spans)
        EXPECT_EQ(s.origin, EmailSpan::Origin::server);
}

TEST(EmailFormatTest, OnlySpansThatFitTheBodyAreKept)
{
    using K = EmailSpan::Kind;
    const QString ten = QStringLiteral("0123456789");
    // The end is exclusive: 0..10 covers all ten characters. An empty range fits a link or an
    // image, even at 10..10, but not strong.
    const struct {
        EmailSpan span;
        bool kept;
    } cases[] = {
        {span(K::strong, 0, 10), true},   {span(K::strong, 0, 11), false}, {span(K::strong, -1, 4), false},
        {span(K::strong, 4, 4), false},   {span(K::link, 4, 4), true},     {span(K::image, 10, 10), true},
        {span(K::strong, 5, 3), false},   {span(K::quote, 2, 8), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailFormat::fits(c.span, ten), c.kept) << c.span.start << ".." << c.span.end;

    // A letter, one character outside the Basic Multilingual Plane, a letter.
    const QString pair = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    // Offsets count UTF-16 units: a is 0, the surrogate pair 1 and 2, b 3. So 0..2 ends inside the
    // pair and 2..4 starts inside it.
    ASSERT_EQ(pair.size(), 4);
    EXPECT_TRUE(EmailFormat::fits(span(K::strong, 1, 3), pair));
    EXPECT_FALSE(EmailFormat::fits(span(K::strong, 0, 2), pair));
    EXPECT_FALSE(EmailFormat::fits(span(K::strong, 2, 4), pair));

    // Overlap is allowed and nothing is sorted: 2..6 stays ahead of 0..4.
    const std::vector<EmailSpan> overlapping{span(K::strong, 2, 6), span(K::emphasis, 0, 4), span(K::strong, 0, 99)};
    const std::vector<EmailSpan> expected{overlapping[0], overlapping[1]};
    EXPECT_EQ(EmailFormat::validSpans(overlapping, ten), expected);
}

} // namespace
