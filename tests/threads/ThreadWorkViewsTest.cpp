#include "support/MidRun.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "threads/views/ThreadWorkDropOverlay.h"
#include "threads/views/ThreadWorkNoticeBanner.h"
#include "threads/views/ThreadWorkSection.h"
#include "threads/views/ThreadWorkSectionHeader.h"
#include "ui/MotionPreference.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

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
    std::vector<QString> unlinked;
    ThreadWorkSection section(new ThreadWorkSectionHeader, [&](const auto& item) { unlinked.push_back(item.id); });
    EXPECT_TRUE(section.isHidden());

    section.setWork(work({"add-search", "<b>Launch</b> & plan"}));
    EXPECT_FALSE(section.isHidden());
    const auto titles = section.findChildren<QLabel*>(QStringLiteral("thread-work-item-title"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1]->text(), QStringLiteral("<b>Launch</b> & plan"));
    EXPECT_EQ(titles[1]->textFormat(), Qt::PlainText);

    // An identical reload keeps the rows the user may be clicking.
    const auto buttons = section.findChildren<QPushButton*>(QStringLiteral("thread-work-unlink"));
    section.setWork(work({"add-search", "<b>Launch</b> & plan"}));
    EXPECT_EQ(section.findChildren<QPushButton*>(QStringLiteral("thread-work-unlink")), buttons);
    buttons[1]->click();
    EXPECT_EQ(unlinked, std::vector<QString>{QStringLiteral("work-2")});

    section.setWork(APIThreadWork{});
    EXPECT_TRUE(section.isHidden());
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
    EXPECT_FALSE(overlay->isShown());
    EXPECT_FALSE(overlay->isHidden()) << "it stays while it fades out";
    EXPECT_TRUE(test::seenBetween(opacity, 1, 0, fading));
    EXPECT_TRUE(overlay->isHidden());

    overlay->setState(true, false);
    ASSERT_TRUE(test::waitUntil([&] { return overlay->graphicsEffect() == nullptr; }));
    overlay->setState(false, false);
    ASSERT_TRUE(test::waitUntil([&] { return opacity() < 1; }));
    overlay->setState(false, true);
    ASSERT_TRUE(test::waitUntil([&] { return overlay->graphicsEffect() == nullptr; }));
    EXPECT_FALSE(overlay->isHidden()) << "the fade out cut short never hides it";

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
    page.resize(520, 420);
    auto* column = new QVBoxLayout(&page);
    auto* banner = new ThreadWorkNoticeBanner({}, &page);
    banner->setNotice(ThreadWorkNoticeBanner::WorkNotice{
        QStringLiteral("Linked add-search. Keldra follows its progress from your files."), false});
    auto* section = new ThreadWorkSection(new ThreadWorkSectionHeader, {}, &page);
    section->setWork(work({"add-search", "Launch plan"}));
    column->addWidget(banner);
    column->addWidget(section);
    column->addStretch(1);
    auto* overlay = new ThreadWorkDropOverlay(&page);
    overlay->setGeometry(0, 220, 520, 200);
    overlay->setState(false, true);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    test::saveScreenshot(page, QStringLiteral("thread-work"));
    overlay->setState(false, false);
    EXPECT_TRUE(overlay->isHidden());
}

} // namespace
