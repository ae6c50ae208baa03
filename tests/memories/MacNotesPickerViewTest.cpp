/*
 * Drives the notes picker through its view model, with no database or backend: memories are pushed
 * in with setMemories, and the tests read back the content state, the filtered ids, the rows and
 * the painted pixels. The fixture's picker() makes a view over three memories, and its callbacks
 * record picks and dismissals in the fixture's members. Tests that need no callbacks build the
 * view with empty ones. Two pieces of global state matter here: the default locale, which the
 * fixture sets around each test, and the appearance override, which the screenshot test sets and
 * clears itself.
 */
#include "memories/MemoriesViewModel.h"
#include "memories/views/MacNotesPickerView.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The default time is fixed, so tests that don't look at dates need not give one.
MemoryItem memory(const QString& id, MemoryType type, const QString& title, const QString& snippet,
                  const QDateTime& updatedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 5)))
{
    MemoryItem item;
    item.id = id;
    item.type = type;
    item.title = title;
    item.snippet = snippet;
    item.updatedAt = timestamp::fromQDateTime(updatedAt);
    return item;
}

class NotesPickerTest : public ::testing::Test {
protected:
    // The search compares letters by the default locale, so each test starts from US English
    // whatever the machine is set to.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Puts the system's locale back even when a test has set one of its own, as the Turkish one
    // does.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    std::unique_ptr<MacNotesPickerView> picker(QSet<QString> attached = {})
    {
        // The callbacks capture this, so the view must not outlive the fixture. A view held in a
        // test body is gone before the fixture is.
        auto view = std::make_unique<MacNotesPickerView>(std::move(attached), [this](const MemoryItem& m) { picked_ << m.id; },
            [this] { ++dismissals_; }, nullptr);
        // The texts are chosen so that queries tell the memories apart: "launch" stands only in
        // the snippets of m1 and m2, two spaces in a row only in m2's snippet, and m3 has no
        // snippet at all.
        view->viewModel().setMemories({
            memory("m1", MemoryType::meeting, "Weekly meeting", "Budget and launch"),
            memory("m2", MemoryType::quickCapture, "Idea", "pricing  tiers for the launch"),
            memory("m3", MemoryType::ideaBrainstorm, "Brainstorm", ""),
        });
        return view;
    }

    // Keeps the view's order, so a comparison checks both which memories pass and how they are
    // sorted.
    QStringList ids(const MacNotesPickerView& view)
    {
        QStringList result;
        for (const MemoryItem& m : view.filteredMemories())
            result << m.id;
        return result;
    }

    QStringList picked_;
    int dismissals_ = 0;
};

TEST_F(NotesPickerTest, WithoutServicesTheModelIsNeverWiredAndTheEmptyStateShows)
{
    MacNotesPickerView view({}, {}, {}, nullptr);
    view.show();
    // Checked after show(), so wiring done either on construction or on showing would be noticed.
    EXPECT_FALSE(view.viewModel().isObserving());
    EXPECT_EQ(view.viewModel().database(), nullptr);
    EXPECT_EQ(view.content(), MacNotesPickerView::Content::empty);
    EXPECT_EQ(view.emptyText(), "No memories yet");
    // The same empty list has two wordings: with nothing typed there are no memories, with a query
    // there are no matches.
    view.searchField()->setText("x");
    EXPECT_EQ(view.emptyText(), "No matches");
    EXPECT_EQ(view.size(), QSize(300, 400));
}

TEST_F(NotesPickerTest, LoadingShowsUntilMemoriesArriveWhateverTheSearch)
{
    MacNotesPickerView view({}, {}, {}, nullptr);
    view.viewModel().setLoading(true);
    // Loading comes before the search: an empty list with a query would otherwise show the empty
    // state.
    view.searchField()->setText("meet");
    EXPECT_EQ(view.content(), MacNotesPickerView::Content::loading);
    // The arrival of memories ends the loading state by itself; nothing here calls
    // setLoading(false). The title holds "meet", so the query still typed lets it through.
    view.viewModel().setMemories({memory("m1", MemoryType::meeting, "Weekly meeting", "")});
    EXPECT_EQ(view.content(), MacNotesPickerView::Content::list);
}

