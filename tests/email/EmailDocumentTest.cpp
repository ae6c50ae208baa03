/*
 * Tests what EmailDocument::parse makes of a mail body, with or without a format given as JSON. A
 * table of fixtures is parsed, checked against the rules that hold for every document by
 * expectGuarantees, and then compared with expected lines written by describeBlocks and
 * describeRegions. The later tests look at what those lines leave out: runs and their styles,
 * links, anchored pictures, layout, and independence from the order of spans or of calls. Offsets
 * in spans, blocks and runs are half-open ranges of UTF-16 units in the body.
 */
#include "email/EmailParser.h"

#include "core/JsonCoder.h"

#include "EmailTestPrinting.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// One row of the table. blocks and regions hold the exact lines that describeBlocks and
// describeRegions must return, so a change to their wording changes every row.
struct Fixture {
    const char* name;
    QString body;
    const char* format; // JSON, or nullptr for a body without one
    std::vector<QString> blocks;
    std::vector<QString> regions;
};

// Keeps "no format" apart from "a format with nothing in it". An empty JSON object still yields a
// format, and then marks such as underscores stay literal and wrapped lines are not rejoined.
std::optional<EmailFormat> formatOf(const char* json)
{
    if (!json)
        return std::nullopt;
    return json::JsonCoder<EmailFormat>::decode(json::parse(QByteArray(json)));
}

