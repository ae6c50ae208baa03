/*
 * Checks what ActionOutcomeView draws for a finished action and which addresses it offers to open.
 * The view is built with three callbacks that write into the fixture's members, so a test clicks a
 * real button and then reads what was recorded. Widgets are looked up by object name, and an
 * absent one is often the very thing being checked. Outcomes come either from the scripted backend
 * through a loaded model or are put together by hand.
 */
#include "ActionSurfaceFixture.h"

#include "actions/views/ActionOutcomeView.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/StatusDot.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

using namespace keldra;
using namespace keldra::test;

namespace {

class ActionOutcomeViewTest : public ActionSurfaceFixture {
protected:
    // Runs even when an ASSERT ended the test early, so the appearance set by the screenshot test
    // cannot reach a later one.
    ~ActionOutcomeViewTest() override { Appearance::shared().setOverride(std::nullopt); }

    // The callbacks capture the fixture, so the view must not outlive it. With another false the
    // third callback is an empty std::function, not one that does nothing, and the "Create
    // another" button is then expected to be absent.
    std::unique_ptr<ActionOutcomeView> show(const ActionOutcome& outcome, bool another = true)
    {
        return std::make_unique<ActionOutcomeView>(
            outcome, [this](const QUrl& url) { opened.push_back(url); }, [this] { ++backs; },
            another ? std::function<void()>([this] { ++anothers; }) : std::function<void()>());
    }

    // A missing label gives a null QString, which equals "" in a comparison. An expected ""
    // therefore passes for no label as well as for an empty one; use findChild to tell them apart.
    static QString text(const QWidget& view, const char* name)
    {
        const auto* label = view.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    static QPushButton* button(const QWidget& view, const char* name) { return view.findChild<QPushButton*>(name); }

    // The controls in the order they stand.
    static QStringList controls(const QWidget& view)
    {
        QStringList names;
        // The list follows this array and skips absent buttons, so {"Back", "Open"} means that
        // outcome-another was not built. Visibility is not looked at.
        for (const char* name : {"outcome-done", "outcome-another", "outcome-open"})
            if (QPushButton* found = button(view, name))
                names.append(found->text());
        return names;
    }

    static ActionOutcome outcome(QString status, std::optional<ActionProviderObject> object)
    {
        return ActionOutcome{std::move(status), QStringLiteral("gmail.send"), std::move(object)};
    }

    std::vector<QUrl> opened;
    int backs = 0;
    int anothers = 0;
};

TEST_F(ActionOutcomeViewTest, AnExecutedInvitationStillBeingRecordedOffersItsCalendarAddress)
{
    // Must be scripted before confirm(), because confirming also executes and the result is read
    // right after.
    backend.server().scriptActionExecute(devserver::ExecuteOutcome::reconciliationPending);
    auto model = loaded("act-ready");
    runTask(model->confirm());
    ASSERT_TRUE(model->result() && model->result()->outcome);
    const ActionOutcome made = *model->result()->outcome;

    auto view = show(made);
    EXPECT_EQ(text(*view, "outcome-title"), "Invitation created");
    EXPECT_EQ(text(*view, "outcome-detail"), "It is on your calendar and the attendees have been notified.");
    EXPECT_EQ(view->statusDot()->mark(), StatusMark::working);
    EXPECT_EQ(text(*view, "outcome-pending-text"),
              "It was created. Keldra is still finishing its own record of it, and will complete that the next time "
              "you open this.");
    // The note stands between the sentence and the controls.
    auto* layout = view->layout();
    // indexOf() sees only widgets placed directly in this layout. A note nested deeper would give
    // -1 and fail the comparison.
    EXPECT_LT(layout->indexOf(view->findChild<QLabel*>("outcome-detail")),
              layout->indexOf(view->findChild<QWidget*>("outcome-pending")));
    EXPECT_EQ(controls(*view), (QStringList{"Back", "Create another", "Open in calendar"}));

    button(*view, "outcome-open")->click();
    button(*view, "outcome-done")->click();
    button(*view, "outcome-another")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(*made.providerObject->url));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(anothers, 1);

