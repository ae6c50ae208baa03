/*
 * Checks the shared settings widgets by building a small page and measuring what it lays out,
 * draws and reports to a screen reader. ThemePage puts cards of rows into a page and records which
 * radio row ran its action, without moving the selection, so the tests can tell a row's own
 * behaviour from its caller's. Sizes and pixels are read only after the page is resized, shown and
 * the pending events are processed, since the layout is not settled before that.
 */
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacRadioRow.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/MacSettingsRow.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A page as a pane builds it: a THEME card of three radio rows and a card of value rows.
struct ThemePage {
    // Builds from the inside out: rows go into cards, cards into the column, and the column into
    // the page.
    ThemePage()
    {
        auto* column = new QWidget;
        auto* items = new QVBoxLayout(column);
        items->setContentsMargins(0, 0, 0, 0);
        auto* theme = new MacSettingsCard(QStringLiteral("THEME"));
        for (const auto& [title, subtitle] : {std::pair{"System", "Follow the desktop"}, {"Light", "Always light"},
                                              {"Dark", "Always dark"}}) {
            // Only the first row is created selected, as the list is still empty then. The index
            // is taken before the row is added, giving 0, 1 and 2. The action holds this, so a
            // ThemePage must stay where it was built.
            auto* row = new MacRadioRow(title, subtitle, rows.empty(), [this, index = rows.size()] { chosen = int(index); });
            rows.push_back(row);
            theme->content().addWidget(row);
        }
        auto* about = new MacSettingsCard(QStringLiteral("ABOUT"));
        value = new MacSettingsRow(QStringLiteral("Version"), QStringLiteral("1.0.0 (100)"));
        about->content().addWidget(value);
        items->addWidget(theme);
        items->addWidget(about);
        page = std::make_unique<MacSettingsPage>(QStringLiteral("Display"), column);
    }

    QScrollArea& scroll() const { return *page->findChild<QScrollArea*>(QStringLiteral("settings.page.scroll")); }
    QWidget& column() const { return *page->findChild<QWidget*>(QStringLiteral("settings.page.column")); }

    // These point at widgets placed in the page and are not owned here, so they are good only
    // while the page exists.
    std::vector<MacRadioRow*> rows;
    MacSettingsRow* value = nullptr;
    // Index of the row whose action ran last, or -1 when none has.
    int chosen = -1;
    // Declared last and so destroyed first, while the members that the rows' actions write to
    // still exist.
    std::unique_ptr<MacSettingsPage> page;
};

// Sends a left press and release straight to the widget, at a point in its own coordinates. The
// release reports no button as held, as a real one does once the last button is up. Delivery is
// immediate, so the result can be checked on return.
void click(QWidget& widget, QPoint at)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

TEST(MacSettingsComponentsTest, TheColumnStopsAt520AtTheLeadingEdgeAndShrinksWithThePanel)
{
    ThemePage theme;
    struct Case {
        int pageWidth;
        int columnWidth;
    };
    // The column is the content's 520 plus its 16 of padding on either side.
    for (const Case& c : {Case{900, 552}, Case{400, 400}}) {
        SCOPED_TRACE(c.pageWidth);
        theme.page->resize(c.pageWidth, 500);
        theme.page->show();
        QCoreApplication::processEvents();
        const QRect column = theme.column().geometry();
        EXPECT_EQ(column.left(), 0);
        EXPECT_LE(column.width(), c.columnWidth);
        // A vertical scroll bar may make the viewport narrower than the page, so the lower bound
        // follows the viewport, less one pixel of tolerance. At a page width of 900 the column
        // must reach 551 or 552.
        EXPECT_GE(column.width(), std::min(c.columnWidth, theme.scroll().viewport()->width()) - 1);
    }
}

