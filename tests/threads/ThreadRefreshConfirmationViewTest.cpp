/*
 * Checks the view that asks before a thread refresh: which notice or figures it shows, which kind
 * of refresh it hands on, and that Return cannot start one. Views are built directly from an
 * optional record, a running flag, a cancel and a continue callback and sometimes a calendar, then
 * inspected through their object names. The chosen row decides both the figures in the grid and
 * the kind passed to the continue callback. Where dates are compared, a fixed clock, UTC and a US
 * English locale keep the texts independent of the machine's settings.
 */
#include "threads/views/ThreadRefreshConfirmationView.h"

#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace keldra {
namespace {

// An info that carries nothing but the running kind; with null it is a known record in which no
// run is named.
ThreadRefreshInfo runningInfo(std::optional<ThreadRefreshChoice> running)
{
    ThreadRefreshInfo info;
    info.running = running;
    return info;
}

// The grid's texts in reading order: label, value, label, value, …; empty without a grid.
QStringList figureTexts(const ThreadRefreshConfirmationView& view)
{
    QStringList texts;
    if (const auto* grid = view.findChild<QWidget*>("thread-refresh-figures"))
        for (const QLabel* label : grid->findChildren<QLabel*>())
            texts << label->text();
    return texts;
}

// A record with a recorded run of each kind, refreshed this morning, next run tonight.
class RefreshRecord {
public:
    // Durations are milliseconds: 240000 is 4 minutes and 5400000 is 90 minutes, which the view
    // words as 1.5 hours. The true marks a run as recorded, so its figures carry no "(typical)".
    RefreshRecord()
    {
        const auto day = std::chrono::sys_days{std::chrono::year{2026} / 12 / 16};
        clock_.set(day + 10h);
        info_.lastRun.emplace("latest", ThreadRefreshInfo::LastRun{240000, 0.42, true});
        info_.lastRun.emplace("historical", ThreadRefreshInfo::LastRun{5400000, 2.5, true});
        // The last refresh is a plain number of milliseconds since the epoch while the next run is
        // a time point, so this one has to be converted.
        info_.lastRefreshedAt = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           (day + 8h + 30min).time_since_epoch()).count());
        info_.nextScheduledAt = day + 18h;
    }

    const ThreadRefreshInfo& info() const { return info_; }
    // The result points at this record's own clock, so the record has to outlive any view that is
    // given the calendar.
    ThreadTrackCalendar calendar() const
    {
        return {&clock_, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
    }

private:
    test::TestClock clock_;
    ThreadRefreshInfo info_;
};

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
    // The running flag blocks Continue even when there is no info; the info merely adds the kind's
    // name when it has one. An idle view without info warns but lets the user go on.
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
        // Notice and grid exclude each other: an empty notice means a grid is drawn, any other
        // text means there is none.
        EXPECT_EQ(figureTexts(view).isEmpty(), !c.notice.isEmpty()) << "the notice takes the grid's place";
        // The idle notice about unavailable details must not appear under the running label's
        // name.
        EXPECT_EQ(view.findChild<QLabel*>("thread-refresh-running") != nullptr, c.isRunning);
    }
}

TEST(ThreadRefreshConfirmationViewTest, TheGridShowsTheChosenKindsFigures)
{
    const RefreshRecord record;
    ThreadRefreshConfirmationView view(record.info(), false, [] {}, [](ThreadRefreshChoice) {}, record.calendar());
    const QString active = " (if you have been active recently)";
    // U+202F is the narrow no-break space that the locale data puts before AM and PM; a plain
    // space would not match.
    const auto at = [](const char* clock, const char* period) { return QString(clock) + QChar(0x202F) + period; };
    EXPECT_EQ(figureTexts(view), (QStringList{"Last refreshed", "Today, " + at("8:30", "AM"), "Next scheduled",
                                              "Tonight, " + at("6:00", "PM") + active, "Estimated time",
                                              "about 4 minutes", "Estimated cost", "$0.42"}));
    view.findChild<QAbstractButton*>("thread-refresh-choice-historical")->click();
    // Index 5 is the value of the time estimate, after two pairs of label and value and its own
    // label. The dates before it do not depend on the kind and are left out.
    EXPECT_EQ(figureTexts(view).mid(5), (QStringList{"about 1.5 hours", "Estimated cost", "$2.50"}))
        << "switching the kind redraws its figures at once";

    ThreadRefreshConfirmationView fallback(ThreadRefreshInfo{}, false, [] {}, [](ThreadRefreshChoice) {},
                                           record.calendar());
    // Index 3 is the value beside "Next scheduled". An empty info still counts as info, so the
    // grid is drawn, with the daily fallback in place of a date.
    EXPECT_EQ(figureTexts(fallback).value(3), "Daily" + active);
}