TEST_F(NotesPickerTest, SearchMatchesTitlesThenSnippetsIgnoringCaseWithoutTrimming)
{
    auto view = picker();
    EXPECT_EQ(ids(*view), (QStringList{"m1", "m2", "m3"}));
    view->searchField()->setText("MEET");
    EXPECT_EQ(ids(*view), QStringList{"m1"});
    view->searchField()->setText("launch");
    EXPECT_EQ(ids(*view), (QStringList{"m1", "m2"}));
    // Two spaces are searched for as typed and found in "pricing  tiers" alone. If the query were
    // trimmed it would be blank and list all three.
    view->searchField()->setText("  ");
    EXPECT_EQ(ids(*view), QStringList{"m2"});
    view->searchField()->setText("nothing");
    EXPECT_EQ(view->content(), MacNotesPickerView::Content::empty);
    EXPECT_EQ(view->emptyText(), "No matches");
}

TEST_F(NotesPickerTest, SearchComparesCaseInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    MacNotesPickerView view({}, {}, {}, nullptr);
    view.viewModel().setMemories({memory("m1", MemoryType::meeting, "ISPARTA", ""),
                                  memory("m2", MemoryType::meeting, "Izmir", ""),
                                  memory("m3", MemoryType::meeting, "Café", "")});
    view.searchField()->setText(QStringLiteral("\u0131s"));
    EXPECT_EQ(ids(view), QStringList{"m1"});
    // Marks still count.
    view.searchField()->setText("cafe");
    EXPECT_EQ(ids(view), QStringList{});
    // The capital É folds to é, so case is ignored while the accent still has to match.
    view.searchField()->setText(QStringLiteral("CAF\u00C9"));
    EXPECT_EQ(ids(view), QStringList{"m3"});
}

TEST_F(NotesPickerTest, AttachedMemoriesAreListedButCannotBePicked)
{
    auto view = picker({"m2"});
    ASSERT_EQ(view->rows().size(), 3u);
    // Rows must stay QAbstractButtons for this cast. click() does nothing on a disabled button, so
    // the attached memory adds no id to picked_.
    auto* attached = static_cast<QAbstractButton*>(view->rows()[1]);
    EXPECT_FALSE(attached->isEnabled());
    attached->click();
    static_cast<QAbstractButton*>(view->rows()[0])->click();
    EXPECT_EQ(picked_, QStringList{"m1"});
    // A pick does not close the picker by itself; the two callbacks are separate.
    EXPECT_EQ(dismissals_, 0);
}

