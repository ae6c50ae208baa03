/*
 * Draws the compose sheet, its page of other actions and a Thread card in both appearances, and
 * fails if a picture comes out blank. The model is loaded once from a fixed reply and serves both
 * rounds, while the widgets are built anew after each switch of appearance. The shared override is
 * reset at the end.
 */
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "threads/views/ThreadCardShell.h"
#include "threads/views/ThreadComposeSheet.h"
#include "threads/views/ThreadOtherActionsView.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

class SampleFetcher : public ThreadDetailFetching {
public:
    // Answers at once and without a backend, under the id it was asked for, so the pictures show
    // the same content on each run.
    QCoro::Task<ThreadDetailResponse> threadDetail(QString id, QObject*) override
    {
        ThreadDetailResponse reply;
        reply.id = id;
        reply.listSection = ThreadListSection::action;
        reply.userStatusNote = QStringLiteral("Send Ana the Q3 numbers");
        APIRecommendedAction first;
        first.id = QStringLiteral("a");
        first.title = QStringLiteral("Draft a reply with the numbers");
        APIRecommendedAction second;
        second.id = QStringLiteral("b");
        second.title = QStringLiteral("Ask finance for the forecast");
        // This role sets the second action apart from the first, which has none.
        second.role = QStringLiteral("alternative");
        reply.recommendedActions = {first, second};
        co_return reply;
    }
};

// Lets Qt fill the widget with the panel colour behind its content. The colour is copied into the
// palette at the time of the call, so this has to run after the appearance is set; a later switch
// would not reach it.
void paintBackground(QWidget& widget)
{
    widget.setAutoFillBackground(true);
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, Palette::panelBackground());
    widget.setPalette(colours);
}

// The action sheet, its other-actions page and a Thread card, in light and dark, for a look.
TEST(ThreadComposeScreenshotTest, LightAndDark)
{
    ThreadDetailViewModel model(QStringLiteral("thr-1"), {QStringLiteral("Q3 budget review")},
                                std::make_shared<SampleFetcher>());
    // Finished before the loop, because the sheet and the suggestion list are both made from the
    // loaded model.
    test::runTask(model.load(true));
    for (const bool dark : {false, true}) {
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Appearance::shared().setOverride(dark);

        ThreadComposeSheet sheet(model, {});
        paintBackground(sheet);
        // The smallest allowed size, where crowding or cut-off text would show first.
        sheet.resize(ThreadComposeSheet::minimumWidth, ThreadComposeSheet::minimumHeight);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(sheet, QStringLiteral("thread-compose-sheet-") + appearance)));

        ThreadOtherActionsView other(ThreadComposeSheet::suggestionList(model), {});
        paintBackground(other);
        // Filled in, so the picture shows the field with typed text and not in its empty state.
        other.findChild<QPlainTextEdit*>("thread-compose-custom-field")->setPlainText(QStringLiteral("Book a room"));
        other.resize(ThreadComposeSheet::minimumWidth, 400);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(other, QStringLiteral("thread-other-actions-") + appearance)));

        ThreadCardShell::Content content;
        content.iconName = QStringLiteral("envelope");
        content.iconColor = Color(QColor(40, 120, 200));
        content.title = QStringLiteral("Q3 **budget** review");
        content.summary = QStringLiteral("Ana needs the numbers before Thursday's meeting with finance.");
        content.chip = QStringLiteral("Action owed");
        // Two drafts beside one email puts the plural and the singular form into one picture.
        content.draftCount = 2;
        content.newEmailCount = 1;
        content.timestamp = QStringLiteral("3:45 PM");
        content.isStarred = true;
        content.isUnread = true;
        QWidget page;
        paintBackground(page);
        // Placed on a painted page, so that the background shows around the card's rounded
        // corners.
        auto* card = new ThreadCardShell(content, {}, &page);
        // A margin of 16 on each side: 16 + 420 + 16 gives the page width of 452, and the height
        // likewise grows by 32.
        card->setGeometry(16, 16, 420, card->sizeHint().height());
        page.resize(452, card->height() + 32);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(page, QStringLiteral("thread-card-") + appearance)));
    }
    // Without this reset the dark override of the last round would carry over into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
