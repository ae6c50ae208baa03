// Copying an invitation's event into the user's calendar: the control over the real model and a
// recording writer, its confirmation sheet, and the warning for an event that has already begun.

#include "ActionSurfaceFixture.h"
#include "RecordingCalendar.h"

#include "actions/views/ActionFieldsView.h"
#include "actions/views/ActionGateView.h"
#include "actions/views/ActionMessages.h"
#include "actions/views/ActionPreviewView.h"
#include "actions/views/DeviceCalendarControl.h"
#include "actions/views/DeviceCalendarPreview.h"
#include "actions/views/PastEventBanner.h"
#include "support/Screenshot.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace keldra {
namespace {

using CalendarState = ActionSurfaceViewModel::DeviceCalendarState;
using test::runTask;

// The tests compare these sentences word for word with the labels, so new wording in the control
// has to be repeated here. This one is expected before a write and again while a write waits for
// its answer.
const QString notInvitedLine = QStringLiteral("Saves a copy to this device's calendar. Nobody is invited.");
const QString chooseAboveLine = QStringLiteral("Choose a date and time above to add this to your calendar.");
// Expected on a gate, which has no fields to send the user to. The line above is its counterpart
// for a preview.
const QString nothingFoundLine =
    QStringLiteral("Keldra didn't find a date and time for this in your conversation, so there is nothing to add yet.");

class DeviceCalendarControlTest : public test::ActionSurfaceFixture {
protected:
    // Screenshots overrides the shared appearance. Clearing the override here, and not at the end
    // of that test, also covers an assertion that leaves the test early.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    // Gives back a model that is already loaded, since the helpers below read its presentation
    // without a check. Zone and clock are passed as lambdas that read the fixture's members, so a
    // test may set clock beforehand, and the model must not outlive the fixture. With writer false
    // the model gets a null calendar.
    std::unique_ptr<ActionSurfaceViewModel> withWriter(const char* actionId, bool writer = true)
    {
        auto model = std::make_unique<ActionSurfaceViewModel>(
            QString::fromLatin1(demoTask), QString::fromLatin1(actionId), QStringLiteral("An action"), client, connector,
            writer ? calendar : nullptr, ActionSurfaceViewModel::DraftWaiter{}, ActionSurfaceViewModel::defaultDebounce,
            [this] { return timeZone; }, [this] { return clock; });
        // The model's waits run on the fixture's sleep instead of real time, so a write stays
        // pending until a test advances it. The stop token is not passed on.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); });
        // Counted before the load, because the report may be posted while the load is still
        // running. A count taken afterwards could already include it, and the wait below would
        // then look for a second one.
        const std::size_t metrics = countOf("POST", metricsPath);
        runTask(model->load());
        // A preview's first showing is reported without waiting; the stand-in must not stop halfway through it.
        if (model->view()->presentation->preview) {
            // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
            // function that returns the model.
            EXPECT_TRUE(test::waitUntil([&] { return countOf("POST", metricsPath) > metrics; }));
        }
        return model;
    }

    // The model's face as the surface shows it: a preview, else its gate.
    QWidget* show(QWidget& page, ActionSurfaceViewModel& model)
    {
        page.setAutoFillBackground(true);
        // The page owns the layout and the view, and the view is built on the model. Tests
        // therefore declare the model before the page, so that the page is destroyed first.
        auto* layout = new QVBoxLayout(&page);
        // Dereferenced unchecked, as is the gate when there is no preview: the model must have
        // been loaded, and its presentation must hold one of the two.
        const ActionPresentation& presentation = *model.view()->presentation;
        // The two branches make pointers to different classes. The cast gives the conditional
        // expression one common type.
        QWidget* view = presentation.preview
            ? static_cast<QWidget*>(new ActionPreviewView(model, *presentation.preview, &page))
            : new ActionGateView(model, *presentation.gate, [] {}, &page);
        layout->addWidget(view);
        page.resize(520, 820);
        page.show();
        // Layout work is posted as events. Without this pass, visibility and positions could be
        // read before the widgets have been arranged.
        QApplication::processEvents();
        return view;
    }

    // The search goes down through the whole page and gives null when there is no control, so the
    // first test asserts the result before using it.
    static DeviceCalendarControl* control(const QWidget& page) { return page.findChild<DeviceCalendarControl*>(); }

    // A widget counts as visible when its ancestors are shown as well, so a label inside a hidden
    // part gives false. So does a name that matches nothing: a false result does not tell hidden
    // from absent.
    static bool shows(const QWidget& page, const char* name)
    {
        const QWidget* widget = page.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }

