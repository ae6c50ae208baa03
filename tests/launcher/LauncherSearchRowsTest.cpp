/*
 * Checks how launcher search results are presented: the tile of each kind, the text and structure
 * a screen reader gets, and the pixels of an email row. The tests build items or emails by hand,
 * wrap them in rows or pass them straight to the function that picks the tile, and read the
 * outcome back through model roles, a list view's accessibility tree or an image the delegate
 * painted. Tests that compare colours or pixels set an override on the shared Appearance first and
 * lift it in their last line, because that object outlives the test.
 */
#include "api/models/AssetKindDefinition.h"
#include "documents/AssetKindColors.h"
#include "launcher/views/LauncherSearchRows.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QListView>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A fixed time, so that no item depends on when the tests run.
const Timestamp now{std::chrono::seconds(1'750'000'000)};

// The id is made from the title, so "Budget" becomes "id-Budget" and items with different titles
// get different ids.
MacBrowseItem item(MacSearchResult::Kind kind, const QString& title)
{
    return MacBrowseItem(kind, QStringLiteral("id-") + title, title, QString(), QString(), now);
}

// Each kind has its tile: its symbol on a wash of its own colour; a typed document its kind's
// symbol in white on its gradient, an untyped one the violet page.
TEST(LauncherSearchRowsTest, ItemTilesTakeTheirKindsColours)
{
    // Set before any colour is read, so that expected and actual colours are taken under the same
    // appearance.
    Appearance::shared().setOverride(false);
    const std::tuple<MacSearchResult::Kind, const char*, QColor> kinds[] = {
        {MacSearchResult::Kind::thread, "book", Palette::accent()},
        {MacSearchResult::Kind::memory, "timelapse", Palette::purple()},
        {MacSearchResult::Kind::chat, "bubble.left", Palette::blue()},
        {MacSearchResult::Kind::task, "checkmark.square", Palette::brightGreen()},
        {MacSearchResult::Kind::person, "person.crop.circle", Palette::softOrange()},
        {MacSearchResult::Kind::document, "doc.text", Palette::violet()}};
    // These items have no document type, so the document in the table must get the plain tile
    // without a gradient.
    for (const auto& [kind, symbol, colour] : kinds) {
        const LauncherKindTile tile = launcherKindTile(item(kind, QStringLiteral("x")));
        EXPECT_EQ(tile.symbol, QLatin1String(symbol));
        EXPECT_EQ(tile.colour, colour) << symbol;
        EXPECT_FALSE(tile.gradient) << symbol;
    }
    // The loop compares palette entries with themselves and would still pass if one changed; these
    // literals fix the values. rgb() reports full opacity whatever the colour's alpha is.
    EXPECT_EQ(Palette::purple().rgb(), 0xFF9333EAu);
    EXPECT_EQ(Palette::blue().rgb(), 0xFF3B82F6u);
    EXPECT_EQ(Palette::brightGreen().rgb(), 0xFF22C55Eu);
    EXPECT_EQ(Palette::softOrange().rgb(), 0xFFFB923Cu);
    EXPECT_EQ(Palette::violet().rgb(), 0xFF8B5CF6u);

    // "PRD" must get the symbol and gradient of "prd", so case may not matter. An unknown type
    // must still count as typed and get a gradient, not the violet page.
    for (const QString& type : {QStringLiteral("PRD"), QStringLiteral("no-such-kind")}) {
        MacBrowseItem document = item(MacSearchResult::Kind::document, QStringLiteral("Brief"));
        document.documentType = type;
        const LauncherKindTile tile = launcherKindTile(document);
        EXPECT_EQ(tile.symbol, AssetKindDefinition::symbolFor(type.toLower()));
        EXPECT_EQ(tile.colour, QColor(Qt::white));
        // Fatal on failure, because the gradient is dereferenced below.
        ASSERT_TRUE(tile.gradient);
        const auto [from, to] = assetKindColors(type.toLower());
        EXPECT_EQ(tile.gradient->first, from.current());
        EXPECT_EQ(tile.gradient->second, to.current());
    }
    // The loop accepts whatever symbolFor returns; this pins the symbol an unknown type falls back
    // to.
    EXPECT_EQ(launcherKindTile([] {
                  MacBrowseItem unknown = item(MacSearchResult::Kind::document, QStringLiteral("Odd"));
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
    MacBrowseItem document = item(MacSearchResult::Kind::document, QStringLiteral("Brief"));
    document.documentType = QStringLiteral("prd");
    document.draftState = QStringLiteral("archived");
    MacBrowseItem thread = item(MacSearchResult::Kind::thread, QStringLiteral("Budget"));
    thread.subtitle = QStringLiteral("Dana moved it");
    LauncherSearchRows rows;
    // The three empty values are the section's title, symbol and detail. Without a title the
    // section adds nothing of its own, so two rows are expected.
    rows.setSections({MacSearchSection{QStringLiteral("all"), std::nullopt, std::nullopt, std::nullopt,
                                       {MacSearchRow{document}, MacSearchRow{thread}}}},
                     MacSearchScope::all);
    ASSERT_EQ(rows.rowCount(), 2);
    // Both stored codes are turned into words: "prd" into the kind's full name and "archived" into
    // "Archived".
    EXPECT_EQ(rows.index(0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Product Requirements Document, Brief, Archived"));
    // The subtitle set above must not be heard, and without a draft state no third part follows.
    EXPECT_EQ(rows.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Thread, Budget"));
    EXPECT_EQ(rows.scope(), MacSearchScope::all);
}

// Assistive technology reads the list line by line: a section's title (and its detail) as a
// heading, a row as an item, the selected one as selected; a section without a title has no line.
TEST(LauncherSearchRowsTest, SectionTitlesReadAsHeadingsAndTheSelectedRowAsSelected)
{
    MacSearchSection emails{QStringLiteral("emails"), QStringLiteral("Emails"), QStringLiteral("mail.stack"),
                            QStringLiteral("Meaning search"),
                            {MacSearchRow{MacSearchAction{MacSearchAction::Kind::showMoreEmails}},
                             MacSearchRow{MacSearchInfo{QStringLiteral("end"), QStringLiteral("checkmark"),
                                                        QStringLiteral("That's everything this search found."), std::nullopt, true}}}};
    LauncherSearchRows rows;
    rows.setSections({MacSearchSection{QStringLiteral("command"), std::nullopt, std::nullopt, std::nullopt,
                                       {MacSearchRow{MacSearchAction{MacSearchAction::Kind::newChat}}}},
                      MacSearchSection{QStringLiteral("recent"), QStringLiteral("Recent"), QStringLiteral("clock"),
                                       std::nullopt, {MacSearchRow{item(MacSearchResult::Kind::thread, QStringLiteral("Budget"))}}},
                      emails},
                     MacSearchScope::all);
    rows.setSelection(1);
    QListView list;
    list.setModel(&rows);
    // Called before the interface is queried, because Qt keeps the interface it has once made for
    // an object.
    LauncherSearchRows::readAccessibly(list);
    list.resize(400, 400);
    list.show();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::List);
    struct Expected {
        QAccessible::Role role;
        QString name;
        bool selected;
    };
    // Four rows and two headings make six lines. The first section has no title, so the list opens
    // with its button; the last heading joins title and detail with a comma.
    const Expected lines[] = {
        {QAccessible::Button, QStringLiteral("New chat"), false},
        {QAccessible::Heading, QStringLiteral("Recent"), false},
        {QAccessible::Button, QStringLiteral("Thread, Budget"), true},
        {QAccessible::Heading, QStringLiteral("Emails, Meaning search"), false},
        {QAccessible::Button, QStringLiteral("Show more"), false},
        {QAccessible::StaticText, QStringLiteral("That's everything this search found."), false},
    };
    // Fatal on failure, so that the loop can't index past the expected lines.
    ASSERT_EQ(read->childCount(), int(std::size(lines)));
    for (int i = 0; i < read->childCount(); ++i) {
        QAccessibleInterface* line = read->child(i);
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(line->role(), lines[i].role) << i;
        EXPECT_EQ(line->text(QAccessible::Name), lines[i].name) << i;
        EXPECT_EQ(bool(line->state().selected), lines[i].selected) << i;
        // Only action and result rows can be selected; headings and the closing information line
        // can't.
        EXPECT_EQ(bool(line->state().selectable), lines[i].role == QAccessible::Button) << i;
        EXPECT_EQ(read->indexOfChild(line), i);
    }
    rows.setSelection(0);
    EXPECT_TRUE(read->child(0)->state().selected);
    EXPECT_FALSE(read->child(2)->state().selected);
}

// An email row as the list draws it, 600 wide.
QImage drawnEmail(const QString& subject, const QString& snippet)
{
    // Everything but subject and snippet is fixed, so two images can differ only through those
    // two.
    EmailSearchItem email;
    email.ref = EmailRef{QStringLiteral("acc"), QStringLiteral("m1")};
    email.from = QStringLiteral("Sam <sam@example.com>");
    email.subject = subject;
    email.snippet = snippet;
    LauncherSearchRows rows;
    rows.setSections({MacSearchSection{QStringLiteral("emails"), std::nullopt, std::nullopt, std::nullopt,
                                       {MacSearchRow{MacSearchEmailRow{email, false}}}}});
    LauncherSearchRowDelegate delegate(nullptr, nullptr);
    const QModelIndex index = rows.index(0);
    // The height is the row's own size hint, as a list would use it.
    QImage image(600, index.data(Qt::SizeHintRole).toSize().height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, equal rows could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, index);
    // Painting has to end before the image is handed back.
    painter.end();
    return image;
}

// An email row shows its subject and snippet as they are: only an empty subject reads
// "(no subject)", and a snippet keeps its runs of spaces.
TEST(LauncherSearchRowsTest, AnEmailsSubjectAndSnippetShowAsTheyAre)
{
    Appearance::shared().setOverride(false);
    // Three spaces must not be treated as an empty subject, so the pictures have to differ.
    EXPECT_NE(drawnEmail(QStringLiteral("   "), QStringLiteral("x")), drawnEmail(QString(), QStringLiteral("x")))
        << "a subject of spaces is no empty subject";
    EXPECT_EQ(drawnEmail(QString(), QStringLiteral("x")), drawnEmail(QStringLiteral("(no subject)"), QStringLiteral("x")));
    EXPECT_NE(drawnEmail(QStringLiteral("Hi"), QStringLiteral("a      b")), drawnEmail(QStringLiteral("Hi"), QStringLiteral("a b")))
        << "the snippet is shown unchanged";
    // 80 times five characters, less the trailing space, gives 399, too many for a row 600 wide,
    // so the comparison also covers the cut.
    const QString words = QStringLiteral("word ").repeated(80).trimmed();
    // replace() changes the string in place, hence the copy: both images need the same words.
    EXPECT_EQ(drawnEmail(QStringLiteral("Hi"), QString(words).replace(u' ', u'\n')), drawnEmail(QStringLiteral("Hi"), words))
        << "a line break reads as a space, also where the line is cut";
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
