/*
 * Checks how a range of body offsets maps to what the reader sees: displayRanges gives the shown
 * part block by block, regionIDs the regions touched, and textIn the body text itself. The first
 * test runs a table of bodies, each parsed once by parsedBody and then asked for several ranges,
 * with describe turning the answers into short strings. Two further tests cover a paragraph split
 * into continuation blocks and the clamping done by textIn. Ranges are half-open and count UTF-16
 * units, so an emoji takes two.
 */
#include "email/EmailParser.h"

#include "core/JsonCoder.h"

#include "EmailTestPrinting.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// One character outside the BMP, stored as a surrogate pair. It fills two units, so after "Smile "
// the pair lies at 6 and 7 and the next space at 8.
const QString smile = QString::fromUcs4(U"\U0001F600");

// A null format leaves the optional empty, which differs from a format without spans: marks in the
// text are read only when there is no format at all.
EmailDocument parsedBody(const QString& body, const char* format = nullptr)
{
    std::optional<EmailFormat> decoded;
    if (format)
        decoded = json::JsonCoder<EmailFormat>::decode(json::parse(QByteArray(format)));
    return EmailDocument::parse(body, decoded);
}

// "block@start: shown text" for each display range, the shown text cut from the block's displays.
std::vector<QString> describe(const EmailDocument& document, const std::vector<EmailDocument::DisplayRange>& ranges)
{
    std::vector<QString> lines;
    for (const EmailDocument::DisplayRange& shown : ranges) {
        const QString display = document.blocks.at(std::size_t(shown.block)).plainText();
        EXPECT_LE(0, shown.range.lower);
        // Strictly less: a block that shows nothing must be left out of the result, not listed
        // with an empty range.
        EXPECT_LT(shown.range.lower, shown.range.upper);
        EXPECT_LE(shown.range.upper, display.size());
        lines.push_back(QStringLiteral("%1@%2: ").arg(shown.block).arg(shown.range.lower)
                        + emailText(display, shown.range).replace(u'\n', u'|'));
    }
    return lines;
}

// lower and upper are offsets in the body, while the offsets written inside shown count in a
// block's display text. regions holds the ids expected from regionIDs for the same range.
struct Case {
    const char* name;
    qsizetype lower;
    qsizetype upper;
    std::vector<QString> shown;
    std::vector<qsizetype> regions;
};

struct Sample {
    const char* name;
    QString body;
    const char* format;
    std::vector<Case> cases;
};

std::vector<Sample> samples()
{
    // An expected offset is the body offset less the block's start, corrected for hidden text. In
    // "plain", 13 lies 4 into the block at 9, hence 1@4. In "folded history", 72 to 85 takes
    // "meet?" and the line break at 77, skips the quote mark at 78 and 79, and ends with "Thurs".
    // In "signature and history", 17 is 8 past the block's start but shows at 7, because the space
    // after the dashes is not displayed.
    return {
        // Blocks: "Hi Ann," [0,7), "The report is ready.|It has two parts." [9,47), "Best,|Bob" [49,58).
        {"plain",
         QStringLiteral("Hi Ann,\n\nThe report is ready.\nIt has two parts.\n\nBest,\nBob"),
         nullptr,
         {
             {"inside one block", 13, 19, {QStringLiteral("1@4: report")}, {}},
             {"across blocks", 3, 14, {QStringLiteral("0@3: Ann,"), QStringLiteral("1@0: The r")}, {}},
             {"over a line break", 25, 33, {QStringLiteral("1@16: ady.|It ")}, {}},
             {"whole body", 0, 58,
              {QStringLiteral("0@0: Hi Ann,"), QStringLiteral("1@0: The report is ready.|It has two parts."),
               QStringLiteral("2@0: Best,|Bob")},
              {}},
             {"from where a block ends", 7, 12, {QStringLiteral("1@0: The")}, {}},
             {"only blank lines between blocks", 7, 9, {}, {}},
             {"empty", 13, 13, {}, {}},
             {"start above end", 19, 13, {}, {}},
             {"before the body", -10, 2, {QStringLiteral("0@0: Hi")}, {}},
             {"beyond the body", 100, 200, {}, {}},
             {"running past the end", 55, 90, {QStringLiteral("2@6: Bob")}, {}},
         }},
        // The marks are hidden runs: they show nothing and move nothing.
        {"marks",
         QStringLiteral("This is *very* important"),
         nullptr,
         {
             {"runs of one block joined", 5, 18, {QStringLiteral("0@5: is very imp")}, {}},
             {"only a hidden mark", 8, 9, {}, {}},
         }},
        // The link is shown by its target's host, not by the body text.
        {"link chip",
         QStringLiteral("Log in at paypal.com now"),
         R"({"spans":[{"kind":"link","start":10,"end":20,"url":"https://evil.example.net/login"}]})",
         {
             {"part of the chip gives all of it", 12, 15, {QStringLiteral("0@10: evil.example.net")}, {}},
             {"text then chip", 5, 12, {QStringLiteral("0@5: n at evil.example.net")}, {}},
             {"chip then text", 19, 23, {QStringLiteral("0@10: evil.example.net no")}, {}},
         }},
        // A quoted reply folds into a history region (id 0): blocks 1 and 2.
        {"folded history",
         QStringLiteral("Sounds good.\n\nOn Tue, 3 May 2022, Ann <ann@example.com> wrote:\n> Can we meet?\n> "
                        "Thursday works.\n"),
         nullptr,
         {
             {"outside every region", 0, 6, {QStringLiteral("0@0: Sounds")}, {}},
             {"inside the folded region", 65, 71, {QStringLiteral("2@0: Can we")}, {0}},
             {"over a quote mark", 72, 85, {QStringLiteral("2@7: meet?|Thurs")}, {0}},
             {"into the region", 9, 20, {QStringLiteral("0@9: od."), QStringLiteral("1@0: On Tue")}, {0}},
             {"empty inside the region", 68, 68, {}, {}},
         }},
        // Regions: the signature (0) and the history (1).
        {"signature and history",
         QStringLiteral("Thanks!\n\n-- \nBob Smith\n+1 555 0100\n\n-----Original Message-----\nFrom: Ann\n"),
         nullptr,
         {
             {"across both regions", 17, 49,
              {QStringLiteral("1@7: Smith|+1 555 0100"), QStringLiteral("2@0: -----Original")},
              {0, 1}},
             {"main text only", 0, 7, {QStringLiteral("0@0: Thanks!")}, {}},
         }},
        // Pictures anchored between lines have no body text: [top] sits before the logo's block.
        {"pictures",
         QStringLiteral("Header\n[logo]\nftp pic\nText"),
         R"({"spans":[
            {"kind":"image","start":7,"end":13,"url":"http://example.com/logo.png"},
            {"kind":"image","start":7,"end":7,"url":"https://example.com/top.png"}]})",
         {
             {"past an anchored picture", 3, 10, {QStringLiteral("0@3: der"), QStringLiteral("2@0: [lo")}, {}},
             {"starting inside a picture's text", 9, 16, {QStringLiteral("2@2: ogo]"), QStringLiteral("3@0: ft")},
              {}},
         }},
        {"surrogate pair",
         QStringLiteral("Smile ") + smile + QStringLiteral(" now"),
         nullptr,
         {
             {"the whole pair", 6, 8, {QStringLiteral("0@6: ") + smile}, {}},
             {"starting between its units", 7, 9, {QStringLiteral("0@7: \uFFFD ")}, {}},
             {"ending between its units", 4, 7, {QStringLiteral("0@4: e \uFFFD")}, {}},
         }},
    };
}

