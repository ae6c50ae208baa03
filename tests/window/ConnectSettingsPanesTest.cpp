// The calendars, email and experimental settings panes over a signed-in program and the stand-in.

#include "app/AccountState.h"
#include "email/GmailDraftSyncSetting.h"
#include "email/views/MacEmailSettingsView.h"
#include "profile/SuccessPatternsSettingModel.h"
#include "profile/views/MacExperimentalSettingsView.h"
#include "providers/CalendarSettingsModel.h"
#include "providers/IntegrationService.h"
#include "providers/views/MacCalendarsSettingsView.h"
#include "providers/views/MacConnectedAppsCard.h"
#include "settings/InboxDepthSetting.h"
#include "support/MainWindowFixture.h"
#include "support/OpenedLinks.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MacToggleRow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>

namespace keldra::test {
namespace {

// Signs in before each test and sends http links to a recorder instead of the desktop's browser.
// The link handler belongs to the whole process and points at the `browser` member, so TearDown
// removes it while that member still lives.
class ConnectSettingsPanesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A failed sign-in leaves SetUp here; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        MainWindowFixture::TearDown();
    }

    // Searches the widget now shown on each call, so after a rebuild it finds the new child rather
    // than a stale one. It gives null when no T has that name, which is why the tests poll it.
    template <class T>
    T* named(const char* name) const
    {
        return shown->findChild<T*>(QString::fromLatin1(name));
    }

    OpenedLinks browser;
};

TEST_F(ConnectSettingsPanesTest, TheCalendarsPaneSwitchesACalendarAndOpensTheConsentPage)
{
    CalendarSettingsModel& calendars = app().account().calendarSettings();
    show<MacCalendarsSettingsView>({640, 900});
    ASSERT_TRUE(waitUntil([&] { return calendars.isLoaded(); }));
    // The model being loaded does not mean the pane has built its rows, so the switch gets a wait
    // of its own.
    ASSERT_TRUE(waitUntil([&] { return named<MacSwitch>("calendar-toggle-holidays") != nullptr; }));
    // Flipped as an assistive tool does; the pane rebuilds after the switch's own signal is done.
    named<MacSwitch>("calendar-toggle-holidays")->toggle();
    // Index 1 is the holidays calendar, which starts switched off. Its flag is read before the
    // wait for the PATCH, so the model must change without waiting for the server.
    EXPECT_TRUE(calendars.accounts().at(0).calendars.at(1).enabled) << "shown at once";
    ASSERT_TRUE(waitUntil([&] { return server->requests("PATCH", "/api/private/mobile/calendars").size() == 1; }));
    screenshotsLightAndDark(*shown, QStringLiteral("settings-calendars"));

    named<QPushButton>("calendar-connect")->click();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.empty(); }));
    EXPECT_EQ(browser.urls.back().host(), QStringLiteral("127.0.0.1"));
    // Opening the consent page does not finish the flow: the model goes on waiting for the
    // account.
    EXPECT_TRUE(calendars.isConnecting());
}

// Leaving the section ends nothing: the wait's reloads still bring the new account into the model
// that the home screen shows.
TEST_F(ConnectSettingsPanesTest, TheConnectWaitGoesOnAfterThePaneCloses)
{
    CalendarSettingsModel& calendars = app().account().calendarSettings();
    show<MacCalendarsSettingsView>({640, 900});
    ASSERT_TRUE(waitUntil([&] { return calendars.isLoaded() && !calendars.accounts().empty(); }));
    named<QPushButton>("calendar-connect")->click();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.empty(); }));
    // Destroys the pane in the middle of the wait. The `calendars` reference stays good because
    // the account state holds the model, not the pane.
    shown.reset();
    // The scripted reply is a 200, so failNext here swaps the listing instead of making the
    // request fail. It is set only after the first load, which leaves it to the wait's reloads to
    // read it.
    server->failNext("GET", "/api/private/mobile/calendars",
                     scriptedReply(200, R"({"accounts":[{"providerId":"google-later","email":"later@example.com",)"
                                        R"("calendars":[]}]})"),
                     1000);
    // The id google-later occurs only in the scripted listing, so finding it in the model proves
    // that a reload arrived after the pane was gone.
    EXPECT_TRUE(waitUntil([&] {
        return !calendars.accounts().empty() && calendars.accounts().front().providerId == QStringLiteral("google-later");
    }));
}

