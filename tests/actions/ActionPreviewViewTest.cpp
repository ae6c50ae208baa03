// The preview view: its header, messages, fields and final control, and one confirmation per press.

#include "ActionSurfaceFixture.h"

#include "actions/views/ActionFieldRow.h"
#include "actions/views/ActionFieldsView.h"
#include "actions/views/ActionMessages.h"
#include "actions/views/ActionPreviewView.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/PlanButtons.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace keldra {
namespace {

using Status = ActionSurfaceViewModel::Status;
using test::runTask;
using test::waitUntil;

// Compared with the label as a whole, so new wording in the view has to be changed here too.
const QString previewVoidedText =
    QStringLiteral("You changed the preview, so it needs confirming again. Pressing the button below does that.");

class ActionPreviewViewTest : public test::ActionSurfaceFixture {
protected:
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    // Without a preview argument this dereferences the model's current one, so the model must be
    // loaded and have a presentation with a preview. The page owns the returned view, which makes
    // the pointer good only while the page lives. The view is also given the model by reference,
    // so tests declare the model before the page.
    ActionPreviewView* show(QWidget& page, ActionSurfaceViewModel& model, std::optional<ActionPreviewModel> preview = {})
    {
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        auto* view = new ActionPreviewView(model, preview ? *preview : *model.view()->presentation->preview, &page);
        layout->addWidget(view);
        page.resize(520, 720);
        // isVisible() is true only when every ancestor is shown, and positions mean something only
        // after the layout has run. Showing the page and processing events here is what lets tests
        // check visibility and compare coordinates.
        page.show();
        QApplication::processEvents();
        return view;
    }

    static const QLabel* label(const QWidget& page, const char* name)
    {
        return page.findChild<QLabel*>(QString::fromLatin1(name));
    }

    // False both for a part that was never created and for one that is hidden, so tests do not
    // depend on which of the two the view does.
    static bool shows(const QWidget& page, const char* name)
    {
        const QWidget* widget = page.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }

    std::string confirmPath() const { return std::string(actionsPath) + "/confirm"; }
    std::string executePath() const { return std::string(actionsPath) + "/execute"; }
};

TEST_F(ActionPreviewViewTest, TheDestinationLineNamesCalendarThenAccount)
{
    struct Case {
        std::optional<QString> account;
        std::optional<QString> calendar;
        QString line;
    };
    // The "On " prefix belongs to the calendar and the dot appears only between two values: an
    // account alone stands bare, a calendar alone keeps its prefix, and with neither the line is
    // empty.
    const std::vector<Case> cases = {
        {QStringLiteral("demo@keldra.app"), QStringLiteral("Work"), QStringLiteral("On Work \u00B7 demo@keldra.app")},
        {QStringLiteral("demo@keldra.app"), std::nullopt, QStringLiteral("demo@keldra.app")},
        {std::nullopt, QStringLiteral("Work"), QStringLiteral("On Work")},
        {std::nullopt, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(ActionPreviewView::destinationLine(ActionDestination{c.account, c.calendar}), c.line);
    }
}

TEST_F(ActionPreviewViewTest, EachPartOfThePreviewShowsAsTheBackendSaysIt)
{
    // An empty finalNotice or reason means that the label must not be showing. The enabled value
    // is not read when dropFinal is set, since there is then no button to ask.
    struct Case {
        const char* action;
        bool dropFinal;
        QString destination;
        std::optional<QString> finalNotice;
        bool enabled;
        std::optional<QString> reason;
    };
    // act-review appears twice on purpose: its notice about confirming shows in the first row and
    // must be gone in the last, where only the final control was removed.
    const std::vector<Case> cases = {
        {"act-review", false, QStringLiteral("demo@keldra.app"), QStringLiteral("You confirm the preview before it is created."), true, std::nullopt},
        {"act-fill", false, QStringLiteral("demo@keldra.app"), std::nullopt, false, QStringLiteral("Fill in the required inputs first.")},
        {"act-ready", false, QStringLiteral("On Work \u00B7 demo@keldra.app"), std::nullopt, true, std::nullopt},
        {"act-review", true, QStringLiteral("demo@keldra.app"), std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << (c.dropFinal ? " without a final control" : ""));
        auto model = loaded(c.action);
        // A copy, so that removing the final control changes what the view is given and leaves the
        // model's own preview alone.
        ActionPreviewModel preview = *model->view()->presentation->preview;
        if (c.dropFinal)
            preview.finalAction.reset();
        QWidget page;
        ActionPreviewView* view = show(page, *model, preview);
        EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("execution-preview")), view);
        EXPECT_EQ(label(page, "preview-heading")->text(), preview.heading);
        EXPECT_EQ(label(page, "preview-destination")->text(), c.destination);
        ASSERT_TRUE(view->fieldsView());
        EXPECT_TRUE(view->fieldsView()->isVisible());
        // The expected count goes through the same static filter, because preview.fields may hold
        // fields that are not meant to be displayed.
        EXPECT_EQ(view->fieldsView()->visibleFields().size(), ActionFieldsView::visibleFields(preview.fields).size());
        EXPECT_EQ(shows(page, "preview-notice-final"), c.finalNotice.has_value());
        if (c.finalNotice) {
            EXPECT_EQ(label(page, "preview-notice-final")->text(), *c.finalNotice);
        }
        EXPECT_EQ(shows(page, "preview-reason"), c.reason.has_value());
        if (c.reason) {
            EXPECT_EQ(label(page, "preview-reason")->text(), *c.reason);
        }
        // The stand-in offers "Make a plan" on every preview; it goes with the final control.
        EXPECT_EQ(shows(page, "final-action"), !c.dropFinal);
        EXPECT_EQ(shows(page, "make-a-plan"), !c.dropFinal);
        if (!c.dropFinal) {
            EXPECT_EQ(view->finalButton()->text(), preview.finalAction->label);
            EXPECT_EQ(view->finalButton()->isEnabled(), c.enabled);
            // Both positions are mapped to the page, since x() alone is relative to each button's
            // own parent.
            EXPECT_LT(page.findChild<QWidget*>(QStringLiteral("make-a-plan"))->mapTo(&page, QPoint()).x(),
                      view->finalButton()->mapTo(&page, QPoint()).x());
        }
        EXPECT_FALSE(shows(page, "preview-confirm-again"));
    }
}

