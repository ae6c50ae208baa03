#include "core/TextBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace keldra {
namespace {

struct BlockCase {
    std::string_view utf8;
    const char* prefix;
};

// ASCII both shorter and longer than the sixteen bytes widened at a time, and texts that leave ASCII
// at their start, inside and past a first run of sixteen, or hold bytes that are not UTF-8.
const BlockCase blockCases[] = {
    {"t1", "0:"},
    {"", "4:"},
    {"", ""},
    {"Budget review for the third quarter", ""},
    {"nine char", ""},
    {"fifteen letters", "4:"},
    {"seventeen letters", ""},
    {"twenty-three characters", ""},
    {"twenty-four characters!", ""},
    {"thirty-one characters of ASCII.", ""},
    {"ends outside ASCII: caf\xc3\xa9", ""},
    {"exactly sixteen!", "3:"},
    {"Grün", ""},
    {"\xc3\x9c" "ber", "1:"},
    {"sixteen ascii by and then \xe2\x86\x92 an arrow", ""},
    {"Standup \xf0\x9f\x99\x82", ""},
    {"broken \xff\xfe bytes", "2:"},
    {"cut short \xe2\x86", ""},
    {std::string_view("nul\0inside", 10), ""},
};

TEST(TextBlockTest, TextsReadAsTheirBytesDecodeAfterThePrefix)
{
    // Once with room for every text and once with far too little: what does not fit is made apart.
    for (const qsizetype room : {qsizetype(4096), qsizetype(3)}) {
        TextBlock block(room);
        std::vector<QString> made;
        for (const BlockCase& c : blockCases)
            made.push_back(block.add(c.utf8, QLatin1String(c.prefix)));
        for (std::size_t at = 0; at < made.size(); ++at) {
            const BlockCase& c = blockCases[at];
            const QString expected =
                QLatin1String(c.prefix) + QString::fromUtf8(c.utf8.data(), qsizetype(c.utf8.size()));
            EXPECT_EQ(made[at], expected) << "case " << at << " with room " << room;
            EXPECT_EQ(made[at].utf16()[made[at].size()], u'\0') << "case " << at << " with room " << room;
        }
    }
}

TEST(TextBlockTest, TextsOutliveTheBlockAndChangeApart)
{
    QString first;
    QString second;
    QString third;
    {
        TextBlock block(64);
        first = block.add("first text");
        second = block.add("second");
        third = block.add("third");
    }
    ASSERT_EQ(first.constData() + first.size() + 1, second.constData()) << "the texts share one block";
    first += QStringLiteral(" grown past its room");
    EXPECT_EQ(first, QStringLiteral("first text grown past its room"));
    EXPECT_EQ(second, QStringLiteral("second"));
    EXPECT_EQ(third, QStringLiteral("third"));
    third.clear();
    // The last text of the block left may grow into what the others held.
    second += QStringLiteral("!");
    EXPECT_EQ(second, QStringLiteral("second!"));
    second[0] = u'S';
    EXPECT_EQ(second, QStringLiteral("Second!"));
}

TEST(TextBlockTest, ATailSharesItsTextUntilEitherChanges)
{
    QString id = QStringLiteral("4:") + QStringLiteral("asset-1");
    QString tail = TextBlock::tail(id, 2);
    EXPECT_EQ(tail, QStringLiteral("asset-1"));
    EXPECT_EQ(tail.constData(), id.constData() + 2);
    id[2] = u'X';
    EXPECT_EQ(tail, QStringLiteral("asset-1"));
    EXPECT_EQ(id, QStringLiteral("4:Xsset-1"));
    id = QString();
    tail.append(u'2');
    EXPECT_EQ(tail, QStringLiteral("asset-12"));
}

} // namespace
} // namespace keldra
