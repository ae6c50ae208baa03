/*
 * Drives an editable title through its popover: what a commit saves, what cancelling restores, how
 * renames queue while a save runs, and where a click opens it. Saves are coroutines. For the queue
 * test they are held on timers, so the test decides when each one ends and can commit further
 * titles in between.
 */
#include "ui/EditableTitlePopover.h"

#include "support/MouseEvents.h"
#include "support/RunTask.h"

#include <sandcell/NextTimeout.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace keldra;
using keldra::test::waitUntil;

namespace {

// A save that holds until the test lets it end, so that the next commits arrive while it runs.
struct HeldSaves {
    std::vector<QString> started;
    // Filled together with `started` before the save suspends, so one index names a title and the
    // timer that holds it.
    std::vector<std::shared_ptr<QTimer>> gates;

    EditableTitlePopover::Save save()
    {
        // Refers to this object, which must therefore outlive the popover that was given the save.
        return [this](QString title) -> QCoro::Task<void> {
            started.push_back(title);
            auto gate = std::make_shared<QTimer>();
            gate->setSingleShot(true);
            gates.push_back(gate);
            // The timer has not been started, so the save stays suspended here until
            // releaseNext(); the coroutine's own pointer keeps the timer alive meanwhile.
            co_await sandcell::NextTimeout(gate.get());
        };
    }

    void releaseNext(std::size_t index)
    {
        // Fires on a later turn of the event loop, so the save has not ended when this returns. An
        // index whose save has not started throws.
        gates.at(index)->start(0);
    }
};

void rename(EditableTitlePopover& title, const QString& text)
{
    title.beginEditing();
    title.field()->setText(text);
    title.commit();
}

} // namespace

TEST(EditableTitlePopoverTest, CommitSavesTheTrimmedTitleOnlyWhenItChanged)
{
    std::vector<QString> saved;
    EditableTitlePopover title("Budget", "Untitled", [&](QString text) -> QCoro::Task<void> {
        saved.push_back(text);
        co_return;
    });
    struct Case {
        const char* typed;
        const char* saved;
    };
    // A null `saved` means that no save is expected. " \n Budget\t" trims to the present title and
    // the blank texts trim to nothing, so none of them is sent.
    for (const Case& c : {Case{" \n Budget\t", nullptr}, Case{"", nullptr}, Case{"  \n ", nullptr},
                          Case{"  Budget 2026 \n", "Budget 2026"}}) {
        saved.clear();
        rename(title, c.typed);
        EXPECT_FALSE(title.isEditing()) << c.typed;
        EXPECT_EQ(saved, c.saved ? std::vector<QString>{c.saved} : std::vector<QString>{}) << c.typed;
    }
}

TEST(EditableTitlePopoverTest, CancelRestoresTheFieldAndTheNextOpeningCopiesTheNewTitle)
{
    EditableTitlePopover title("Budget", "Untitled", {});
    title.beginEditing();
    title.field()->setText("Half typed");
    title.cancelEditing();
    EXPECT_FALSE(title.isEditing());
    EXPECT_EQ(title.editedTitle(), "Budget");

    title.setTitle("Budget 2026");
    title.beginEditing();
    EXPECT_EQ(title.editedTitle(), "Budget 2026");
}

TEST(EditableTitlePopoverTest, QuickRenamesRunInOrderAndOnlyTheNewestWaits)
{
    HeldSaves saves;
    EditableTitlePopover title("Budget", "Untitled", saves.save());
    rename(title, "First");
    rename(title, "Second");
    rename(title, "Third");
    // First is running and held; Second waited behind it until Third took its place.
    EXPECT_EQ(saves.started, std::vector<QString>{"First"}) << "nothing overtakes the running save";

    saves.releaseNext(0);
    waitUntil([&] { return saves.started.size() == 2; });
    EXPECT_EQ(saves.started, (std::vector<QString>{"First", "Third"})) << "the replaced title is never sent";

    saves.releaseNext(1);
    // The released timer still needs the event loop, so Fourth is committed while Third's save is
    // running and must wait for it.
    rename(title, "Fourth");
    EXPECT_TRUE(waitUntil([&] { return saves.started.size() == 3; }));
    EXPECT_EQ(saves.started.back(), "Fourth");
}

// A row may give the title more width than its text; a click in that free space is not on the title.
TEST(EditableTitlePopoverTest, OnlyAClickOnTheTextOpensThePopover)
{
    EditableTitlePopover title("Budget", "Untitled", {});
    title.resize(900, title.sizeHint().height());
    title.show();
    const auto* label = title.findChild<QLabel*>(QStringLiteral("editable-title"));
    // The label may be wider than its text, so the text's end is measured from the font and not
    // taken from the label's geometry.
    const int textEnd = label->x() + QFontMetrics(label->font()).horizontalAdvance(title.title());
    // Makes sure that the probe 30 points past the text still falls inside the widget.
    ASSERT_LT(textEnd + 40, title.width());
    const int middle = label->geometry().center().y();
    struct Case {
        const char* where;
        QPoint at;
        bool opens;
    };
    for (const Case& c : {Case{"just past the text", {textEnd + 30, middle}, false},
                          Case{"at the far end", {title.width() - 4, middle}, false},
                          Case{"on the text", {textEnd / 2, middle}, true}}) {
        test::click(title, c.at);
        EXPECT_EQ(title.isEditing(), c.opens) << c.where;
        // Closes the popover, so that the next click starts from a title not being edited.
        title.cancelEditing();
    }

    // A right-to-left title is drawn at the trailing edge, and is clicked there.
    EditableTitlePopover hebrew(QString::fromUtf8("\u05ea\u05e7\u05e6\u05d9\u05d1"), "Untitled", {});
    hebrew.resize(900, hebrew.sizeHint().height());
    hebrew.show();
    const auto* drawn = hebrew.findChild<QLabel*>(QStringLiteral("editable-title"));
    const int width = QFontMetrics(drawn->font()).horizontalAdvance(hebrew.title());
    // Here the text ends at the label's right edge, so its middle lies half its width to the left
    // of that.
    const int right = drawn->geometry().right();
    for (const Case& c : {Case{"at the leading edge", {drawn->x() + 4, middle}, false},
                          Case{"on the text", {right - width / 2, middle}, true}}) {
        test::click(hebrew, c.at);
        EXPECT_EQ(hebrew.isEditing(), c.opens) << c.where;
        hebrew.cancelEditing();
    }
}
