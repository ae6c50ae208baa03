/*
 * Builds the widgets that show a thread's linked work, updates and notices from hand-made data,
 * then checks them through what they expose: child widgets found by object name, label text,
 * geometry and sampled pixels. The object names and the exact English wording are therefore part
 * of what the views must keep. Callbacks passed to the constructors record presses in local
 * variables, so each test can tell which item or button was reached. The fade test follows one
 * overlay through a fixed sequence of states, where each step starts from the state the last one
 * left. The last test lays the pieces out on one page and saves a picture of it.
 */
#include "support/MidRun.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "threads/views/ThreadReportedNoticeView.h"
#include "threads/views/ThreadWorkDropOverlay.h"
#include "threads/views/ThreadWorkItemCard.h"
#include "threads/views/ThreadWorkNoticeBanner.h"
#include "threads/views/ThreadWorkSection.h"
#include "threads/views/ThreadWorkSectionHeader.h"
#include "threads/views/ThreadWorkSnapshotRow.h"
#include "threads/views/ThreadWorkUpdateRow.h"
#include "threads/views/TintedCard.h"
#include "ui/Palette.h"
#include "ui/MotionPreference.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLocale>
#include <QProgressBar>
#include <QTimeZone>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace keldra;

namespace {

// Ids count up from the order of the titles, so the first is "work-1" and the second "work-2".
// Fields not named here keep their defaults. Two calls with the same titles give the same content
// in separate objects, which the reload check in the section test relies on.
APIThreadWork work(std::initializer_list<const char*> titles)
{
    APIThreadWork made;
    int index = 0;
    for (const char* title : titles)
        made.linked.push_back({.id = QStringLiteral("work-%1").arg(++index), .title = QString::fromUtf8(title)});
    return made;
}

TEST(ThreadWorkSectionTest, ListsLinkedWorkAndUnlinksTheChosenItem)
{
    // Ids are collected in a vector rather than counted, so the final comparison catches a wrong
    // item as well as a callback that runs twice.
    std::vector<QString> unlinked;
    ThreadWorkSection section(new ThreadWorkSectionHeader, [&](const auto& item) { unlinked.push_back(item.id); });
    EXPECT_TRUE(section.isHidden());

    section.setWork(work({"add-search", "<b>Launch</b> & plan"}));
    EXPECT_FALSE(section.isHidden());
    EXPECT_EQ(section.findChild<QLabel*>(QStringLiteral("thread-work-caption"))->text(),
              QStringLiteral("From your files, not something said in a meeting or an email."));
    const auto titles = section.findChildren<QLabel*>(QStringLiteral("thread-work-item-title"));
    // ASSERT rather than EXPECT because titles[1] is read next; with fewer labels the test must
    // stop instead of indexing past the end.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1]->text(), QStringLiteral("<b>Launch</b> & plan"));
    // With plain text the tags in a title stay visible characters; a label left to detect rich
    // text would draw "Launch" in bold and lose the tags.
    EXPECT_EQ(titles[1]->textFormat(), Qt::PlainText);

    // Each card's context menu holds the one destructive entry; an identical reload keeps the cards
    // the user may be pointing at.
    const auto cards = section.findChildren<ThreadWorkItemCard*>(QStringLiteral("thread-work-item"));
    ASSERT_EQ(cards.size(), 2);
    for (const ThreadWorkItemCard* card : cards) {
        EXPECT_EQ(card->contextMenuPolicy(), Qt::CustomContextMenu);
        ASSERT_EQ(card->actions().size(), 1);
        EXPECT_EQ(card->actions().front()->objectName(), QStringLiteral("thread-work-unlink"));
        EXPECT_EQ(card->actions().front()->text(), QStringLiteral("Unlink from Thread"));
    }
    // A fresh object with equal content goes in. The lists compared next hold pointers, so
    // equality means the same card widgets in the same order, not new cards that look alike.
    section.setWork(work({"add-search", "<b>Launch</b> & plan"}));
    EXPECT_EQ(section.findChildren<ThreadWorkItemCard*>(QStringLiteral("thread-work-item")), cards);
    // Triggering the action directly avoids opening a menu, which would wait for input. The
    // pointer was taken before the reload, so it is usable because the cards were kept.
    cards[1]->actions().front()->trigger();
    EXPECT_EQ(unlinked, std::vector<QString>{QStringLiteral("work-2")});

    // The linked list is empty in this value, so the section must hide again even though it was
    // showing two cards a moment ago.
    section.setWork(APIThreadWork{.snapshots = {{.id = QStringLiteral("s1"), .title = QStringLiteral("Shipped")}}});
    EXPECT_TRUE(section.isHidden()) << "snapshots alone show nothing";
}

TEST(ThreadWorkSectionTest, WithoutUnlinkingTheCardsHaveNoMenu)
{
    // Passing {} for the callback is what turns unlinking off: the card then has no action and
    // keeps a menu policy other than the custom one.
    ThreadWorkSection section(new ThreadWorkSectionHeader, {});
    section.setWork(work({"add-search"}));
    const auto* card = section.findChild<ThreadWorkItemCard*>(QStringLiteral("thread-work-item"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->actions().isEmpty());
    EXPECT_NE(card->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(ThreadWorkItemCardTest, ShowsProgressKindAndWhereTheWorkWasSeen)
{
    using namespace std::chrono;
    // 15:00 UTC on 3 March. The detail line below is asked for in UTC and US English, so "Mar 3"
    // comes out the same whatever zone or language the machine uses.
    const Timestamp march3{sys_days{year{2026} / 3 / 3} + hours(15)};
    const APIThreadWork::Action advances{QStringLiteral("a1"), QStringLiteral("Ship search")};
    const APIThreadWork::Device laptop{QStringLiteral("Dana's laptop"), march3};
    // An empty `bar` means the card must have no progress bar at all, which differs from a bar
    // standing at 0.
    struct Case {
        const char* name;
        APIThreadWork::Linked item;
        QString progress;
        std::optional<double> bar;
        QString detail;
    };
    // Text and bar follow different rules. 3 of 5 gives 0.6, but 7 of 5 keeps its true count in
    // the text while the bar stops at 1.0. A total of 0 gives no bar, since there is nothing to
    // divide by, and finished work fills the bar although 1 of 5 would be 0.2. Source names match
    // by case: "checklist" becomes "Checklist", while "Checklist" falls back to "Work". With two
    // devices, the dated one is named and "Desk" is left out.
    const Case cases[] = {
        {"counted", {.source = QStringLiteral("checklist"), .done = 3, .total = 5}, QStringLiteral("3 of 5 tasks"),
         0.6, QStringLiteral("Checklist")},
        {"more done than planned", {.done = 7, .total = 5}, QStringLiteral("7 of 5 tasks"), 1.0,
         QStringLiteral("Work")},
        {"nothing planned", {.done = 2, .total = 0}, QStringLiteral("2 of 0 tasks"), std::nullopt,
         QStringLiteral("Work")},
        {"uncounted", {.done = 2}, QStringLiteral("In progress"), std::nullopt, QStringLiteral("Work")},
        {"finished", {.done = 1, .total = 5, .isFinished = true}, QStringLiteral("Finished"), 1.0,
         QStringLiteral("Work")},
        {"a change advancing an action, seen on a device",
         {.source = QStringLiteral("openspec"), .action = advances, .devices = {laptop, {QStringLiteral("Desk")}}},
         QStringLiteral("In progress"), std::nullopt,
         QStringLiteral("OpenSpec change · Advances Ship search · Seen on Dana's laptop, Mar 3")},
        {"seen without a date", {.source = QStringLiteral("Checklist"), .devices = {{QStringLiteral("Desk")}}},
         QStringLiteral("In progress"), std::nullopt, QStringLiteral("Work · Seen on Desk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorkItemCard card(c.item);
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("thread-work-item-progress"))->text(), c.progress);
        // Exact comparison works here because 3.0 / 5 rounds to the same double as the literal
        // 0.6, and the other values are whole.
        EXPECT_EQ(ThreadWorkItemCard::progressValue(c.item), c.bar);
        auto* bar = card.findChild<QProgressBar*>(QStringLiteral("thread-work-item-bar"));
        EXPECT_EQ(bar != nullptr, c.bar.has_value());
        // The check above does not stop the test on a mismatch, so both sides are tested before
        // either is dereferenced. The bar counts in whole steps, so its value is divided by its
        // maximum; the tiny tolerance means its range must be able to express 0.6 exactly.
        if (bar && c.bar)
            EXPECT_NEAR(double(bar->value()) / bar->maximum(), *c.bar, 1e-9);
        EXPECT_EQ(ThreadWorkItemCard::detailLine(c.item, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)),
                  c.detail);
        // This holds for the finished case too: isFinished alone does not bring up the closing
        // note.
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("thread-work-item-done")), nullptr);
    }

    // looksDone is set without isFinished, which shows that this flag by itself adds the note.
    ThreadWorkItemCard done(APIThreadWork::Linked{.looksDone = true});
    EXPECT_EQ(done.findChild<QLabel*>(QStringLiteral("thread-work-item-done"))->text(),
              QStringLiteral("This work is finished. Mark what it was for as done on the web or in the desktop app."));
}

TEST(ThreadWorkUpdateRowTest, NamesTheHostTheKindAndTheReportedMove)
{
    // `reported` and `link` say whether the optional child exists. A row without one must not
    // create it, so a hidden label or button would fail.
    struct Case {
        const char* name;
        APIThreadWorkUpdate update;
        QString title;
        QString badge;
        bool reported;
        bool link;
    };
    const Case cases[] = {
        {"the command-line tool's move", {.kind = APIThreadWorkUpdate::Kind::action, .isOthersMove = true,
                                          .text = QStringLiteral("Sent it"), .host = APIThreadWorkUpdate::Host::cli},
         QStringLiteral("Your update via the Keldra CLI"), QStringLiteral("Done"), true, false},
        {"an assistant's result with a link",
         {.kind = APIThreadWorkUpdate::Kind::outcome, .text = QStringLiteral("Merged"),
          .artifactURL = QUrl(QStringLiteral("https://example.com/pr/1")), .host = APIThreadWorkUpdate::Host::other},
         QStringLiteral("Your update via an assistant"), QStringLiteral("Result"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadWorkUpdateRow row(c.update);
        EXPECT_EQ(row.objectName(), QStringLiteral("thread-work-update"));
        EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("work-update-title"))->text(), c.title);
        EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("work-update-kind"))->text(), c.badge);
        EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("work-update-text"))->text(), c.update.text);
        const auto* reported = row.findChild<QLabel*>(QStringLiteral("thread-work-update-reported"));
        EXPECT_EQ(reported != nullptr, c.reported);
        if (reported)
            EXPECT_EQ(reported->text(), QStringLiteral("Someone else's move, as you reported it"));
        const auto* link = row.findChild<QPushButton*>(QStringLiteral("thread-work-update-link"));
        EXPECT_EQ(link != nullptr, c.link);
        if (link)
            EXPECT_EQ(link->text(), QStringLiteral("Open link"));
    }
}