TEST(EmailDisplayRangesTest, mapsBodyRangesToDisplayedBlocksAndRegions)
{
    for (const Sample& sample : samples()) {
        const EmailDocument document = parsedBody(sample.body, sample.format);
        for (const Case& test : sample.cases) {
            SCOPED_TRACE(std::string(sample.name) + ": " + test.name);
            // Built without ordering or clamping, so reversed, negative and too large bounds reach
            // the document just as the table has them.
            const EmailRange body{test.lower, test.upper};
            EXPECT_EQ(describe(document, document.displayRanges(body)), test.shown);
            EXPECT_EQ(document.regionIDs(body), test.regions);
        }
    }
}

TEST(EmailDisplayRangesTest, longBlocksCutInTwoGiveOneRangeEach)
{
    QString body;
    // 800 words of five units make 4000, or 3999 once trimmed, enough for the parser to split the
    // paragraph.
    for (int i = 0; i < 800; ++i)
        body += QStringLiteral("word ");
    const EmailDocument document = parsedBody(body.trimmed());
    ASSERT_GE(document.blocks.size(), 2u);
    const EmailBlock& first = document.blocks[0];
    const EmailBlock& second = document.blocks[1];
    ASSERT_TRUE(second.continuation);
    // Three units before the cut and four after it. The text is displayed verbatim, so display
    // offsets are source offsets less the block's start; a first block of 2000 units gives 1997 to
    // 2000, then 0 to 4 in the second.
    const std::vector<EmailDocument::DisplayRange> shown =
        document.displayRanges({first.source.upper - 3, second.source.lower + 4});
    const std::vector<EmailDocument::DisplayRange> expected{
        {0, {first.plainText().size() - 3, first.plainText().size()}},
        {1, {0, 4}},
    };
    EXPECT_EQ(shown, expected);
}

TEST(EmailDisplayRangesTest, textIsClampedToTheBody)
{
    const EmailDocument plain = parsedBody(QStringLiteral("Hello there"));
    const EmailDocument pair = parsedBody(QStringLiteral("a") + smile + QStringLiteral("b"));
    // The rows point to the two documents above, which must outlive the table. In pair, "a" is at
    // 0, the surrogates at 1 and 2, and "b" at 3; a range that cuts the pair gives U+FFFD for the
    // half it keeps.
    const struct {
        const EmailDocument* document;
        qsizetype lower;
        qsizetype upper;
        QString text;
    } cases[] = {
        {&plain, -5, 3, QStringLiteral("Hel")},
        {&plain, 2, 99, QStringLiteral("llo there")},
        {&plain, 4, 2, QString()},
        {&plain, 3, 3, QString()},
        {&plain, 20, 30, QString()},
        {&plain, -9, -2, QString()},
        {&pair, 0, 4, QStringLiteral("a") + smile + QStringLiteral("b")},
        {&pair, 2, 4, QStringLiteral("\uFFFDb")},
        {&pair, 0, 2, QStringLiteral("a\uFFFD")},
        {&pair, 2, 2, QString()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(QStringLiteral("%1..%2").arg(test.lower).arg(test.upper).toStdString());
        EXPECT_EQ(test.document->textIn({test.lower, test.upper}), test.text);
    }
    // A default-constructed document has no body, so the range clamps to nothing. QString compares
    // null and empty as equal, so either result passes.
    EXPECT_EQ(EmailDocument().textIn({0, 5}), QString());
}

} // namespace
