/*
 * Builds a small email made of blocks that each look a little different, writes it into a
 * QTextDocument and reads the block and character formats back out. The expected values come from
 * EmailBodyDocument's own padding, alignment and font functions, so the tests check that build
 * applies those functions to the right block rather than fixing the sizes themselves. A second
 * test covers how line breaks inside a block are turned into characters to show.
 */
#include "email/EmailBodyDocument.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

EmailBlock block(qsizetype id, EmailBlock::Kind kind, int quoteDepth = 0, bool quiet = false, double indent = 0)
{
    EmailBlock made;
    made.id = id;
    made.kind = std::move(kind);
    made.quoteDepth = quoteDepth;
    made.quiet = quiet;
    made.indent = indent;
    // The id is written into the text, so a block that lands in the wrong place is caught by its
    // words as well as by its formats.
    made.inlines.push_back(EmailInline{.display = QStringLiteral("Text of block %1").arg(id)});
    return made;
}

// Blocks that differ from their neighbours in one look each: formats made once and shared must
// still give every block its own.
EmailDocument mixedDocument()
{
    EmailDocument document;
    // Each id equals the block's position, which lets the test use the id as the row's index too.
    // Blocks 7 and 8 differ only by an indent of 12 against 13, so a format shared between them
    // would give one the wrong left margin.
    document.blocks = {
        block(0, EmailBlock::Kind::heading(1)),
        block(1, EmailBlock::Kind::paragraph()),
        block(2, EmailBlock::Kind::listItem(1)),
        block(3, EmailBlock::Kind::listItem(2)),
        block(4, EmailBlock::Kind::paragraph(), 1),
        block(5, EmailBlock::Kind::paragraph(), 2),
        block(6, EmailBlock::Kind::paragraph(), 0, true),
        block(7, EmailBlock::Kind::paragraph(), 0, false, 12),
        block(8, EmailBlock::Kind::paragraph(), 0, false, 13),
        block(9, EmailBlock::Kind::heading(3)),
        block(10, EmailBlock::Kind::paragraph()),
    };
    document.blocks[10].continuation = true;
    document.blocks[10].alignment = EmailAlignment::center;
    return document;
}

TEST(EmailBodyDocumentTest, EachBlockTakesTheFormatsOfItsOwnKindInBothSizes)
{
    const EmailDocument document = mixedDocument();
    std::vector<EmailBodyDocument::Row> rows;
    for (const EmailBlock& each : document.blocks)
        rows.push_back({each.id, int(each.id)});
    // Built twice in each size, so the second build reads only formats made before.
    for (const bool compact : {false, true, false, true}) {
        QTextDocument text;
        EmailBodyDocument::build(text, document, rows, compact, {});
        // This must stop the test on failure, because the loop below steps through the written
        // blocks and the source blocks side by side.
        ASSERT_EQ(text.blockCount(), int(document.blocks.size()));
        QTextBlock written = text.begin();
        for (const EmailBlock& each : document.blocks) {
            SCOPED_TRACE(testing::Message() << "block " << each.id << (compact ? " compact" : ""));
            const QTextBlockFormat format = written.blockFormat();
            // The first block and a continuation get no top margin; the others get the padding for
            // their kind and size.
            const qreal top = each.id == 0 || each.continuation ? 0 : EmailBodyDocument::topPadding(each, compact);
            EXPECT_EQ(format.topMargin(), top);
            EXPECT_EQ(format.leftMargin(), EmailBodyDocument::leadingPadding(each, compact));
            EXPECT_EQ(format.alignment(), EmailBodyDocument::alignment(each.alignment));
            EXPECT_EQ(format.property(EmailBodyDocument::quoteDepthProperty).toInt(), each.quoteDepth);
            EXPECT_EQ(format.headingLevel(), each.kind.kase == EmailBlock::Kind::Case::heading ? each.kind.level : 0);
            const QFont expected = EmailBodyDocument::font(each, compact);
            const QTextCharFormat chars = written.begin().fragment().charFormat();
            EXPECT_EQ(chars.font().pointSizeF(), expected.pointSizeF());
            EXPECT_EQ(chars.font().weight(), expected.weight());
            EXPECT_EQ(written.text(), QStringLiteral("Text of block %1").arg(each.id));
            written = written.next();
        }
    }
}

TEST(EmailBodyDocumentTest, LineBreaksAndReturnsShowWithinTheirBlock)
{
    // Each break becomes exactly one character, so the shown text keeps the length of its source:
    // "one\ntwo\rthree" has 13 characters before and after.
    EXPECT_EQ(EmailBodyDocument::displayed(QStringLiteral("plain words")), QStringLiteral("plain words"));
    EXPECT_EQ(EmailBodyDocument::displayed(QStringLiteral("one\ntwo\rthree")),
              QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two") + QChar(0x200B) + QStringLiteral("three"));
}

} // namespace
