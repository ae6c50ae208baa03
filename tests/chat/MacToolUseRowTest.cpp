#include "chat/NotebookToolActivity.h"
#include "chat/ToolDisplayName.h"
#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacToolUseRow.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra {
namespace {

ToolUseItem toolUseCall(std::optional<QString> functionName, std::optional<QString> tool = std::nullopt,
                 std::optional<QString> status = std::nullopt)
{
    ToolUseItem item;
    item.functionName = std::move(functionName);
    item.tool = std::move(tool);
    item.status = std::move(status);
    return item;
}

QStringList toolUseTexts(const QWidget& view, const char* name)
{
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(name)))
        texts << label->text();
    return texts;
}

void clickToolUseHeader(MacToolUseRow& row)
{
    auto* header = row.findChild<QWidget*>(QStringLiteral("tool-use-header"));
    ASSERT_TRUE(header);
    // Far from the headline: the empty middle of the line takes the click too.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 40, header->height() / 2));
}

TEST(MacToolUseRowTest, HeadlinesAndChipsForATableOfCalls)
{
    const auto q = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    const struct {
        std::vector<ToolUseItem> tools;
        const char* headline;
        QStringList chips;
    } cases[] = {
        {{toolUseCall(q("insertcell"))}, "1 step in the notebook", {"Added cells"}},
        {{toolUseCall(q("runcells")), toolUseCall(q("runcells"))}, "2 steps in the notebook", {"Ran cells \u00D72"}},
        {{toolUseCall(q("RunCells")), toolUseCall(q("getEvents"))}, "2 tool uses", {"Ran cells", "Chronological Recall"}},
        {{toolUseCall(std::nullopt, q("searchCells"))}, "1 step in the notebook", {"Searched the notebook"}},
        // A present but empty function name wins over the tool name and is no notebook tool.
        {{toolUseCall(q(""), q("readcell"))}, "1 tool use", {"Internal Tool Use"}},
        {{toolUseCall(std::nullopt)}, "1 tool use", {"Internal Tool Use"}},
        {{}, "0 steps in the notebook", {}},
        {{toolUseCall(q("readcell")), toolUseCall(q("searchcells")), toolUseCall(q("readcell"))},
         "3 steps in the notebook",
         {"Read cells \u00D72", "Searched the notebook"}},
        {{toolUseCall(q("getEvents")), toolUseCall(q("searchEmails")), toolUseCall(q("getevents")), toolUseCall(q("tasks"))},
         "4 tool uses",
         {"Chronological Recall \u00D72", "Email Search", "Task Management"}},
    };
    for (const auto& c : cases) {
        MacToolUseRow row(c.tools);
        EXPECT_FALSE(row.isExpanded());
        EXPECT_EQ(row.headline(), QString::fromUtf8(c.headline));
        EXPECT_EQ(toolUseTexts(row, "tool-use-headline"), QStringList{QString::fromUtf8(c.headline)});
        EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), c.chips) << c.headline;
        EXPECT_TRUE(row.findChildren<QWidget*>(QStringLiteral("tool-use-entry")).isEmpty());
    }
}

