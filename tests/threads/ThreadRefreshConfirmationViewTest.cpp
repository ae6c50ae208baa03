#include "threads/views/ThreadRefreshConfirmationView.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

ThreadRefreshInfo runningInfo(std::optional<ThreadRefreshChoice> running)
{
    ThreadRefreshInfo info;
    info.running = running;
    return info;
}

TEST(ThreadRefreshConfirmationViewTest, TheNoticeTellsWhatRunsOrThatNothingIsKnown)
{
    struct Case {
        const char* name;
        std::optional<ThreadRefreshInfo> info;
        bool isRunning;
        QString notice;
        bool canContinue;
    };
    const QString ending = " already running. It will finish on its own; you can start another afterwards.";
    const Case cases[] = {
        {"running, kind named", runningInfo(ThreadRefreshChoice::historical), true,
         QString::fromUtf8("\u201CEnhance historical threads\u201D is") + ending, false},
        {"running, no kind named", runningInfo(std::nullopt), true, "A refresh is" + ending, false},
        {"running, no info", std::nullopt, true, "A refresh is" + ending, false},
        {"idle, no info", std::nullopt, false, "Details are unavailable right now. You can still continue.", true},
        {"idle with info", runningInfo(std::nullopt), false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThreadRefreshConfirmationView::notice(c.info, c.isRunning), c.notice);
        ThreadRefreshConfirmationView view(c.info, c.isRunning, [] {}, [](ThreadRefreshChoice) {});
        EXPECT_EQ(view.findChild<QPushButton*>("thread-refresh-continue")->isEnabled(), c.canContinue);
        EXPECT_TRUE(view.findChild<QPushButton*>("thread-refresh-cancel")->isEnabled());
    }
}

TEST(ThreadRefreshConfirmationViewTest, ContinueHandsOverTheChosenKindAndCancelOnlyCancels)
{
    int cancels = 0;
    std::vector<ThreadRefreshChoice> continued;
    ThreadRefreshConfirmationView view(
        std::nullopt, false, [&] { ++cancels; }, [&](ThreadRefreshChoice choice) { continued.push_back(choice); });
    auto* latest = view.findChild<QPushButton*>("thread-refresh-choice-latest");
    auto* historical = view.findChild<QPushButton*>("thread-refresh-choice-historical");
    EXPECT_TRUE(latest->isChecked());
    view.findChild<QPushButton*>("thread-refresh-continue")->click();
    historical->click();
    EXPECT_TRUE(historical->isChecked());
    EXPECT_FALSE(latest->isChecked());
    view.findChild<QPushButton*>("thread-refresh-continue")->click();
    view.findChild<QPushButton*>("thread-refresh-cancel")->click();
    EXPECT_EQ(continued, (std::vector{ThreadRefreshChoice::latest, ThreadRefreshChoice::historical}));
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace keldra