    // The label is dereferenced without a check, so the name must exist on the page. A hidden
    // label still gives its text, which is why visibility is tested separately where it matters.
    static QString text(const QWidget& page, const char* name)
    {
        return page.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // The recording calendar holds its answer for this pause on the fixture's sleep. Advancing by
    // the same amount lets the pending write finish, and the event pass brings its outcome to the
    // widgets.
    void answer()
    {
        sleep.advance(test::RecordingCalendar::pause);
        QApplication::processEvents();
    }

    // Shared with the models as their writer, so a test can set the next answer and read the
    // recorded events while a model holds it. It is built from sleep, a base class member, which
    // exists by then.
    std::shared_ptr<test::RecordingCalendar> calendar = std::make_shared<test::RecordingCalendar>(sleep);
};

TEST_F(DeviceCalendarControlTest, TheControlIsOfferedOnlyForAnInvitationWithAWriterBeforeItIsDone)
{
    struct Case {
        const char* action;
        bool writer;
        bool done;
        bool shown;
    };
    // The first row meets every condition. Each other row breaks one of them: no writer, an action
    // that is not an invitation, or an action already done.
    const std::vector<Case> cases = {
        {"act-ready", true, false, true},
        {"act-ready", false, false, false},
        {"act-review", true, false, false},
        {"act-ready", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " writer " << c.writer << " done " << c.done);
        auto model = withWriter(c.action, c.writer);
        QWidget page;
        QWidget* view = show(page, *model);
        // The control is on the page in every row. Where it is not offered it is hidden, not left
        // out, so the visibility check below has something to ask.
        ASSERT_TRUE(control(page));
        if (c.done) {
            // An open sheet goes with the control.
            control(page)->addButton()->click();
            // Without an open sheet at this point, the later check that nothing is being previewed
            // would pass without proving that the change of status closed it.
            ASSERT_TRUE(control(page)->isPreviewing());
            model->setStatus(ActionSurfaceViewModel::Status::done);
            QApplication::processEvents();
        }
        EXPECT_EQ(control(page)->isVisible(), c.shown);
        EXPECT_FALSE(control(page)->isPreviewing());
        // The last part of the preview.
        auto* layout = static_cast<QVBoxLayout*>(view->layout());
        // One item follows the control in the layout. With eight items, for instance, this reads
        // index 6. A spacer or a nested layout in that place would give a null widget and fail the
        // comparison.
        EXPECT_EQ(layout->itemAt(layout->count() - 2)->widget(), control(page));
    }
}

// One model goes through cancelling, dismissing, adding, editing and three further answers. Each
// step starts from the state the last one left, so the order matters, and the final count of
// events covers the whole walk.
TEST_F(DeviceCalendarControlTest, OnlyTheSheetsAddWritesAndTheControlFollowsTheWrite)
{
    auto model = withWriter("act-ready");
    QWidget page;
    show(page, *model);
    DeviceCalendarControl* calendarControl = control(page);
    std::vector<QUrl> opened;
    // The opener is replaced so that the view button records its address here and starts no
    // program.
    calendarControl->setOpenURL([&](const QUrl& url) { opened.push_back(url); });
    // This pointer is used to the end of the test, so the control has to change its button in
    // place when the model changes. The preview, in contrast, is asked for again after each
    // opening.
    QPushButton* add = calendarControl->addButton();
    ASSERT_TRUE(add->isVisible());
    EXPECT_EQ(add->text(), QStringLiteral("Add to my calendar"));
    EXPECT_FALSE(shows(page, "view-device-calendar-event"));
    EXPECT_FALSE(shows(page, "device-calendar-missing"));
    EXPECT_EQ(text(page, "device-calendar-message"), notInvitedLine);

    // Cancel closes the sheet and leaves everything as it was.
    add->click();
    ASSERT_TRUE(calendarControl->isPreviewing());
    ASSERT_TRUE(calendarControl->sheet()->isVisible());
    ASSERT_TRUE(calendarControl->preview());
    EXPECT_EQ(calendarControl->preview()->calendarEvent(), *model->calendarEvent());
    calendarControl->preview()->cancelButton()->click();
    EXPECT_FALSE(calendarControl->isPreviewing());
    // The dialog can still be asked after it has closed: closing hides it and leaves the pointer
    // usable.
    EXPECT_FALSE(calendarControl->sheet()->isVisible());
    EXPECT_TRUE(calendar->events.empty());
    EXPECT_EQ(model->deviceCalendar(), CalendarState::idle());

    // Dismissing the sheet some other way is a cancel too.
    add->click();
    // QDialog itself calls reject for the Escape key and when its window is closed, so this call
    // stands for both.
    calendarControl->sheet()->reject();
    EXPECT_FALSE(calendarControl->isPreviewing());
    EXPECT_TRUE(calendar->events.empty());

    // Add closes the sheet, then writes once; the button waits for the answer.
    add->click();
    calendarControl->preview()->addButton()->click();
    EXPECT_FALSE(calendarControl->sheet()->isVisible());
    // The event is recorded before answer() runs. The click reaches the writer at once, and what
    // is still pending is the writer's result.
    ASSERT_EQ(calendar->events.size(), 1u);
    EXPECT_EQ(add->text(), QStringLiteral("Adding…"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(text(page, "device-calendar-message"), notInvitedLine);
    answer();
    EXPECT_FALSE(add->isVisible());
    ASSERT_TRUE(shows(page, "view-device-calendar-event"));
    EXPECT_EQ(text(page, "device-calendar-message"),
              QStringLiteral("Added. Nobody was invited; the people you meant to invite are listed in the event's notes."));
    calendarControl->viewButton()->click();
    // Comparing the whole list also fails if one click opens the address twice.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("ical://"))});

    // An edit brings the offer back; a refusal or failure leaves it usable with the model's words.
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget sync")));
    QApplication::processEvents();
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(text(page, "device-calendar-message"), notInvitedLine);
    // The sentences for a refusal and for a handover come from the model. A failure brings its own
    // sentence, which must reach the label unchanged, so the same text stands on both sides of
    // that row.
    const std::vector<std::pair<DeviceCalendarWriteResult, QString>> cases = {
        {DeviceCalendarWriteResult::denied(),
         QStringLiteral("Your default calendar doesn't let Keldra add events. Choose a default calendar you can edit in "
                        "your calendar program.")},
        {DeviceCalendarWriteResult::failed(QStringLiteral("It could not be added to your calendar. Try again.")),
         QStringLiteral("It could not be added to your calendar. Try again.")},
        // Handed to the calendar program, which has yet to ask the user: not added, so offered again.
        {DeviceCalendarWriteResult::handedOver(),
         QStringLiteral("Handed to your calendar program, which asks whether to add it. Nobody is invited; the people "
                        "you meant to invite are listed in the event's notes.")},
    };
    // The rows share one model without a reset, so each also proves that the message of the
    // previous outcome is replaced.
    for (const auto& [result, line] : cases) {
        SCOPED_TRACE(line.toStdString());
        calendar->answer = result;
        add->click();
        calendarControl->preview()->addButton()->click();
        answer();
        EXPECT_TRUE(add->isVisible());
        EXPECT_TRUE(add->isEnabled());
        EXPECT_EQ(add->text(), QStringLiteral("Add to my calendar"));
        EXPECT_EQ(text(page, "device-calendar-message"), line);
    }
    // One saved write and the three of the loop make four. The two sheets closed without adding
    // contributed none.
    EXPECT_EQ(calendar->events.size(), 4u);
    // The edited title shows that a write takes the fields as they are at that moment, not as they
    // were loaded.
    EXPECT_EQ(calendar->events.back().title, QStringLiteral("Budget sync"));
}

TEST_F(DeviceCalendarControlTest, AWriteWhoseOutcomeIsDroppedGivesTheButtonBack)
{
    auto model = withWriter("act-ready");
    QWidget page;
    show(page, *model);
    QPushButton* add = control(page)->addButton();
    add->click();
    control(page)->preview()->addButton()->click();
    // Proves that a write is under way. Otherwise the checks at the end would hold for a button
    // that had never been disabled.
    ASSERT_FALSE(add->isEnabled());
    // Loading again while the write is pending makes the model let go of it.
    runTask(model->load());
    // The answer arrives late. The recorder's unchanged answer is a saved one, so a model that
    // still applied it would end as saved and hide the button, instead of staying idle.
    answer();
    EXPECT_EQ(model->deviceCalendar(), CalendarState::idle());
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->text(), QStringLiteral("Add to my calendar"));
}

// The saved copy's address starts the program the desktop opens calendars with: here one of the
// test's own, in the process's throw-away home, that leaves a mark.
TEST_F(DeviceCalendarControlTest, ViewingTheSavedCopyStartsTheDesktopsCalendarProgram)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Stops before anything is written if a variable is unset: an empty data home would turn the
    // folder below into /applications at the root of the file system.
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(config.isEmpty());
    const QString mark = QDir(data).filePath(QStringLiteral("calendar-program-started"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    ASSERT_TRUE(QDir().mkpath(config));
    QFile program(data + QStringLiteral("/applications/keldra-test-calendar.desktop"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Exec runs touch on the mark, so the file appears once the program is started. The path
    // stands unquoted, and an Exec line is split at spaces, so the data home's path must have
    // none.
    program.write("[Desktop Entry]\nType=Application\nName=Test Calendar\nMimeType=text/calendar;\nExec=touch " + mark.toUtf8()
                  + "\n");
    // Closing writes out the buffered text, which other processes have to find in the file.
    program.close();
    QFile defaults(QDir(config).filePath(QStringLiteral("mimeapps.list")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // The default is looked up by file name, so this name must match the desktop file written
    // above.
    defaults.write("[Default Applications]\ntext/calendar=keldra-test-calendar.desktop\n");
    defaults.close();

    // The program is registered for the text/calendar type and not for the ical scheme, so the
    // mark shows that the program is chosen by type. Its Exec line takes no argument, so the
    // address itself is not checked.
    DeviceCalendarControl::openAddress(QUrl(QStringLiteral("ical://")));
    // The program runs as a process of its own and may finish after openAddress returns, hence the
    // wait.
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(mark); }));
}

TEST_F(DeviceCalendarControlTest, WithoutAnEventTheControlSaysWhy)
{
    // The fields are on screen: the user is sent to them.
    auto model = withWriter("act-ready");
    QWidget page;
    show(page, *model);
    // Without a start the fields no longer describe an event, which the assertion on calendarEvent
    // confirms before the widgets are looked at.
    model->update(QStringLiteral("start"), ActionJSON::null());
    QApplication::processEvents();
    ASSERT_FALSE(model->calendarEvent());
    EXPECT_FALSE(control(page)->addButton()->isVisible());
    ASSERT_TRUE(shows(page, "device-calendar-missing"));
    EXPECT_EQ(text(page, "device-calendar-missing"), chooseAboveLine);
    EXPECT_FALSE(shows(page, "device-calendar-message"));
    // A write without an event fails; the reason and the failure both show.
    runTask(model->addToDeviceCalendar());
    QApplication::processEvents();
    EXPECT_TRUE(shows(page, "device-calendar-missing"));
    ASSERT_TRUE(shows(page, "device-calendar-message"));
    EXPECT_EQ(text(page, "device-calendar-message"), QStringLiteral("Add a title and a start time first."));

    // A gate shows no fields: nothing was found.
    auto gated = withWriter("act-invite");
    QWidget gatePage;
    show(gatePage, *gated);
    ASSERT_TRUE(gated->isCalendarInvitation());
    // A gate offers the button too while the fields hold an event. The sentence below therefore
    // comes from the missing start and not from the gate alone.
    EXPECT_TRUE(control(gatePage)->addButton()->isVisible());
    gated->update(QStringLiteral("start"), ActionJSON::null());
    QApplication::processEvents();
    ASSERT_TRUE(shows(gatePage, "device-calendar-missing"));
    EXPECT_EQ(text(gatePage, "device-calendar-missing"), nothingFoundLine);
    EXPECT_FALSE(shows(gatePage, "device-calendar-message"));
    EXPECT_FALSE(control(gatePage)->addButton()->isVisible());
}

TEST_F(DeviceCalendarControlTest, ThePastEventBannerShowsForAPastStartOnly)
{
    // The stand-in's event starts in January 2025.
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past" : "upcoming");
        // Set before the model is built. Against a start in January 2025, a clock in January 2026
        // makes the event past and one in June 2024 makes it upcoming.
        clock = past ? QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc())
                     : QDateTime(QDate(2024, 6, 1), QTime(9, 0), QTimeZone::utc());
        auto model = withWriter("act-ready");
        QWidget page;
        show(page, *model);
        auto* banner = page.findChild<PastEventBanner*>();
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->isVisible(), past);
        if (past) {
            // y() is measured from the parent widget, so these comparisons need the three to be
            // siblings. The order from the top is messages, banner, fields.
            EXPECT_LT(page.findChild<ActionMessages*>()->y(), banner->y());
            EXPECT_LT(banner->y(), page.findChild<ActionFieldsView*>()->y());
        }
        // The sheet begins with it under the same rule, and still lets the user add.
        control(page)->addButton()->click();
        DeviceCalendarPreview* preview = control(page)->preview();
        ASSERT_TRUE(preview);
        auto* sheetBanner = preview->findChild<PastEventBanner*>();
        // The page keeps a hidden banner for an upcoming event, while the sheet has none at all.
        // That is why this checks for null and the page's check asks about visibility.
        EXPECT_EQ(sheetBanner != nullptr, past);
        EXPECT_TRUE(preview->addButton()->isEnabled());
        preview->cancelButton()->click();
    }
    // No event: no warning.
    auto model = withWriter("act-ready");
    // The start is removed before the page is built, so this covers the banner's first state and
    // not a later update.
    model->update(QStringLiteral("start"), ActionJSON::null());
    QWidget page;
    show(page, *model);
    EXPECT_FALSE(page.findChild<PastEventBanner*>()->isVisible());
}

TEST_F(DeviceCalendarControlTest, ThePastEventBannerReadsAsOneElement)
{
    PastEventBanner banner;
    EXPECT_EQ(banner.objectName(), QStringLiteral("event-in-past-warning"));
    EXPECT_EQ(banner.accessibleName(), PastEventBanner::text);
    EXPECT_FALSE(accessibility::isHidden(&banner));
    // The symbol and the sentence are read only through the banner's name.
    const QList<QWidget*> parts = banner.findChildren<QWidget*>();
    // The count is fixed so that a part added to the banner later fails here until its own hiding
    // has been considered.
    ASSERT_EQ(parts.size(), 2);
    for (QWidget* part : parts) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_TRUE(accessibility::isHidden(part));
    }
}

TEST_F(DeviceCalendarControlTest, TheSheetShowsTheEventAsItWillBeWritten)
{
    DeviceCalendarEvent event;
    event.title = QStringLiteral("Budget review");
    event.timeZone = QTimeZone("America/New_York");
    // New York is five hours behind UTC on this date: 15:00 becomes 10:00, and 01:30 on the 3rd
    // becomes 20:30 on the 2nd. Both ends share a local day although their UTC dates differ, so
    // one date line is enough.
    event.start = QDateTime(QDate(2026, 3, 2), QTime(15, 0), QTimeZone::utc());
    event.end = QDateTime(QDate(2026, 3, 3), QTime(1, 30), QTimeZone::utc());
    // The zone of the event, not the computer's, and only the end's time on another day.
    EXPECT_EQ(DeviceCalendarPreview::whenText(event, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Monday, March 2, 2026\n10:00\u202FAM \u2013 8:30\u202FPM (EST)"));
    // The short time style has no seconds in any locale (Qt's own short format for C has them).
    const struct {
        // Only the text after the first line break is compared, which leaves out the date. The
        // zone's short name also follows the locale: EST for C, GMT-5 for German.
        QLocale locale;
        QString times;
    } locales[] = {{QLocale::c(), QStringLiteral("10:00 \u2013 20:30 (EST)")},
                   {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("10:00 \u2013 20:30 (GMT-5)")}};
    for (const auto& c : locales)
        EXPECT_EQ(DeviceCalendarPreview::whenText(event, c.locale).section(QLatin1Char('\n'), 1), c.times)
            << c.locale.name().toStdString();

    // A contact is shown by name, or by address where there is no name. The notes of the event
    // differ: there a named contact has the address as well.
    EXPECT_EQ(DeviceCalendarPreview::peopleText({ActionContact{QStringLiteral("Dana Reyes"), QStringLiteral("dana@example.com")},
                                                 ActionContact{std::nullopt, QStringLiteral("sam@example.com")}}),
              QStringLiteral("Dana Reyes, sam@example.com\nListed in the event's notes. Nobody is invited."));

    struct Case {
        std::optional<QString> location;
        std::optional<QString> notes;
        std::vector<ActionContact> attendees;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {}},
        {QStringLiteral("Room 4"), QStringLiteral("Bring the numbers."),
         {ActionContact{std::nullopt, QStringLiteral("sam@example.com")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.value_or(QStringLiteral("bare")).toStdString());
        // The event is reused from row to row, so the three optional fields are assigned each
        // time, including the empty ones.
        event.location = c.location;
        event.notes = c.notes;
        event.attendees = c.attendees;
        int adds = 0;
        int cancels = 0;
        // With false as its second argument the preview has no past-event banner, as checked
        // further down. The callbacks count into locals declared before the preview, so they
        // outlive it.
        DeviceCalendarPreview preview(event, false, [&] { ++adds; }, [&] { ++cancels; });
        preview.resize(420, 520);
        preview.show();
        QApplication::processEvents();
        EXPECT_EQ(text(preview, "device-calendar-preview-title"), event.title);
        EXPECT_TRUE(shows(preview, "device-calendar-preview-when"));
        EXPECT_EQ(shows(preview, "device-calendar-preview-where"), c.location.has_value());
        EXPECT_EQ(shows(preview, "device-calendar-preview-notes"), c.notes.has_value());
        EXPECT_EQ(shows(preview, "device-calendar-preview-people"), !c.attendees.empty());
        if (c.location) {
            EXPECT_EQ(text(preview, "device-calendar-preview-where-value"), *c.location);
        }
        if (!c.attendees.empty()) {
            EXPECT_EQ(text(preview, "device-calendar-preview-people-value"), DeviceCalendarPreview::peopleText(c.attendees));
        }
        EXPECT_EQ(preview.findChild<PastEventBanner*>(), nullptr);
        // Both buttons are pressed on the same preview: each must call its own callback once, and
        // the preview stays usable because closing is left to its owner.
        preview.addButton()->click();
        preview.cancelButton()->click();
        EXPECT_EQ(adds, 1);
        EXPECT_EQ(cancels, 1);
    }
}

// The sheet's scroll indicator is there only for an event taller than the sheet, from the sheet's
// first frame on.
TEST_F(DeviceCalendarControlTest, TheSheetScrollsOnlyAnEventThatDoesNotFit)
{
    const auto scrollBar = [](const QWidget& sheet) {
        return sheet.findChild<QScrollArea*>(QStringLiteral("device-calendar-preview-scroll"))->verticalScrollBar();
    };
    auto model = withWriter("act-ready");
    QWidget page;
    show(page, *model);
    control(page)->addButton()->click();
    QDialog* sheet = control(page)->sheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(scrollBar(*sheet)->isVisible());

    DeviceCalendarEvent event;
    event.title = QStringLiteral("Budget review");
    event.timeZone = QTimeZone("America/New_York");
    event.start = QDateTime(QDate(2026, 3, 2), QTime(15, 0), QTimeZone::utc());
    event.end = QDateTime(QDate(2026, 3, 2), QTime(16, 0), QTimeZone::utc());
    // Sixty lines need more height than the 480 pixels given below, whatever the other rows take
    // up.
    event.notes = QStringLiteral("Bring the numbers.\n").repeated(60);
    DeviceCalendarPreview tall(event, false, [] {}, [] {});
    tall.resize(420, 480);
    tall.show();
    // Asked straight after show, before events are processed, so the bar must already be settled.
    // The second check makes sure that the layout pass does not take it away.
    EXPECT_TRUE(scrollBar(tall)->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(scrollBar(tall)->isVisible());
}

TEST_F(DeviceCalendarControlTest, Screenshots)
{
    auto idle = withWriter("act-ready");
    auto saved = withWriter("act-ready");
    // The write is started, then its pause is advanced, and after that the task is run to its end.
    // Running it first would wait on a pause that nothing advances.
    auto adding = saved->addToDeviceCalendar();
    answer();
    runTask(std::move(adding));
    ASSERT_EQ(saved->deviceCalendar().kind, CalendarState::Kind::saved);
    for (const bool dark : {false, true}) {
        // Set before the pages of this round are built. The two models serve both rounds, while
        // the widgets are made anew for each appearance.
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QWidget idlePage;
        show(idlePage, *idle);
        // A screenshot passes when something was drawn. Its look is not compared with a stored
        // picture.
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(idlePage, QStringLiteral("device-calendar-control-") + appearance)));
        QWidget savedPage;
        show(savedPage, *saved);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(savedPage, QStringLiteral("device-calendar-saved-") + appearance)));
        control(idlePage)->addButton()->click();
        DeviceCalendarPreview* preview = control(idlePage)->preview();
        ASSERT_TRUE(preview);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(*control(idlePage)->sheet(), QStringLiteral("device-calendar-preview-") + appearance)));
        // Closes the sheet without adding, so the idle model is still idle when the dark round
        // uses it.
        preview->cancelButton()->click();
        QWidget bannerPage;
        bannerPage.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&bannerPage);
        layout->addWidget(new PastEventBanner(&bannerPage));
        bannerPage.resize(420, 60);
        bannerPage.show();
        QApplication::processEvents();
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(bannerPage, QStringLiteral("past-event-banner-") + appearance)));
    }
}

} // namespace
} // namespace keldra