TEST(MacToolUseRowTest, HeaderClickOpensTheListAndFoldsItAgain)
{
    Appearance::shared().setOverride(false);
    ToolUseItem ran = toolUseCall(QStringLiteral("runcells"));
    ran.output = NotebookToolArguments{{QStringLiteral("status"), AnyCodableValue{QStringLiteral("interrupted")}}};
    MacToolUseRow row({toolUseCall(QStringLiteral("getEvents"), std::nullopt, QStringLiteral("error")), ran,
                       toolUseCall(QStringLiteral("searchEmails"), std::nullopt, QStringLiteral("Error"))});
    row.resize(420, row.sizeHint().height());
    row.show();

    clickToolUseHeader(row);
    EXPECT_TRUE(row.isExpanded());
    EXPECT_TRUE(row.findChildren<QLabel*>(QStringLiteral("tool-use-chip")).isEmpty());
    EXPECT_EQ(row.findChildren<QWidget*>(QStringLiteral("tool-use-entry")).size(), 3);
    EXPECT_EQ(toolUseTexts(row, "tool-use-name"), (QStringList{"Chronological Recall", "Ran cells", "Email Search"}));
    // Only notebook calls tell an outcome.
    const auto outcomes = row.findChildren<LineLimitedLabel*>(QStringLiteral("tool-use-outcome"));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.front()->fullText(), QStringLiteral("Ran 0 cells: interrupted"));
    // Only an exact "error" status turns the symbol red.
    EXPECT_EQ(row.findChildren<QLabel*>(QStringLiteral("tool-use-symbol-failed")).size(), 1);
    EXPECT_EQ(row.findChildren<QLabel*>(QStringLiteral("tool-use-symbol")).size(), 2);
    const auto* outcome = row.findChild<QLabel*>(QStringLiteral("tool-use-outcome"));
    EXPECT_TRUE(outcome->textInteractionFlags() & Qt::TextSelectableByMouse);

    clickToolUseHeader(row);
    EXPECT_FALSE(row.isExpanded());
    EXPECT_TRUE(row.findChildren<QWidget*>(QStringLiteral("tool-use-entry")).isEmpty());
    EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), (QStringList{"Chronological Recall", "Ran cells", "Email Search"}));

    // New calls redraw the card without opening it.
    row.setTools({toolUseCall(QStringLiteral("readcell"))});
    EXPECT_FALSE(row.isExpanded());
    EXPECT_EQ(toolUseTexts(row, "tool-use-headline"), QStringList{"1 step in the notebook"});
    EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), QStringList{"Read cells"});

    // The card's text colours are the palette's strong and green text.
    EXPECT_EQ(test::hex(Palette::bodyInk()), "#404040");
    EXPECT_EQ(test::hex(Palette::headingInk()), "#344a40");
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacToolUseRowTest, EveryNotebookToolHasADrawnSymbol)
{
    for (const QString& name : notebookToolNames()) {
        const QString symbol = toolIconName(toolUseCall(name));
        EXPECT_TRUE(Symbols::exists(symbol)) << name.toStdString() << " " << symbol.toStdString();
    }
    for (const char* name : {"gearshape", "chevron.down", "graduationcap"})
        EXPECT_TRUE(Symbols::exists(QString::fromLatin1(name))) << name;
}

TEST(MacToolUseRowTest, DisplayRowDrawsToolCallsAsAFoldedCard)
{
    DisplayRow::ToolUse tools;
    tools.tools = {toolUseCall(QStringLiteral("runcells")), toolUseCall(QStringLiteral("runcells"))};
    MacDisplayRow row(DisplayRow{tools});
    const auto* card = row.findChild<MacToolUseRow*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isExpanded());
    EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), QStringList{"Ran cells \u00D72"});
}

TEST(MacToolUseRowTest, Screenshots)
{
    ToolUseItem inserted = toolUseCall(QStringLiteral("insertcell"));
    inserted.input = NotebookToolArguments{{QStringLiteral("kind"), AnyCodableValue{QStringLiteral("python")}}};
    const std::vector<ToolUseItem> tools{toolUseCall(QStringLiteral("searchEmails")), inserted,
                                         toolUseCall(QStringLiteral("getEvents"), std::nullopt, QStringLiteral("error")),
                                         toolUseCall(QStringLiteral("searchEmails"))};
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const bool open : {false, true}) {
            QWidget page;
            page.setAutoFillBackground(true);
            auto* row = new MacToolUseRow(tools, &page);
            if (open)
                row->toggle();
            row->setGeometry(10, 10, 420, row->sizeHint().height());
            page.resize(440, row->height() + 20);
            page.show();
            const QString name = QStringLiteral("tool-use-row-%1-%2").arg(open ? "open" : "folded", dark ? "dark" : "light");
            EXPECT_FALSE(test::isBlank(test::takeScreenshot(page, name)));
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