// The connect flow is the shared model's, not the pane's: a pane built again while the wait runs
// shows the wait and offers no second consent page, and one built after a failure shows its text
// until Connect is pressed again.
TEST_F(ConnectSettingsPanesTest, APaneBuiltAgainShowsTheConnectFlow)
{
    // Compares whole label texts in the pane shown at the time of the call, so the same lambda
    // serves every rebuilt pane.
    const auto showsText = [&](const QString& text) {
        const QList<QLabel*> labels = shown->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == text; });
    };
    const QString waiting = QStringLiteral("Finish in browser…");
    CalendarSettingsModel& calendars = app().account().calendarSettings();
    show<MacCalendarsSettingsView>({640, 900});
    ASSERT_TRUE(waitUntil([&] { return calendars.isLoaded() && !calendars.accounts().empty(); }));
    named<QPushButton>("calendar-connect")->click();
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.empty(); }));
    shown.reset();
    show<MacCalendarsSettingsView>({640, 900});
    EXPECT_TRUE(showsText(waiting));
    EXPECT_EQ(named<QPushButton>("calendar-connect"), nullptr) << "no second Connect while the wait runs";
    // The listing now names an account that was not there before. That ends the wait, and the pane
    // offers Connect again without being pressed.
    server->failNext("GET", "/api/private/mobile/calendars",
                     scriptedReply(200, R"({"accounts":[{"providerId":"google-later","email":"later@example.com",)"
                                        R"("calendars":[]}]})"),
                     1000);
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>("calendar-connect") != nullptr; }));
    EXPECT_FALSE(showsText(waiting));
    // Still the one page from the first press: building the pane again opened none.
    EXPECT_EQ(browser.urls.size(), 1u);

    // No browser: the workspace cannot open the connect address.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    named<QPushButton>("calendar-connect")->click();
    const QString failure = QStringLiteral("Connection failed: Could not open browser.");
    ASSERT_TRUE(waitUntil([&] { return showsText(failure); }));
    shown.reset();
    show<MacCalendarsSettingsView>({640, 900});
    EXPECT_TRUE(showsText(failure)) << "the text stays until Connect is pressed again";
    // The handler must be back before the next press so that the link reaches the recorder. The
    // failed try recorded nothing, so the count goes from 1 to 2.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    named<QPushButton>("calendar-connect")->click();
    EXPECT_TRUE(waitUntil([&] { return !showsText(failure) && browser.urls.size() == 2; }));
}

// An account's looks: its divider, its row and each calendar row stand 4 apart.
TEST_F(ConnectSettingsPanesTest, AnAccountsRowsStandFourApart)
{
    CalendarSettingsModel& calendars = app().account().calendarSettings();
    show<MacCalendarsSettingsView>({640, 900});
    ASSERT_TRUE(waitUntil([&] { return named<MacSwitch>("calendar-toggle-holidays") != nullptr; }));
    ASSERT_EQ(calendars.accounts().size(), 1u);
    // Lets pending layout events run first; positions read before that could be out of date.
    QApplication::processEvents();
    auto* email = shown->findChild<LineLimitedLabel*>();
    ASSERT_TRUE(email);
    // Positions below are relative to each widget's own parent, so comparing them is sound only
    // while the label, the options button and the calendar rows are direct children of this one
    // card.
    QWidget* card = email->parentWidget();
    QToolButton* options = nullptr;
    for (QToolButton* button : card->findChildren<QToolButton*>())
        if (button->accessibleName().startsWith(QStringLiteral("Options for ")))
            options = button;
    ASSERT_TRUE(options);
    // The label and the button may differ in height, so the account row runs from the higher top
    // to the lower bottom of the two.
    const int accountTop = std::min(email->y(), options->y());
    const int accountBottom = std::max(email->geometry().bottom(), options->geometry().bottom());
    // The divider is the thin line just above the account row.
    const QWidget* divider = nullptr;
    // Of the visible direct children at most 1 high that lie above the account row, the lowest one
    // wins, so a thin line further up the card is not mistaken for this account's divider.
    for (QWidget* child : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->height() <= 1 && child->isVisible() && child->y() < accountTop
            && (!divider || child->y() > divider->y()))
            divider = child;
    ASSERT_TRUE(divider);
    std::vector<QRect> calendarRows;
    // The switch's parent is the whole calendar row; measuring the switch itself would add the
    // row's inner space to the gap.
    for (const char* id : {"calendar-toggle-primary", "calendar-toggle-holidays"})
        calendarRows.push_back(named<MacSwitch>(id)->parentWidget()->geometry());
    struct Look {
        const char* between;
        int bottom;
        int top;
    };
    const Look looks[] = {
        {"divider and account row", divider->geometry().bottom(), accountTop},
        {"account row and first calendar", accountBottom, calendarRows[0].top()},
        {"the two calendars", calendarRows[0].bottom(), calendarRows[1].top()},
    };
    for (const Look& look : looks)
        EXPECT_EQ(look.top - look.bottom - 1, 4) << look.between;
}

