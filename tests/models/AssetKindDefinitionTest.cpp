#include "api/models/AssetKindDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace keldra;

namespace {

TEST(AssetKindDefinitionTest, LookupsLowerCaseTheKindAndFallBackForUnknownKinds)
{
    struct Case {
        const char* kind;
        const char* label;
        const char* symbol;
        bool email;
    };
    const Case cases[] = {
        {"email", "Email", "envelope.fill", true},
        {"Email", "Email", "envelope.fill", true},
        {"EMAIL", "Email", "envelope.fill", true},
        {"scientific", "Notebook", "chart.bar.xaxis", false},
        {"Design-Doc", "Technical Design Document", "pencil.and.ruler.fill", false},
        {"taskplan", "Task plan", "list.bullet.rectangle.fill", false},
        {"spreadsheet", "Document", "doc.fill", false},
        {"", "Document", "doc.fill", false},
    };
    for (const Case& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(AssetKindDefinition::labelFor(kind), QString::fromLatin1(c.label)) << c.kind;
        EXPECT_EQ(AssetKindDefinition::symbolFor(kind), QString::fromLatin1(c.symbol)) << c.kind;
        EXPECT_EQ(AssetKindDefinition::isEmail(kind), c.email) << c.kind;
    }
}

TEST(AssetKindDefinitionTest, EveryRowIsFoundByItsId)
{
    const auto& table = AssetKindDefinition::all();
    EXPECT_EQ(AssetKindDefinition::byId().size(), qsizetype(table.size()));
    for (const AssetKindDefinition& row : table)
        EXPECT_EQ(AssetKindDefinition::definition(row.id.toUpper()), row) << row.id.toStdString();
}

TEST(AssetKindDefinitionTest, FilterBindsTheRichTextKindsInAscendingOrder)
{
    const AssetKindFilter filter = assetKindFilterSQL(QStringLiteral("assetType"));
    ASSERT_EQ(filter.arguments.size(), std::size_t(34));
    EXPECT_EQ(filter.arguments.front(), QStringLiteral("agenda"));
    EXPECT_TRUE(std::is_sorted(filter.arguments.begin(), filter.arguments.end()));
    EXPECT_EQ(filter.sql.count(u'?'), 34);
    EXPECT_TRUE(filter.sql.startsWith(QStringLiteral("lower(assetType) IN (?, ?")));
    for (const char* kind : {"taskplan", "work-item", "work-snapshot", "agent-thread-update"})
        EXPECT_EQ(std::count(filter.arguments.begin(), filter.arguments.end(), QString::fromLatin1(kind)), 0) << kind;
}

} // namespace