TEST_F(ActionPreviewViewTest, AnEditOfAConfirmedPreviewAsksForConfirmationAgain)
{
    auto model = loaded("act-confirmed");
    QWidget page;
    ActionPreviewView* view = show(page, *model);
    EXPECT_FALSE(shows(page, "preview-confirm-again"));
    // The edit alone voids the confirmation: the test awaits no save before it expects the request
    // to confirm again.
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget review, moved")));
    QApplication::processEvents();
    ASSERT_TRUE(model->confirmationVoided());
    EXPECT_TRUE(shows(page, "preview-confirm-again"));
    EXPECT_EQ(label(page, "preview-confirm-again")->text(), previewVoidedText);
    // y() is relative to the parent, so the label is compared with the row that holds the button
    // and not with the button itself. This relies on the label and that row being siblings.
    EXPECT_LT(label(page, "preview-confirm-again")->y(), view->finalButton()->parentWidget()->y());
    // The model's notice shows above the fields.
    EXPECT_TRUE(shows(page, "preview-notice"));
    EXPECT_LT(page.findChild<ActionMessages*>()->y(), view->fieldsView()->y());
}

TEST_F(ActionPreviewViewTest, ThePreviewFollowsTheBackendsNextOne)
{
    auto model = loaded("act-fill");
    QWidget page;
    ActionPreviewView* view = show(page, *model);
    EXPECT_FALSE(view->finalButton()->isEnabled());
    // A contact is an object with a name and an email, and the "to" field takes an array of them
    // even for one recipient.
    const ActionJSON sam = ActionJSON::object({{QStringLiteral("name"), ActionJSON::string(QStringLiteral("Sam"))},
                                               {QStringLiteral("email"), ActionJSON::string(QStringLiteral("sam@example.com"))}});
    model->update(QStringLiteral("to"), ActionJSON::array({sam}));
    model->update(QStringLiteral("body"), ActionJSON::string(QStringLiteral("Could you send the contract?")));
    // Both required inputs are filled before saving. The backend's answer then replaces the
    // preview in the model, and that is where the enabled button comes from.
    ASSERT_TRUE(runTask(model->saveNow()));
    // The new preview is handed to the same view, which has to drop the old reason and enable its
    // button without being rebuilt.
    view->setPreview(*model->view()->presentation->preview);
    QApplication::processEvents();
    EXPECT_TRUE(view->finalButton()->isEnabled());
    EXPECT_FALSE(shows(page, "preview-reason"));
}