TEST(MacSettingsComponentsTest, ATallPageScrollsBelowAFixedTitleBar)
{
    ThemePage theme;
    // The height of 160 is too small for the two cards, which forces the page to scroll.
    theme.page->resize(600, 160);
    theme.page->show();
    QCoreApplication::processEvents();
    auto* title = theme.page->findChild<QLabel*>(QStringLiteral("settings.page.title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->role(), QAccessible::Heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name), title->text());
    // Taken before scrolling and compared afterwards: a title inside the scrolled area would have
    // moved.
    const QPoint titleAt = title->mapTo(theme.page.get(), QPoint());
    QScrollBar* bar = theme.scroll().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the cards are taller than the page";
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(title->mapTo(theme.page.get(), QPoint()), titleAt);
    // The scroll area starts below the title, so the cards cannot slide underneath it.
    EXPECT_GT(theme.scroll().geometry().top(), title->geometry().bottom());
}

TEST(MacSettingsComponentsTest, ARadioRowRunsItsActionFromAnywhereAndKeepsTheCallersSelection)
{
    ThemePage theme;
    theme.page->resize(600, 500);
    theme.page->show();
    QCoreApplication::processEvents();
    // Row 2 is Dark, while row 0 is the one created selected.
    MacRadioRow& dark = *theme.rows[2];
    // Right of the texts, in the row's empty space.
    click(dark, QPoint(dark.width() - 4, dark.height() / 2));
    EXPECT_EQ(theme.chosen, 2);
    EXPECT_FALSE(dark.isSelected()) << "the caller decides the selection";
    EXPECT_FALSE(dark.isChecked());
    EXPECT_TRUE(theme.rows[0]->isChecked()) << "the selected row reads as checked";
    EXPECT_EQ(dark.accessibleName(), QStringLiteral("Dark"));
}

// A screen reader toggles a row rather than clicking it: the action runs and the row keeps showing
// the caller's selection.
TEST(MacSettingsComponentsTest, AScreenReadersToggleRunsTheRowsActionAndKeepsTheSelection)
{
    ThemePage theme;
    QAccessibleInterface* dark = QAccessible::queryAccessibleInterface(theme.rows[2]);
    ASSERT_TRUE(dark && dark->actionInterface());
    dark->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(theme.chosen, 2);
    EXPECT_FALSE(theme.rows[2]->isChecked());
    // Cleared so that the 0 expected below can come only from the second toggle.
    theme.chosen = -1;
    QAccessibleInterface* selected = QAccessible::queryAccessibleInterface(theme.rows[0]);
    // Toggling the row that is already checked is the harder case: a plain checkable button would
    // switch itself off, whereas this row runs its action and stays checked.
    selected->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(theme.chosen, 0);
    EXPECT_TRUE(theme.rows[0]->isChecked());
}

TEST(MacSettingsComponentsTest, TheIndicatorIsAFilledAccentDotOrAThinRing)
{
    ThemePage theme;
    theme.page->resize(600, 500);
    theme.page->show();
    QCoreApplication::processEvents();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        // The override changes the colours of the whole process, and the events are processed next
        // so that the rows have taken them on before they are grabbed.
        Appearance::shared().setOverride(dark);
        QCoreApplication::processEvents();
        const QImage selected = theme.rows[0]->grab().toImage();
        const QImage unselected = theme.rows[1]->grab().toImage();
        // Measured on the selected row but used for both pictures, which works because the two
        // rows place their indicator alike. Using widget coordinates as pixel positions also
        // assumes a device pixel ratio of 1.
        const QRect box = theme.rows[0]->indicatorRect();
        const QPoint centre = box.center();
        EXPECT_EQ(selected.pixelColor(centre), QColor(Qt::white)) << "the white dot";
        // Five pixels right of the centre lies outside the white dot but still inside the accent
        // circle.
        EXPECT_EQ(selected.pixelColor(centre + QPoint(5, 0)).rgb(), Palette::accent().rgb()) << "the filled circle";
        // The row's own background, sampled near its right edge and away from the indicator,
        // serves as the reference for the clear inside and the visible ring.
        const QColor behind = unselected.pixelColor(unselected.width() - 2, centre.y());
        EXPECT_EQ(unselected.pixelColor(centre), behind) << "a ring only: clear inside";
        EXPECT_NE(unselected.pixelColor(box.left(), centre.y()), behind) << "the ring";
        test::saveScreenshot(*theme.page, dark ? QStringLiteral("settings-components-dark")
                                               : QStringLiteral("settings-components-light"));
    }
    // The override is shared by the process, so it is handed back for the tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacSettingsComponentsTest, ALongValueKeepsTheLabelLeadingAndTheValueTrailing)
{
    // Two hundred characters cannot fit in a row 300 wide, so one of the two labels has to give
    // way, and it must be the value.
    MacSettingsRow row(QStringLiteral("Location"), QString(200, QLatin1Char('x')));
    row.resize(300, 40);
    row.show();
    QCoreApplication::processEvents();
    auto* label = row.findChild<QLabel*>(QStringLiteral("settings.row.label"));
    auto* value = row.findChild<QLabel*>(QStringLiteral("settings.row.value"));
    EXPECT_EQ(label->geometry().left(), 0);
    EXPECT_EQ(label->width(), label->sizeHint().width()) << "the label is not squeezed";
    // QRect::right() is the last pixel inside, so in a row 300 wide the value ends at 299.
    EXPECT_EQ(value->geometry().right(), row.width() - 1);
    EXPECT_GT(value->geometry().left(), label->geometry().right());
}

} // namespace
} // namespace keldra