    // An outcome the backend already holds: a kind the view does not know.
    auto done = loaded("act-done");
    ASSERT_TRUE(done->view() && done->view()->outcome);
    // The kind decides the wording and the missing callback removes the second button, so both
    // differ from the first view.
    auto known = show(*done->view()->outcome, false);
    EXPECT_EQ(text(*known, "outcome-title"), "Done");
    // Looked up directly, since text() could not show that the label was never created.
    EXPECT_EQ(known->findChild<QLabel*>("outcome-detail"), nullptr);
    EXPECT_EQ(known->statusDot()->mark(), StatusMark::ready);
    EXPECT_EQ(controls(*known), (QStringList{"Back", "Open"}));
}

TEST_F(ActionOutcomeViewTest, TitleDetailAndOpenButtonFollowTheProviderObject)
{
    const auto object = [](const char* kind, std::optional<QString> url) {
        return ActionProviderObject{QString::fromLatin1(kind), QStringLiteral("obj-1"), std::move(url)};
    };
    const QString draftDetail = "Open it in Gmail to review and send it yourself. Nothing has been sent.";
    struct Case {
        const char* name;
        std::optional<ActionProviderObject> object;
        QString title;
        QString detail;
        QStringList controls;
    };
    // Title and detail follow the kind alone, and the open button follows the address alone: a
    // draft without a usable address keeps its wording but loses the button, while an unknown kind
    // with a good address gets the plain "Open".
    const std::vector<Case> cases{
        {"no object", std::nullopt, "Done", "", {"Back"}},
        {"draft", object("gmail_draft", "https://mail.example.com/d/1"), "Draft created in Gmail", draftDetail,
         {"Back", "Open draft"}},
        {"draft without address", object("gmail_draft", std::nullopt), "Draft created in Gmail", draftDetail, {"Back"}},
        {"draft with an address that does not parse", object("gmail_draft", "https://mail example.com/%zz"),
         "Draft created in Gmail", draftDetail, {"Back"}},
        {"kind compared exactly", object("Gmail_Draft", "http://mail.example.com/d/1"), "Done", "", {"Back", "Open"}},
        {"unknown kind", object("slack_message", "https://chat.example.com/m/1"), "Done", "", {"Back", "Open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = show(outcome("completed", c.object), false);
        EXPECT_EQ(text(*view, "outcome-title"), c.title);
        EXPECT_EQ(text(*view, "outcome-detail"), c.detail);
        EXPECT_EQ(view->statusDot()->mark(), StatusMark::ready);
        EXPECT_EQ(view->findChild<QWidget*>("outcome-pending"), nullptr);
        EXPECT_EQ(controls(*view), c.controls);
    }
}

TEST_F(ActionOutcomeViewTest, OnlyWebAddressesAreOffered)
{
    const std::vector<std::pair<QString, bool>> cases{
        {"https://calendar.example.com/event/1", true},
        {"HTTP://calendar.example.com/event/1", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"ftp://files.example.com/x", false},
        {"keldra://oauth/complete", false},
        {"https:///no-host", false},
        {"calendar.example.com/event/1", false},
    };
    for (const auto& [address, offered] : cases) {
        SCOPED_TRACE(address.toStdString());
        const ActionOutcome made
            = outcome("completed", ActionProviderObject{"google_calendar_event", "evt-1", address});
        auto view = show(made);
        // An ASSERT, because the click below would otherwise go through a null pointer.
        ASSERT_EQ(button(*view, "outcome-open") != nullptr, offered);
        EXPECT_EQ(ActionOutcomeView::openableAddress(made).has_value(), offered);
        if (offered) {
            button(*view, "outcome-open")->click();
            // Clicks add up over the cases, so back() is the newest. Four letters cover both http
            // and https.
            EXPECT_EQ(opened.back().scheme().toLower().left(4), "http");
        }
    }
}

TEST_F(ActionOutcomeViewTest, Screenshots)
{
    const ActionOutcome made = outcome("reconciliation_pending",
                                       ActionProviderObject{"gmail_draft", "msg-1", "https://mail.example.com/d/1"});
    for (const bool dark : {false, true}) {
        // Set before the view is built, so that it is created under the appearance being captured.
        Appearance::shared().setOverride(dark);
        auto view = show(made);
        view->resize(480, 200);
        EXPECT_FALSE(isBlank(takeScreenshot(*view, dark ? "action-outcome-dark" : "action-outcome-light")));
    }
}

} // namespace