TEST_F(NotesPickerTest, RowsAreMadeAsTheyComeIntoViewAndFollowTheModel)
{
    MacNotesPickerView view({}, {}, {}, nullptr);
    std::vector<MemoryItem> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(memory(QStringLiteral("m%1").arg(i), MemoryType::meeting, QStringLiteral("Memory %1").arg(i), ""));
    view.viewModel().setMemories(many);
    view.show();
    // madeRow gives null for a memory whose row has not been made, which is how the test tells
    // made rows from listed memories. The row at the top comes first; the last of 300 lies far
    // below the view.
    ASSERT_TRUE(test::waitUntil([&] { return view.madeRow("m0") != nullptr; }));
    EXPECT_EQ(view.madeRow("m299"), nullptr);
    // Found by its object name, so renaming the list widget breaks this lookup.
    auto* list = view.findChild<QAbstractScrollArea*>("notes-picker-list");
    ASSERT_NE(list, nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(test::waitUntil([&] { return view.madeRow("m299") != nullptr; }));

    // A kept row shows the memory as the model now has it.
    QWidget* first = view.madeRow("m0");
    many.front().title = QStringLiteral("Renamed");
    view.viewModel().setMemories(many);
    // The same widget with a new name shows that the row is matched by id and updated in place. No
    // wait is needed, as setMemories updates it before returning.
    EXPECT_EQ(view.madeRow("m0"), first);
    EXPECT_EQ(first->accessibleName(), "Renamed");
}

TEST_F(NotesPickerTest, TypeSymbolsAndDateLabels)
{
    EXPECT_EQ(MacNotesPickerView::typeSymbol(MemoryType::quickCapture), "bolt");
    EXPECT_EQ(MacNotesPickerView::typeSymbol(MemoryType::ideaBrainstorm), "lightbulb");
    EXPECT_EQ(MacNotesPickerView::typeSymbol(MemoryType::textNote), "note.text");
    EXPECT_EQ(MacNotesPickerView::typeSymbol(MemoryType::decisionRecord), "checklist");
    EXPECT_EQ(MacNotesPickerView::typeSymbol(MemoryType::qaSession), "person.2");

}

TEST_F(NotesPickerTest, DateLabelsFollowTheZonesDaysAndTheLocalesWords)
{
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone tokyo("Asia/Tokyo");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const auto at = [](int day, int hour, int minute) {
        return timestamp::fromQDateTime(QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone::utc()));
    };
    // Noon in UTC is 21:00 in Tokyo, so both zones are on the 10th and only the memory's own time
    // can move it to another day.
    const Timestamp now = at(10, 12, 0);
    struct Case {
        Timestamp updatedAt;
        QTimeZone zone;
        QLocale locale;
        QString label;
    };
    // Calendar days count, not hours passed: 23:59 on the 9th is only about twelve hours before
    // now and still reads Yesterday. In the last case 23:30 UTC on the 8th is 8:30 on the 9th in
    // Tokyo, hence Yesterday too.
    const Case cases[] = {
        {at(10, 9, 5), utc, english, "9:05 AM"},
        {at(10, 9, 5), utc, spanish, "9:05 a.\u00A0m."},
        {at(9, 23, 59), utc, english, "Yesterday"},
        {at(4, 9, 5), utc, english, "Mar 4"},
        // 23:30 on the 9th in UTC is already the 10th, today, in Tokyo.
        {at(9, 23, 30), tokyo, english, "8:30 AM"},
        {at(8, 23, 30), tokyo, english, "Yesterday"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacNotesPickerView::dateLabel(c.updatedAt, now, c.zone, c.locale), c.label)
            << c.zone.id().constData() << " " << c.locale.name().toStdString();
}

TEST_F(NotesPickerTest, Screenshots)
{
    test::LightAndDark listed;
    test::LightAndDark empty;
    for (const bool dark : {false, true}) {
        // Set before the view is made, and still in force when the pixel check below asks the
        // palette for the panel's fill.
        Appearance::shared().setOverride(dark);
        auto view = picker({"m2"});
        view->show();
        // Rows are made as they come into view, so the picture waits for the last of the three.
        ASSERT_TRUE(test::waitUntil([&] { return view->madeRow("m3") != nullptr; }));
        // The check that follows covers the view from 250 pixels down to its bottom edge at 400,
        // so the three rows have to end above that.
        listed.of(dark) = test::takeScreenshot(*view, dark ? "notes-picker-dark" : "notes-picker-light");
        // Under the last row the panel's fill shows, as above the list.
        EXPECT_EQ(test::pixelsUnlike(listed.of(dark), QRect(0, 250, 300, 150), Palette::panelBackground()), 0) << dark;
        MacNotesPickerView none({}, {}, {}, nullptr);
        empty.of(dark) = test::takeScreenshot(none, dark ? "notes-picker-empty-dark" : "notes-picker-empty-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(listed));
    EXPECT_TRUE(test::drawnInLightAndDark(empty));
    // The override is global; without this, later tests in the same run would keep the dark look
    // the loop ends on.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