EmailDocument parsed(const Fixture& fixture)
{
    return EmailDocument::parse(fixture.body, formatOf(fixture.format));
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The picture case reads kind.picture, which must be set for that kind; the
// address is cut to 40 units to keep long data URLs readable.
QString kindName(const EmailBlock::Kind& kind)
{
    switch (kind.kase) {
    case EmailBlock::Kind::Case::paragraph:
        return QStringLiteral("p");
    case EmailBlock::Kind::Case::heading:
        return QStringLiteral("h%1").arg(kind.level);
    case EmailBlock::Kind::Case::listItem:
        return QStringLiteral("li%1").arg(kind.level);
    case EmailBlock::Kind::Case::rule:
        return QStringLiteral("hr");
    case EmailBlock::Kind::Case::picture:
        return QStringLiteral("img ") + kind.picture->url.toString().left(40);
    }
    return {};
}

QString regionKindName(EmailRegion::Kind kind)
{
    switch (kind) {
    case EmailRegion::Kind::history:
        return QStringLiteral("history");
    case EmailRegion::Kind::footer:
        return QStringLiteral("footer");
    case EmailRegion::Kind::signature:
        return QStringLiteral("signature");
    }
    return {};
}

// One line per block: kind, quote depth as ">", region and quietness, then the copied text with line
// breaks shown as "|".
std::vector<QString> describeBlocks(const EmailDocument& document)
{
    // A signature block comes out as "p signature quiet: --|Bob Smith|+1 555 0100", and a block
    // quoted twice in the history as "p >> history: Old question". Alignment, indent, styles and
    // links are not written, so other tests must check them.
    std::vector<QString> lines;
    for (const EmailBlock& block : document.blocks) {
        QString line = kindName(block.kind);
        if (block.quoteDepth > 0)
            line += u' ' + QString(block.quoteDepth, u'>');
        // The region id is used as an index into document.regions; expectGuarantees checks that
        // ids and positions agree.
        if (block.region)
            line += u' ' + regionKindName(document.regions[*block.region].kind);
        if (block.quiet)
            line += QStringLiteral(" quiet");
        if (block.continuation)
            line += QStringLiteral(" cont");
        QString text = block.plainText();
        text.replace(u'\n', u'|');
        // Long text is reduced to its first 20 units and its full length, such as "word word word
        // word ...2000". The length still shows where the parser cut a paragraph. Swapping line
        // breaks for bars beforehand does not alter it.
        if (text.size() > 90)
            text = text.left(20) + QStringLiteral("...") + QString::number(text.size());
        lines.push_back(line + QStringLiteral(": ") + text);
    }
    return lines;
}

// Gives lines such as "signature 3 lines folded" or "history 2 lines". The word "lines" is fixed,
// so one line reads "1 lines". Which blocks a region covers is checked in expectGuarantees
// instead.
std::vector<QString> describeRegions(const EmailDocument& document)
{
    std::vector<QString> lines;
    for (const EmailRegion& region : document.regions)
        lines.push_back(QStringLiteral("%1 %2 lines%3")
                            .arg(regionKindName(region.kind))
                            .arg(region.lines)
                            .arg(region.collapsedByDefault ? QStringLiteral(" folded") : QString()));
    return lines;
}

// A footer and a signature share one zone: a document has at most one of the two, and it stands
// before the history.
bool inFooterZone(const EmailRegion& region)
{
    return region.kind != EmailRegion::Kind::history;
}

// What every document promises its reader, whatever the body.
void expectGuarantees(const EmailDocument& document)
{
    // The function returns void because the ASSERT macro used below needs that. A failed ASSERT
    // leaves only this function, and the calling test goes on.
    const auto& blocks = document.blocks;
    const auto& regions = document.regions;
    const qsizetype linkCount = qsizetype(document.links.size());
    EXPECT_EQ(document.units, document.text);
    // With an empty body nothing else may be set, not even the width: the "empty" fixture asks for
    // maxWidth 600 and must still get none. A body of blank lines is not empty and goes on to the
    // checks below, with no blocks to loop over.
    if (document.units.isEmpty()) {
        EXPECT_TRUE(blocks.empty() && regions.empty() && document.links.empty());
        EXPECT_FALSE(document.maxWidth);
        return;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const EmailBlock& block = blocks[i];
        SCOPED_TRACE(QStringLiteral("block %1").arg(i).toStdString());
        // Ids double as indices, which region.blocks and the display ranges rely on.
        EXPECT_EQ(block.id, qsizetype(i));
        EXPECT_LE(block.source.lower, block.source.upper);
        EXPECT_LE(block.source.upper, document.units.size());
        // Only the starts are compared, and equal starts are allowed: a picture anchored at 7
        // comes just before the block of the text that begins at 7.
        if (i > 0) {
            EXPECT_LE(blocks[i - 1].source.lower, block.source.lower);
        }
        // A continuation is the rest of a block that grew too long, so it needs a predecessor of
        // the same kind. The ASSERT guards the i - 1 index.
        if (block.continuation) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(blocks[i - 1].kind, block.kind);
        }
        if (block.region) {
            EXPECT_LT(*block.region, qsizetype(regions.size()));
        }
        // A block without runs is allowed only for a picture that stands at a point between lines.
        // A picture that replaces body text, like [logo], has runs and a source that is not empty.
        const bool anchored = block.inlines.empty();
        if (anchored) {
            EXPECT_EQ(block.kind.kase, EmailBlock::Kind::Case::picture);
            EXPECT_TRUE(block.source.isEmpty());
        } else {
            // Together with the check between neighbours below, this makes the runs tile the
            // block's source without gaps or overlaps. Characters that are not shown therefore
            // still need a run, one with an empty display.
            EXPECT_EQ(block.inlines.front().source.lower, block.source.lower);
            EXPECT_EQ(block.inlines.back().source.upper, block.source.upper);
        }
        for (std::size_t k = 0; k < block.inlines.size(); ++k) {
            const EmailInline& run = block.inlines[k];
            if (k > 0) {
                EXPECT_EQ(block.inlines[k - 1].source.upper, run.source.lower);
            }
            EXPECT_LE(run.source.lower, run.source.upper);
            // Compared through emailText rather than with the raw slice, since an unpaired
            // surrogate is shown as U+FFFD even in a verbatim run.
            if (run.verbatim) {
                EXPECT_EQ(run.display, emailText(document.units, run.source));
            }
            // emailText replaces unpaired surrogates, so text that it returns unchanged holds
            // none.
            EXPECT_EQ(emailText(run.display), run.display) << "no unpaired surrogate is drawn";
            if (run.link) {
                EXPECT_TRUE(*run.link >= 0 && *run.link < linkCount);
            }
        }
        // A picture keeps its link in its kind, not in a run, because an anchored picture has no
        // runs to carry one.
        if (block.kind.picture && block.kind.picture->link) {
            EXPECT_TRUE(*block.kind.picture->link >= 0 && *block.kind.picture->link < linkCount);
        }
    }

    int footerZones = 0;
    int histories = 0;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const EmailRegion& region = regions[k];
        SCOPED_TRACE(QStringLiteral("region %1").arg(k).toStdString());
        EXPECT_EQ(region.id, qsizetype(k));
        (inFooterZone(region) ? footerZones : histories) += 1;
        // histories counts the regions met so far, so a footer or signature that follows a history
        // fails here.
        if (inFooterZone(region)) {
            EXPECT_EQ(histories, 0) << "the footer zone comes before the history";
        }
        EXPECT_FALSE(region.blocks.isEmpty());
        // Checks both directions at once: a block inside the range must name this region, and a
        // block outside must not. An unset region compares unequal to any id, so main blocks pass
        // as false on both sides.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(region.blocks.contains(qsizetype(i)), blocks[i].region == region.id) << "block " << i;
        // Three lines fold, two do not.
        EXPECT_EQ(region.collapsedByDefault, region.lines > 2);
        // The EXPECT above does not stop the test, so this guard keeps upper - 1 from indexing
        // before the first block when a region is empty.
        if (!region.blocks.isEmpty()) {
            EXPECT_EQ(region.source.lower, blocks[region.blocks.lower].source.lower);
            EXPECT_EQ(region.source.upper, blocks[region.blocks.upper - 1].source.upper);
        }
        // Nothing may follow the history: it runs through the last block, anchored pictures
        // included.
        if (region.kind == EmailRegion::Kind::history) {
            EXPECT_EQ(region.blocks.upper, qsizetype(blocks.size()));
        }
    }
    EXPECT_LE(footerZones, 1);
    EXPECT_LE(histories, 1);
    // Once one block has a region, every later block must have one too, though not necessarily the
    // same one.
    bool inRegions = false;
    for (const EmailBlock& block : blocks) {
        inRegions = inRegions || block.region;
        EXPECT_TRUE(block.region || !inRegions) << "main blocks come first";
    }
}