// The stand-in's forms as a user meets them: each control it sends has its own editor, and what is
// edited there is saved and comes back with the action.
TEST_F(ActionPreviewViewTest, TheBackendsControlsGetTheirEditorsAndTheirEditsComeBack)
{
    // Editors are found by a fixed prefix plus the field key. An ASSERT inside this lambda leaves
    // only the lambda, so the calling case carries on after a missing input.
    const auto addContact = [](ActionFieldsView& form, const QString& key, const QString& typed) {
        auto* input = form.findChild<QLineEdit*>(QStringLiteral("field-contact-input-") + key);
        ASSERT_NE(input, nullptr) << key.toStdString();
        input->insert(typed);
        form.findChild<QPushButton*>(QStringLiteral("field-contact-add-") + key)->click();
    };
    struct Case {
        const char* actionId;
        std::function<void(ActionFieldsView&)> edit;
    };
    // Each case edits exactly two fields, which is the number checked against the draft below:
    // "to" and "body" in the first, "durationMinutes" and "attendees" in the second.
    const std::vector<Case> cases = {
        {"act-review",
         [&](ActionFieldsView& form) {
             addContact(form, QStringLiteral("to"), QStringLiteral("Lee Park <lee@example.com>"));
             auto* body = form.findChild<QPlainTextEdit*>(QStringLiteral("field-text-body"));
             ASSERT_NE(body, nullptr);
             body->insertPlainText(QStringLiteral("See you there."));
         }},
        {"act-ready",
         [&](ActionFieldsView& form) {
             ASSERT_NE(form.findChild<QLabel*>(QStringLiteral("field-duration-durationMinutes")), nullptr);
             // The name of this button carries no field key, so it is searched for inside its own
             // row.
             form.row(QStringLiteral("durationMinutes"))
                 ->findChild<QToolButton*>(QStringLiteral("field-duration-longer"))
                 ->click();
             addContact(form, QStringLiteral("attendees"), QStringLiteral("sam@example.com"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionId);
        auto model = loaded(c.actionId);
        QWidget page;
        ActionPreviewView* view = show(page, *model);
        c.edit(*view->fieldsView());
        // Taken before saving, so there is a fixed record of the edits to compare with what is
        // loaded later.
        const std::map<QString, ActionJSON> edited = model->draft();
        EXPECT_EQ(edited.size(), 2u);
        ASSERT_TRUE(runTask(model->saveNow()));
        EXPECT_TRUE(model->fieldErrors().isEmpty());
        // Without this the second model could fill its fields from the cached draft, and the
        // comparison would pass without the values having come back from the backend.
        ActionSurfaceViewModel::clearDraftCache();
        auto again = loaded(c.actionId);
        const std::map<QString, ActionJSON> saved = again->fieldValues();
        for (const auto& [key, value] : edited) {
            // Stops before at(), which throws for a missing key.
            ASSERT_TRUE(saved.count(key)) << key.toStdString();
            EXPECT_EQ(saved.at(key), value) << key.toStdString();
        }
    }
}

TEST_F(ActionPreviewViewTest, OnePressConfirmsAndExecutesOnce)
{
    auto model = loaded("act-review");
    QWidget page;
    ActionPreviewView* view = show(page, *model);
    PlanPrimaryButton* button = view->finalButton();
    std::vector<std::pair<QString, bool>> whileExecuting;
    // The busy state is gone by the time the wait below ends, so the button's text and flag are
    // recorded at the moment the status changes. Using the page as context ends the connection
    // when the page is destroyed.
    QObject::connect(model.get(), &ActionSurfaceViewModel::statusChanged, &page, [&] {
        if (model->status() == Status::executing)
            whileExecuting.emplace_back(button->text(), button->isBusy());
    });
    // A second press, by click or by Ctrl+Return, while the first is still saving and confirming.
    button->click();
    // No events have been processed since the click, so the model must mark itself as confirming,
    // and the button must be disabled, within the click itself.
    EXPECT_TRUE(model->isConfirming());
    EXPECT_FALSE(button->isEnabled());
    button->click();
    // click() does nothing on a disabled button, but emitting activated() reaches the shortcut's
    // handler whatever the button's state. The second press therefore has to be turned down behind
    // the button as well.
    for (QShortcut* shortcut : button->findChildren<QShortcut*>())
        emit shortcut->activated();
    // Waits for both, so the requests are counted only once the confirming flag has been cleared
    // too.
    ASSERT_TRUE(waitUntil([&] { return model->status() == Status::done && !model->isConfirming(); }));
    EXPECT_EQ(countOf("POST", confirmPath()), 1u);
    EXPECT_EQ(countOf("POST", executePath()), 1u);
    // One entry means that the status was announced once while executing; the ASSERT also guards
    // the index below.
    ASSERT_EQ(whileExecuting.size(), 1u);
    EXPECT_EQ(whileExecuting[0].first, QStringLiteral("Creating…"));
    EXPECT_TRUE(whileExecuting[0].second);
}

TEST_F(ActionPreviewViewTest, Screenshots)
{
    auto review = loaded("act-review");
    auto voided = loaded("act-confirmed");
    // Edited before any view exists, so here the request to confirm again comes from the model's
    // state at construction and not from a change signal.
    voided->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget review, moved")));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Pages are rebuilt on each pass, after the override is set, while the two models are
        // shared by both passes.
        QWidget reviewPage;
        show(reviewPage, *review);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(reviewPage, QStringLiteral("action-preview-review-") + appearance)));
        QWidget voidedPage;
        show(voidedPage, *voided);
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(voidedPage, QStringLiteral("action-preview-changed-") + appearance)));
    }
}

} // namespace
} // namespace keldra