TEST_F(ConnectSettingsPanesTest, ACalendarsNameShowsAsTheBackendWroteIt)
{
    const QString name = QStringLiteral("<b>Team</b> <img src=\"/etc/hostname\">");
    // Set before the pane is shown, so that the row is built from this listing.
    server->failNext("GET", "/api/private/mobile/calendars",
                     scriptedReply(200, R"({"accounts":[{"providerId":"prov-1","email":"dana@example.com","calendars":[)"
                                        R"({"calendarId":"team","name":"<b>Team</b> <img src=\"/etc/hostname\">",)"
                                        R"("primary":false,"owned":false,"enabled":true,"chosen":false}]}]})"),
                     1000);
    show<MacCalendarsSettingsView>({640, 900});
    MacToggleRow* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* toggle = named<MacSwitch>("calendar-toggle-team");
        // The cast gives null when the switch sits in some other kind of parent, and the wait then
        // goes on. Assigning on each poll keeps `row` from holding an earlier result.
        row = toggle ? qobject_cast<MacToggleRow*>(toggle->parentWidget()) : nullptr;
        return row != nullptr;
    }));
    QStringList shownTexts;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        shownTexts << label->text();
        // Markup read as rich text would draw a short bold word and fetch the file.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    // Comparing whole lists also fixes the count and the order: the name first, then one more
    // label, and no others.
    EXPECT_EQ(shownTexts, (QStringList{name, QStringLiteral("Subscribed")}));
}

TEST_F(ConnectSettingsPanesTest, DisconnectingAnAccountAsksFirstAndCancelKeepsIt)
{
    CalendarSettingsModel& calendars = app().account().calendarSettings();
    show<MacCalendarsSettingsView>({640, 900});
    ASSERT_TRUE(waitUntil([&] { return calendars.isLoaded() && !calendars.accounts().empty(); }));
    const std::size_t accountsBefore = calendars.accounts().size();
    const QString providerId = calendars.accounts().front().providerId;
    // Finds the options button, triggers the Disconnect entry of its menu without popping the menu
    // up, and returns the box that appears, or null when any step finds nothing. This needs the
    // box to open without blocking: a nested exec() would hold trigger() until someone answered.
    const auto ask = [&]() -> QMessageBox* {
        QToolButton* options = nullptr;
        waitUntil([&] {
            for (QToolButton* button : shown->findChildren<QToolButton*>())
                if (button->accessibleName().startsWith(QStringLiteral("Options for ")) && button->menu())
                    options = button;
            return options != nullptr;
        });
        if (!options)
            return nullptr;
        const QList<QAction*> actions = options->menu()->actions();
        const auto disconnect = std::find_if(actions.begin(), actions.end(),
                                             [](const QAction* a) { return a->text() == QStringLiteral("Disconnect"); });
        if (disconnect == actions.end())
            return nullptr;
        (*disconnect)->trigger();
        // The box from an earlier call may still be a hidden child of the pane, so only a visible
        // one counts.
        for (QMessageBox* box : shown->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    };
    const auto disconnects = [&] { return server->requests("DELETE", "/api/private/providers/calendars").size(); };

    // The QPointer turns null if the box is deleted on closing, so the checks after each answer
    // can tell a deleted box from an open one.
    QPointer<QMessageBox> box = ask();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->windowTitle().startsWith(QStringLiteral("Disconnect "))) << box->windowTitle().toStdString();
    EXPECT_EQ(box->text(), box->windowTitle()) << "the title stands in the box too";
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("stops reading this account's calendars")));
    // The destructive action takes its press: a Return clicks no button of the box.
    QTest::keyClick(box, Qt::Key_Return);
    // Checked again because Return could have closed and deleted the box, and the next line reads
    // it.
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible()) << "Return answered the box";
    box->button(QMessageBox::Cancel)->click();
    // Deleted or merely hidden, the box counts as closed.
    ASSERT_TRUE(waitUntil([&] { return box.isNull() || !box->isVisible(); }));
    EXPECT_EQ(disconnects(), 0u) << "asking sends nothing";
    EXPECT_EQ(calendars.accounts().size(), accountsBefore);

    box = ask();
    ASSERT_TRUE(box);
    QAbstractButton* confirm = nullptr;
    // Picks the button by its role, so the check of its label below stands on its own.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            confirm = button;
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Disconnect"));
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return disconnects() == 1; }));
    // The recorded query is still percent-encoded, so the id is encoded the same way before the
    // two are compared.
    EXPECT_EQ(server->requests("DELETE", "/api/private/providers/calendars").front().query,
              "providerId=" + QUrl::toPercentEncoding(providerId).toStdString());
    // Only the confirmed disconnect removes an account, and it removes exactly one from the count
    // taken at the start.
    ASSERT_TRUE(waitUntil([&] { return calendars.accounts().size() == accountsBefore - 1; }));
}