// Holds a proper pair at 6 and 7, a high surrogate followed by a space, and a low surrogate at the
// very end. The fixture's strong span 6 to 7 ends between the units of the pair, and the emoji
// must still come out whole.
QString surrogates()
{
    QString body = QStringLiteral("Smile ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" ok ");
    body += QChar(0xD800);
    body += QStringLiteral(" lone ");
    body += QChar(0xDC00);
    return body;
}

// 5000 units ending in a space. The expected blocks of 2000, 2000 and 999 units add up to 4999, as
// that last space is dropped.
QString longParagraph()
{
    QString body;
    for (int i = 0; i < 1000; ++i)
        body += QStringLiteral("word ");
    return body;
}

// One long line of many links and marks, as some mail programs send a whole paragraph.
QString crowdedLine()
{
    // arg fills every %1 with the same number, so one call serves all three places. An item shows
    // 44 units with a one-digit number and 47 with two digits. Items 0 to 42 show 10 * 44 + 33 *
    // 47 = 1991, and "see example.com/43" adds 18, which gives the 2009 of the first expected
    // block: the cut falls after the whole chip.
    QString body;
    for (int i = 0; i < 100; ++i)
        body += QStringLiteral("see https://example.com/%1 and *note %1* or _aside_ [image: pic %1] ").arg(i);
    return body;
}

QString wrapped()
{
    // The second paragraph has 3 * 66 + 40 + 2 * 72 = 382 letters and 5 separators, hence the 387
    // in the fixture. The count is the same whether a separator is a space or a line break, so the
    // joining has a test of its own.
    const QString full(66, u'a');
    return QStringLiteral("Hello,\n\n") + full + u'\n' + full + u'\n' + full + u'\n' + QString(40, u'b') + u'\n'
        + QString(72, u'c') + QStringLiteral("\n") + QString(72, u'd');
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The format pointers refer to string literals.
const std::vector<Fixture>& fixtures()
{
    // In "format spans" the body is 38 units long and the quote 34 to 38 covers just "More", which
    // becomes a history as the quoted tail, while "> not quoted" stays text because a format is
    // present. "only quoted" shows the contrast: with nothing before the quote there is no region.
    // In "pictures" the http address is raised to https, the ftp and javascript ones give no
    // picture, and the image at 7 to 7 precedes the one at 7 to 13 although it is listed last.
    static const std::vector<Fixture> all{
        {"plain", QStringLiteral("Hi Ann,\n\nThe report is ready.\nIt has two parts.\n\nBest,\nBob"), nullptr,
         {QStringLiteral("p: Hi Ann,"), QStringLiteral("p: The report is ready.|It has two parts."),
          QStringLiteral("p: Best,|Bob")},
         {}},
        {"crlf", QStringLiteral("One\r\ntwo\rthree\r\n\r\nfour\r\n"), nullptr,
         {QStringLiteral("p: One|two|three"), QStringLiteral("p: four")}, {}},
        {"quoted history",
         QStringLiteral("Sounds good.\n\nOn Tue, 3 May 2022, Ann <ann@example.com> wrote:\n> Can we meet?\n> "
                        "Thursday works.\n"),
         nullptr,
         {QStringLiteral("p: Sounds good."), QStringLiteral("p history: On Tue, 3 May 2022, Ann <ann@example.com> wrote:"),
          QStringLiteral("p > history: Can we meet?|Thursday works.")},
         {QStringLiteral("history 3 lines folded")}},
        {"quoted tail without header",
         QStringLiteral("Yes.\nSee below.\n\n> > Old question\n> Old answer\n"), nullptr,
         {QStringLiteral("p: Yes.|See below."), QStringLiteral("p >> history: Old question"),
          QStringLiteral("p > history: Old answer")},
         {QStringLiteral("history 2 lines")}},
        {"only quoted", QStringLiteral("> quoted\n> lines"), nullptr, {QStringLiteral("p >: quoted|lines")}, {}},
        {"signature and history",
         QStringLiteral("Thanks!\n\n-- \nBob Smith\n+1 555 0100\n\n-----Original Message-----\nFrom: Ann\n"), nullptr,
         {QStringLiteral("p: Thanks!"), QStringLiteral("p signature quiet: --|Bob Smith|+1 555 0100"),
          QStringLiteral("p history: -----Original Message-----|From: Ann")},
         {QStringLiteral("signature 3 lines folded"), QStringLiteral("history 2 lines")}},
        {"mail client line", QStringLiteral("Hello\nOn my way.\nSent from my phone"), nullptr,
         {QStringLiteral("p: Hello|On my way."), QStringLiteral("p signature quiet: Sent from my phone")},
         {QStringLiteral("signature 1 lines")}},
        {"footer phrase too far from the end",
         QStringLiteral("Hi\nTo unsubscribe reply STOP.\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), nullptr,
         {QStringLiteral("p: Hi|To unsubscribe reply STOP.|1|2|3|4|5|6|7|8|9|10")}, {}},
        {"footer and links",
         QStringLiteral("Big news this week.\n\nRead more at https://example.com/news\n\nYou are receiving this "
                        "because you subscribed.\nUnsubscribe: https://example.com/u?id=1\n"),
         nullptr,
         {QStringLiteral("p: Big news this week."), QStringLiteral("p: Read more at example.com/news"),
          QStringLiteral("p footer quiet: You are receiving this because you subscribed.|Unsubscribe: example.com")},
         {QStringLiteral("footer 2 lines")}},
        {"link warning", QStringLiteral("Log in at paypal.com now"),
         R"({"spans":[{"kind":"link","start":10,"end":20,"url":"https://evil.example.net/login"}]})",
         {QStringLiteral("p: Log in at evil.example.net now")}, {}},
        {"format spans", QStringLiteral("Title\nSome bold text\n> not quoted\nMore"),
         R"({"version":1,"layout":{"maxWidth":640},"spans":[
            {"kind":"heading","start":0,"end":5,"level":2},{"kind":"strong","start":11,"end":15},
            {"kind":"strong","start":0,"end":99},{"kind":"emphasis","start":3,"end":3},
            {"kind":"quote","start":5,"end":2},{"kind":"quote","start":34,"end":38,"level":2}]})",
         {QStringLiteral("h2: Title"), QStringLiteral("p: Some bold text|> not quoted"),
          QStringLiteral("p >> history: More")},
         {QStringLiteral("history 1 lines")}},
        {"lists and rules", QStringLiteral("Shopping:\n- milk\n  and honey\n1. eggs\n    * nested\n- - -\n== x"), nullptr,
         {QStringLiteral("p: Shopping:"), QStringLiteral("li1: \u2022 milk|and honey"), QStringLiteral("li1: 1. eggs"),
          QStringLiteral("li3: \u2022 nested"), QStringLiteral("hr: - - -"), QStringLiteral("p: == x")},
         {}},
        {"pictures", QStringLiteral("Header\n[logo]\nftp pic\nText"),
         R"({"spans":[
            {"kind":"image","start":7,"end":13,"url":"http://example.com/logo.png","width":100,"align":"center"},
            {"kind":"image","start":14,"end":21,"url":"ftp://example.com/x.png"},
            {"kind":"link","start":26,"end":26,"url":"https://example.com/ad"},
            {"kind":"image","start":26,"end":26,"url":"data:image/png;base64,AAAA"},
            {"kind":"image","start":0,"end":0,"url":"javascript:x"},
            {"kind":"image","start":7,"end":7,"url":"https://example.com/top.png"}]})",
         {QStringLiteral("p: Header"), QStringLiteral("img https://example.com/top.png: "),
          QStringLiteral("img https://example.com/logo.png: [logo]"), QStringLiteral("p: ftp pic"), QStringLiteral("p: Text"),
          QStringLiteral("img data:image/png;base64,AAAA: ")},
         {}},
        {"plain-text marks", QStringLiteral("This is *very* important, see [image: Chart] and snake_case_name."),
         nullptr, {QStringLiteral("p: This is very important, see Chart and snake_case_name.")}, {}},
        {"marks stay literal with a format", QStringLiteral("This is *very* _odd_"), R"({})",
         {QStringLiteral("p: This is *very* _odd_")}, {}},
        {"surrogates", surrogates(), R"({"spans":[{"kind":"strong","start":6,"end":7},{"kind":"strong","start":0,"end":5}]})",
         {QStringLiteral("p: Smile ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" ok \uFFFD lone \uFFFD")}, {}},
        {"long paragraph", longParagraph(), nullptr,
         {QStringLiteral("p: word word word word ...2000"), QStringLiteral("p cont: word word word word ...2000"),
          QStringLiteral("p cont: word word word word ...999")},
         {}},
        {"wrapped lines", wrapped(), nullptr,
         {QStringLiteral("p: Hello,"), QStringLiteral("p: aaaaaaaaaaaaaaaaaaaa...387")}, {}},
        {"crowded line", crowdedLine(), nullptr,
         {QStringLiteral("p: see example.com/0 an...2009"), QStringLiteral("p cont:  and note 43 or asid...2002"),
          QStringLiteral("p cont:  see example.com/86 ...658")},
         {}},
        {"empty", QString(), R"({"layout":{"maxWidth":600}})", {}, {}},
        {"blank lines only", QStringLiteral("\n \n\t\n"), nullptr, {}, {}},
    };
    return all;
}

TEST(EmailDocumentTest, FixturesKeepTheDocumentsPromises)
{
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        const EmailDocument document = parsed(fixture);
        expectGuarantees(document);
        EXPECT_EQ(describeBlocks(document), fixture.blocks);
        EXPECT_EQ(describeRegions(document), fixture.regions);
        // Parsing the same input again must give an equal document, so no result may depend on
        // state left from an earlier parse.
        EXPECT_EQ(EmailDocument::parse(fixture.body, formatOf(fixture.format)), document);
    }
}

