/*
 * Renders the Thread header, made of toolbar, title block and transcript row, into one picture for
 * light and one for dark. Each pass sets the appearance, builds a fresh page with fixed sample
 * data, sizes it to its content and takes the screenshot. The test only checks that the picture
 * isn't blank; judging the look is left to a person. The appearance override is shared by the
 * whole process and is cleared at the end.
 */
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "threads/views/ThreadTitleRow.h"
#include "threads/views/ThreadToolbar.h"
#include "threads/views/ThreadTranscriptLinkRow.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

ThreadTitleRowState::Transcript transcript()
{
    APIFileMetadata file;
    file.file_name = QStringLiteral("mem-1.txt");
    return {APIThreadNode{"n1", std::nullopt, "transcript", APIThreadNodeMetadata(file)}, "mem-1"};
}

ThreadTitleRow::Fields titleFields(Timestamp now)
{
    ThreadTitleRow::Fields fields;
    // In Qt button text a single & marks a shortcut letter and isn't drawn, so this title shows
    // whether the ampersand survives in the row.
    fields.title = QStringLiteral("Budget review for Q3 & hiring plan");
    fields.placement = ThreadDetailViewModel::Placement::action;
    fields.memoryCount = 3;
    // Counted back from the given time, and the row gets the same clock, so the Thread is 20 days
    // old on every run.
    fields.createdAt = now - std::chrono::hours(24 * 20);
    fields.nextMeeting = ThreadNextMeeting{"s", "e", "google", "primary", "Budget review", "2025-06-16T15:00:00Z",
                                           std::nullopt, QStringLiteral("https://calendar.google.com/e")};
    fields.nextStep = QStringLiteral("Present the budget review slides.");
    return fields;
}

// The toolbar over the title block and the transcript row, in light and dark, for a look.
TEST(ThreadHeaderScreenshotTest, LightAndDark)
{
    test::TestClock clock;
    for (const bool dark : {false, true}) {
        // Set before the palette is read and the widgets are built, so that both can pick up the
        // mode of this pass.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette colours = page.palette();
        colours.setColor(QPalette::Window, Palette::panelBackground());
        page.setPalette(colours);
        // The page owns the layout and the widgets below, so they are all deleted with it at the
        // end of each pass.
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 16);
        ThreadToolbar::Fields toolbar;
        toolbar.hasResponse = true;
        toolbar.placement = ThreadDetailViewModel::Placement::other;
        toolbar.isFavorite = true;
        // One neighbour is absent and the other present, which puts both cases into the same
        // picture.
        toolbar.neighbours = {std::nullopt, QStringLiteral("thr-2")};
        toolbar.thumbs = ThreadToolbar::Thumbs{SuccessSignalDirection::up, {}};
        // The screen's toolbar row pads the toolbar.
        auto* bar = new ThreadToolbar(toolbar, {}, &page);
        bar->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(bar);
        auto* title = new ThreadTitleRow(titleFields(clock.now()), {}, clock, &page);
        title->setContentsMargins(16, 8, 16, 0);
        layout->addWidget(title);
        auto* links = new ThreadTranscriptLinkRow(transcript(), {}, &page);
        links->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(links);
        // The height comes from the size hint, so this must follow the last addWidget or the later
        // rows would not be counted.
        page.resize(900, page.sizeHint().height());
        const QImage image = test::takeScreenshot(page, dark ? "thread-header-dark" : "thread-header-light");
        EXPECT_FALSE(test::isBlank(image));
    }
    // Without this, later tests in the same process would still run in dark, the last mode set.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