TEST_F(ConnectSettingsPanesTest, TheEmailPaneShowsConnectionsGmailAndTheInboxDepth)
{
    show<MacEmailSettingsView>({640, 900});
    GmailDraftSyncSetting& gmail = GmailDraftSyncSetting::shared(app());
    // The Gmail setting and the inbox depth load separately, so both must be ready before the
    // controls are used.
    ASSERT_TRUE(waitUntil([&] { return gmail.isLoaded() && app().account().inboxDepth().isLoaded(); }));
    auto* card = shown->findChild<MacConnectedAppsCard*>();
    ASSERT_TRUE(card);
    // The card fills in its providers on its own, hence a second wait. Once google is there, the
    // absence of linear says something about the loaded list and not about an empty one.
    ASSERT_TRUE(waitUntil([&] { return card->connectedProviders().contains(QStringLiteral("google")); }));
    EXPECT_FALSE(card->connectedProviders().contains(QStringLiteral("linear")));
    EXPECT_TRUE(named<MacSwitch>("sync-drafts-to-gmail"));

    QSlider* slider = named<QSlider>("inbox-depth-slider");
    ASSERT_TRUE(slider);
    // setValue() clamps to the slider's range, so the depth of 4000 expected below needs a range
    // that reaches it.
    slider->setValue(4000);
    ASSERT_TRUE(waitUntil([&] { return !server->requests("PATCH", "/api/private/mobile/settings").empty(); }));
    EXPECT_EQ(app().account().inboxDepth().depth(), 4000);
    screenshotsLightAndDark(*shown, QStringLiteral("settings-email"));
}

// The connect error banner: the button follows the message 8 apart, and the message takes the
// row's width only when its words need it, wrapping there.
TEST_F(ConnectSettingsPanesTest, TheConnectBannersButtonFollowsTheMessage)
{
    struct Case {
        const char* name;
        bool signedIn;
        int width;
        const char* message;
        bool fillsTheRow;
    };
    // Each case reaches an error its own way: empty deps give the signed-out message, while a
    // signed-in card without a link handler fails to open the page. At 520 the short text leaves
    // room to spare; at 300 the long one has to wrap.
    const Case cases[] = {
        {"short", false, 520, "Not signed in.", false},
        {"wrapped", true, 300, "Connection failed: Could not open browser.", true},
    };
    // No browser: the workspace cannot open the connect address.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        MacViewEnvironment env = model->viewEnvironment();
        if (!each.signedIn)
            env.deps = {};
        // Replacing `shown` destroys the previous case's card, so the lookups by name below cannot
        // find its banner.
        shown = std::make_unique<MacConnectedAppsCard>(env);
        shown->resize(each.width, 300);
        shown->show();
        ASSERT_TRUE(waitUntil([&] { return named<QPushButton>("connect-linear") != nullptr; }));
        named<QPushButton>("connect-linear")->click();
        ASSERT_TRUE(waitUntil([&] { return named<QLabel>("connect-error-message") != nullptr; }));
        QApplication::processEvents();
        QLabel* message = named<QLabel>("connect-error-message");
        EXPECT_EQ(message->text(), QLatin1String(each.message));
        QWidget* banner = named<QWidget>("connect-error-banner");
        QPushButton* close = nullptr;
        // The loop keeps the last push button it meets, so it relies on the banner holding just
        // one.
        for (QPushButton* button : banner->findChildren<QPushButton*>())
            close = button;
        ASSERT_TRUE(close);
        // right() is the last pixel inside the message, so + 1 steps past it and + 8 is the gap: a
        // message ending at pixel 199 puts the button at x 208.
        EXPECT_EQ(close->x(), message->geometry().right() + 1 + 8);
        // The row ends 8 short of the banner's right edge, so in a banner 300 wide it ends at 292.
        const int rowEnd = banner->width() - 8;
        if (each.fillsTheRow) {
            EXPECT_EQ(close->geometry().right() + 1, rowEnd);
            EXPECT_GT(message->height(), message->fontMetrics().lineSpacing()) << "wrapped";
        } else {
            // The label is its text's advance plus 1 and no wider, so a short message leaves the
            // rest of the row empty and does not push the button to the end.
            EXPECT_EQ(message->width(), message->fontMetrics().horizontalAdvance(message->text()) + 1);
            EXPECT_LT(close->geometry().right() + 1, rowEnd);
        }
    }
}