// Hidden runs are kept as empty strings, so the list has one entry for each run of the block.
std::vector<QString> displays(const EmailBlock& block)
{
    std::vector<QString> texts;
    for (const EmailInline& run : block.inlines)
        texts.push_back(run.display);
    return texts;
}

TEST(EmailDocumentTest, LinesOfAWrappedBodyRejoin)
{
    // Wrap width 72: a line of 54 or more was broken by the mail program, a shorter one by hand.
    const EmailDocument plain = EmailDocument::parse(wrapped(), std::nullopt);
    // Stops the test here if the count is wrong, since the next check indexes block 1.
    ASSERT_EQ(plain.blocks.size(), 2u);
    // The 66-unit lines reach 54 and are joined to what follows by a space. The line of 40 falls
    // short, so its break stays, and the 72-unit line joins again.
    QString expected = QString(66, u'a') + u' ' + QString(66, u'a') + u' ' + QString(66, u'a') + u' '
        + QString(40, u'b') + u'\n' + QString(72, u'c') + u' ' + QString(72, u'd');
    EXPECT_EQ(plain.blocks[1].plainText(), expected);

    // A body with a format never rejoins.
    const EmailDocument formatted = EmailDocument::parse(wrapped(), EmailFormat{});
    // The letters in wrapped() contain no spaces, so a space in this block could only come from a
    // joined line.
    EXPECT_FALSE(formatted.blocks[1].plainText().contains(u' '));
}

