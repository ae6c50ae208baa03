#include "api/models/AssetKindDefinition.h"
#include "documents/AssetKindColors.h"
#include "launcher/views/LauncherSearchRows.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

const Timestamp now{std::chrono::seconds(1'750'000'000)};

MacBrowseItem item(MacSearchKind kind, const QString& title)
{
    return MacBrowseItem(kind, QStringLiteral("id-") + title, title, QString(), QString(), now);
}

// Each kind has its tile: its symbol on a wash of its own colour; a typed document its kind's
// symbol in white on its gradient, an untyped one the violet page.
TEST(LauncherSearchRowsTest, ItemTilesTakeTheirKindsColours)
{
    Appearance::shared().setOverride(false);
    const std::tuple<MacSearchKind, const char*, QColor> kinds[] = {
        {MacSearchKind::thread, "book", Palette::accent()},
        {MacSearchKind::memory, "timelapse", Palette::purple()},
        {MacSearchKind::chat, "bubble.left", Palette::blue()},
        {MacSearchKind::task, "checkmark.square", Palette::brightGreen()},
        {MacSearchKind::person, "person.crop.circle", Palette::softOrange()},
        {MacSearchKind::document, "doc.text", Palette::violet()}};
    for (const auto& [kind, symbol, colour] : kinds) {
        const LauncherKindTile tile = launcherKindTile(item(kind, QStringLiteral("x")));
        EXPECT_EQ(tile.symbol, QLatin1String(symbol));
        EXPECT_EQ(tile.colour, colour) << symbol;
        EXPECT_FALSE(tile.gradient) << symbol;
    }
    EXPECT_EQ(Palette::purple().rgb(), 0xFF9333EAu);
    EXPECT_EQ(Palette::blue().rgb(), 0xFF3B82F6u);
    EXPECT_EQ(Palette::brightGreen().rgb(), 0xFF22C55Eu);
    EXPECT_EQ(Palette::softOrange().rgb(), 0xFFFB923Cu);
    EXPECT_EQ(Palette::violet().rgb(), 0xFF8B5CF6u);

    for (const QString& type : {QStringLiteral("PRD"), QStringLiteral("no-such-kind")}) {
        MacBrowseItem document = item(MacSearchKind::document, QStringLiteral("Brief"));
        document.documentType = type;
        const LauncherKindTile tile = launcherKindTile(document);
        EXPECT_EQ(tile.symbol, AssetKindDefinition::symbolFor(type.toLower()));
        EXPECT_EQ(tile.colour, QColor(Qt::white));
        ASSERT_TRUE(tile.gradient);
        const auto [from, to] = assetKindColors(type.toLower());
        EXPECT_EQ(tile.gradient->first, from.current());
        EXPECT_EQ(tile.gradient->second, to.current());
    }
    EXPECT_EQ(launcherKindTile([] {
                  MacBrowseItem unknown = item(MacSearchKind::document, QStringLiteral("Odd"));
                  unknown.documentType = QStringLiteral("no-such-kind");
                  return unknown;
              }())
                  .symbol,
              QStringLiteral("doc.fill"));
    Appearance::shared().setOverride(std::nullopt);
}

// A row speaks its kind, title and status, not its second line.
TEST(LauncherSearchRowsTest, RowsSpeakKindTitleAndStatus)
{
    MacBrowseItem document = item(MacSearchKind::document, QStringLiteral("Brief"));
    document.documentType = QStringLiteral("prd");
    document.draftState = QStringLiteral("archived");
    MacBrowseItem thread = item(MacSearchKind::thread, QStringLiteral("Budget"));
    thread.subtitle = QStringLiteral("Dana moved it");
    LauncherSearchRows rows;
    rows.setSections({MacSearchSection{QStringLiteral("all"), std::nullopt, std::nullopt, std::nullopt,
                                       {MacSearchRow{document}, MacSearchRow{thread}}}},
                     MacSearchScope::all);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.index(0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Product Requirements Document, Brief, Archived"));
    EXPECT_EQ(rows.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Thread, Budget"));
    EXPECT_EQ(rows.scope(), MacSearchScope::all);
}

} // namespace
} // namespace keldra