TEST(ThreadReportedNoticeViewTest, MarksTheMoveProvisionalAndHoldsThePutBackWhileItRuns)
{
    int pressed = 0;
    // The second argument starts the notice in its working state, so the button is disabled until
    // setIsWorking(false). A click() on a disabled button does nothing, hence the order below.
    ThreadReportedNoticeView notice(QStringLiteral("Sent the figures"), true, [&] { ++pressed; });
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("thread-reported-provisional"))->text(),
              QStringLiteral("Provisional"));
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("thread-reported-explanation"))->text(),
              ThreadReportedNoticeView::explanation);
    auto* stillOwed = notice.findChild<QPushButton*>(QStringLiteral("thread-still-owed"));
    EXPECT_FALSE(stillOwed->isEnabled());
    notice.setIsWorking(false);
    stillOwed->click();
    EXPECT_EQ(pressed, 1);

    // The badge follows the note's words; a note too long for the row wraps beside it.
    const auto* note = notice.findChild<QLabel*>(QStringLiteral("thread-reported-note"));
    const auto* badge = notice.findChild<QLabel*>(QStringLiteral("thread-reported-provisional"));
    notice.resize(400, notice.sizeHint().height());
    // The notice is never shown, so its layout has to be activated by hand before the children's
    // geometry can be read.
    notice.layout()->activate();
    EXPECT_EQ(note->height(), note->heightForWidth(note->width()));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge and 8
    // for the gap. A note at x 12 and 100 wide has right() 111, which puts the badge at 120.
    EXPECT_EQ(badge->x(), note->geometry().right() + 1 + 8);
    EXPECT_LT(badge->geometry().right(), 400 - 12 - 40) << "a short note leaves the rest of the row empty";
    notice.setNote(QString(12, u'x') + QStringLiteral(" said the figures were not sent after all, twice"));
    // The height is asked for again after the note changes, and for this width, because a wrapped
    // note needs more lines than the earlier height allowed.
    notice.resize(400, notice.heightForWidth(400));
    notice.layout()->activate();
    EXPECT_LE(badge->geometry().right(), 400 - 12);
    EXPECT_GT(note->height(), note->fontMetrics().lineSpacing()) << "the long note wraps";
}