TEST(EmailDocumentTest, MarksAndListBulletsBecomeRuns)
{
    const EmailDocument marks =
        EmailDocument::parse(QStringLiteral("A *bold* word and *[image: Chart]*"), std::nullopt);
    ASSERT_EQ(marks.blocks.size(), 1u);
    const std::vector<EmailInline>& runs = marks.blocks[0].inlines;
    using S = EmailInline::Style;
    // Each row is a run's display, whether it is verbatim, and its styles. The mark characters
    // become runs with an empty display and no styles. "Chart" is not verbatim because its source
    // is the whole placeholder, and it takes the strong style from the marks around it.
    const std::vector<std::tuple<QString, bool, EmailInline::Styles>> expected{
        {QStringLiteral("A "), true, {}},          {QString(), false, {}},
        {QStringLiteral("bold"), true, {S::strong}}, {QString(), false, {}},
        {QStringLiteral(" word and "), true, {}},  {QString(), false, {}},
        {QStringLiteral("Chart"), false, {S::strong, S::image}}, {QString(), false, {}},
    };
    // Must stop on a mismatch, as the loop reads both lists by the same index.
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].display, std::get<0>(expected[i])) << i;
        EXPECT_EQ(runs[i].verbatim, std::get<1>(expected[i])) << i;
        EXPECT_EQ(runs[i].styles, std::get<2>(expected[i])) << i;
    }

    // A bullet is replaced by a drawn one, and "2.  jam" with two spaces is shown with one, so
    // both need a separate run that is not verbatim. "1. eggs" already reads as it should be shown
    // and stays a single run.
    const EmailDocument list = EmailDocument::parse(QStringLiteral("- milk\n1. eggs\n2.  jam"), std::nullopt);
    ASSERT_EQ(list.blocks.size(), 3u);
    EXPECT_EQ(displays(list.blocks[0]), (std::vector<QString>{QStringLiteral("\u2022 "), QStringLiteral("milk")}));
    EXPECT_FALSE(list.blocks[0].inlines[0].verbatim);
    EXPECT_EQ(displays(list.blocks[1]), (std::vector<QString>{QStringLiteral("1. eggs")}));
    EXPECT_EQ(displays(list.blocks[2]), (std::vector<QString>{QStringLiteral("2. "), QStringLiteral("jam")}));
    EXPECT_FALSE(list.blocks[2].inlines[0].verbatim);
}