TEST(ThreadRefreshConfirmationViewTest, ContinueHandsOverTheChosenKindAndCancelOnlyCancels)
{
    int cancels = 0;
    std::vector<ThreadRefreshChoice> continued;
    ThreadRefreshConfirmationView view(
        std::nullopt, false, [&] { ++cancels; }, [&](ThreadRefreshChoice choice) { continued.push_back(choice); });
    auto* latest = view.findChild<QAbstractButton*>("thread-refresh-choice-latest");
    auto* historical = view.findChild<QAbstractButton*>("thread-refresh-choice-historical");
    // The latest kind is preselected, so the first Continue hands it over before any row has been
    // pressed.
    EXPECT_TRUE(latest->isChecked());
    view.findChild<QPushButton*>("thread-refresh-continue")->click();
    historical->click();
    EXPECT_TRUE(historical->isChecked());
    EXPECT_FALSE(latest->isChecked());
    historical->click();
    EXPECT_TRUE(historical->isChecked()) << "pressing the chosen row keeps it chosen";
    view.findChild<QPushButton*>("thread-refresh-continue")->click();
    // The callbacks just record and close nothing, so one view can be pressed several times. A
    // count of one cancel also shows that neither Continue called it.
    view.findChild<QPushButton*>("thread-refresh-cancel")->click();
    EXPECT_EQ(continued, (std::vector{ThreadRefreshChoice::latest, ThreadRefreshChoice::historical}));
    EXPECT_EQ(cancels, 1);
}

// In the dialog that presents it, Return presses no button, wherever the focus is: the rebuild
// starts only from a click.
TEST(ThreadRefreshConfirmationViewTest, ReturnPressesNoButton)
{
    int cancels = 0;
    int continues = 0;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new ThreadRefreshConfirmationView(
        std::nullopt, false, [&] { ++cancels; }, [&](ThreadRefreshChoice) { ++continues; }, {}, &dialog);
    layout->addWidget(view);
    dialog.show();
    // First the key goes to the dialog, then to each button while it has the focus. Qt makes push
    // buttons inside a dialog auto-default, so Return would click one unless the view turned that
    // off.
    QTest::keyClick(&dialog, Qt::Key_Return);
    for (const char* name : {"thread-refresh-continue", "thread-refresh-cancel"}) {
        SCOPED_TRACE(name);
        auto* button = view->findChild<QPushButton*>(name);
        button->setFocus();
        // Checked after the focus has moved, because an auto-default button becomes the default
        // one when it gets the focus.
        EXPECT_FALSE(button->isDefault());
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
    }
    EXPECT_EQ(continues, 0);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ThreadRefreshConfirmationViewTest, Screenshots)
{
    const RefreshRecord record;
    for (const bool dark : {false, true}) {
        // Set before the view is built, so that it is created and drawn in the same appearance.
        Appearance::shared().setOverride(dark);
        ThreadRefreshConfirmationView view(record.info(), false, [] {}, [](ThreadRefreshChoice) {}, record.calendar());
        view.setAutoFillBackground(true);
        // A widget whose layout has no height for width answers -1; the height of the size hint is
        // used then.
        view.resize(460, view.heightForWidth(460) > 0 ? view.heightForWidth(460) : view.sizeHint().height());
        const QImage image =
            test::takeScreenshot(view, dark ? "thread-refresh-confirmation-dark" : "thread-refresh-confirmation-light");
        EXPECT_FALSE(test::isBlank(image));
    }
    // The override belongs to a shared object and would otherwise carry over into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
