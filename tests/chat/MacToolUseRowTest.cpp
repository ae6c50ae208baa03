/*
 * Builds tool-use cards from hand-made calls and reads them back through the object names of their
 * child widgets, so renaming such a widget breaks these tests. The calls go in through the
 * constructor or setTools, clicks on the header drive opening and folding, and the label texts,
 * widget counts and heights show the result. Appearance and motion preference are shared by the
 * whole process: a test that overrides one hands it back with std::nullopt at its end, so later
 * tests start from the default.
 */
#include "chat/NotebookToolActivity.h"
#include "chat/ToolDisplayName.h"
#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacToolUseRow.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Arguments left out stay std::nullopt, which the card treats differently from a present but empty
// string. Input and output keep their defaults; a test that needs them sets them on the returned
// item.
ToolUseItem toolUseCall(std::optional<QString> functionName, std::optional<QString> tool = std::nullopt,
                 std::optional<QString> status = std::nullopt)
{
    ToolUseItem item;
    item.functionName = std::move(functionName);
    item.tool = std::move(tool);
    item.status = std::move(status);
    return item;
}

// The search covers the whole subtree, so it also works on a widget that merely contains a card.
// Comparing the result with a list checks number and order together, and an empty list means no
// such label exists.
QStringList toolUseTexts(const QWidget& view, const char* name)
{
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(name)))
        texts << label->text();
    return texts;
}

// Give the row its size before calling this, as the click point is worked out from the header's
// width. ASSERT_TRUE leaves just this helper: if the header is missing, the calling test runs on
// and fails at its next expectation.
void clickToolUseHeader(MacToolUseRow& row)
{
    auto* header = row.findChild<QWidget*>(QStringLiteral("tool-use-header"));
    ASSERT_TRUE(header);
    // Far from the headline: the empty middle of the line takes the click too.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 40, header->height() / 2));
}

TEST(MacToolUseRowTest, HeadlinesAndChipsForATableOfCalls)
{
    // q("") yields a present, empty name, not std::nullopt; the table needs both.
    const auto q = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // The headline counts calls, while chips merge calls with the same label and keep the order of
    // first appearance. getEvents, searchEmails, getevents and tasks are four calls but three
    // chips, because names match whatever their case. A single call that is no notebook tool turns
    // the wording to "tool uses"; with no calls at all the notebook wording stays.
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
        // The card is not shown here, so headline and chips have to be in place once the
        // constructor returns.
        MacToolUseRow row(c.tools);
        EXPECT_FALSE(row.isExpanded());
        EXPECT_EQ(row.headline(), QString::fromUtf8(c.headline));
        EXPECT_EQ(toolUseTexts(row, "tool-use-headline"), QStringList{QString::fromUtf8(c.headline)});
        EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), c.chips) << c.headline;
        // A folded card holds no entry widgets, not even hidden ones.
        EXPECT_TRUE(row.findChildren<QWidget*>(QStringLiteral("tool-use-entry")).isEmpty());
    }
}

TEST(MacToolUseRowTest, HeaderClickOpensTheListAndFoldsItAgain)
{
    // The palette's colours depend on the appearance, so light is fixed for the hex values checked
    // at the end.
    Appearance::shared().setOverride(false);
    ToolUseItem ran = toolUseCall(QStringLiteral("runcells"));
    // The output carries a status but no cells, which is where the 0 in the expected outcome comes
    // from.
    ran.output = NotebookToolArguments{{QStringLiteral("status"), AnyCodableValue{QStringLiteral("interrupted")}}};
    MacToolUseRow row({toolUseCall(QStringLiteral("getEvents"), std::nullopt, QStringLiteral("error")), ran,
                       toolUseCall(QStringLiteral("searchEmails"), std::nullopt, QStringLiteral("Error"))});
    row.resize(420, row.sizeHint().height());
    row.show();

    // What follows each click is checked without waiting, so chips and entries must be swapped
    // within the click itself, whether or not the opening is animated.
    clickToolUseHeader(row);
    EXPECT_TRUE(row.isExpanded());
    EXPECT_TRUE(row.findChildren<QLabel*>(QStringLiteral("tool-use-chip")).isEmpty());
    EXPECT_EQ(row.findChildren<QWidget*>(QStringLiteral("tool-use-entry")).size(), 3);
    EXPECT_EQ(toolUseTexts(row, "tool-use-name"), (QStringList{"Chronological Recall", "Ran cells", "Email Search"}));
    // Only notebook calls tell an outcome.
    const auto outcomes = row.findChildren<LineLimitedLabel*>(QStringLiteral("tool-use-outcome"));
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.front()->fullText(), QStringLiteral("Ran 0 cells: interrupted"));
    // Only an exact "error" status turns the symbol red.
    EXPECT_EQ(row.findChildren<QLabel*>(QStringLiteral("tool-use-symbol-failed")).size(), 1);
    // Three calls split into one failed and two plain symbols: "Error" with a capital letter and
    // the call without a status both count as plain.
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
    // Drops the override, so the appearance is no longer forced to light for tests that run later
    // in the process.
    Appearance::shared().setOverride(std::nullopt);
}