TEST(EmailDocumentTest, MarksOverlappingALinkOrAnEarlierMarkStayLiteral)
{
    // Links are taken first, then strong marks, emphasis marks and placeholders, each in text order;
    // a mark is dropped where its extent meets a link or the mark characters of one taken before.
    using S = EmailInline::Style;
    // In "_a *b_ c*" the strong mark takes 3 and 8. The emphasis would reach from 0 to 5, over the
    // opening at 3, and is dropped. In "*a _b_ c*" the emphasis covers neither strong mark
    // character, so both styles apply to "b". In the placeholder case the emphasis closes at 12,
    // inside the brackets, so the placeholder is the one that stays literal.
    const struct {
        const char* name;
        QString body;
        std::vector<std::pair<QString, EmailInline::Styles>> shown; // styled runs that show text
    } cases[] = {
        {"emphasis over a strong opening", QStringLiteral("_a *b_ c*"), {{QStringLiteral("b_ c"), {S::strong}}}},
        {"emphasis inside strong", QStringLiteral("*a _b_ c*"),
         {{QStringLiteral("a "), {S::strong}}, {QStringLiteral("b"), {S::strong, S::emphasis}},
          {QStringLiteral(" c"), {S::strong}}}},
        {"strong around a link", QStringLiteral("*www.example.com* and *x*"), {{QStringLiteral("x"), {S::strong}}}},
        {"emphasis around a link after a strong mark", QStringLiteral("*x* _see www.example.com_"),
         {{QStringLiteral("x"), {S::strong}}}},
        {"placeholder over an emphasis closing", QStringLiteral("_a [image: b_ c] d_ *e*"),
         {{QStringLiteral("a [image: b"), {S::emphasis}}, {QStringLiteral("e"), {S::strong}}}},
        {"marks on both sides of links", QStringLiteral("*a* www.example.com _b_ ann@example.com [image: c]"),
         {{QStringLiteral("a"), {S::strong}}, {QStringLiteral("b"), {S::emphasis}}, {QStringLiteral("c"), {S::image}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EmailDocument document = EmailDocument::parse(c.body, std::nullopt);
        ASSERT_EQ(document.blocks.size(), 1u);
        std::vector<std::pair<QString, EmailInline::Styles>> shown;
        // Leaves out plain text and the hidden mark characters, so a dropped mark shows up as a
        // missing entry.
        for (const EmailInline& run : document.blocks[0].inlines)
            if (!run.styles.isEmpty() && !run.display.isEmpty())
                shown.emplace_back(run.display, run.styles);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(EmailDocumentTest, RunsOfAStretchDoNotDependOnWhatWasAskedBefore)
{
    // The parser asks for runs in text order and searches on from its last answer; asked in any
    // order, a stretch's runs stay the same.
    QString body = crowdedLine();
    // Adds short lines to the single long one, so that stretches also run across line breaks.
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral("\nline %1 *x* www.example.com/%1").arg(i);
    EmailParser parser(body, std::nullopt);
    // Runs once, before the first appendRuns, so that every request below works on the same links
    // and marks.
    parser.collectLinksAndDecorations();
    std::vector<EmailRange> stretches;
    // Stretches start every 37 units and are 45 to 344 long, except where the body's end cuts
    // them: the first is 0 to 45, the second 37 to 119. Each is longer than the step, so
    // neighbours overlap and many bounds fall inside links or marks.
    for (qsizetype lower = 0; lower < body.size(); lower += 37)
        stretches.push_back({lower, std::min(body.size(), lower + 45 + lower % 300)});
    // Uses the one parser for all requests, since the position it remembers is what is being
    // tested. appendRuns adds to the vector it gets, so each request starts with a new one.
    const auto runsOf = [&](EmailRange stretch) {
        std::vector<EmailInline> runs;
        parser.appendRuns(stretch.lower, stretch.upper, runs);
        return runs;
    };
    std::vector<std::vector<EmailInline>> inOrder;
    for (EmailRange stretch : stretches)
        inOrder.push_back(runsOf(stretch));
    // i is unsigned, so it is compared before it is decremented: the body sees size - 1 down to 0
    // and the loop ends without testing for a negative value.
    for (std::size_t i = stretches.size(); i-- > 0;)
        EXPECT_EQ(runsOf(stretches[i]), inOrder[i]) << "backwards, stretch " << i;
    // Jumps forward by 1 to 29 stretches, visiting 0, 1, 3, 7, 15, 31, 34 and so on, to cover
    // requests that skip far ahead of the last answer.
    for (std::size_t i = 0; i < stretches.size(); i += 1 + i % 29)
        EXPECT_EQ(runsOf(stretches[i]), inOrder[i]) << "leaping, stretch " << i;
    // Guards against a test that passes because there was little to find.
    EXPECT_GT(runsOf({0, body.size()}).size(), 1000u) << "every stretch is crowded with decorations";
}

TEST(EmailDocumentTest, FormatSpansInAnyOrderGiveTheSameDocument)
{
    // Styles and links of a run do not depend on the order the format lists its spans in, however
    // many stretches of that order are out of order.
    QString body;
    // Ten lines of 22 units and twenty of 23 make a body of 680.
    for (int i = 0; i < 30; ++i)
        body += QStringLiteral("word %1 and more words\n").arg(i);
    std::vector<EmailSpan> spans;
    for (int i = 0; i < 60; ++i) {
        EmailSpan span;
        span.kind = i % 3 == 0 ? EmailSpan::Kind::strong : i % 3 == 1 ? EmailSpan::Kind::emphasis : EmailSpan::Kind::link;
        // Starts are taken modulo 660. As 37 and 660 share no factor, the 60 starts all differ, so
        // sorting by start leaves no ties whose order could matter. A span is at most 19 long,
        // less than the 20 held back, so each ends inside the body.
        span.start = (i * 37) % (body.size() - 20);
        span.end = span.start + 3 + i % 17;
        if (span.kind == EmailSpan::Kind::link)
            span.url = QStringLiteral("https://example.com/%1").arg(i);
        spans.push_back(span);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const EmailSpan& a, const EmailSpan& b) { return a.start < b.start; });
    EmailFormat sorted;
    sorted.spans = spans;
    EmailFormat shuffled;
    // 23 shares no factor with 60, so the index visits every span exactly once: 0, 23, 46, 9 and
    // so on. With another number of spans this must be checked again, or some would be repeated
    // and others lost.
    for (std::size_t i = 0; i < spans.size(); ++i)
        shuffled.spans.push_back(spans[(i * 23) % spans.size()]);
    const EmailDocument expected = EmailDocument::parse(body, sorted);
    EXPECT_EQ(EmailDocument::parse(body, shuffled), expected);
    // Makes sure that the equal documents really contain links.
    EXPECT_GT(expected.links.size(), 5u);
}

TEST(EmailDocumentTest, LinksFromTheFormatAndTheText)
{
    // The format's link wins over the address written under it; a link running over two lines shows
    // its chip once, and its part on the next line still opens it.
    const QString body = QStringLiteral("Go to https://example.com/a now\nor www.example.org/start\nhere");
    // The first span covers exactly the address written at 6 to 27. The second covers the address
    // at 35 to 56, the line break and "he". The third lies inside the second and gives no link of
    // its own, hence two links in the document.
    const char* format = R"({"spans":[{"kind":"link","start":6,"end":27,"url":"https://example.com/a"},
        {"kind":"link","start":35,"end":59,"url":"https://evil.example.net"},
        {"kind":"link","start":40,"end":45,"url":"https://later.example.com"}]})";
    const EmailDocument document = EmailDocument::parse(body, formatOf(format));
    ASSERT_EQ(document.links.size(), 2u);
    EXPECT_EQ(document.links[0].chip, QStringLiteral("example.com/a"));
    EXPECT_EQ(document.links[1].warning, EmailLink::Warning::mismatch(QStringLiteral("example.org")));
    ASSERT_EQ(document.blocks.size(), 1u);
    const std::vector<EmailInline>& runs = document.blocks[0].inlines;
    std::vector<std::pair<QString, std::optional<qsizetype>>> seen;
    for (const EmailInline& run : runs)
        seen.emplace_back(run.display, run.link);
    // The line break inside the second link is a run without a link. The "he" after it has an
    // empty display but keeps link 1, so the chip is not shown twice, and "re" is plain text
    // again.
    const std::vector<std::pair<QString, std::optional<qsizetype>>> expected{
        {QStringLiteral("Go to "), std::nullopt}, {QStringLiteral("example.com/a"), 0},
        {QStringLiteral(" now\nor "), std::nullopt}, {QStringLiteral("evil.example.net"), 1},
        {QStringLiteral("\n"), std::nullopt}, {QString(), 1}, {QStringLiteral("re"), std::nullopt},
    };
    EXPECT_EQ(seen, expected);
}

TEST(EmailDocumentTest, AnchoredPicturesTakeTheirLinkAndRegion)
{
    const QString body = QStringLiteral("Hi\n\n-- \nBob\nBob Inc.\nhttps://example.com");
    const qsizetype end = body.size();
    // Every span is empty and sits at the end of the body; the single arg call fills all six
    // places with that offset.
    const QByteArray format = QStringLiteral(R"({"spans":[
        {"kind":"link","start":%1,"end":%1,"url":"https://example.com/ad"},
        {"kind":"image","start":%1,"end":%1,"url":"https://example.com/a.png"},
        {"kind":"image","start":%1,"end":%1,"url":"https://example.com/b.png","align":"right"}]})")
                                  .arg(end)
                                  .toUtf8();
    const EmailDocument document = EmailDocument::parse(body, formatOf(format.constData()));
    expectGuarantees(document);
    ASSERT_EQ(document.regions.size(), 1u);
    const EmailRegion& signature = document.regions[0];
    EXPECT_EQ(signature.kind, EmailRegion::Kind::signature);
    // The lines are the dashes, the two names and the address. The two pictures belong to the
    // region but add no lines.
    EXPECT_EQ(signature.lines, 4);
    EXPECT_TRUE(signature.collapsedByDefault);
    EXPECT_EQ(signature.hiddenSummary(), QStringLiteral("Signature, 4 lines hidden"));
    ASSERT_EQ(document.blocks.size(), 4u);
    EXPECT_EQ(signature.blocks, (EmailRange{1, 4}));
    // Both pictures take the same link from the empty link span at their position, and they join
    // the signature because they are anchored at its end. They are not quiet, unlike the text of
    // the region.
    for (qsizetype i : {2, 3}) {
        const EmailBlock& picture = document.blocks[i];
        ASSERT_TRUE(picture.kind.picture);
        EXPECT_EQ(picture.kind.picture->link, 0);
        EXPECT_EQ(picture.region, 0);
        EXPECT_FALSE(picture.quiet);
        EXPECT_EQ(picture.source, (EmailRange{end, end}));
    }
    EXPECT_EQ(document.blocks[2].kind.picture->url.toString(), QStringLiteral("https://example.com/a.png"));
    EXPECT_EQ(document.blocks[3].alignment, EmailAlignment::trailing);

    // Built by hand, as hiddenSummary needs only the kind and the line count here. It uses the
    // singular for 1, and the history is called "Earlier messages" in the summary.
    EmailRegion oneLine{0, EmailRegion::Kind::signature, {0, 1}, {0, 3}, 1, false};
    EXPECT_EQ(oneLine.hiddenSummary(), QStringLiteral("Signature, 1 line hidden"));
    EmailRegion history{0, EmailRegion::Kind::history, {0, 1}, {0, 3}, 12, true};
    EXPECT_EQ(history.hiddenSummary(), QStringLiteral("Earlier messages, 12 lines hidden"));
}

TEST(EmailDocumentTest, LayoutFromBlockSpans)
{
    const QString body = QStringLiteral("Centred\nIndented");
    // The body's two lines form one block that starts at 0. The first two spans cover that start,
    // so their indents add up to 10 + 5 = 15, and the narrower one decides the alignment. The
    // third begins at 8, on the second line, and its 4 is not counted.
    const char* format = R"({"layout":{"maxWidth":600},"spans":[
        {"kind":"block","start":0,"end":16,"indent":10,"align":"left"},
        {"kind":"block","start":0,"end":7,"align":"center","indent":5},
        {"kind":"block","start":8,"end":16,"indent":4}]})";
    const EmailDocument document = EmailDocument::parse(body, formatOf(format));
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_EQ(document.blocks[0].alignment, EmailAlignment::center);
    EXPECT_EQ(document.blocks[0].indent, 15);
    EXPECT_EQ(document.maxWidth, 600);
}

} // namespace