// Each card is washed in its own colour at its own strength: sampled in its padding over white.
TEST(ThreadWorkViewsLookTest, CardsWashInTheirColour)
{
    // `make` and `colour` are functions, so each widget is built and each palette colour read
    // inside the loop, not when the table is set up.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<QColor()> colour;
        qreal fill;
    };
    const Case cases[] = {
        {"linked item", [] { return std::make_unique<ThreadWorkItemCard>(APIThreadWork::Linked{.title = QStringLiteral("Plan")}); },
         &Palette::teal, 0.04},
        {"work update",
         [] { return std::make_unique<ThreadWorkUpdateRow>(APIThreadWorkUpdate{.text = QStringLiteral("Sent")}); },
         &Palette::accent, 0.06},
        {"snapshot",
         [] { return std::make_unique<ThreadWorkSnapshotRow>(APIThreadWork::Snapshot{.title = QStringLiteral("v2")}); },
         &Palette::teal, 0.06},
        {"reported notice",
         [] { return std::make_unique<ThreadReportedNoticeView>(QStringLiteral("Sent"), false, [] {}); },
         &Palette::accent, 0.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> view = c.make();
        view->resize(360, view->sizeHint().height());
        view->layout()->activate();
        // findChild looks at descendants and never at the widget itself, so a view that is its own
        // card has to be recognised by class name first.
        QWidget* card = view->inherits("keldra::TintedCard") ? view.get() : view->findChild<TintedCard*>();
        ASSERT_NE(card, nullptr);
        QImage image(card->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // DrawChildren alone leaves out the window background, which would otherwise cover the
        // white that the wash is measured against.
        card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor colour = c.colour();
        // Blends the colour over white. At 0.06 a channel of 0 gives 255 - 15.3, rounded to 240,
        // while a channel of 255 stays 255.
        const auto washed = [&](int channel) { return qRound(255 - c.fill * (255 - channel)); };
        // Six pixels in from the right edge at mid-height lies in the padding, away from text. The
        // tolerance of 2 absorbs rounding in the blend.
        const QColor pixel = image.pixelColor(card->width() - 6, card->height() / 2);
        EXPECT_NEAR(pixel.red(), washed(colour.red()), 2);
        EXPECT_NEAR(pixel.green(), washed(colour.green()), 2);
        EXPECT_NEAR(pixel.blue(), washed(colour.blue()), 2);
    }
}

TEST(ThreadWorkNoticeBannerTest, ShowsTheNoticeUntilDismissed)
{
    int dismissed = 0;
    ThreadWorkNoticeBanner banner([&] { ++dismissed; });
    EXPECT_TRUE(banner.isHidden());
    banner.setNotice(ThreadWorkNoticeBanner::WorkNotice{QStringLiteral("Keldra couldn't read <i>x</i>."), true});
    EXPECT_FALSE(banner.isHidden());
    const auto* text = banner.findChild<QLabel*>(QStringLiteral("thread-work-notice-text"));
    EXPECT_EQ(text->text(), QStringLiteral("Keldra couldn't read <i>x</i>."));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // The click is expected to reach the callback. Hiding is checked after the notice has been
    // cleared with nullopt, which is the owner's part.
    banner.findChild<QToolButton*>(QStringLiteral("thread-work-notice-dismiss"))->click();
    EXPECT_EQ(dismissed, 1);
    banner.setNotice(std::nullopt);
    EXPECT_TRUE(banner.isHidden());
}

// The drop overlay fades in and out over 0.15 seconds and hides only once faded out; a hover that
// comes back while it fades out keeps it up; with less motion it comes and goes at once.
TEST(ThreadWorkDropOverlayTest, FadesInAndOutWithoutSticking)
{
    QWidget page;
    page.resize(400, 300);
    auto* overlay = new ThreadWorkDropOverlay(&page);
    overlay->setGeometry(page.rect());
    page.show();
    // Having no effect counts as fully opaque, because the overlay drops its opacity effect once a
    // fade in has ended.
    const auto opacity = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    const auto fading = [&] { return overlay->graphicsEffect() != nullptr && !overlay->isHidden(); };

    overlay->setState(true, false);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_TRUE(test::seenBetween(opacity, 0, 1, fading));
    EXPECT_DOUBLE_EQ(opacity(), 1);

    overlay->setState(false, false);
    // isShown() reports the state asked for and changes at once, while isHidden() follows the
    // widget and changes when the fade out ends.
    EXPECT_FALSE(overlay->isShown());
    EXPECT_FALSE(overlay->isHidden()) << "it stays while it fades out";
    EXPECT_TRUE(test::seenBetween(opacity, 1, 0, fading));
    EXPECT_TRUE(overlay->isHidden());

    overlay->setState(true, false);
    // The fade in must finish first, so that an opacity below 1 in the next wait can come from the
    // fade out alone.
    ASSERT_TRUE(test::waitUntil([&] { return overlay->graphicsEffect() == nullptr; }));
    overlay->setState(false, false);
    ASSERT_TRUE(test::waitUntil([&] { return opacity() < 1; }));
    // Either flag keeps the overlay up, so the second one can reverse a fade out that began when
    // the first was cleared.
    overlay->setState(false, true);
    ASSERT_TRUE(test::waitUntil([&] { return overlay->graphicsEffect() == nullptr; }));
    EXPECT_FALSE(overlay->isHidden()) << "the fade out cut short never hides it";

    // The preference is shared by the whole process, so it is reset at the end or later tests
    // would run with less motion. The checks in between are EXPECTs, which do not return early and
    // skip that reset.
    MotionPreference::shared().setOverride(true);
    overlay->setState(false, false);
    EXPECT_TRUE(overlay->isHidden());
    overlay->setState(true, false);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST(ThreadWorkViewsScreenshotTest, RendersTheWorkPieces)
{
    QWidget page;
    page.resize(520, 860);
    auto* column = new QVBoxLayout(&page);
    auto* banner = new ThreadWorkNoticeBanner({}, &page);
    banner->setNotice(ThreadWorkNoticeBanner::WorkNotice{
        QStringLiteral("Linked add-search. Keldra follows its progress from your files."), false});
    auto* section = new ThreadWorkSection(new ThreadWorkSectionHeader, {}, &page);
    APIThreadWork pieces = work({"add-search", "Launch plan"});
    // The two items cover different looks: the first has 3 of 5 tasks, a known source and an
    // action, the second is finished and carries the closing note.
    pieces.linked[0].source = QStringLiteral("openspec");
    pieces.linked[0].done = 3;
    pieces.linked[0].total = 5;
    pieces.linked[0].action = APIThreadWork::Action{QStringLiteral("a1"), QStringLiteral("Ship search")};
    pieces.linked[1].isFinished = true;
    pieces.linked[1].looksDone = true;
    section->setWork(pieces);
    column->addWidget(banner);
    column->addWidget(section);
    column->addWidget(new ThreadWorkUpdateRow(
        {.kind = APIThreadWorkUpdate::Kind::decision, .text = QStringLiteral("Going with the smaller index."),
         .host = APIThreadWorkUpdate::Host::claude},
        &page));
    column->addWidget(new ThreadWorkSnapshotRow({.title = QStringLiteral("add-search"), .isFinished = true}, &page));
    column->addWidget(new ThreadReportedNoticeView(QStringLiteral("Sent the figures"), false, {}, &page));
    column->addStretch(1);
    auto* overlay = new ThreadWorkDropOverlay(&page);
    // The overlay is placed by hand, outside the layout, over the bottom 200 pixels of the
    // 860-high page. The stretch added before it keeps the other pieces packed at the top.
    overlay->setGeometry(0, 660, 520, 200);
    overlay->setState(false, true);
    EXPECT_FALSE(overlay->isHidden());
    // Mouse events must pass through to the widgets underneath, since the overlay lies on top of
    // the page.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    test::saveScreenshot(page, QStringLiteral("thread-work"));
    overlay->setState(false, false);
    EXPECT_TRUE(overlay->isHidden());
}

} // namespace