// A widget without an opacity effect counts as fully opaque. A value below 1 therefore also proves
// that the effect is there.
qreal opacityOf(const QWidget* widget)
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The motionless card comes first because it also supplies the folded and open heights that the
// animated card is measured against.
TEST(MacToolUseRowTest, OpeningAndFoldingEaseTheChevronThePartsAndTheHeightTogether)
{
    const std::vector<ToolUseItem> tools{toolUseCall(QStringLiteral("getEvents"), std::nullopt, QStringLiteral("error")),
                                         toolUseCall(QStringLiteral("searchEmails"))};
    // Asked for less motion, the card opens at once, with nothing left moving.
    MotionPreference::shared().setOverride(true);
    MacToolUseRow still(tools);
    still.resize(420, still.sizeHint().height());
    still.show();
    const int folded = still.sizeHint().height();
    clickToolUseHeader(still);
    EXPECT_TRUE(still.isExpanded());
    EXPECT_FALSE(motion::running(&still, "opening"));
    EXPECT_EQ(still.chevronAngle(), 180);
    EXPECT_EQ(still.findChild<QLabel*>(QStringLiteral("tool-use-leaving")), nullptr);
    const auto* list = still.findChild<QWidget*>(QStringLiteral("tool-use-list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->graphicsEffect(), nullptr);
    // A part added to a shown card shows from the next turn of the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return list->isVisible(); }));
    // Read after the wait above, since a layout leaves hidden widgets out of its size hint and the
    // list would be missing from the height. The assertion that follows keeps the animated cases
    // from passing with two equal heights.
    const int open = still.sizeHint().height();
    ASSERT_GT(open, folded);

    MotionPreference::shared().setOverride(false);
    // The stretch below the row takes up the spare height, so the row gets just its own hint. The
    // extra 100 pixels leave room for the open card.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* row = new MacToolUseRow(tools, &page);
    column->addWidget(row);
    column->addStretch(1);
    page.resize(420, open + 100);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return row->height() == folded; }));
    // The order matters: both cases click the same row, and folding starts from the open state
    // that the first case leaves behind.
    const struct {
        const char* name;
        int from, to;
        qreal fromAngle, toAngle;
        const char* arriving;
    } cases[] = {
        {"opening", folded, open, 0, 180, "tool-use-list"},
        {"folding", open, folded, 180, 0, "tool-use-chips"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickToolUseHeader(*row);
        // Both directions run under the same animation name, so the lookup is repeated after each
        // click.
        auto* run = row->findChild<QVariantAnimation*>(QStringLiteral("motion:opening"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->duration(), MacToolUseRow::openingMilliseconds);
        EXPECT_EQ(MacToolUseRow::openingMilliseconds, 200);
        EXPECT_EQ(run->easingCurve(), Easing::easeInOut());
        auto* leaving = row->findChild<QLabel*>(QStringLiteral("tool-use-leaving"));
        auto* arriving = row->findChild<QWidget*>(QString::fromLatin1(c.arriving));
        ASSERT_NE(leaving, nullptr);
        ASSERT_NE(arriving, nullptr);
        EXPECT_TRUE(accessibility::isHidden(leaving)) << "the picture of the leaving part is no control";

        // The time is set by hand, to 100 of 200 ms, so the halfway values don't depend on how
        // fast the machine runs. Taking eased from the curve itself ties angle, height and both
        // opacities to one progress value; the two opacities add up to 1.
        run->setCurrentTime(MacToolUseRow::openingMilliseconds / 2);
        const qreal eased = Easing::easeInOut().valueForProgress(0.5);
        EXPECT_DOUBLE_EQ(row->chevronAngle(), motion::between(c.fromAngle, c.toAngle, eased));
        EXPECT_EQ(row->maximumHeight(), qRound(motion::between(c.from, c.to, eased)));
        // Equal limits pin the height, so the page's layout can't give the row another one midway.
        EXPECT_EQ(row->minimumHeight(), row->maximumHeight());
        EXPECT_DOUBLE_EQ(opacityOf(leaving), 1 - eased);
        EXPECT_DOUBLE_EQ(opacityOf(arriving), eased);

        // Reaching the full duration stops the animation, and the clean-up must be done by then:
        // picture gone, opacity effect removed.
        run->setCurrentTime(MacToolUseRow::openingMilliseconds);
        EXPECT_FALSE(motion::running(row, "opening"));
        EXPECT_EQ(row->chevronAngle(), c.toAngle);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("tool-use-leaving")), nullptr);
        EXPECT_EQ(arriving->graphicsEffect(), nullptr);
        // Zero and QWIDGETSIZE_MAX are Qt's defaults. Limits left at the last animated height
        // would keep the card from following later changes of its content.
        EXPECT_EQ(row->minimumHeight(), 0);
        EXPECT_EQ(row->maximumHeight(), QWIDGETSIZE_MAX);
        // The layout applies the freed height in a later turn of the event loop, hence the wait.
        EXPECT_TRUE(test::waitUntil([&] { return row->height() == c.to; })) << row->height();
    }
    MotionPreference::shared().setOverride(std::nullopt);
}

// A tool added to notebookToolNames() fails here until the icon name chosen for it has a drawing.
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
    // Found by type somewhere below the display row; the chip search further down reaches into the
    // nested card in the same way.
    const auto* card = row.findChild<MacToolUseRow*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isExpanded());
    EXPECT_EQ(toolUseTexts(row, "tool-use-chip"), QStringList{"Ran cells \u00D72"});
}

// Makes four pictures, folded and open in light and dark, with names such as
// "tool-use-row-open-dark". They are checked just for not being blank, so a changed look doesn't
// fail the test.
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
            // Toggled before the size hint is read, so that the geometry fits the open list.
            if (open)
                row->toggle();
            // No layout is involved: the row sits 10 pixels in from the top left, and the page
            // adds 20 to both sizes to leave the same margin on the other sides.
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