// The banner's looks: one fill behind the symbol, the message and the button.
TEST_F(ConnectSettingsPanesTest, TheConnectBannerIsOneFill)
{
    MacViewEnvironment signedOut = model->viewEnvironment();
    // Without deps a press on Connect fails at once with the signed-out message, which brings up
    // the banner with no link opened.
    signedOut.deps = {};
    shown = std::make_unique<MacConnectedAppsCard>(signedOut);
    shown->resize(520, 300);
    shown->show();
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>("connect-linear") != nullptr; }));
    named<QPushButton>("connect-linear")->click();
    struct Look {
        bool dark;
        const char* fill;
    };
    for (const Look& look : {Look{false, "#fff7ed"}, Look{true, "#372417"}}) {
        SCOPED_TRACE(look.dark);
        Appearance::shared().setOverride(look.dark);
        // The label and banner are looked up again on each pass, as a change of appearance may
        // rebuild them.
        ASSERT_TRUE(waitUntil([&] { return named<QLabel>("connect-error-message") != nullptr; }));
        QApplication::processEvents();
        QLabel* message = named<QLabel>("connect-error-message");
        QWidget* banner = named<QWidget>("connect-error-banner");
        const QImage face = takeScreenshot(*shown, QStringLiteral("connect-error-banner-") + QString::number(int(look.dark)));
        // Both points are mapped to the card because the screenshot covers all of it. One lies 2
        // below the banner's top edge, the other on the message's own top row. They serve directly
        // as image pixels, so the check counts on a screenshot at scale 1.
        const QPoint aboveMessage = banner->mapTo(shown.get(), QPoint(banner->width() / 2, 2));
        const QPoint onMessage = message->mapTo(shown.get(), QPoint(message->width() / 2, 0));
        EXPECT_EQ(hex(face.pixelColor(aboveMessage)), look.fill);
        EXPECT_EQ(hex(face.pixelColor(onMessage)), look.fill) << "the message paints no fill of its own";
    }
    // The override is shared by the whole process, so it is cleared for the tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(ConnectSettingsPanesTest, TheExperimentalPaneSwitchesSuccessPatterns)
{
    auto& pane = show<MacExperimentalSettingsView>({640, 600});
    ASSERT_TRUE(waitUntil([&] { return pane.successPatterns().loaded(); }));
    auto* toggle = shown->findChild<MacSwitch*>();
    // The switch has to start on for the click to mean off, and enabled because a disabled button
    // ignores click().
    ASSERT_TRUE(toggle && toggle->isEnabled() && toggle->isChecked());
    toggle->click();
    // The flag is read only once the model has a note, which is this test's sign that the click
    // was taken up.
    ASSERT_TRUE(waitUntil([&] { return pane.successPatterns().note().has_value(); }));
    EXPECT_FALSE(pane.successPatterns().enabled());
    screenshotsLightAndDark(*shown, QStringLiteral("settings-experimental"));
}

} // namespace
} // namespace keldra::test
